#pragma once

// The GORS passport CSV import tests on the kind of database given: the Firebird server's test database, or the
// embedded engine's file made anew in the test's folder; way 11 with track distance 7 over km 5 to 12.5.

#include "brenk/gors/csv/tests/GorsCsvTestSupport.h"

class GorsCsvBothKindsTest : public VBothKindsDbTest<GorsCsvDbTest>
{
protected:
    void SetUp() override
    {
        VBothKindsDbTest::SetUp();
        AddWay(1, kDirection, 0, 11, kWay);
        AddDistance(1, "7");
        AddSection(1, 11, 1, "5, 0", "12, 500");
    }
};
