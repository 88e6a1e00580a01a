#pragma once

// The menu ids of the table statements in the file lists' "Сохранить как таблицу" menus and their report kinds.

#include <cstdint>
#include <vector>

// "Отладочная ведомость кривых" of the station-way list, menu 61.
inline constexpr int CurveDebugStatementMenu = 61;
inline constexpr std::int32_t CurveDebugStatementKind = 1013;

// The report kind of a statement menu id; 0, which no report has, for any other id.
std::int32_t StatementKindOfMenu(int id);
// The ids that the statement command serves (61 has a command of its own).
std::vector<int> StatementMenuIds();
