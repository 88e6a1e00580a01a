// The named statements of the graphs on the suite's database with the test passport: way 1 of direction 12345,
// absolute coordinates 1000 * km + m up to km 5, which is 1099 m long.

#include "grlib/providers/NamedQueries.h"

#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <cmath>
#include <vector>

namespace
{

// Every statement of the table.
const std::vector<std::wstring> Keys = {
    L"COORDINATES", L"COORDINATES_OLD", L"KM", L"SPEEDS_PASS", L"SPEEDS_TRUCK", L"SPEEDS_SAPSAN", L"SPEEDS_STRIZ",
    L"SPEEDS_LASTOCHKA", L"SPEEDS_ALLEGRO", L"SPEEDS_ALLEGRO15", L"SPEEDS_NEXP", L"SPEED_SECTIONS", L"TMP_SPEEDS",
    L"TEST_RUN", L"OVERSTEP_RESTRICTIONS_PK", L"REPAIR_SECTION", L"REPAIR_SPEED_SECTIONS", L"REPAIR_PROFILE_MARKS",
    L"REPAIRS", L"DISTANTION_SECTIONS", L"PDB_SECTIONS", L"STATION_SECTIONS", L"PEREGON_SECTIONS",
    L"BRIDGE_SECTIONS", L"TUNNEL_SECTIONS", L"SWITCHES", L"SWITCHES_MARKS", L"CHAMFERED_JOINTS",
    L"INSULATED_JOINTS", L"CROSSINGS", L"NON_STD_KM", L"LONG_RAILS_LEFT", L"LONG_RAILS_RIGHT", L"NORMA_WIDTH",
    L"NORMA_LEVEL", L"CROSSTIE_TYPE", L"RAIL_TYPE", L"BRACE_TYPE", L"BOLTSLOT", L"STRAIGHT_SIDE", L"LINECLASS",
    L"CHECK_SECTIONS", L"CHECK_SECTIONS_WIDTH", L"CHECK_SECTIONS_LEVEL", L"SSSP_KM", L"SSSP_PK", L"SSSP_HS_KM",
    L"SSSP_HS_PK", L"Co_KM", L"Co_PK", L"SSKO_WIDTH", L"SSKO_PIT_LEFT", L"SSKO_PIT_RIGHT", L"SSKO_LEVEL",
    L"SSKO_RICH_LEFT", L"SSKO_RICH_RIGHT", L"CURVES", L"CURVES_LVL", L"RADIUS", L"RADIUS_LVL", L"APR_CURVE",
    L"APR_LEVEL", L"APR_WIDTH", L"PASSPORT_WEAR", L"CLASSIFICATION", L"EKASUI_PLAN", L"EKASUI_LEVEL", L"CURVES_WIDTH_WEAR_SECTION",
    L"APR_ZLINE_PLAN", L"APR_ZLINE_LEVEL", L"APR_ZLINE_PLAN_NEW", L"APR_ZLINE_LEVEL_NEW", L"RADIUS_GORS", L"CURVE_SECTION_GORS", L"LEVEL_GORS", L"MEASURED_CURVE", L"REFERENCE_CURVE",
    L"MEASURED_LEVEL", L"REFERENCE_LEVEL", L"MARKERS", L"REFERENCE_MARKERS", L"PROFILE_OBJECTS",
    L"STATION_AXIS_DISTANCES", L"STATION_PROFILE_HEADER"};

// The statements of the station ride tables take a station ride.
bool IsStationStatement(const std::wstring& key)
{
    // Filled passes the answer to TrailIdSelect, which for true looks the ride up in stw_trail. A
    // new statement on station rides has to be added here as well as to Keys, or its ride is
    // looked up as an ordinary one.
    return key == L"STATION_AXIS_DISTANCES" || key == L"STATION_PROFILE_HEADER";
}

// Runs named statements the way a graph does. GetNamedQuery returns a text whose option
// placeholders are already bound as parameters, Filled pastes the ride's own values into what is
// left, and Run executes text and parameters together in a read-only transaction. Tests then
// compare rows by column number, so a changed column order in a statement breaks them even if the
// values are right.
class NamedQueries : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        // The options are one shared instance, so a value set by an earlier test would otherwise
        // still be bound into this test's statements.
        VCalcOptions::Instance().SetDefaults();
    }

    // The default range 0 to 20000 takes in the whole test way, which runs from 1001 to 12599 m.
    VNamedQuery Filled(const std::wstring& key, double startAbs = 0, double endAbs = 20000)
    {
        VNamedQuery query = GetNamedQuery(key);
        // A reference, so that each replacement below changes the query to be returned; its
        // parameters stay as they were bound.
        std::wstring& text = query.text;
        text = ReplacePlaceholder(text, L"WAY_ID", WayIdSubselect(L"12345", L"1"));
        text = ReplacePlaceholder(text, L"TRAIL_DATE", L"2024-03-01");
        // The coordinate is pasted as a decimal number with six places, for example 7199.000000.
        text = ReplacePlaceholder(text, L"START_ABS", std::to_wstring(startAbs));
        text = ReplacePlaceholder(text, L"END_ABS", std::to_wstring(endAbs));
        // The parentheses turn the select into a single value that can stand inside an expression.
        text = ReplacePlaceholder(text, L"TRAIL_ID",
                                  L"(" + TrailIdSelect(IsStationStatement(key), L"ride.s4f") + L")");
        text = ReplacePlaceholder(text, L"REPAIR_ID", L"1");
        return query;
    }

    // As the graphs run a statement: a query only, in a read-only transaction.
    VIBDataHandlerParameter Run(const VNamedQuery& query)
    {
        VIBDataHandlerParameter rows;
        VIBTransaction transaction;
        db.StartReadOnlyTransaction(transaction);
        // Declared after the transaction and so destroyed before it, on a normal return and on an
        // exception alike.
        VIBTransactionGuard exit(db, transaction);
        // The parameters belong to the question marks in the text by position, so the two have to
        // come from the same query.
        db.SelectReadOnly(transaction, query.text, query.params, rows);
        return rows;
    }

    struct Point
    {
        double x;
        std::wstring label;
        int flags;
    };
    // Column 0 is the coordinate; label and flags default to columns 2 and 3. Rows keep the
    // statement's order, on which the tests that index neighbouring rows depend.
    std::vector<Point> Points(const std::wstring& key, std::size_t labelColumn = 2, std::size_t flagsColumn = 3)
    {
        const VIBDataHandlerParameter rows = Run(Filled(key));
        std::vector<Point> points;
        for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
            points.push_back({ReadDouble(rows, i, 0), ReadText(rows, i, labelColumn), ReadInt(rows, i, flagsColumn)});
        return points;
    }
};

