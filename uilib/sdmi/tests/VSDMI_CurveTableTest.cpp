// curvestable.csv of the curve parts, read back: the rows of a test-kit ride's marked curves with their cards, the
// curves left out on side tracks or for their marks, the neighbour column, and the after-repair table copied from a
// repair estimate stored in the ride.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/tagtree/tests/TagBytes.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/common/CaptionedPicture.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiFileReading.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

using testkit::VSyntheticCurve;
using VRow = std::vector<std::wstring>;

const std::wstring HEADER =
    L"Direction;Way;id;image;Rix;km_beg;m_beg;km_end;m_end;Rmin;Rmax;Ravg;NUCHK;NUCHM;KUCHK;KUCHM;Hmin;Hmax;Havg;"
    L"otv1_len;otv1_max;otv1_avg;otv2_len;otv2_max;otv2_avg;izn_max;izn_s;LIz6;LIz10;LIz15;sh_k_min;sh_k_max;sh_k_s;"
    L"anp_pass;anp_gruz;anpp_avg;anpc_avg;danp_pass;danp_gruz;Psi;Panp;Ppl;Plev;Sanp;Spl;Slev;VkrPass;VkrCargo;Vpr;"
    L"Viz;VAP;VAM;ElemCnt;Date;izn_max_unload;izn_s_unload;izn_min;izn_min_unload;Vdp;Vdpc;Pint;Pdlt;Sdlt;Vpz_pass;"
    L"Vpz_gruz;HasAdj;LIz0;file;DataType";

const std::wstring REPAIR_HEADER =
    L"Direction;Way;id;image;Rix;km_beg;m_beg;km_end;m_end;Rmin;Rmax;Ravg;NUCHK;NUCHM;KUCHK;KUCHM;Hmin;Hmax;Havg;"
    L"otv1_len;otv1_max;otv1_avg;otv2_len;otv2_max;otv2_avg;izn_max;izn_s;LIz6;LIz10;LIz15;sh_k_min;sh_k_max;sh_k_s;"
    L"anp_pass;anp_gruz;anpp_avg;anpc_avg;danp_pass;danp_gruz;Psi;Pint;Panp;Pdlt;Ppl;Plev;Sanp;Sdlt;Spl;Slev;"
    L"Vpz_pass;Vpz_gruz;VkrPass;VkrCargo;Vpr;Viz;VAP;VAM;ElemCnt;Date;izn_max_unload;izn_s_unload;izn_min;"
    L"izn_min_unload;Vdp;Vdpc;HasAdj;LIz0;file;DataType";

VRow Split(const std::wstring& line)
{
    VRow cells(1);
    for (const wchar_t c : line)
        if (c == L';')
            cells.emplace_back();
        else
            cells.back() += c;
    return cells;
}

