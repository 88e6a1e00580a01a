#pragma once

// The curves and the zero lines of a main way as table pages: on "Кривые ВЕЛТА" the curves of the chosen period and
// the elementary curves of the chosen curve, on "Кривые ДИ" the zero lines of plan and of level of the chosen period.
// Every master row is named by its identifier (PeriodQueries.h), every row changed and deleted by its own.

#include "brenk/pages/VTablePage.h"

#include <vector>

std::vector<VMasterLink> CurveLinks();
