#pragma once

// The rows of the database tree tests, added once to the suite's database: three roads with their distances,
// (one without sections), directions of the types -1, 0, 2 and 3 (one with a quote in its code), their ways, distance
// periods and sections, one ride, and 25 stations of one road, the first with two parks.

#include "baselib/progress/VProgressInterface.h"

#include <wx/treectrl.h>

#include <cstddef>
#include <string>
#include <vector>

class VIBDatabase;

// Throws std::runtime_error when the rows cannot be added.
void EnsureTreeTestData();

// The child of the item with the text; a test failure and an invalid item when there is none.
wxTreeItemId FindChild(const wxTreeCtrl& tree, const wxTreeItemId& item, const std::string& text);

// The rows an SQL text of a tree returns, read in a transaction that is rolled back; an SQL error is a test
// failure with the text, and gives 0.
std::size_t CountRows(VIBDatabase& database, const std::wstring& sql);

// A progress display that keeps what it was told.
class VRecordingProgress : public VProgressInterface
{
public:
    void SetRange(unsigned bar, unsigned maximum) override;
    void SetPosition(unsigned bar, unsigned value) override;
    void Step(unsigned) override {}
    void SetMessage(unsigned line, const std::wstring& text) override;
    void SetTitle(const std::wstring&) override {}
    bool IsCancelled() override { return false; }
    void Update() override { ++updates; }

    std::vector<std::wstring> messages;
    std::vector<unsigned> positions;
    std::vector<unsigned> ranges;
    int updates = 0;
};
