// Whole rides of the test kit through the re-decoding, as the admin program runs it: defects placed at known
// places come out as the oversteps the norms give them (type, degree, start and end, length, value and the speed
// they leave), with nothing else anywhere on the ride, the kilometres are rated from them and the XLSX reports
// list them.
//
// The expected rows follow from the norms for the shape of each defect: a bump of amplitude A over L metres is
// A (1 - cos(2π(x - begin) / L)) / 2, sampled every 0.25 m. A gauge point belongs to a degree when its rounded
// gauge less the nominal 1520 mm lies in that degree's band at the place's greatest speed; each run of a degree
// is an overstep from its first to its last point, its length the span rounded (at least 1 m), its value the
// rounded extreme. Runs of degree 1 to 3 shorter than 2 m (1 m under ЦП-617) go, and a degree-4 overstep lowers
// the permitted speeds step by step (120/80, 100/80, 60/60, 40/40, 25/25, 15/15, 0/0) while it is still of degree
// 4 there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/correction/tests/AcceptanceRides.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VOverstepReportXLSX.h"
#include "calclib/kmscore/tests/XlsxSheetReader.h"
#include "calclib/options/VDetectOptions.h"

namespace fs = std::filesystem;
using testkit::VSyntheticDefect;
using testkit::VSyntheticRide;
using namespace rideacceptance;

namespace
{
// Start and end are whole metres (the first and the last point of a run, rounded half up); the length is the span
// of the run's points rounded.
const std::vector<VExpectedOverstep> MainRideOversteps = {
    {1, 1, 13, 28, 15, 1534, NoRestriction},
    {21, 0, 1010, 1010, 0, 33, 40},
    {1, 1, 1493, 1508, 15, 1534, NoRestriction},
    {22, 0, 1515, 1515, 0, 36, 0},
    {21, 0, 2010, 2010, 0, 25, NoRestriction},
    {1, 1, 2993, 3000, 7, 1534, NoRestriction},
    {1, 1, 3000, 3008, 8, 1534, NoRestriction},
    {39, 0, 3010, 3060, 50, 3, NoRestriction},
    {1, 1, 3489, 3492, 3, 1536, NoRestriction},
    {1, 3, 3493, 3495, 2, 1542, NoRestriction},
    {1, 4, 3495, 3505, 10, 1546, 60},
    {1, 3, 3505, 3507, 2, 1542, NoRestriction},
    {1, 1, 3509, 3512, 3, 1536, NoRestriction},
    {2, 1, 4494, 4506, 12, 1515, NoRestriction},
    {2, 1, 5589, 5592, 3, 1514, NoRestriction},
    {2, 4, 5595, 5605, 10, 1510, 0},
    {2, 1, 5608, 5611, 3, 1514, NoRestriction},
    // The frame at 10100 m ends km 109 and lies beyond the passport: the run ends at 10099.75 m.
    {1, 1, 10093, 10100, 7, 1534, NoRestriction},
};

// The kilometres of the main ride under ЦДИ-436/р: a kilometre with a restricting overstep is rated 2 ("Н")
// whatever its points; the others are rated by the sum of their points against 5, 25 and 100 (the thresholds of a
// kilometre above 60 km/h). The points of the main group are those of the gauge tables for the value, corrected by
// the length: at 101–120 km/h a widening of 1542 mm has 32 points over up to 4 m, one of 1546 mm 100, 110 over
// 8–12 m; at up to 140 km/h a narrowing below 1512 mm has 100, 110 over 8–12 m; a widening below 1537 mm and a
// narrowing of 1514 mm and wider have none. The gaps have no points of their own: the extra group adds 50 for a
// kilometre with a restricting gap overstep (km 101), else 20 for one with a gap overstep (km 102: 20 points, above
// the 5 of a high-speed kilometre, within its 25, rating 4 "Х"). The correct curves give no curve points.
struct VExpectedKm
{
    std::int32_t km;
    int rating;
    std::string letter;
    int mainScore;
    int curveScore;
    int extraScore;
};
const std::vector<VExpectedKm> MainRideKms = {
    {100, 5, "О", 0, 0, 0},   {101, 2, "Н", 0, 0, 50}, {102, 4, "Х", 0, 0, 20}, {103, 2, "Н", 174, 0, 0},
    {104, 5, "О", 0, 0, 0},   {105, 2, "Н", 110, 0, 0}, {106, 5, "О", 0, 0, 0},  {107, 5, "О", 0, 0, 0},
    {108, 5, "О", 0, 0, 0},   {109, 5, "О", 0, 0, 0},
};

class RideAcceptance : public RideAcceptanceFixture
{
};
} // namespace

