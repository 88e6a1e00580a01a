// The position analyser over a synthetic ride: the events of the passport changes and the operator marks,
// driven frame by frame as the re-decoding drives it, into the ride's result pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/reports/RideEventLog.h"
#include "calclib/reports/VMessageCollector.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/reports/tests/ResultPageTestSupport.h"

using testkit::VSyntheticRide;

namespace
{
// The parts of a message the tests compare, copied out so that they outlive its removal from the
// collector's queue.
struct VEvent
{
    std::int32_t kind;
    std::wstring text;
    VWayCoord at;
};

// "km:m text" of each event of the kind.
std::vector<std::wstring> Texts(const std::vector<VEvent>& events, std::int32_t kind)
{
    std::vector<std::wstring> out;
    for (const VEvent& e : events)
        if (e.kind == kind)
            out.push_back(KmPosText(e.at) + L" " + e.text);
    return out;
}

class PositionAnalyser : public testing::Test
{
protected:
    // Every event of the ride, in order; the pages go to the folder.
    std::vector<VEvent> Run(const VSyntheticRide& ride, bool switchMarks = true)
    {
        // The ride is installed first and written to a file. The situation used for the frames is
        // then installed again from the passport read back from that file, so the events depend on
        // what the file holds.
        InstallRideSituation(ride);
        const auto path = folder.Path() / "ride.c4f";
        ride.Write(path);
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        // Only the passport, the bound coordinate and the operator marks are loaded. The && stops
        // at the first group that fails to load.
        EXPECT_TRUE(data.Load(PRM_APRINFO) && data.Load(PRM_ABS_COORD) && data.Load(PRM_OP_MARKS));
        const VSituation& situation = VSituation::Install(data.GetAprinfo());
        VPositionAnalyser analyser;
        EXPECT_TRUE(analyser.IsEmpty());
        EXPECT_FALSE(analyser.HasData());
        VMessageCollector collector(pages.Wide(), L"ride", nullptr);
        std::vector<VEvent> events;
        for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
        {
            // The order within a frame matters: set the frame, fill its passport record, build the
            // events, empty the queues, then shift. BuildRideEventLog compares the filled record
            // with the one before it, and ShiftFrame turns the current frame into that earlier
            // one.
            analyser.SetCurrentFrame(*data.GetFrameRecord(data.GetAprinfo(), i));
            VRideInfoRecord::Fill(analyser, situation);
            BuildRideEventLog(analyser, situation, switchMarks);
            while (analyser.HasData())
            {
                // Put writes the page and queues the message again in the collector, so each event
                // passes through two queues before it is recorded.
                collector.Put(analyser.Front());
                analyser.Pop();
            }
            while (collector.HasData())
            {
                const VKespMessageData& m = collector.Front();
                // Holds only because both queues are emptied before the next frame is set: an
                // event carries the place of the frame that raised it.
                EXPECT_EQ(m.wayCoord, analyser.GetCurrentFrame().wayCoord);
                // Events of the passport and marks are plain text messages, with neither an
                // overstep nor kilometre data attached.
                EXPECT_FALSE(m.overstep || m.kmData);
                events.push_back({m.kind, m.text, m.wayCoord});
                collector.Pop();
            }
            analyser.ShiftFrame();
        }
        // Called once after the last frame; the tests open the pages only after that.
        WriteRideResultPages(pages.Wide(), L"ride");
        return events;
    }

    TempFolder folder;
    TempFolder pages;
};
} // namespace

