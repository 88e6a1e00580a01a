// The text tables of a ride: the CSV export frame by frame, the operator marks table and the code lists of
// the export dialog, on the test kit's rides.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/profile/VProfileMarkList.h"
#include "calclib/situation/VSidewayList.h"

using testkit::VSyntheticRide;

namespace
{
std::vector<std::wstring> SplitLines(const std::string& utf8)
{
    std::vector<std::wstring> lines;
    std::wistringstream in(Utf8ToWString(utf8));
    // A final line break gives no extra empty line, while empty lines inside the text are kept.
    // The line counts expected below rely on both.
    for (std::wstring line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Keeps empty cells, which the tables use for missing values: "a;;b" gives "a", "" and "b", and a
// separator at the end gives a last empty cell.
std::vector<std::wstring> SplitCells(const std::wstring& line)
{
    std::vector<std::wstring> cells;
    std::size_t begin = 0;
    for (std::size_t at = line.find(L';'); at != std::wstring::npos; at = line.find(L';', begin))
    {
        cells.push_back(line.substr(begin, at - begin));
        begin = at + 1;
    }
    // The rest after the last separator is added even when empty, so the result has at least one
    // cell and [0] and back() can be used on it.
    cells.push_back(line.substr(begin));
    return cells;
}

class DataSetExport : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before Write, as the file is made with this step. The thinning test counts on
        // it: 7 m is reached only after four frames.
        ride.SetStep(2.0);
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    // The whole ride: a section from before its start to beyond its end.
    static VWaySection WholeRide()
    {
        VWaySection range;
        // Kilometre 100 begins at coordinate 0 in this ride, so coordinate 1500 is km 101, 500 m.
        // Both bounds lie well off the track and no frame is cut away.
        range.start = VWayCoord(90, 0);
        range.end = VWayCoord(120, 0);
        return range;
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

// Must show: UTF-8 BOM, ";" separator, the header row, one row a frame with its values.
TEST_F(DataSetExport, CsvHasHeaderRowAndOneRowPerFrame)
{
    VTextFileWriter writer;
    // Zero for both the frame and the metre step writes every frame, and the zero after the
    // section is the sideway mode. The result counts data rows without the header.
    const std::uint64_t rows = dataSet.ExportCsv(writer, {PRM_LEVEL, PRM_WIDTH}, 0, 0, WholeRide(), 0, L";", nullptr);
    EXPECT_EQ(rows, ride.GetFrameCount());

    const std::filesystem::path csv = folder.Path() / "ride.csv";
    ASSERT_TRUE(writer.SaveToFile(platform::ToWide(csv)));
    // Read in binary so that the three leading bytes are seen exactly as they were saved.
    std::ifstream in(csv, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");

    const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
    ASSERT_EQ(lines.size(), rows + 1);
    // Codes come in ascending order: LEVEL (29) before WIDTH (31). The ride writes no corrupt masks.
    const std::wstring header = L"Номер кадра;" + GetParameterDisplayName(PRM_DPP) + L";" +
                                GetParameterDisplayName(PRM_ABS_COORD) + L";км;м;" +
                                GetParameterDisplayName(PRM_OP_MARKS) + L";" + GetParameterDisplayName(PRM_LEVEL) +
                                L";" + GetParameterDisplayName(PRM_WIDTH);
    EXPECT_EQ(lines[0], header);

    const std::uint64_t frame = ride.GetFrame(2100); // inside the right curve
    // Columns 0 to 5 come with every export: frame number, DPP, coordinate, km, m and operator
    // marks. The requested codes therefore start at cell 6. The frame number in cell 0 counts from
    // one.
    const std::vector<std::wstring> cells = SplitCells(lines[frame + 1]);
    ASSERT_EQ(cells.size(), SplitCells(header).size());
    EXPECT_EQ(cells[0], std::to_wstring(frame + 1));
    EXPECT_NEAR(std::stod(cells[2]), ride.GetCoord(frame), 1e-6);
    EXPECT_EQ(cells[3], L"102");
    EXPECT_NEAR(std::stod(cells[4]), ride.GetCoord(frame) - 2000, 1e-3);
    EXPECT_NEAR(std::stod(cells[6]), ride.Value(PRM_LEVEL, frame), 1e-5);
    EXPECT_NEAR(std::stod(cells[7]), ride.Value(PRM_WIDTH, frame), 1e-5);
    // Six decimals for a float value.
    EXPECT_EQ(cells[7].size() - cells[7].find(L'.'), 7u);
}

// PLAN, a gap list and the sleeper labels get their columns after the values; on a sideway in mode 1 the list
// cells stay empty while the plan point is written as usual.
TEST_F(DataSetExport, PlanGapAndLabelColumnsFollowTheValues)
{
    const std::uint64_t joint = ride.GetJointFrames(-1).at(10);
    // Three frames past the joint, so that one row has a gap without a label and the other a label
    // without a gap.
    const std::uint64_t label = joint + 3;
    VSpalaMarkerList& labels = dataSet.GetSpalaMarkerList();
    labels.Add({label, 4711});
    labels.Add({label + 50, 4712});
    // The list is filled by hand, and the flag marks it as loaded so that the export uses these
    // labels.
    labels.loaded = true;
    // Covers the frames from joint + 40 to joint + 60. The second label stands at joint + 53 and
    // so lies inside; the first label and the joint lie outside.
    dataSet.AddSideway(ride.GetCoord(joint + 40), ride.GetCoord(joint + 60), SIDEWAY_EXIT);

    for (const int mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        VTextFileWriter writer;
        const std::set<std::int32_t> codes{PRM_LEVEL, PRM_PLAN, PRM_ZAZOR_LEFT, PRM_RFID};
        ASSERT_EQ(dataSet.ExportCsv(writer, codes, 0, 0, WholeRide(), mode, L";", nullptr), ride.GetFrameCount());
        const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
        const std::vector<std::wstring> header = SplitCells(lines[0]);
        const std::wstring plan = GetParameterDisplayName(PRM_PLAN);
        // Four codes give five columns because PLAN takes two. The tail leaves out the fixed
        // columns in front.
        const std::vector<std::wstring> tail{GetParameterDisplayName(PRM_LEVEL), plan + L" (X)", plan + L" (Y)",
                                             GetParameterDisplayName(PRM_ZAZOR_LEFT), GetParameterDisplayName(PRM_RFID)};
        ASSERT_GE(header.size(), tail.size());
        EXPECT_EQ(std::vector<std::wstring>(header.end() - 5, header.end()), tail);

        const auto row = [&](std::uint64_t frame)
        {
            std::vector<std::wstring> cells = SplitCells(lines.at(frame + 1));
            // Not an ASSERT, which returns no value and so cannot be used in a lambda that returns
            // the cells.
            EXPECT_EQ(cells.size(), header.size());
            return std::vector<std::wstring>(cells.end() - 4, cells.end());
        };
        const std::vector<std::wstring> atJoint = row(joint);
        // The test never loads PLAN itself: the export has computed it by now, and the check for a
        // non-zero x makes sure that the row was not compared with an empty plan.
        const VPlanePoint point = dataSet.GetPlan().GetItem(joint);
        EXPECT_NEAR(std::stod(atJoint[0]), point.x, 1e-5);
        EXPECT_NEAR(std::stod(atJoint[1]), point.y, 1e-5);
        EXPECT_NE(point.x, 0.0);
        EXPECT_NEAR(std::stod(atJoint[2]), ride.GetGap(-1, joint), 1e-5);
        EXPECT_EQ(atJoint[3], L"");
        EXPECT_EQ(row(label)[2], L"");
        EXPECT_EQ(row(label)[3], L"4711");

        // The second label lies on the sideway.
        const std::vector<std::wstring> onSideway = row(label + 50);
        // Mode 0 writes the label on the sideway, mode 1 leaves its cell empty. The plan point
        // below is the same in both.
        EXPECT_EQ(onSideway[3], mode == 0 ? L"4712" : L"");
        EXPECT_NEAR(std::stod(onSideway[0]), dataSet.GetPlan().GetItem(label + 50).x, 1e-5);
    }
}

// Each plan mark of a curve beside the level mark of its place, with the radius of a non-zero curvature.
TEST_F(DataSetExport, CurveMarksTableListsTheMarksOfEachCurve)
{
    // The coordinate is loaded before the curves are marked, since the marks are placed along the
    // track.
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    testkit::MarkPassportCurves(dataSet, ride, ride.GetCurves());
    VTextFileWriter writer;
    EXPECT_EQ(dataSet.WriteCurveMarksTable(writer, L";", 0), 8u);
    const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
    // Two curves with four marks each make the 8 rows counted above. Each curve is closed by an
    // empty line, so it takes five lines after the three of the heading: the first at 3 to 7, the
    // second from 8.
    ASSERT_EQ(lines.size(), 3u + 2 * 5);
    EXPECT_EQ(lines[0], L";;кривизна;;;");
    EXPECT_EQ(lines[1], L"№ кривой;№ метки;абс.к-та;км;м;значение;радиус;абс.к-та;км;м;значение");
    EXPECT_EQ(lines[2], L"");

    const testkit::VSyntheticCurve& first = ride.GetCurves().at(0);
    const std::vector<std::wstring> opening = SplitCells(lines[3]);
    ASSERT_EQ(opening.size(), 11u);
    EXPECT_EQ(opening[0], L"1");
    EXPECT_EQ(opening[1], L"1");
    EXPECT_NEAR(std::stod(opening[2]), first.start, 1e-6);
    EXPECT_EQ(opening[3], L"102");
    EXPECT_EQ(opening[5], L"0.000000");
    // The curve begins with zero curvature, for which no radius exists, so the cell stays empty.
    EXPECT_EQ(opening[6], L"");
    const std::vector<std::wstring> circle = SplitCells(lines[4]);
    ASSERT_EQ(circle.size(), 11u);
    // The curve number stands only on the first row of a curve; later rows leave it empty and go
    // on counting marks.
    EXPECT_EQ(circle[0], L"");
    EXPECT_EQ(circle[1], L"2");
    // Curvature is 50000 divided by the radius, so 500 m gives 100. The orientation puts its sign
    // on curvature, radius and level alike.
    EXPECT_NEAR(std::stod(circle[5]), first.orientation * 50000.0 / first.radius, 1e-6);
    EXPECT_NEAR(std::stod(circle[6]), first.orientation * first.radius, 1e-6);
    EXPECT_NEAR(std::stod(circle[10]), first.orientation * first.level, 1e-6);
    EXPECT_EQ(lines[7], L"");
    EXPECT_EQ(SplitCells(lines[8])[0], L"2");

    VTextFileWriter none;
    EXPECT_EQ(dataSet.WriteCurveMarksTable(none, L";", 2), 0u);
    // When no mark is written the heading is left out too.
    EXPECT_TRUE(none.GetBuffer().empty());
}

TEST_F(DataSetExport, ProfileMarksTableHasOneLinePerMark)
{
    VTextFileWriter empty;
    // A ride without profile marks gives an empty buffer, not a lone header.
    EXPECT_EQ(dataSet.WriteMarkValuesTable(empty, L";"), 0u);
    EXPECT_TRUE(empty.GetBuffer().empty());

    VProfileMarkList& marks = dataSet.GetProfileMarkList();
    // Frame, coordinate and value, then a flag that has no column in the table: the two marks
    // differ in it and their rows have the same form.
    marks.Add({ride.GetFrame(1500), 1500, 120.5, false});
    marks.Add({ride.GetFrame(4500), 4500, 98.25, true});
    marks.loaded = true;
    VTextFileWriter writer;
    EXPECT_EQ(dataSet.WriteMarkValuesTable(writer, L";"), 2u);
    const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"№ метки;абс.к-та;км;м;величина");
    EXPECT_EQ(lines[1], L"1;1500.000000;101;500.000000;120.500000");
    EXPECT_EQ(lines[2], L"2;4500.000000;104;500.000000;98.250000");
}

TEST_F(DataSetExport, DoubleValuesHaveFifteenDecimals)
{
    VTextFileWriter writer;
    // A step of 100 frames writes frames 0, 100 and so on, which is why the second data row,
    // lines[2], is compared with frame 100.
    ASSERT_GT(dataSet.ExportCsv(writer, {PRM_GPS_LATITUDE}, 100, 0, WholeRide(), 0, L";", nullptr), 0u);
    const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(SplitCells(lines[0]).back(), GetParameterDisplayName(PRM_GPS_LATITUDE));
    const std::wstring cell = SplitCells(lines[2]).back();
    // Fifteen digits and the point. A latitude needs them to match within 1e-12.
    EXPECT_EQ(cell.size() - cell.find(L'.'), 16u) << cell;
    EXPECT_NEAR(std::stod(cell), ride.Value(PRM_GPS_LATITUDE, 100), 1e-12);
}

// Frame thinning counts from the last written frame; metre thinning keeps the first frame and then each one at
// least the distance after the last written.
TEST_F(DataSetExport, ThinningCountsFromTheLastWrittenFrame)
{
    struct Case
    {
        std::uint64_t frames;
        double metres;
        std::uint64_t every; // frames between written rows
    };
    // At 2 m a frame, three frames are 6 m and four are 8 m, so 7 m means every fourth. In the
    // last case the frame step is met at the third frame, but the row still waits for the metres.
    for (const Case& c : {Case{10, 0, 10}, Case{0, 7.0, 4}, Case{3, 7.0, 4}})
    {
        SCOPED_TRACE(c.every);
        VTextFileWriter writer;
        const std::uint64_t rows =
            dataSet.ExportCsv(writer, {PRM_LEVEL}, c.frames, c.metres, WholeRide(), 0, L";", nullptr);
        const std::uint64_t frames = ride.GetFrameCount();
        // Rounds up because frame 0 is written too: 11 frames at a step of 10 give two rows,
        // frames 0 and 10.
        EXPECT_EQ(rows, (frames + c.every - 1) / c.every);
        const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(SplitCells(lines[1])[0], L"1");
        EXPECT_EQ(SplitCells(lines[2])[0], std::to_wstring(c.every + 1));
    }
}

TEST_F(DataSetExport, RangeSelectsFramesAndOneWhollyOutsideIsAnError)
{
    VTextFileWriter writer;
    VWaySection range;
    range.start = VWayCoord(101, 0);
    range.end = VWayCoord(101, 100);
    const std::uint64_t rows = dataSet.ExportCsv(writer, {PRM_LEVEL}, 0, 0, range, 0, L";", nullptr);
    // Both ends belong to the section: 100 m at a 2 m step are 50 intervals and 51 rows.
    EXPECT_EQ(rows, ride.GetFrame(1100) - ride.GetFrame(1000) + 1);
    EXPECT_EQ(SplitCells(SplitLines(writer.GetBuffer())[1])[0], std::to_wstring(ride.GetFrame(1000) + 1));

    struct Case
    {
        VWayCoord start;
        VWayCoord end;
    };
    // One section ends before the ride begins, the other starts after it ends. Neither leaves a
    // header in the buffer, and the reason is found in the last error.
    for (const Case& c : {Case{{80, 0}, {95, 0}}, Case{{115, 0}, {118, 0}}})
    {
        SCOPED_TRACE(c.start.km);
        VTextFileWriter empty;
        VWaySection section;
        section.start = c.start;
        section.end = c.end;
        EXPECT_EQ(dataSet.ExportCsv(empty, {PRM_LEVEL}, 0, 0, section, 0, L";", nullptr), 0u);
        EXPECT_TRUE(empty.GetBuffer().empty());
        EXPECT_FALSE(dataSet.GetLastError().empty());
    }
}

TEST_F(DataSetExport, CurveFrameValuesTakeTheLoadedCodes)
{
    // The frame values are taken from loaded series only; the call does not load any, so LEVEL has
    // to be loaded here.
    ASSERT_TRUE(dataSet.Load(PRM_LEVEL));
    const std::uint64_t frame = ride.GetFrame(2100);
    const std::array<VPoint, 9> values = dataSet.GetCurveFrameValues(frame);
    EXPECT_NEAR(values[8].value, ride.Value(PRM_LEVEL, frame), 1e-5);
    EXPECT_NEAR(values[8].coord, ride.GetCoord(frame), 1e-9);
    // CURV is not loaded: its place stays empty.
    EXPECT_EQ(values[7].coord, 0.0);
    EXPECT_EQ(values[7].value, 0.0);
}

// Must show: the operator marks table, one line a mark with its way coordinate and its kind text.
TEST_F(DataSetExport, OpMarksTableHasOneLinePerMark)
{
    VTextFileWriter writer;
    const std::uint64_t count = dataSet.WriteOpMarksTable(writer, L";");
    const std::vector<testkit::VSyntheticOpMark> marks = ride.GetOpMarks();
    ASSERT_EQ(count, marks.size());
    const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
    ASSERT_EQ(lines.size(), count + 1);
    EXPECT_EQ(lines[0], L"абс.координата;координата;метки");
    const VOpMark& first = dataSet.GetOpMarkList().GetItem(0);
    const std::vector<std::wstring> cells = SplitCells(lines[1]);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_NEAR(std::stod(cells[0]), ride.GetCoord(first.index), 0.01);
    const VWayCoord way = dataSet.GetAprinfo().GetWayCoord(ride.GetCoord(first.index));
    // The metres are rounded to a whole number in this text, while the first column keeps the
    // fraction.
    EXPECT_EQ(cells[1], std::to_wstring(way.km) + L" км " + std::to_wstring(std::lround(way.m)) + L" м");
    EXPECT_EQ(cells[2], OpMarkSideText(first));
    EXPECT_FALSE(cells[2].empty());
}

TEST_F(DataSetExport, ExportableCodesFollowTheBlocks)
{
    // COURSE and PLAN are in the list although they are computed from other series.
    const std::set<std::int32_t> codes = dataSet.GetExportableCodes();
    for (std::int32_t code : {PRM_SPEED, PRM_LEVEL, PRM_WIDTH, PRM_GPS_LATITUDE, PRM_COURSE, PRM_PLAN})
        EXPECT_TRUE(codes.contains(code)) << code;
    // WIDTH_FRONT has no block in the ride; a derived float code needs none.
    EXPECT_FALSE(codes.contains(PRM_WIDTH_FRONT));
    EXPECT_TRUE(codes.contains(PRM_AWMA_CURV));
    const std::set<std::int32_t> recount = dataSet.GetRecountableCodes();
    EXPECT_TRUE(recount.contains(PRM_LEVEL));
    // A derived code can be exported but not recounted, so the two sets differ.
    EXPECT_FALSE(recount.contains(PRM_AWMA_CURV));
}

TEST(DataSetExportTexts, CorruptMaskTexts)
{
    EXPECT_EQ(CorruptMaskText(0), L"");
    // Each set bit adds its short name followed by a space, so a non-empty text ends in a space.
    EXPECT_EQ(CorruptMaskText(0x2 | 0x4 | 0x4000 | 0x200), L"W L WF H ");
    EXPECT_EQ(ExtCorruptMaskText(0x3), L"W NkL ");
}
} // namespace

namespace
{
TEST(DataSetExportTexts, RedecodeFileNameTakesTheCarNameWhenAsked)
{
    VAprinfo aprinfo;
    aprinfo.dirCode = L"10101";
    aprinfo.wayName = L"1";
    VDetectOptions options;
    // The last part is the number in base 36: 71 is 1 x 36 + 35, written "1z". The options are a
    // local object, so nothing has to be restored.
    EXPECT_EQ(MakeRedecodeFileName(aprinfo, 71, options), L"10101_1_1z"); // no car name yet
    ASSERT_TRUE(options.GetVar(L"VPS").SetValue(L"ЦНИИ-4"));
    EXPECT_EQ(MakeRedecodeFileName(aprinfo, 71, options), L"ЦНИИ-4_10101_1_1z");
    ASSERT_TRUE(options.GetVar(L"APPEND_VPS_TO_FILENAME").SetValue(L"Нет"));
    EXPECT_EQ(MakeRedecodeFileName(aprinfo, 71, options), L"10101_1_1z");
}

// The on-board ride file of a section: the loaded options decide on the car name; the name is the base name and
// ".c4f", three parts without the car name.
TEST(DataSetExportTexts, RideFileNameIsTheOutputBaseNameWithTheRideFileExtension)
{
    VAprinfo aprinfo;
    aprinfo.dirCode = L"10101";
    aprinfo.wayName = L"2";
    VDetectOptions& options = VDetectOptions::Instance();
    // This test works on the shared options, unlike the one above, so it starts from the defaults
    // and returns to them at the end.
    options.SetDefaults();
    VDetectOptions::SetInitialized();
    // The dot in the car name is deliberate input: the extension has to be appended to the whole
    // name and must not replace what follows that dot.
    ASSERT_TRUE(options.GetVar(L"VPS").SetValue(L"ЭР.200"));
    const std::int64_t time = 1747215000; // 2025-05-14 09:30 UTC
    EXPECT_EQ(MakeRideFileName(L"/srv/rides", aprinfo, time).GetFullName(),
              L"/srv/rides/ЭР.200_10101_2_" + ToBase36String(time) + L".c4f");
    ASSERT_TRUE(options.GetVar(L"APPEND_VPS_TO_FILENAME").SetValue(L"Нет"));
    const VFileName file = MakeRideFileName(L"/srv/rides", aprinfo, time);
    EXPECT_EQ(file.GetName(), L"10101_2_" + ToBase36String(time) + L".c4f");
    EXPECT_EQ(MakeRideOutputName(aprinfo, time), L"10101_2_" + ToBase36String(time));
    // Compared with the path of another VFileName in the same folder, so the check does not depend
    // on how the class writes a path.
    EXPECT_EQ(file.GetPath(), VFileName(L"/srv/rides", L"x").GetPath());
    options.SetDefaults();
}
} // namespace