// Proves that each text is accepted by the database with all placeholders filled. The rows are not
// looked at, so a statement that finds nothing passes too.
TEST_F(NamedQueries, EveryStatementRunsOnTheSuiteDatabase)
{
    for (const std::wstring& key : Keys)
    {
        SCOPED_TRACE(WStringToString(key));
        const std::wstring text = GetNamedQuery(key).text;
        // A fatal check: an empty text ends the whole test at this key, and the keys after it are
        // not tried.
        ASSERT_FALSE(text.empty());
        // Looks at the text before Filled, since binding the options is the work of GetNamedQuery.
        EXPECT_EQ(text.find(L"%INSTRUCTION%"), std::wstring::npos);
        EXPECT_NO_THROW(Run(Filled(key)));
    }
}

// An unknown key gives an empty text and no exception, so a misspelt key, even one differing in
// letter case alone, shows up just as an empty statement.
TEST_F(NamedQueries, UnknownKeysAnswerEmptyAndKeysCompareExactly)
{
    EXPECT_EQ(GetNamedQuery(L"NO_SUCH_STATEMENT").text, L"");
    EXPECT_EQ(GetNamedQuery(L"switches").text, L"");
    EXPECT_EQ(GetNamedQuery(L"CO_KM").text, L"");
    EXPECT_NE(GetNamedQuery(L"Co_KM").text, L"");
}

