/*
 * Collects the user's choices for an EKASUI import into one context and hands that context to the
 * import driver. Both commands meet in ImportEkasuiPackage, which builds the dialog, shows it
 * modally and starts the run only when it ended with wxID_OPEN. CloseInMode is the one place where
 * the controls are copied into the context, so the run depends on it having been called. The ZIP
 * path adds unpacking before and emptying of the unpack folder after.
 */
#include "brenk/ekasui/VImportFromEKASUIDialog.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/ekasui/EkasuiImportDriver.h"
#include "brenk/ekasui/EkasuiWayChoices.h"
#include "brenk/passport/PassportFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/database/VEditBaseDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

VImportFromEKASUIDialog::VImportFromEKASUIDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                                 const std::shared_ptr<VIBTransaction>& mainTransaction,
                                                 const std::wstring& folder, const std::wstring& packageName)
    : VPassportImportDialog(parent)
{
    // The context is filled before the controls are built, because BuildControls uses its database
    // and ReadPairs its database and folder.
    context.folder = folder;
    context.packageName = packageName;
    context.database = database;
    context.mainTransaction = mainTransaction;
    const VApplicationDbAccount account = GetApplicationDbAccount();
    context.applicationUser = account.user;
    context.applicationPassword = account.password;
    BuildControls();
    ReadPairs();
    // The dialog is sized only after the pairs are in, then centred at its final size.
    Fit();
    Centre();
}

VImportFromEKASUIDialog::~VImportFromEKASUIDialog() = default;

