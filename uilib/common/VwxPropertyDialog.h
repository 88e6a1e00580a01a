#pragma once

// The editor of a list of named values: one grid row per name (row label the name, cell the value),
// "Сохранить" (OK) and "Отмена" (Cancel).

#include <map>
#include <string>

#include <wx/dialog.h>

class wxGrid;

class VwxPropertyDialog : public wxDialog
{
public:
    VwxPropertyDialog(wxWindow* parent, const std::wstring& title, std::map<std::wstring, std::wstring> properties);

    // The names with the values as the grid holds them now.
    std::map<std::wstring, std::wstring> GetProperties() const;
    wxGrid* GetGrid() const { return grid; }

private:
    std::map<std::wstring, std::wstring> properties;
    wxGrid* grid = nullptr;
};
