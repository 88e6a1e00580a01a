#include "brenk/gors/package/ImportSummaryBox.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "brenk/passport/ImportConnectionLoss.h"
#include "brenk/passport/VImportRun.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"

#include <wx/defs.h>

std::function<void(const std::wstring& text)> ImportSummaryBox(wxWindow* parent, bool whole)
{
    return [parent, whole](const std::wstring& text)
    {
        VMessageBox(text, whole ? L"Результаты импорта" : L"Импорт выполнен не полностью",
                    wxOK | (whole ? wxICON_INFORMATION : wxICON_WARNING), parent);
    };
}

bool ShowingRefusalsBetweenSteps(wxWindow* parent, VIBDatabase& database, const std::function<void()>& work)
{
    try
    {
        work();
        return true;
    }
    catch (...)
    {
        if (ImportConnectionLost(database))
            throw;
        ShowCurrentError(parent);
    }
    return false;
}

bool AfterTheSummary(wxWindow* parent, const std::function<void()>& work)
{
    try
    {
        work();
        return true;
    }
    catch (...)
    {
        const std::wstring text =
            L"Окончание импорта не сохранено в базе: " + CurrentExceptionText(VErrorText::FullText);
        VLogStream(LogLevelError) << text;
        ImportSummaryBox(parent, false)(text);
    }
    return false;
}

void TellImportStopped(const std::wstring& title, wxWindow* parent)
{
    VLogStream(LogLevelWarn) << title << L": " << ImportStoppedText;
    VMessageBox(ImportStoppedText, title, wxOK | wxICON_WARNING, parent);
}
