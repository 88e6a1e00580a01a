#pragma once

// The list of the configured databases, from which one is opened.
//
// The list lives in the description configuration (".databases"): the key "Database" holds the text form of
// the database opened last, the keys "Database1", "Database2", ... the listed ones, numbered without gaps.

#include <wx/dialog.h>

class wxConfigBase;
class wxListCtrl;
class wxListEvent;
class wxUpdateUIEvent;
struct VRegisteredDatabase;

class VOpenBaseDialog : public wxDialog
{
public:
    // The configuration stays the caller's and must outlive the dialog.
    VOpenBaseDialog(wxWindow* parent, bool allowEdit, wxConfigBase* config);

    void FillList();
    void OnNew(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);

    wxListCtrl* GetList() const { return list; }

private:
    void OnActivated(wxListEvent& event);
    void OnUpdateOpen(wxUpdateUIEvent& event);
    void OnUpdateNew(wxUpdateUIEvent& event);
    void OnUpdateEdit(wxUpdateUIEvent& event);
    void OnUpdateDelete(wxUpdateUIEvent& event);
    void OnCancel(wxCommandEvent& event);

    long SelectedRow() const;
    // Runs the edit dialog on the entry of a key and writes it back on Save.
    void EditEntry(const wxString& key, const VRegisteredDatabase& entry);

    bool allowEdit;
    wxConfigBase* config;
    wxListCtrl* list = nullptr;
};