TEST_F(PositionAnalyser, PassportChangesAlongTheRideBecomeEvents)
{
    VSyntheticRide ride;
    // A step of 1 puts a frame at every metre, so the places expected below are exact to the
    // metre. The first curve shows this: its parts of 60, 300 and 60 m follow each other at 1, 61,
    // 361 and 421 m.
    ride.SetStep(1);
    const auto events = Run(ride);
    // The first frame reports the place against the empty records; then every change of the passport: the
    // 1100 m kilometre (not the 1000 m ones), the curves with their circles and cant, the bridge, the speed
    // change, the station, and the end of the passport at the very end.
    EXPECT_EQ(Texts(events, MESSAGE_APRINFO_EVENT),
              (std::vector<std::wstring>{
                  L"100 км 0 м Направление: Москва - Тверь (10101-1)",
                  L"100 км 0 м Дистанция: ПЧ-0 (0)",
                  L"100 км 0 м Перегон: Выход за пределы направления",
                  L"100 км 0 м Класс пути: Не задан",
                  L"100 км 0 м Специализация пути: Не задана",
                  L"100 км 0 м Скорость по приказу " + VSpeeds(120, 80).ToText(),
                  L"100 км 0 м Тип шпал: дерево",
                  L"100 км 0 м Рихт. нить в прямых: правая",
                  L"102 км 1 м Кривая (Пр, 1R)",
                  L"102 км 61 м Радиус (R800)",
                  L"102 км 61 м Возвышение в кривой 90 мм",
                  L"102 км 361 м Радиус - конец",
                  L"102 км 361 м Возвышение в кривой - конец",
                  L"102 км 421 м Кривая - конец",
                  L"104 км 0 м Километр 104: 1100 м",
                  L"104 км 200 м Мост (60 м)",
                  L"104 км 260 м Мост - конец",
                  L"104 км 1000 м Скорость по приказу " + VSpeeds(100, 70).ToText(),
                  L"106 км 201 м Кривая (Лв, 1R)",
                  L"106 км 281 м Радиус (R600)",
                  L"106 км 281 м Возвышение в кривой -120 мм",
                  L"106 км 531 м Радиус - конец",
                  L"106 км 531 м Возвышение в кривой - конец",
                  L"106 км 611 м Кривая - конец",
                  L"107 км 700 м Ст. Сосновка (12345)",
                  L"108 км 700 м Ст. Сосновка (12345) - конец",
                  L"110 км 0 м Скорость по приказу " + VSpeeds().ToText(),
                  L"110 км 0 м Тип шпал: ж/б",
              }));
    // Every operator mark of the ride, with the texts of its flags.
    std::vector<std::wstring> marks;
    // Flag index and event text of the marks this ride uses. The expected list is built from the
    // ride's own marks, with each coordinate turned into kilometre and metre by the installed
    // situation.
    const std::vector<std::pair<std::size_t, std::wstring>> names{{1, L"Мост"}, {4, L"Стрелка"}, {6, L"Км. столб"}};
    for (const auto& mark : ride.GetOpMarks())
        for (const auto& [flag, name] : names)
            if (std::find(mark.flags.begin(), mark.flags.end(), flag) != mark.flags.end())
                marks.push_back(KmPosText(VSituation::Instance().GetWayCoord(mark.at)) + L" " + name);
    // Guards the comparison after it: without a fixed count, two empty lists would also be equal.
    EXPECT_EQ(marks.size(), 12u);
    EXPECT_EQ(Texts(events, MESSAGE_MARK), marks);

    const std::wstring aprinfoPage = ReadPage(pages.Path() / "ride_aprinfo_log.html");
    EXPECT_EQ(CountOf(aprinfoPage, L"<h3>Априорные события</h3>"), 1u);
    // Every event has to become exactly one table row, so page and queue are checked against each
    // other.
    EXPECT_EQ(BodyRows(aprinfoPage), Texts(events, MESSAGE_APRINFO_EVENT).size());
    EXPECT_EQ(CountOf(aprinfoPage, L"<tr><td>104 км 0 м</td><td class=left>Километр 104: 1100 м</td></tr>"), 1u);
    const std::wstring marksPage = ReadPage(pages.Path() / "ride_marks.html");
    EXPECT_EQ(CountOf(marksPage, L"<h3>Метки оператора</h3>"), 1u);
    EXPECT_EQ(BodyRows(marksPage), marks.size());
}

