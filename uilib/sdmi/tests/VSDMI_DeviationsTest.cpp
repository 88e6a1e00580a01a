// deviations.csv of both ГРК parts, kilometers.csv and nullline.csv, written from test-kit rides (evaluated as the
// workstation's re-decoding evaluates them where oversteps matter) and read back cell by cell.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/situation/VSidewayList.h"
#include "uilib/htmlexport/tests/HtmlExportTestSupport.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_Processor.h"
#include "uilib/sdmi/tests/SdmiTestRide.h"

namespace
{

using VCells = std::vector<std::wstring>;

// The lines of a file of the export, each split at ';': CR LF line ends, Windows-1251 without byte-order mark.
std::vector<VCells> ReadCsv(const std::wstring& path)
{
    // Binary mode keeps the carriage returns in the text on each platform; in text mode Windows
    // would drop them and the CR LF check below would fail. The checks are EXPECT because ASSERT
    // returns without a value and does not compile in a function that returns one.
    std::ifstream in(WStringToString(path), std::ios::binary);
    EXPECT_TRUE(in.is_open()) << WStringToUtf8(path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    std::vector<VCells> lines;
    std::size_t from = 0;
    while (from < bytes.size())
    {
        // A last line without CR LF is reported, still split and returned, and then ends the loop
        // through from = bytes.size(). An empty file gives no lines at all, which the callers
        // catch by looking at the number of lines before they index.
        const std::size_t end = bytes.find("\r\n", from);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        const std::string line = bytes.substr(from, end == std::string::npos ? std::string::npos : end - from);
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a line feed without its carriage return";
        VCells cells;
        std::wstringstream text(Cp1251ToWString(line));
        for (std::wstring cell; std::getline(text, cell, L';');)
            cells.push_back(cell);
        // std::getline gives no cell after a final separator: "a;b;" yields a and b. The missing
        // third cell is added here, so that a row whose last column is blank still has its full
        // width. An empty line stays a line of zero cells.
        if (!line.empty() && line.back() == ';')
            cells.emplace_back();
        lines.push_back(cells);
        from = end == std::string::npos ? bytes.size() : end + 2;
    }
    return lines;
}

// Splits expected text like ReadCsv does, but adds no cell after a final ';', so it suits texts
// that end in a name or a value, as the header constants do.
VCells Split(const std::wstring& header)
{
    VCells cells;
    std::wstringstream text(header);
    for (std::wstring cell; std::getline(text, cell, L';');)
        cells.push_back(cell);
    return cells;
}

// 24 names. The row width test, the column enum and the list of descriptions in
// ExpectDeviationsDescribed follow this order, so a new column has to be put into each of them at
// the same place.
const std::wstring DEVIATIONS_HEADER = L"Direction;Way;km;m;dlen;dtype;pdcount;Step;pampl;pspeedogr;pthread;corr;"
                                       L"Type_corr;OBall;norma;ismost;isstr;isstk;iskriv;panp;img;Lat;Lon;Alt";

// Columns of deviations.csv.
enum Column
{
    // Starts at 2 because cells 0 and 1, direction and way, are addressed by number. The others
    // count on from here in header order up to ALT = 23, the last of the 24 cells; a name inserted
    // in the wrong place would shift the checks after it.
    KM = 2,
    M,
    DLEN,
    DTYPE,
    PDCOUNT,
    STEP,
    PAMPL,
    PSPEEDOGR,
    PTHREAD,
    CORR,
    TYPE_CORR,
    OBALL,
    NORMA,
    ISMOST,
    ISSTR,
    ISSTK,
    ISKRIV,
    PANP,
    IMG,
    LAT,
    LON,
    ALT,
};

// Default stream formatting: up to six significant digits and no padding zeros, so 8.0 gives "8"
// and 7.25 gives "7.25". The length column is compared in this form, unlike the amplitude and the
// norm, which have a fixed number of decimals.
std::wstring StreamText(double value)
{
    std::wostringstream text;
    text << value;
    return text.str();
}

// The sign alone decides, so -1 is the left thread, 0 both and 1 the right one. A record with any
// other number still gets a side here, whereas the repair part reports a thread such as 7 as an
// error.
std::wstring SideName(std::int32_t side)
{
    return side < 0 ? L"Левая" : (side == 0 ? L"Обе" : L"Правая");
}

// Writes into the one shared options object, so the value outlives the test body; the fixture
// restores the defaults before and after each test to keep the tests independent of their order.
void SetExportOption(const wchar_t* key, const wchar_t* value)
{
    VExportOptions::Instance().GetVar(key).SetValue(value);
}

// Common course of the tests: add defects to the ride, write the file (evaluated or plain), change
// the stored file through Change or EditOversteps, then open a processor on it and read back what
// it staged. The steps talk to each other through the file on disk alone, so a change has to be
// saved before Open.
class SdmiDeviations : public testing::Test
{
protected:
    // Runs before the test body, so a test can still add defects of its own to the ride, provided
    // it does so before the file is written.
    void SetUp() override
    {
        VExportOptions::Instance().SetDefaults();
        // Widenings of 14 mm, each one overstep of type 1, none on a curve or a side-track place.
        for (const double at : WIDENINGS)
            test.ride.AddDefect({PRM_WIDTH, at, 8, 14});
    }
    void TearDown() override { VExportOptions::Instance().SetDefaults(); }

    // The ride file changed and saved as a program saves it.
    void Change(const std::function<void(VDataSet&)>& change)
    {
        // A fresh data set for each change: it opens the stored file, loads the parameters that
        // the changes touch and saves at the end. The callback has to mark what it changed. A
        // failing ASSERT leaves just this helper; the test body goes on and fails further down.
        VDataSet data;
        ASSERT_TRUE(data.Open(test.Path(), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        ASSERT_TRUE(data.Load(PRM_APRINFO));
        ASSERT_TRUE(data.Load(PRM_OVRS3));
        change(data);
        ASSERT_TRUE(data.Save(L"")) << WStringToUtf8(data.GetLastError());
    }

    // The ride evaluated, with its track distance, then the change.
    void WriteEvaluated(const std::function<void(VDataSet&)>& change = {})
    {
        // The file has to be written and evaluated before Change can open it. The single distance,
        // named 12, covers the whole length of the ride, which is what gives each kilometre the
        // same distance in kilometers.csv. The caller's change comes last and so sees the
        // evaluated ride with its distance set.
        WriteEvaluatedRide(test.File(), test.ride);
        Change(
            [&](VDataSet& data)
            {
                SetDistances(data, {{L"12", 0, test.ride.GetLength()}});
                if (change)
                    change(data);
            });
    }

    // The stored oversteps of the evaluated ride changed as the correction dialog changes them.
    void EditOversteps(const std::function<void(VOverstepCorrectionList&)>& edit)
    {
        // Needs an evaluated file, since the edit works on the oversteps stored there. The list is
        // edited in place, and the parameter is marked afterwards for the save that Change does
        // when this lambda returns.
        Change(
            [&](VDataSet& data)
            {
                edit(data.GetOverstepCorrectionList());
                data.MarkChanged(PRM_OVRS3);
            });
    }

    // The processor as the part procedure has it, with the parameter loaded that it loads before the writer.
    std::unique_ptr<VSDMI_Processor> Open(std::int32_t code)
    {
        // Call it after the last change to the ride file. The code is PRM_OVRS3 for the deviations
        // and the kilometre scores, PRM_REPAIR_ESTIMATION for the repair part and PRM_ABS_COORD
        // for the zero lines. The load is checked with EXPECT because the function returns a
        // value.
        auto processor = std::make_unique<VSDMI_Processor>(test.Path(), test.Output());
        processor->stagingFolder = test.Staging();
        EXPECT_TRUE(processor->dataSet->Load(code)) << WStringToUtf8(processor->dataSet->GetLastError());
        return processor;
    }

    // The name is appended directly, so the staging folder has to end with its separator.
    std::vector<VCells> Read(const std::wstring& name) const { return ReadCsv(test.Staging() + name); }

    // Distances from the start of the ride in metres. Km 100 starts at 0 and km 104 is 1100 m
    // long, so 1500, 2500 and 3500 lie at metre 500 of km 101, 102 and 103, while 5500, 7500 and
    // 8500 lie at metre 400 of km 105, 107 and 108: 5500 - 5100 = 400. One widening per kilometre
    // lets the tests find a row by its kilometre.
    static constexpr double WIDENINGS[] = {1500, 2500, 3500, 5500, 7500, 8500};
    SdmiTestRide test;
};

// The current widening record whose range holds the coordinate.
VOverstepAnalysisPtr WideningAt(const VOverstepCorrectionList& list, double x)
{
    // Number in row 0 means the current version; a record superseded by a correction has another
    // number and is passed over. Both ends of the range count as inside. Once a record has been
    // given a type code other than 1 it is no longer found here, so a test that needs it again has
    // to keep the pointer.
    for (const VOverstepAnalysisPtr& record : list.GetEntries())
        if (record->GetNumberInRow() == 0 && record->GetTypeCode() == 1 && record->GetStart() <= x &&
            x <= record->GetEnd())
            return record;
    // The failure is recorded without stopping the test, and an empty record is returned instead
    // of a null pointer because the callers dereference the result at once.
    ADD_FAILURE() << "no widening at " << x;
    return VOverstepAnalysisPtr(new VOverstepAnalysis());
}

// The rows of deviations.csv at the kilometre with the name.
std::vector<VCells> RowsOf(const std::vector<VCells>& lines, std::int32_t km, const std::wstring& name)
{
    // Starts behind the header line and skips lines too short to have a type cell, so a malformed
    // line shows up as a missing row and not as an access past its end. The order of the file is
    // kept.
    std::vector<VCells> rows;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i].size() > DTYPE && lines[i][KM] == std::to_wstring(km) && lines[i][DTYPE] == name)
            rows.push_back(lines[i]);
    return rows;
}

// Shared by both ГРК parts, which have to stage the same single file with the same description. It
// expects a processor that has written exactly once; a second write would add to the staged files
// and fail the first check.
void ExpectDeviationsDescribed(const VSDMI_Processor& processor)
{
    ASSERT_EQ(processor.stagedFiles, std::vector<std::wstring>{L"deviations.csv"});
    ASSERT_EQ(processor.context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor.context.GetFiles().front();
    EXPECT_EQ(file.fileName, L"deviations.csv");
    EXPECT_EQ(file.objectDescription, L"Отступления ГРК");
    EXPECT_EQ(file.objectName, L"deviations");
    const VCells names = Split(DEVIATIONS_HEADER);
    ASSERT_EQ(file.columns.size(), names.size());
    // Paired by index with the names of the header, so the two lists have to stay equally long and
    // in the same order. The size check above covers the file's columns against the names.
    const VCells descriptions{L"Направление/Станция",
                              L"Номер пути",
                              L"Километр",
                              L"Метр",
                              L"Длина",
                              L"Неисправность",
                              L"Количество",
                              L"Степень",
                              L"Амплитуда",
                              L"Ограничение скорости",
                              L"Нить",
                              L"Причина корректировки",
                              L"",
                              L"Балл по отступлению",
                              L"Нормативное значение",
                              L"1, если расположен на мосту",
                              L"1, если расположен на стрелке",
                              L"1, если расположен в зоне изостыка",
                              L"1, если расположен на кривой",
                              L"Динамическое ускорение",
                              L"",
                              L"Широта",
                              L"Долгота",
                              L"Высота"};
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(file.columns[i].name, names[i]);
        EXPECT_EQ(file.columns[i].description, descriptions[i]);
    }
}

} // namespace

// Takes the expected cells from the records of the processor's own data set, so the test checks
// the choice of column and the formatting, not the evaluation's numbers. The position is the
// exception: it is compared with the place where the widening was put.
TEST_F(SdmiDeviations, EveryWideningOfTheEvaluationIsARowAtItsMiddle)
{
    WriteEvaluated();
    auto processor = Open(PRM_OVRS3);
    processor->WriteDeviationsCsv();
    const std::vector<VCells> lines = Read(L"deviations.csv");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Split(DEVIATIONS_HEADER));
    // Width of each data row. The cells below are reached by fixed index, so a shorter row would
    // otherwise be read past its end.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 24u) << i;