void VImportFromEKASUIDialog::BuildControls()
{
    VLayout layout;
    layout.entries = EkasuiEntityTitles();
    layout.listHeight = 463;
    // The check box is created inside this callback, so ignoreDates stays null until the base
    // class has called it.
    layout.addOptions = [this](wxSizer& column)
    {
        ignoreDates = new wxCheckBox(this, wxID_IGNORE, L"Игнорировать даты при обновлении");
        column.Add(ignoreDates, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
        ignoreDates->Bind(wxEVT_CHECKBOX, &VImportFromEKASUIDialog::OnIgnoreDates, this);
    };
    layout.addImportButtons = [this](wxSizer& column)
    {
        auto* modes = new wxBoxSizer(wxHORIZONTAL);
        auto* full = NewLabelledButton(this, wxID_OPEN, L"XML-FULL");
        auto* update = NewLabelledButton(this, wxID_REFRESH, L"XML-UPDATE");
        modes->Add(full, 1, wxRIGHT, 5);
        modes->Add(update, 1);
        column.Add(modes, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        full->Bind(wxEVT_BUTTON, &VImportFromEKASUIDialog::OnFullImport, this);
        update->Bind(wxEVT_BUTTON, &VImportFromEKASUIDialog::OnUpdateImport, this);
    };
    layout.invertGap = 10;
    // The qualified name is needed: this class's own BuildControls hides the base's, which does
    // the actual building from the layout.
    VPassportImportDialog::BuildControls(*context.database, layout);
}

void VImportFromEKASUIDialog::ReadPairs()
{
    VEkasuiWayChoices choices = ReadEkasuiWayChoices(this, *context.database, context.folder);
    context.directionTypes.merge(choices.directionTypes);
    // The pairs are moved out, so choices.pairs must not be read after this.
    SetPairs(std::move(choices.pairs));
}

void VImportFromEKASUIDialog::OnFullImport(wxCommandEvent&)
{
    CloseInMode(false);
}

void VImportFromEKASUIDialog::OnUpdateImport(wxCommandEvent&)
{
    CloseInMode(true);
}

// Shared end of both import buttons. With nothing checked it returns before touching the context,
// and the dialog stays open.
void VImportFromEKASUIDialog::CloseInMode(bool update)
{
    if (!SomethingChecked())
        return;
    const VFilterChoice choice = ChosenFilter();
    // The cast relies on the fixed choices of the base dialog being numbered as VEkasuiFilter is.
    context.filter = static_cast<VEkasuiFilter>(choice.fixed);
    // Cleared first, so that a choice without a pair leaves both codes empty.
    context.filterDirection.clear();
    context.filterWay.clear();
    if (choice.pair)
    {
        context.filterDirection = choice.pair->first;
        context.filterWay = choice.pair->second;
    }
    context.updateMode = update;
    // The check box counts for an update only: a full import with the box ticked still gets false.
    context.ignoreDates = update && ignoreDates->GetValue();
    context.kilometreLength = GetKilometreLength()->GetStringSelection().ToStdWstring();
    // Comes last, since wxID_OPEN tells the caller of ShowModal that the context is complete. Both
    // buttons end with this same code; updateMode alone tells the modes apart.
    EndModal(wxID_OPEN);
}

void VImportFromEKASUIDialog::OnIgnoreDates(wxCommandEvent& event)
{
    // Only ticking the box asks for confirmation; clearing it passes without a question.
    if (!ignoreDates->GetValue())
        return;
    // No is the default button, so a hasty Enter leaves the dates in force. On refusal the tick is
    // taken back with SetValue, which sends no check box event and so does not bring this handler
    // up again.
    if (VMessageBox(L"Вы точно уверены, что хотите игнорировать HRONODATE при обновлении БПД ЕКАСУИ?\nЭта настройка "
                    L"- экспериментальная!",
                    L"Вы уверены?", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxID_YES)
        event.Skip();
    else
        ignoreDates->SetValue(false);
}

bool VImportFromEKASUIDialog::RunImport(const std::function<bool()>& confirmPendingChanges)
{
    // The dialog's parent is given as the window, because the dialog itself has already ended its
    // modal loop by now.
    return RunEkasuiImport(GetParent(), context, Checked(), EkasuiImporters(), confirmPendingChanges);
}

bool ImportEkasuiPackage(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                         const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& folder,
                         const std::wstring& packageName, const std::function<bool()>& confirmPendingChanges,
                         const std::vector<std::wstring>& leftOut)
{
    // The dialog lives on the stack until the return, which keeps its context alive for the whole
    // run.
    VImportFromEKASUIDialog dialog(parent, database, mainTransaction, folder, packageName);
    // Added before the dialog is shown, so these lines precede whatever the run appends to the
    // summary.
    for (const std::wstring& line : leftOut)
        dialog.Context().AppendSummary(line);
    // A cancelled dialog short-circuits: RunImport is not entered, and the result is false.
    return dialog.ShowModal() == wxID_OPEN && dialog.RunImport(confirmPendingChanges);
}

bool ImportFromEkasui(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                      const std::shared_ptr<VIBTransaction>& mainTransaction,
                      const std::function<bool()>& confirmPendingChanges)
{
    // Set only by a completed call inside the lambda, so a cancelled chooser or an error leaves it
    // false.
    bool ran = false;
    ShowingErrors(parent,
                  [&]
                  {
                      wxDirDialog chooser(parent, L"Выберите папку");
                      if (chooser.ShowModal() != wxID_OK)
                          return;
                      const std::wstring folder = chooser.GetPath().ToStdWstring();
                      // The last part of the path names the package: a folder ending in
                      // /packages/road17 gives road17.
                      ran = ImportEkasuiPackage(parent, database, mainTransaction, folder,
                                                platform::ToWide(platform::ToPath(folder).filename()),
                                                confirmPendingChanges);
                  });
    return ran;
}

bool ImportEkasuiZipPackage(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                            const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& archive,
                            const std::function<bool()>& confirmPendingChanges)
{
    const VDirectory& folders = VDirectory::Instance();
    // Empties the unpack folder in its destructor. It is declared before the unpacking, so a
    // failed unpack, a cancelled dialog and an exception all pass through it. The import in the
    // return statement finishes first, so its files are still there while it reads them.
    struct VEmptied
    {
        const VDirectory& folders;
        ~VEmptied() { EmptyUnpackFolder(folders); }
    } emptied{folders};
    const VUnpackResult unpacked = UnpackPassportZip(archive, folders);
    if (!unpacked.ok)
        return false;
    // The package is named after the archive, extension included (road17.zip), because the folder
    // imported from is the common unpack folder and would tell nothing of the source. The refused
    // entries go along as the opening lines of the summary.
    return ImportEkasuiPackage(parent, database, mainTransaction, folders.GetEkasuiDir().GetFullName(),
                               platform::ToWide(platform::ToPath(archive).filename()), confirmPendingChanges,
                               unpacked.refused);
}

bool ImportFromEkasuiZip(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                         const std::shared_ptr<VIBTransaction>& mainTransaction,
                         const std::function<bool()>& confirmPendingChanges)
{
    bool ran = false;
    // ImportEkasuiZipPackage catches nothing itself, so its exceptions travel up to this wrapper
    // after the unpack folder has been emptied.
    ShowingErrors(parent,
                  [&]
                  {
                      wxFileDialog chooser(parent, L"Открыть БПД ZIP...", wxEmptyString, wxEmptyString,
                                           L"Файлы ZIP (*.zip)|*.zip", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
                      if (chooser.ShowModal() == wxID_OK)
                          ran = ImportEkasuiZipPackage(parent, database, mainTransaction,
                                                       chooser.GetPath().ToStdWstring(), confirmPendingChanges);
                  });
    return ran;
}
