// The database tests of the passport imports run a test a process under the test command, and all in one process
// when their program runs whole: what a test leaves in its database, rows that the next set-up's emptying cannot
// reach among them, is not there for the next test of the process.
// A set-up that the server refused leaves no connection: the take-down fails the test, never crashes the program.

#include "brenk/passport/tests/PassportDbTest.h"

#include "dblib/dblib/tests/VServerGone.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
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
    using VPassportDbTest::AnotherConnectionRuns;
    using VPassportDbTest::Exec;
    using VPassportDbTest::InsertWay;
    using VPassportDbTest::RecordReads;
    using VPassportDbTest::Rows;

private:
    void TestBody() override {}
};
} // namespace

// A set-up that the server refuses (the server restarting under the test) leaves no connection; the statements of the
// fixture's take-down then fail the test as the set-up did, and the program goes on to its next test.
TEST(PassportDbIsolation, TheTakeDownOfASetUpThatTheServerRefusedFailsTheTestWithoutACrash)
{
    VPassportFixture::Name("passportdb");
    VPassportFixture refused;
    {
        const VServerGone gone;
        EXPECT_ANY_THROW(refused.Open());
    }
    const std::vector<std::function<void()>> takeDowns{
        [&] { refused.Exec("delete from srv_report"); },
        [&] { refused.Rows("select count(*) from adm_road"); },
        [&] { refused.InsertWay(1, "100", 0, 11, "1"); },
        [&] { refused.RecordReads("ADM_WAY"); },
        [&] { refused.AnotherConnectionRuns("adm_way"); },
    };
    for (const auto& takeDown : takeDowns)
        EXPECT_THROW(takeDown(), std::runtime_error);
    refused.Close();
    VPassportFixture::Drop();
}

TEST(PassportDbIsolation, RowsThatATestLeavesAreNotThereForTheNextTestOfTheProcess)
{
    VPassportFixture::Name("passportdb");
    {
        VPassportFixture first;
        ASSERT_NO_FATAL_FAILURE(first.Open());
        // A second road with its division and a distance under it, as the administration tests make them: the
        // emptying of the roads cannot take the division while the distance holds it.
        first.Exec("insert into adm_road (id, code, name, start_date) values (2, '2', 'Вторая', '2000-01-01')");
        first.Exec("insert into adm_nod (id, adm_road_id, code, name) values (200, 2, '5', 'Вторая НОД')");
        first.Exec("insert into adm_distantion (id, adm_road_id, adm_nod_id, code, name) values (200, 2, 200, '7', "
                   "'Чужая')");
        first.Close();
    }
    VPassportFixture next;
    ASSERT_NO_THROW(next.Open());
    EXPECT_EQ(next.Rows("select count(*) from adm_road"), std::vector<std::string>{"1"});
    EXPECT_EQ(next.Rows("select count(*) from adm_distantion"), std::vector<std::string>{"0"});
    next.Close();
    VPassportFixture::Drop();
}
