/*
 * Feeds hand-made frames to a VCoordBinder and checks the records that come out: their
 * coordinates, marks, orientation and the path of the ride. A section either binds from its start
 * at once or holds its records until a binding point is found, and the held records then become
 * ready together. Where a point has to be confirmed, Put waits for an answer, which an Operator
 * gives from a second thread through the shared confirmation and its flags. The other tests stay
 * on one thread: start a section, put frames, take the ready records.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "kesp/acquisition/VCoordBinder.h"
#include "kesp/acquisition/VKespConfig.h"

namespace
{

// Bits of the frame's button word. The value 64 is bit 6, the same mark that the tests read as
// flags[6] in the finished record.
constexpr std::uint16_t KmPostBit = 64;
constexpr std::uint16_t StationBit = 16;
constexpr std::uint16_t BridgeBit = 4;

// The coordinate and the path are separate inputs. Many tests leave the coordinate at 0, since a
// section not started as external gets its coordinates from the path.
VKespImportedParameter Frame(double coord, double path, std::uint16_t buttons = 0, std::uint32_t rfid = 0)
{
    VKespImportedParameter frame;
    frame.absCoord = coord;
    frame.wayPassed = path;
    frame.buttons = buttons;
    frame.rfid = rfid;
    return frame;
}

// The user interface's side of the start-point exchange: it waits for the request, notes the proposed point and
// answers, once, optionally moving the point first.
class Operator
{
public:
    enum Answer
    {
        Accept,
        Reject
    };

    Operator(VStartPointConfirmation& confirmation, Answer answer, double newCoord = 0)
        : thread(
              [&confirmation, answer, newCoord, this]
              {
                  // Without a request within ten seconds the thread ends with asked still false,
                  // which lets the test report that it was not asked.
                  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                  while (!confirmation.request.is_set())
                  {
                      if (std::chrono::steady_clock::now() > end)
                          return;
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  }
                  // Read before the answer is set: after it the binder goes on, and the point
                  // proposed would no longer be told apart from the one that was changed.
                  proposed = confirmation.point.Get();
                  asked = true;
                  // A new coordinate of 0 means that the proposed point is accepted as it is. The
                  // change has to be in place before the answer flag is set, because the binder
                  // goes on from that moment.
                  if (newCoord != 0)
                      confirmation.point.Modify([&](VStartPoint& point) { point.absCoord = newCoord; });
                  (answer == Accept ? confirmation.accepted : confirmation.rejected).set();
              })
    {
    }
    // The thread writes into this object, so the object must not go away before the thread has
    // ended.
    ~Operator() { Join(); }
    // Has to be called before asked and proposed are read, since the thread writes them without a
    // lock. A second call, as from the destructor, does nothing.
    void Join()
    {
        if (thread.Joinable())
            thread.Join();
    }

    bool asked = false;
    VStartPoint proposed;

private:
    // Declared last on purpose: the thread starts when this member is built, and asked and
    // proposed have to be initialised by then, or their initialisation could wipe out what the
    // thread wrote.
    VTestThread thread;
};

class CoordBinderTest : public ::testing::Test
{
protected:
    CoordBinderTest()
    {
        // An even way of 1000 m kilometres, with the first one at coordinate 0: 2000 is km 3 m 0
        // and 1520.5 is km 2 m 520.5.
        aprinfo.MakeDefaultRange(0, 10000, 1);
        // Everything that could bind a section or ask for a confirmation is switched off, whatever
        // the defaults are. A test then switches on just the kind of mark it needs.
        for (VConfigValue<bool>* value : {&settings.StartKMS, &settings.StartStation, &settings.StartSwitch,
                                          &settings.StartPicket, &settings.StartBridge, &settings.SensorCoord,
                                          &settings.startedByControl, &settings.AutoStartConfirmCoord})
            value->value = false;
    }

    // Takes what is ready and no more. Records of a section that still waits for its binding point
    // stay in the binder.
    std::vector<VKespParameter> TakeAll(VCoordBinder& binder)
    {
        std::vector<VKespParameter> records;
        while (binder.GetReadyCount() > 0)
            records.push_back(binder.TakeRecord());
        return records;
    }

    VAprinfo aprinfo;
    VKespConfig settings;
    // Shared by the binder and the Operator: the binder raises the request and clears the flags,
    // the Operator sets the answer.
    VStartPointConfirmation confirmation;
    threads::flag stop;
};

} // namespace

TEST_F(CoordBinderTest, MarksAndTagsCloserThanThreeMetresCountOnce)
{
    struct Step
    {
        double path;
        std::uint16_t buttons;
        std::uint32_t rfid;
        bool kmPost;
        std::uint16_t buttonsAfter;
        std::uint32_t tag;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    // The distance runs from the last mark that counted. Held for 10 m, the mark counts at 0, 3, 6
    // and 9; the frame at 4.5 is only 1.5 m past the last one. A mark that does not count is
    // cleared from the word while other bits stay, so 68 at path 2 becomes 4. For tags a frame
    // without one ends the wait: 0x66 passes at 4.5, 1.5 m after the tag at 3.
    const std::vector<Case> cases = {
        {"a kilometre-post mark held for 10 m fires every 3 m",
         {{0, KmPostBit, 0, true, KmPostBit, 0},
          {1, KmPostBit, 0, false, 0, 0},
          {2, KmPostBit | BridgeBit, 0, false, BridgeBit, 0},
          {3, KmPostBit, 0, true, KmPostBit, 0},
          {4.5, KmPostBit, 0, false, 0, 0},
          {6, KmPostBit, 0, true, KmPostBit, 0},
          {8, KmPostBit, 0, false, 0, 0},
          {9, KmPostBit, 0, true, KmPostBit, 0},
          {10, KmPostBit, 0, false, 0, 0}}},
        {"a mark released for 3 m fires again at once",
         {{0, KmPostBit, 0, true, KmPostBit, 0},
          {1, 0, 0, false, 0, 0},
          {3, 0, 0, false, 0, 0},
          {3.5, KmPostBit, 0, true, KmPostBit, 0}}},
        {"a released mark back within 3 m stays held",
         {{0, KmPostBit, 0, true, KmPostBit, 0}, {1, 0, 0, false, 0, 0}, {2, KmPostBit, 0, false, 0, 0}}},
        {"a tag repeats after 3 m, or at once after a frame without it",
         {{0, 0, 0x55, false, 0, 0x55},
          {1, 0, 0x55, false, 0, 0},
          {3, 0, 0x55, false, 0, 0x55},
          {4, 0, 0, false, 0, 0},
          {4.5, 0, 0x66, false, 0, 0x66}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VCoordBinder binder(settings, confirmation, stop);
        // The last argument is false, so the section does not wait for a binding point and each
        // record is ready to be taken.
        binder.StartSection(aprinfo, 0, 1000, 2000, 1, false, false);
        for (const Step& step : c.steps)
            binder.Put(Frame(1000 + step.path, step.path, step.buttons, step.rfid));
        const std::vector<VKespParameter> records = TakeAll(binder);
        ASSERT_EQ(records.size(), c.steps.size());
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].markFlags[VCoordBinder::MarkKmPost], c.steps[i].kmPost);
            EXPECT_EQ(records[i].opMarkWord, c.steps[i].buttonsAfter);
            // The record carries the marks twice, as a word and as separate flags. Both have to
            // lose a mark that did not count.
            EXPECT_EQ(records[i].opMark.flags[6], (c.steps[i].buttonsAfter & KmPostBit) != 0);
            EXPECT_EQ(records[i].rfidTag, c.steps[i].tag);
        }
    }
}

TEST_F(CoordBinderTest, WithoutABindingPointTheFirstSectionWaitsAndALaterOneBindsAtItsStart)
{
    VLogCapture log;
    VCoordBinder binder(settings, confirmation, stop);
    // The last argument makes the section wait for a binding point, but none of the marks that
    // could give one is switched on. The records pile up although the path of 300 m is far beyond
    // the section's 100 m.
    binder.StartSection(aprinfo, 0, 1000, 1100, 1, false, true);
    for (int path = 0; path <= 300; ++path)
        binder.Put(Frame(5000 + path, path));
    EXPECT_TRUE(binder.IsWaiting());
    EXPECT_EQ(binder.GetReadyCount(), 0u);
    EXPECT_EQ(binder.GetPendingCount(), 301u);

    // The next section takes the held records: its length of 100 m is passed at the record of path 101.
    binder.StartSection(aprinfo, 1, 2000, 2100, 1, false, true);
    EXPECT_FALSE(binder.IsWaiting());
    EXPECT_FALSE(confirmation.request.is_set());
    const std::vector<VKespParameter> records = TakeAll(binder);
    ASSERT_EQ(records.size(), 301u);
    for (const VKespParameter& record : records)
    {
        // The first held record has path 0 and gets the start of the new section, so each
        // coordinate is 2000 plus the path.
        ASSERT_DOUBLE_EQ(record.absCoord, 2000 + record.wayPassed);
        ASSERT_EQ(record.correctedCoord, record.absCoord);
        ASSERT_FALSE(record.coordCorrected);
        ASSERT_EQ(record.sectionIndex, 1);
    }
    EXPECT_EQ(records[0].wayCoord, VWayCoord(3, 0));
    EXPECT_EQ(records[150].wayCoord, VWayCoord(3, 150));
    const VStartPoint point = confirmation.point.Get();
    EXPECT_EQ(point.kind, L"начало участка");
    // The point is noted at the record that passed the length of the section: 2000 plus its path
    // of 101. Binding there still puts the first record at 2000.
    EXPECT_DOUBLE_EQ(point.absCoord, 2101);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Участок номер 1: привязка по точке \"начало участка\" c координатой 2101.00"));
    EXPECT_DOUBLE_EQ(binder.GetRidePath(), 300) << "the held records count once, in the section that binds them";
}

TEST_F(CoordBinderTest, TheRidePathAddsEverySectionOnce)
{
    VCoordBinder binder(settings, confirmation, stop);
    binder.StartSection(aprinfo, 0, 1000, 5000, 1, false, false);
    // From path 0 to path 100 there are 101 records but 100 m: the steps between records are added
    // up, not the records.
    for (int path = 0; path <= 100; ++path)
        binder.Put(Frame(0, path));
    EXPECT_EQ(TakeAll(binder).size(), 101u);
    binder.StartSection(aprinfo, 1, 2000, 5000, 1, false, false);
    EXPECT_DOUBLE_EQ(binder.GetRidePath(), 100);
    binder.StartSection(aprinfo, 2, 3000, 5000, 1, false, false);
    EXPECT_DOUBLE_EQ(binder.GetRidePath(), 100) << "a section without records adds nothing";
    // The step from 100 to 150 counts although the frames between them are missing and a section
    // without records lies in between.
    for (int path = 150; path <= 250; ++path)
        binder.Put(Frame(0, path));
    EXPECT_DOUBLE_EQ(binder.GetRidePath(), 250) << "the path goes on from the last record of the ride";
    // Two records not taken yet go with the next section and count there.
    TakeAll(binder);
    // Left in the binder on purpose. The next section takes them over, and their 20 m must not be
    // added a second time.
    binder.Put(Frame(0, 260));
    binder.Put(Frame(0, 270));
    binder.StartSection(aprinfo, 3, 4000, 5000, 1, false, false);
    EXPECT_DOUBLE_EQ(binder.GetRidePath(), 260 + 10);
    const std::vector<VKespParameter> records = TakeAll(binder);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].sectionIndex, 3);
    // A measuring computer that began its path again starts the path afresh from its first record.
    binder.StartSection(aprinfo, 4, 5000, 9000, 1, false, false);
    // The path falls from 270 to 5. That step is not counted, neither as a loss nor as a gain; the
    // 10 m from 5 to 15 are added to the 270.
    for (int path = 5; path <= 15; ++path)
        binder.Put(Frame(0, path));
    EXPECT_DOUBLE_EQ(binder.GetRidePath(), 270 + 10);
}

// A section change in a ride that goes on (an exit, a change of direction) comes while the ride control hands the
// records of a batch out: after any of them, with the rest of the batch still held. The path is the car's whatever
// the place: the step from the last record of the section before to the first of the new one counts once, also when
// that record was the batch's last and the binder held none, and when a second change follows the first at once
// (a restart and an exit at one record), leaving a section without records between them.
TEST_F(CoordBinderTest, TheRidePathGoesOnThroughASectionChangeWhereverInTheBatchItComes)
{
    constexpr int frames = 12;
    // A quarter has an exact binary form, so the sums have no rounding error that could blur a
    // step lost or counted twice.
    constexpr double step = 0.25;
    // The new section binds by the measuring computer's coordinate, from the point of the change, or waits for a
    // binding point (a scheduled exit), holding its records.
    enum Start
    {
        External,
        FromTheChange,
        Waiting
    };
    // The car runs with the kilometres or backwards, against them: its path grows either way.
    for (const double heading : {1.0, -1.0})
        for (const Start start : {External, FromTheChange, Waiting})
            for (const int changes : {1, 2})
                for (int batch = 1; batch <= 4; ++batch)
                    for (int change = 1; change < frames; ++change)
                    {
                        SCOPED_TRACE("heading " + std::to_string(heading) + ", start " + std::to_string(start) +
                                     ", changes " + std::to_string(changes) + ", batch " + std::to_string(batch) +
                                     ", change after record " + std::to_string(change));
                        VCoordBinder binder(settings, confirmation, stop);
                        binder.StartSection(aprinfo, 0, 1000, 5000, 1, false, false);
                        int taken = 0;
                        int put = 0;
                        while (put < frames)
                        {
                            for (int i = 0; i < batch && put < frames; ++i, ++put)
                            {
                                // The coordinate follows the heading and may fall, while the path
                                // grows in both cases. The sign of the speed tells the heading as
                                // well.
                                VKespImportedParameter frame = Frame(1000 + heading * put * step, put * step);
                                frame.speed = static_cast<float>(heading * 40);
                                binder.Put(frame);
                            }
                            // The count is asked again in each round, because a section change
                            // inside the loop may send the remaining records back to waiting.
                            while (binder.GetReadyCount() > 0)
                            {
                                binder.TakeRecord();
                                // Only the record with the chosen number is followed by a change.
                                // The records of the batch behind it are still in the binder then,
                                // or there are none when it was the batch's last.
                                if (++taken != change)
                                    continue;
                                // With two changes the second section starts right after the
                                // first, which therefore gets no record of its own.
                                for (int section = 1; section <= changes; ++section)
                                    if (start == External)
                                        binder.StartExternal(aprinfo, section, false);
                                    else
                                        binder.StartSection(aprinfo, section, 2000, 5000, 1, false, start == Waiting);
                            }
                        }
                        // Records are either taken or still held. The held ones are those of a
                        // section that waits for its binding point, so no record may be missing
                        // from the sum.
                        ASSERT_EQ(taken + binder.GetPendingCount(), frames);
                        // Twelve frames make eleven steps of 0.25 m, so 2.75 m is expected
                        // wherever the change falls.
                        EXPECT_DOUBLE_EQ(binder.GetRidePath(), (frames - 1) * step);
                    }
}

// The drift line compares the section's own path with the coordinate's increment from its first record: the
// ride's path that goes on from the section before (here over frames lost at the change) does not count in it.
TEST_F(CoordBinderTest, TheDriftOfASectionIsMeasuredFromItsFirstRecordWhenTheRidePathGoesOnFromTheSectionBefore)
{
    VLogCapture log;
    VCoordBinder binder(settings, confirmation, stop);
    binder.StartSection(aprinfo, 0, 1000, 5000, 1, false, false);
    for (int path = 0; path <= 100; ++path)
        binder.Put(Frame(1000 + path, path));
    // Empties the binder, so that the next section begins with the record at path 150 and not with
    // records left over.
    TakeAll(binder);
    binder.StartSection(aprinfo, 1, 1000, 5000, 1, false, false);
    for (int path = 150; path <= 1200; ++path)
        binder.Put(Frame(1000 + path, path));
    EXPECT_DOUBLE_EQ(binder.GetRidePath(), 1200);
    std::vector<std::string> drift;
    for (const std::string& text : log.Texts(LogLevelDebug))
        if (text.rfind(WStringToUtf8(L"Пройденный путь "), 0) == 0)
            drift.push_back(text);
    // The line comes once the section's own path exceeds 1000 m: at path 1151, which is 1001 m
    // from its first record at 150. The coordinate has grown by 1001 m as well, hence no
    // difference and 100%. Counting the 50 m lost at the change would make the two lengths differ.
    // The section ends 1050 m from its first record, too early for a second line.
    EXPECT_EQ(drift, std::vector<std::string>{WStringToUtf8(
                         L"Пройденный путь 1001.00; Приращение абс. координаты 1001.00 [delta = 0.00; 100.00%]")});
}

TEST_F(CoordBinderTest, AKilometrePostSnapsToItsKilometreAndTheOperatorsCoordinateBindsTheRecords)
{
    struct Case
    {
        const char* name;
        double start;
        VWayCoord snapped;
        double proposed;
    };
    // The mark comes 20 m into the section. From 1000 that is coordinate 1020, in the first half
    // of km 2, so the post is taken as its beginning at 1000. From 1600 it is 1620, in the second
    // half, so the post is taken as its end at 2000; the way coordinate still names km 2, with
    // metre 1001.
    const std::vector<Case> cases = {
        {"first half of the kilometre", 1000, VWayCoord(2, 0), 1000},
        {"second half of the kilometre", 1600, VWayCoord(2, 1001), 2000},
    };
    settings.StartKMS.value = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VCoordBinder binder(settings, confirmation, stop);
        binder.StartSection(aprinfo, 0, c.start, c.start + 3000, 1, false, true);
        for (int path = 0; path < 20; ++path)
            binder.Put(Frame(0, path));
        // None of these frames has a mark, so they are all held until the kilometre post comes.
        EXPECT_EQ(binder.GetPendingCount(), 20u);
        {
            // Has to be running before the frame with the mark is put, because Put returns only
            // after the request has been answered. The coordinate it sets lies 5 m beyond the
            // proposed one.
            Operator user(confirmation, Operator::Accept, c.proposed + 5);
            binder.Put(Frame(0, 20, KmPostBit));
            user.Join();
            ASSERT_TRUE(user.asked);
            EXPECT_EQ(user.proposed.kind, L"км столб");
            EXPECT_DOUBLE_EQ(user.proposed.absCoord, c.proposed);
            EXPECT_EQ(user.proposed.wayCoord, c.snapped);
            EXPECT_DOUBLE_EQ(user.proposed.path, 20);
        }
        // Request and answer are cleared once they have been used. A flag left set would answer
        // the next request, here that of the next case, before the operator has seen it.
        EXPECT_FALSE(confirmation.request.is_set());
        EXPECT_FALSE(confirmation.accepted.is_set());
        binder.Put(Frame(0, 30));
        const std::vector<VKespParameter> records = TakeAll(binder);
        // The 20 held records, the one with the mark and the one put after the binding.
        ASSERT_EQ(records.size(), 22u);
        // The operator moved the point 5 m on: the records are bound from there by the path.
        EXPECT_DOUBLE_EQ(records[0].absCoord, c.proposed + 5 - 20);
        // In the first case the mark at path 20 gets 1005. From there the path gives 985 to the
        // record at path 0 and 1015 to the one at path 30.
        EXPECT_DOUBLE_EQ(records[20].absCoord, c.proposed + 5);
        EXPECT_DOUBLE_EQ(records[21].absCoord, c.proposed + 15);
        EXPECT_TRUE(records[20].markFlags[VCoordBinder::MarkKmPost]);
        EXPECT_DOUBLE_EQ(binder.GetRidePath(), 30);
    }
}

TEST_F(CoordBinderTest, ARejectedOrStoppedConfirmationKeepsTheSectionWaiting)
{
    settings.StartStation.value = true;
    VCoordBinder binder(settings, confirmation, stop);
    binder.StartSection(aprinfo, 0, 1000, 4000, 1, false, true);
    // A frame without a mark goes first, since the first record of a section can't be the binding
    // point.
    binder.Put(Frame(0, 0));
    {
        Operator user(confirmation, Operator::Reject);
        binder.Put(Frame(0, 10, StationBit));
        user.Join();
        EXPECT_TRUE(user.asked);
    }
    // After a refusal the section goes on holding its records, the one with the refused mark
    // included, and a later mark can ask again.
    EXPECT_TRUE(binder.IsWaiting());
    EXPECT_FALSE(confirmation.rejected.is_set());

    // No operator is running here. Put has to give up the request because of the stop flag, or
    // this thread would wait for an answer that nobody gives.
    stop.set();
    binder.Put(Frame(0, 20, StationBit));
    EXPECT_TRUE(binder.IsWaiting());
    EXPECT_FALSE(confirmation.request.is_set());
    // Cleared, so that the next request waits for its answer again.
    stop.reset();

    {
        // Without a new coordinate the proposal is accepted as it stands: the section's start 1000
        // plus the path of 30, so 1030 for the last record and 1000 for the first.
        Operator user(confirmation, Operator::Accept);
        binder.Put(Frame(0, 30, StationBit));
        user.Join();
        EXPECT_EQ(user.proposed.kind, L"станция");
    }
    EXPECT_FALSE(binder.IsWaiting());
    const std::vector<VKespParameter> records = TakeAll(binder);
    // The records of the refused and of the stopped request are among them: nothing put while the
    // section waited has been lost.
    ASSERT_EQ(records.size(), 4u);
    EXPECT_DOUBLE_EQ(records[3].absCoord, 1030);
    EXPECT_DOUBLE_EQ(records[0].absCoord, 1000);
}

TEST_F(CoordBinderTest, ARideOfTheControlSourceWithoutAutomaticConfirmationBindsWithoutAsking)
{
    settings.StartBridge.value = true;
    // The fixture has switched the automatic confirmation off, and together with a ride started by
    // the control source this means that no question is asked. No operator runs in this test, so a
    // request would stay unanswered.
    settings.startedByControl.value = true;
    VCoordBinder binder(settings, confirmation, stop);
    binder.StartSection(aprinfo, 0, 1000, 4000, 1, false, true);
    binder.Put(Frame(0, 0, BridgeBit));
    EXPECT_TRUE(binder.IsWaiting()) << "the first record of a section is never the binding point";
    // 4 m after the first mark, beyond the 3 m within which a mark counts once.
    binder.Put(Frame(0, 4, BridgeBit));
    EXPECT_FALSE(binder.IsWaiting());
    EXPECT_EQ(confirmation.point.Get().kind, L"мост");
    EXPECT_EQ(binder.GetReadyCount(), 2u);
}

TEST_F(CoordBinderTest, TheMeasuringComputersCoordinateBindsAnExternalSection)
{
    VLogCapture log;
    settings.StartStation.value = true;
    VCoordBinder binder(settings, confirmation, stop);
    // The section gets no start coordinate of its own: it takes that of the frames and still waits
    // for a mark to confirm it.
    binder.StartExternal(aprinfo, 0, true);
    binder.Put(Frame(1500.5, 0, StationBit));
    {
        Operator user(confirmation, Operator::Accept, 1530);
        // The proposal is the frame's own coordinate 1520.5, in km 2 at 520.5 m. The operator
        // moves it to 1530, which shifts the whole section by 9.5 m.
        binder.Put(Frame(1520.5, 20, StationBit));
        user.Join();
        EXPECT_EQ(user.proposed.wayCoord, VWayCoord(2, 520.5f));
    }
    binder.Put(Frame(1530.5, 30));
    const std::vector<VKespParameter> records = TakeAll(binder);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].opMarkWord, 0u) << "the marks of the first record are dropped";
    // The shift also reaches the record held before the mark: 1500.5 becomes 1510. The frame put
    // afterwards goes from 1530.5 to 1540.
    EXPECT_DOUBLE_EQ(records[0].absCoord, 1500.5 + 1530 - 1520.5);
    EXPECT_DOUBLE_EQ(records[2].absCoord, 1540);
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Точка старта абс. (координата от ПЭВМ-1): 1500.50"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Коррекция с учетом нестандартности км: -1000.50"));
}

TEST_F(CoordBinderTest, ARecordWhosePathGoesBackIsDroppedAndAGapInTheNumbersIsLogged)
{
    VLogCapture log;
    VCoordBinder binder(settings, confirmation, stop);
    binder.StartSection(aprinfo, 0, 1000, 4000, 1, false, false);
    VKespImportedParameter frame = Frame(0, 10);
    // The paths become 11, 12 and 13, and number 2 is left out. A gap in the numbers is only a
    // warning: the record is kept, so three are expected.
    for (const std::int32_t index : {0, 1, 3})
    {
        frame.frameIndex = index;
        frame.wayPassed += 1;
        binder.Put(frame);
    }
    // Its path of 5 is less than the 13 of the last record, so it is dropped with an error. It
    // adds no warning about its number, as the single warning below shows.
    binder.Put(Frame(0, 5));
    EXPECT_EQ(TakeAll(binder).size(), 3u);
    EXPECT_TRUE(log.Has(LogLevelError,
                        L"Пройденный путь 5.00 меньше предыдущего кадра 13.00 - измерение пропущено (абс.к-та 0.00)"));
    EXPECT_EQ(log.Texts(LogLevelWarn), std::vector<std::string>{WStringToUtf8(L"Выдан кадр с номером 3 после 1")});
}

// Each record gets the car orientation that the sign of the speed tells, as a ride file gives it to its frames: a
// frame that does not move keeps the orientation of the last one that did, and the records held from the first frame
// on, before any frame moved, get that of the first that moves.
TEST_F(CoordBinderTest, EachRecordGetsTheCarOrientationOfTheLastFrameThatMoved)
{
    struct Case
    {
        const char* name;
        std::vector<float> speeds;
        std::vector<float> orientations;
    };
    // In the third case the stop at the second frame keeps 1 from the frame before; the speed of
    // -80 turns it to -1, which the last, standing frame keeps. A car that never moves gives no
    // sign to go by, so its records stay at 0.
    const std::vector<Case> cases = {
        {"forward from a standstill", {0, 0, 80, 0, 80}, {1, 1, 1, 1, 1}},
        {"backward", {-60, 0, -60}, {-1, -1, -1}},
        {"forward, then backward after a stop", {80, 0, -80, 0}, {1, 1, -1, -1}},
        {"never moving", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VCoordBinder binder(settings, confirmation, stop);
        binder.StartSection(aprinfo, 0, 100, 1000, 1, false, false);
        for (std::size_t i = 0; i < c.speeds.size(); ++i)
        {
            VKespImportedParameter frame = Frame(100 + static_cast<double>(i), static_cast<double>(i));
            frame.speed = c.speeds[i];
            binder.Put(frame);
        }
        std::vector<float> orientations;
        // Records are taken only after all frames have been put, so those from before the first
        // movement can still get its orientation.
        for (const VKespParameter& record : TakeAll(binder))
            orientations.push_back(record.carOrientation);
        EXPECT_EQ(orientations, c.orientations);
    }
}

// Each bound record is complete and has the direction of its section's coordinate in both direction fields, as the
// ride file gives its frames: 1 where the coordinate grows along the path, -1 where it falls.
TEST_F(CoordBinderTest, EachBoundRecordIsCompleteWithTheDirectionOfItsSection)
{
    for (const double direction : {1.0, -1.0})
    {
        SCOPED_TRACE(direction);
        VCoordBinder binder(settings, confirmation, stop);
        // The end lies 400 m from the start on the side that the direction points to: 900 for 1
        // and 100 for -1. Both are within the way made by the fixture.
        binder.StartSection(aprinfo, 0, 500, 500 + direction * 400, direction, false, false);
        for (int i = 0; i < 4; ++i)
            binder.Put(Frame(500 + direction * i, i));
        const std::vector<VKespParameter> records = TakeAll(binder);
        ASSERT_EQ(records.size(), 4u);
        for (const VKespParameter& record : records)
        {
            EXPECT_EQ(record.valid, 1);
            EXPECT_EQ(record.direction, static_cast<std::int32_t>(direction));
            EXPECT_EQ(record.moveDirection, static_cast<std::int32_t>(direction));
        }
    }
}
