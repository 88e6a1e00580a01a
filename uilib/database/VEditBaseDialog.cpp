/*
 * Edits a copy of one database description and keeps the application account of the process, with
 * which the trial connection is made. Save goes through the field checks, the copying of the
 * fields, the trial for a file found on this computer and the check of the rides folder. A step
 * that fails returns with the dialog still open, so that the user can correct the fields and save
 * again.
 */
#include "uilib/database/VEditBaseDialog.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <mutex>

namespace
{
// Guards StoredAccount(): both accessors hold it while they copy, so a reader does not get the
// user of one account with the password of another.
std::mutex accountLock;
// A static inside a function is made at the first call, so the account is ready even for code that
// asks for it during the program's static initialisation.
VApplicationDbAccount& StoredAccount()
{
    static VApplicationDbAccount account;
    return account;
}

void ShowCheckFailure(wxWindow* parent, const wchar_t* message)
{
    wxMessageBox(message, L"Ошибка", wxOK | wxICON_ERROR, parent);
}

// Opens a connection with the application account as the programs will, through the embedded engine for a
// database without a server, and closes it again; a failure is shown, a connection never made too.
bool TryConnection(const std::wstring& server, const std::wstring& path)
{
    // A copy, so accountLock is already free while the connection, which may take long, is being
    // made.
    const VApplicationDbAccount account = GetApplicationDbAccount();
    return ShowingErrors(nullptr,
                         [&]
                         {
                             VIBDatabase trial;
                             ConnectServerOrEmbedded(trial, WStringToString(server), WStringToString(path),
                                                     account.user, account.password, VConnectLogging::Quiet);
                             // A return without a connection is turned into an exception, so that
                             // ShowingErrors shows it and reports failure as for an error of the
                             // engine.
                             if (!trial.IsConnected())
                                 throw VSIMPLE_EXCEPTION(L"Не удалось соединиться с базой.",
                                                         L"Не задана служебная учётная запись.");
                             trial.Disconnect();
                         });
}

// The user's rides live in the folder: readable by the suite's other accounts, writable only by its owner.
constexpr int RidesFolderMode = 0755;
} // namespace

VApplicationDbAccount GetApplicationDbAccount()
{
    std::lock_guard lock(accountLock);
    return StoredAccount();
}

void SetApplicationDbAccount(const VApplicationDbAccount& account)
{
    std::lock_guard lock(accountLock);
    StoredAccount() = account;
}

VEditBaseDialog::VEditBaseDialog(wxWindow* parent, const VRegisteredDatabase& database, bool createFile)
    : wxDialog(parent, wxID_ANY, L"База данных", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(database), createFile(createFile)
{
    auto* grid = new wxFlexGridSizer(2, wxSize(5, 5));
    grid->AddGrowableCol(1);
    // Protected in the class, so that a derived dialog can add rows of its own to the same grid.
    fieldSizer = grid;

    nameText = new wxTextCtrl(this, wxID_ANY, database.name);
    nameText->SetName("name");
    serverText = new wxTextCtrl(this, wxID_ANY, database.server);
    serverText->SetName("server");
    // The overwrite prompt is valid only together with the save style, so the two are chosen as a
    // pair.
    const long fileStyle = wxFLP_USE_TEXTCTRL | (createFile ? wxFLP_SAVE | wxFLP_OVERWRITE_PROMPT : wxFLP_OPEN);
    fileChooser = new wxFilePickerCtrl(this, wxID_ANY, database.path, wxFileSelectorPromptStr,
                                       L"Файлы Interbase(*.fdb;*.gdb)|*.fdb;*.gdb", wxDefaultPosition, wxSize(400, -1),
                                       fileStyle);
    fileChooser->SetName("database");
    fileChooser->SetMinSize(wxSize(400, -1));
    folderChooser = new wxDirPickerCtrl(this, wxID_ANY, database.ridesFolder, wxDirSelectorPromptStr, wxDefaultPosition,
                                        wxSize(400, -1), wxDIRP_USE_TEXTCTRL | wxDIRP_DIR_MUST_EXIST);
    folderChooser->SetName("rides");
    folderChooser->SetMinSize(wxSize(400, -1));

    const std::pair<const wchar_t*, wxWindow*> rows[] = {{L"Название базы", nameText},
                                                         {L"Сервер", serverText},
                                                         {L"База данных", fileChooser},
                                                         {L"Файлы поездок", folderChooser}};
    for (size_t row = 0; row < std::size(rows); ++row)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, rows[row].first), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        grid->Add(rows[row].second, 1, wxEXPAND | wxALL, 5);
        // Every row may grow, so the extra height of an enlarged dialog is shared among them.
        grid->AddGrowableRow(row);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(NewLabelledButton(this, wxID_SAVE, L"Сохранить"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CLOSE, L"Отмена"), 0, wxALL, 5);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 5);
    top->Add(buttons, 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    Centre();

    // By default wxDialog ends itself for OK and Cancel but not for these two identifiers, so each
    // button needs its handler.
    Bind(wxEVT_BUTTON, &VEditBaseDialog::OnSave, this, wxID_SAVE);
    Bind(wxEVT_BUTTON, &VEditBaseDialog::OnClose, this, wxID_CLOSE);
}

