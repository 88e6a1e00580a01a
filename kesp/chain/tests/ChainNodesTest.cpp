// The chain's collecting points, the side-way detector and its operator messages, the rail-gap values and the PPR
// source, each driven as the chain drives a node, over the frame records of a test-kit ride.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/situation/VSituation.h"
#include "kesp/chain/VKespZazorExtractor.h"
#include "kesp/chain/VKmDataAggregator.h"
#include "kesp/chain/VKespOverstepAggregator.h"
#include "kesp/chain/VParameterSourcePPR.h"
#include "kesp/chain/VSidewayDetector.h"
#include "kesp/chain/VSidewayHandler.h"
#include "kesp/chain/tests/CalcOptionsFixture.h"
#include "kesp/chain/tests/RideFrames.h"
#include "calclib/joints/tests/VTestReplyServer.h"

using testkit::VSyntheticRide;

namespace
{
double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180;
}

// Resets the detection options on both sides of a test, on top of the calculation options that the
// base class resets. The frames member is constructed before SetUp runs, so the ride situation can
// be installed from it there.
class ChainNodes : public CalcOptionsTest
{
protected:
    void SetUp() override
    {
        CalcOptionsTest::SetUp();
        ResetDetectOptions();
        InstallRideSituation(frames);
    }
    void TearDown() override
    {
        ResetDetectOptions();
        CalcOptionsTest::TearDown();
    }

    RideFrames frames{VSyntheticRide(), {PRM_KURS, PRM_CURV, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_SPEED, PRM_DPP}};
};
} // namespace