    VDataSet& data = *processor->dataSet;
    for (const double at : WIDENINGS)
    {
        SCOPED_TRACE(at);
        const VOverstepAnalysis& record = *WideningAt(data.GetOverstepCorrectionList(), at);
        // Turns the distance into kilometre and metre, for example 1500 into km 101, metre 500 and
        // 5500 into km 105, metre 400. The row is looked up by that kilometre, and exactly one has
        // to be there.
        const VWayCoord place = data.GetAprinfo().GetWayCoord(at);
        const std::vector<VCells> rows = RowsOf(lines, place.km, L"Уш");
        ASSERT_EQ(rows.size(), 1u);
        const VCells& row = rows.front();
        EXPECT_EQ(row[0], data.GetDirectionCodeText());
        EXPECT_EQ(row[1], data.GetWayName());
        // The middle of an 8 m bump centred at the place.
        EXPECT_NEAR(std::stod(row[M]), place.m, 3);
        // Three number formats meet in one row: the length as a plain stream writes it, the
        // amplitude with one decimal and the norm with two.
        EXPECT_EQ(row[DLEN], StreamText(record.GetLength()));
        EXPECT_EQ(row[PDCOUNT], std::to_wstring(record.GetAmount()));
        EXPECT_EQ(row[STEP], record.GetDegreeText());
        EXPECT_FALSE(row[STEP].empty());
        EXPECT_EQ(row[PAMPL], FormatSdmi("%.1f", record.GetValue()));
        // Without a restriction the cell holds the placeholder "-/-" instead of a formatted pair
        // of speeds.
        EXPECT_EQ(row[PSPEEDOGR],
                  record.HasRestriction() ? FormatSpeedsForExport(record.GetRestrictionSpeeds()) : L"-/-");
        EXPECT_EQ(row[PTHREAD], SideName(record.GetSide()));
        EXPECT_EQ(row[CORR], L"");
        EXPECT_EQ(row[TYPE_CORR], L"");
        EXPECT_EQ(row[OBALL], record.GetPenaltyText());
        EXPECT_EQ(row[NORMA], FormatSdmi("%.2f", record.GetNorma()));
        EXPECT_EQ(row[ISMOST], L"0");
        EXPECT_EQ(row[ISSTR], L"0");
        EXPECT_EQ(row[ISKRIV], L"0");
        EXPECT_EQ(row[PANP], L"");
        EXPECT_EQ(row[IMG], L"");
        // The test kit's ride runs near 56° N, 37.5° E.
        EXPECT_EQ(row[LAT].rfind(L"55.9", 0), 0u) << WStringToUtf8(row[LAT]);
        EXPECT_EQ(row[LON].rfind(L"37.", 0), 0u) << WStringToUtf8(row[LON]);
    }
    ExpectDeviationsDescribed(*processor);
}

