// The curve element, picket and wear-section files of the curve parts, on a test-kit ride with marked curves: the
// files read back cell by cell, the curves left out, the staged files and info.xml's descriptions, the failures;
// and the copies of the repair estimation records stored in the ride.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

using VRow = std::vector<std::wstring>;

// Reads the whole file as bytes, turns it from code page 1251 into wide text and splits it at CR
// LF and then at semicolons. Binary mode keeps the CR, which text mode would drop on Windows, so
// the line ends themselves are under test. A file that can't be opened gives no bytes and so no
// rows, which is why the tests check the row count before they index.
std::vector<VRow> ReadCsv(const std::wstring& path)
{
    std::ifstream in(WStringToString(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::wstring text = Cp1251ToWString(bytes);
    std::vector<VRow> rows;
    std::size_t at = 0;
    while (at < text.size())
    {
        // A last line without CR LF fails the expectation but is still taken as a row up to the
        // end of the text, so the other checks can run.
        const std::size_t end = text.find(L"\r\n", at);
        EXPECT_NE(end, std::wstring::npos) << "a line without CR LF";
        const std::wstring line = text.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        VRow cells;
        // The loop ends after the cell that has no semicolon behind it, so a row has one cell more
        // than it has semicolons: "1;;2" gives three cells and "1;" gives two, the last one empty.
        // Empty cells must survive, since the tests look columns up by position.
        for (std::size_t from = 0;;)
        {
            const std::size_t semicolon = line.find(L';', from);
            cells.push_back(line.substr(from, semicolon == std::wstring::npos ? std::wstring::npos : semicolon - from));
            if (semicolon == std::wstring::npos)
                break;
            from = semicolon + 1;
        }
        rows.push_back(cells);
        // Skips the two characters of CR LF. After the final line end this equals the text's size,
        // so no empty row is added at the end.
        at = end == std::wstring::npos ? text.size() : end + 2;
    }
    return rows;
}

// Puts a row back into the form it has in the file, so that a test can compare a full line at once
// or show it in a failure message.
std::wstring Join(const VRow& cells)
{
    std::wstring text;
    for (std::size_t i = 0; i < cells.size(); ++i)
        text += (i == 0 ? L"" : L";") + cells[i];
    return text;
}

// The order matters as much as the names: the list is compared with the file's first row and with
// the described columns, and Cell finds a value by its place here. Its 72 names are the cell count
// the element tests expect of a row.
const VRow ELEMENT_HEADER{
    L"id",       L"RBKm",   L"RBM",    L"REKm",   L"REM",    L"HBKm",   L"HBM",      L"HEKm",      L"HEM",
    L"RCBKm",    L"RCBM",   L"RCEKm",  L"RCEM",   L"HCBKm",  L"HCBM",   L"HCEKm",    L"HCEM",      L"RLen",
    L"HLen",     L"RCLen",  L"HCLen",  L"Angle",  L"Rmin",   L"Ravg",   L"Rmax",     L"Rstdv",     L"Hmin",
    L"Havg",     L"Hmax",   L"Hstdv",  L"Smin",   L"Savg",   L"Smax",   L"Sstdv",    L"Wmin",      L"Wavg",
    L"Wmax",     L"Wstdv",  L"BHavg1", L"BHmax1", L"BHlen1", L"BHavg2", L"BHmax2",   L"BHlen2",    L"PHavg1",
    L"PHmax1",   L"BRlen1", L"PHavg2", L"PHmax2", L"BRlen2", L"AnpP",   L"AnpC",     L"danp_pass", L"danp_gruz",
    L"Ppl",      L"Plev",   L"F",      L"Psi",    L"ACrdKm", L"ACrdM",  L"PsiCrdKm", L"PsiCrdM",   L"Vpz_pass",
    L"Vpz_gruz", L"Apz",    L"Vkr",    L"VkrC",   L"Vpr",    L"Viz",    L"Vsp",      L"Vdp",       L"VdpC",
};
const VRow PICKET_HEADER{L"id",   L"PicketKm",  L"PicketNum", L"izn_s", L"izn_max", L"Savg",
                         L"Smax", L"danp_pass", L"danp_gruz", L"VLimP", L"VLimGr"};
const VRow WEAR_HEADER{L"id", L"S_Km", L"S_m", L"E_Km", L"E_m", L"Len_section", L"Wear_max", L"Porog", L"Thread"};

// The cell of the named column.
const std::wstring& Cell(const VRow& row, const VRow& header, const std::wstring& column)
{
    // An unknown column is reported by the expectation, and the checked at() then throws for the
    // index past the header instead of reading beyond the row. A row cut short throws in the same
    // way. ASSERT can't be used here because the function returns a value.
    const auto at = std::find(header.begin(), header.end(), column);
    EXPECT_NE(at, header.end()) << WStringToUtf8(column);
    return row.at(static_cast<std::size_t>(at - header.begin()));
}

// The standard ride's two curves (a right R 800 from 2000 m and a left R 600 from 6300 m) and a right R 1000 from
// 3000 m, marked in their order along the ride; wear on the loaded rail of the first curve (the left) and on its
// unloaded rail.
class SdmiCurveFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options as the program has read them at its start.
        VDetectOptions::SetInitialized();
        // Both option classes are marked as read before the ride is written and the processor is
        // made, so the fixture works with the default options without reading any.
        VCalcOptions::SetInitialized();
        test.ride.AddCurve(
            {.start = 3000, .transitionIn = 40, .circle = 200, .transitionOut = 40, .radius = 1000, .level = 60});
        // The gauge and the face wear that the default sources (WIDTH_SOURCE "авто", WEAR_SOURCE "ППР по рабочей
        // грани") read.
        for (const std::int32_t code : {PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT})
            test.ride.AddChannel(code);
        // Each defect gives the channel, the middle of the bump, its length and its depth: 10 mm
        // over 40 m about 2150 m reaches from 2130 to 2170 m. The picket and wear-section tests
        // depend on these numbers.
        test.ride.AddDefect({PRM_PPR_IZN_INT_LEFT, 2150, 40, 10});
        test.ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 2300, 40, 4});
        test.ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 6450, 40, 2});
        test.Write(
            [&](VDataSet& data)
            {
                // The ride lists its curves in the order they were added, with the one from 3000 m
                // behind the two standard ones. Sorting the local list by start makes the marks
                // run along the ride, so that the curves from 2000, 3000 and 6300 m get the ids 1,
                // 2 and 3.
                std::vector<testkit::VSyntheticCurve> curves = test.ride.GetCurves();
                std::sort(curves.begin(), curves.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
                testkit::MarkPassportCurves(data, test.ride, curves);
                data.MarkChanged(PRM_CURVE_MARKS);
                data.MarkChanged(PRM_MODEL_CURVES);
                VTagTree& repair = data.GetRepairEstimation().tree;
                // The virtual call reaches a derived fixture's override because gtest runs SetUp
                // after the object is fully constructed; from a constructor it would not.
                StoreRepairTree(repair);
                // With no records the estimation stays unmarked, so the plain curve tests don't
                // report a changed parameter they never filled.
                if (repair.GetSize() != 0)
                    data.MarkChanged(PRM_REPAIR_ESTIMATION);
            });
        // The processor is made after Write because it is given the path of the ride that Write
        // has just produced.
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
    }

    // The repair estimation records of the tests of the copies; none unless a test gives them.
    virtual void StoreRepairTree(VTagTree&) {}

    // As the curve part loads the ride before its writers.
    void LoadCurves()
    {
        // The marks must load, while the result of loading the plan is left unchecked. The count
        // of three guards the ids and row numbers the tests rely on.
        ASSERT_TRUE(processor->dataSet->Load(PRM_CURVE_MARKS)) << WStringToUtf8(processor->dataSet->GetLastError());
        processor->dataSet->Load(PRM_PLAN);
        ASSERT_EQ(processor->dataSet->GetCurveList(PRM_CURVE_MARKS).GetCount(), 3u);
    }

    // The folder and the name are joined without a separator, so Staging() has to end with one.
    std::vector<VRow> Read(const std::wstring& name) const { return ReadCsv(test.Staging() + name); }

    // Declared before the processor so that it is destroyed after it: members go in reverse order,
    // and the processor works on this ride's paths.
    SdmiTestRide test;
    std::unique_ptr<VSDMI_Processor> processor;
};

} // namespace