// The lines of a Windows-1251 file, each of which must end in CR LF.
std::vector<std::wstring> ReadLines(const std::wstring& path)
{
    const std::wstring text = Cp1251ToWString(ReadStagedBytes(path));
    std::vector<std::wstring> lines;
    std::size_t from = 0;
    while (from < text.size())
    {
        const std::size_t end = text.find(L"\r\n", from);
        EXPECT_NE(end, std::wstring::npos) << "a line without CR LF";
        if (end == std::wstring::npos)
            break;
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return lines;
}

// The cell of the column as the header names it.
const std::wstring& Cell(const VRow& row, const std::wstring& column)
{
    static const VRow header = Split(HEADER);
    const auto found = std::find(header.begin(), header.end(), column);
    return row.at(static_cast<std::size_t>(found - header.begin()));
}

double Number(const std::wstring& cell)
{
    return std::stod(cell);
}

// The speed that the mean radius and elevation admit at an unbalanced acceleration of ±0.3 m/s², as the table
// writes it.
std::wstring LevelSpeed(const VRow& row, double acceleration)
{
    const double under = 13 * Number(Cell(row, L"Ravg")) * (0.0061 * Number(Cell(row, L"Havg")) + acceleration);
    return std::to_wstring(under <= 0 ? -1 : std::lround(std::sqrt(under)));
}

std::wstring Description(const VSDMI_FileDescription& file, const std::wstring& column)
{
    for (const VSDMI_Column& c : file.columns)
        if (c.name == column)
            return c.description;
    return L"<none>";
}

bool IsJpeg(const std::wstring& path)
{
    return ReadStagedBytes(path).starts_with("\xFF\xD8");
}

class SdmiCurveTable : public testing::Test
{
protected:
    void SetUp() override
    {
        // As the programs do at start-up.
        UseDefaultOptions();
    }

    // Writes the ride, its side tracks first, then its passport curves (those added too) marked as its curve
    // marking, then applies the change; opens it for the export and loads what the curve part loads.
    void Make(const std::function<void(VDataSet&)>& change = {})
    {
        test.Write(
            [&](VDataSet& data)
            {
                for (const VSidewayEntry& sideway : sideways)
                    data.AddSideway(sideway.from, sideway.to, sideway.kind);
                std::vector<VSyntheticCurve> curves = test.ride.GetCurves();
                std::sort(curves.begin(), curves.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
                testkit::MarkPassportCurves(data, test.ride, curves);
                data.MarkChanged(PRM_CURVE_MARKS);
                if (change)
                    change(data);
            });
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        // The tests run side by side: each stages in a folder of its own.
        processor->stagingFolder = test.Staging();
        ASSERT_TRUE(processor->dataSet->Load(PRM_CURVE_MARKS)) << WStringToUtf8(processor->dataSet->GetLastError());
        ASSERT_TRUE(processor->dataSet->Load(PRM_PLAN)) << WStringToUtf8(processor->dataSet->GetLastError());
    }

    // The data rows; the header and the line ends are checked on the way.
    std::vector<VRow> Rows(const std::wstring& header)
    {
        const std::vector<std::wstring> lines = ReadLines(processor->stagingFolder + L"curvestable.csv");
        EXPECT_FALSE(lines.empty());
        if (lines.empty())
            return {};
        EXPECT_EQ(lines.front(), header);
        std::vector<VRow> rows;
        for (std::size_t i = 1; i < lines.size(); ++i)
        {
            EXPECT_TRUE(lines[i].ends_with(L";;")) << WStringToUtf8(lines[i]);
            rows.push_back(Split(lines[i]));
            EXPECT_EQ(rows.back().size(), 69u);
        }
        return rows;
    }

    std::vector<std::wstring> Ids(const std::vector<VRow>& rows) const
    {
        std::vector<std::wstring> ids;
        for (const VRow& row : rows)
            ids.push_back(Cell(row, L"id"));
        return ids;
    }

    // A side track over [from, to] m, marked before the curves as the operator marks it.
    struct VSidewayEntry
    {
        double from;
        double to;
        std::int32_t kind;
    };

    SdmiTestRide test;
    std::vector<VSidewayEntry> sideways;
    std::unique_ptr<VSDMI_Processor> processor;
};

TEST_F(SdmiCurveTable, RowsOfTheMarkedCurvesWithTheirCards)
{
    // The gauge of either measuring end, 10 mm wide in the circular part of the first curve.
    for (const std::int32_t code : {std::int32_t{PRM_WIDTH_FRONT}, std::int32_t{PRM_WIDTH_BACK}})
    {
        test.ride.AddChannel(code);
        test.ride.AddDefect({code, 2200, 20, 10});
    }
    Make();
    const VLogCapture log;
    processor->WriteCurveTable();
    const std::vector<VRow> rows = Rows(HEADER);
    ASSERT_EQ(rows.size(), 2u);

    // The standard passport: a right curve of R 800 over 2000-2420 m and a left one of R 600 from 6300 m, both of
    // 60 m transitions and one circular part, the first one at 120/80 km/h and the second at 100/70.
    const VRow& right = rows[0];
    EXPECT_EQ(Cell(right, L"Direction"), L"10101");
    EXPECT_EQ(Cell(right, L"Way"), L"1");
    EXPECT_EQ(Cell(right, L"id"), L"1");
    EXPECT_EQ(Cell(right, L"image"), L"curve_0.jpg");
    EXPECT_EQ(Cell(right, L"Rix"), L"правая");
    EXPECT_EQ(Cell(right, L"km_beg"), L"102");
    EXPECT_EQ(Cell(right, L"m_beg"), L"0");
    EXPECT_EQ(Cell(right, L"km_end"), L"102");
    EXPECT_EQ(Cell(right, L"m_end"), L"420");
    EXPECT_EQ(Cell(right, L"NUCHK"), L"102");
    EXPECT_EQ(Cell(right, L"NUCHM"), L"0");
    EXPECT_EQ(Cell(right, L"KUCHM"), L"420");
    EXPECT_EQ(Cell(right, L"Ravg"), L"800.0");
    EXPECT_NEAR(Number(Cell(right, L"Havg")), 90, 3);
    EXPECT_EQ(Cell(right, L"otv1_len"), L"60.0");
    EXPECT_EQ(Cell(right, L"otv2_len"), L"60.0");
    // A 90 mm ramp over 60 m at each end, a little flatter in the smoothed elevation; the steepest stretch of a
    // ramp is no flatter than the ramp.
    for (const std::wstring ramp : {L"otv1", L"otv2"})
    {
        SCOPED_TRACE(WStringToUtf8(ramp));
        EXPECT_GT(Number(Cell(right, ramp + L"_avg")), 1);
        EXPECT_LT(Number(Cell(right, ramp + L"_avg")), 1.6);
        EXPECT_GE(Number(Cell(right, ramp + L"_max")), Number(Cell(right, ramp + L"_avg")));
    }
    EXPECT_EQ(Cell(right, L"sh_k_min"), L"1520.0");
    EXPECT_EQ(Cell(right, L"sh_k_max"), L"1530.0");
    EXPECT_GT(Number(Cell(right, L"sh_k_s")), 1520);
    EXPECT_LT(Number(Cell(right, L"sh_k_s")), 1521);
    EXPECT_EQ(Cell(right, L"ElemCnt"), L"1");
    EXPECT_EQ(Cell(right, L"Date"), L"14.05.2025");
    EXPECT_EQ(Cell(right, L"VAP"), LevelSpeed(right, 0.3));
    EXPECT_EQ(Cell(right, L"VAM"), LevelSpeed(right, -0.3));
    EXPECT_EQ(Cell(right, L"Vpz_pass"), L"120");
    EXPECT_EQ(Cell(right, L"Vpz_gruz"), L"80");
    EXPECT_FALSE(Cell(right, L"VkrPass").empty());
    EXPECT_FALSE(Cell(right, L"Vdp").empty());
    EXPECT_EQ(Cell(right, L"HasAdj"), L"нет");
    EXPECT_EQ(Cell(right, L"file"), L"");
    EXPECT_EQ(Cell(right, L"DataType"), L"");

    const VRow& left = rows[1];
    EXPECT_EQ(Cell(left, L"id"), L"2");
    EXPECT_EQ(Cell(left, L"image"), L"curve_1.jpg");
    EXPECT_EQ(Cell(left, L"Rix"), L"левая");
    // Kilometre 104 is 1100 m long: 6300 m is 200 m into kilometre 106.
    EXPECT_EQ(Cell(left, L"km_beg"), L"106");
    EXPECT_EQ(Cell(left, L"m_beg"), L"200");
    EXPECT_EQ(Cell(left, L"Ravg"), L"600.0");
    EXPECT_EQ(Cell(left, L"VAP"), LevelSpeed(left, 0.3));
    EXPECT_EQ(Cell(left, L"VAM"), LevelSpeed(left, -0.3));
    EXPECT_EQ(Cell(left, L"Vpz_pass"), L"100");
    EXPECT_EQ(Cell(left, L"Vpz_gruz"), L"70");
    EXPECT_EQ(Cell(left, L"Date"), L"14.05.2025");

    // The cards go first, as they are drawn, and the table after them.
    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"curve_0.jpg", L"curve_1.jpg", L"curvestable.csv"}));
    EXPECT_TRUE(IsJpeg(processor->stagingFolder + L"curve_0.jpg"));
    EXPECT_TRUE(IsJpeg(processor->stagingFolder + L"curve_1.jpg"));
    // Without side tracks no curve is left out.
    EXPECT_TRUE(processor->leftOutCurves.empty());
    EXPECT_TRUE(log.Texts(LogLevelError).empty());

    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles().front();
    EXPECT_EQ(file.fileName, L"curvestable.csv");
    EXPECT_EQ(file.objectDescription, L"Информация о кривой");
    EXPECT_EQ(file.objectName, L"curvestable");
    // The picture column is declared after file.
    std::vector<std::wstring> declared = Split(HEADER);
    declared.erase(declared.begin() + 3);
    declared.insert(declared.end() - 1, L"image");
    EXPECT_EQ(ColumnNames(file), declared);
    EXPECT_EQ(Description(file, L"Direction"), L"Направление");
    EXPECT_EQ(Description(file, L"Rix"), L"Ориентация кривой");
    EXPECT_EQ(Description(file, L"VAM"), L"V-03");
    EXPECT_EQ(Description(file, L"Date"), L"Дата поездки");
    EXPECT_EQ(Description(file, L"izn_s_unload"), L"Износ ср. нн");
    EXPECT_EQ(Description(file, L"image"), L"");
    EXPECT_EQ(Description(file, L"Vdp"), L"");
    EXPECT_EQ(Description(file, L"HasAdj"), L"");
}