// Each flag is tested with a row that has it and a row that lacks it. The curve flag comes from
// the place of the overstep in the passport, the bridge and joint flags from bits stored in the
// record itself.
TEST_F(SdmiDeviations, PlaceFlagsOfCurvesBridgesAndInsulatedJoints)
{
    // In the circle of the right curve (2060-2360 m), whose plan zero line the passport gets as a circular part.
    test.ride.AddDefect({PRM_WIDTH, 2200, 8, 14});
    WriteEvaluated(
        [](VDataSet& data)
        {
            // The one record replaces the whole plan list, so the circle from 2060 to 2360 m is
            // the only curve the passport offers: it holds the widening at 2200 m and leaves out
            // the one at 2500 m of the same kilometre.
            VAprinfoZLRecord circle;
            circle.base = 2060;
            circle.end = 2360;
            circle.zlType = 3;
            VAprinfoParameter<VAprinfoZLRecord>& plan = data.GetAprinfo().crvPassport.zlPlanList;
            plan.Clear();
            plan.Add(circle);
            data.MarkChanged(PRM_APRINFO);
        });
    // The kind word marks a bridge by bit 24, an insulated joint's zone by bit 25; the type stays 1.
    EditOversteps(
        [](VOverstepCorrectionList& list)
        {
            // The shift binds tighter than the "or": 1 | 1u << 24 is 16777217, which is type 1
            // with the bridge bit. As the type code stays 1, the rows keep the name "Уш" and are
            // still found by it below.
            WideningAt(list, 3500)->SetType(1 | 1u << 24);
            WideningAt(list, 5500)->SetType(1 | 1u << 25);
        });
    auto processor = Open(PRM_OVRS3);
    processor->WriteDeviationsCsv();
    const std::vector<VCells> lines = Read(L"deviations.csv");
    // Km 102 has two widenings here, at metres 200 and 500. The map sorts them by metre, so
    // begin() is the one in the circle and rbegin() the one behind it, whatever their order in the
    // file.
    std::map<double, VCells> byMetre;
    for (const VCells& row : RowsOf(lines, 102, L"Уш"))
        byMetre[std::stod(row[M])] = row;
    ASSERT_EQ(byMetre.size(), 2u);
    EXPECT_NEAR(byMetre.begin()->first, 200, 3);
    EXPECT_EQ(byMetre.begin()->second[ISKRIV], L"1");
    EXPECT_EQ(byMetre.rbegin()->second[ISKRIV], L"0");
    struct Case
    {
        std::int32_t km;
        const wchar_t* bridge;
        const wchar_t* joint;
    };
    // Km 103 has the bridge bit, km 105 the joint bit and km 107 neither, which shows that one bit
    // does not set the other flag.
    for (const Case& c : std::vector<Case>{{103, L"1", L"0"}, {105, L"0", L"1"}, {107, L"0", L"0"}})
    {
        SCOPED_TRACE(c.km);
        const std::vector<VCells> rows = RowsOf(lines, c.km, L"Уш");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][ISMOST], c.bridge);
        EXPECT_EQ(rows[0][ISSTK], c.joint);
    }
}