// A bound 0.25 m before the end of a kilometre rounds to the next kilometre's start, never to metre 1000.
TEST(SdmiCurveElements, AMetreThatRoundsToTheKilometreEndIsTheNextKilometre)
{
    // This test builds its own ride instead of using the fixture because it needs a curve at an
    // odd start. It repeats the fixture's steps in the same order: options, curve, marks, writing,
    // processor, loading.
    VDetectOptions::SetInitialized();
    VCalcOptions::SetInitialized();
    SdmiTestRide test;
    // Km 103 ends at 4000 m, so the start is metre 999.75 of it. Rounding that alone would give km
    // 103 m 1000; the expected cells are km 104 m 0.
    test.ride.AddCurve(
        {.start = 3999.75, .transitionIn = 40, .circle = 200, .transitionOut = 40, .radius = 1000, .level = 60});
    test.Write(
        [&](VDataSet& data)
        {
            std::vector<testkit::VSyntheticCurve> curves = test.ride.GetCurves();
            std::sort(curves.begin(), curves.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
            testkit::MarkPassportCurves(data, test.ride, curves);
            data.MarkChanged(PRM_CURVE_MARKS);
            data.MarkChanged(PRM_MODEL_CURVES);
        });
    VSDMI_Processor processor(test.Path(), test.Output());
    processor.stagingFolder = test.Staging();
    ASSERT_TRUE(processor.dataSet->Load(PRM_CURVE_MARKS));
    processor.dataSet->Load(PRM_PLAN);
    processor.WriteElementCsv();
    const std::vector<VRow> rows = ReadCsv(test.Staging() + L"element.csv");
    // The absence of "1000" alone would also hold for a file without this curve, so the test must
    // also meet its start among the rows of the ride's other curves.
    bool found = false;
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        EXPECT_NE(Cell(rows[i], ELEMENT_HEADER, L"RBM"), L"1000");
        if (Cell(rows[i], ELEMENT_HEADER, L"RBKm") == L"104" && Cell(rows[i], ELEMENT_HEADER, L"RBM") == L"0")
            found = true;
    }
    EXPECT_TRUE(found) << "the curve from 3999.75 m starts at km 104 m 0";
}

