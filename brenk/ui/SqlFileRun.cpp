/*
 * Runs a script picked by the user inside the caller's transaction, so that its statements join
 * the edits already pending there and are saved or discarded with them.
 */
#include "brenk/ui/SqlFileRun.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"

#include <wx/filedlg.h>

#include <string>

bool RunChosenSqlFile(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                      const std::shared_ptr<VIBTransaction>& transaction)
{
    wxFileDialog chooser(parent, L"Открыть файл...", wxEmptyString, wxEmptyString, L"Файлы sql|*.sql", wxFD_OPEN);
    if (chooser.ShowModal() != wxID_OK)
        return false;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    ShowingErrors(parent,
                  [&]
                  {
                      // Checked inside the guarded block, so that a missing connection is shown as
                      // an error over the parent.
                      if (!database || !transaction)
                          NULL_POINTER_ERROR;
                      if (transaction->handle == 0)
                          database->StartTransaction(*transaction);
                      // The narrow path in the local code page, as the database layer opens files.
                      database->RunSqlFile(*transaction, platform::ToPath(path).string(), VScriptErrors::Stop);
                  });
    // The outcome of ShowingErrors is dropped on purpose: a run that stopped halfway may have
    // changed rows too.
    return true;
}
