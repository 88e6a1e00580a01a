#include "dblib/dbfunc/DbFunctions.h"

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <cstdint>
#include <locale>

namespace
{
// The text of the last row's only field of a query run in a transaction of its own; empty without rows.
std::wstring LastRowText(VIBDatabase& database, const wchar_t* sql)
{
    if (!database.IsConnected())
        return std::wstring();
    VIBTransaction transaction;
    database.StartReadOnlyTransaction(transaction);
    VIBTransactionGuard exit(database, transaction);
    VIBDataHandlerParameter result;
    database.ExecuteQueryW(transaction, sql, result);
    std::wstring text;
    if (result.GetRowCount() > 0)
        text = result.GetField(result.GetRowCount() - 1, 0).GetText(std::locale::classic());
    database.Commit(transaction);
    return text;
}

void CollectColumn(const VIBDataHandlerParameter& result, std::vector<std::wstring>& texts)
{
    if (result.GetColumnCount() != 1)
        LOCATION_ERROR(L"Запрос должен возвращать одно значение");
    for (size_t row = 0; row < result.GetRowCount(); ++row)
        texts.push_back(result.GetField(row, 0).GetText(std::locale::classic()));
}

std::wstring AgeText(int days)
{
    return days < 0 ? std::wstring(L"информация отсутствует")
                    : CountedText(static_cast<std::uint64_t>(days), {L"день", L"дня", L"дней"});
}
} // namespace

std::wstring GetDatabaseId(VIBDatabase& database)
{
    return LastRowText(database, L"select cast(db_id as varchar(32)) from srv_db_info;");
}

std::wstring GetDatabaseCharacterSet(VIBDatabase& database)
{
    return database.GetCharacterSet();
}

std::wstring GetMaxEkasuiVersion(VIBDatabase& database)
{
    return LastRowText(database, L"select max(ekasui_ver) from srv_ekasui;");
}

std::wstring GetLocalFolder(VIBDatabase& database)
{
    return LastRowText(database, L"select path from srv_local_folder;");
}

std::wstring GetDatabaseInfoText(VIBDatabase& database)
{
    const int version = database.GetDbVersion();
    std::wstring text = L"Путь к базе данных: " + StringToWString(database.GetPath()) + L"\n";
    text += L"Версия базы данных: ";
    text += version < 0    ? std::wstring(L"база данных недоступна")
            : version == 0 ? std::wstring(L"информация отсутствует")
                           : std::to_wstring(version);
    text += L"\n";
    text += L"ID базы данных: " + GetDatabaseId(database) + L"\n";
    text += L"Кодовая страница: " + GetDatabaseCharacterSet(database) + L"\n";
    text += L"Время с последнего резервного копирования: " + AgeText(database.DaysSinceBackup()) + L"\n";
    text += L"Время с последней проверки: " + AgeText(database.DaysSinceCheck()) + L"\n";
    text += L"Путь к файлам через БД: " + GetLocalFolder(database) + L"\n";
    return text;
}

std::vector<std::wstring> SelectStrings(const boost::shared_ptr<VIBDatabase>& database, const std::wstring& sql)
{
    VIBTransaction transaction;
    database->StartReadOnlyTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);
    VIBDataHandlerParameter result;
    database->ExecuteQueryW(transaction, sql, result);
    std::vector<std::wstring> texts;
    CollectColumn(result, texts);
    guard.Commit();
    return texts;
}

void SelectStringsInto(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                       const std::wstring& sql, std::vector<std::wstring>& texts)
{
    VIBDataHandlerParameter result;
    database->ExecuteQueryW(transaction, sql, result);
    std::vector<std::wstring> collected;
    CollectColumn(result, collected);
    texts.insert(texts.end(), collected.begin(), collected.end());
}
