#pragma once

// The section, switch and kilometre pages of the object notebook: the stretches of a main way that belong to
// distances, ПЧУ, ПД, ПДБ and stations, the switches and the diamond crossings, and the non-standard kilometres.
// Choosing a period in a page's period grid gives the page's detail grid the rows of that period (PeriodQueries.h).
//
// Units are shown and entered by their display keys: a road, a distance, a NOD and a station as "code - name", a
// ПЧУ as "ПЧУ-code", a ПД and a ПДБ chained behind their ПЧУ ("ПЧУ-1/ПД-2/ПДБ-3"); enumerations by their texts. A row
// without a unit or an enumeration value is listed with an empty cell. Switches and diamond crossings share
// TPL_SWITCH and are told apart by the cross mark: the marks 10 to 12 are crossings, any other mark (or none) is a
// switch, and each page shows, changes and deletes only rows of its own kind. Rows are changed and deleted by their
// id (a row just added, by its table's unique key).

#include "brenk/pages/VTablePage.h"

#include <vector>

std::vector<VMasterLink> SectionPageLinks();