TEST_F(SdmiCurveFiles, ElementRowsOfOneCircularPartCurves)
{
    LoadCurves();
    processor->WriteElementCsv();
    const std::vector<VRow> rows = Read(L"element.csv");
    // The header and one row for each of the three curves, as each has a single circular part.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], ELEMENT_HEADER);
    for (const VRow& row : rows)
        ASSERT_EQ(row.size(), 72u) << WStringToUtf8(Join(row));
    const VRow& first = rows[1];
    const auto cell = [&](const VRow& row, const wchar_t* column) { return Cell(row, ELEMENT_HEADER, column); };
    EXPECT_EQ(cell(first, L"id"), L"1");
    // 2000 m is km 102 m 0; the plan and the level share their marks.
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> bounds{
        {L"RBKm", L"102"},
        {L"RBM", L"0"},
        {L"REKm", L"102"},
        {L"REM", L"420"},
        {L"HBKm", L"102"},
        {L"HBM", L"0"},
        {L"HEM", L"420"},
        {L"RCBKm", L"102"},
        {L"RCBM", L"60"},
        {L"RCEM", L"360"},
        {L"HCBM", L"60"},
        {L"HCEM", L"360"},
        {L"RLen", L"420.0"},
        {L"HLen", L"420.0"},
        {L"RCLen", L"300.0"},
        {L"HCLen", L"300.0"},
        {L"Ravg", L"800.0"},
        {L"Savg", L"1520.0"},
        {L"Smin", L"1520.0"},
        {L"Smax", L"1520.0"},
        {L"Sstdv", L"0.00"},
        // Both transitions belong to the one element.
        {L"BHlen1", L"60.0"},
        {L"BHlen2", L"60.0"},
        {L"BRlen1", L"60.0"},
        {L"BRlen2", L"60.0"},
        {L"F", L""},
        {L"Vsp", L""},
        {L"Vpz_pass", L"120"},
        {L"Vpz_gruz", L"80"},
    };
    // The cells are compared as text, so the number format is checked along with the value: whole
    // metres for bounds, one decimal for lengths and gauge, two for the gauge's deviation, and
    // nothing at all for F and Vsp. The bounds follow from 60 + 300 + 60 m: the circle runs from
    // metre 60 to 360 and the curve ends at 420.
    for (const auto& [column, value] : bounds)
        EXPECT_EQ(cell(first, column), value) << WStringToUtf8(column);
    // The measured ramps: about 90 mm and 62.5 curvature units over 60 m.
    for (const wchar_t* column : {L"BHavg1", L"BHavg2"})
        EXPECT_NEAR(std::stod(cell(first, column)), 1.5, 0.4) << WStringToUtf8(column);
    // Curvature is counted as 50000 / R, so R 800 gives 62.5, and 62.5 over 60 m is about 1.04 per
    // metre. The tolerance leaves room for values taken from the measured channels instead of the
    // marks.
    for (const wchar_t* column : {L"PHavg1", L"PHavg2"})
        EXPECT_NEAR(std::stod(cell(first, column)), 1.0, 0.3) << WStringToUtf8(column);
    // The loaded rail's 10 mm of wear lies within the circular part.
    EXPECT_EQ(cell(first, L"Wmax"), L"10.0");

    const VRow& third = rows[3];
    EXPECT_EQ(cell(rows[2], L"id"), L"2");
    EXPECT_EQ(cell(third, L"id"), L"3");
    EXPECT_EQ(cell(third, L"RBKm"), L"106");
    // The curve starts at 6300 m of the ride but at metre 200 of km 106: by then the kilometre
    // marks lie 100 m behind the plain distance. The same shift applies to the other expected
    // positions beyond this point.
    EXPECT_EQ(cell(third, L"RBM"), L"200");
    EXPECT_EQ(cell(third, L"Ravg"), L"600.0");
    EXPECT_EQ(cell(third, L"Vpz_pass"), L"100");
    EXPECT_EQ(cell(third, L"Vpz_gruz"), L"70");
    // The course turns by the circle and half of each transition over R: the right curve (60 + 300 + 60 m at
    // R 800) one way, the left one (80 + 250 + 80 m at R 600) the other.
    EXPECT_EQ(cell(first, L"Angle"), FormatSdmi("%.1f", 360.0 / 800 * 180 / std::numbers::pi));
    // 250 m of circle and half of 80 + 80 m make 330 m, and 330 / 600 = 0.55 rad is 31.5 degrees,
    // negative for a left curve. The first curve gives 360 / 800 = 0.45 rad, or 25.8 degrees.
    EXPECT_EQ(cell(third, L"Angle"), FormatSdmi("%.1f", -330.0 / 600 * 180 / std::numbers::pi));
    // The position of the greatest acceleration lies within the element.
    const double anpAt = std::stoi(cell(first, L"ACrdKm")) * 1000 + std::stod(cell(first, L"ACrdM")) - 100000;
    // Kilometre and metre are turned back into ride metres, km 102 m 210 giving 2210. This plain
    // sum fits the first curve, which lies before the kilometre marks shift; it would be 100 m off
    // for the third.
    EXPECT_GE(anpAt, 2000);
    EXPECT_LE(anpAt, 2420);
    EXPECT_FALSE(cell(first, L"Vdp").empty());
    EXPECT_FALSE(cell(first, L"VdpC").empty());
}

