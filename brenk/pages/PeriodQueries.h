#pragma once

// The pieces of templates that name the chosen main way and the chosen master rows under it, shared by the period
// pages and every family of object pages built on their grids. A way is named by its code within its direction (the
// current rows of "Главные пути" and "Направления"). A master row (a period, a speed project variant, a repair
// project, a curve) is named by its identifier, the hidden "$ID" column with which its grid's select ends, so that
// two rows that show the same texts (two periods of one start date, two variants of one name) stay two rows for the
// grids below them. A period that its grid has added and not read back yet (its identifier unknown) is found by its
// start date within the way (a period table holds one period of a start date on a way), an empty start date being
// the way's first period as the passport imports give it, "1970-01-01"; any other master row without an identifier
// names no row, so that its detail grid lists nothing and refuses what it would add. Dates are shown as
// "YYYY-MM-DD", the form the database reads back as the same date whatever the user's locale.

#include "brenk/pages/VTablePage.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The key of the way's code and of its direction's code, in the order of WaySubselect.
const VPageKey& WayCodeKey();
const VPageKey& DirectionCodeKey();

// The id of the way: a subselect with two keys, way code and direction code.
VPageQuery WaySubselect();

// A query made of pieces: texts and queries with their keys, in order.
struct VQueryPiece
{
    VQueryPiece(const wchar_t* text) : query{text, {}} {}
    VQueryPiece(std::wstring text) : query{std::move(text), {}} {}
    VQueryPiece(VPageQuery query) : query(std::move(query)) {}
    VPageQuery query;
};
VPageQuery Compose(const std::vector<VQueryPiece>& pieces);

// A date column shown as "YYYY-MM-DD" under its caption: "cast(column as varchar(10)) as "caption"".
std::wstring DateColumn(const std::wstring& column, const std::wstring& caption);

// The "$ID" columns of the master grids that the main way's choice fills (PeriodPages.cpp): a period grid (after the
// start and end dates), the period grid of the high-speed trains (and the train type), the speed project grid
// (variant and stretch) and the repair project grid (twelve columns).
constexpr std::size_t PeriodIdColumn = 2;
constexpr std::size_t TrainPeriodIdColumn = 3;
constexpr std::size_t SpeedProjectIdColumn = 5;
constexpr std::size_t RepairProjectIdColumn = 12;

// The identifier of the row chosen in grid, read from its "$ID" column idColumn; NULL while the row has none.
VPageQuery MasterRow(const std::wstring& grid, std::size_t idColumn);
// The identifier of the period chosen in periodGrid, a row of periodTable on the way.
VPageQuery PeriodSubselect(const std::wstring& periodTable, const std::wstring& periodGrid);
// The same for APR_SPEED_TR_PERIOD, whose periods are per train type: a period not read back yet is found by its
// start date and its train type (column 2 of the period grid, by name).
VPageQuery TrainPeriodSubselect(const std::wstring& periodGrid);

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
// identifier (master: MasterRow, PeriodSubselect). The select lists the columns and the row's identifier; the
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
    VPageQuery master;
    std::vector<VDetailColumn> columns;
    std::wstring orderBy;
    std::wstring fallback;
    std::vector<std::pair<std::wstring, std::wstring>> extraInsert = {};
};

VDetailPage MakeDetailPage(const VDetailTable& table);

// The four columns of a stretch (start km and m, end km and m) of the alias.
std::vector<VDetailColumn> StretchColumns(const std::wstring& alias);