// An option becomes a question mark in the text plus an entry in the parameters. The test checks
// both halves and then lets the database evaluate the comparison.
TEST_F(NamedQueries, OptionPlaceholdersAreBoundToTheSelectedValues)
{
    VDetectOptions& options = VDetectOptions::Instance();
    struct Case
    {
        std::wstring instruction;
        // The statement's choice of the instruction, 0 for ЦДИ-436/р.
        std::int64_t chosen;
    };
    for (const Case& c : {Case{L"ЦДИ-436/р", 0}, Case{L"ЦП-617", 1}})
    {
        SCOPED_TRACE(WStringToString(c.instruction));
        ASSERT_TRUE(options.GetVar(L"INSTRUCTION").SetValue(c.instruction));
        // Fetched after the option is set, because the value is bound at this call.
        const VNamedQuery query = GetNamedQuery(L"SPEED_SECTIONS");
        // The cast is as long as the value: varchar(9) for ЦДИ-436/р and varchar(6) for ЦП-617.
        // The literal on the right belongs to the statement and is the same in both cases.
        const std::wstring compared =
            L"iif(cast(? as varchar(" + std::to_wstring(c.instruction.size()) + L"))='ЦДИ-436/р', 0, 1)";
        EXPECT_NE(query.text.find(compared), std::wstring::npos) << WStringToString(query.text);
        ASSERT_EQ(query.params.size(), 1u);
        EXPECT_EQ(query.params[0].GetText(std::locale::classic()), c.instruction);
        EXPECT_NO_THROW(Run(Filled(L"SPEED_SECTIONS")));
        // The bound value compares as the pasted text did.
        const VIBDataHandlerParameter rows =
            Run(BindOptionPlaceholders(L"select iif('%INSTRUCTION%'='ЦДИ-436/р', 0, 1) from rdb$database"));
        // rdb$database has exactly one row, so the select gives a single answer: 0 if the bound
        // value equals the literal, otherwise 1.
        EXPECT_EQ(ReadInt(rows, 0, 0), c.chosen);
    }
    // SetUp above resets the calculation options but not these, so the test puts them back itself.
    options.SetDefaults();
}

// The value holds a quote, a semicolon and a comment mark, each of which would change the
// statement if it were pasted in. Bound as a parameter, it has to come back from the database
// character for character.
TEST_F(NamedQueries, AnOptionValueWithAQuoteIsOneTextAndChangesNothing)
{
    VOptionVar& address = VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS");
    ASSERT_TRUE(address.SetValue(L"o'neil'; delete from adm_way; --"));
    // In the text, as a literal, bare, in another letter case, beside a placeholder of the ride.
    const VNamedQuery query = BindOptionPlaceholders(
        L"select '%PPR_SERVER_ADDRESS%' as label, %ppr_server_address% as short_label, '%TRAIL_DATE%' as label_x,"
        L" (select count(*) from adm_way) as y from rdb$database");
    // The value is already held in the query, so the option can be restored before the checks, and
    // a failing one does not leave it set.
    VCalcOptions::Instance().SetDefaults();
    // Two occurrences make two parameters, whether quoted or bare and in either letter case.
    // TRAIL_DATE is no option and gets none.
    EXPECT_EQ(query.params.size(), 2u);
    // No piece of the value may be left in the text.
    EXPECT_EQ(query.text.find(L"neil"), std::wstring::npos);
    const VIBDataHandlerParameter rows = Run(query);
    ASSERT_EQ(rows.GetRowCount(), 1u);
    EXPECT_EQ(ReadText(rows, 0, 0), L"o'neil'; delete from adm_way; --");
    EXPECT_EQ(ReadText(rows, 0, 1), L"o'neil'; delete from adm_way; --");
    // A placeholder of the ride passes through the binding unchanged, to be filled later by
    // ReplacePlaceholder.
    EXPECT_EQ(ReadText(rows, 0, 2), L"%TRAIL_DATE%");
    EXPECT_GT(ReadInt(rows, 0, 3), 0) << "the ways are still there";
}

TEST_F(NamedQueries, RidePlaceholdersIgnoreLetterCaseAndTextsStayLiterals)
{
    // Just the name between percent signs is replaced; the quotes around it belong to the
    // statement and remain.
    EXPECT_EQ(ReplacePlaceholder(L"a='%trail_date%' and b='%Trail_Date%'", L"TRAIL_DATE", L"2024-03-01"),
              L"a='2024-03-01' and b='2024-03-01'");
    // A quote inside the file name is doubled, which keeps it within the SQL literal.
    EXPECT_EQ(TrailIdSelect(true, L"o'neil.s4f"), L"select id from stw_trail where filename='o''neil.s4f'");
    // A direction code with a quote finds no way instead of changing the statement.
    const VIBDataHandlerParameter rows =
        Run({L"select count(*) from adm_way where id=" + WayIdSubselect(L"12345' or ''='", L"1"), {}});
    // The whole code is compared as one text and matches no direction. The subselect is then null,
    // and a comparison with null selects no row.
    EXPECT_EQ(ReadInt(rows, 0, 0), 0);
}