TEST_F(SdmiCurveFiles, CompoundCurveGivesTheInnerTransitionToTheSharperPart)
{
    LoadCurves();
    VDataSet& data = *processor->dataSet;
    VCurveList& list = data.GetCurveList(PRM_CURVE_MARKS);
    // The loaded marks are replaced in memory only, so the writer sees a single curve and the ride
    // file keeps its three.
    list.Clear();
    // Marks are placed by frame, while the test is laid out in metres along the ride.
    const auto frame = [&](double at) { return test.ride.GetFrame(at); };
    // R 1000 from 8900 m, then over a transition R 500, both to the right.
    const double planAt[] = {8900, 8940, 9040, 9080, 9180, 9220};
    // Plan marks are in units of 50000 / R, so 50 stands for R 1000 and 100 for R 500. The level
    // below rises at the same points, and plan and level therefore change together.
    const double plan[] = {0, 50, 50, 100, 100, 0};
    const double level[] = {0, 40, 40, 80, 80, 0};
    VCurve curve;
    for (int i = 0; i < 6; ++i)
    {
        curve.AddPlanMark(frame(planAt[i]), plan[i]);
        curve.AddLevelMark(frame(planAt[i]), level[i]);
    }
    list.Append(curve);
    processor->WriteElementCsv();
    const std::vector<VRow> rows = Read(L"element.csv");
    ASSERT_EQ(rows.size(), 3u);
    const auto cell = [&](const VRow& row, const wchar_t* column) { return Cell(row, ELEMENT_HEADER, column); };
    // The first part ends at its circular end; the inner transition (9040-9080 m) opens the second part.
    EXPECT_EQ(cell(rows[1], L"id"), L"1");
    // Both rows carry the id of the curve, so an id may repeat in this file: it numbers curves,
    // not elements.
    EXPECT_EQ(cell(rows[2], L"id"), L"1");
    EXPECT_EQ(cell(rows[1], L"RBM"), L"800");
    EXPECT_EQ(cell(rows[1], L"REM"), L"940");
    EXPECT_EQ(cell(rows[1], L"RCEM"), L"940");
    // The second element starts exactly where the first ends, at 9040 m, which reads as km 108 m
    // 940. The inner transition is thus counted once, and the two elements leave neither a gap nor
    // an overlap.
    EXPECT_EQ(cell(rows[2], L"RBM"), L"940");
    EXPECT_EQ(cell(rows[2], L"RCBM"), L"980");
    EXPECT_EQ(cell(rows[2], L"REM"), L"120");
    EXPECT_EQ(cell(rows[2], L"REKm"), L"109");
    EXPECT_EQ(cell(rows[1], L"Ravg"), L"1000.0");
    EXPECT_EQ(cell(rows[2], L"Ravg"), L"500.0");
    EXPECT_EQ(cell(rows[1], L"BHlen1"), L"40.0");
    EXPECT_EQ(cell(rows[2], L"BHlen1"), L"40.0");
    // A part without a closing transition leaves its slope cells empty, while the two length cells
    // below hold "0".
    for (const wchar_t* column : {L"BHavg2", L"BHmax2", L"PHavg2", L"PHmax2"})
        EXPECT_EQ(cell(rows[1], column), L"") << WStringToUtf8(column);
    EXPECT_EQ(cell(rows[1], L"BHlen2"), L"0");
    EXPECT_EQ(cell(rows[1], L"BRlen2"), L"0");
    EXPECT_EQ(cell(rows[2], L"BHlen2"), L"40.0");
    EXPECT_EQ(cell(rows[2], L"BRlen2"), L"40.0");
}

