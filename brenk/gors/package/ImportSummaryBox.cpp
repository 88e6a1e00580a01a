/*
 * Runs pieces of an import driver's work and turns what they throw into a box, a log line or both.
 * Telling is the shared core: its callers give it the work, the wording of the error and the box,
 * and it returns whether the work ended without throwing. A lost connection can pass through to
 * the caller, but only where a database is given to ask about it.
 */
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
    // Captures by value, so the function may outlive this call; the parent window still has to
    // exist when it is called.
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
        // Asked before anything is shown, so a lost connection leaves here without a box; the bare
        // throw passes on the original exception.
        if (ImportConnectionLost(database))
            throw;
        ShowCurrentError(parent);
    }
    return false;
}

namespace
{
// The work; what it throws is logged and shown in the box as the text that told makes of the error's, but for a lost
// connection of the database that passes them (may be null), which goes on.
bool Telling(const std::function<void()>& work, const std::function<std::wstring(const std::wstring&)>& told,
             const std::function<void(const std::wstring& text)>& box, VIBDatabase* passesLosses = nullptr)
{
    try
    {
        work();
        return true;
    }
    catch (...)
    {
        // With no database given, even a lost connection is told here and ends as false.
        if (passesLosses != nullptr && ImportConnectionLost(*passesLosses))
            throw;
        // Made once, so the log and the box carry the same words.
        const std::wstring text = told(CurrentExceptionText(VErrorText::FullText));
        VLogStream(LogLevelError) << text;
        box(text);
    }
    return false;
}
} // namespace

bool CheckingThePackage(wxWindow* parent, const std::function<std::wstring()>& summary,
                        const std::function<void()>& check, VIBDatabase* passesLosses)
{
    return Telling(
        check,
        [&summary](const std::wstring& error)
        {
            // Read only after the check has failed, so it includes lines added during the check.
            // An empty summary leaves no blank lines before the error.
            const std::wstring held = summary();
            return (held.empty() ? L"" : held + L"\n\n") + L"Импорт не выполнен: " + error;
        },
        ImportSummaryBox(parent, false), passesLosses);
}

bool AfterTheSummary(wxWindow* parent, const std::function<void()>& work)
{
    // No database is passed, so a connection lost at this point is told like other errors: the
    // summary is already stored.
    return Telling(
        work, [](const std::wstring& error) { return L"Окончание импорта не сохранено в базе: " + error; },
        ImportSummaryBox(parent, false));
}

void KmStartsAfterTheRun(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, bool summaryStored)
{
    // Holds the database by reference, which is enough because both branches run it before this
    // function returns.
    const auto compute = [&database] { RecalculateKmStarts(database); };
    if (summaryStored)
    {
        AfterTheSummary(parent, compute);
        return;
    }
    // The user already has a box about the summary that was not stored, so a failure here goes to
    // the log alone.
    try
    {
        compute();
    }
    catch (...)
    {
        VLogStream(LogLevelError) << L"Абсолютные начала километров не пересчитаны: "
                                  << CurrentExceptionText(VErrorText::FullText);
    }
}

bool BeginAfterTheImport(wxWindow* parent, const std::function<void()>& begin)
{
    // Uses its own box rather than ImportSummaryBox, whose warning title would call the saved
    // import incomplete.
    return Telling(
        begin,
        [](const std::wstring& error)
        {
            return L"Импорт сохранён в базе, но новая транзакция главного окна не начата: " + error +
                   L"\nОкно начнёт её при следующем обращении к базе; если ошибка повторится, переподключитесь к базе.";
        },
        [parent](const std::wstring& text) { VMessageBox(text, L"Результаты импорта", wxOK | wxICON_WARNING, parent); });
}

void TellImportStopped(const std::wstring& title, wxWindow* parent)
{
    // One text for log and box; the title heads both.
    VLogStream(LogLevelWarn) << title << L": " << ImportStoppedText;
    VMessageBox(ImportStoppedText, title, wxOK | wxICON_WARNING, parent);
}
