#pragma once

// The objects of the main-way object pages (the APR_ and BLD_ tables kept per period) on way 1 of direction 100 in
// the table pages' database: two periods of each kind, 2010-01-01 to 2019-12-31 and 2020-01-01 to 9999-12-31, the
// objects of the newer one, and an object of the older "Категория" period without a category.

#include <string>

// The rows, created and committed with the fixture's structure (TablePagesFixture.h), before a test's transaction
// starts.
void CreateObjectPagesData();

// The SQL subselect of the period of the object table ("APR_WAYCAT") on the way with the start date.
std::string ObjectPeriod(const std::string& table, const std::string& start = "2020-01-01");