TEST_F(SdmiCurveFiles, CurvesLeftOutBrokenOrOutsideTheRide)
{
    LoadCurves();
    VDataSet& data = *processor->dataSet;
    // The third curve's middle lies exactly on the end of the a-priori range; one more curve whose inner level
    // marks have the other sign than the plan.
    data.GetAprinfo().absCoordEnd = data.GetCurveList(PRM_CURVE_MARKS).GetItem(2).GetMiddleCoord(data);
    VCurve broken;
    const double at[] = {9000, 9040, 9100, 9140};
    // The inner marks have plan 50 and level -40, opposite signs, which is what makes the curve
    // invalid; the outer marks are zero on both.
    for (int i = 0; i < 4; ++i)
    {
        const bool inner = i == 1 || i == 2;
        broken.AddPlanMark(test.ride.GetFrame(at[i]), inner ? 50 : 0);
        broken.AddLevelMark(test.ride.GetFrame(at[i]), inner ? -40 : 0);
    }
    // Appended last, so it is the fourth curve, and that is the number the error message must
    // name.
    data.GetCurveList(PRM_CURVE_MARKS).Append(broken);
    // The numbers count from 1, like the ids in the files. A curve left out this way is skipped
    // silently, unlike the two others, which each writer must report as errors.
    processor->leftOutCurves = {2};

    using Writer = void (VSDMI_Processor::*)();
    const std::vector<std::pair<std::wstring, Writer>> writers{
        {L"element.csv", &VSDMI_Processor::WriteElementCsv},
        {L"picket.csv", &VSDMI_Processor::WritePickets},
        {L"wearsections.csv", &VSDMI_Processor::WriteWearSections},
    };
    for (const auto& [name, writer] : writers)
    {
        SCOPED_TRACE(WStringToUtf8(name));
        // A new capture for each writer proves that each one reports the faulty curves itself, not
        // just the first to run.
        const VLogCapture log;
        (processor.get()->*writer)();
        const std::vector<VRow> rows = Read(name);
        // At least one data row must exist, or the loop over the ids would pass without checking
        // anything.
        ASSERT_GE(rows.size(), 2u);
        for (std::size_t i = 1; i < rows.size(); ++i)
            EXPECT_EQ(rows[i][0], L"1");
        EXPECT_TRUE(log.Has(LogLevelError, L"Кривая №3 лежит за пределами границ пути"));
        EXPECT_TRUE(log.Has(LogLevelError, L"Кривая №4 имеет неверный порядок меток"));
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("Кривая №2"), std::string::npos) << line;
    }
    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"element.csv", L"picket.csv", L"wearsections.csv"}));
}

TEST_F(SdmiCurveFiles, PicketRowsOfTheCurve)
{
    LoadCurves();
    // Leaves the first curve alone, so that each row of the file belongs to it.
    processor->leftOutCurves = {2, 3};
    processor->WritePickets();
    const std::vector<VRow> rows = Read(L"picket.csv");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], PICKET_HEADER);
    // 2000 to 2420 m: pickets 1 to 5 of km 102.
    ASSERT_EQ(rows.size(), 6u);
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        const VRow& row = rows[i];
        SCOPED_TRACE(WStringToUtf8(Join(row)));
        ASSERT_EQ(row.size(), 11u);
        EXPECT_EQ(row[0], L"1");
        EXPECT_EQ(row[1], L"102");
        // The header is row 0 and the pickets of a kilometre count from 1, so the row index equals
        // the picket number. The fifth row covers just the last 20 m, from 2400 to 2420 m.
        EXPECT_EQ(row[2], std::to_wstring(i));
        EXPECT_EQ(row[5], L"1520.0");
        EXPECT_EQ(row[6], L"1520.0");
        // Three characters from the point to the end mean two decimals: "0.25" has size 4 with the
        // point at 1. The values come from measured data, so the format is checked and not the
        // number.
        EXPECT_EQ(row[7].size() - row[7].find(L'.'), 3u);
        EXPECT_EQ(row[8].size() - row[8].find(L'.'), 3u);
        EXPECT_EQ(row[9], L"120");
        EXPECT_EQ(row[10], L"80");
    }
    // 10 mm of wear over 40 m about 2150 m: picket 2 holds it, a mean of 2 mm.
    EXPECT_EQ(rows[2][3], L"2");
    // The bump from 2130 to 2170 m lies wholly within picket 2 (2100 to 2200 m), so picket 1 must
    // show no wear.
    EXPECT_EQ(rows[2][4], L"10");
    EXPECT_EQ(rows[1][4], L"0");
}