// Runs the same edited file through three pairs of options. The first option decides whether type
// 53 is written, the second whether the two gap types get a fixed score; type 88 is missing and
// type 90 present in each run.
TEST_F(SdmiDeviations, TypesOutsideTheSetsOrTheFilterAndTheForcedGapScore)
{
    // The widenings become oversteps of other types: 53 (main set, not in the filter), 88 (in the filter, in no
    // set), 21 and 22 gaps with and without a restriction, 90 the profile one with a name of its own.
    WriteEvaluated();
    EditOversteps(
        [](VOverstepCorrectionList& list)
        {
            WideningAt(list, 1500)->SetType(53);
            WideningAt(list, 2500)->SetType(88);
            // The pointer is kept because WideningAt looks for type code 1 and would not find this
            // record again after SetType.
            const VOverstepAnalysisPtr restricting = WideningAt(list, 3500);
            restricting->SetType(22);
            restricting->SetRestrictionSpeeds(VSpeeds(25, 25));
            const VOverstepAnalysisPtr free = WideningAt(list, 5500);
            free->SetType(21);
            // A default VSpeeds takes away the restriction that the widening may have got from the
            // evaluation. This gap is also excluded, so it shows that the forced score reaches an
            // excluded overstep as well.
            free->SetRestrictionSpeeds(VSpeeds());
            free->Exclude(L"Сбой аппаратуры");
            WideningAt(list, 7500)->SetType(90);
        });
    struct Case
    {
        const wchar_t* ignore;
        const wchar_t* force;
        bool withW10;
        bool forced;
    };
    for (const Case& c :
         std::vector<Case>{{L"Да", L"Да", false, true}, {L"Нет", L"Да", true, true}, {L"Да", L"Нет", false, false}})
    {
        SCOPED_TRACE(WStringToUtf8(std::wstring(c.ignore) + L"/" + c.force));
        SetExportOption(L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI", c.ignore);
        SetExportOption(L"SDMI_DEVIATIONS_FORCE_BALL_FOR_ZAZOR_25_30", c.force);
        // A new processor per run, opened after the options are set, starts with an empty list of
        // staged files. The file written by the run before is replaced and read again.
        auto processor = Open(PRM_OVRS3);
        processor->WriteDeviationsCsv();
        const std::vector<VCells> lines = Read(L"deviations.csv");
        EXPECT_EQ(RowsOf(lines, 101, L"Ш10").size(), c.withW10 ? 1u : 0u);
        // Guards the next check: with an empty short name the search would find no rows for a
        // trivial reason and prove nothing about type 88.
        ASSERT_FALSE(GetOverstepTypeShortName(88).empty());
        EXPECT_TRUE(RowsOf(lines, 102, GetOverstepTypeShortName(88)).empty());
        EXPECT_EQ(RowsOf(lines, 107, L"ДН проф").size(), 1u);

        const VOverstepCorrectionList& list = processor->dataSet->GetOverstepCorrectionList();
        const std::vector<VCells> restricting = RowsOf(lines, 103, L"Заз.пр");
        const std::vector<VCells> free = RowsOf(lines, 105, L"Заз.лв");
        ASSERT_EQ(restricting.size(), 1u);
        ASSERT_EQ(free.size(), 1u);
        // The restriction decides the forced score: the gap with the speeds of 25 gets 50 points,
        // the one without a restriction gets 20, both with "?" as the type of correction.
        EXPECT_NE(restricting[0][PSPEEDOGR], L"-/-");
        EXPECT_EQ(free[0][PSPEEDOGR], L"-/-");
        // corr keeps the reason whatever the option.
        EXPECT_EQ(free[0][CORR], L"Сбой аппаратуры");
        if (c.forced)
        {
            EXPECT_EQ(restricting[0][TYPE_CORR], L"?");
            EXPECT_EQ(restricting[0][OBALL], L"50");
            EXPECT_EQ(free[0][TYPE_CORR], L"?");
            EXPECT_EQ(free[0][OBALL], L"20");
        }
        else
        {
            EXPECT_EQ(restricting[0][TYPE_CORR], L"");
            // Found by type code, as WideningAt sees nothing but type 1. Without the forced score
            // the cell is the record's own penalty text, as for other oversteps.
            for (const VOverstepAnalysisPtr& record : list.GetEntries())
                if (record->GetTypeCode() == 22)
                {
                    EXPECT_EQ(restricting[0][OBALL], record->GetPenaltyText());
                }
            EXPECT_EQ(free[0][TYPE_CORR], L"У");
            EXPECT_EQ(free[0][OBALL], L"");
        }
    }
}

// Distinguishes three ways in which an overstep loses its effect. A plain exclusion stays as a row
// with its reason, a deletion has no row at all, and a switch correction leaves one row for its
// current version. It also checks which comment texts mark a switch.
TEST_F(SdmiDeviations, ExcludedDeletedAndSupersededOversteps)
{
    WriteEvaluated();
    EditOversteps(
        [](VOverstepCorrectionList& list)
        {
            WideningAt(list, 1500)->Exclude(L"Ошибка привязки");
            // A deletion keeps the measured record behind an excluded current version of kind 1; "стрелка"
            // (kind 4) the same with its kind.
            std::wstring message;
            // The arguments differ in the kind alone, 1 for the deletion and 4 for the switch. An
            // ASSERT that fails here leaves just the lambda, not the test.
            ASSERT_EQ(list.ApplyCorrection(*WideningAt(list, 2500), 1, 1, 0, message), L"");
            ASSERT_EQ(list.ApplyCorrection(*WideningAt(list, 3500), 4, 1, 0, message), L"");
            // The two comments differ by what follows "стр.": the bare mark sets the switch flag,
            // "стр. 12" does not.
            WideningAt(list, 5500)->SetComment(L"стр.");
            WideningAt(list, 7500)->SetComment(L"стр. 12");
        });
    auto processor = Open(PRM_OVRS3);
    // Each of the two corrections has to leave one superseded record in the stored file. Without
    // this count the missing row of km 102 could also mean that nothing had been saved.
    std::size_t superseded = 0;
    for (const VOverstepAnalysisPtr& record : processor->dataSet->GetOverstepCorrectionList().GetEntries())
        superseded += record->GetNumberInRow() != 0 ? 1 : 0;
    ASSERT_EQ(superseded, 2u);
    processor->WriteDeviationsCsv();
    const std::vector<VCells> lines = Read(L"deviations.csv");

    const std::vector<VCells> excluded = RowsOf(lines, 101, L"Уш");
    ASSERT_EQ(excluded.size(), 1u);
    EXPECT_EQ(excluded[0][CORR], L"Ошибка привязки");
    EXPECT_EQ(excluded[0][TYPE_CORR], L"У");
    // An excluded overstep keeps its row but loses degree and score, so it cannot be counted by a
    // reader of the file.
    EXPECT_EQ(excluded[0][STEP], L"");
    EXPECT_EQ(excluded[0][OBALL], L"");

    // Neither the excluded current version nor the measured record behind it may appear.
    EXPECT_TRUE(RowsOf(lines, 102, L"Уш").empty());
    // Only the current version of the switch correction, excluded.
    const std::vector<VCells> onSwitch = RowsOf(lines, 103, L"Уш");
    ASSERT_EQ(onSwitch.size(), 1u);
    EXPECT_FALSE(onSwitch[0][CORR].empty());

    ASSERT_EQ(RowsOf(lines, 105, L"Уш").size(), 1u);
    EXPECT_EQ(RowsOf(lines, 105, L"Уш")[0][ISSTR], L"1");
    ASSERT_EQ(RowsOf(lines, 107, L"Уш").size(), 1u);
    EXPECT_EQ(RowsOf(lines, 107, L"Уш")[0][ISSTR], L"0");
}

// The exit from 7480 to 7520 m encloses the widening at 7500 m, which is 8 m long. The file itself
// stores no exclusion for it: the writer finds the exit and marks the overstep while it writes,
// with "?" where a stored exclusion has "У".
TEST_F(SdmiDeviations, AnOverstepOnASideTrackExitIsWrittenAsExcludedAndStaysSoInTheDataSet)
{
    WriteEvaluated([](VDataSet& data) { data.AddSideway(7480, 7520, SIDEWAY_EXIT); });
    auto processor = Open(PRM_OVRS3);
    // Checked before writing: if the exit had not been noticed on opening, the row below would be
    // an ordinary one.
    ASSERT_TRUE(processor->hasSideways);
    processor->WriteDeviationsCsv();
    const std::vector<VCells> lines = Read(L"deviations.csv");
    const std::vector<VCells> rows = RowsOf(lines, 107, L"Уш");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][CORR], L"Съезд на боковой путь");
    EXPECT_EQ(rows[0][TYPE_CORR], L"?");
    EXPECT_EQ(rows[0][STEP], L"");
    // The widening of km 105 lies outside the exit and has to stay untouched.
    EXPECT_EQ(RowsOf(lines, 105, L"Уш")[0][CORR], L"");
    // The mark is set on the record in the processor's data set and remains there after the
    // writing, so code that uses the same data set later sees the overstep as excluded.
    EXPECT_TRUE(WideningAt(processor->dataSet->GetOverstepCorrectionList(), 7500)->IsExcluded());
}

