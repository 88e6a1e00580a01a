/*
 * Takes a database description to a working connection, then offers the structure update and the
 * overdue maintenance, and reads road names for the filter. The connection itself belongs to the
 * caller: where the database must be free of connections, the code here calls the caller's close
 * and connect around the work. The update comes first, then the backup reminder, then the
 * validation reminder, and a Firebird 2.1 server that can't be updated ends the sequence early.
 * The road queries are independent of this and each use a read-only transaction of their own.
 */
#include "uilib/database/DatabaseOpening.h"

#include <algorithm>
#include <cstdint>
#include <locale>

#include <boost/format.hpp>

#include <wx/confbase.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/database/DatabaseMaintenance.h"
#include "uilib/database/VUpdateDBDialog.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/program/VSettingsFile.h"

namespace
{
const wchar_t* const kOutdated = L"Вы используете устаревшую версию базы данных.";
const wchar_t* const kFirebird21Title = L"Прекращение поддержки Firebird 2.1";

void Warn(wxWindow* parent, const std::wstring& text, const wchar_t* title)
{
    wxMessageBox(wxString(text), wxString(title), wxOK | wxICON_WARNING, parent);
}

// An answer other than wxYES counts as no. The extra style lets a caller move the default button.
bool AskYesNo(wxWindow* parent, const std::wstring& text, const wchar_t* title, long extraStyle = 0)
{
    return wxMessageBox(wxString(text), wxString(title), wxYES_NO | wxICON_QUESTION | extraStyle, parent) == wxYES;
}

// The backup folder of the database editor's settings, by default the working folder's backup folder.
wxString EditorBackupFolder()
{
    const VSettingsFile editor(VFileName(VDirectory::Instance().GetConfigDir(), L".brenk").GetFullName());
    return editor.Read("Backup_directory", wxString(VDirectory::Instance().GetBackupDir().GetFullName()));
}

// The update offer; false when the database is kept back from the reminders (a Firebird 2.1 server).
bool OfferUpdate(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const std::function<void()>& close,
                 const std::function<void()>& connect, const std::wstring& supportSite)
{
    // False from the check means there is nothing to offer, and true is returned so that the
    // reminders still follow.
    if (!CheckDatabaseVersion(*database, VUpgradableDatabase::ReportToCaller))
        return true;
    // The empty server is tested first, so the embedded engine is not asked for a server version.
    if (!database->GetServer().empty() && CheckServerVersion(ResolveLocalhostAddress(*database)) == SV_FIREBIRD_21)
    {
        Warn(parent,
             std::wstring(L"Обновление БД возможно только в Firebird 3!\n\nПоддержка Firebird 2.1 скоро будет "
                          L"прекращена.\nВсе используемые БД необходимо конвертировать в формат Firebird 3\nв "
                          L"соответствии с инструкцией, опубликованной на сайте ") +
                 supportSite,
             kFirebird21Title);
        return false;
    }
    VUpdateDBDialog dialog(parent, database);
    // The dialog can validate the database, which needs it without connections.
    close();
    const int answer = dialog.ShowModal();
    // Reconnects before the answer is acted on, so the update starts, and the function returns,
    // with the caller's connection remade.
    connect();
    // UpdateDatabase runs only after a yes. A declined update and one that returned false both end
    // in the warning about the outdated structure.
    if (answer == wxID_YES && UpdateDatabase(dialog))
        wxMessageBox(wxString(L"Структура БД успешно обновлена"), wxString(L"Внимание"), wxOK | wxICON_INFORMATION,
                     parent);
    else
        Warn(parent, kOutdated, L"Внимание");
    // Declining the update does not silence the reminders; only the Firebird 2.1 case above does.
    return true;
}

// "5 дней", none before the first.
std::wstring DaysText(int days)
{
    // The clamp must come before the cast: -1 turned into an unsigned 64-bit number would be
    // counted as 18446744073709551615 days.
    return CountedText(static_cast<std::uint64_t>(std::max(days, 0)), {L"день", L"дня", L"дней"});
}

void RemindOfBackup(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, int interval)
{
    if (!database->IsBackupOverdue(interval))
        return;
    const std::wstring text = L"Выполнить резервное копирование?\nВремя с последнего резервного копирования (" +
                              DaysText(database->DaysSinceBackup()) + L")";
    // The backup works over the open connection, so unlike the validation it needs no close and
    // connect. Its result is not used: a cancelled backup simply leaves the reminder due.
    if (AskYesNo(parent, text, L"Рекомендуется резервное копирование"))
        BackupDatabase(parent, database, EditorBackupFolder());
}

void RemindOfValidation(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, int interval,
                        const std::function<void()>& close, const std::function<void()>& connect)
{
    if (!database->IsCheckOverdue(interval))
        return;
    // A negative number means that no validation is recorded, which gets a text of its own instead
    // of "0 дней".
    const int days = database->DaysSinceCheck();
    const std::wstring text = days < 0 ? std::wstring(L"Выполнить проверку БД?\nБД ни разу не проверялась.")
                                       : L"Выполнить проверку БД?\nВремя с последней проверки БД: " + DaysText(days);
    if (!AskYesNo(parent, text, L"Рекомендуется проверка БД"))
        return;
    // A second question, with No as the default button, because the validation shuts the database
    // down for its whole length.
    if (!AskYesNo(parent,
                  L"Проверка БД займет длительное время.\nВо время проверки работа с БД будет невозможна!\n\nНачать "
                  L"проверку БД?",
                  L"Начать проверку БД?", wxNO_DEFAULT))
        return;
    // The offline validation needs the database without connections, the caller's own included.
    // From here each way out has to pass through connect.
    close();
    bool clean = false;
    try
    {
        clean = ValidateDatabase(database, VValidationMode::Offline);
    }
    catch (...)
    {
        // A validation refused (a database of another computer) leaves the caller connected again.
        connect();
        throw;
    }
    // Must precede the recording of the date, which is written through this same connection.
    connect();
    // A validation that did not run or found errors is no validation: the reminder stays until one passes.
    if (clean)
        RecordValidationDate(database);
}
} // namespace