TEST_F(SdmiCurveFiles, WearSectionsByThresholdOnBothRails)
{
    LoadCurves();
    processor->WriteWearSections();
    const std::vector<VRow> rows = Read(L"wearsections.csv");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], WEAR_HEADER);
    VRow lines;
    for (std::size_t i = 1; i < rows.size(); ++i)
        lines.push_back(Join(rows[i]));
    // The first curve turns right: its loaded rail is the left one, 10 mm of wear over a 40 m bump that stays
    // above 0 to 4 mm for more than 20 m; its other rail 4 mm. The third curve turns left: its loaded rail is
    // the right one, 2 mm above 0 mm for 26.5 m only. The second has no wear.
    const VRow expected{
        L"1;102;133;102;167;34.0;10;0;Левая", L"1;102;135;102;165;29.5;10;1;Левая",
        L"1;102;137;102;163;26.5;10;2;Левая", L"1;102;138;102;162;23.5;10;3;Левая",
        L"1;102;140;102;160;21.0;10;4;Левая", L"1;102;285;102;315;30.5;4;0;Правая",
        L"1;102;288;102;312;23.0;4;1;Правая", L"3;106;337;106;363;26.5;2;0;Правая",
    };
    // Comparing the full list also catches missing, extra or misplaced rows. They run by curve,
    // then the loaded rail before the other, then by rising threshold. Bounds are rounded apart
    // from the length: metres 135 to 165 stand beside 29.5, not 30.
    EXPECT_EQ(lines, expected);
}

TEST_F(SdmiCurveFiles, EmptyCurveListGivesHeadersThatAreStagedAndDescribed)
{
    // The curve marking stays unloaded: an empty list.
    struct Case
    {
        void (VSDMI_Processor::*writer)();
        std::wstring name;
        std::wstring description;
        std::wstring object;
        VRow header;
    };
    // Each file has two writers, one for curves and one for the stored repair records. Both must
    // give the same name, description and header, even with nothing to write.
    const std::vector<Case> cases{
        {&VSDMI_Processor::WriteElementCsv, L"element.csv", L"Данные об элементах кривой", L"element", ELEMENT_HEADER},
        {&VSDMI_Processor::WriteElementCsvFpo, L"element.csv", L"Данные об элементах кривой", L"element",
         ELEMENT_HEADER},
        {&VSDMI_Processor::WritePickets, L"picket.csv", L"Попикетная информация по ширине колеи и износу", L"picket",
         PICKET_HEADER},
        {&VSDMI_Processor::WritePicketsFpo, L"picket.csv", L"Попикетная информация по ширине колеи и износу", L"picket",
         PICKET_HEADER},
        {&VSDMI_Processor::WriteWearSections, L"wearsections.csv", L"Участки износа с превышением порога",
         L"wearsections", WEAR_HEADER},
        {&VSDMI_Processor::WriteWearSectionsFpo, L"wearsections.csv", L"Участки износа с превышением порога",
         L"wearsections", WEAR_HEADER},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.name));
        // Staged names and descriptions pile up over the calls, so both are emptied to let each
        // writer be checked for exactly one of each.
        processor->stagedFiles.clear();
        processor->context.Reset();
        (processor.get()->*c.writer)();
        EXPECT_EQ(Read(c.name), std::vector<VRow>{c.header});
        EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{c.name});
        ASSERT_EQ(processor->context.GetFiles().size(), 1u);
        const VSDMI_FileDescription& file = processor->context.GetFiles().front();
        EXPECT_EQ(file.fileName, c.name);
        EXPECT_EQ(file.objectDescription, c.description);
        EXPECT_EQ(file.objectName, c.object);
        VRow columns;
        for (const VSDMI_Column& column : file.columns)
        {
            columns.push_back(column.name);
            EXPECT_EQ(column.description, L"");
        }
        EXPECT_EQ(columns, c.header);
    }
}