namespace
{
// The value tells the parts of a structure apart: 1 is the bridge or tunnel itself, 2 the
// protection zone before or after it.
VAprinfoIndexRecord Structure(double from, double to, std::int32_t value)
{
    VAprinfoIndexRecord record;
    record.base = from;
    record.end = to;
    record.value = value;
    return record;
}

// Frames every 5 m over one straight kilometre with a bridge and a tunnel, each between its protection
// zones, and a station; the setter may change a frame before it goes in.
class PositionAnalyserFrames : public testing::Test
{
protected:
    void SetUp() override
    {
        VSyntheticRide ride;
        // Removes the passport the synthetic ride comes with, so that only the items added below
        // can raise events.
        ride.ClearPassport();
        ride.SetKilometres(100, {1000});
        ride.AddStation({600, 700, 650, L"Ручей", 17});
        // The curve runs from 750 to 910: 30 m of transition, 100 m of circle and 30 m of
        // transition, with radius 800 and cant 90.
        ride.AddCurve({750, 30, 100, 30, 800, 90, 1});
        InstallRideSituation(ride);
        VAprinfo passport;
        ride.FillAprinfo(passport);
        passport.bridgeList.Clear();
        // The three records touch without gaps: zone 100 to 120, bridge 120 to 180, zone 180 to
        // 200. The bridge's 60 m are the length of the middle record alone.
        for (const auto& r : {Structure(100, 120, 2), Structure(120, 180, 1), Structure(180, 200, 2)})
            passport.bridgeList.Add(r);
        passport.tonnelList.Clear();
        for (const auto& r : {Structure(300, 320, 2), Structure(320, 360, 1), Structure(360, 380, 2)})
            passport.tonnelList.Add(r);
        // The straight-track level norm changes inside the curve and after it.
        passport.nlevelStraightList.Clear();
        // The change to 5 at 800 falls inside the curve, the change to 10 at 950 lies after its
        // end at 910.
        for (const auto& r : {Structure(0, 800, 0), Structure(800, 950, 5), Structure(950, 1000, 10)})
            passport.nlevelStraightList.Add(r);
        // The lists were replaced in a local passport; Run asks VSituation for the data, so the
        // passport has to be installed again.
        VSituation::Install(passport);
    }

    // Returns the texts of all events in order, taken straight from the analyser without a
    // collector or pages. The ride is 200 frames, at 0 to 995. The setter gets a frame whose
    // coordinates are already filled, so it can choose by absCoord and replace what it needs
    // before the analyser receives it.
    template <typename Setter> std::vector<std::wstring> Run(bool switchMarks, Setter set)
    {
        const VSituation& situation = VSituation::Instance();
        VPositionAnalyser analyser;
        std::vector<std::wstring> texts;
        for (double x = 0; x < 1000; x += 5)
        {
            VKespParameter frame;
            frame.absCoord = frame.coordinate = x;
            frame.wayCoord = situation.GetWayCoord(x);
            frame.moveDirection = 1;
            set(frame);
            analyser.SetCurrentFrame(frame);
            VRideInfoRecord::Fill(analyser, situation);
            BuildRideEventLog(analyser, situation, switchMarks);
            for (; !analyser.IsEmpty(); analyser.Pop())
                texts.push_back(analyser.Front().text);
            analyser.ShiftFrame();
        }
        return texts;
    }

    // Keeps the texts that begin with the given words. A short start such as Мост therefore also
    // takes in the events of the protection zones.
    static std::vector<std::wstring> Only(const std::vector<std::wstring>& texts, const std::wstring& start)
    {
        std::vector<std::wstring> out;
        for (const auto& t : texts)
            if (t.starts_with(start))
                out.push_back(t);
        return out;
    }
};
} // namespace

