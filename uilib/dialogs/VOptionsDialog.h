#pragma once

// The editor of one option set: a property grid with a category per section and a row per option, over a working
// copy of the set. Edits, imports and resets go into the copy only; "Применить" and "Сохранить" write the copy's
// changes to the set's option file (another program's changes of other options stay) and then make it the set's
// values ("Сохранить" also closes the window), "Отмена" drops it.
// A copy that cannot be written leaves the set and its file as they were and keeps the window open.

#include <string>

#include <wx/dialog.h>
#include <wx/propgrid/propgrid.h>

#include "calclib/options/VOptionSet.h"

class VOptionsGrid : public wxPropertyGrid
{
public:
    VOptionsGrid(wxWindow* parent, const VOptionSet& edited);
    ~VOptionsGrid() override;

    VOptionSet& GetCopy() { return copy; }
    // The values shown pass the checks; false after telling the user what is wrong.
    bool Validate() override;
    // The values shown into the working copy: texts trimmed, colours as "#RRGGBB".
    void ReadValues();

private:
    VOptionSet copy;
};

// Rebuilds every row from the grid's working copy, all categories collapsed.
void FillOptionsGrid(VOptionsGrid& grid);

class VOptionsDialog : public wxDialog
{
public:
    enum : int
    {
        ID_EXPORT = 101,
        ID_IMPORT = 102,
        ID_DEFAULTS = 103,
    };

    VOptionsDialog(wxWindow* parent, const std::wstring& title, VOptionSet& edited);
    ~VOptionsDialog() override;

    VOptionsGrid* GetGrid() const { return grid; }
    // Validates, reads, writes the copy to the set's file and makes it the set's values; false, with the set
    // unchanged, when a value fails or the file cannot be written (the user is told).
    bool Apply();

private:
    void OnApply(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    void OnImport(wxCommandEvent& event);
    void OnDefaults(wxCommandEvent& event);
    // The path chosen in the file dialog of export (save) and import (open); empty when cancelled.
    std::wstring ChooseFile(long style);

    VOptionSet& edited;
    VOptionsGrid* grid = nullptr;
};
