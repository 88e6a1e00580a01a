/*
 * Lists the databases registered in the configuration under numbered keys and lets the user open,
 * add, change or remove one. Row r of the list stands for key number r + 1, and the handlers rely
 * on that match, so the numbers must run from 1 without a gap. Changes go to the configuration
 * first and FillList then rebuilds the rows from it, which makes the configuration, not the list
 * control, the holder of the state.
 */
#include "uilib/database/VOpenBaseDialog.h"

#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/database/VEditBaseDialog.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

namespace
{
// Without a number this key holds the database opened last; with a number appended it is an entry
// of the list, so ListKey(3) is "Database3".
const wxString LastOpenedKey = "Database";

wxString ListKey(long number)
{
    return LastOpenedKey + wxString::Format("%ld", number);
}

VRegisteredDatabase ReadEntry(wxConfigBase& config, const wxString& key)
{
    return ParseDatabaseString(config.Read(key, wxString()).ToStdWstring());
}
} // namespace

// The configuration is kept as a plain pointer and used here and in the handlers, so it must not
// be null and must outlive the dialog.
VOpenBaseDialog::VOpenBaseDialog(wxWindow* parent, bool allowEdit, wxConfigBase* config)
    : wxDialog(parent, wxID_ANY, L"Открыть БД", wxDefaultPosition, GetDefaultDialogSize(1),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      allowEdit(allowEdit), config(config)
{
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    list->AppendColumn(L"Название", wxLIST_FORMAT_LEFT);
    list->AppendColumn(L"База", wxLIST_FORMAT_LEFT);
    list->AppendColumn(L"Файлы", wxLIST_FORMAT_LEFT);

    auto* editButtons = new wxBoxSizer(wxVERTICAL);
    const std::pair<wxWindowID, const wchar_t*> edits[] = {
        {wxID_NEW, L"Новая"}, {wxID_EDIT, L"Изменить"}, {wxID_DELETE, L"Удалить"}};
    for (const auto& [id, label] : edits)
    {
        auto* button = new wxButton(this, id, label);
        editButtons->Add(button, 0, wxEXPAND | wxALL, 5);
        // The buttons exist even when editing is not allowed, and the update handlers test
        // allowEdit too, so a later update event does not enable them again.
        if (!allowEdit)
        {
            button->Hide();
            button->Disable();
        }
    }

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(list, 1, wxEXPAND | wxALL, 5);
    middle->Add(editButtons, 0, wxALL, 0);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    bottom->Add(NewLabelledButton(this, wxID_OPEN, L"Открыть"), 0, wxALL, 5);
    bottom->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(middle, 1, wxEXPAND | wxALL, 5);
    top->Add(bottom, 0, wxEXPAND | wxALL, 5);
    SetSizer(top);
    Layout();
    Centre();

    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnNew, this, wxID_NEW);
    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnEdit, this, wxID_EDIT);
    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnDelete, this, wxID_DELETE);
    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnOpen, this, wxID_OPEN);
    Bind(wxEVT_BUTTON, &VOpenBaseDialog::OnCancel, this, wxID_CANCEL);
    // wxWidgets sends these events in idle time, so the buttons follow the selection without a
    // handler for its changes.
    Bind(wxEVT_UPDATE_UI, &VOpenBaseDialog::OnUpdateOpen, this, wxID_OPEN);
    Bind(wxEVT_UPDATE_UI, &VOpenBaseDialog::OnUpdateNew, this, wxID_NEW);
    Bind(wxEVT_UPDATE_UI, &VOpenBaseDialog::OnUpdateEdit, this, wxID_EDIT);
    Bind(wxEVT_UPDATE_UI, &VOpenBaseDialog::OnUpdateDelete, this, wxID_DELETE);
    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &VOpenBaseDialog::OnActivated, this);

    // The list as the file holds it now: another program may have registered a database since it was read.
    config->Flush();
    FillList();
    ApplyWindowTheme(this);
}