TEST_F(PositionAnalyserFrames, StructuresAndStationsBeginAndEnd)
{
    const auto texts = Run(true, [](VKespParameter&) {});
    // The zone is reported once around the whole structure: it does not end where the bridge
    // begins at 120, nor begin again at 180.
    EXPECT_EQ(Only(texts, L"Мост"), (std::vector<std::wstring>{L"Мост - охр.зона", L"Мост (60 м)", L"Мост - конец",
                                                               L"Мост - охр.зона - конец"}));
    EXPECT_EQ(Only(texts, L"Тоннель"), (std::vector<std::wstring>{L"Тоннель - охр.зона - начало", L"Тоннель (40 м)",
                                                                  L"Тоннель - конец", L"Тоннель - охр.зона - конец"}));
    // Leaving the station onto the stage reports no stage until its text changes.
    EXPECT_EQ(Only(texts, L"Ст. "), (std::vector<std::wstring>{L"Ст. Ручей (17)", L"Ст. Ручей (17) - конец"}));
    // The one event is the report of the first frame against the empty records.
    EXPECT_EQ(Only(texts, L"Перегон").size(), 1u);
    // A kilometre is reported only when its length differs from 1000 m, and this one does not.
    EXPECT_TRUE(Only(texts, L"Километр").empty());
    // Inside the level curve a change of the straight-track norm is not reported.
    EXPECT_EQ(Only(texts, L"Норма возвышения"), std::vector<std::wstring>{L"Норма возвышения 10"});
    EXPECT_EQ(Only(texts, L"Возвышение в кривой"),
              (std::vector<std::wstring>{L"Возвышение в кривой 90 мм", L"Возвышение в кривой - конец"}));
}

TEST_F(PositionAnalyserFrames, MarksAndTagsOfTheFrames)
{
    const auto marked = [](VKespParameter& frame)
    {
        const auto x = static_cast<int>(frame.absCoord);
        // Three marks in one frame. The expected list shows that the switch and joint bar texts
        // come before the bridge, although the bridge has the lowest flag index.
        if (x == 50)
            frame.opMark.flags[1] = frame.opMark.flags[7] = frame.opMark.flags[14] = true;
        // A tag under the reader over three frames: the binder gives it as the tag of the first one only.
        if (x >= 100 && x <= 110)
            frame.rfidCode = 0xAB;
        // The code is present at 100, 105 and 110 but the tag only at 100, so one RFID event is
        // expected, not three.
        if (x == 100)
            frame.rfidTag = 0xAB;
        if (x == 500)
            frame.rfidCode = frame.rfidTag = 0x1C;
    };
    std::vector<std::wstring> marks;
    for (const auto& t : Run(true, marked))
        if (t.starts_with(L"Стрелка") || t.starts_with(L"Накладка") || t == L"Мост" || t.starts_with(L"RFID"))
            marks.push_back(t);
    EXPECT_EQ(marks, (std::vector<std::wstring>{L"Стрелка левая (остряк)", L"Накладка правая (ппр)", L"Мост",
                                                L"RFID 0x000000AB", L"RFID 0x0000001C"}));
    marks.clear();
    // The same frames with switchMarks off: the switch and joint bar marks give no events, while
    // the bridge mark remains. RFID texts are not gathered in this pass.
    for (const auto& t : Run(false, marked))
        if (t.starts_with(L"Стрелка") || t.starts_with(L"Накладка") || t == L"Мост")
            marks.push_back(t);
    EXPECT_EQ(marks, std::vector<std::wstring>{L"Мост"});
}

TEST_F(PositionAnalyser, OneCurveStraightIntoTheNextEndsTheFirst)
{
    VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000});
    ride.SetStep(1);
    // The first curve covers 400 to 720 (60 + 200 + 60) and the second starts exactly there,
    // leaving no straight frame between them. The change itself has to give an end and a
    // beginning, both at 720 м and in that order. The second ends at 1040, seen at the next frame
    // as 101 км 41 м.
    ride.AddCurve({400, 60, 200, 60, 800, 90, 1});
    ride.AddCurve({720, 60, 200, 60, 600, 90, -1});
    std::vector<std::wstring> curves;
    for (const std::wstring& text : Texts(Run(ride), MESSAGE_APRINFO_EVENT))
        if (text.find(L"Кривая") != std::wstring::npos)
            curves.push_back(text);
    EXPECT_EQ(curves, (std::vector<std::wstring>{L"100 км 401 м Кривая (Пр, 1R)", L"100 км 720 м Кривая - конец",
                                                 L"100 км 720 м Кривая (Лв, 1R)", L"101 км 41 м Кривая - конец"}));
}

