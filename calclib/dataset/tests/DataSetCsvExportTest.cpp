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
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{
std::vector<std::wstring> SplitLines(const std::string& utf8)
{
    std::vector<std::wstring> lines;
    std::wistringstream in(Utf8ToWString(utf8));
    for (std::wstring line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::wstring> SplitCells(const std::wstring& line)
{
    std::vector<std::wstring> cells;
    std::size_t begin = 0;
    for (std::size_t at = line.find(L';'); at != std::wstring::npos; at = line.find(L';', begin))
    {
        cells.push_back(line.substr(begin, at - begin));
        begin = at + 1;
    }
    cells.push_back(line.substr(begin));
    return cells;
}

class DataSetExport : public testing::Test
{
protected:
    void SetUp() override
    {
        ride.SetStep(2.0);
        path = folder.Path() / "ride.c4f";
        ride.Write(path);
        ASSERT_TRUE(dataSet.Open(path.wstring(), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    // The whole ride: a section from before its start to beyond its end.
    static VWaySection WholeRide()
    {
        VWaySection range;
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
    const std::uint64_t rows = dataSet.ExportCsv(writer, {PRM_LEVEL, PRM_WIDTH}, 0, 0, WholeRide(), 0, L";", nullptr);
    EXPECT_EQ(rows, ride.GetFrameCount());

    const std::filesystem::path csv = folder.Path() / "ride.csv";
    ASSERT_TRUE(writer.SaveToFile(csv.wstring()));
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

TEST_F(DataSetExport, DoubleValuesHaveFifteenDecimals)
{
    VTextFileWriter writer;
    ASSERT_GT(dataSet.ExportCsv(writer, {PRM_GPS_LATITUDE}, 100, 0, WholeRide(), 0, L";", nullptr), 0u);
    const std::vector<std::wstring> lines = SplitLines(writer.GetBuffer());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(SplitCells(lines[0]).back(), GetParameterDisplayName(PRM_GPS_LATITUDE));
    const std::wstring cell = SplitCells(lines[2]).back();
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
    for (const Case& c : {Case{10, 0, 10}, Case{0, 7.0, 4}, Case{3, 7.0, 4}})
    {
        SCOPED_TRACE(c.every);
        VTextFileWriter writer;
        const std::uint64_t rows =
            dataSet.ExportCsv(writer, {PRM_LEVEL}, c.frames, c.metres, WholeRide(), 0, L";", nullptr);
        const std::uint64_t frames = ride.GetFrameCount();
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
    EXPECT_EQ(rows, ride.GetFrame(1100) - ride.GetFrame(1000) + 1);
    EXPECT_EQ(SplitCells(SplitLines(writer.GetBuffer())[1])[0], std::to_wstring(ride.GetFrame(1000) + 1));

    struct Case
    {
        VWayCoord start;
        VWayCoord end;
    };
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
    EXPECT_EQ(cells[1], std::to_wstring(way.km) + L" км " + std::to_wstring(std::lround(way.m)) + L" м");
    EXPECT_EQ(cells[2], OpMarkSideText(first));
    EXPECT_FALSE(cells[2].empty());
}

TEST_F(DataSetExport, ExportableCodesFollowTheBlocks)
{
    const std::set<std::int32_t> codes = dataSet.GetExportableCodes();
    for (std::int32_t code : {PRM_SPEED, PRM_LEVEL, PRM_WIDTH, PRM_GPS_LATITUDE, PRM_COURSE, PRM_PLAN})
        EXPECT_TRUE(codes.contains(code)) << code;
    // WIDTH_FRONT has no block in the ride; a derived float code needs none.
    EXPECT_FALSE(codes.contains(PRM_WIDTH_FRONT));
    EXPECT_TRUE(codes.contains(PRM_AWMA_CURV));
    const std::set<std::int32_t> recount = dataSet.GetRecountableCodes();
    EXPECT_TRUE(recount.contains(PRM_LEVEL));
    EXPECT_FALSE(recount.contains(PRM_AWMA_CURV));
}

TEST(DataSetExportTexts, CorruptMaskTexts)
{
    EXPECT_EQ(CorruptMaskText(0), L"");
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
    EXPECT_EQ(MakeRedecodeFileName(aprinfo, 71, options), L"10101_1_1z"); // no car name yet
    ASSERT_TRUE(options.GetVar(L"VPS").SetValue(L"ЦНИИ-4"));
    EXPECT_EQ(MakeRedecodeFileName(aprinfo, 71, options), L"ЦНИИ-4_10101_1_1z");
    ASSERT_TRUE(options.GetVar(L"APPEND_VPS_TO_FILENAME").SetValue(L"Нет"));
    EXPECT_EQ(MakeRedecodeFileName(aprinfo, 71, options), L"10101_1_1z");
}
} // namespace
