#pragma once

// What a table page is made of: data, so that every family of pages is a table of these. A detail grid gets its four
// templates (select, insert, update, delete) and its choice queries when a row of its master grid is chosen; the
// '%s' of a template are the texts of master rows (keys), bound as parameters in the order of the template, and
// the '$NEW_#n' and '$OLD_#n' of the templates are the grid's own placeholders (uilib/dbgrid/VGridStatement.h).
// A select may end with the row's identifier as a column labelled "$ID", which the grid does not show: the update
// and delete templates then name the row by it (RowIdentity).

#include "uilib/dbgrid/VGridStatement.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The text of a column of the current row of a grid, named by its pane, tab or grid name.
struct VPageKey
{
    std::wstring grid;
    std::size_t column = 0;
};

// A template and the keys of its '%s', in the order in which they occur.
struct VPageQuery
{
    std::wstring text;
    std::vector<VPageKey> keys;
};

// The templates of a detail grid.
struct VDetailPage
{
    std::wstring grid;
    VPageQuery select;
    VPageQuery insert;
    VPageQuery update;
    VPageQuery remove;
    // Choice queries of columns, given after the templates.
    std::vector<std::pair<std::size_t, VPageQuery>> choices;
    // Minimal widths of columns in pixels, given before the templates.
    std::vector<std::pair<int, int>> minimalWidths;
    // The period table whose periods the grid writes (none: empty): its inserts and updates lock the chosen main way
    // first, as every writer of a way's periods does (PeriodLock.h). Every write of a grid whose templates name the
    // chosen main way, a period's delete too, looks first whether another program holds the way.
    std::string periodTable = {};
    // The column of the row's identifier in a grid whose rows are the main ways themselves (none: another grid): a
    // change or delete of a stored way looks first whether another program holds it, as the writes of its rows do.
    std::optional<std::size_t> wayIdColumn = std::nullopt;
    // The column of the row's identifier in the grid of directions (none: another grid): a delete of a stored
    // direction, which takes its main ways along, looks first whether another program holds one of them.
    std::optional<std::size_t> directionIdColumn = std::nullopt;
    // Whether the rows are the chosen main way's though the templates do not name the way (they name a master row of
    // the way's, as the elementary curves name their curve): the writes look at the way as those of a grid that does.
    bool ofChosenWay = false;
};

// A master grid and what choosing one of its rows does.
struct VMasterLink
{
    std::wstring master;
    // The guard: the master must be browsing, and each of these grids (the master itself, or the grids above it)
    // must have a current row below its row count.
    bool browsing = true;
    std::vector<std::wstring> currentRows;
    // The status bar follows the choice before the details get their templates.
    bool updatesStatusBar = false;
    // Set in this order when the guard holds.
    std::vector<VDetailPage> details;
    // Emptied (no templates, no rows) when it fails.
    std::vector<std::wstring> resets;
};