TEST_F(ChainNodes, AggregatorsGiveOutWhatWasPutInOrderAndReportWhatNobodyTook)
{
    const auto first = boost::make_shared<VBasicOverstep>();
    const auto second = boost::make_shared<VBasicOverstep>();
    VLogCapture log;
    {
        // The aggregators live in an inner scope so that their destructors run while the log
        // capture is still listening; the error about unprocessed data is expected from there.
        VKespOverstepAggregator oversteps;
        VKmDataAggregator kms;
        oversteps.Put(first);
        oversteps.Put(second);
        ASSERT_TRUE(oversteps.HasData());
        EXPECT_EQ(oversteps.Front(), first);
        oversteps.Pop();
        EXPECT_EQ(oversteps.Front(), second);
        // Neither Flush nor Clear may drop the second overstep: it has to be still queued when the
        // aggregator is destroyed, or the expected error would not appear.
        oversteps.Flush();
        oversteps.Clear();
        EXPECT_FALSE(oversteps.IsEmpty());
        // A null pointer is queued like any other item, so HasData depends on the number of items
        // and not on what they point to.
        kms.Put(boost::shared_ptr<VKESPKmData>());
        EXPECT_TRUE(kms.HasData());
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VKespOverstepAggregator: Необработанные данные..."));
    // Both aggregators are destroyed with one item left, yet a single error is expected: the one
    // for kilometre data goes without a message.
    EXPECT_EQ(log.Texts(LogLevelError).size(), 1u);
}

namespace
{
// Gives the records of 1000 m to 1300 m an S-turn of the course around 1100 m (6.5° one way and back between 1050 m
// and 1150 m), a bend of curvature 61 at 1070 m and of -61 at 1130 m, and, when asked, a switch mark at 1100 m.
std::vector<VKespParameterPtr> SidewayStretch(RideFrames& frames, double turnDegrees, bool switchMark)
{
    std::vector<VKespParameterPtr> records = frames.Range(1000, 1300);
    for (const VKespParameterPtr& r : records)
    {
        const double x = r->absCoord;
        // A triangle over the coordinate: 0 at 1050 m, 1 at 1100 m and 0 again at 1150 m. At 1075
        // m it is 1 - 25/50 = 0.5, so a turn of 6.5 degrees gives a course of 3.25 degrees there,
        // stored in radians.
        const double rise = std::max(0.0, 1 - std::fabs(x - 1100) / 50);
        r->Slot(PRM_KURS).value = static_cast<float>(Radians(turnDegrees * rise));
        // Frame coordinates need not hit 1070 or 1130 exactly, so a record within 0.1 m of the
        // place takes the bend; the other records get a curvature of 0.
        r->Slot(PRM_CURV).value = std::fabs(x - 1070) < 0.1 ? 61.f : std::fabs(x - 1130) < 0.1 ? -61.f : 0.f;
        // The marks and the side-way state are cleared first, so that only the signs set here can
        // lead to a marking.
        r->markFlags.fill(false);
        r->markFlags[3] = switchMark && std::fabs(x - 1100) < 0.1;
        r->sideway = 0;
    }
    return records;
}

std::vector<double> MarkedCoords(const std::vector<VKespParameterPtr>& records)
{
    std::vector<double> marked;
    for (const VKespParameterPtr& r : records)
        if (r->sideway)
            marked.push_back(r->absCoord);
    return marked;
}
} // namespace

TEST_F(ChainNodes, ASideWayNeedsAnSTurnBothBendsAndASwitchMark)
{
    struct Case
    {
        const char* name;
        double turn;
        bool switchMark;
        bool marked;
    };
    // Each unmarked case differs from the first in one sign only: the switch mark is absent, or
    // the turn is 4 degrees instead of 6.5. Both bends are present in all three.
    const std::vector<Case> cases = {
        {"all signs", 6.5, true, true},
        {"no switch mark", 6.5, false, false},
        {"a turn of 4 degrees", 4.0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<VKespParameterPtr> records = SidewayStretch(frames, c.turn, c.switchMark);
        VSidewayDetector detector;
        const StageRun run = Drive(detector, records);
        ASSERT_EQ(run.out.size(), records.size());
        EXPECT_EQ(run.out.front(), records.front());
        // The detector marks the records in place through the shared pointers, so the marks can be
        // read from the input vector once the run is over.
        const std::vector<double> marked = MarkedCoords(records);
        if (!c.marked)
        {
            EXPECT_TRUE(marked.empty());
            continue;
        }
        ASSERT_FALSE(marked.empty());
        // The marked stretch covers the switch and ends within 100 m of the signs.
        EXPECT_LE(marked.front(), 1070);
        // Together with the check before it, this makes the marked stretch reach over both bends,
        // at 1070 m and 1130 m. The upper bound below, 1250 m, is the end of the turn at 1150 m
        // plus 100 m.
        EXPECT_GE(marked.back(), 1130);
        EXPECT_GT(marked.front(), 1000);
        EXPECT_LT(marked.back(), 1250);
    }
}

TEST_F(ChainNodes, RecordsLeaveTheSideWayDetectorAHundredMetresAfterTheyCameIn)
{
    const std::vector<VKespParameterPtr> records = frames.Range(2000, 2200);
    VSidewayDetector detector;
    const StageRun run = Drive(detector, records);
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        // Records more than 100 m behind the newest are out.
        std::size_t expected = 0;
        // Counts from the first record again for each put. With the newest record at 2150 m, the
        // records before 2050 m must be out, while one exactly 100 m behind is still held because
        // the comparison is strict.
        while (expected <= i && records[i]->absCoord - records[expected]->absCoord > 100.0)
            ++expected;
        ASSERT_EQ(run.outAfterPut[i], expected) << records[i]->absCoord;
    }
    // The last 100 m are still held after the final put, so the full count shows that ending the
    // run gives them out too.
    EXPECT_EQ(run.out.size(), records.size());
    EXPECT_TRUE(MarkedCoords(records).empty());
}

TEST_F(ChainNodes, SwitchMarksAreListedWhenTheDetectorGoes)
{
    std::vector<VKespParameterPtr> records = frames.Range(3000, 3010);
    // Two flags on one record must give two lines with the same coordinate and curvature; the flag
    // on the ninth record gives the third line.
    records[4]->markFlags[10] = true;
    records[4]->markFlags[9] = true;
    records[4]->Slot(PRM_CURV).value = 12.345f;
    records[8]->markFlags[11] = true;
    VLogCapture log;
    {
        // The detector is destroyed at the end of this scope, inside the life of the log capture,
        // because the list is written only then.
        VSidewayDetector detector;
        Drive(detector, records);
    }
    const double x4 = records[4]->absCoord;
    const double x8 = records[8]->absCoord;
    const auto line = [](const char* kind, double x, const char* curv)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s, %.2f, %s", kind, x, curv);
        return std::string(text);
    };
    // The curvature is rounded to two decimals: 12.345 as a float lies slightly above that number
    // and so prints as 12.35. The ninth record was given no curvature of its own and is expected
    // to print 0.00.
    const std::vector<std::string> expected = {line("o_left", x4, "12.35"), line("x_right", x4, "12.35"),
                                               line("o_right", x8, "0.00")};
    EXPECT_EQ(log.Texts(LogLevelError), expected);
}

