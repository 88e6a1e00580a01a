// The track situation of a kilometre on a sheet: the events, event lines and bands that the passport of a
// synthetic ride gives each kilometre, and the copy of what the chain changes of the situation that a kilometre is
// loaded from.

#include <gtest/gtest.h>

#include "baselib/platform/WidePaths.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "grlib/sheets/VSheetSituation.h"
#include "grlib/sheets/tests/SheetTestSupport.h"

namespace
{

// Km 100 to 103 over [0, 4000); a left curve R 600 with 120 mm whose circle runs 1060 to 1360; 120/80 km/h up to
// 2500, 100/70 after; a bridge 2200 to 2260; the station "Сосновка" 2700 to 3600 with switch 5 (left, along the
// way) at 3300; operator marks "м" and "к" at 2100.
class SheetSituation : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        testkit::VSyntheticRide ride;
        ride.SetStep(1);
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000, 1000, 1000});
        ride.AddCurve({1000, 60, 300, 60, 600, 120, -1});
        ride.AddSpeed({0, 2500, 120, 80});
        ride.AddSpeed({2500, 4000, 100, 70});
        ride.AddBridge({2200, 2260});
        ride.AddStation({2700, 3600, 3150, L"Сосновка", 7});
        ride.AddSwitch({3300, -1, L"5", 1, L"1/11"});
        ride.AddOpMark({2100, {1, 6}});
        ride.Write(folder.Path() / "ride.c4f");
        for (const VKESPKmDataPtr& km : RideKilometres(folder.Path() / "ride.c4f", 4000))
            kms[km->km] = km;
    }

    // The sheet with the kilometre loaded.
    std::unique_ptr<VTestSheet> Loaded(std::int32_t km)
    {
        auto sheet = std::make_unique<VTestSheet>(platform::ToWide(folder.Path()), L"", L"ride");
        sheet->LoadKm(kms.at(km), VSheetSituation(VSituation::Instance(), *kms.at(km)));
        return sheet;
    }

    TempFolder folder;
    std::map<std::int32_t, VKESPKmDataPtr> kms;
};

struct VEventCase
{
    double x;
    std::wstring metre;
    std::wstring text;
    std::uint64_t kind;
};

std::vector<VEventCase> EventsOf(const VKESPEventInfoData& events)
{
    std::vector<VEventCase> result;
    for (std::uint64_t i = 0; i < events.GetCount(); ++i)
        if (events.GetOverstepText(i) != L"отказ ГРК") // the rater's marker of channels the test does not load
            result.push_back({events.GetX(i), events.GetPositionText(i), events.GetOverstepText(i), events.GetFlags(i)});
    return result;
}

std::vector<double> XsOf(const VDataProvider& provider)
{
    std::vector<double> xs;
    for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
        xs.push_back(provider.GetX(i));
    return xs;
}

// The situation of the passport with its one insulated joint at 1700.
VSituation SituationWithAJointAt1700()
{
    VAprinfo joints = VSituation::Instance().GetAprinfo();
    joints.insJointList.Clear();
    VAprinfoBasicLabel joint;
    joint.coord = 1700;
    joints.insJointList.Add(joint);
    return VSituation::Build(joints);
}

// A post of the passport at x on the kilometre.
VWayMarker PassportPost(double x, std::int64_t km)
{
    VWayMarker marker;
    marker.type = 1;
    marker.abscoord = x;
    marker.id = km;
    marker.source = L"паспорт";
    return marker;
}

// The passport's posts (x, km) given to the process-wide correction from km 100 on, none bound yet. The correction
// reads the passport it was given while the guard lives; it is emptied again when the guard goes, so that no other
// test sees them.
[[nodiscard]] std::shared_ptr<const VAprinfo> CorrectionOfPosts(
    std::initializer_list<std::pair<double, std::int64_t>> at)
{
    auto posts = std::make_unique<VAprinfo>(VSituation::Instance().GetAprinfo());
    posts->markers_passport.Clear();
    for (const auto& [x, km] : at)
        posts->markers_passport.AddUnique(PassportPost(x, km));
    std::shared_ptr<const VAprinfo> held(posts.release(),
                                         [](const VAprinfo* passport)
                                         {
                                             VWayMarkerCorrection::Instance().Clear();
                                             delete passport;
                                         });
    VWayMarkerCorrection::Instance().Reset(*held, 100, VWayMarkerCorrection::Unlimited);
    return held;
}

} // namespace