TEST_F(SdmiCurveFiles, FileThatCannotBeCreatedIsNeitherStagedNorDescribed)
{
    LoadCurves();
    // The subfolder is never created, so opening the output file fails for each writer while the
    // ride itself stays readable.
    processor->stagingFolder = test.Staging() + L"missing/";
    const std::vector<std::pair<void (VSDMI_Processor::*)(), std::wstring>> cases{
        {&VSDMI_Processor::WriteElementCsv, L"Не удалось создать файл element.csv"},
        {&VSDMI_Processor::WriteElementCsvFpo, L"Не удалось создать файл element.csv (ФПО)"},
        {&VSDMI_Processor::WritePickets, L"Не удалось создать файл picket.csv"},
        {&VSDMI_Processor::WritePicketsFpo, L"Не удалось создать файл picket.csv (ФПО)"},
        {&VSDMI_Processor::WriteWearSections, L"Не удалось создать файл wearsections.csv"},
        {&VSDMI_Processor::WriteWearSectionsFpo, L"Не удалось создать файл wearsecions.csv (ФПО)"},
    };
    for (const auto& [writer, details] : cases)
    {
        SCOPED_TRACE(WStringToUtf8(details));
        // A writer that returns normally reaches ADD_FAILURE. One that throws must carry the
        // common title and its own details, where the repair variants add a suffix to tell them
        // from the curve writers.
        try
        {
            (processor.get()->*writer)();
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), L"Ошибка");
            EXPECT_EQ(e.GetDetails(), details);
        }
    }
    // Checked after all six failures: a writer may stage and describe its file only once it has
    // been created, or info.xml would list files that don't exist.
    EXPECT_TRUE(processor->stagedFiles.empty());
    EXPECT_TRUE(processor->context.GetFiles().empty());
}

namespace
{

// Records of the repair estimation as the repair program stores them: two of each table, the second with keys
// missing.
class SdmiRepairCurveFiles : public SdmiCurveFiles
{
protected:
    void StoreRepairTree(VTagTree& tree) override
    {
        // Keys are built as table, record index from 0, column. The count under recCount decides
        // how many rows are written, not the keys present: element record 1 has no key at all and
        // still gives a row.
        tree.SetInt(L"ctrfpo.element.recCount", 2);
        tree.SetInt(L"ctrfpo.element.0.id", 7);
        tree.SetInt(L"ctrfpo.element.0.RBKm", 102);
        // Values are chosen to show the rounding of the copies: 999.6 becomes 1000, 420.04 becomes
        // 420.0, 1.234 becomes 1.23 and -0.126 becomes -0.13.
        tree.SetDouble(L"ctrfpo.element.0.RBM", 999.6);
        tree.SetDouble(L"ctrfpo.element.0.RLen", 420.04);
        tree.SetDouble(L"ctrfpo.element.0.Hstdv", 1.234);
        tree.SetDouble(L"ctrfpo.element.0.danp_pass", -0.126);
        tree.SetDouble(L"ctrfpo.element.0.F", 5);
        tree.SetDouble(L"ctrfpo.element.0.ACrdM", 12.5);
        tree.SetInt(L"ctrfpo.element.0.Vsp", 60);
        tree.SetInt(L"ctrfpo.element.0.VdpC", 80);

        tree.SetInt(L"ctrfpo.picket.recCount", 2);
        tree.SetInt(L"ctrfpo.picket.0.id", 1);
        tree.SetInt(L"ctrfpo.picket.0.PicketKm", 102);
        tree.SetInt(L"ctrfpo.picket.0.PicketNum", 3);
        tree.SetDouble(L"ctrfpo.picket.0.izn_s", 4.5);
        tree.SetDouble(L"ctrfpo.picket.0.izn_max", 9);
        tree.SetDouble(L"ctrfpo.picket.0.Savg", 1523);
        tree.SetDouble(L"ctrfpo.picket.0.Smax", 1526);
        tree.SetDouble(L"ctrfpo.picket.0.danp_pass", 0.25);
        tree.SetInt(L"ctrfpo.picket.0.VLimP", 120);
        tree.SetInt(L"ctrfpo.picket.0.VLimGr", -1);
        tree.SetInt(L"ctrfpo.picket.1.id", 2);
        tree.SetDouble(L"ctrfpo.picket.1.Savg", 1521);

        tree.SetInt(L"ctrfpo.wearsections.recCount", 1);
        tree.SetInt(L"ctrfpo.wearsections.0.id", 3);
        tree.SetInt(L"ctrfpo.wearsections.0.S_Km", 106);
        tree.SetDouble(L"ctrfpo.wearsections.0.S_m", 12.4);
        tree.SetInt(L"ctrfpo.wearsections.0.E_Km", 106);
        tree.SetDouble(L"ctrfpo.wearsections.0.E_m", 40.6);
        // 28.25 is exact in binary and lies midway between two one-decimal values; the expected
        // cell is the even one, 28.2.
        tree.SetDouble(L"ctrfpo.wearsections.0.Len_section", 28.25);
        tree.SetDouble(L"ctrfpo.wearsections.0.Wear_max", 7);
        tree.SetDouble(L"ctrfpo.wearsections.0.Porog", 5);
        tree.SetString(L"ctrfpo.wearsections.0.Thread", L"Правая");
    }

