/*
 * Edits settings kept in two places: reminder limits in the caller's description, the ride folder
 * row and the default kilometre length in the open database. The constructor fills the limits from
 * the description and calls Load, which queries the database and leaves in two flags whether each
 * row was found. OnOk uses those flags to pick update or insert, then hands the limits back to the
 * description. The database steps show their own errors and do not stop the steps that follow.
 */
#include "brenk/maintenance/VDatabaseDirDialog.h"

#include "baselib/log/VProgramLog.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/database/StatementTransaction.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <locale>
#include <vector>

namespace
{
// Both listed in the box and compared with in ReminderLimitFromChoice, so one constant keeps the
// two in step.
const wchar_t* const NoReminder = L"Не предупреждать";
// Limits of 31 days or more are shown as no reminder.
constexpr std::int32_t LongestReminder = 30;
// In metres, as the log line in Load says. The member kmLength starts with the same value, and the
// two must agree for the logged fallback to be the one shown.
const wchar_t* const DefaultKmLength = L"1000";

VIBField TextField(const wxString& value)
{
    // The field's length is counted in bytes of the client encoding, not in characters, so the
    // size is taken after the conversion.
    const std::string bytes = WStringToClient(value.ToStdWstring());
    VIBField field;
    field.Assign(SQL_TEXT, bytes.empty() ? "" : bytes.data(), bytes.empty() ? 1 : static_cast<int>(bytes.size()));
    return field;
}

// A read-only combo box of the texts, showing the current one (added when it is not among them).
wxComboBox* ChoiceBox(wxWindow* parent, std::initializer_list<const wchar_t*> choices, const wxString& current)
{
    wxArrayString texts;
    for (const wchar_t* text : choices)
        texts.Add(text);
    // A read-only box can show only a listed text: a stored length of 500 is appended after 0 and
    // 1000, while 1000 is found and not listed twice.
    if (texts.Index(current) == wxNOT_FOUND)
        texts.Add(current);
    auto* box = new wxComboBox(parent, wxID_ANY, current, wxDefaultPosition, wxDefaultSize, texts, wxCB_READONLY);
    box->SetStringSelection(current);
    return box;
}

wxComboBox* ReminderChoice(wxWindow* parent, std::int32_t days)
{
    // A limit of 14 gives "14", which is listed; 20 gives "20", which ChoiceBox adds; 45 gives the
    // no-reminder text, so OK turns it into NeverWarn even if the box was left alone.
    const wxString current = days <= LongestReminder ? wxString() << days : wxString(NoReminder);
    return ChoiceBox(parent, {L"3", L"5", L"7", L"10", L"14", L"30", NoReminder}, current);
}
} // namespace

std::int32_t ReminderLimitFromChoice(const std::wstring& text)
{
    return text == NoReminder ? VRegisteredDatabase::NeverWarn : LeadingInteger(text);
}

