#pragma once

// What the GORS and EKASUI import dialogs share: the list of what can be imported (all checked), the default
// kilometre length, the filter of the directions and ways ("Все направления-пути", "Только главные", "Только
// станционные", then the pairs of the package), "Инвертировать выделение" and "Отмена". Each dialog adds its own
// check boxes below the list and its own import buttons above the last row.

#include <wx/dialog.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;
class wxCheckListBox;
class wxChoice;
class wxSizer;

class VPassportImportDialog : public wxDialog
{
public:
    // The checked entries of the list, by index.
    std::vector<bool> Checked() const;
    wxCheckListBox* GetEntryList() const { return entries; }
    wxChoice* GetKilometreLength() const { return kilometreLength; }
    wxChoice* GetFilter() const { return filter; }

protected:
    // The layout of a dialog: the list's entries and height, the dialog's own controls below the list and its
    // import buttons, added to the dialog's column, and the gap between "Инвертировать выделение" and "Отмена".
    struct VLayout
    {
        std::vector<std::wstring> entries;
        int listHeight = 0;
        std::function<void(wxSizer& column)> addOptions;
        std::function<void(wxSizer& column)> addImportButtons;
        int invertGap = 5;
    };

    explicit VPassportImportDialog(wxWindow* parent);
    void BuildControls(VIBDatabase& database, const VLayout& layout);
    // The direction and way pairs after the fixed entries of the filter; the first entry is chosen.
    void SetPairs(std::vector<std::pair<std::wstring, std::wstring>> pairs);

    // False, with the message "Необходимо выбрать типы загружаемых данных.", when no entry is checked.
    bool SomethingChecked() const;
    // The chosen entry of the filter: its index among the fixed entries, or its pair.
    struct VFilterChoice
    {
        int fixed = 0;
        std::optional<std::pair<std::wstring, std::wstring>> pair;
    };
    VFilterChoice ChosenFilter() const;

private:
    void OnInvertSelection(wxCommandEvent& event);

    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    wxCheckListBox* entries = nullptr;
    wxChoice* kilometreLength = nullptr;
    wxChoice* filter = nullptr;
};