void VOpenBaseDialog::FillList()
{
    list->DeleteAllItems();
    // The first missing number ends the list: with Database1, Database2 and Database4 only two
    // rows are shown.
    for (long number = 1; config->HasEntry(ListKey(number)); ++number)
    {
        const VRegisteredDatabase entry = ReadEntry(*config, ListKey(number));
        const long row = list->InsertItem(list->GetItemCount(), entry.name);
        list->SetItem(row, 1, entry.GetConnectionString());
        list->SetItem(row, 2, entry.ridesFolder);
    }
    // An empty list has no contents to measure, so its columns take the width of their headers.
    const int width = list->GetItemCount() > 0 ? wxLIST_AUTOSIZE : wxLIST_AUTOSIZE_USEHEADER;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        list->SetColumnWidth(column, width);
}

long VOpenBaseDialog::SelectedRow() const
{
    // Gives -1 when nothing is selected, which the callers test before they turn the row into a
    // key.
    return list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

void VOpenBaseDialog::OnUpdateOpen(wxUpdateUIEvent& event)
{
    event.Enable(list->GetSelectedItemCount() == 1);
}

void VOpenBaseDialog::OnUpdateNew(wxUpdateUIEvent& event)
{
    event.Enable(allowEdit);
}

void VOpenBaseDialog::OnUpdateEdit(wxUpdateUIEvent& event)
{
    event.Enable(allowEdit && list->GetSelectedItemCount() == 1);
}

void VOpenBaseDialog::OnUpdateDelete(wxUpdateUIEvent& event)
{
    event.Enable(allowEdit && list->GetSelectedItemCount() >= 1);
}

// Serves both adding and changing: the key decides whether an entry is appended or replaced. Any
// end of the editor other than wxID_SAVE leaves the configuration as it was.
void VOpenBaseDialog::EditEntry(const wxString& key, const VRegisteredDatabase& entry)
{
    VEditBaseDialog editor(this, entry, false);
    if (editor.ShowModal() != wxID_SAVE)
        return;
    config->Write(key, wxString(editor.GetDatabase().GetText()));
    FillList();
}

void VOpenBaseDialog::OnNew(wxCommandEvent&)
{
    VRegisteredDatabase fresh;
    fresh.name = L"Новая база";
    fresh.server = L"localhost";
    // The number after the last row keeps the keys without a gap: with three rows the new entry
    // becomes Database4.
    EditEntry(ListKey(list->GetItemCount() + 1), fresh);
}

void VOpenBaseDialog::OnEdit(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    // Read again from the configuration, since the row shows only part of an entry: its reminder
    // limits, for one, are not in the list and would be lost.
    EditEntry(ListKey(row + 1), ReadEntry(*config, ListKey(row + 1)));
}

void VOpenBaseDialog::OnActivated(wxListEvent& event)
{
    if (!allowEdit)
        return;
    // Made only to call OnEdit, which does not look at its event.
    wxCommandEvent edit(wxEVT_BUTTON, wxID_EDIT);
    OnEdit(edit);
    event.Skip(false);
}

void VOpenBaseDialog::OnDelete(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    const wxString question = L"Удалить базу \"" + list->GetItemText(row) +
                              L"\" из списка? При этом файлы базы априорных данных и файлы поездок сохранятся";
    wxMessageDialog ask(this, question, L"Удаление базы", wxYES_NO | wxICON_QUESTION);
    if (ask.ShowModal() != wxID_YES)
        return;
    // Finds the last key in use. Counting can start at 1 because a selected row means that at
    // least one entry exists.
    long last = 1;
    while (config->HasEntry(ListKey(last + 1)))
        ++last;
    // Moves the later entries down by one to close the gap, in rising order so that each is copied
    // before it is overwritten. With four entries and row 1 chosen, Database3 goes to Database2
    // and Database4 to Database3, and the old Database4 is deleted below. For the last row nothing
    // moves.
    for (long number = row + 1; number < last; ++number)
        config->Write(ListKey(number), config->Read(ListKey(number + 1), wxString()));
    config->DeleteEntry(ListKey(last), true);
    FillList();
}

void VOpenBaseDialog::OnOpen(wxCommandEvent&)
{
    const long row = SelectedRow();
    if (row < 0)
        return;
    // Stores the entry's text, not its number, so deleting or renumbering entries later does not
    // change which database was opened last.
    config->Write(LastOpenedKey, wxString(ReadEntry(*config, ListKey(row + 1)).GetText()));
    // Written out before the dialog ends, so that the choice is in the file by the time the caller
    // goes on.
    config->Flush();
    EndModal(wxID_OPEN);
}

void VOpenBaseDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