namespace
{

// A repair estimate record: the fields that the repair program stores for one deviation.
struct VRepairRecord
{
    std::int64_t dcode = 1;
    // Side of the thread: -1 left, 0 both, 1 right. Another number, such as 7, names no side and
    // is used to provoke the error text.
    std::int64_t pthread = 0;
    // When false, only the code, thread, kilometre and type name are stored, and the writer has to
    // fill in the other columns itself.
    bool full = false;
};

// Replaces the whole estimate with the given records, keyed by an index that starts at 0. With
// withCount false the records are there but their number is not, which is a case of its own for
// the writer.
void StoreRepairEstimate(VDataSet& data, const std::vector<VRepairRecord>& records, bool withCount = true)
{
    VTagTree& tree = data.GetRepairEstimation().tree;
    tree.Clear();
    tree.SetInt(L"repair.start.km", 101);
    if (withCount)
        tree.SetInt(L"grkfpo.deviations.recCount", static_cast<std::int64_t>(records.size()));
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        const auto key = [&](const wchar_t* field) { return MakeIndexedKey(L"grkfpo.deviations", i, field); };
        const VRepairRecord& r = records[i];
        tree.SetInt(key(L"dcode"), r.dcode);
        tree.SetInt(key(L"pthread"), r.pthread);
        // The kilometre follows the index, so the first record is on km 101 and the second on km
        // 102; this is how the expected rows can be told apart.
        tree.SetInt(key(L"km"), 101 + static_cast<std::int64_t>(i));
        tree.SetString(key(L"dtype"), L"тип " + std::to_wstring(r.dcode));
        if (!r.full)
            continue;
        tree.SetString(key(L"Direction"), L"10101");
        tree.SetString(key(L"way"), L"1");
        // The values are chosen to show the rounding of the columns: 350.4 becomes 350, 12.4
        // becomes 12, 31.26 becomes 31.3 and 1.5 becomes 1.50.
        tree.SetDouble(key(L"m"), 350.4);
        tree.SetDouble(key(L"dlen"), 12.4);
        tree.SetInt(key(L"pdcount"), 3);
        tree.SetString(key(L"Step"), L"4");
        tree.SetDouble(key(L"pampl"), 31.26);
        tree.SetSpeeds(key(L"pspeedogr"), VSpeeds(60, 50));
        tree.SetString(key(L"corr"), L"Ошибка ПМО");
        tree.SetString(key(L"Type_corr"), L"У");
        tree.SetInt(key(L"OBall"), 0);
        tree.SetDouble(key(L"norma"), 1.5);
        tree.SetInt(key(L"ismost"), 1);
        tree.SetInt(key(L"isstr"), 0);
        tree.SetInt(key(L"isstk"), 1);
        tree.SetInt(key(L"iskriv"), 1);
        // A stored zero, on purpose: it is written as 0.000000, whereas a missing latitude gives a
        // bare 0. The longitude's key is Long although its column is called Lon.
        tree.SetDouble(key(L"Lat"), 0);
        tree.SetDouble(key(L"Long"), 37.5);
        tree.SetDouble(key(L"Alt"), 151.25);
    }
    data.MarkChanged(PRM_REPAIR_ESTIMATION);
}

} // namespace