// The description is held by reference and written by OnOk, so it has to outlive the dialog; the
// shared pointer keeps the database object alive meanwhile.
VDatabaseDirDialog::VDatabaseDirDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                       const wxString& title, VRegisteredDatabase& description)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(database), description(description)
{
    backupChoice = ReminderChoice(this, description.backupWarnDays);
    checkChoice = ReminderChoice(this, description.checkWarnDays);
    folderChooser = new wxDirPickerCtrl(this, wxID_ANY, wxString(), wxDirSelectorPromptStr, wxDefaultPosition,
                                        wxSize(200, 24), wxDIRP_USE_TEXTCTRL | wxDIRP_SMALL | wxDIRP_DIR_MUST_EXIST);
    commentText = new wxTextCtrl(this, wxID_ANY, wxString());
    // Load fills the folder and comment controls, so these are created first, and sets kmLength,
    // from which the next line chooses the entry shown.
    Load();
    kmLengthChoice = ChoiceBox(this, {L"0", DefaultKmLength}, kmLength);

    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    grid->AddGrowableCol(1);
    const std::pair<const wchar_t*, wxWindow*> rows[] = {
        {L"Допустимое кол-во дней без резервного копирования", backupChoice},
        {L"Допустимое кол-во дней без проверки БД", checkChoice},
        {L"Длина километра по-умолчанию", kmLengthChoice},
        {L"Папка с файлами поездок", folderChooser},
        {L"Комментарий", commentText}};
    for (const auto& [label, field] : rows)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(field, 1, wxEXPAND | wxALL, 5);
    }
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(NewLabelledButton(this, wxID_OK, L"OK"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    ApplyWindowTheme(this);
    Centre();
    // This handler replaces the dialog's default treatment of OK, so OnOk has to end the dialog
    // itself; Cancel keeps the default and writes nothing.
    Bind(wxEVT_BUTTON, &VDatabaseDirDialog::OnOk, this, wxID_OK);
}

void VDatabaseDirDialog::Load()
{
    // An error is shown and the dialog still opens, with whatever was read before it and the
    // members' initial values for the rest.
    ShowingErrors(nullptr,
                  [&]
                  {
                      VIBTransaction transaction;
                      database->StartReadOnlyTransaction(transaction);
                      VIBTransactionGuard guard(*database, transaction);
                      {
                          VIBDataHandlerParameter folders;
                          database->ExecuteQuery(transaction,
                                                 "select path, DESCRIPTION, id from SRV_LOCAL_FOLDER order by id",
                                                 folders);
                          // No row is a valid state: the controls stay empty and OK inserts a
                          // first row instead of updating one.
                          hasLocalFolder = folders.GetRowCount() > 0;
                          if (hasLocalFolder)
                          {
                              folderChooser->SetPath(folders.GetField(0, 0).GetText(std::locale::classic()));
                              commentText->SetValue(folders.GetField(0, 1).GetText(std::locale::classic()));
                              localFolderId = folders.GetField(0, 2).GetInt();
                          }
                          VIBDataHandlerParameter options;
                          database->ExecuteQuery(transaction, "select default_km_length from srv_options", options);
                          // Without a settings row kmLength keeps its initial 1000, and the log
                          // records that.
                          hasOptions = options.GetRowCount() > 0;
                          if (hasOptions)
                              kmLength = options.GetField(0, 0).GetText(std::locale::classic());
                          else
                              GetProgramLog().Write(
                                  VLogRecord(std::wstring(L"В настройках БД отсутствует длина километра "
                                                          L"по-умолчанию. Установлено значение ") +
                                                 DefaultKmLength + L" м.",
                                             LogLevelError));
                          guard.Commit();
                      }
                  });
}

void VDatabaseDirDialog::OnOk(wxCommandEvent&)
{
    ShowingErrors(nullptr,
                  [&]
                  {
                      // Only the row shown is written: the database's other folders keep theirs.
                      std::vector<VIBField> values = {TextField(folderChooser->GetPath()),
                                                      TextField(commentText->GetValue())};
                      // The update takes path, comment and id in the order of its question marks;
                      // the insert has its id in the statement and takes only the first two.
                      if (hasLocalFolder)
                          values.push_back(MakeInt64Param(localFolderId));
                      RunStatementInTransaction(
                          *database,
                          hasLocalFolder ? "update srv_local_folder set path = ?, description = ? where id = ?"
                                         : "insert into srv_local_folder (id, path, description) values (1, ?, ?)",
                          values);
                  });
    // Written only when it differs from the text loaded: with no settings row and 1000 left as
    // shown nothing is inserted, while choosing 0 inserts a row with 0.
    const wxString chosenLength = kmLengthChoice->GetValue();
    if (chosenLength != kmLength)
        ShowingErrors(nullptr,
                      [&]
                      {
                          // A database without its settings row gets one: an update would change nothing.
                          RunStatementInTransaction(*database,
                                                    hasOptions
                                                        ? "update srv_options set default_km_length = ?"
                                                        : "insert into srv_options (default_km_length) values (?)",
                                                    {TextField(chosenLength)});
                      });
    // Done also after a shown database error, since the limits belong to the description and not
    // to the database.
    description.backupWarnDays = ReminderLimitFromChoice(backupChoice->GetValue().ToStdWstring());
    description.checkWarnDays = ReminderLimitFromChoice(checkChoice->GetValue().ToStdWstring());
    EndModal(wxID_OK);
}
