// The parameters of the report and export templates on a suite database with the test passport (way 1 from km 1 m 1
// to km 12 m 500, kilometre 5 1099 m long): the rides reach the templates' SQL by their ids, a name with a quote
// included; the ways of the rides with their extent today, one row for a way the passport does not know; the
// kilometres of one ride's range.

#include "uilib/reports/ReportSelectionParameters.h"

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"

#include "baselib/folders/tests/TempFolder.h"
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VExportOptions.h"
#include "calclib/reports/VXMLReportBuilder.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBField.h"

#include <boost/make_shared.hpp>

#include <cstdint>
#include <vector>

namespace
{
class RideParameters : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        Exec("UPDATE OR INSERT INTO adm_direction (id, code, name) VALUES (901, '23456', 'Москва - О''Хара') "
             "MATCHING (id)");
        Exec("UPDATE OR INSERT INTO adm_way (id, adm_direction_id, code) VALUES (901, 901, '2') MATCHING (id)");
        Exec("DELETE FROM msr_trail");
        VBuildReportOptions::Instance().SetDefaults();
    }

    std::int64_t AddRide(const std::string& name, int way, double startAbs, double endAbs)
    {
        Exec("INSERT INTO msr_trail (adm_way_id, filename, start_abs, end_abs) VALUES (" + std::to_string(way) + ", '" +
             Quoted(name) + "', " + std::to_string(startAbs) + ", " + std::to_string(endAbs) + ")");
        const VIBDataHandlerParameter rows = Query(L"select max(id) from msr_trail");
        return rows.GetField(0, 0).GetInt();
    }

    static std::string Quoted(const std::string& text)
    {
        std::string quoted;
        for (const char c : text)
            quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted;
    }

    VIBDataHandlerParameter Query(const std::wstring& sql)
    {
        VIBDataHandlerParameter rows;
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        db.ExecuteQueryW(transaction, sql, rows);
        db.Commit(transaction);
        return rows;
    }

    boost::shared_ptr<VIBDatabase> Database()
    {
        return boost::shared_ptr<VIBDatabase>(&db, [](VIBDatabase*) {});
    }

    TempFolder folder;
};
} // namespace

// The fixed parameters of a report form reach a template: the rides by id (the one with a quote in its name among
// them), the tree's query of the sections as SQL, the texts as texts.
TEST_F(RideParameters, ReportTemplatesSelectTheChosenRidesByTheirIds)
{
    const std::int64_t quoted = AddRide("O'Hara 'x'.c4f", 1, 1000, 2000);
    AddRide("other.c4f", 1, 1000, 2000);
    const std::int64_t third = AddRide("third.c4f", 901, 1000, 2000);

    const std::string path = folder
                                 .Write("rides.xml", R"xml(<root><report name="Поездки" short_name="rides">
  <query sql="select t.filename from msr_trail t where t.id in (%SQL_TRAILS%) order by t.filename">
    <ride>%FILENAME%</ride></query>
  <query sql="select count(*) as n from (%SQL_WAY_SECTIONS%)"><sections>%N%</sections></query>
  <part>[%PART_NUMBER%]</part><description>%WAY_SECTIONS_DESCRIPTION%</description>
  <query sql="select count(*) as n from msr_trail t where t.filename = %WAY_SECTIONS_DESCRIPTION%">
    <named>%N%</named></query>
  <dates>%START_DATE% %END_DATE%</dates>
</report></root>)xml")
                                 .string();
    VXMLReportBuilder report(false);
    report.LoadTemplate(StringToWString(path));
    ApplyReportParameters(report, ReportFormParameters({quoted, third}, L"select id from adm_way where id in (1, 901)",
                                                       L"O'Hara 'x'.c4f"));
    const std::string document = report.BuildReport(folder.Wide(), L"", Database(), nullptr);

    EXPECT_NE(document.find("<ride>O'Hara 'x'.c4f</ride><ride>third.c4f</ride>"), std::string::npos) << document;
    EXPECT_EQ(document.find("other.c4f"), std::string::npos) << document;
    EXPECT_NE(document.find("<sections>2</sections>"), std::string::npos) << document;
    EXPECT_NE(document.find("<part>[]</part>"), std::string::npos) << document;
    // A text enters the SQL as a literal: the description that is a ride's name finds that ride.
    EXPECT_NE(document.find("<named>1</named>"), std::string::npos) << document;
    EXPECT_NE(document.find("<dates>1970-01-01 9999-12-31</dates>"), std::string::npos) << document;
}