TEST_F(SdmiCurveTable, NeighboursWithinFifteenMetres)
{
    // After the right curve: two curves 15 m apart; after the left one: two 15.5 m apart.
    for (const double start : {3000.0, 3435.0, 9000.0, 9435.5})
    {
        VSyntheticCurve curve;
        curve.start = start;
        test.ride.AddCurve(curve);
    }
    Make();
    processor->WriteCurveTable();
    const std::vector<VRow> rows = Rows(HEADER);
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<std::wstring> expected{L"нет", L"да", L"да", L"нет", L"нет", L"нет"};
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Cell(rows[i], L"HasAdj"), expected[i]);
    }
}

TEST_F(SdmiCurveTable, CurvesOnSideTracksAreLeftOut)
{
    // The left curve (6300-6720 m) ends on an exit to a side track; a side track of another kind lies apart.
    sideways = {{6700, 6800, SIDEWAY_EXIT}, {4400, 4500, SIDEWAY_UNMARKED}};
    Make();
    ASSERT_TRUE(processor->hasSideways);
    const VLogCapture log;
    processor->WriteCurveTable();
    const std::vector<VRow> rows = Rows(HEADER);
    EXPECT_EQ(Ids(rows), std::vector<std::wstring>{L"1"});
    EXPECT_EQ(processor->leftOutCurves, std::set<std::int64_t>{2});
    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"curve_0.jpg", L"curvestable.csv"}));
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
}

