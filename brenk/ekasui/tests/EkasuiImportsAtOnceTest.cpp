// Two programs that import one road's EKASUI file at once, on the server, for a way that the database holds without
// a period and for one that it lacks: the way and its period are made once, and the rows stand under that period.

#include "brenk/ekasui/EkasuiRailTypeImport.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/folders/tests/ProgramsAtOnce.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace
{
class EkasuiImportsAtOnce : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        Exec("insert into adm_direction (id, code, name, enu_dir_type_id) values (1, '11000', 'Главное', 0)");
        context.directionTypes[L"11000"] = 0;
        // Enough rows that each program's transaction, begun before either commits, is open when the other makes
        // the way and the period.
        std::vector<VGorsRow> rows;
        for (int km = 1; km <= 2000; ++km)
            rows.push_back({{"SITEID", "1"},
                            {"UP_NOM", "11000"},
                            {"PUT_NOM", "1"},
                            {"SCRID", std::to_string(km)},
                            {"BEGIN_KM", std::to_string(km)},
                            {"BEGIN_M", "0"},
                            {"END_KM", std::to_string(km + 1)},
                            {"END_M", "0"},
                            {"TYPE", "0"}});
        Write("SCR", rows);
    }

    // Two programs run the rails brace import of the package folder at once, each over a connection of its own.
    void ImportAtOnce()
    {
        const std::string path = database->GetPath();
        const std::vector<int> codes = RunProgramsAtOnce(
            2,
            [this, &path](int)
            {
                // The program's own context: the forked copy of the test's.
                const auto settings = VTestDbSettings::FromEnvironment();
                const auto own = boost::make_shared<VIBDatabase>();
                own->Connect(settings.server.c_str(), path.c_str(), settings.user.c_str(),
                             settings.password.c_str(), VConnectLogging::Quiet);
                context.database = own;
                context.resolveWay = CreatingWayResolver(context);
                Run(RailsBraceImporter);
                own->Disconnect();
                return 0;
            });
        EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    }
};
} // namespace

TEST_F(EkasuiImportsAtOnce, TwoProgramsImportingOneRoadAtOnceMakeTheWayAndItsPeriodOnce)
{
    for (const bool stored : {true, false})
    {
        SCOPED_TRACE(stored ? "a stored way" : "a new way");
        Exec("delete from adm_way");
        if (stored)
            Exec("insert into adm_way (id, adm_direction_id, code) values (1, 1, '1')");
        ImportAtOnce();
        EXPECT_EQ(Rows("select count(*) from adm_way"), std::vector<std::string>{"1"});
        EXPECT_EQ(Rows("select count(*) from apr_rails_brace_period"), std::vector<std::string>{"1"});
        // The rows of one program at least, all under that period.
        const std::string rows = Rows("select count(*) from apr_rails_brace").at(0);
        EXPECT_TRUE(rows == "2000" || rows == "4000") << rows;
    }
}