TEST_F(SheetSituation, PassportEventsOfEachKilometreInCoordinateOrder)
{
    struct Case
    {
        std::int32_t km;
        std::vector<VEventCase> events;
        std::vector<double> lines;
    };
    const std::vector<Case> cases = {
        // The circle of the curve starts here: a start event, no line.
        {101, {{1060, L"60", L"R:600 H:120 Ш:1520 И:0", EVENT_START}}, {2000}},
        // The first speed ends (no line), the second starts (a line); the station starts.
        {102,
         {{2500, L"500", L"Уст. 120/80", EVENT_END},
          {2500, L"500", L"Уст. 100/70", EVENT_START},
          {2700, L"700", L"Сосновка", EVENT_START}},
         {2500, 2700, 3000}},
        // The switch at its point with lines at the ends of its extent; the station ends.
        {103, {{3300, L"300", L"Стр. 5 1/11", EVENT_POINT}, {3600, L"600", L"Сосновка", EVENT_END}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.km);
        auto sheet = Loaded(c.km);
        const std::vector<VEventCase> events = EventsOf(sheet->Events());
        ASSERT_EQ(events.size(), c.events.size());
        for (std::size_t i = 0; i < events.size(); ++i)
        {
            EXPECT_DOUBLE_EQ(events[i].x, c.events[i].x);
            EXPECT_EQ(events[i].metre, c.events[i].metre);
            EXPECT_EQ(events[i].text, c.events[i].text);
            EXPECT_EQ(events[i].kind, c.events[i].kind);
        }
        if (!c.lines.empty())
        {
            std::vector<double> lines = XsOf(sheet->EventLines());
            std::sort(lines.begin(), lines.end());
            EXPECT_EQ(lines, c.lines);
        }
    }
}

TEST_F(SheetSituation, SwitchLinesAndSectionBandFollowItsSideAndDirection)
{
    auto sheet = Loaded(103);
    std::vector<double> lines = XsOf(sheet->EventLines());
    ASSERT_EQ(lines.size(), 3u);
    std::sort(lines.begin(), lines.end());
    // The extent of the switch around its point, then the kilometre's end.
    EXPECT_LT(lines[0], 3300);
    EXPECT_GT(lines[1], 3300);
    EXPECT_EQ(lines[2], 4000);
    // A left switch along the way: side × direction = -1, the band of side value 1.
    const VDequeData& right = sheet->Band(&VTestSheet::sideRangesRight);
    ASSERT_EQ(right.GetCount(), 1u);
    EXPECT_EQ(right.GetX(0), lines[0]);
    EXPECT_NEAR(right.GetSizeX(0), lines[1] - lines[0] + 10, 1e-9);
    EXPECT_EQ(right.GetY(0), 1);
    EXPECT_EQ(sheet->Band(&VTestSheet::sideRangesLeft).GetCount(), 0u);
}

TEST_F(SheetSituation, ObjectBandsOfTheKilometre)
{
    auto sheet = Loaded(102);
    EXPECT_EQ(XsOf(sheet->Band(&VTestSheet::passportStatus)).size(), 200u);
    EXPECT_EQ(XsOf(sheet->Band(&VTestSheet::sleeperStatus)).size(), 50u);
    EXPECT_EQ(XsOf(sheet->Band(&VTestSheet::threadStatus)).size(), 200u);
    EXPECT_EQ(sheet->Bridges().GetCount(), 1u);
    EXPECT_EQ(sheet->Bridges().GetX(0), 2200);
    EXPECT_EQ(sheet->Bridges().GetSizeX(0), 60);
    EXPECT_EQ(Loaded(101)->Bridges().GetCount(), 0u);
}

TEST_F(SheetSituation, ThreadStripShowsTheRailThreadNegatedUnder436)
{
    // Before the chain has built the plan zero line every place reads as straight track, whose rich thread the
    // passport gives as 1 by default.
    struct Case
    {
        const wchar_t* instruction;
        double thread;
    };
    for (const Case& c : std::vector<Case>{{L"ЦДИ-436/р", -1}, {L"ЦП-617", 1}})
    {
        SCOPED_TRACE(c.thread);
        VScopedDetectOption instruction(L"INSTRUCTION", c.instruction);
        auto sheet = Loaded(101);
        const VDequeData& thread = sheet->Band(&VTestSheet::threadStatus);
        ASSERT_EQ(thread.GetCount(), 200u);
        EXPECT_EQ(thread.GetX(40), 1200);
        EXPECT_EQ(thread.GetY(40), c.thread);
        EXPECT_EQ(thread.GetY(190), c.thread);
    }
}

TEST_F(SheetSituation, OperatorMarksOnlyWhenAsked)
{
    struct Case
    {
        const wchar_t* show;
        std::vector<std::wstring> marks;
    };
    for (const Case& c : std::vector<Case>{{L"Нет", {}}, {L"Да", {L"м", L"к"}}})
    {
        SCOPED_TRACE(c.marks.size());
        VScopedDetectOption show(L"SHOW_OPERATOR_MARKS", c.show);
        auto sheet = Loaded(102);
        const VDequeData& marks = sheet->Band(&VTestSheet::operatorMarks);
        std::vector<std::wstring> at2100;
        for (std::uint64_t i = 0; i < marks.GetCount(); ++i)
            if (std::fabs(marks.GetX(i) - 2100) < 1)
                at2100.push_back(marks.GetLabel(i));
        EXPECT_EQ(at2100, c.marks);
    }
}

// A tag read over several frames is one mark: the binder's tag of its first frame, not the raw code of each.
TEST_F(SheetSituation, ATagReadOverSeveralFramesIsOneMark)
{
    const VKESPKmDataPtr& km = kms.at(102);
    for (std::size_t i = 100; i < 108; ++i)
        km->records[i]->rfidCode = 0x1234;
    km->records[100]->rfidTag = 0x1234;
    auto sheet = Loaded(102);
    const VDequeData& marks = sheet->Band(&VTestSheet::rfidMarks);
    ASSERT_EQ(marks.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(marks.GetX(0), km->records[100]->absCoord);
    EXPECT_EQ(marks.GetLabel(0), L"4660");
}

TEST_F(SheetSituation, WayMarkerBindingsAndMovedJointsOfTheKilometreBecomePointEvents)
{
    // Two posts bound by the process-wide correction, one on km 101 and one on km 102.
    const std::shared_ptr<const VAprinfo> posts = CorrectionOfPosts({{1500, 101}, {2400, 102}});
    VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
    correction.BindMarker(PassportPost(1503, 101));
    correction.BindMarker(PassportPost(2404, 102));
    ASSERT_EQ(correction.GetLabelCount(), 2u);

    // An insulated joint of the passport at 1700 found 3 m further on.
    VSituation situation = SituationWithAJointAt1700();
    situation.DescribeJointPosition(1703, -1);
    ASSERT_EQ(situation.GetJointMessageCount(), 1u);

    VTestSheet sheet(platform::ToWide(folder.Path()), L"", L"ride");
    sheet.LoadKm(kms.at(101), VSheetSituation(situation, *kms.at(101)));
    std::vector<VEventCase> points;
    for (const VEventCase& event : EventsOf(sheet.Events()))
        if (event.kind == EVENT_POINT)
            points.push_back(event);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].x, 1503);
    EXPECT_EQ(points[0].metre, L"503");
    EXPECT_EQ(points[0].text, correction.GetLabel(0).second);
    EXPECT_EQ(points[1].x, 1703);
    EXPECT_EQ(points[1].metre, L"703");
    EXPECT_EQ(points[1].text, situation.GetJointMessage(0).text);
}