TEST_F(NamedQueries, CoordinatesGiveKilometresAndPicketsEveryHundredMetres)
{
    const std::vector<Point> points = Points(L"COORDINATES");
    ASSERT_FALSE(points.empty());
    // Kilometre 2 (2000 .. 3000, way metres from 0): its row, then pickets every 100 m from its start + 1 m,
    // the tenth moved to the kilometre's end.
    std::size_t km2 = 0;
    // Both conditions are needed, as picket 2 of a kilometre carries the label 2 as well; flags 1
    // marks a kilometre row and 2 a picket.
    while (km2 < points.size() && !(points[km2].flags == 1 && points[km2].label == L"2"))
        ++km2;
    // Also covers a search that found nothing, since km2 then equals the size; it keeps the
    // indexes below within the rows.
    ASSERT_LT(km2 + 10, points.size());
    EXPECT_DOUBLE_EQ(points[km2].x, 2000);
    for (int pk = 1; pk <= 10; ++pk)
    {
        SCOPED_TRACE(pk);
        EXPECT_EQ(points[km2 + pk].flags, 2);
        EXPECT_EQ(points[km2 + pk].label, std::to_wstring(pk));
        // Picket 1 stands at 2101 and picket 9 at 2901. The tenth would fall on 3001, a metre past
        // the kilometre, and is drawn back to 3000.
        EXPECT_DOUBLE_EQ(points[km2 + pk].x, pk == 10 ? 3000 : 2001 + 100 * pk);
    }
    // Kilometre 5 is 1099 m long (5000 .. 6099): the tenth picket at 6001, the eleventh within 50 m of the
    // kilometre's end moved onto it.
    std::size_t km5 = 0;
    while (km5 < points.size() && !(points[km5].flags == 1 && points[km5].label == L"5"))
        ++km5;
    ASSERT_LT(km5 + 12, points.size());
    EXPECT_DOUBLE_EQ(points[km5 + 10].x, 6001);
    EXPECT_EQ(points[km5 + 11].label, L"11");
    // By the step of 100 m this picket would stand at 6101, two metres beyond the kilometre's end.
    EXPECT_DOUBLE_EQ(points[km5 + 11].x, 6099);
    // The next kilometre starts at the same 6099, and its row has to follow the last picket of the
    // one before.
    EXPECT_EQ(points[km5 + 12].flags, 1);
    EXPECT_DOUBLE_EQ(points[km5 + 12].x, 6099);
}

TEST_F(NamedQueries, KilometreLabelsJoinThePreviousNumber)
{
    const std::vector<Point> points = Points(L"KM");
    ASSERT_GE(points.size(), 2u);
    // The row at 2000 m stands where kilometre 1 ends and kilometre 2 begins, and names both.
    EXPECT_EQ(points[1].label, L"1/2");
    EXPECT_EQ(points[1].flags, 101);
    EXPECT_DOUBLE_EQ(points[1].x, 2000);
}

TEST_F(NamedQueries, SwitchesReachAlongTheirDirection)
{
    // Adds a second switch facing the other way beside the one in the passport, so that both signs
    // of the reach appear in one result.
    Exec("insert into tpl_switch (tpl_switch_period_id, km, m, num, enu_cross_mark_id, enu_side_id, "
         "enu_switch_dir_id) values (1, 8, 400, '5', 1, -1, -1)");
    const VIBDataHandlerParameter rows = Run(Filled(L"SWITCHES"));
    // Removed straight after the read and before the checks, because a failing ASSERT leaves the
    // test at once and the row would stay for the tests that follow.
    Exec("delete from tpl_switch where num='5'");
    ASSERT_EQ(rows.GetRowCount(), 2u);
    // Kilometre 5 is 99 m longer than the others.
    EXPECT_DOUBLE_EQ(ReadDouble(rows, 0, 0), 7199);
    // The reach is signed: 30 m ahead for one direction and -30 m for the other, in the row of the
    // added switch.
    EXPECT_DOUBLE_EQ(ReadDouble(rows, 0, 2), 30);
    EXPECT_EQ(ReadText(rows, 0, 4), L"Стр. 3 1/11");
    EXPECT_EQ(ReadText(rows, 0, 6), L"3");
    EXPECT_DOUBLE_EQ(ReadDouble(rows, 1, 2), -30);
}