TEST_F(PositionAnalyserFrames, FrameGapsAndRichSignChangesGoToTheLog)
{
    // Has to exist before Run, since the warnings are logged while the frames are being processed.
    VLogCapture log;
    const auto texts = Run(true,
                           [](VKespParameter& frame)
                           {
                               const auto x = static_cast<int>(frame.absCoord);
                               // The numbers count by one up to 100 at x = 495; at x = 500 the
                               // added 2 gives 102, so one number is skipped.
                               frame.frameNumber = static_cast<std::uint64_t>(x / 5 + (x >= 500 ? 2 : 1));
                               // A single corrupt frame of the other sign gives two warnings, one
                               // going in at 250 and one coming out at 255. The [*] in the text
                               // follows the corrupt value.
                               frame.Slot(PRM_RICH_LEFT).value = x == 250 ? -30.f : 20.f;
                               frame.Slot(PRM_RICH_LEFT).corrupt = x == 250;
                               frame.valid = 1;
                               // At 700 the distance grows by 8 while the coordinate grows by 5, a
                               // difference of 3. Later steps agree again, so the error is logged
                               // once.
                               frame.distance = x + (x >= 700 ? 3 : 0);
                           });
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Кадр #102 после #100"));
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Смена знака левой рихтовки в точке 250 [0]: 20 --> -30 [*]"));
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Смена знака левой рихтовки в точке 255 [0]: -30 [*] --> 20"));
    // One frame gap and two sign changes, with nothing else at this level.
    EXPECT_EQ(log.Texts(LogLevelWarn).size(), 3u);
    // Sign changes are for the log alone and do not become events of the ride.
    EXPECT_TRUE(Only(texts, L"Смена").empty());
    // The way passed jumps by 3 m against the coordinate.
    EXPECT_EQ(log.Texts(LogLevelError),
              std::vector<std::string>{"Разница в шаге по wayPassed и absCoord 3 в точке 700"});
}

TEST_F(PositionAnalyserFrames, WeldedRailsRunningInAndTemporaryRestrictionsBeginAndEnd)
{
    // Starts from the fixture's passport and replaces only the three lists under test. The spans
    // 200 to 400, 500 to 600 and 800 to 900 lie apart, and each begins and ends within the ride,
    // so both events can be seen.
    VAprinfo passport = VSituation::Instance().GetAprinfo();
    VAprinfoWobRecord rail;
    rail.base = 200;
    rail.end = 400;
    rail.isThere = 1;
    rail.num = L"7";
    passport.wobLeftList.Clear();
    passport.wobLeftList.Add(rail);
    VAprinfoTestrunRecord runIn;
    runIn.base = 500;
    runIn.end = 600;
    runIn.isThere = 1;
    runIn.machine = 3;
    // Only the first of the two speeds is shown in the event text, as 60.
    runIn.spd = VSpeeds(60, 40);
    passport.testrunList.Clear();
    passport.testrunList.Add(runIn);
    VAprinfoTempSpeedRecord restriction;
    restriction.base = 800;
    restriction.end = 900;
    restriction.spd = VSpeeds(25, 25);
    passport.speedTmpList.Clear();
    passport.speedTmpList.Add(restriction);
    VSituation::Install(passport);

    const auto texts = Run(true, [](VKespParameter&) {});
    EXPECT_EQ(Only(texts, L"Плеть"), (std::vector<std::wstring>{L"Плеть левая 7 - начало", L"Плеть левая 7 - конец"}));
    EXPECT_EQ(Only(texts, L"Обкатка"),
              (std::vector<std::wstring>{L"Обкатка (ВПО + ВПР, 60) - начало", L"Обкатка (ВПО + ВПР, 60) - конец"}));
    EXPECT_EQ(Only(texts, L"Врем."), (std::vector<std::wstring>{L"Врем. огр. скорости " + VSpeeds(25, 25).ToText(),
                                                                L"Врем. огр. скорости - конец"}));
}