TEST_F(SheetSituation, TheCopyOfAKilometreAnswersAsTheSituationDidWhenTheCopyWasTaken)
{
    // An insulated joint of the passport at 1700 and the chain's zero lines over the curve of km 101.
    VSituation situation = SituationWithAJointAt1700();
    situation.SetPlanZeroLine({{1000, 0}, {1060, 30}, {1360, 30}, {1420, 0}});
    situation.SetLevelZeroLine({{1000, 0}, {1060, 120}, {1360, 120}, {1420, 0}});
    const VKESPKmData& km = *kms.at(101);
    // Every answer the sheets take of the copy, beside those of the situation itself.
    const auto ofCopy = [&](const VSheetSituation& copy)
    {
        std::vector<double> answers;
        for (double x = 990; x < 1500; x += 7.5)
            answers.insert(answers.end(), {copy.GetPlanZeroLine(x), copy.GetZeroLineB(x),
                                           static_cast<double>(copy.GetCurveSide(x))});
        for (const VAprinfoBasicLabel& label : copy.GetInsulatedJoints())
            answers.push_back(label.coord);
        for (const VJointMessage& message : copy.GetJointMessages())
            answers.push_back(message.coord);
        return answers;
    };
    const auto ofSituation = [&]
    {
        std::vector<double> answers;
        for (double x = 990; x < 1500; x += 7.5)
            answers.insert(answers.end(), {situation.GetPlanZeroLine(x), situation.GetZeroLineB(x),
                                           static_cast<double>(situation.GetCurveSide(x))});
        for (const VAprinfoBasicLabel& label : situation.GetJointsInRange({1000, 2000}))
            answers.push_back(label.coord);
        for (std::size_t i = 0; i < situation.GetJointMessageCount(); ++i)
            answers.push_back(situation.GetJointMessage(i).coord);
        return answers;
    };
    const VSheetSituation first(situation, km);
    const std::vector<double> before = ofSituation();
    EXPECT_EQ(ofCopy(first), before);

    // The chain goes on: it builds other lines over the curve and finds the joint 3 m further on.
    situation.SetPlanZeroLine({{1000, 0}, {1100, -25}, {1300, -25}, {1400, 0}});
    situation.SetLevelZeroLine({{1000, 0}, {1100, 90}, {1300, 90}, {1400, 0}});
    situation.DescribeJointPosition(1703, -1);
    const VSheetSituation second(situation, km, &first);
    const VSheetSituation third(situation, km, &second);
    const std::vector<double> after = ofSituation();
    ASSERT_NE(after, before);
    EXPECT_EQ(ofCopy(first), before);
    EXPECT_EQ(ofCopy(second), after);
    EXPECT_EQ(ofCopy(third), after);
}