TEST_F(SdmiDeviations, RepairEstimateRecordsAreCopiedAsStored)
{
    test.Write([](VDataSet& data) { StoreRepairEstimate(data, {{1, -1, true}, {88, 1}, {90, 0}, {53, 0}, {2, 7}}); });
    struct Case
    {
        const wchar_t* ignore;
        std::vector<std::int64_t> codes;
    };
    for (const Case& c : std::vector<Case>{{L"Да", {1, 88, 90, 2}}, {L"Нет", {1, 88, 90, 53, 2}}})
    {
        SCOPED_TRACE(WStringToUtf8(c.ignore));
        SetExportOption(L"SDMI_DEVIATIONS_IGNORE_UNSUPPORTED_BY_SDMI", c.ignore);
        auto processor = Open(PRM_REPAIR_ESTIMATION);
        // Created after Open and anew in each run, so that the error searched for below comes from
        // this run's writing and not from opening the file.
        const VLogCapture log;
        processor->WriteDeviationsCsvFpo();
        const std::vector<VCells> lines = Read(L"deviations.csv");
        ASSERT_EQ(lines.size(), c.codes.size() + 1);
        EXPECT_EQ(lines[0], Split(DEVIATIONS_HEADER));
        EXPECT_EQ(lines[1], (VCells{L"10101", L"1",          L"101",       L"350",       L"12",
                                    L"тип 1", L"3",          L"4",         L"31.3",      VSpeeds(60, 50).ToText(),
                                    L"Левая", L"Ошибка ПМО", L"У",         L"0",         L"1.50",
                                    L"1",     L"0",          L"1",         L"1",         L"",
                                    L"",      L"0.000000",   L"37.500000", L"151.250000"}));
        // Missing fields give the defaults; the positions without a value are 0.
        EXPECT_EQ(lines[2],
                  (VCells{L"",       L"",  L"102", L"0", L"0",    L"тип 88", L"0", L"",  L"0.0", VSpeeds().ToText(),
                          L"Правая", L"",  L"",    L"",  L"0.00", L"0",      L"0", L"0", L"0",   L"",
                          L"",       L"0", L"0",   L"0"}));
        // Type 90 gets its own name even here; the stored text "тип 90" is not used. The other
        // records keep the type name they were stored with.
        EXPECT_EQ(lines[3][DTYPE], L"ДН проф");
        EXPECT_EQ(lines[3][PTHREAD], L"Обе");
        for (std::size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(lines[i + 1][DTYPE], c.codes[i] == 90 ? L"ДН проф" : L"тип " + std::to_wstring(c.codes[i]));
        // A thread that names no side is written all the same.
        EXPECT_EQ(lines.back()[PTHREAD], L"ERROR");
        // The wrong thread of the last record, 7, is reported in the log and does not stop the
        // writing.
        EXPECT_TRUE(log.Has(LogLevelError, L"Ошибочная сторона отступления!"));
        ExpectDeviationsDescribed(*processor);
    }
}

// The one record stored is complete, so its absence from the file is due to the missing count
// alone. The file is still created, staged and described like a full one.
TEST_F(SdmiDeviations, ARepairEstimateWithoutItsRecordCountGivesTheHeaderAlone)
{
    test.Write([](VDataSet& data) { StoreRepairEstimate(data, {{1, 0, true}}, false); });
    auto processor = Open(PRM_REPAIR_ESTIMATION);
    processor->WriteDeviationsCsvFpo();
    const std::vector<VCells> lines = Read(L"deviations.csv");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], Split(DEVIATIONS_HEADER));
    ExpectDeviationsDescribed(*processor);
}

namespace
{

// The header is skipped, and cell 2 is the kilometre. A second row for the same kilometre would
// replace the first, so the caller compares both the number of lines and the number of map entries
// with the ride.
std::map<std::int32_t, VCells> RowsByKm(const std::vector<VCells>& lines)
{
    std::map<std::int32_t, VCells> rows;
    for (std::size_t i = 1; i < lines.size(); ++i)
        rows[std::stoi(lines[i].at(2))] = lines[i];
    return rows;
}

} // namespace

