// The database tests of the passport imports run a test a process under the test command, and all in one process
// when their program runs whole: what a test leaves in its database, rows that the next set-up's emptying cannot
// reach among them, is not there for the next test of the process.

#include "brenk/passport/tests/PassportDbTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The shared fixture of the passport tests, set up and taken down by the test as GoogleTest does it for a test.
class VPassportFixture : public VPassportDbTest
{
public:
    static void Name(const std::string& name) { MakeProgramDatabase(name); }
    static void Drop() { DropProgramDatabase(); }
    void Open() { OpenTestDatabase("пакет"); }
    void Close() { CloseTestDatabase(); }
    using VPassportDbTest::Exec;
    using VPassportDbTest::Rows;

private:
    void TestBody() override {}
};
} // namespace

TEST(PassportDbIsolation, RowsThatATestLeavesAreNotThereForTheNextTestOfTheProcess)
{
    VPassportFixture::Name("passportdb");
    {
        VPassportFixture first;
        ASSERT_NO_FATAL_FAILURE(first.Open());
        // A distance of road "1" with a ПЧУ under it, which holds the distance when the roads are emptied.
        first.Exec("insert into adm_distantion (id, adm_road_id, code, name) select 100, id, '7', 'ПЧ-7' from adm_road "
                   "where code = '1'");
        first.Exec("insert into adm_pchu (id, adm_distantion_id, code) values (100, 100, '1')");
        first.Close();
    }
    VPassportFixture next;
    ASSERT_NO_THROW(next.Open());
    EXPECT_EQ(next.Rows("select count(*) from adm_pchu"), std::vector<std::string>{"0"});
    EXPECT_EQ(next.Rows("select count(*) from adm_distantion"), std::vector<std::string>{"0"});
    next.Close();
    VPassportFixture::Drop();
}