// An object exactly on the start or the end of the ride is left out, which the second query shows
// by using two objects' own coordinates as its limits.
TEST_F(NamedQueries, ProfileObjectsLieStrictlyInsideTheRide)
{
    // The switch at 7199, the station axis at 7599, the crossing's middle at 9209.
    const VNamedQuery all = Filled(L"PROFILE_OBJECTS", 0, 20000);
    const VIBDataHandlerParameter rows = Run(all);
    std::vector<double> xs;
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        xs.push_back(ReadDouble(rows, i, 0));
    // Exact comparison of doubles works here because the coordinates are whole metres.
    EXPECT_NE(std::find(xs.begin(), xs.end(), 7199.0), xs.end());
    EXPECT_NE(std::find(xs.begin(), xs.end(), 7599.0), xs.end());
    EXPECT_NE(std::find(xs.begin(), xs.end(), 9209.0), xs.end());
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        if (ReadDouble(rows, i, 0) == 7199.0)
        {
            EXPECT_EQ(ReadText(rows, i, 4), L"3;пк 61+0");
            EXPECT_EQ(ReadInt(rows, i, 6), 1);
        }

    // The switch lies on the start and the station axis on the end, so the open range between them
    // is empty; with either limit included a row would appear.
    const VIBDataHandlerParameter from = Run(Filled(L"PROFILE_OBJECTS", 7199, 7599));
    EXPECT_EQ(from.GetRowCount(), 0u);
}

} // namespace

namespace
{

// Six statements have to give the same four corner points. The curve's radius of 500 is drawn as
// 100, and its level is 100 too, so one diagram serves both plan and level.
TEST_F(NamedQueries, ZeroLinesAndCurvePointsDrawTheCurveOfKilometreTen)
{
    // The passport's curve on km 10 (10199 .. 10699): transitions of 100 m, radius 500 to the right, level 100.
    struct Case
    {
        std::wstring key;
        std::vector<std::pair<double, double>> points;
    };
    // The corners follow from the transitions: 10199 + 100 = 10299, where the full value is
    // reached, and 10699 - 100 = 10599, where it starts to fall.
    const std::vector<std::pair<double, double>> diagram = {{10199, 0}, {10299, 100}, {10599, 100}, {10699, 0}};
    const std::vector<Case> cases = {{L"APR_ZLINE_PLAN", diagram},     {L"APR_ZLINE_PLAN_NEW", diagram},
                                     {L"APR_ZLINE_LEVEL", diagram},    {L"APR_ZLINE_LEVEL_NEW", diagram},
                                     {L"EKASUI_PLAN", diagram},        {L"EKASUI_LEVEL", diagram}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.key));
        const VIBDataHandlerParameter rows = Run(Filled(c.key));
        std::vector<std::pair<double, double>> points;
        for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
            points.emplace_back(ReadDouble(rows, i, 0), ReadDouble(rows, i, 1));
        // Equality of the vectors checks the number of points and their order as well as the
        // values.
        EXPECT_EQ(points, c.points);
    }
}

} // namespace

namespace
{

// Each norm gives four points: 1 and 2 at its start, with the gauge before and after, and 3 and 4
// at its end likewise. Together they draw vertical steps.
TEST_F(NamedQueries, GaugeDiagramFollowsTheNormsAndTheCurve)
{
    // Gauge norms of 1530 over 3000 .. 3500 and 3500 .. 4000; the curve over 10199 .. 10699 with its part of
    // gauge 1530 over 10299 .. 10599; the way from 1001 to 12599.
    const VIBDataHandlerParameter rows = Run(Filled(L"APR_WIDTH"));
    std::vector<std::tuple<double, std::wstring, double>> points;
    // The label is placed before the gauge in the tuple, so that points at one coordinate sort by
    // label.
    for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        points.emplace_back(ReadDouble(rows, i, 0), ReadText(rows, i, 2), ReadDouble(rows, i, 1));
    // Several points share a coordinate, so both sides are compared in sorted order; the order of
    // the statement's rows is not checked.
    std::sort(points.begin(), points.end());
    // At 3000 the gauge steps from 1520 to 1530 and at 4000 back again. At 3500 one norm ends and
    // the next begins, which gives four points, all 1530 because both sides have the same gauge.
    // Inside the curve the gauge changes at 10299 and 10599, the limits of its 1530 part.
    const std::vector<std::tuple<double, std::wstring, double>> expected = {
        {1001, L"НП", 1520},  {3000, L"1", 1520},    {3000, L"2", 1530},   {3500, L"1", 1530},
        {3500, L"2", 1530},   {3500, L"3", 1530},    {3500, L"4", 1530},   {4000, L"3", 1530},
        {4000, L"4", 1520},   {10199, L"Н", 1520},   {10299, L"НК", 1530}, {10599, L"КК", 1530},
        {10699, L"К", 1520},  {12599, L"КП", 1520}};
    EXPECT_EQ(points, expected);
}

} // namespace