TEST_F(RideAcceptance, DefectsOfTheMainRideGiveTheirOverstepsAndNothingElse)
{
    SetCorrectCurves(ride);
    for (const VSyntheticDefect& defect : MainRideDefects)
        ride.AddDefect(defect);
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);

    ExpectOversteps(run.oversteps, MainRideOversteps);
    // The ride measures no rail temperature: the gap overstep names none.
    for (const VBasicOverstepPtr& o : run.oversteps)
    {
        if (o->GetTypeCode() == 21 || o->GetTypeCode() == 22)
        {
            EXPECT_EQ(o->GetCommentText().find(L"°C"), std::wstring::npos) << WStringToUtf8(o->GetCommentText());
        }
    }

    ASSERT_EQ(run.kms.size(), MainRideKms.size());
    const std::string workbook = FindWorkbook(run.outputFolder, "_km.xlsx");
    ASSERT_FALSE(workbook.empty());
    const VSheetRows rows = ReadFirstSheet(workbook);
    ASSERT_EQ(rows.size(), MainRideKms.size() + 1);
    for (std::size_t i = 0; i < MainRideKms.size(); ++i)
    {
        const VExpectedKm& expected = MainRideKms[i];
        SCOPED_TRACE(expected.km);
        const VKESPKmData& km = *run.kms[i];
        EXPECT_EQ(km.km, expected.km);
        EXPECT_EQ(km.GetKmRating(), expected.rating);
        EXPECT_EQ(km.GetKmScore(), expected.mainScore);
        EXPECT_EQ(km.GetCurveScore(), expected.curveScore);
        EXPECT_EQ(km.GetExtraScore(), expected.extraScore);
        const std::map<int, std::string>& row = rows.at(static_cast<int>(i) + 1);
        EXPECT_EQ(row.at(0), std::to_string(expected.km));
        EXPECT_EQ(row.at(3), std::to_string(expected.mainScore));
        EXPECT_EQ(row.at(4), std::to_string(expected.curveScore));
        EXPECT_EQ(row.at(5), std::to_string(expected.extraScore));
        EXPECT_EQ(row.at(8), expected.letter);
    }
}

