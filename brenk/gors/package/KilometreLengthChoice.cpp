/*
 * Builds the drop-down of kilometre lengths and picks the database's stored one. The default is
 * selected before the database is asked, so a missing value or an error simply leaves it in place.
 */
#include "brenk/gors/package/KilometreLengthChoice.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"

#include <wx/choice.h>

namespace
{
const wchar_t DefaultKilometreLength[] = L"1000";

void ChooseStoredLength(wxChoice& choice, VIBDatabase& database)
{
    // Reads in a transaction of its own, started before the guard takes it over.
    VIBTransaction reading;
    database.StartReadOnlyTransaction(reading);
    VIBTransactionGuard exit(database, reading);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(reading, "select default_km_length from srv_options", rows);
    // Covers both an empty table and a NULL in its first row.
    if (rows.GetRowCount() == 0 || rows.GetField(0, 0).IsNull())
    {
        VLogStream(LogLevelError) << L"В настройках БД отсутствует длина километра по-умолчанию. Установлено "
                                     L"значение "
                                  << DefaultKilometreLength << L" м.";
        return;
    }
    const wxString value = ReadText(rows, 0, 0);
    // SetStringSelection fails when no item has this text: a stored 1200 is then appended as the
    // third item, and the index that Append returns, 2, is selected.
    if (!choice.SetStringSelection(value))
        choice.SetSelection(choice.Append(value));
}
} // namespace

wxChoice* MakeKilometreLengthChoice(wxWindow* parent, VIBDatabase& database)
{
    // The parent window owns the control and deletes it, so the caller must not.
    auto* choice = new wxChoice(parent, wxID_ANY);
    choice->Append(L"0");
    choice->Append(DefaultKilometreLength);
    choice->SetStringSelection(DefaultKilometreLength);
    try
    {
        ChooseStoredLength(*choice, database);
    }
    catch (...)
    {
        ShowCurrentError(parent);
    }
    return choice;
}
