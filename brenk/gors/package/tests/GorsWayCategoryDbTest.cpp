/*
 * Adds way 11 first, then category period 5, whose row names it.
 */
#include "brenk/gors/package/tests/GorsWayCategoryDbTest.h"

void GorsWayCategoryDbTest::SetUp()
{
    VBothKindsDbTest::SetUp();
    AddWay(1, "100", 0, 11, "1");
    Exec("insert into apr_waycat_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
}