TEST_F(RideAcceptance, TheOverstepWorkbookListsTheReportedOverstepsOfTheMainRide)
{
    // One row for each counted overstep of the kinds the workbook reports (a run of closed joints is none of them),
    // in coordinate order: the kilometre and metre of its coordinate (the middle of its run), its kind, the norm (the
    // nominal gauge; the greatest normal gap, 25 mm), value, length, degree and points, the set and restricted speeds
    // of the passenger and freight trains (the only categories of the passport), the radius and level of a curve it
    // lies on, "+" on a switch, and its comments: a gap of 25 mm holds at more than 100 km/h but has no speed to lower,
    // so it is marked "?". The fixed columns hold the direction, the car and the way.
    SetCorrectCurves(ride);
    for (const VSyntheticDefect& defect : MainRideDefects)
        ride.AddDefect(defect);
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);

    const std::vector<std::string> header = {
        "Код дороги", "Код направления", "Специализация линии", "Класс пути", "Дистанция", "Дата проверки",
        "№ ПС", "№ Пути", "Км", "м", "Тип", "Норма", "Величина", "Длина", "Степень", "Балл", "Скор. пасс",
        "Скор. груз", "Огр. пасс", "Огр. груз", "Радиус", "Уровень", "Стрелка", "Комментарий"};
    // Км, м, Тип, Норма, Величина, Длина, Степень, Балл, the speed and restriction columns, Радиус, Уровень,
    // Стрелка, Комментарий.
    using VRow = std::vector<std::string>;
    const std::vector<VRow> expected = {
        {"100", "20", "Уш", "1520", "1534", "15", "1", "0", "120", "80", "-", "-", "-", "-", "-", ""},
        {"101", "10", "Заз.лв", "25", "33", "0", "", "0", "120", "80", "40", "40", "-", "-", "-", ""},
        {"101", "500", "Уш", "1520", "1534", "15", "1", "0", "120", "80", "-", "-", "-", "-", "-", ""},
        {"101", "515", "Заз.пр", "25", "36", "0", "", "0", "120", "80", "0", "0", "-", "-", "-", ""},
        {"102", "10", "Заз.лв", "25", "25", "0", "", "0", "120", "80", "-", "-", "800", "120", "-", " ?"},
        {"102", "996", "Уш", "1520", "1534", "7", "1", "0", "120", "80", "-", "-", "-", "-", "-", ""},
        {"103", "4", "Уш", "1520", "1534", "8", "1", "0", "120", "80", "-", "-", "-", "-", "-", ""},
        {"103", "490", "Уш", "1520", "1536", "3", "1", "0", "120", "80", "-", "-", "-", "-", "-", ""},
        {"103", "494", "Уш", "1520", "1542", "2", "3", "32", "120", "80", "-", "-", "-", "-", "-", ""},
        {"103", "500", "Уш", "1520", "1546", "10", "4", "110", "120", "80", "60", "60", "-", "-", "-", ""},
        {"103", "506", "Уш", "1520", "1542", "2", "3", "32", "120", "80", "-", "-", "-", "-", "-", ""},
        {"103", "510", "Уш", "1520", "1536", "3", "1", "0", "120", "80", "-", "-", "-", "-", "-", ""},
        {"104", "500", "Суж", "1520", "1515", "12", "1", "0", "120", "80", "-", "-", "-", "-", "-", ""},
        {"105", "490", "Суж", "1520", "1514", "3", "1", "0", "100", "70", "-", "-", "-", "-", "-", ""},
        {"105", "500", "Суж", "1520", "1510", "10", "4", "110", "100", "70", "0", "0", "-", "-", "-", ""},
        {"105", "510", "Суж", "1520", "1514", "3", "1", "0", "100", "70", "-", "-", "-", "-", "-", ""},
        {"109", "996", "Уш", "1520", "1534", "7", "1", "0", "100", "70", "-", "-", "-", "-", "-", ""},
    };
    // The counted oversteps of the reported kinds are the rows, one for one.
    std::size_t reported = 0;
    for (const VExpectedOverstep& o : Counted(run.oversteps))
        reported += ReportOverstepKinds().count(static_cast<std::uint32_t>(o.type));
    ASSERT_EQ(reported, expected.size());

    const std::string workbook = FindWorkbook(run.outputFolder, "_oversteps.xlsx");
    ASSERT_FALSE(workbook.empty());
    const VSheetRows rows = ReadFirstSheet(workbook);
    ASSERT_EQ(rows.size(), expected.size() + 1);
    EXPECT_EQ(RowCells(rows, 0), header);
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i + 1);
        const std::map<int, std::string> row = rows.at(static_cast<int>(i) + 1);
        const auto cell = [&row](int column) {
            const auto found = row.find(column);
            return found == row.end() ? std::string() : found->second;
        };
        EXPECT_EQ(cell(1), "10101");
        EXPECT_EQ(cell(6), "ЦНИИ-4");
        EXPECT_EQ(cell(7), "TheOverstepWorkbookListsTheReportedOverstepsOfTheMainRide");
        VRow got;
        for (int column = 8; column < static_cast<int>(header.size()); ++column)
            got.push_back(cell(column));
        EXPECT_EQ(got, expected[i]);
    }
}

TEST_F(RideAcceptance, ARideDrivenAgainstTheKilometresGivesTheSameOverstepsFromTheOtherEnd)
{
    // The evaluation takes the frames from the last to the first: the runs begin at their higher coordinate.
    SetCorrectCurves(ride);
    ride.SetDrivenBackwards(true);
    ride.AddDefect({PRM_WIDTH, 1500, 40, 14});
    ride.AddDefect({PRM_WIDTH, 5600, 40, -10});
    ride.AddDefect({PRM_ZAZOR_LEFT, 1012, 1, 33});
    // Three closed left joints 25 m apart: a run of closed joints, closed by the open joint that follows.
    for (const double joint : {3010.0, 3035.0, 3060.0})
        ride.AddDefect({PRM_ZAZOR_LEFT, joint, 1, 0});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectOversteps(run.oversteps, {
                                       {21, 0, 1010, 1010, 0, 33, 40},
                                       {1, 1, 1508, 1493, 15, 1534, NoRestriction},
                                       {39, 0, 3060, 3010, 50, 3, NoRestriction},
                                       {2, 1, 5592, 5589, 3, 1514, NoRestriction},
                                       {2, 4, 5605, 5595, 10, 1510, 0},
                                       {2, 1, 5611, 5608, 3, 1514, NoRestriction},
                                   });
}

