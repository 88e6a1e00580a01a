/*
 * Builds a modal form from values the caller has already read. On OK the folder and its comment go
 * to srv_local_folder and a changed kilometre length to srv_options, each in its own transaction.
 * The reminder limits take another way: they are put into the dialog's copy of the description,
 * which the caller fetches with GetDescription.
 */
#include "uilib/database/VDatabaseDirDialog.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/StatementTransaction.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

namespace
{
// ReminderChoice spells this text out again as its first entry, and the two must stay equal:
// otherwise the entry picked there would no longer be recognised by ReminderLimitFromChoice and
// would be read as a number.
const wchar_t* const NoReminder = L"Не предупреждать";

VIBField TextField(const wxString& value)
{
    // The field's length is counted from these converted bytes, not from the characters of the
    // wide text.
    const std::string bytes = WStringToClient(value.ToStdWstring());
    VIBField field;
    field.Assign(SQL_TEXT, bytes.empty() ? "" : bytes.data(), bytes.empty() ? 1 : static_cast<int>(bytes.size()));
    return field;
}

// Makes the list of limits with the current one selected. A limit that is not among the offered
// ones gets an entry of its own, so that OK without a change keeps it: 45 is added after 365 and
// selected.
wxChoice* ReminderChoice(wxWindow* parent, std::int32_t days)
{
    wxArrayString texts;
    for (const wchar_t* text : {L"Не предупреждать", L"7", L"14", L"30", L"60", L"90", L"180", L"365"})
        texts.Add(text);
    const wxString current = days == VRegisteredDatabase::NeverWarn ? wxString(NoReminder) : wxString() << days;
    if (texts.Index(current) == wxNOT_FOUND)
        texts.Add(current);
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, texts);
    choice->SetStringSelection(current);
    return choice;
}

} // namespace

std::int32_t ReminderLimitFromChoice(const std::wstring& text)
{
    // The reverse of ReminderChoice: the text without a number is tested first, and "30" gives 30.
    return text == NoReminder ? VRegisteredDatabase::NeverWarn : LeadingInteger(text);
}

VDatabaseDirDialog::VDatabaseDirDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                       const VRegisteredDatabase& description, const wxString& folder,
                                       const wxString& comment, const wxString& kmLength, bool hasLocalFolder)
    : wxDialog(parent, wxID_ANY, L"Настройки базы данных", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(database), description(description), kmLengthAtOpening(kmLength), hasLocalFolder(hasLocalFolder)
{
    folderChooser = new wxDirPickerCtrl(this, wxID_ANY, folder, wxDirSelectorPromptStr, wxDefaultPosition,
                                        wxSize(400, -1), wxDIRP_USE_TEXTCTRL);
    commentText = new wxTextCtrl(this, wxID_ANY, comment);
    backupChoice = ReminderChoice(this, description.backupWarnDays);
    checkChoice = ReminderChoice(this, description.checkWarnDays);
    kmLengthText = new wxTextCtrl(this, wxID_ANY, kmLength);

    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    grid->AddGrowableCol(1);
    const std::pair<const wchar_t*, wxWindow*> rows[] = {{L"Локальная папка файлов поездок", folderChooser},
                                                         {L"Описание папки", commentText},
                                                         {L"Дней без резервной копии", backupChoice},
                                                         {L"Дней без проверки", checkChoice},
                                                         {L"Длина километра по умолчанию", kmLengthText}};
    // The grid has two columns and fills them from left to right, so each label must be added just
    // before its field.
    for (const auto& [label, field] : rows)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(field, 1, wxEXPAND | wxALL, 5);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    Centre();
    // The handler does not skip the event, so wxDialog's own treatment of OK does not run and OnOk
    // has to end the dialog itself.
    Bind(wxEVT_BUTTON, &VDatabaseDirDialog::OnOk, this, wxID_OK);
}

void VDatabaseDirDialog::OnOk(wxCommandEvent&)
{
    try
    {
        // The order is that of the question marks, path and then description, which is the same in
        // both statements below.
        const std::vector<VIBField> folderParams{TextField(folderChooser->GetPath()),
                                                 TextField(commentText->GetValue())};
        // The update names no row, as the table is used with a single one; the insert creates that
        // row with id 1.
        RunStatementInTransaction(*database,
                                  hasLocalFolder
                                      ? "update srv_local_folder set path = ?, description = ?"
                                      : "insert into srv_local_folder (id, path, description) values (1, ?, ?)",
                                  folderParams);
        // Compared as text with what the dialog opened with: an untouched field writes nothing,
        // while 1000.0 typed over 1000 counts as a change.
        if (kmLengthText->GetValue() != kmLengthAtOpening)
            RunStatementInTransaction(*database, "update srv_options set default_km_length = ?",
                                      {TextField(kmLengthText->GetValue())});
    }
    catch (const VException& error)
    {
        error.ShowMessage(nullptr);
    }
    catch (const std::exception& error)
    {
        ShowStdExceptionMessage(error, nullptr);
    }
    description.backupWarnDays = ReminderLimitFromChoice(backupChoice->GetStringSelection().ToStdWstring());
    description.checkWarnDays = ReminderLimitFromChoice(checkChoice->GetStringSelection().ToStdWstring());
    EndModal(wxID_OK);
}
