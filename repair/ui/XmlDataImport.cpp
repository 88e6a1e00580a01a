/*
 * Imports an XML command document as a single unit of work. ImportXmlData obtains the path and
 * turns the outcome into a bool, while Import loads, runs and commits, reporting failure only by
 * throwing, so its normal return means the commit went through.
 */
#include "repair/ui/XmlDataImport.h"

#include <boost/make_shared.hpp>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/VException.h"
#include "calclib/reports/VXMLCommandRunner.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/dialogs/VConfirmOverProgress.h"

namespace
{
void Import(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const std::wstring& path)
{
    VXMLCommandRunner runner;
    // Loaded before the transaction starts, so a file that fails to load throws with nothing begun
    // in the database.
    runner.LoadCommandDocument(path);
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    // A commit the server refuses leaves the transaction open: the scope rolls it back on the way out.
    VIBTransactionGuard rollback(*database, transaction);
    VProgressWindow progress(1, L"Импорт данных", true, parent);
    runner.SetConfirm(boost::make_shared<VConfirmOverProgress>(progress));
    runner.RunCommands(database, transaction, &progress);
    database->Commit(transaction);
    // Reached only once the commit has returned, so this log entry means that the data is stored.
    WriteLog(LogLevelInfo, L"Импорт данных из файла " + path + L" завершён");
}
} // namespace

bool ImportXmlData(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database)
{
    wxFileDialog chooser(parent, L"Открыть файл...", wxEmptyString, wxEmptyString, L"Файлы XML (*.xml)|*.xml",
                         wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK)
        return false;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    try
    {
        return ShowingErrors(parent, [&] { Import(parent, database, path); });
    }
    catch (const VUserException& cancel)
    {
        // A cancel arrives here as VUserException, outside ShowingErrors, and so is logged as
        // information and shown without an error box.
        WriteLog(LogLevelInfo, cancel.what());
        VMessageBox(cancel.what(), L"Сообщение", wxOK | wxICON_INFORMATION, parent);
        return false;
    }
}