TEST_F(ChainNodes, TheOperatorIsToldOfEntryAndExitOnce)
{
    std::vector<VKespParameterPtr> records = frames.Range(1500, 1501);
    ASSERT_GE(records.size(), 4u);
    // The state changes at the first record, which counts as an entry although nothing precedes
    // it, and at the third. The second and fourth repeat the state before them and must stay
    // silent.
    const std::vector<std::uint8_t> states = {1, 1, 0, 0};
    for (std::size_t i = 0; i < states.size(); ++i)
        records[i]->sideway = states[i];
    records.resize(states.size());
    std::vector<std::wstring> shown;
    VSidewayHandler<VDefaultSidewayHandler> handler(VDefaultSidewayHandler(
        [&](const std::wstring& caption, const std::wstring& text) { shown.push_back(caption + L"|" + text); }));
    const StageRun run = Drive(handler, records);
    // The handler holds nothing back: after each put, that record is already out.
    EXPECT_EQ(run.outAfterPut, (std::vector<std::size_t>{1, 2, 3, 4}));
    const VSituation& situation = VSituation::CheckedInstance();
    const std::vector<std::wstring> expected = {
        L"Съезд|Съезд с пути на переводную кривую " + KmPosText(situation.GetWayCoord(records[0]->absCoord)),
        L"Съезд|Съезд с переводной кривой на путь " + KmPosText(situation.GetWayCoord(records[2]->absCoord)),
    };
    EXPECT_EQ(shown, expected);
}

