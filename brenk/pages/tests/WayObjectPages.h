#pragma once

// The speeds, repairs, curves and zero lines of main way 1 of direction 100 in the table pages' database, and the
// object pages that show them: a page is put into the object notebook with the tab that holds a grid, and its master
// grids (periods, speed projects, repair projects) get the selects with which the main way's choice fills them.
// In every master two rows show the same texts: two periods of one start date (of two train types), two variants of
// one name, two repair projects of one stretch and date, two curves with one start; some rows have no enumeration
// value.

#include "brenk/pages/VTablePages.h"

#include <string>

// The rows, created and committed once, before a test's transaction starts.
void CreateWayObjects();
// Shows the object page of the grid (named as VTablePages names it) and the tab that holds it, and gives the page's
// master grids their selects.
void ShowWayObjectPage(VTablePages& pages, const std::wstring& grid);
