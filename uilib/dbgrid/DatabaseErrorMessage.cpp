/*
 * Adds to the box of a failed statement the description that the database keeps for the violated
 * constraint. ShowCurrentDatabaseError rethrows the error being handled to learn its kind, the
 * matching ShowDatabaseErrorMessage picks the text to search, GetConstraintDescription takes a
 * name out of it and looks it up in the caller's own transaction, and LogAndShow reports the
 * result. An empty description stands for every way of finding nothing, and then the error goes to
 * its usual box.
 */
#include "uilib/dbgrid/DatabaseErrorMessage.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/common/ErrorBoxes.h"

#include <wx/msgdlg.h>

#include <cwctype>
#include <locale>

namespace
{
bool IsNameChar(wchar_t ch)
{
    return (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'Z') || ch == L'_';
}

bool IsName(const std::wstring& text)
{
    // Without this test the loop below would accept an empty text as a name.
    if (text.empty())
        return false;
    for (const wchar_t ch : text)
        if (!IsNameChar(ch))
            return false;
    return true;
}

// The constraint that the text is or that a server's error text names ("... constraint "UNQ_X" on table ...",
// "... CHECK constraint CHECK_X ...").
std::wstring ConstraintName(const std::wstring& text)
{
    // A text such as "UNQ_X" is the name already; one space or small letter in it sends it to the
    // search below.
    if (IsName(text))
        return text;
    // Only the search uses the lowered copy. The name is cut from the original, since IsNameChar
    // takes no small letters; the copy is changed character by character, so positions agree in
    // both.
    std::wstring lower = text;
    for (wchar_t& ch : lower)
        ch = std::towlower(ch);
    static const std::wstring word = L"constraint";
    // A hit with no name behind it is passed over. In "constraint violation on constraint "PK_A""
    // the first hit meets a small "v", so end equals pos and the search goes on; the second skips
    // the space and the quote and gives PK_A.
    for (std::size_t at = lower.find(word); at != std::wstring::npos; at = lower.find(word, at + word.size()))
    {
        std::size_t pos = at + word.size();
        while (pos < text.size() && (text[pos] == L' ' || text[pos] == L'"'))
            ++pos;
        std::size_t end = pos;
        while (end < text.size() && IsNameChar(text[end]))
            ++end;
        if (end > pos)
            return text.substr(pos, end - pos);
    }
    return std::wstring();
}

const wchar_t ErrorCaption[] = L"Ошибка";

void LogAndShow(const std::wstring& logText, const std::wstring& boxText, wxWindow* parent)
{
    // The log comes first and may fail without a trace, so that a log that cannot be written never
    // costs the user the box.
    try
    {
        GetProgramLog().Write(VLogRecord(logText, LogLevelError));
    }
    catch (...)
    {
        // The box still tells the user.
    }
    wxMessageBox(wxString(boxText), wxString(ErrorCaption), wxOK | wxICON_ERROR, parent);
}
} // namespace

void SelectStringsInTransaction(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                const std::string& query, std::vector<std::wstring>& texts)
{
    VIBDataHandlerParameter result;
    database->ExecuteQueryW(transaction, StringToWString(query), result);
    // Checked before any value is read, because the loop below takes column 0 of each row.
    if (result.GetColumnCount() != 1)
        throw VSIMPLE_EXCEPTION(L"Запрос не вернул результатов", StringToWString(query));
    for (std::size_t row = 0; row < result.GetRowCount(); ++row)
        texts.push_back(result.GetField(row, 0).GetText(std::locale::classic()));
}

std::wstring GetConstraintDescription(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                      const std::wstring& text)
{
    const std::wstring name = ConstraintName(text);
    // A lookup needs a transaction that is already running: a handle of 0 means that none is, and
    // none is started here just to decorate an error.
    if (name.empty() || !database || !database->IsConnected() || transaction.handle == 0)
        return std::wstring();
    try
    {
        // The name holds only digits, Latin capitals and "_": it cannot change what the query does.
        std::vector<std::wstring> descriptions;
        SelectStringsInTransaction(database, transaction,
                                   "select description from SRV_ERROR_TYPES where constr_name='" +
                                       WStringToString(name) + "'",
                                   descriptions);
        // With several rows for one name the first one returned is taken.
        return descriptions.empty() ? std::wstring() : descriptions.front();
    }
    catch (...)
    {
        RethrowUnlessError();
    }
    // The error being shown matters more than the lookup's own failure: it is shown in its usual box.
    return std::wstring();
}

bool ShowDatabaseErrorMessage(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const VException& error, wxWindow* parent)
{
    const std::wstring description = GetConstraintDescription(database, transaction, error.GetDetails());
    if (description.empty())
        return false;
    // The location goes to the log alone; the user's box has the error and the description.
    LogAndShow(error.what() + L" " + description + L" " + error.GetLocation(), error.what() + L" " + description,
               parent);
    return true;
}

bool ShowDatabaseErrorMessage(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::exception& error, wxWindow* parent)
{
    const std::wstring text = CharsToWString(error.what());
    const std::wstring description = GetConstraintDescription(database, transaction, text);
    if (description.empty())
        return false;
    LogAndShow(text + L" " + description, text + L" " + description, parent);
    return true;
}

void ShowCurrentDatabaseError(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              wxWindow* parent)
{
    // The two kinds name the constraint in different texts, so each is asked with its own overload.
    try
    {
        // A bare throw needs an exception in flight: outside a handler it ends the program through
        // std::terminate. What matches neither handler below leaves this function.
        throw;
    }
    catch (const VException& error)
    {
        if (!ShowDatabaseErrorMessage(database, transaction, error, parent))
            error.ShowMessage(parent);
    }
    catch (const std::exception& error)
    {
        if (!ShowDatabaseErrorMessage(database, transaction, error, parent))
            ShowStdExceptionMessage(error, parent);
    }
}
