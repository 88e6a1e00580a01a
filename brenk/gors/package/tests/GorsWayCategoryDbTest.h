#pragma once

// The GORS import tests that run on both kinds of database: the test program's database on the real server or a
// first-run file of the embedded engine, with way 11 ("1" of direction "100", the ways of the generated packages)
// and its category period 5, and the import context on the database and the package folder.

#include "brenk/gors/package/tests/GorsTestDatabase.h"

class GorsWayCategoryDbTest : public VBothKindsDbTest<GorsDbTest>
{
protected:
    void SetUp() override;
};
