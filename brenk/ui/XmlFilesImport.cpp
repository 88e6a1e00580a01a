/*
 * Imports XML command files into the database within the caller's shared transaction, either
 * picked in a file dialog or given as paths. Both entries meet in ImportXmlFiles, which turns
 * exceptions into boxes and a false result, while Import does the work in a fixed order: load
 * every file, settle earlier changes, open the transaction if needed, run the commands. The code
 * here does not commit after a successful run, so that is left to the owner of the transaction.
 */
#include "brenk/ui/XmlFilesImport.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "calclib/reports/VXMLCommandRunner.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VConfirmOverProgress.h"

#include <boost/make_shared.hpp>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>

namespace
{
// Returns false only when the user declines to settle earlier changes; failures leave as
// exceptions.
bool Import(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
            const std::vector<std::wstring>& paths, const VConfirmPendingChanges& confirmPendingChanges)
{
    // A file that does not load stops the import before anything of the files has run.
    std::vector<VXMLCommandRunner> runners(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
        runners[i].LoadCommandDocument(paths[i]);
    // A failing statement rolls the whole transaction back: changes made before the import must be settled first.
    if (transaction.handle != 0 && transaction.executed && !confirmPendingChanges())
        return false;
    // Tested again because the question may have ended the transaction by a commit or a rollback.
    // One that is open without changes is used as it is.
    if (transaction.handle == 0)
        database->StartTransaction(transaction);
    VProgressWindow progress(1, L"Импорт данных", true, parent);
    const auto confirm = boost::make_shared<VConfirmOverProgress>(progress);
    // The files run in the order given, all in the same transaction, so a later file works on what
    // the earlier ones have done.
    for (VXMLCommandRunner& runner : runners)
    {
        runner.SetConfirm(confirm);
        runner.RunCommands(database, transaction, &progress);
    }
    return true;
}
} // namespace

bool ImportChosenXmlFiles(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                          const std::shared_ptr<VIBTransaction>& transaction,
                          const VConfirmPendingChanges& confirmPendingChanges)
{
    wxFileDialog chooser(parent, L"Открыть файл...", wxEmptyString, wxEmptyString, L"Файлы XML (*.xml)|*.xml",
                         wxFD_OPEN | wxFD_MULTIPLE);
    if (chooser.ShowModal() != wxID_OK)
        return false;
    std::vector<std::wstring> paths;
    // The chosen names are joined with the dialog's folder, so that loading does not depend on the
    // current directory.
    for (const wxString& name : ChosenFileNames(chooser))
        paths.push_back(wxFileName(chooser.GetDirectory(), name).GetFullPath().ToStdWstring());
    return ImportXmlFiles(parent, database, transaction, paths, confirmPendingChanges);
}

bool ImportXmlFiles(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                    const std::shared_ptr<VIBTransaction>& transaction, const std::vector<std::wstring>& paths,
                    const VConfirmPendingChanges& confirmPendingChanges)
{
    bool imported = false;
    try
    {
        ShowingErrors(parent,
                      [&]
                      {
                          // Checked inside the guard, so that a null pointer is reported like any
                          // other error of the import.
                          if (!database || !transaction)
                              NULL_POINTER_ERROR;
                          // Assigned only when Import returns, so any exception leaves the result
                          // false.
                          imported = Import(parent, database, *transaction, paths, confirmPendingChanges);
                      });
    }
    catch (const VUserException& cancel)
    {
        // A VUserException is told as information and logged at info level, not shown as an error.
        // The caller still gets false, even if some files had already run.
        GetProgramLog().Write(VLogRecord(cancel.what(), LogLevelInfo));
        VMessageBox(cancel.what(), L"Сообщение", wxOK | wxICON_INFORMATION, parent);
    }
    return imported;
}
