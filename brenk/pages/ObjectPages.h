#pragma once

// The passport objects and structures of a main way (the tables APR_... and BLD_... kept per period of validity),
// one object page each: choosing a row of a page's period grid gives its detail grid (on "Бесстыковые пути" the grids
// of the left and the right rail) the objects of that period. The pages differ in their columns only, so each is a
// row of one table turned into its link by one function. Objects are changed and deleted by their identifiers (an
// object added and not read back yet by the old values of its page's identity); objects without an enumeration
// value are listed with an empty cell.

#include "brenk/pages/VTablePage.h"

#include <vector>

std::vector<VMasterLink> ObjectLinks();
