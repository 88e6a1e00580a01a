// Graphs whose points come from SQL in the graph description, built as the graph window builds a drawing, over a
// ride of the test kit and the suite's database with the test passport: a query draws, a statement that would
// change data is refused and logged before it runs, and nothing is changed after the drawing is closed.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <fstream>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VCalcOptions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/drawing/VLayer.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

namespace
{
class QueryGraphs : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        VCalcOptions::SetInitialized();
        database = boost::make_shared<VIBDatabase>();
        Connect(*database);
    }

    // A drawing of one axes with a line graph per data text, built over a ride; the elements of its graph layer.
    std::size_t BuildAndClose(const std::vector<std::string>& dataTypes)
    {
        std::string entries;
        for (const std::string& dataType : dataTypes)
            entries += "<static_graph name=\"Запрос\" type=\"LINE\" data_type=\"" + dataType + "\"/>";
        const auto description = folder.Path() / "graph.xml";
        std::ofstream(description) << "<graphics name=\"Запросы\" aprinfo_source=\"1\"><area name=\"А\"><axes>" +
                                          entries + "</axes></area></graphics>";
        testkit::VSyntheticRide ride;
        ride.SetKilometres(2, {1000});
        const auto path = folder.Path() / "ride.c4f";
        ride.Write(path);
        auto drawing = std::make_unique<VParameterDrawing>();
        drawing->LoadDescription(platform::ToWide(description));
        drawing->SetSelectItemDialog(std::make_shared<VAnsweringSelectItemDialog>());
        drawing->Build({VFileName(platform::ToWide(path))}, database, VWayDescriptor{});
        const std::size_t graphs = drawing->GetLayer(L"Graph")->GetElementCount();
        // Closing the window commits the drawing's transaction.
        drawing.reset();
        return graphs;
    }

    // The temporary speed restrictions and their reasons as another transaction reads them.
    std::string CommittedRestrictions()
    {
        VIBTransaction transaction;
        db.StartTransaction(transaction);
        VIBDataHandlerParameter rows;
        db.ExecuteQuery(transaction,
                        "select (select count(*) from apr_tempspeed), (select sum(speed1) from apr_tempspeed), "
                        "(select count(*) from enu_tempspeed_reason) from rdb$database",
                        rows);
        db.Rollback(transaction);
        return std::to_string(ReadInt(rows, 0, 0)) + "/" + std::to_string(ReadInt(rows, 0, 1)) + "/" +
               std::to_string(ReadInt(rows, 0, 2));
    }

    boost::shared_ptr<VIBDatabase> database;
    TempFolder folder;
};
} // namespace

TEST_F(QueryGraphs, AStatementThatWouldChangeDataIsRefusedAndTheDatabaseStaysAsItWas)
{
    const std::string before = CommittedRestrictions();
    ASSERT_NE(before.rfind("0/", 0), 0u) << "the passport has restrictions to change";
    const std::string selectOnly = "Разрешены только запросы на выборку данных (SELECT). ";
    struct Case
    {
        std::string dataType;
        // The start of the logged error.
        std::string logged;
    };
    const Case cases[] = {
        {"QUERY(update apr_tempspeed set speed1 = 1)", selectOnly + "update apr_tempspeed"},
        {"QUERY(delete from apr_tempspeed)", selectOnly + "delete from apr_tempspeed"},
        {"QUERY(insert into enu_tempspeed_reason (id, name, s_name) values (99, 'x', 'x'))",
         selectOnly + "insert into enu_tempspeed_reason"},
        {"TRAIL_QUERY(execute block as begin delete from apr_tempspeed; end)", selectOnly + "execute block"},
        {"QUERY(select 1 as x, 2 as y from rdb$database; delete from apr_tempspeed)", "Не удалось выполнить запрос."},
        // A block that returns rows is a query by its type; the read-only transaction refuses its change.
        {"QUERY(execute block returns (x integer, y integer) as begin delete from apr_tempspeed; x = 1; y = 1; "
         "suspend; end)",
         "Не удалось получить результаты запроса."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataType);
        VLogCapture log;
        EXPECT_EQ(BuildAndClose({c.dataType}), 0u);
        const auto errors = log.Texts(LogLevelError);
        EXPECT_EQ(std::ranges::count_if(errors, [&](const std::string& text) { return text.rfind(c.logged, 0) == 0; }),
                  1)
            << testing::PrintToString(errors);
        EXPECT_EQ(CommittedRestrictions(), before);
    }
}

