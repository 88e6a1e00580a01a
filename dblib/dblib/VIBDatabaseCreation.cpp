#include "dblib/dblib/VIBDatabase.h"

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/ServerPassword.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "dblib/dblib/VOpenConnections.h"
#include "dblib/dblib/VQueryStatistics.h"

#include <cstring>

namespace
{
constexpr size_t kMaxCreateUser = 128;
constexpr size_t kMaxCreatePassword = 32;

std::string Literal(const std::string& text)
{
    std::string result = "'";
    for (const char c : text)
        result += c == '\'' ? std::string("''") : std::string(1, c);
    return result + "'";
}

// A user name as a quoted identifier: in capitals, as the server keeps a name given without quotes, with its
// quotes doubled, so that no name can end the statement.
std::string UserIdentifier(const std::string& name)
{
    std::string result = "\"";
    for (const char c : name)
    {
        if (c == '"')
            result += "\"\"";
        else
            result += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return result + "\"";
}
} // namespace

void VIBDatabase::CreateDatabase(const char* newServer, const char* newPath, const char* newUser,
                                 const char* newPassword)
{
    if (IsConnected())
        Disconnect();
    if (newServer == nullptr || newPath == nullptr || newUser == nullptr || newPassword == nullptr)
        NULL_POINTER_ERROR;
    if (std::strlen(newUser) > kMaxCreateUser)
        throw VSIMPLE_EXCEPTION(L"Длина имени пользователя превышает 128 символов.", StringToWString(newUser));
    if (std::strlen(newPassword) > kMaxCreatePassword)
        throw VSIMPLE_EXCEPTION(L"Длина пароля превышает 32 символа.", L"");
    // Refused before anything is made: a database the user could not connect to afterwards is not created.
    RefuseServerWithoutPassword(newServer, newUser, newPassword);
    VOpenConnections::Instance().RefuseAfterTheEnd();
    StoreTexts(newServer, newPath, newUser, newPassword);
    serverClass = ServerClassOrRefusal(server, L"Создание БД невозможно");
    switch (serverClass)
    {
    case SV_UNREACHABLE:
        throw VSIMPLE_EXCEPTION(L"Версия Firebird не определена.\nСоздание БД невозможно.", L"");
    case SV_UNKNOWN:
        throw VSIMPLE_EXCEPTION(L"Неизвестная версия Firebird.\nСоздание БД невозможно.", L"");
    case SV_FIREBIRD_21:
        CreateDatabaseFirebird21();
        break;
    case SV_FIREBIRD_3:
        CreateDatabaseFirebird3();
        break;
    default:
        throw VSIMPLE_EXCEPTION(L"Неизвестная ошибка.", L"");
    }
}

void VIBDatabase::CreateDatabaseFirebird21()
{
    ExecuteCreateStatement("create database " + Literal(GetConnectionString()) + " user " + Literal(user) +
                           " password " + Literal(password));
}

void VIBDatabase::CreateDatabaseFirebird3()
{
    const VServiceAccount admin = GetServiceAdminAccount();
    ExecuteCreateStatement("create database " + Literal(GetConnectionString()) + " user " + Literal(admin.user) +
                           " password " + Literal(admin.password) + " default character set UTF8");
    try
    {
        VIBTransaction transaction;
        StartTransaction(transaction);
        const VIBTransactionGuard exit(*this, transaction);
        ExecuteImmediate(transaction, ("grant RDB$ADMIN to user " + UserIdentifier(user)).c_str());
        Commit(transaction);
    }
    catch (...)
    {
        // Never left attached as the administrator.
        Disconnect();
        throw;
    }
    Disconnect();
    // Without the service tables, which the scripts make later, only a quiet attach succeeds.
    const std::string address = server == "localhost" ? localServer : server;
    const std::string newPath = path;
    const std::string newUser = user;
    const std::string newPassword = password;
    try
    {
        Connect(address.c_str(), newPath.c_str(), newUser.c_str(), newPassword.c_str(), VConnectLogging::Quiet);
    }
    catch (...)
    {
        // Refused (the end of the program came meanwhile), the new database would stay without its structure: it goes
        // through a connection of the cleanup.
        DropRefusedCreation(address, newPath, newUser, newPassword);
        throw;
    }
}

void VIBDatabase::DropRefusedCreation(const std::string& address, const std::string& newPath,
                                      const std::string& newUser, const std::string& newPassword)
{
    const VOpenConnections::VCleanupAfterTheEnd cleanup;
    try
    {
        Connect(address.c_str(), newPath.c_str(), newUser.c_str(), newPassword.c_str(), VConnectLogging::Quiet);
        DropDatabase();
    }
    catch (...)
    {
        DbLog(VDbLogLevel::Error, L"Не удалось удалить созданную БД: " + CurrentErrorText(VErrorText::Text));
        DisconnectKeepingError();
    }
}

void VIBDatabase::ExecuteCreateStatement(const std::string& text)
{
    // The trace masks the password of the statement; the error carries only the server's text.
    VQueryTimer timer(text, 0);
    isc_tr_handle noTransaction = 0;
    dbHandle = 0;
    isc_dsql_execute_immediate(status, &dbHandle, &noTransaction, 0, text.c_str(), SQL_DIALECT_V6, nullptr);
    if (StatusFailed(status))
    {
        dbHandle = 0;
        throw VSIMPLE_EXCEPTION(L"Не удалось создать БД.", StringToWString(GetErrorText()));
    }
    VOpenConnections::Instance().Add(dbHandle);
}

void VIBDatabase::DropDatabase()
{
    if (!IsConnected())
        throw VSIMPLE_EXCEPTION(L"Нет соединения с базой данных.", L"");
    isc_db_handle attached = dbHandle;
    RollbackOpenTransactions(L"Не удалось удалить БД.");
    if (!IsLost())
        Send(status, [this] { return isc_drop_database(status, &dbHandle); });
    if (IsLost())
    {
        // The connection was lost meanwhile (the program's end aborted it, the server ended it): the file is
        // dropped through a new one, so that a database its maker gives up never stays half-built; after the end of
        // the program too, for the drop waits for no row.
        const VOpenConnections::VCleanupAfterTheEnd cleanup;
        Disconnect();
        Connect(VConnectLogging::Quiet);
        attached = dbHandle;
        Send(status, [this] { return isc_drop_database(status, &dbHandle); });
    }
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось удалить БД.", status);
    // The drop clears the handle: the list of open connections knows it by its value before.
    VOpenConnections::Instance().Remove(attached);
    dbHandle = 0;
    serverClass = SV_UNREACHABLE;
}
