#pragma once

// The data-driven test of the pages' templates (PageTemplatesTest.cpp): a page is a row of a table of these cases;
// a family of pages may keep its rows in a file of its own and instantiate the runner with them.

#include "brenk/pages/tests/TablePagesFixture.h"

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct PageCase
{
    std::wstring grid;
    int viewMode;
    // Master rows chosen in turn, top down.
    std::vector<std::pair<std::wstring, int>> choices;
    std::vector<std::wstring> added;
    int changedField;
    std::wstring changedText;
    // One text per row of the page's table within the chosen master row.
    std::string readBack;
    std::vector<std::wstring> before;
    std::wstring afterInsert;
    std::wstring afterUpdate;
    // Run on the pages before the master rows are chosen, with the case's grid (pages to show, data of the page).
    std::function<void(VTablePages& pages, const std::wstring& grid)> prepare = {};
};

void PrintTo(const PageCase& page, std::ostream* out);

class PageTemplates : public TablePagesTest, public ::testing::WithParamInterface<PageCase>
{
};