TEST_F(RideAcceptance, OnACP617LineAt40KmhOnlyTheDegreeTwoBandStartsAt10Millimetres)
{
    // ЦП-617 at 40 km/h on 1520 mm: degree 2 (8;20] with its low bound raised to 10 mm at 50 km/h and below,
    // degree 3 (20;26], degree 4 above 26; no degree 1, and runs of 1 m and more stay.
    VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    ride.ClearPassport();
    ride.SetKilometres(100, std::vector<double>(5, 1000));
    ride.AddSpeed({0, ride.GetLength(), 40, 40});
    ride.AddDefect({PRM_WIDTH, 1500, 40, 14});
    ride.AddDefect({PRM_WIDTH, 3500, 40, 26});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectOversteps(run.oversteps, {
                                       {1, 2, 1494, 1507, 13, 1534, NoRestriction},
                                       {1, 2, 3489, 3494, 5, 1540, NoRestriction},
                                       {1, 3, 3494, 3506, 12, 1546, NoRestriction},
                                       {1, 2, 3506, 3511, 5, 1540, NoRestriction},
                                   });
}

TEST_F(RideAcceptance, AStationRideIsJudgedByTheSameNorms)
{
    SetCorrectCurves(ride);
    ride.SetStationRide(12345, L"Сосновка", L"1");
    ride.AddDefect({PRM_WIDTH, 1500, 40, 14});
    ride.AddDefect({PRM_WIDTH, 3500, 40, 26});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectOversteps(run.oversteps, {
                                       {1, 1, 1493, 1508, 15, 1534, NoRestriction},
                                       {1, 1, 3489, 3492, 3, 1536, NoRestriction},
                                       {1, 3, 3493, 3495, 2, 1542, NoRestriction},
                                       {1, 4, 3495, 3505, 10, 1546, 60},
                                       {1, 3, 3505, 3507, 2, 1542, NoRestriction},
                                       {1, 1, 3509, 3512, 3, 1536, NoRestriction},
                                   });
}

TEST_F(RideAcceptance, AWorkbookThatCannotBeWrittenFailsTheRun)
{
    // Folders stand where the run's workbooks go, in its output folder, for each second it may take to name them;
    // a run that ends later is tried again.
    constexpr std::int64_t TakenSeconds = 180;
    ride.AddDefect({PRM_WIDTH, 1500, 40, 14});
    ride.Write(path);
    // A way of its own: no run of another test shares the output folder.
    const std::wstring way = L"unwritable";
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        // The files an earlier attempt wrote, in the second after its folders, would stand where this attempt's
        // folders go.
        for (const std::wstring& earlier : outputs)
            fs::remove_all(fs::path(WStringToUtf8(earlier)));
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        aprinfo.wayName = way;
        const std::wstring spooler = VDirectory::Instance().GetSpoolerDir().GetFullName();
        const std::wstring folder = VFileName(spooler, MakeRedecodeFolderName(L"10101", way, false)).GetFullName();
        const std::int64_t start = VDateTime::Now().ToTimeT();
        for (std::int64_t second = start; second < start + TakenSeconds; ++second)
            for (const wchar_t* kind : {L"_oversteps.xlsx", L"_control.xlsx", L"_km.xlsx"})
                fs::create_directories(
                    fs::path(WStringToUtf8(folder + L"/" + MakeRideOutputName(aprinfo, second) + kind)));
        outputs.push_back(folder);
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring output, imageFolder;
        VLogCapture log;
        const bool ok = RedecodeRide(false, false, false, data, aprinfo, nullptr, 0, UINT64_MAX, oversteps, kms,
                                     images, output, imageFolder, {});
        outputs.push_back(output);
        if (output != folder || VDateTime::Now().ToTimeT() >= start + TakenSeconds)
            continue;
        EXPECT_FALSE(ok);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(),
                                [](const std::string& text) { return text.find("Отчёт по километрам") != std::string::npos; }));
        return;
    }
    FAIL() << "no run ended within the seconds its folders were made for";
}


TEST_F(RideAcceptance, TheGaugeSourceChoosesTheChannelThatIsJudged)
{
    // Every gauge channel bulges at 1500 m, proportionally, so that the channels move together: 14 mm over 40 m
    // (the degree-1 widening of the main ride at 120 km/h) on the channel the option names, 8 mm (below the first
    // degree) on the others. Only the chosen channel's widening is an overstep.
    struct Case
    {
        std::wstring source;
        std::int32_t code;
    };
    const std::vector<Case> cases = {
        {L"стандарт", PRM_WIDTH},
        {L"спереди", PRM_WIDTH_FRONT},
        {L"сзади", PRM_WIDTH_BACK},
        {L"ППР", PRM_PPR_WIDTH},
        // The automatic choice takes the back channel of a car that runs forward (its speed channel is positive).
        {L"авто", PRM_WIDTH_BACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.source));
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(c.source);
        ride = VSyntheticRide();
        ride.ClearPassport();
        ride.SetKilometres(100, std::vector<double>(5, 1000));
        ride.AddSpeed({0, ride.GetLength(), 120, 80});
        for (const std::int32_t code : {PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH})
            ride.AddChannel(code);
        for (const std::int32_t code : {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_WIDTH})
            ride.AddDefect({code, 1500, 40, code == c.code ? 14.f : 8.f});
        const VRun run = Redecode();
        ASSERT_TRUE(run.ok);
        ExpectOversteps(run.oversteps, {{1, 1, 1493, 1508, 15, 1534, NoRestriction}});
    }
}