TEST_F(SheetSituation, AWayMarkerBoundAfterTheHandInIsNotOnTheKilometreLoadedFromItsCopy)
{
    // Posts at 1500 and 1800 of km 101 and at 2400 of km 102.
    const std::shared_ptr<const VAprinfo> posts = CorrectionOfPosts({{1500, 101}, {1800, 1011}, {2400, 102}});
    VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
    correction.BindMarker(PassportPost(1503, 101));
    const VSheetSituation handedIn(VSituation::Instance(), *kms.at(101));
    // The chain goes on and binds the next post of the kilometre, and one of the next kilometre, before the sheet
    // loads the kilometre handed in.
    correction.BindMarker(PassportPost(1804, 1011));
    const VSheetSituation nextHandedIn(VSituation::Instance(), *kms.at(101), &handedIn);
    correction.BindMarker(PassportPost(2404, 102));
    ASSERT_EQ(correction.GetLabelCount(), 3u);

    const auto pointsOf = [&](const VSheetSituation& at)
    {
        VTestSheet sheet(platform::ToWide(folder.Path()), L"", L"ride");
        sheet.LoadKm(kms.at(101), at);
        std::vector<double> xs;
        for (const VEventCase& event : EventsOf(sheet.Events()))
            if (event.kind == EVENT_POINT)
                xs.push_back(event.x);
        return xs;
    };
    EXPECT_EQ(pointsOf(handedIn), std::vector<double>{1503});
    EXPECT_EQ(pointsOf(nextHandedIn), (std::vector<double>{1503, 1804}));
}