TEST(PositionAnalyserDirections, SignsOfTheStepsAndTheMirrorOfACarStandingTheOtherWayRound)
{
    // The steps are the changes of the decoder's coordinate and of the bound one from the previous
    // frame to the current one; the rest is what UpdateDirections has to derive from them and from
    // the speed.
    struct Case
    {
        const char* name;
        double coordinateStep;
        double boundStep;
        float speed;
        std::int32_t coordinateSign;
        std::int32_t boundSign;
        std::int32_t speedDirection;
        bool mirrored;
    };
    // A step of zero counts as sign 1, while a speed of zero gives direction 0. The left and right
    // values are exchanged exactly where the two coordinate signs differ. The last case shows that
    // the speed direction follows the speed and not the decoder's coordinate.
    const std::vector<Case> cases = {
        {"standing still", 0, 0, 0, 1, 1, 0, false},
        {"both grow", 1, 1, 60, 1, 1, 1, false},
        {"both fall", -1, -1, -60, -1, -1, -1, false},
        {"the decoder's coordinate falls, the bound one grows", -1, 1, 60, -1, 1, 1, true},
        {"the decoder's coordinate grows, the bound one falls", 1, -1, -5, 1, -1, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VPositionAnalyser analyser;
        VKespParameter previous;
        previous.coordinate = 100;
        previous.absCoord = 2000;
        analyser.SetCurrentFrame(previous);
        // Makes this frame the previous one; the steps are measured against its 100 and 2000.
        analyser.ShiftFrame();
        VKespParameter current;
        current.coordinate = 100 + c.coordinateStep;
        current.absCoord = 2000 + c.boundStep;
        current.speed = c.speed;
        // Left and right get different values so that an exchange can be seen: with 1 and 2, the
        // left slot reads 2 after mirroring.
        current.Slot(PRM_PIT_LEFT).value = 1;
        current.Slot(PRM_PIT_RIGHT).value = 2;
        analyser.SetCurrentFrame(current);
        analyser.UpdateDirections();
        const VKespParameter& frame = analyser.GetCurrentFrame();
        EXPECT_EQ(frame.coordinateSign, c.coordinateSign);
        EXPECT_EQ(frame.boundCoordSign, c.boundSign);
        EXPECT_EQ(frame.speedDirection, c.speedDirection);
        EXPECT_EQ(frame.Slot(PRM_PIT_LEFT).value, c.mirrored ? 2.0f : 1.0f);
    }
}

TEST(PositionAnalyserDirections, AChangeOfDirectionIsApproachedBetweenTwoZonesOfOneSection)
{
    struct Case
    {
        const char* name;
        bool first;
        std::int32_t previousSection;
        std::int32_t previousZone;
        std::int32_t currentZone;
        bool approaching;
    };
    // The answer is true only if there is a previous record, the section is the same and the zone
    // differs. The first and last cases also go from zone 0 to 3, so the missing record or the
    // other section alone makes them false.
    const std::vector<Case> cases = {
        {"the first record of the ride", true, 0, 0, 3, false},
        {"into a zone", false, 0, 0, 3, true},
        {"out of a zone", false, 0, 3, 0, true},
        {"within a zone", false, 0, 3, 3, false},
        {"across a change of section", false, 1, 0, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VPositionAnalyser analyser;
        // For the first record nothing is set or shifted, so the analyser has no earlier frame to
        // compare with.
        if (!c.first)
        {
            VKespParameter previous;
            previous.decoded = true;
            previous.sectionIndex = c.previousSection;
            analyser.SetCurrentFrame(previous);
            // The zone belongs to the passport record, not to the frame. It is written after the
            // frame is set and before the shift, so that both move together to the previous place.
            analyser.GetCurrentPassport().route = c.previousZone;
            analyser.ShiftFrame();
        }
        VKespParameter current;
        current.decoded = true;
        current.sectionIndex = 0;
        analyser.SetCurrentFrame(current);
        analyser.GetCurrentPassport().route = c.currentZone;
        EXPECT_EQ(analyser.IsApproachingChange(), c.approaching);
    }
}