// Writes the scores twice, before and after the oversteps of km 102 are corrected, and compares
// the two files: km 102 has to lose its points, and the other kilometres have to stay as they
// were.
TEST_F(SdmiDeviations, KilometreScoresOfTheEvaluatedRide)
{
    WriteEvaluated();
    std::map<std::int32_t, VCells> before;
    {
        // The block destroys this processor and the data set it holds before EditOversteps opens
        // the same file for writing.
        auto processor = Open(PRM_OVRS3);
        processor->WriteKilometers();
        before = RowsByKm(Read(L"kilometers.csv"));
    }
    // A correction keeps the measured record (number in row -1) as it was, behind the excluded current version:
    // with every overstep of km 102 corrected, nothing of it counts.
    std::size_t corrected = 0;
    EditOversteps(
        [&](VOverstepCorrectionList& list)
        {
            // A copy of the list, since each correction adds a record to the list; running over
            // the original while it grows could invalidate the iterators.
            const std::vector<VOverstepAnalysisPtr> records = list.GetEntries();
            for (const VOverstepAnalysisPtr& record : records)
            {
                if (record->GetWayCoord().km != 102)
                    continue;
                std::wstring message;
                ASSERT_EQ(list.ApplyCorrection(*record, 4, 1, 0, message), L"");
                ++corrected;
            }
        });
    // Without a corrected record the comparison of the two files would be empty of meaning.
    ASSERT_GT(corrected, 0u);
    auto processor = Open(PRM_OVRS3);
    std::size_t superseded = 0;
    for (const VOverstepAnalysisPtr& record : processor->dataSet->GetOverstepCorrectionList().GetEntries())
        superseded += record->GetNumberInRow() != 0 ? 1 : 0;
    // One superseded record per correction, counted in the file as it was read back, proves that
    // the corrections were stored.
    ASSERT_EQ(superseded, corrected);
    processor->WriteKilometers();

    const std::vector<VCells> lines = Read(L"kilometers.csv");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], Split(L"Direction;Way;Km;mn;mk;Npch;Npchu;Npd;Npdb;B_val;ozen;speedogr"));
    const std::map<std::int32_t, VCells> rows = RowsByKm(lines);
    // The two sizes together exclude both a missing and a repeated kilometre: a duplicate would
    // make the map smaller than the number of data lines.
    ASSERT_EQ(lines.size(), test.ride.GetKilometres().size() + 1);
    ASSERT_EQ(rows.size(), test.ride.GetKilometres().size());
    for (const auto& [km, row] : rows)
    {
        SCOPED_TRACE(km);
        ASSERT_EQ(row.size(), 12u);
        EXPECT_EQ(row[0], processor->dataSet->GetDirectionCodeText());
        EXPECT_EQ(row[1], processor->dataSet->GetWayName());
        EXPECT_EQ(row[3], L"0");
        EXPECT_EQ(row[4], km == 104 ? L"1100" : L"1000");
        // The name comes from the distance 12 that WriteEvaluated sets for the whole ride; the
        // three subdivisions below it are not set and appear as 0.
        EXPECT_EQ(row[5], L"Дистанция 12");
        EXPECT_EQ((VCells{row[6], row[7], row[8]}), (VCells{L"0", L"0", L"0"}));
        // The search accepts one of the four grades. An empty cell would also be found, at
        // position 0, which is why the length is checked as well.
        EXPECT_NE(std::wstring(L"НУХО-").find(row[10]), std::wstring::npos);
        EXPECT_EQ(row[10].size(), 1u);
    }
    ASSERT_EQ(before.size(), rows.size());
    // Fixes the starting point: km 102 did have points before the correction, so the 0 afterwards
    // is the effect of the correction.
    EXPECT_EQ(before.at(102)[9], L"200");
    EXPECT_EQ(rows.at(102)[9], L"0");
    EXPECT_EQ(rows.at(102)[10], L"О");
    for (const auto& [km, row] : rows)
        if (km != 102)
        {
            EXPECT_EQ(row, before.at(km));
        }
    // Km 100 has no fault; the widenings at 120 km/h give points and restrict the speed.
    EXPECT_EQ(rows.at(100)[9], L"0");
    EXPECT_EQ(rows.at(100)[10], L"О");
    EXPECT_EQ(rows.at(100)[11], VSpeeds().ToShortText());
    for (const std::int32_t km : {101, 103})
    {
        EXPECT_GT(std::stoi(rows.at(km)[9]), 0) << km;
        EXPECT_EQ(rows.at(km)[10], L"Н") << km;
        EXPECT_EQ(rows.at(km)[11], VSpeeds(80, 80).ToShortText()) << km;
    }

    ASSERT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"kilometers.csv"});
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles().front();
    EXPECT_EQ(file.fileName, L"kilometers.csv");
    EXPECT_EQ(file.objectDescription, L"Балловая оценка");
    EXPECT_EQ(file.objectName, L"kilometers");
    // Order and spelling as in the header line checked above. The names are repeated here because
    // the description comes from the processor's context and not from the file.
    const std::vector<VSDMI_Column> columns{{L"Direction", L"Направление/Станция"},
                                            {L"Way", L"Номер пути"},
                                            {L"Km", L"Километр"},
                                            {L"mn", L"Метр начала"},
                                            {L"mk", L"Метр конца"},
                                            {L"Npch", L"ПЧ"},
                                            {L"Npchu", L"ПЧУ"},
                                            {L"Npd", L"ПД"},
                                            {L"Npdb", L"ПДБ"},
                                            {L"B_val", L"Балловая оценка"},
                                            {L"ozen", L"Качественная оценка"},
                                            {L"speedogr", L"Уст. скорость"}};
    ASSERT_EQ(file.columns.size(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        EXPECT_EQ(file.columns[i].name, columns[i].name);
        EXPECT_EQ(file.columns[i].description, columns[i].description);
    }
}

namespace
{

// A section of a zero line: its range in metres from the start of the ride and the value at each
// end, which differ where the line slopes.
struct VZeroLine
{
    double from;
    double to;
    double valueBase;
    double valueEnd;
};

// Clears the list first, so nothing of the kit's own passport remains, and keeps the given order,
// on which the expected line numbers rest.
void SetZeroLines(VAprinfoParameter<VAprinfoZLRecord>& list, const std::vector<VZeroLine>& lines)
{
    list.Clear();
    for (const VZeroLine& line : lines)
    {
        VAprinfoZLRecord record;
        record.base = line.from;
        record.end = line.to;
        record.value_base = line.valueBase;
        record.value_end = line.valueEnd;
        list.Add(record);
    }
}

// Km 100 to 109 from 0 m, km 104 1100 m long.
void WriteZeroLines(VDataSet& data)
{
    // Six level, two plan and two alignment sections make ten lines behind the header: 1 to 6, 7
    // and 8, 9 and 10. Each section has a value of its own, apart from the first, so a line that
    // comes from the wrong list or place is noticed.
    VAprinfoCurveSet& passport = data.GetAprinfo().crvPassport;
    SetZeroLines(passport.zlLevelList, {{500, 700, 0, 0},
                                        {1000, 1150, 1, 1},
                                        {1150, 1300, 2, 2},
                                        {2350.5, 3099.5, -3.456, 2},
                                        {3010, 3500, 4, 4},
                                        {3600, 3700, 5, 5}});
    SetZeroLines(passport.zlPlanList, {{5400, 5800, 6, 6}, {6000, 6200, 7, 7}});
    SetZeroLines(passport.zlRichList, {{500, 700, 8, 8}, {1100, 1250, 9, 9}});
    data.MarkChanged(PRM_APRINFO);
}

// Cuts out the seven cells from Km_beg to Ntype, indices 2 to 8. Direction and way in front and
// the position behind are checked separately. A missing line makes at() throw instead of reading
// past the end.
VCells ZeroLineHead(const std::vector<VCells>& lines, std::size_t i)
{
    const VCells& line = lines.at(i);
    return VCells(line.begin() + 2, line.begin() + std::min<std::size_t>(line.size(), 9));
}

} // namespace