// The ways of the selected rides, each once, with the way's extent valid today and its absolute ends; a way the
// passport does not know still gives its row, with empty values.
TEST_F(RideParameters, ExportSectionsAreTheWaysOfTheRides)
{
    const std::vector<std::int64_t> ids = {AddRide("a.c4f", 1, 1500, 2500), AddRide("b.c4f", 1, 3000, 4000),
                                           AddRide("c.c4f", 901, 0, 10)};
    AddRide("not selected.c4f", 1, 0, 10);
    const VIBDataHandlerParameter rows = Query(L"select * from (" + ExportWaySectionsSql(ids) + L") order by 1");
    ASSERT_EQ(rows.GetRowCount(), 2u);
    ASSERT_EQ(rows.GetColumnCount(), 7u);
    const std::vector<std::wstring> columns = {L"adm_way_id", L"start_km",  L"start_m", L"end_km",
                                               L"end_m",      L"start_abs", L"end_abs"};
    for (const std::wstring& column : columns)
        EXPECT_TRUE(rows.HasColumn(column)) << column;
    EXPECT_EQ(rows.GetField(0, L"adm_way_id").GetInt(), 1);
    EXPECT_EQ(rows.GetField(0, L"start_km").GetInt(), 1);
    EXPECT_DOUBLE_EQ(rows.GetField(0, L"start_m").GetDouble(), 1.0);
    EXPECT_EQ(rows.GetField(0, L"end_km").GetInt(), 12);
    EXPECT_DOUBLE_EQ(rows.GetField(0, L"end_m").GetDouble(), 500.0);
    EXPECT_EQ(rows.GetField(0, L"start_abs").GetInt(), 1001);
    EXPECT_EQ(rows.GetField(0, L"end_abs").GetInt(), 12599);
    EXPECT_EQ(rows.GetField(1, L"adm_way_id").GetInt(), 901);
    for (size_t column = 1; column < columns.size(); ++column)
        EXPECT_TRUE(rows.GetField(1, columns[column]).IsNull()) << WStringToString(columns[column]);
}

// The kilometres of the way that overlap the ride's absolute range, and the sections of one of them; the database
// refuses the kilometre question for two rides.
TEST_F(RideParameters, KilometrePartsOfOneRide)
{
    const std::int64_t ride = AddRide("a.c4f", 1, 3500, 5500);
    const VIBDataHandlerParameter parts = Query(KilometrePartsSql({ride}));
    ASSERT_EQ(parts.GetRowCount(), 3u);
    const std::vector<VKilometrePart> expected = {{3, 3000, 4000}, {4, 4000, 5000}, {5, 5000, 6099}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ReadInt(parts, i, 0), expected[i].km);
        EXPECT_DOUBLE_EQ(ReadDouble(parts, i, 1), expected[i].startAbs);
        EXPECT_DOUBLE_EQ(ReadDouble(parts, i, 2), expected[i].endAbs);
    }

    const VIBDataHandlerParameter sections = Query(KilometreWaySectionsSql({ride}, {5, 5000, 6099.5}));
    ASSERT_EQ(sections.GetRowCount(), 1u);
    EXPECT_EQ(sections.GetField(0, L"adm_way_id").GetInt(), 1);
    EXPECT_EQ(sections.GetField(0, L"start_km").GetInt(), 5);
    EXPECT_EQ(sections.GetField(0, L"end_km").GetInt(), 6);
    EXPECT_DOUBLE_EQ(sections.GetField(0, L"start_m").GetDouble(), 0);
    EXPECT_DOUBLE_EQ(sections.GetField(0, L"end_abs").GetDouble(), 6099.5);

    const std::int64_t second = AddRide("b.c4f", 1, 3500, 5500);
    EXPECT_ANY_THROW(Query(KilometrePartsSql({ride, second})));
}

// Exports hand the template every export option after the fixed parameters, which keep their place and kind.
TEST_F(RideParameters, ExportsAddEveryExportOption)
{
    const VExportOptions options;
    const VReportParameters parameters = KilometreExportParameters({7}, L"участок", 2, {4, 4000, 5000}, options);
    ASSERT_EQ(parameters.size(), 6 + options.GetVarCount());
    EXPECT_EQ(parameters[0], (VReportParameter{L"PART_NUMBER", L"2", false}));
    EXPECT_EQ(parameters[1].name, L"SQL_WAY_SECTIONS");
    EXPECT_TRUE(parameters[1].fragment);
    EXPECT_EQ(parameters[3],
              (VReportParameter{L"SQL_TRAILS", L"select t.id from msr_trail t where t.id in (7)", true}));
    for (size_t i = 0; i < options.GetVarCount(); ++i)
        EXPECT_EQ(parameters[6 + i],
                  (VReportParameter{options.GetVarAt(i).GetKey(), options.GetVarAt(i).GetValue(), false}));
    EXPECT_EQ(ExportParameters({7}, L"участок", options)[0].value, L"");
    // Without a ride nothing is selected.
    EXPECT_EQ(Query(SelectedTrailsSql({})).GetRowCount(), 0u);
}