TEST_F(ChainNodes, GapValuesComeFromTheReadingsOfZeroAndMore)
{
    // Direction and orientation get opposite signs, so that a value carrying one in place of the
    // other would fail the checks below.
    VSituation::CheckedInstance().SetCoordDirection(1);
    VSituation::CheckedInstance().SetCarOrientation(-1);
    struct Case
    {
        float left;
        float right;
        bool pprDpp;
        std::vector<std::pair<std::int32_t, float>> values;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A reading of 0 is a closed gap and counts, while a negative one gives no value. NaN gives
    // none either, since a comparison with it is false. When both rails have a reading, the left
    // value comes first.
    const std::vector<Case> cases = {
        {0, -1, false, {{-1, 0}}},
        {3.5, 7, true, {{-1, 3.5}, {1, 7}}},
        {nan, 2, false, {{1, 2}}},
        {-0.5, nan, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
        SetCalcOption(L"USE_DPP_PPR", c.pprDpp ? L"Да" : L"Нет");
        VKespParameterPtr record = frames.At(4321);
        record->Slot(PRM_ZAZOR_LEFT).value = c.left;
        record->Slot(PRM_ZAZOR_RIGHT).value = c.right;
        // The corrected coordinate differs from the frame's own place near 4321 m, so the checks
        // show that both the coordinate and the way coordinate are taken from the corrected one.
        record->correctedCoord = 4325.5;
        record->dpp = 777;
        // Two distinct counter values tell the sources apart: 777 is expected with USE_DPP_PPR off
        // and 999 with it on.
        record->PprCodeSlot(PRM_PPR_DPP).value = 999;
        VKespZazorExtractor extractor;
        extractor.Put(record);
        const std::deque<VKespZazorValue> values = extractor.TakeValues();
        ASSERT_EQ(values.size(), c.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            EXPECT_EQ(values[i].side, c.values[i].first);
            EXPECT_EQ(values[i].value, c.values[i].second);
            EXPECT_EQ(values[i].coord, 4325.5);
            EXPECT_EQ(values[i].dpp, c.pprDpp ? 999 : 777);
            EXPECT_EQ(values[i].wayCoord, VSituation::CheckedInstance().GetWayCoord(4325.5));
            EXPECT_EQ(values[i].moveDirection, 1);
            EXPECT_EQ(values[i].carOrientation, -1);
        }
        // TakeValues hands the collected values over and leaves the extractor empty, so a second
        // call must not repeat them.
        EXPECT_TRUE(extractor.TakeValues().empty());
    }
}

TEST_F(ChainNodes, GapValuesFollowTheGapsOfTheRide)
{
    SetCalcOption(L"USE_DPP_PPR", L"Нет");
    const std::vector<VKespParameterPtr> records = frames.Range(0, frames.Ride().GetLength());
    VKespZazorExtractor extractor;
    std::size_t readings = 0;
    for (const VKespParameterPtr& r : records)
    {
        // Each comparison adds 0 or 1, so a record contributes up to two readings. The same rule
        // of zero and more is applied here independently of the extractor.
        readings += (r->Slot(PRM_ZAZOR_LEFT).value >= 0) + (r->Slot(PRM_ZAZOR_RIGHT).value >= 0);
        extractor.Put(r);
    }
    const std::deque<VKespZazorValue> values = extractor.TakeValues();
    // Guards against a ride almost without gaps, on which the comparison of the counts would prove
    // little.
    EXPECT_GT(readings, 10u);
    ASSERT_EQ(values.size(), readings);
    const std::vector<std::uint64_t> joints = frames.Ride().GetJointFrames(-1);
    ASSERT_FALSE(joints.empty());
    const double firstJoint = frames.Ride().GetCoord(joints.front());
    const auto firstLeft =
        std::find_if(values.begin(), values.end(), [](const VKespZazorValue& v) { return v.side == -1; });
    ASSERT_NE(firstLeft, values.end());
    EXPECT_NEAR(firstLeft->coord, firstJoint, 1.0);
}

namespace
{
// The PPR server of the tests: for each kind an array of four values kind·10 + i (integers for the lsf kinds
// 1030 to 1033, floats for the others), except for the kinds given their own floats; none for another file.
class PprServer
{
public:
    // The handler captures the file and the special arrays by value, because it answers requests
    // after the constructor's parameters are gone.
    explicit PprServer(std::int32_t file, std::map<std::int16_t, std::vector<float>> special = {})
        : server(8,
                 [file, special](const VBytes& request)
                 {
                     // The file code is a little-endian number in bytes 0 to 3 and the kind one in
                     // bytes 6 and 7: kind 1027 arrives as 3, 4. The top byte is shifted as
                     // unsigned, since shifting it as int could run into the sign bit. Bytes 4 and
                     // 5 are not looked at.
                     const std::int32_t code = static_cast<std::int32_t>(
                         request[0] | request[1] << 8 | request[2] << 16 | std::uint32_t(request[3]) << 24);
                     const auto kind = static_cast<std::int16_t>(request[6] | request[7] << 8);
                     if (code != file)
                         return LengthPrefixed({});
                     if (const auto found = special.find(kind); found != special.end())
                         return LengthPrefixed(ValueBytes(found->second));
                     if (kind >= 1030 && kind <= 1033)
                         return LengthPrefixed(ValueBytes(
                             std::vector<std::int32_t>{kind * 10, kind * 10 + 1, kind * 10 + 2, kind * 10 + 3}));
                     const float base = kind * 10.f;
                     return LengthPrefixed(ValueBytes(std::vector<float>{base, base + 1, base + 2, base + 3}));
                 })
    {
        // The server member is already constructed here, so its port is known. A test must create
        // this object before the PPR source, which connects in its constructor with these options.
        SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
        SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(server.Port()));
    }
    std::size_t RequestCount() const { return server.Requests().size(); }

private:
    VTestReplyServer server;
};

void SetPprCodes(VKespParameter& record, std::int32_t file, std::int32_t frame)
{
    record.PprCodeSlot(PRM_PPR_FILE_CODE).value = file;
    record.PprCodeSlot(PRM_PPR_KADR_CODE).value = frame;
}

// The left and right values of the slots the source fills, in the order of the fetched kinds.
std::vector<float> Filled(VKespParameter& r)
{
    // The order has to match Expected pair by pair, left before right, with the unpaired value
    // last. The integer slots are cast to float so that one vector can be compared; numbers of
    // this size stay exact.
    return {r.pprImpulse[0].value,
            r.pprImpulse[1].value,
            r.Slot(PRM_STEP_VERTICAL_LEFT).value,
            r.Slot(PRM_STEP_VERTICAL_RIGHT).value,
            r.Slot(PRM_STEP_HORIZONTAL_LEFT).value,
            r.Slot(PRM_STEP_HORIZONTAL_RIGHT).value,
            static_cast<float>(r.pprLsfName[0].value),
            static_cast<float>(r.pprLsfName[1].value),
            static_cast<float>(r.pprLsfIndex[0].value),
            static_cast<float>(r.pprLsfIndex[1].value),
            r.Slot(PRM_BALLAST_ARM_LEFT).value,
            r.Slot(PRM_BALLAST_ARM_RIGHT).value,
            r.Slot(PRM_SLEEPER_BOX_DEPTH_LEFT).value,
            r.Slot(PRM_SLEEPER_BOX_DEPTH_RIGHT).value,
            r.Slot(PRM_PPR_ZAZOR_LEFT).value,
            r.Slot(PRM_PPR_ZAZOR_RIGHT).value,
            r.Slot(PRM_PPR_TEMP_LEFT).value,
            r.Slot(PRM_PPR_TEMP_RIGHT).value,
            r.pprEquivCon.value};
}

// What Filled gives for element k of the arrays of the kinds, left kinds first or, reversed, right kinds first.
std::vector<float> Expected(std::int32_t k, bool reversed)
{
    // Expected(1, false) starts with 10271, 10241; reversed it starts with 10241, 10271, because
    // the left slot then takes the array of the right kind.
    const std::vector<std::pair<float, float>> kinds = {{1027, 1024}, {1028, 1025}, {1029, 1026},
                                                        {1032, 1030}, {1033, 1031}, {1036, 1034},
                                                        {1037, 1035}, {1051, 1050}, {1054, 1053}};
    std::vector<float> values;
    for (const auto& [left, right] : kinds)
    {
        values.push_back((reversed ? right : left) * 10 + k);
        values.push_back((reversed ? left : right) * 10 + k);
    }
    // Kind 1052 belongs to no rail, so reversing the sides leaves its value the same.
    values.push_back(1052 * 10.f + k);
    return values;
}
} // namespace

TEST_F(ChainNodes, ThePprSourceFillsTheRecordsOfAFileWhenTheFileEnds)
{
    struct Case
    {
        const char* name;
        float speed;
        bool reversed;
    };
    // The coordinates rise in both cases, so only the sign of the speed tells the source that the
    // sides are to be swapped.
    const std::vector<Case> cases = {
        {"forwards", 20, false},
        {"backwards over increasing coordinates", -20, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PprServer server(501);
        std::vector<VKespParameterPtr> records = frames.Range(6000, 6001);
        records.resize(4);
        // The frame code picks the element of the four-value arrays: 0 and 1 exist, while 5 lies
        // past the end and must leave its record as it was. The fourth record belongs to file 502,
        // which the server answers with an empty array.
        const std::vector<std::int32_t> frameCodes = {0, 1, 5, 0};
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            SetPprCodes(*records[i], i < 3 ? 501 : 502, frameCodes[i]);
            records[i]->speed = c.speed;
        }
        // Taken before the run, because the source writes into the same records. It also serves as
        // the expectation for the fourth record, whose slots start out with the same values.
        const std::vector<float> untouched = Filled(*records[2]);
        VParameterSourcePPR source;
        ASSERT_TRUE(source.IsConnected());
        const StageRun run = Drive(source, records);
        // The file is given out when the next file's first record comes; that one at the end.
        EXPECT_EQ(run.outAfterPut, (std::vector<std::size_t>{0, 0, 0, 3}));
        EXPECT_EQ(run.out, records);
        EXPECT_EQ(Filled(*records[0]), Expected(0, c.reversed));
        EXPECT_EQ(Filled(*records[1]), Expected(1, c.reversed));
        EXPECT_EQ(Filled(*records[2]), untouched);
        EXPECT_FALSE(records[0]->Slot(PRM_PPR_ZAZOR_LEFT).corrupt);
        // File 502 has no data: the connection closes, and nothing more is asked.
        EXPECT_EQ(Filled(*records[3]), untouched);
        EXPECT_FALSE(source.IsConnected());
    }
}

TEST_F(ChainNodes, PprStepsAndGapsOfZeroAreNoneAndGapsAreWholeMillimetres)
{
    // Kind 1028 feeds the left vertical step, 1051 the left gap and 1050 the right gap. The
    // remaining kinds keep the server's usual arrays.
    PprServer server(7, {{1028, {0, 1.5F}}, {1051, {0, 2.5F, -2.5F, 3.4F}}, {1050, {0, 0, 0, 0}}});
    std::vector<VKespParameterPtr> records = frames.Range(500, 501);
    records.resize(4);
    for (std::size_t i = 0; i < records.size(); ++i)
        SetPprCodes(*records[i], 7, static_cast<std::int32_t>(i));
    VParameterSourcePPR source;
    Drive(source, records);
    const std::vector<float> vertical = {-1, 1.5F, records[2]->Slot(PRM_STEP_VERTICAL_LEFT).value,
                                         records[3]->Slot(PRM_STEP_VERTICAL_LEFT).value};
    // A 0 becomes -1, the value for none. The others are rounded with halves away from zero: 2.5
    // gives 3, -2.5 gives -3 and 3.4 gives 3. The vertical step of 1.5 keeps its fraction.
    const std::vector<float> gapsLeft = {-1, 3, -3, 3};
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]->Slot(PRM_STEP_VERTICAL_LEFT).value, vertical[i]);
        EXPECT_EQ(records[i]->Slot(PRM_PPR_ZAZOR_LEFT).value, gapsLeft[i]);
        EXPECT_EQ(records[i]->Slot(PRM_PPR_ZAZOR_RIGHT).value, -1);
    }
    // The arrays of length 2 reach the first two records only.
    EXPECT_EQ(records[2]->Slot(PRM_STEP_VERTICAL_LEFT).value, -1);
}