// No evaluation is needed, as the zero lines come from the stored passport; the plain ride with
// the changed lists is enough.
TEST_F(SdmiDeviations, ZeroLinesOfTheStoredPassportInListOrder)
{
    test.Write(WriteZeroLines);
    auto processor = Open(PRM_ABS_COORD);
    processor->WriteNullLine();
    const std::vector<VCells> lines = Read(L"nullline.csv");
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], Split(L"Direction;Way;Km_beg;M_beg;Km_end;M_end;Val_beg;Val_end;Ntype;Lat;Lon;Alt"));
    // Halves of a metre away from zero.
    EXPECT_EQ(ZeroLineHead(lines, 4), (VCells{L"102", L"351", L"103", L"100", L"-3.46", L"2.00", L"Уровень"}));
    EXPECT_EQ(ZeroLineHead(lines, 7), (VCells{L"105", L"300", L"105", L"700", L"6.00", L"6.00", L"Шаблон"}));
    EXPECT_EQ(ZeroLineHead(lines, 10), (VCells{L"101", L"100", L"101", L"250", L"9.00", L"9.00", L"Рихтовка"}));
    VDataSet& data = *processor->dataSet;
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(lines[i].size(), 12u);
        EXPECT_EQ(lines[i][0], data.GetDirectionCodeText());
        EXPECT_EQ(lines[i][1], data.GetWayName());
        EXPECT_EQ(lines[i][9].rfind(L"55.9", 0), 0u);
        EXPECT_EQ(lines[i][10].rfind(L"37.", 0), 0u);
    }
    const VAprinfo& stored = data.GetFileAprinfo();
    const VGpsRecord gps = data.GetGpsAtCoord(stored.GetAbsCoord(VWayCoord(102, 350.5f)));
    EXPECT_EQ(Split(FormatLatLonAlt(gps, false)), VCells(lines[4].begin() + 9, lines[4].end()));

    ASSERT_EQ(processor->stagedFiles, std::vector<std::wstring>{L"nullline.csv"});
    ASSERT_EQ(processor->context.GetFiles().size(), 1u);
    const VSDMI_FileDescription& file = processor->context.GetFiles().front();
    EXPECT_EQ(file.fileName, L"nullline.csv");
    EXPECT_EQ(file.objectDescription, L"Нулевая линия");
    EXPECT_EQ(file.objectName, L"nullline");
    // The names are compared exactly, and the description has NType where the header line has
    // Ntype.
    const std::vector<VSDMI_Column> columns{{L"Direction", L"Направление/Станция"},
                                            {L"Way", L"Номер пути"},
                                            {L"Km_beg", L"Километр начала участка"},
                                            {L"M_beg", L"Метр начала участка"},
                                            {L"Km_end", L"Километр конца участка"},
                                            {L"M_end", L"Метр конца участка"},
                                            {L"Val_beg", L"Значение нулевой линии в начале участка"},
                                            {L"Val_end", L"Значение нулевой линии в конце участка"},
                                            {L"NType", L"Тип параметра"},
                                            {L"Lat", L"Широта"},
                                            {L"Lon", L"Долгота"},
                                            {L"Alt", L"Высота"}};
    ASSERT_EQ(file.columns.size(), columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i)
    {
        EXPECT_EQ(file.columns[i].name, columns[i].name);
        EXPECT_EQ(file.columns[i].description, columns[i].description);
    }
}

// Uses one processor for two writings, first limited to a repair stretch, then without it, so that
// the effect of the side-track exit can be seen separately.
TEST_F(SdmiDeviations, ZeroLinesOfARepairStretchAndOffSideTracks)
{
    test.Write(
        [](VDataSet& data)
        {
            WriteZeroLines(data);
            data.AddSideway(5500, 5600, SIDEWAY_EXIT);
        });
    auto processor = Open(PRM_ABS_COORD);
    ASSERT_TRUE(processor->hasSideways);
    // Switched on, from km 101, metre 200 to km 103, metre 0, which is 1200 to 3000 m of the ride.
    // The level section from 1000 to 1150 m ends before it, the one from 1150 to 1300 m reaches
    // into it, and the one that starts at 3010 m lies beyond.
    processor->repair = {true, 101, 200, 103, 0};
    processor->WriteNullLine();
    const std::vector<VCells> lines = Read(L"nullline.csv");
    // Level: ending before the stretch, left out; reaching into it, written whole; the first starting beyond it
    // ends the list. Plan: beyond the stretch, the list ends at once. Alignment: from the beginning again.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(ZeroLineHead(lines, 1), (VCells{L"101", L"150", L"101", L"300", L"2.00", L"2.00", L"Уровень"}));
    EXPECT_EQ(ZeroLineHead(lines, 2), (VCells{L"102", L"351", L"103", L"100", L"-3.46", L"2.00", L"Уровень"}));
    EXPECT_EQ(ZeroLineHead(lines, 3), (VCells{L"101", L"100", L"101", L"250", L"9.00", L"9.00", L"Рихтовка"}));

    // Without the stretch: the plan section that holds the exit is left out, the other one written.
    processor->repair.set = false;
    // The same processor writes the same file name again, so its entry from the first writing is
    // taken out before.
    processor->stagedFiles.clear();
    processor->WriteNullLine();
    const std::vector<VCells> all = Read(L"nullline.csv");
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(ZeroLineHead(all, 7), (VCells{L"105", L"900", L"106", L"100", L"7.00", L"7.00", L"Шаблон"}));
    EXPECT_EQ(all[8][8], L"Рихтовка");
}

// Holds the four writers to one rule: when the file cannot be created they throw, and neither the
// list of staged files nor the descriptions mention it, so a later step finds no entry for a file
// that does not exist.
TEST_F(SdmiDeviations, AFileThatCannotBeCreatedEndsThePartWithNothingStaged)
{
    test.Write();
    struct Case
    {
        const char* name;
        std::function<void(VSDMI_Processor&)> write;
        std::wstring details;
    };
    // Both ГРК parts write deviations.csv, so the details of the exception are what tells them
    // apart: the repair part adds "(ФПО)".
    const std::vector<Case> cases{
        {"deviations", [](VSDMI_Processor& p) { p.WriteDeviationsCsv(); }, L"Не удалось создать файл deviations.csv"},
        {"repair", [](VSDMI_Processor& p) { p.WriteDeviationsCsvFpo(); },
         L"Не удалось создать файл deviations.csv (ФПО)"},
        {"kilometres", [](VSDMI_Processor& p) { p.WriteKilometers(); }, L"Не удалось создать файл kilometers.csv"},
        {"zero lines", [](VSDMI_Processor& p) { p.WriteNullLine(); }, L"Не удалось создать файл nullline.csv"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built directly and without loading a parameter, since creating the file is meant to end
        // each writer.
        VSDMI_Processor processor(test.Path(), test.Output());
        // A subfolder that has not been created, so opening a file in it for writing fails.
        processor.stagingFolder = test.Staging() + L"missing/";
        try
        {
            c.write(processor);
            // Reached when the writer returns normally. Without it a writer that ignores the
            // failure would pass, as the checks in the handler would just be skipped.
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), std::wstring(L"Ошибка"));
            EXPECT_EQ(e.GetDetails(), c.details);
        }
        EXPECT_TRUE(processor.stagedFiles.empty());
        EXPECT_TRUE(processor.context.GetFiles().empty());
    }
}
