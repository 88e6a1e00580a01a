#pragma once

// The GORS passport CSV import tests on the kind of database given: the Firebird server's test database, or the
// embedded engine's file made anew in the test's folder; way 11 with track distance 7 over km 5 to 12.5.

#include "brenk/gors/csv/tests/GorsCsvTestSupport.h"

#include "baselib/folders/tests/TempFolder.h"
#include "brenk/passport/tests/VDatabaseKind.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

class GorsCsvBothKindsTest : public GorsCsvDbTest, public ::testing::WithParamInterface<VDatabaseKind>
{
protected:
    void SetUp() override
    {
        if (GetParam() == VDatabaseKind::Server)
            GorsCsvDbTest::SetUp();
        else
        {
            UseTestDatabase(ConnectFirstRunDatabase(local.Path(), TG_SQL_DIR), "пакет ГОРС");
            context.database = database;
            context.importNumber = -1;
            Exec("delete from adm_distantion");
        }
        AddWay(1, kDirection, 0, 11, kWay);
        AddDistance(1, "7");
        AddSection(1, 11, 1, "5, 0", "12, 500");
    }

    // Connects the connection to the test's database as another program of its kind does: over the server, or to
    // the embedded engine's file.
    void ConnectAnother(VIBDatabase& connection) const
    {
        const auto settings = VTestDbSettings::FromEnvironment();
        if (GetParam() == VDatabaseKind::Server)
            connection.Connect(settings.server.c_str(), database->GetPath().c_str(), settings.user.c_str(),
                               settings.password.c_str(), VConnectLogging::Quiet);
        else
            connection.ConnectEmbedded(database->GetPath().c_str(), settings.user.c_str(), settings.password.c_str(),
                                       VConnectLogging::Quiet);
    }

    // The folder of the embedded engine's file.
    TempFolder local;
};