    // As the part after repair works loads the ride before its writers.
    void LoadRepair()
    {
        // Only the estimation is loaded, no curve marks, so the rows written afterwards come from
        // the stored records alone.
        ASSERT_TRUE(processor->dataSet->Load(PRM_REPAIR_ESTIMATION))
            << WStringToUtf8(processor->dataSet->GetLastError());
    }
};

} // namespace

TEST_F(SdmiRepairCurveFiles, ElementRecordsAreCopied)
{
    LoadRepair();
    processor->WriteElementCsvFpo();
    const std::vector<VRow> rows = Read(L"element.csv");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], ELEMENT_HEADER);
    const auto cell = [&](std::size_t row, const wchar_t* column) { return Cell(rows[row], ELEMENT_HEADER, column); };
    ASSERT_EQ(rows[1].size(), 72u);
    EXPECT_EQ(cell(1, L"id"), L"7");
    EXPECT_EQ(cell(1, L"RBKm"), L"102");
    // A stored metre is rounded without a carry into the next kilometre, unlike the bounds worked
    // out from curve marks, where 1000 must not occur.
    EXPECT_EQ(cell(1, L"RBM"), L"1000");
    EXPECT_EQ(cell(1, L"RLen"), L"420.0");
    EXPECT_EQ(cell(1, L"Hstdv"), L"1.23");
    EXPECT_EQ(cell(1, L"danp_pass"), L"-0.13");
    // The record holds 5 for F, yet the cell stays empty as it does for the curve writer.
    EXPECT_EQ(cell(1, L"F"), L"");
    EXPECT_EQ(cell(1, L"Vsp"), L"60");
    EXPECT_EQ(cell(1, L"VdpC"), L"80");
    // A record without keys: zeros in the format of each column, and the transition groups always filled.
    const VRow zeros{
        L"0",   L"0",    L"0",   L"0",   L"0",    L"0",    L"0",   L"0",   L"0",   L"0",    L"0",   L"0",
        L"0",   L"0",    L"0",   L"0",   L"0",    L"0.0",  L"0.0", L"0.0", L"0.0", L"0.0",  L"0.0", L"0.0",
        L"0.0", L"0.0",  L"0.0", L"0.0", L"0.0",  L"0.00", L"0.0", L"0.0", L"0.0", L"0.00", L"0.0", L"0.0",
        L"0.0", L"0.00", L"0.0", L"0.0", L"0.0",  L"0.0",  L"0.0", L"0.0", L"0.0", L"0.0",  L"0.0", L"0.0",
        L"0.0", L"0.0",  L"0.0", L"0.0", L"0.00", L"0.00", L"0.0", L"0.0", L"",    L"0.0",  L"0",   L"0",
        L"0",   L"0",    L"0",   L"0",   L"0.0",  L"0",    L"0",   L"0",   L"0",   L"0",    L"0",   L"0",
    };
    // Vsp shows 0 here, where the curve writer leaves it empty, and the closing transition's
    // slopes show 0.0 instead of blanks.
    EXPECT_EQ(rows[2], zeros);
}

TEST_F(SdmiRepairCurveFiles, PicketAndWearSectionRecordsAreCopied)
{
    LoadRepair();
    processor->WritePicketsFpo();
    processor->WriteWearSectionsFpo();
    const std::vector<VRow> pickets = Read(L"picket.csv");
    ASSERT_EQ(pickets.size(), 3u);
    // Wear keeps one decimal in the copy (9 gives 9.0), whereas the curve writer prints whole
    // millimetres. The missing danp_gruz key gives 0.00, and the stored limit -1 passes through
    // unchanged.
    EXPECT_EQ(Join(pickets[1]), L"1;102;3;4.5;9.0;1523.0;1526.0;0.25;0.00;120;-1");
    EXPECT_EQ(Join(pickets[2]), L"2;0;0;0.0;0.0;1521.0;0.0;0.00;0.00;0;0");
    const std::vector<VRow> sections = Read(L"wearsections.csv");
    ASSERT_EQ(sections.size(), 2u);
    // Metres are rounded to whole numbers, 12.4 to 12 and 40.6 to 41, while the rail's name is
    // copied as text.
    EXPECT_EQ(Join(sections[1]), L"3;106;12;106;41;28.2;7;5;Правая");
    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"picket.csv", L"wearsections.csv"}));
}
