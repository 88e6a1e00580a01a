/*
 * Builds kilometres with known oversteps, passes them to a VOverstepReportXLSX and reads back the
 * three workbooks it leaves in a scratch folder: oversteps, control sections and kilometres. Most
 * tests keep the report in an inner block, because its destruction writes the files and reading
 * must come after that. Two tests call Write directly to get the error text. The speed columns
 * depend both on the data and on the INSTRUCTION option, which some tests override for a scope.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/strlib/Strings.h"
#include "calclib/kmscore/VKmDataBuild.h"
#include "calclib/kmscore/VOverstepReportXLSX.h"
#include "calclib/kmscore/tests/KmTestSupport.h"
#include "calclib/kmscore/tests/XlsxSheetReader.h"

namespace fs = std::filesystem;

namespace
{
const std::vector<std::string> ControlHeader{
    "№", "Начало км;м", "Конец км;м", "Параметр", "Величина факт/пасп", "Разница", "Результат контроля"};
const std::vector<std::string> KmHeader{"№ км",         "Пров. км", "Длина",       "Баллы (ГРК)", "Баллы (крив.)",
                                        "Баллы (доп.)", "Скорости", "Ограничения", "Оценка",      "Комментарий"};
// The 16 columns that come first in the overstep sheet whatever the ride holds. Speed columns, if
// present, start at index 16, and the four closing columns follow them.
const std::vector<std::string> OverstepHeaderStart{"Код дороги",
                                                   "Код направления",
                                                   "Специализация линии",
                                                   "Класс пути",
                                                   "Дистанция",
                                                   "Дата проверки",
                                                   "№ ПС",
                                                   "№ Пути",
                                                   "Км",
                                                   "м",
                                                   "Тип",
                                                   "Норма",
                                                   "Величина",
                                                   "Длина",
                                                   "Степень",
                                                   "Балл"};

// Takes the first list by value, so the shared header constant is not changed.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Makes a control-section result 100 m long with degree 0 and no points, so it cannot alter the
// score of the km.
boost::shared_ptr<VTestOverstep> Control(std::uint32_t kind, double value, double norm, double from)
{
    auto o = KmOverstep(kind, 0, 0, VSpeeds(), from, from + 100);
    o->value = value;
    o->norma = norm;
    return o;
}

// Gives each test the standard situation and an empty folder of its own, removed again afterwards.
class OverstepReportXlsx : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallKmTestSituation();
        // The test name is part of the path, so tests of this fixture do not share a folder.
        // Leftovers of an aborted run are deleted before the folder is created.
        folder = TemporaryScratchPath("kmscore-xlsx-",
                                      "-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // The "ride" prefix must match the ride name the tests give to the report.
    std::string File(const std::string& suffix) const { return (folder / ("ride" + suffix)).string(); }

    // Km 101, checked over 640 m, with a pit scored 10 points, oversteps excluded for two reasons and three
    // control-section results.
    VKESPKmDataPtr RideKm() const
    {
        // Km 101 starts at coordinate 1000, so a position in the sheets is the coordinate less
        // 1000: 1050 shows as 101;50.
        VKESPKmDataPtr km = MakeKmData(101, 1000, VSituation::Instance(), INSTRUCTION_436);
        for (const VKespParameterPtr& frame : MakeFrames(1000, 1640, 1))
            km->AddFrame(frame);
        // Added before the overstep at 1200 although it lies further on, so the sheet order shows
        // that rows are sorted and not kept in order of arrival.
        auto pit = KmOverstep(5, 2, 10, VSpeeds(), 1500, 1504);
        pit->value = 22;
        pit->length = 4;
        pit->norma = 20;
        pit->AddComment(L"кривая");
        auto close = KmOverstep(13, 2, 0, VSpeeds(), 1200, 1220);
        close->Exclude(L"Близкое к предельному");
        auto dropped = KmOverstep(11, 2, 0, VSpeeds(), 1300, 1310);
        dropped->Exclude(L"Сбой аппаратуры");
        // Excluded too, yet still expected in the control sheet: exclusion does not drop a control
        // result.
        auto mean = Control(29, 1521.5, 1520, 1100);
        mean->Exclude(L"Не оценивается");
        for (const VBasicOverstepPtr& o : std::vector<VBasicOverstepPtr>{pit, close, dropped, Control(44, 2.5, 2, 1050),
                                                                         mean, Control(45, 3, 0, 1300)})
            km->AddOverstep(o);
        return km;
    }

    fs::path folder;
};
} // namespace

TEST_F(OverstepReportXlsx, RideWithOverstepsGivesThreeWorkbooks)
{
    {
        VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"ride");
        report.Put(RideKm());
    }
    // Speed columns appear here because the oversteps carry speeds; compare the header of the
    // empty ride.
    const VSheetRows oversteps = ReadFirstSheet(File("_oversteps.xlsx"));
    EXPECT_EQ(RowCells(oversteps, 0), Concat(OverstepHeaderStart, {"Скор. пасс", "Скор. груз", "Огр. пасс", "Огр. груз",
                                                                   "Радиус", "Уровень", "Стрелка", "Комментарий"}));
    // The pit and the one close to its limit, by coordinate; the one excluded for a failure is left out.
    ASSERT_EQ(oversteps.size(), 3u);
    const std::vector<std::string> close = RowCells(oversteps, 1);
    // Guards the indexing below: the sizes are asserted first so that a short row fails the test
    // instead of being read past its end.
    ASSERT_GE(close.size(), 15u);
    EXPECT_EQ(close[14], ""); // excluded: no degree
    const std::vector<std::string> pit = RowCells(oversteps, 2);
    ASSERT_EQ(pit.size(), 24u);
    EXPECT_EQ(pit[11], "20");
    EXPECT_EQ(pit[12], "22");
    EXPECT_EQ(pit[13], "4");
    EXPECT_EQ(pit[14], "2");
    EXPECT_EQ(pit[15], "10");
    EXPECT_EQ(pit[16], "120");
    EXPECT_EQ(pit[17], "80");
    // The pit was made with an empty VSpeeds, so its restriction shows as a dash.
    EXPECT_EQ(pit[18], "-");
    EXPECT_EQ(pit[23], "кривая");

    const VSheetRows control = ReadFirstSheet(File("_control.xlsx"));
    EXPECT_EQ(RowCells(control, 0), ControlHeader);
    ASSERT_EQ(control.size(), 4u);
    // The difference is relative to the norm: (2.5 - 2) / 2 = 25%.
    EXPECT_EQ(RowCells(control, 1), (std::vector<std::string>{"1", "101;50", "101;150", "СКО шаблон", "2.5/2", "25%"}));
    const std::vector<std::string> mean = RowCells(control, 2);
    ASSERT_GE(mean.size(), 6u);
    EXPECT_EQ(mean[1], "101;100");
    EXPECT_EQ(mean[4], "1521.5/1520");
    // For kind 29 the difference is absolute, 1521.5 - 1520 = 1.5, with no percent sign.
    EXPECT_EQ(mean[5], "1.5");
    // A deviation against a norm of 0 has no percentage.
    const std::vector<std::string> zero = RowCells(control, 3);
    // The row ends with the value cell at index 4.
    EXPECT_EQ(zero.size(), 5u);

    const VSheetRows kms = ReadFirstSheet(File("_km.xlsx"));
    EXPECT_EQ(RowCells(kms, 0), KmHeader);
    const std::vector<std::string> row = RowCells(kms, 1);
    ASSERT_GE(row.size(), 9u);
    EXPECT_EQ(row[0], "101");
    // Frames from 1000 to 1640 give 640 m, shown as 0.64 km here and in metres in the next cell.
    EXPECT_EQ(row[1], "0.64");
    EXPECT_EQ(row[2], "640");
    // The pit alone brings points; the other oversteps were made with 0.
    EXPECT_EQ(row[3], "10");
    EXPECT_EQ(row[4], "0");
    EXPECT_EQ(row[5], "0");
    EXPECT_EQ(row[6], WStringToUtf8(VSpeeds(VSpeed(120), VSpeed(80)).ToShortText()));
    EXPECT_EQ(row[8], "Х");
}

TEST_F(OverstepReportXlsx, EmptyRideGivesHeaderRowsOnly)
{
    {
        // No km is put, and the three files must still appear when the report is destroyed.
        VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"ride");
    }
    const VSheetRows oversteps = ReadFirstSheet(File("_oversteps.xlsx"));
    EXPECT_EQ(oversteps.size(), 1u);
    const std::vector<std::string> header = RowCells(oversteps, 0);
    // Without oversteps there are no speed columns, so the header shrinks from 24 to 20 cells.
    EXPECT_EQ(header, Concat(OverstepHeaderStart, {"Радиус", "Уровень", "Стрелка", "Комментарий"}));
    EXPECT_EQ(header.at(16), "Радиус");
    const VSheetRows control = ReadFirstSheet(File("_control.xlsx"));
    EXPECT_EQ(control.size(), 1u);
    EXPECT_EQ(RowCells(control, 0), ControlHeader);
    const VSheetRows kms = ReadFirstSheet(File("_km.xlsx"));
    EXPECT_EQ(kms.size(), 1u);
    EXPECT_EQ(RowCells(kms, 0), KmHeader);
}

TEST_F(OverstepReportXlsx, AWorkbookThatCannotBeWrittenIsReportedAndTheOthersAreWritten)
{
    // A folder in the way of the overstep workbook.
    fs::create_directories(File("_oversteps.xlsx"));
    // Must exist before the report, whose destructor does the writing and logs the failure.
    VLogCapture log;
    {
        VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"ride");
        report.Put(RideKm());
    }
    bool reported = false;
    for (const std::string& text : log.Texts(LogLevelError))
        reported = reported || text.find("Отчёт об отступлениях") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(RowCells(ReadFirstSheet(File("_control.xlsx")), 0), ControlHeader);
    // The header and the row of the one km.
    EXPECT_EQ(ReadFirstSheet(File("_km.xlsx")).size(), 2u);
}

TEST_F(OverstepReportXlsx, RideNamesCannotLeaveTheFolderNorFormat)
{
    {
        // The separators and dots must not act as a path, while the percent signs have to reach
        // the file names literally.
        VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"../x%s%n/y");
        // Searches the whole path, so the scratch folder itself must not contain two dots in a
        // row.
        EXPECT_EQ(report.GetPath(L"km").find(L".."), std::wstring::npos);
    }
    std::size_t written = 0;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        ++written;
        EXPECT_NE(entry.path().filename().string().find("%s%n"), std::string::npos);
    }
    EXPECT_EQ(written, 3u);
    // Where the files would land if the leading dots were followed.
    EXPECT_FALSE(fs::exists(folder.parent_path() / "x%s%n"));
}

TEST_F(OverstepReportXlsx, RatingLetterFollowsTheInstructionOfTheKm)
{
    // Stays in force to the end of the test, so the report is both built and written under it.
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    {
        VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"ride");
        VKESPKmDataPtr km = MakeKmData(101, 1000, VSituation::Instance(), INSTRUCTION_CP617);
        for (const VKespParameterPtr& frame : MakeFrames(1000, 1999, 1))
            km->AddFrame(frame);
        // 10 points would rate the km "good" by ЦДИ-436/р at 120 km/h; the ЦП-617 counter scores it 10.
        km->AddOverstep(KmOverstep(5, 2, 10, VSpeeds(), 1500, 1504));
        report.Put(km);
    }
    const std::vector<std::string> row = RowCells(ReadFirstSheet(File("_km.xlsx")), 1);
    ASSERT_GE(row.size(), 9u);
    EXPECT_EQ(row[8], "О");
    // The shown speed categories are those of the oversteps; without ЦДИ-436/р category 2 would show too.
    EXPECT_EQ(RowCells(ReadFirstSheet(File("_oversteps.xlsx")), 0).at(16), "Скор. пасс");
}

// The km is made with INSTRUCTION_436 in both runs and just the option changes, so the choice of
// columns follows the option and not the instruction of the km.
TEST_F(OverstepReportXlsx, EmptyFreightSpeedColumnsOnlyOutside436)
{
    const std::string column = WStringToUtf8(L"Скор. " + SpeedCategoryText(EmptyFreightCategory));
    // Each call writes the ride again under the same name, replacing the previous workbooks, and
    // returns the new header.
    const auto header = [&]
    {
        {
            VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"ride");
            VKESPKmDataPtr km = MakeKmData(101, 1000, VSituation::Instance(), INSTRUCTION_436);
            auto pit = KmOverstep(5, 2, 10, VSpeeds(), 1500, 1504);
            // The third speed gives the extra category a value, and the restrictions get the same
            // set.
            pit->speeds = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(60));
            pit->restrictionSpeeds = pit->speeds;
            km->AddOverstep(pit);
            report.Put(km);
        }
        return RowCells(ReadFirstSheet(File("_oversteps.xlsx")), 0);
    };
    const std::vector<std::string> under436 = header();
    EXPECT_EQ(std::count(under436.begin(), under436.end(), column), 0);
    EXPECT_EQ(under436.size(), 24u);
    VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-617");
    const std::vector<std::string> under617 = header();
    EXPECT_EQ(std::count(under617.begin(), under617.end(), column), 1);
    // Two more than the 24 above: a speed and a restriction column for the extra category.
    EXPECT_EQ(under617.size(), 26u);
}

TEST_F(OverstepReportXlsx, RoadCodeComesFromTheRideAprioriData)
{
    VAprinfo passport = KmTestPassport();
    VAprinfoDistRecord distance;
    distance.base = 0;
    // The record spans 0 to 20000, which covers the km at 1000 to 1640.
    distance.end = 20000;
    distance.pchCode = L"12";
    distance.roadCode = 17;
    passport.pchList.Clear();
    passport.pchList.Add(distance);
    // Has to precede RideKm, which takes the current VSituation instance when it builds the km.
    VSituation::Install(passport);
    {
        VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"ride");
        report.Put(RideKm());
        // An empty text means that no workbook failed.
        EXPECT_EQ(report.Write(), L"");
    }
    const VSheetRows oversteps = ReadFirstSheet(File("_oversteps.xlsx"));
    ASSERT_EQ(oversteps.size(), 3u);
    // Starts at 1 to skip the header row.
    for (std::size_t row = 1; row < oversteps.size(); ++row)
    {
        SCOPED_TRACE(row);
        const std::vector<std::string> cells = RowCells(oversteps, row);
        ASSERT_FALSE(cells.empty());
        EXPECT_EQ(cells[0], "17");
    }
}

TEST_F(OverstepReportXlsx, AWorkbookWhoseWritingFailsMidwayIsNotSavedAndItsErrorIsReturned)
{
    // An earlier workbook of the ride stays as it was.
    {
        // Leaves header-only workbooks, so an untouched overstep file can be told by its single
        // row.
        VOverstepReportXLSX earlier(Utf8ToWString(folder.string()), L"ride");
    }
    const auto before = fs::last_write_time(File("_oversteps.xlsx"));
    VKESPKmDataPtr km = RideKm();
    // A comment longer than a cell takes: the row cannot be written.
    for (const VBasicOverstepPtr& o : km->oversteps)
        if (o->GetTypeCode() == 5)
            o->AddComment(std::wstring(40000, L'ж'));
    std::wstring errors;
    {
        VOverstepReportXLSX report(Utf8ToWString(folder.string()), L"ride");
        report.Put(km);
        errors = report.Write();
    }
    EXPECT_NE(errors.find(L"Отчёт об отступлениях"), std::wstring::npos);
    // The failure of one workbook must not be reported for another.
    EXPECT_EQ(errors.find(L"Отчёт по километрам"), std::wstring::npos);
    EXPECT_EQ(ReadFirstSheet(File("_oversteps.xlsx")).size(), 1u);
    EXPECT_EQ(fs::last_write_time(File("_oversteps.xlsx")), before);
    // The unfinished temporary file must be gone as well.
    EXPECT_FALSE(fs::exists(TemporaryPathOf(fs::path(File("_oversteps.xlsx")))));
    // The km workbook was replaced: the earlier one had the header row alone.
    EXPECT_EQ(ReadFirstSheet(File("_km.xlsx")).size(), 2u);
}