TEST_F(ChainNodes, ARideWithoutPprDataStillStreams)
{
    // Every frame of the ride names the one file 0, which the server knows.
    PprServer server(0);
    const std::vector<VKespParameterPtr> records = frames.Range(0, 2600);
    // The stretch must be longer than the source's limit, or the release of a full batch in the
    // middle of the ride would not be reached.
    ASSERT_GT(records.size(), VParameterSourcePPR::MaxHeldRecords);
    for (const VKespParameterPtr& r : records)
        SetPprCodes(*r, 0, 2);
    VParameterSourcePPR source;
    const StageRun run = Drive(source, records);
    // The file code never changes, so no file end releases the records. One put short of the limit
    // nothing is out; the put that reaches it gives out the whole batch at once.
    EXPECT_EQ(run.outAfterPut[VParameterSourcePPR::MaxHeldRecords - 2], 0u);
    EXPECT_EQ(run.outAfterPut[VParameterSourcePPR::MaxHeldRecords - 1], VParameterSourcePPR::MaxHeldRecords);
    EXPECT_EQ(run.out.size(), records.size());
    // Kind 1027 at frame code 2 gives 1027 * 10 + 2 = 10272. The last record comes after the first
    // full batch, so later batches of the same file are filled as well.
    EXPECT_EQ(records.back()->pprImpulse[0].value, 10272);
    EXPECT_TRUE(source.IsConnected());
}