void ConnectDescribedDatabase(wxWindow* parent, VIBDatabase& database, const VRegisteredDatabase& description,
                              const VApplicationDbAccount& account, const std::wstring& supportSite)
{
    const std::string server = WStringToString(description.server);
    // An attempt through the embedded engine is logged before its outcome, which the connection logs ("Соединение
    // с БД: ...") or throws.
    if (server.empty())
        WriteLog(LogLevelInfo, L"Подключение к базе данных через встроенный движок: " + description.path);
    else if (CheckServerVersion(server) == SV_FIREBIRD_21)
        Warn(parent, Firebird21Notice(supportSite), kFirebird21Title);
    ConnectServerOrEmbedded(database, server, WStringToString(description.path), account.user, account.password);
}

void OfferUpdateAndMaintenance(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                               const VRegisteredDatabase& description, const std::function<void()>& close,
                               const std::function<void()>& connect, const std::wstring& supportSite)
{
    if (!OfferUpdate(parent, database, close, connect, supportSite))
        return;
    // An exception from the backup, such as the refusal of a database on another computer, goes to
    // the caller, and the validation reminder is then not reached.
    RemindOfBackup(parent, database, description.backupWarnDays);
    RemindOfValidation(parent, database, description.checkWarnDays, close, connect);
}

void SettleRoadName(VIBDatabase& database, std::wstring& roadName)
{
    VIBTransaction transaction;
    // The transaction is started before the guard is made. The guard, declared later, is destroyed
    // first, while the transaction object still exists.
    database.StartReadOnlyTransaction(transaction);
    // Only read: the scope rolls it back.
    VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, "select adm_road.name from adm_road where adm_road.name = ?",
                             {MakeTextParam(roadName)}, rows);
    // No row means that the road is unknown to this database, for example a filter kept from
    // another one, so the filter falls back to all roads. The name is changed only here; an
    // exception from the query leaves it as it was.
    if (rows.GetRowCount() == 0)
        roadName = VDirectionTree::AllRoads;
}

std::vector<std::wstring> ReadRoadNames(VIBDatabase& database)
{
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    // Only read: the scope rolls it back.
    VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter rows;
    database.ExecuteQuery(transaction, "select adm_road.name as rName from adm_road", rows);
    std::vector<std::wstring> names;
    // An empty table gives an empty list. The classic locale keeps the text independent of the
    // user's regional settings.
    for (size_t row = 0; row < rows.GetRowCount(); ++row)
        names.push_back(rows.GetField(row, 0).GetText(std::locale::classic()));
    return names;
}
