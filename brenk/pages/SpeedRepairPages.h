#pragma once

// The speeds and the repair projects of a main way as table pages. The period pages "Скорости по приказу",
// "Временные ограничения" and "Скорости по приказу (скоростные поезда)" list the rows of the chosen period;
// "Планируемые скорости" the speed sections of the chosen variant of the way's speed project; "Ремонты" the seven
// tabs of the chosen repair project, the tab "Скоростные поезда" with the speeds of the chosen train type beside its
// train types. Every master row is named by its identifier (PeriodQueries.h), every row changed and deleted by its own.

#include "brenk/pages/VTablePage.h"

#include <vector>

std::vector<VMasterLink> SpeedRepairLinks();