TEST_F(ChainNodes, WithoutAnAnsweringPprServerRecordsPassUnchanged)
{
    std::vector<VKespParameterPtr> records = frames.Range(800, 801);
    for (const VKespParameterPtr& r : records)
        SetPprCodes(*r, 9, 0);
    {
        SCOPED_TRACE("no server");
        // The temporary server is destroyed at the end of this statement, which leaves a port
        // number that was free a moment ago and has no listener.
        const unsigned short closedPort = VTestReplyServer(8, [](const VBytes&) { return VTestReply{}; }).Port();
        SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
        SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(closedPort));
        // The capture starts before the source is made, because the failed connection is logged in
        // the constructor.
        VLogCapture log;
        VParameterSourcePPR source;
        EXPECT_FALSE(source.IsConnected());
        EXPECT_TRUE(log.HasStart(L"Не удалось соединиться с сервером ППР "));
        const StageRun run = Drive(source, records);
        // Without a connection there is nothing to wait for: the first record is out right after
        // its own put instead of being held for the end of its file.
        EXPECT_EQ(run.outAfterPut[0], 1u);
        EXPECT_EQ(run.out, records);
    }
    {
        SCOPED_TRACE("a server that never answers");
        VTestReplyServer server(8, [](const VBytes&) { return VTestReply{{}, true}; });
        // Only the port is changed; the address set in the block above still holds.
        SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(server.Port()));
        VParameterSourcePPR source;
        ASSERT_TRUE(source.IsConnected());
        // Both records name file 9, so they are held and the request is left to Flush. The log
        // capture and the clock start after these puts and therefore cover the Flush alone.
        source.Put(records[0]);
        source.Put(records[1]);
        VLogCapture log;
        const auto start = std::chrono::steady_clock::now();
        source.Flush();
        // The source has to give up waiting by itself; a Flush without a time limit would hang the
        // chain at the end of a ride.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        EXPECT_TRUE(log.Has(LogLevelError, L"Не удалось получить данные от сервера ППР"));
        std::size_t out = 0;
        // The failed request must not cost any records: both that were held come out.
        while (!source.IsEmpty())
        {
            source.Pop();
            ++out;
        }
        EXPECT_EQ(out, 2u);
        // After the failure a single put is enough to have data ready, so the source no longer
        // holds records for a server that did not answer.
        source.Put(records[0]);
        EXPECT_TRUE(source.HasData());
        source.Pop();
    }
}