TEST_F(RideAcceptance, GaugeChannelsThatDisagreeWithTheJudgedGaugeAreReportedAtTheEndOfTheRide)
{
    // The standard gauge is judged. The front channel follows it; the PPR channel follows it 3 mm wide, which the
    // zero check of straight track reports as the mean difference, judged less channel, −3 mm (more than 2 mm over
    // more than 1000 frames); the back channel never moves, which the correlation check (at least 0.9 over more
    // than 10000 frames) reports as a dead channel, coefficient 0. Both at the ride's last frame judged, 4999.75 m
    // (the frame at 5000 m lies beyond the passport): the zero check takes its whole metre passed, 4999, the
    // correlation check the coordinate itself, shown rounded to 5000; each is a finding 1 m long.
    ride.ClearPassport();
    ride.SetKilometres(100, std::vector<double>(5, 1000));
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.AddChannel(PRM_WIDTH_FRONT);
    ride.AddChannel(PRM_WIDTH_BACK);
    ride.AddChannel(PRM_PPR_WIDTH, 3);
    // Bumps of 5 mm, below every degree, on the channels that move.
    for (const std::int32_t code : {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_PPR_WIDTH})
        for (const double at : {500.0, 1500.0, 2500.0, 3500.0, 4500.0})
            ride.AddDefect({code, at, 40, 5});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    ExpectOversteps(run.oversteps, {{10028, 0, 4999, 4999, 1, -3, NoRestriction},
                                    {10034, 0, 5000, 5000, 1, 0, NoRestriction}});
}

TEST_F(RideAcceptance, UnderCP617AKilometreIsScoredByTheDegreesOfItsOversteps)
{
    // One widening a kilometre at 120/80 km/h under ЦП-617. Above 60 km/h the score of a kilometre is 500 with a
    // restricting overstep, else 150 with a widening of degree 3, else 40 with more than 5 four-metre units of
    // degree 2, else 10; it is rated 2, 3, 4 and 5 by them. At 120 km/h degree 2 is (8;14], 3 (14;16], 4 above 16
    // mm; at 100 km/h degree 4 is above 22. A point has the degree of its rounded widening, so a bump of A mm over L
    // m holds a degree from its lower bound b + 0.5 over L·(1 − acos(1 − 2(b + 0.5)/A)/π) metres.
    // - km 100, 5 mm over 40 m: within every degree: 10.
    // - km 101, 12 mm over 80 m: degree 2 over 29 m, 7 units: 40.
    // - km 102, 15 mm over 40 m: degree 3 over 4.7 m: 150.
    // - km 103, 20 mm over 40 m: degree 4, which holds at 120 km/h but not at 100: restricted, 500.
    // - km 104, 26 mm over 40 m: degree 4, restricted: 500.
    VDetectOptions::Instance().GetVar(L"INSTRUCTION").SetValue(L"ЦП-617");
    ride.ClearPassport();
    ride.SetKilometres(100, std::vector<double>(5, 1000));
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.AddDefect({PRM_WIDTH, 500, 40, 5});
    ride.AddDefect({PRM_WIDTH, 1500, 80, 12});
    ride.AddDefect({PRM_WIDTH, 2500, 40, 15});
    ride.AddDefect({PRM_WIDTH, 3500, 40, 20});
    ride.AddDefect({PRM_WIDTH, 4500, 40, 26});
    const VRun run = Redecode();
    ASSERT_TRUE(run.ok);
    const std::vector<std::pair<int, int>> expected = {{10, 5}, {40, 4}, {150, 3}, {500, 2}, {500, 2}};
    ASSERT_EQ(run.kms.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(run.kms[i]->km);
        EXPECT_EQ(run.kms[i]->GetKmScore(), expected[i].first);
        EXPECT_EQ(run.kms[i]->GetKmRating(), expected[i].second);
    }
}
