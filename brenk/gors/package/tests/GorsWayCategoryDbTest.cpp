#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

#include "baselib/platform/WidePaths.h"

void GorsWayCategoryDbTest::SetUp()
{
    if (GetParam() == VDatabaseKind::Server)
        OpenTestDatabase("пакет ГОРС");
    else
        UseTestDatabase(ConnectFirstRunDatabase(local.Path(), TG_SQL_DIR), "пакет ГОРС");
    context.database = database;
    context.folder = platform::ToWide(folder);
    AddWay(1, "100", 0, 11, "1");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
}
