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
