#pragma once

// The period pages: choosing a main way in "Главные пути" gives the top grid of every object page its templates
// within that way (PeriodQueries.h): the period grids, which list the way's periods of each kind of object newest
// first, and the grids of the way's rows without periods (speed projects, repair projects, line classes, plan and
// level break points). The status bar follows the choice first. Without a way chosen (or while "Главные пути" adds a
// row) all of them are emptied. Every row is changed and deleted by its identifier: two periods with equal dates are
// two rows. A period grid locks the chosen way before it writes a period, as the passport imports do (PeriodLock.h).

#include "brenk/pages/VTablePage.h"

#include <string>
#include <vector>

// The 40 grids that a chosen main way fills, in the order in which they are filled.
const std::vector<std::wstring>& MainWayGridNames();
std::vector<VMasterLink> PeriodLinks();