TEST_F(SdmiCurveTable, CurveOfBrokenMarksIsLoggedAndSkipped)
{
    for (const double start : {3000.0, 9000.0})
    {
        VSyntheticCurve curve;
        curve.start = start;
        test.ride.AddCurve(curve);
    }
    // The third curve's first circular mark moved behind its second one.
    Make(
        [](VDataSet& data)
        {
            VCurve& third = data.GetCurveList(PRM_CURVE_MARKS).GetItem(2);
            const VCurveMark second = third.GetPlanMarks().at(2);
            third.SetPlanMark(1, {second.index + 40, third.GetPlanMarks().at(1).value});
        });
    const VLogCapture log;
    processor->WriteCurveTable();
    const std::vector<VRow> rows = Rows(HEADER);
    EXPECT_EQ(Ids(rows), (std::vector<std::wstring>{L"1", L"2", L"4"}));
    EXPECT_TRUE(log.Has(LogLevelError, L"Кривая №3 имеет неверный порядок меток"));
    // Refused, not left out: the element file still counts it.
    EXPECT_TRUE(processor->leftOutCurves.empty());
    EXPECT_EQ(processor->stagedFiles,
              (std::vector<std::wstring>{L"curve_0.jpg", L"curve_1.jpg", L"curve_3.jpg", L"curvestable.csv"}));
}

