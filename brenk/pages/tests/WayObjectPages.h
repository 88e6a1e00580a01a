#pragma once

// The speeds, repairs, curves and zero lines of main way 1 of direction 100 in the table pages' database. In every
// master two rows show the same texts: two periods of one start date (of two train types), two variants of one name,
// two repair projects of one stretch and date, two curves with one start; some rows have no enumeration value.

// The rows, created and committed with the fixture's structure (TablePagesFixture.h), before a test's transaction
// starts.
void CreateWayObjects();