void VEditBaseDialog::OnClose(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}

// Stops at the first check that fails, so the user sees one message at a time. It reads the
// controls only and leaves the description alone. The tests for empty fields come first, so the
// file test gets a path that is not empty.
bool VEditBaseDialog::CheckFields()
{
    const std::wstring name = nameText->GetValue().ToStdWstring();
    const std::wstring path = fileChooser->GetPath().ToStdWstring();
    const std::wstring folder = folderChooser->GetPath().ToStdWstring();
    if (name.empty())
        ShowCheckFailure(this, L"Необходимо ввести название базы");
    else if (path.empty())
        ShowCheckFailure(this, L"Необходимо выбрать файл базы");
    else if (folder.empty())
        ShowCheckFailure(this, L"Необходимо выбрать папку поездок");
    else if (createFile && wxFileName::FileExists(path))
        ShowCheckFailure(this, L"Файл базы данных с заданным именем уже существует");
    // The text form has no escape for its separator: such an entry would make the whole list unreadable.
    else if (!IsStorableField(name) || !IsStorableField(serverText->GetValue().ToStdWstring()) ||
             !IsStorableField(path) || !IsStorableField(folder))
        ShowCheckFailure(this, L"Поля не могут содержать символ \";\"");
    else
        return true;
    return false;
}

// The fields are copied before the trial and the folder question, so the description may hold new
// values while the dialog is still open; it counts as the result only after wxID_SAVE. With
// createFile set, CheckFields has just refused an existing file, so the trial is normally passed
// over, there being nothing to connect to yet.
void VEditBaseDialog::OnSave(wxCommandEvent&)
{
    if (!CheckFields())
        return;
    // The reminder limits are not fields of this dialog: the entry keeps its own.
    database.name = nameText->GetValue().ToStdWstring();
    database.server = serverText->GetValue().ToStdWstring();
    database.path = fileChooser->GetPath().ToStdWstring();
    database.ridesFolder = folderChooser->GetPath().ToStdWstring();

    // A database on a remote server is not a file here, and then no trial is made.
    if (wxFileName::FileExists(database.path) && !TryConnection(database.server, database.path))
        return;

    // An existing folder needs no question, and this is the usual end of a successful save.
    if (wxFileName::DirExists(database.ridesFolder))
    {
        EndModal(wxID_SAVE);
        return;
    }
    // Answering no, or a folder that cannot be made, leaves the dialog open. Mkdir is called
    // without the flag for full paths, so it makes the last level only: for /a/b/c the folder /a/b
    // must be there already.
    wxMessageDialog ask(this, L"Папка не существует. Создать её?", L"Папка не найдена", wxYES_NO | wxICON_WARNING);
    if (ask.ShowModal() == wxID_YES && wxFileName::Mkdir(database.ridesFolder, RidesFolderMode))
        EndModal(wxID_SAVE);
}