TEST_F(SdmiCurveTable, CurveBeyondThePassportIsLoggedAndSkipped)
{
    // The passport ends at 6000 m: the middle of the left curve lies beyond it.
    Make(
        [](VDataSet& data)
        {
            data.GetAprinfo().absCoordEnd = 6000;
            data.MarkChanged(PRM_APRINFO);
        });
    const VLogCapture log;
    processor->WriteCurveTable();
    EXPECT_EQ(Ids(Rows(HEADER)), std::vector<std::wstring>{L"1"});
    EXPECT_TRUE(log.Has(LogLevelError, L"Кривая №2 лежит за пределами границ пути"));
    EXPECT_TRUE(processor->leftOutCurves.empty());
    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"curve_0.jpg", L"curvestable.csv"}));
}

// A PNG picture of a red square.
std::vector<std::uint8_t> RedPng()
{
    RegisterPictureHandlers();
    wxImage image(40, 30);
    image.SetRGB(wxRect(0, 0, 40, 30), 200, 30, 30);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::vector<std::uint8_t> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The tree with a picture entry more: the tree takes pictures only from the stored form, as the repair program's
// tree comes back from the ride.
void AddPicture(VTagTree& tree, const std::wstring& key, const std::vector<std::uint8_t>& png)
{
    std::vector<std::uint8_t> bytes(tree.GetBlockFormSize());
    const std::uint64_t count = tree.WriteBlockForm(bytes);
    VBytes entry;
    entry.Utf8(WStringToUtf8(key))
        .Add<std::uint32_t>(0xABECAE06)
        .Add<std::int32_t>(0)
        .Add<float>(0)
        .Add<std::int32_t>(6);
    entry.Utf8("image/png").Time({2025, 5, 3, 14, 9, 30, 0, 0});
    entry.Add<std::uint32_t>(0xABECAE05).Add<std::uint32_t>(static_cast<std::uint32_t>(png.size()));
    entry.bytes.insert(entry.bytes.end(), png.begin(), png.end());
    bytes.insert(bytes.end(), entry.bytes.begin(), entry.bytes.end());
    ASSERT_TRUE(tree.ReadBlockForm(bytes, count + 1));
}

class SdmiRepairCurveTable : public SdmiCurveTable
{
protected:
    // Stores the repair estimate in the ride, opens it for the export and loads the estimate as the part does.
    void MakeWithEstimate(const std::function<void(VTagTree&)>& fill)
    {
        test.Write(
            [&](VDataSet& data)
            {
                fill(data.GetRepairEstimation().tree);
                data.MarkChanged(PRM_REPAIR_ESTIMATION);
            });
        processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
        ASSERT_TRUE(processor->dataSet->Load(PRM_REPAIR_ESTIMATION))
            << WStringToUtf8(processor->dataSet->GetLastError());
    }

    static const std::wstring& RepairCell(const VRow& row, const std::wstring& column)
    {
        static const VRow header = Split(REPAIR_HEADER);
        const auto found = std::find(header.begin(), header.end(), column);
        return row.at(static_cast<std::size_t>(found - header.begin()));
    }
};

TEST_F(SdmiRepairCurveTable, RowsCopiedFromTheRepairEstimate)
{
    MakeWithEstimate(
        [](VTagTree& tree)
        {
            tree.SetInt(L"ctrfpo.curvestable.recCount", 3);
            tree.SetString(L"ctrfpo.curvestable.0.Direction", L"10101");
            tree.SetString(L"ctrfpo.curvestable.0.way", L"2");
            tree.SetString(L"ctrfpo.curvestable.0.Way", L"не тот ключ");
            tree.SetInt(L"ctrfpo.curvestable.0.id", 7);
            tree.SetString(L"ctrfpo.curvestable.0.Rix", L"правая");
            tree.SetInt(L"ctrfpo.curvestable.0.km_beg", 102);
            tree.SetDouble(L"ctrfpo.curvestable.0.m_beg", 12.6);
            tree.SetDouble(L"ctrfpo.curvestable.0.NUCHM", 7.4);
            tree.SetDouble(L"ctrfpo.curvestable.0.Rmin", 612.34);
            tree.SetDouble(L"ctrfpo.curvestable.0.danp_pass", 0.034);
            tree.SetDouble(L"ctrfpo.curvestable.0.Panp", 0.456);
            tree.SetDouble(L"ctrfpo.curvestable.0.Pint", 1.26);
            tree.SetInt(L"ctrfpo.curvestable.0.Sdlt", 2);
            tree.SetInt(L"ctrfpo.curvestable.0.Vpz_pass", 120);
            tree.SetInt(L"ctrfpo.curvestable.0.VkrPass", 95);
            tree.SetInt(L"ctrfpo.curvestable.0.VAM", -1);
            tree.SetString(L"ctrfpo.curvestable.0.Date", L"01.01.2000");
            tree.SetInt(L"ctrfpo.curvestable.0.HasAdj", 1);
            tree.SetDouble(L"ctrfpo.curvestable.0.LIz0", 3);
            // The second record has no picture, its Rmin is a text and its id is missing.
            tree.SetString(L"ctrfpo.curvestable.1.Rmin", L"612.3");
            tree.SetDouble(L"ctrfpo.curvestable.1.Rmax", 700.06);
            AddPicture(tree, L"ctrfpo.curvestable.0.image", RedPng());
            // The third one's picture does not decode.
            AddPicture(tree, L"ctrfpo.curvestable.2.image", {1, 2, 3});
        });
    const VLogCapture log;
    processor->WriteCurveTableFpo();
    const std::vector<VRow> rows = Rows(REPAIR_HEADER);
    ASSERT_EQ(rows.size(), 3u);

    const VRow& first = rows[0];
    EXPECT_EQ(RepairCell(first, L"Direction"), L"10101");
    EXPECT_EQ(RepairCell(first, L"Way"), L"2");
    EXPECT_EQ(RepairCell(first, L"id"), L"7");
    // Named by the record, whatever its id.
    EXPECT_EQ(RepairCell(first, L"image"), L"curve_0.jpg");
    EXPECT_EQ(RepairCell(first, L"Rix"), L"правая");
    EXPECT_EQ(RepairCell(first, L"km_beg"), L"102");
    EXPECT_EQ(RepairCell(first, L"m_beg"), L"13");
    EXPECT_EQ(RepairCell(first, L"NUCHM"), L"7");
    EXPECT_EQ(RepairCell(first, L"Rmin"), L"612.3");
    EXPECT_EQ(RepairCell(first, L"danp_pass"), L"0.03");
    EXPECT_EQ(RepairCell(first, L"Panp"), L"0.46");
    EXPECT_EQ(RepairCell(first, L"Pint"), L"1.3");
    EXPECT_EQ(RepairCell(first, L"Sdlt"), L"2");
    EXPECT_EQ(RepairCell(first, L"Vpz_pass"), L"120");
    EXPECT_EQ(RepairCell(first, L"VkrPass"), L"95");
    EXPECT_EQ(RepairCell(first, L"VAM"), L"-1");
    // The ride's own date, not the stored one.
    EXPECT_EQ(RepairCell(first, L"Date"), L"14.05.2025");
    // Read as a text, the stored flag gives nothing.
    EXPECT_EQ(RepairCell(first, L"HasAdj"), L"");
    EXPECT_EQ(RepairCell(first, L"LIz0"), L"3.0");
    // Fields the record lacks.
    EXPECT_EQ(RepairCell(first, L"km_end"), L"0");
    EXPECT_EQ(RepairCell(first, L"m_end"), L"0");
    EXPECT_EQ(RepairCell(first, L"Psi"), L"0.00");
    EXPECT_EQ(RepairCell(first, L"Hmax"), L"0.0");

    const VRow& second = rows[1];
    EXPECT_EQ(RepairCell(second, L"image"), L"");
    EXPECT_EQ(RepairCell(second, L"id"), L"0");
    EXPECT_EQ(RepairCell(second, L"Direction"), L"");
    EXPECT_EQ(RepairCell(second, L"Rmin"), L"0.0");
    EXPECT_EQ(RepairCell(second, L"Rmax"), L"700.1");
    EXPECT_EQ(RepairCell(second, L"Date"), L"14.05.2025");
    EXPECT_TRUE(log.Has(LogLevelError, L"Отсутствует графическое изображение карточки кривой ФПО №1"));
    // No row names a picture that the packet lacks.
    EXPECT_EQ(RepairCell(rows[2], L"image"), L"");
    EXPECT_TRUE(log.Has(LogLevelError, L"СДМИ: не удалось прочитать изображение curve_2.jpg"));

    EXPECT_EQ(processor->stagedFiles, (std::vector<std::wstring>{L"curve_0.jpg", L"curvestable.csv"}));
    EXPECT_TRUE(IsJpeg(processor->stagingFolder + L"curve_0.jpg"));
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles().front();
    EXPECT_EQ(file.fileName, L"curvestable.csv");
    EXPECT_EQ(file.objectDescription, L"Информация о кривой");
    EXPECT_EQ(file.objectName, L"curvestable");
    // Every column at its header place, the picture with its description.
    EXPECT_EQ(ColumnNames(file), Split(REPAIR_HEADER));
    EXPECT_EQ(Description(file, L"image"), L"Ссылка на графическое изображение карточки кривой");
    EXPECT_EQ(Description(file, L"Way"), L"Путь");
    EXPECT_EQ(Description(file, L"Panp"), L"Pанп");
    EXPECT_EQ(Description(file, L"Pint"), L"");
    EXPECT_EQ(Description(file, L"VAP"), L"V+03");
    EXPECT_EQ(Description(file, L"DataType"), L"");
}

TEST_F(SdmiRepairCurveTable, EstimateWithoutCurveRecordsGivesTheHeaderOnly)
{
    MakeWithEstimate([](VTagTree& tree) { tree.SetInt(L"repair.start.km", 102); });
    processor->WriteCurveTableFpo();
    EXPECT_TRUE(Rows(REPAIR_HEADER).empty());
    EXPECT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"curvestable.csv"});
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    EXPECT_EQ(processor->context.GetFiles().front().columns.size(), 69u);
}

TEST_F(SdmiCurveTable, FileThatCannotBeCreated)
{
    Make();
    struct Case
    {
        std::string name;
        void (VSDMI_Processor::*write)();
        std::wstring details;
    };
    const std::vector<Case> cases{
        {"curves", &VSDMI_Processor::WriteCurveTable, L"Не удалось создать файл curvestable.csv"},
        {"after repair", &VSDMI_Processor::WriteCurveTableFpo, L"Не удалось создать файл curvestable.csv (ФПО)"},
    };
    processor->stagingFolder = test.Staging() + L"missing/";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            (processor.get()->*c.write)();
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), L"Ошибка");
            EXPECT_EQ(e.GetDetails(), c.details);
        }
        EXPECT_TRUE(processor->stagedFiles.empty());
        EXPECT_TRUE(processor->context.GetFiles().empty());
        EXPECT_FALSE(std::filesystem::exists(platform::ToPath(processor->stagingFolder)));
    }
}

} // namespace
