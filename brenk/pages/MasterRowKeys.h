#pragma once

// Detail grids that name the chosen row of their master grid by its identifier, the hidden "$ID" column with which
// the master's select ends: two master rows that show the same texts (two periods of one start date, two variants of
// a speed project with one name, two repair projects of one stretch and date, two curves with one start) stay two
// rows for the grids below them, and a row whose start date or stretch is empty is found all the same.

#include "brenk/pages/VTablePage.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The identifier of the master row as an SQL value in place of one '%s' key: NULL while the row has none (a row
// just added that its grid has not read back), so that it names no row.
inline const std::wstring MasterRowId = L"cast(nullif(cast('%s' as varchar(20)), '') as bigint)";

// The "$ID" columns of the master grids that the main way's choice fills: a period grid (start date, end date), the
// period grid of the high-speed trains (and the train type), the speed project grid (variant and stretch) and the
// repair project grid (twelve columns).
constexpr std::size_t PeriodIdColumn = 2;
constexpr std::size_t TrainPeriodIdColumn = 3;
constexpr std::size_t SpeedProjectIdColumn = 5;
constexpr std::size_t RepairProjectIdColumn = 12;

// A column of a detail grid: shown from its select expression under its caption; written into target (none when
// empty) from the entered value, or from what lookup finds for it: a subselect in which "#" stands for the entered
// value ("(select id from ENU_SIDE where name=#)").
struct VDetailColumn
{
    std::wstring shown;
    std::wstring caption;
    std::wstring target;
    std::wstring lookup = {};
};

// A detail grid of the rows of table (aliased as alias in from) whose owner column holds the master row's
// identifier, read from column idColumn of grid master. The select lists the columns and the row's identifier; the
// insert writes the owner and the columns (and the constant values of extraInsert); the update and the delete name a
// row by its identifier, a row just added by the old values of fallback within the owner. Rows of one order come in
// the order of their identifiers.
struct VDetailTable
{
    std::wstring grid;
    std::wstring table;
    std::wstring alias;
    std::wstring from;
    std::wstring owner;
    VPageKey master;
    std::vector<VDetailColumn> columns;
    std::wstring orderBy;
    std::wstring fallback;
    std::vector<std::pair<std::wstring, std::wstring>> extraInsert = {};
};

VDetailPage MakeDetailPage(const VDetailTable& table);

// The four columns of a stretch (start km and m, end km and m) of the alias.
std::vector<VDetailColumn> StretchColumns(const std::wstring& alias);
