// The scratch database of the benchmarks leaves no transaction open on its connection when its work throws: a
// statement or count the server refuses, or a writer's wrapping of the reinserted rows that fails.

#include "bench/SuiteBenchDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

TEST(SuiteBenchDatabase, WorkThatThrowsLeavesNoTransactionOpen)
{
    const VSuiteBenchDatabase suite("bench_rollback");
    struct Case
    {
        const char* name;
        std::function<void()> work;
    };
    const Case cases[] = {
        {"a refused statement", [&suite] { suite.Exec("insert into no_such_table (id) values (1)"); }},
        {"a refused count", [&suite] { suite.Count("select count(*) from no_such_table"); }},
        {"a failing wrapping of the inserts",
         [&suite]
         {
             std::size_t rows = 0;
             suite.BatchedReinsert({"adm_road"}, rows,
                                   [](VIBTransaction&, const std::function<void()>& inserts)
                                   {
                                       inserts();
                                       throw std::runtime_error("the writer's wrapping failed");
                                   });
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_ANY_THROW(c.work());
        EXPECT_EQ(suite.database->GetOpenTransactionCount(), 0u);
    }
}