TEST_F(QueryGraphs, QueriesStillDrawBesideARefusedStatement)
{
    const std::string before = CommittedRestrictions();
    VLogCapture log;
    EXPECT_EQ(
        BuildAndClose({"QUERY(select start_km * 1000 as x, speed1 as y, speed1 || '' as label from apr_tempspeed)",
                       "QUERY(delete from apr_tempspeed)", "QUERY(SPEED_SECTIONS)"}),
        2u);
    EXPECT_EQ(log.Texts(LogLevelError).size(), 1u);
    EXPECT_EQ(CommittedRestrictions(), before);
}

// A sequence advances outside every transaction, so a read-only one does not stop a query that calls it: such a
// query is refused before it runs, whatever the case of its words, the comments between them and the line breaks
// that end those, while the same words in a text of the result draw. A change the read-only transaction stops
// names the server's reason.
TEST_F(QueryGraphs, AQueryThatWouldAdvanceASequenceIsRefusedAndTheSequenceStays)
{
    VIBTransaction ddl;
    database->StartTransaction(ddl);
    database->ExecuteImmediate(ddl, "create or alter sequence graph_probe start with 0");
    database->Commit(ddl);
    const auto probe = [this]
    {
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        VIBDataHandlerParameter rows;
        database->ExecuteQuery(transaction, "select gen_id(graph_probe, 0) from rdb$database", rows);
        database->Rollback(transaction);
        return ReadInt(rows, 0, 0);
    };
    const std::string selectOnly = "Разрешены только запросы на выборку данных (SELECT). ";
    struct Case
    {
        std::string dataType;
        std::size_t graphs;
        // The start of the logged error and a text it holds; empty when nothing is logged.
        std::string logged;
        std::string holds;
    };
    const Case cases[] = {
        {"QUERY(select gen_id(graph_probe, 1) as x, 1 as y from rdb$database)", 0,
         selectOnly + "select gen_id(graph_probe", ""},
        {"QUERY(SELECT 1 AS X, GEN_ID /* step */ (GRAPH_PROBE, 1) AS Y FROM RDB$DATABASE)", 0, selectOnly + "SELECT 1",
         ""},
        {"QUERY(select next value for graph_probe as x, 1 as y from rdb$database)", 0, selectOnly + "select next value",
         ""},
        // The server ends a line comment at a carriage return (the XML's &#13;) as at a line feed, while a literal
        // and a quoted name run over line breaks and comment marks.
        {"QUERY(select 1 as x -- c&#13;, gen_id(graph_probe, 1) as y from rdb$database)", 0,
         selectOnly + "select 1 as x -- c", ""},
        {"QUERY(select 1 as x -- c&#13;&#10;, gen_id(graph_probe, 1) as y from rdb$database)", 0,
         selectOnly + "select 1 as x -- c", ""},
        {"QUERY(select 'a&#10;-- b' as label, 1 as x, gen_id(graph_probe, 1) as y from rdb$database)", 0,
         selectOnly + "select 'a", ""},
        {"QUERY(select 1 as x, 2 as &quot;a -- b&quot;, gen_id(graph_probe, 1) as y from rdb$database)", 0,
         selectOnly + "select 1 as x, 2 as \"a -- b\"", ""},
        {"QUERY(select 1 as x, 2 as y, 'gen_id(graph_probe, 1)' as label from rdb$database)", 1, "", ""},
        {"QUERY(execute block returns (x integer, y integer) as begin delete from apr_tempspeed; x = 1; y = 1; "
         "suspend; end)",
         0, "Не удалось получить результаты запроса.", "read-only transaction"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataType);
        VLogCapture log;
        EXPECT_EQ(BuildAndClose({c.dataType}), c.graphs);
        const auto errors = log.Texts(LogLevelError);
        if (c.logged.empty())
            EXPECT_EQ(errors, std::vector<std::string>{});
        else
            EXPECT_EQ(std::ranges::count_if(
                          errors, [&](const std::string& text)
                          { return text.rfind(c.logged, 0) == 0 && text.find(c.holds) != std::string::npos; }),
                      1)
                << testing::PrintToString(errors);
        EXPECT_EQ(probe(), 0);
    }
}
