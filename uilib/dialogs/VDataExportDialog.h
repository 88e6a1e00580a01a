#pragma once

// The kinds of a ride's results that a database command handles (written, updated or deleted): a check box per
// kind in three groups. The remembered mode starts from the last choice, kept in ".admin_dataexport" of the config
// folder (every kind ticked the first time) and stores the new one when the selection is taken; the fresh mode
// starts with nothing ticked and leaves the file alone.

#include <array>
#include <set>
#include <string>

#include <wx/dialog.h>

class wxCheckBox;

// The code of one kind of ride results, as the results writer and the partial deletion take it.
using VDataExportKind = int;

class VDataExportDialog : public wxDialog
{
public:
    static constexpr std::size_t KindCount = 22;

    enum : int
    {
        ID_CLEAR_ALL = 1000,
        ID_SELECT_ALL = 1001,
    };

    VDataExportDialog(wxWindow* parent, const std::wstring& title, bool noSettings);
    ~VDataExportDialog() override;

    // The codes of the ticked boxes in ascending order; in the remembered mode the states are stored first.
    std::set<VDataExportKind> GetSelection();
    void SetAll(bool ticked);
    void LoadSettings();
    void SaveSettings();

    // The box of the code.
    wxCheckBox* GetBox(VDataExportKind kind) const { return boxes.at(static_cast<std::size_t>(kind)); }

private:
    void OnSelectAll(wxCommandEvent& event);
    void OnClearAll(wxCommandEvent& event);

    bool noSettings;
    // By code.
    std::array<wxCheckBox*, KindCount> boxes{};
};

// The settings file of the remembered choice.
std::wstring DataExportSettingsPath();
