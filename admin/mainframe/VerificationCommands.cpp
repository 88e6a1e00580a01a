/*
 * Runs the document check and the quality report behind the main window's commands. The report is
 * built file by file: a file that fails adds its text to the returned errors and the loop goes on,
 * while a page that cannot be finished ends the whole call with an exception.
 */
#include "admin/mainframe/VerificationCommands.h"

#include <boost/format.hpp>

#include <wx/filedlg.h>

#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/VException.h"
#include "calclib/correction/VVerifyReport.h"
#include "calclib/reports/ReportDocument.h"
#include "uilib/common/FileDialogPath.h"

void VerifyChosenDocument(wxWindow* parent)
{
    wxFileDialog chooser(parent, wxString::FromUTF8("Открыть файл..."), wxString(), wxString(),
                         wxString::FromUTF8("Файлы XML (*.xml)|*.xml"), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (chooser.ShowModal() != wxID_OK)
        return;
    VerifyDocumentFile(ChosenFilePath(chooser).ToStdWstring());
}

std::wstring WriteFileQualityReport(const std::vector<VFileName>& files, const std::wstring& path,
                                    VProgressInterface* progress)
{
    VVerifyReport report(path);
    std::wstring errors;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        // The index starts at 0 and the text at 1: the first of three files reads "Файл 1 из 3".
        ProgressSetMessage(progress, 1, (boost::wformat(L"Файл %1% из %2%") % (i + 1) % files.size()).str());
        // A cancelled window does not end the loop: the report decides what a cancelled file writes.
        std::wstring error;
        if (!report.AddFile(files[i].GetFullName(), progress, error) && !error.empty())
            errors += files[i].GetFullName() + L"\n" + error + L"\n\n";
        // A failed file is stepped over as well, so the bar keeps pace with the loop.
        ProgressStep(progress, 1);
    }
    // A page that was not written is no report to open.
    std::wstring refusal;
    if (!report.Finish(&refusal))
        throw VSIMPLE_EXCEPTION(L"Не удалось сохранить файл", refusal);
    return errors;
}
