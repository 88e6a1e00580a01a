#include "dblib/dblib/VIBDatabase.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/EmbeddedEngineFile.h"
#include "dblib/dblib/EmbeddedEngineRoot.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/EmbeddedRefusal.h"
#include "dblib/dblib/RelationCountItem.h"
#include "dblib/dblib/ServerAnswerBound.h"
#include "dblib/dblib/ServerPassword.h"
#include "dblib/dblib/StatusArguments.h"
#include "dblib/dblib/UnsupportedStructure.h"
#include "dblib/dblib/VEmbeddedFileClaim.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/VIBStatementCache.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VOpenConnections.h"
#include "dblib/dblib/VQueryStatistics.h"

#include <boost/format.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
constexpr size_t kMaxUser = 128;
constexpr size_t kMaxPassword = 32;
const wchar_t* const kNoConnection = L"Нет соединения с базой данных.";
const wchar_t* const kBadTransaction = L"Неверный дескриптор транзакции.";

void AppendText(std::string& block, char tag, const std::string& text)
{
    block += tag;
    block += static_cast<char>(text.size() & 0xFF);
    block += text;
}

// The begins of transactions (starts and commits that retain) on every connection of the process, so far.
std::atomic<std::uint64_t> begins{0};

std::uint64_t NextBegin()
{
    return begins.fetch_add(1, std::memory_order_relaxed) + 1;
}

} // namespace

thread_local VIBStatusVector VIBDatabase::status{};

std::string BuildAttachBlockV21(const std::string& user, const std::string& password)
{
    std::string block(1, static_cast<char>(isc_dpb_version1));
    AppendText(block, isc_dpb_user_name, user);
    AppendText(block, isc_dpb_password, password);
    AppendText(block, isc_dpb_lc_ctype, "NONE");
    return block;
}

std::string BuildAttachBlockV3(const std::string& user, const std::string& password, const std::string& role,
                               const std::string& charset)
{
    std::string block(1, static_cast<char>(isc_dpb_version1));
    AppendText(block, isc_dpb_user_name, user);
    AppendText(block, isc_dpb_password, password);
    AppendText(block, isc_dpb_sql_role_name, role);
    AppendText(block, isc_dpb_lc_ctype, charset);
    return block;
}

std::wstring ServerVersionNumber(const std::wstring& versionText)
{
    // "LI-V3.0.11.33703 Firebird 3.0": the number starts two characters after the first "-" or "V".
    const size_t marker = versionText.find_first_of(L"-V");
    if (marker == std::wstring::npos || marker + 2 > versionText.size())
        return std::wstring();
    return versionText.substr(marker + 2, 3);
}

int ServerVersionClass(const std::wstring& versionText)
{
    if (versionText == L"не удалось соединиться")
        return SV_UNREACHABLE;
    const std::wstring number = ServerVersionNumber(versionText);
    // Firebird 4 and 5 keep what the suite needs of 3 (the user management, the character sets, the service
    // manager), so they are served as 3 is.
    for (const wchar_t* major : {L"3.", L"4.", L"5."})
        if (number.rfind(major, 0) == 0)
            return SV_FIREBIRD_3;
    if (number == L"2.1")
        return SV_FIREBIRD_21;
    return SV_UNKNOWN;
}

int CheckServerVersion(const std::string& server)
{
    return ServerVersionClass(GetServerVersion(server));
}

int ServerClassOrRefusal(const std::string& server, const std::wstring& impossible)
{
    const VServerVersionAnswer answer = AskServerVersion(server);
    if (answer.accountRefused)
        throw VSIMPLE_EXCEPTION(L"Сервер Firebird отклонил служебную учётную запись.",
                                L"\n" + answer.refusal + L"\n" + impossible +
                                    L": проверьте имя и пароль служебной учётной записи в настройках.");
    if (answer.silent)
        throw VSIMPLE_EXCEPTION(L"Сервер Firebird не отвечает.", L"\n" + answer.refusal + L"\n" + impossible + L".");
    // A server that answered and refused is told in its own words, not taken for a missing one.
    if (!answer.version && !answer.refusal.empty())
        throw VSIMPLE_EXCEPTION(L"Сервер Firebird отказал в подключении.",
                                L"\n" + answer.refusal + L"\n" + impossible + L".");
    return answer.version ? ServerVersionClass(*answer.version) : SV_UNREACHABLE;
}

// The list of open connections is made before any database, so that it outlives a database a static holds, which
// leaves the list as it ends.
VIBDatabase::VIBDatabase()
{
    VOpenConnections::Instance();
}

VIBDatabase::VIBDatabase(const char* newServer, const char* newPath, const char* newUser, const char* newPassword)
{
    VOpenConnections::Instance();
    CheckAccountTexts(newServer, newPath, newUser, newPassword);
    StoreTexts(newServer, newPath, newUser, newPassword);
}

VIBDatabase::~VIBDatabase()
{
    try
    {
        Disconnect();
    }
    catch (...)
    {
        // A connection that cannot be ended cleanly is given up; the server drops it with the process.
    }
}

std::string VIBDatabase::GetConnectionString() const
{
    if (server.empty())
        return path;
    return (server == "localhost" ? localServer : server) + ":" + path;
}

std::string VIBDatabase::GetErrorText() const
{
    return StatusVectorToText(status);
}

void VIBDatabase::StoreTexts(const char* newServer, const char* newPath, const char* newUser, const char* newPassword)
{
    server = newServer;
    path = newPath;
    user = newUser;
    password = newPassword;
    dbHandle = 0;
}

void VIBDatabase::CheckAccountTexts(const char* newServer, const char* newPath, const char* newUser,
                                    const char* newPassword)
{
    if (newServer == nullptr || newPath == nullptr || newUser == nullptr || newPassword == nullptr)
        NULL_POINTER_ERROR;
    if (std::strlen(newUser) > kMaxUser)
        // Neither the user name nor the password goes into an error text.
        throw VSIMPLE_EXCEPTION(L"Длина имени пользователя превышает 128 символов.", L"");
    if (std::strlen(newPassword) > kMaxPassword)
        throw VSIMPLE_EXCEPTION(L"Длина пароля превышает 32 символов.", L"");
}

void VIBDatabase::Connect(const char* newServer, const char* newPath, const char* newUser, const char* newPassword,
                          VConnectLogging logging)
{
    CheckAccountTexts(newServer, newPath, newUser, newPassword);
    VOpenConnections::Instance().RefuseAfterTheEnd();
    if (IsConnected())
        Disconnect();
    StoreTexts(newServer, newPath, newUser, newPassword);
    // A database named on a server with its user but no password is the user's missing setting, told as such.
    if (!path.empty() && !user.empty())
        RefuseServerWithoutPassword(server, user, password);
    if (server.empty() || path.empty() || user.empty() || password.empty())
    {
        if (logging != VConnectLogging::Quiet)
            DbLog(VDbLogLevel::Error, L"Отсутствует конфигурационный файл с описаниями баз данных");
        return;
    }
    serverClass = ServerClassOrRefusal(server, L"Подключение к БД невозможно");
    switch (serverClass)
    {
    case SV_UNREACHABLE:
        throw VSIMPLE_EXCEPTION(L"Сервер Firebird не найден.", L"\nПодключение к БД невозможно.");
    case SV_FIREBIRD_21:
        AttachV21(logging);
        break;
    case SV_FIREBIRD_3:
        AttachV3(logging);
        break;
    default:
        AttachUnsupported(GetServerVersion(server), logging);
    }
}

void VIBDatabase::Connect(VConnectLogging logging)
{
    // Copies: Connect stores its arguments over these members.
    const std::string storedServer = server;
    const std::string storedPath = path;
    const std::string storedUser = user;
    const std::string storedPassword = password;
    if (storedServer.empty() && !storedPath.empty())
        ConnectEmbedded(storedPath.c_str(), storedUser.c_str(), storedPassword.c_str(), logging);
    else
        Connect(storedServer.c_str(), storedPath.c_str(), storedUser.c_str(), storedPassword.c_str(), logging);
}

bool VIBDatabase::Responds()
{
    if (!IsConnected() || IsLost())
        return false;
    const char items[] = {isc_info_attachment_id, isc_info_end};
    char answer[32];
    Send(status, [&] { return isc_database_info(status, &dbHandle, sizeof(items), items, sizeof(answer), answer); });
    if (StatusFailed(status) && !IsLost())
        STATUS_EXCEPTION(L"Не удалось получить сведения о подключении.", status);
    return !StatusFailed(status);
}

std::pair<std::int64_t, std::map<std::int32_t, std::int64_t>> VIBDatabase::RelationCounts(char item)
{
    if (!IsConnected())
        throw VSIMPLE_EXCEPTION(kNoConnection, L"");
    auto [attachment, counts] = AskRelationCounts(*this, {item});
    return {attachment, std::move(counts.at(item))};
}

void VIBDatabase::ConnectEmbedded(const char* newPath, const char* newUser, const char* newPassword,
                                  VConnectLogging logging)
{
    CheckAccountTexts("", newPath, newUser, newPassword);
    VOpenConnections::Instance().RefuseAfterTheEnd();
    if (IsConnected())
        Disconnect();
    StoreTexts("", newPath, newUser, newPassword);
    if (path.empty() || user.empty())
        throw VSIMPLE_EXCEPTION(L"Не удалось соединиться с базой.", L"Не указан файл базы данных или пользователь.");
    PrepareEmbeddedEngine();
    std::string block = BuildAttachBlockV3(user, password, role, charset);
    AppendText(block, isc_dpb_config, EmbeddedProviderConfig());
    // The engine linked into the client is of the client's own version.
    serverClass = SV_FIREBIRD_3;
    CheckEmbeddedEngineRoom();
    claim = std::make_unique<VEmbeddedFileClaim>(path, EmbeddedLockFolder());
    embeddedFile = EmbeddedEngineFile(path);
    try
    {
        Attach(block, logging);
    }
    catch (...)
    {
        claim.reset();
        throw;
    }
    // The engine has made its mapped files at the attach: their blocks are taken now, while the disk has room.
    try
    {
        ReserveEmbeddedEngineRoom();
    }
    catch (...)
    {
        DisconnectKeepingError();
        throw;
    }
}

std::string EmbeddedProviderConfig()
{
    return "Providers = Engine12";
}

void PrepareEmbeddedEngine()
{
    EmbeddedLockFolder();
    // The client reads FIREBIRD once, at its first call: later attaches have nothing to set.
    static std::once_flag prepared;
    std::call_once(prepared,
                   []
                   {
                       namespace fs = std::filesystem;
                       const fs::path root =
                           platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName()) / "firebird-root";
                       const char* given = std::getenv("FIREBIRD");
                       std::error_code error;
                       if (given != nullptr && *given != '\0' && fs::equivalent(root, given, error))
                           return;
                       const fs::path distribution = given != nullptr && *given != '\0' ? given : TG_FIREBIRD_ROOT;
                       if (!MakeEngineRoot(root, distribution))
                           return;
                       // The engine loads a character set module only from a path that is its real one: a root
                       // named through a link (a home moved to another disk) would leave it without WIN1251.
                       const fs::path real = fs::canonical(root, error);
                       if (!error)
                           ::setenv("FIREBIRD", real.c_str(), 1);
                   });
}

namespace
{
// The client's own handlers of SIGTERM and SIGINT end every connection of the process at the signal, while the
// program, which takes the signals itself, still has its work to end on them: that end of the client is refused.
int RefuseTheEndBySignal(const int reason, const int, void*)
{
    return reason == fb_shutrsn_signal ? 1 : 0;
}
} // namespace

void PrepareDatabaseClient()
{
    PrepareEmbeddedEngine();
    static std::once_flag refused;
    std::call_once(refused,
                   []
                   {
                       VIBStatusVector status{};
                       fb_shutdown_callback(status, &RefuseTheEndBySignal, fb_shut_confirmation, nullptr);
                   });
    // No provider at all: the attach fails at once, reaching neither a file nor the network.
    std::string block(1, static_cast<char>(isc_dpb_version1));
    AppendText(block, isc_dpb_config, "Providers = ");
    VIBStatusVector status{};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, "", &handle, static_cast<short>(block.size()), block.data());
    if (!StatusFailed(status))
        isc_detach_database(status, &handle);
}

void VIBDatabase::AttachUnsupported(const std::wstring& version, VConnectLogging logging)
{
    DbLog(VDbLogLevel::Debug, boost::str(boost::wformat(L"Connect - SV_UNKNOWN: %s") % version));
    AttachV21(logging);
    // A server of a version this layer was not made for is not worked with: the connection is ended before the
    // error goes out, so no caller goes on with it by mistake.
    Disconnect();
    throw VSIMPLE_EXCEPTION(L"Firebird " + ServerVersionNumber(version) + L" не поддерживается. Требуется версия 2.1",
                            L"");
}

void VIBDatabase::AttachV21(VConnectLogging logging)
{
    Attach(BuildAttachBlockV21(user, password), logging);
}

void VIBDatabase::AttachV3(VConnectLogging logging)
{
    Attach(BuildAttachBlockV3(user, password, role, charset), logging);
}

void VIBDatabase::Attach(const std::string& block, VConnectLogging logging)
{
    std::string sent = block;
    if (!server.empty())
        AppendServerAnswerBound(sent);
    const std::string name = GetConnectionString();
    const VServerAnswerWatch watch;
    isc_attach_database(status, static_cast<short>(name.size()), name.c_str(), &dbHandle,
                        static_cast<short>(sent.size()), sent.data());
    if (StatusFailed(status))
    {
        dbHandle = 0;
        if (server.empty())
            ThrowEmbeddedRefusal(L"Не удалось соединиться с базой.", status, path);
        watch.ThrowIfSilent(status, server, __FILE__, __LINE__);
        ThrowIfUnsupportedStructure(status, path);
        ATTACH_STATUS_EXCEPTION(L"Не удалось соединиться с базой.", status);
    }
    VOpenConnections::Instance().Add(dbHandle);
    if (logging == VConnectLogging::Quiet)
        return;
    try
    {
        LogConnectionInfo();
    }
    catch (...)
    {
        // A connection whose description cannot be read is not handed on half made: it is ended before the
        // error goes out.
        DisconnectKeepingError();
        throw;
    }
}

void VIBDatabase::DisconnectKeepingError()
{
    // An error of this ending must not replace the one that ends the connection; it goes to the log.
    try
    {
        Disconnect();
    }
    catch (...)
    {
        DbLog(VDbLogLevel::Error, CurrentErrorText(VErrorText::Text));
    }
}

void VIBDatabase::Disconnect()
{
    if (dbHandle == 0)
        return;
    // The detach clears the handle: the list of open connections knows it by its value before.
    const isc_db_handle attached = dbHandle;
    RollbackOpenTransactions(L"Не удалось отключиться от базы.");
    if (!Release(status, [this] { return isc_detach_database(status, &dbHandle); }))
        GiveUpLostConnection();
    // A transaction whose rollback the engine could not write (a full disk) stays open in the engine, which then
    // refuses the detach: the attachment is aborted, and the engine takes its transactions as rolled back.
    else if (StatusFailed(status) && StatusHolds(status, isc_open_trans))
    {
        fb_cancel_operation(status, &dbHandle, fb_cancel_abort);
        isc_detach_database(status, &dbHandle);
    }
    // A connection that the server ended or the network lost is over already: its handle is given up.
    if (!IsLost() && StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось отключиться от базы.", status);
    VOpenConnections::Instance().Remove(attached);
    dbHandle = 0;
    loss.Clear();
    {
        const std::lock_guard<std::mutex> lock(tablesGuard);
        characterSets.clear();
    }
    // The engine has closed the file: the claim on it ends after it, never before.
    claim.reset();
    serverClass = SV_UNREACHABLE;
    ReportQueryStatistics();
    DbLog(VDbLogLevel::Debug, L"Максимальное число открытых транзакций: " + std::to_wstring(GetPeakOpenTransactions()));
}

void VIBDatabase::GiveUpLostConnection()
{
    // The abort closes the client's side of the connection without a request, and the detach that follows frees
    // the client's handles without one; what either tells of the lost connection is known already.
    VIBStatusVector ignored{};
    fb_cancel_operation(ignored, &dbHandle, fb_cancel_abort);
    isc_detach_database(ignored, &dbHandle);
}

void VIBDatabase::RollbackOpenTransactions(const wchar_t* failure)
{
    // The caches give their statements up, and each transaction is ended, outside the tables' guard.
    std::map<isc_tr_handle, std::unique_ptr<VIBStatementCache>> caches;
    std::unique_ptr<VIBStatementCache> kept;
    std::map<isc_tr_handle, std::string> open;
    {
        const std::lock_guard<std::mutex> lock(tablesGuard);
        caches.swap(statementCaches);
        kept.swap(keptStatements);
        ++keepings;
        renewedTables.clear();
        open.swap(openTransactions);
        // The kept look ends with the others.
        keptLook.handle = 0;
    }
    caches.clear();
    kept.reset();
    auto next = open.begin();
    try
    {
        for (; next != open.end(); ++next)
        {
            DbLog(VDbLogLevel::Debug, L"Откат транзакции: " + std::to_wstring(next->first));
            isc_tr_handle copy = next->first;
            // The transactions of a lost connection ended with it.
            if (Release(status, [&] { return isc_rollback_transaction(status, &copy); }) && !IsLost() &&
                StatusFailed(status))
                STATUS_EXCEPTION(failure, status);
        }
    }
    catch (...)
    {
        // Whatever broke the loop off (a refused rollback, the memory run out for the log's line), the transaction
        // it was at and those after it stay in the table, to be ended still: handed back as they are, with no
        // allocation that could fail in turn.
        open.erase(open.begin(), next);
        const std::lock_guard<std::mutex> lock(tablesGuard);
        openTransactions.merge(open);
        throw;
    }
}

VIBTransaction& VIBDatabase::StartTransaction(VIBTransaction& transaction)
{
    return StartTransactionWaitingAtMost(transaction, kRowWaitSeconds);
}

VIBTransaction& VIBDatabase::StartReadOnlyTransaction(VIBTransaction& transaction)
{
    static const char block[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
    Start(transaction, block, sizeof(block));
    transaction.readOnly = true;
    return transaction;
}

VIBTransaction& VIBDatabase::StartTransactionWaitingAtMost(VIBTransaction& transaction,
                                                           unsigned char lockTimeoutSeconds)
{
    RefuseWritesOnAFullDisk();
    // The timeout is a clumplet of one byte: its length, then its value.
    const char block[] = {isc_tpb_version3,
                          isc_tpb_write,
                          isc_tpb_concurrency,
                          isc_tpb_wait,
                          isc_tpb_lock_timeout,
                          1,
                          static_cast<char>(lockTimeoutSeconds)};
    return Start(transaction, block, sizeof(block));
}

VIBTransaction& VIBDatabase::StartTransactionWithoutWaiting(VIBTransaction& transaction)
{
    RefuseWritesOnAFullDisk();
    static const char block[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_nowait};
    return Start(transaction, block, sizeof(block));
}

VIBTransaction& VIBDatabase::StartReadCommittedTransaction(VIBTransaction& transaction,
                                                           unsigned char lockTimeoutSeconds)
{
    RefuseWritesOnAFullDisk();
    const char block[] = {isc_tpb_version3,
                          isc_tpb_write,
                          isc_tpb_read_committed,
                          isc_tpb_rec_version,
                          isc_tpb_wait,
                          isc_tpb_lock_timeout,
                          1,
                          static_cast<char>(lockTimeoutSeconds)};
    static const char withoutWaiting[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                          isc_tpb_nowait};
    if (lockTimeoutSeconds == 0)
        return Start(transaction, withoutWaiting, sizeof(withoutWaiting));
    return Start(transaction, block, sizeof(block));
}

VIBTransaction& VIBDatabase::StartReadOnlyReadCommittedTransaction(VIBTransaction& transaction)
{
    static const char block[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                 isc_tpb_nowait};
    Start(transaction, block, sizeof(block));
    transaction.readOnly = true;
    return transaction;
}

VIBTransaction& VIBDatabase::StartReadOnlyLatestVersionTransaction(VIBTransaction& transaction)
{
    static const char block[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_no_rec_version,
                                 isc_tpb_nowait};
    Start(transaction, block, sizeof(block));
    transaction.readOnly = true;
    return transaction;
}

VIBTransaction& VIBDatabase::KeptLook()
{
    // Dropped outside the guard.
    VIBStatementCache stale(*this);
    {
        const std::lock_guard<std::mutex> lock(tablesGuard);
        const std::uint64_t since = std::exchange(keptLookRenewals, renewals);
        if (keptLook.handle != 0)
        {
            // Kept through the run's commits, the look gives up its statements of the tables whose statistics were
            // renewed since its last use, so that it plans them anew, as a transaction begun then does.
            if (const auto found = statementCaches.find(keptLook.handle);
                since != renewals && found != statementCaches.end())
            {
                std::vector<std::string> tables;
                for (const auto& [table, renewal] : renewedTables)
                    if (renewal > since)
                        tables.push_back(table);
                found->second->GiveUpNaming(tables, stale);
            }
            return keptLook;
        }
    }
    // Begun apart and placed under the guard: another thread of the connection that asks for the look meanwhile
    // begins its own, and the one placed last ends, so that none is left open past the others.
    VIBTransaction started;
    StartReadOnlyReadCommittedTransaction(started);
    {
        const std::lock_guard<std::mutex> lock(tablesGuard);
        if (keptLook.handle == 0)
        {
            keptLook.handle = std::exchange(started.handle, 0);
            keptLook.executed = false;
            keptLook.readOnly = true;
            return keptLook;
        }
    }
    EndLook(started);
    return keptLook;
}

void VIBDatabase::EndKeptLook(bool keepingEnded) noexcept
{
    // Taken out of its place under the guard, so that a look asked for meanwhile (on the reader's thread, while the
    // sender ends the transaction it committed) starts another instead of meeting this one's end.
    VIBTransaction alone;
    {
        const std::lock_guard<std::mutex> lock(tablesGuard);
        if (keeping != 0 || keptLook.handle == 0 || !openTransactions.contains(keptLook.handle) ||
            (!keepingEnded && openTransactions.size() != 1))
            return;
        alone.handle = keptLook.handle;
        alone.readOnly = true;
        keptLook.handle = 0;
    }
    EndLook(alone);
}

void VIBDatabase::EndLook(VIBTransaction& look) noexcept
{
    // The look read and nothing else: a refused end leaves it to the rollback, or to the disconnect.
    try
    {
        Commit(look);
    }
    catch (...)
    {
        try
        {
            Rollback(look);
        }
        catch (...)
        {
            DbLog(VDbLogLevel::Error, CurrentErrorText(VErrorText::Text));
        }
    }
}

void VIBDatabase::RefuseWritesOnAFullDisk() const
{
    if (claim)
        CheckEmbeddedWriteRoom(embeddedFile);
}

VIBTransaction& VIBDatabase::Start(VIBTransaction& transaction, const char* parameterBlock, unsigned short blockLength)
{
    AwaitWriterOf(transaction);
    if (!IsConnected())
        throw VSIMPLE_EXCEPTION(kNoConnection, L"");
    transaction.handle = 0;
    transaction.executed = false;
    transaction.readOnly = false;
    Send(status,
         [&] { return isc_start_transaction(status, &transaction.handle, 1, &dbHandle, blockLength, parameterBlock); });
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось начать транзакцию.", status);
    started.fetch_add(1, std::memory_order_relaxed);
    transaction.begun = NextBegin();
    // In the table before its number is asked, so that a refused question still leaves it to be ended.
    NoteOpen(transaction.handle, {});
    const std::string info = GetTransactionInfo(transaction);
    const std::size_t count = NoteOpen(transaction.handle, info);
    DbLog(VDbLogLevel::Debug, boost::str(boost::wformat(L"Старт транзакции: %s. Текущих транзакций: %d") %
                                         StringToWString(info) % count));
    return transaction;
}

void VIBDatabase::Commit(VIBTransaction& transaction)
{
    AwaitWriterOf(transaction);
    if (!IsConnected())
        LOCATION_ERROR(kNoConnection);
    if (transaction.handle == 0)
        LOCATION_ERROR(kBadTransaction);
    const std::string info = KnownNumber(transaction);
    // A refused commit leaves the transaction running on the server: it stays in the table, so that the
    // rollback that follows, or the disconnect, still ends it.
    const isc_tr_handle committed = transaction.handle;
    Send(status, [&] { return isc_commit_transaction(status, &transaction.handle); });
    if (StatusFailed(status))
        STATUS_ERROR(status);
    const std::size_t count = NoteEnded(committed);
    DbLog(VDbLogLevel::Debug, boost::str(boost::wformat(L"Подтверждение транзакции: %s. Текущих транзакций: %d") %
                                         StringToWString(info) % count));
    transaction.handle = 0;
    transaction.executed = false;
    transaction.readOnly = false;
    EndKeptLook(false);
}

void VIBDatabase::CommitRetaining(VIBTransaction& transaction)
{
    AwaitWriterOf(transaction);
    if (!IsConnected())
        throw VSIMPLE_EXCEPTION(kNoConnection, L"");
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(kBadTransaction, L"");
    const std::string info = KnownNumber(transaction);
    Send(status, [&] { return isc_commit_retaining(status, &transaction.handle); });
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось подтвердить транзакцию.", status);
    // The transaction goes on under a number of its own, asked for only where the log names it.
    transaction.begun = NextBegin();
    NoteOpen(transaction.handle, {});
    DbLog(VDbLogLevel::Debug, L"Подтверждение транзакции без закрытия: " + StringToWString(info));
    transaction.executed = false;
}

void VIBDatabase::Rollback(VIBTransaction& transaction)
{
    AwaitWriterOf(transaction);
    if (!IsConnected())
        throw VSIMPLE_EXCEPTION(kNoConnection, L"");
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(kBadTransaction, L"");
    // The transaction of a lost connection ended with it: its handle is given up without a request, also when
    // the question of its number is what tells the loss.
    std::string info;
    try
    {
        if (!IsLost())
            info = KnownNumber(transaction);
    }
    catch (...)
    {
        if (!IsLost())
            throw;
    }
    const std::size_t count = NoteEnded(transaction.handle);
    if (Release(status, [&] { return isc_rollback_transaction(status, &transaction.handle); }) && !IsLost() &&
        StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось откатить транзакцию.", status);
    DbLog(VDbLogLevel::Debug, boost::str(boost::wformat(L"Откат транзакции: %s. Текущих транзакций: %d") %
                                         StringToWString(info) % count));
    transaction.handle = 0;
    transaction.executed = false;
    transaction.readOnly = false;
    EndKeptLook(false);
}

VIBStatementCache& VIBDatabase::StatementCache(const VIBTransaction& transaction, const std::string& text)
{
    if (!IsConnected())
        throw VSIMPLE_EXCEPTION(kNoConnection, L"");
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(L"Нет активной транзакции.", StringToWString(text));
    const std::lock_guard<std::mutex> lock(tablesGuard);
    std::unique_ptr<VIBStatementCache>& cache = statementCaches[transaction.handle];
    if (!cache)
        cache = std::make_unique<VIBStatementCache>(*this);
    return *cache;
}

void VIBDatabase::ExecuteCachedWithParams(VIBTransaction& transaction, const std::string& text,
                                          const std::vector<VIBField>& params, VFirstExecution first)
{
    AwaitWriterOf(transaction);
    StatementCache(transaction, text).Execute(transaction, text, params, first);
}

void VIBDatabase::KeepStatements()
{
    auto kept = std::make_unique<VIBStatementCache>(*this);
    const std::lock_guard<std::mutex> lock(tablesGuard);
    if (keeping++ == 0)
    {
        keptStatements = std::move(kept);
        ++keepings;
    }
}

void VIBDatabase::EndKeepingStatements() noexcept
{
    {
        // Dropped outside the guard.
        std::unique_ptr<VIBStatementCache> ended;
        const std::lock_guard<std::mutex> lock(tablesGuard);
        if (--keeping == 0)
        {
            ended = std::move(keptStatements);
            ++keepings;
            renewedTables.clear();
        }
    }
    EndKeptLook(true);
}

void VIBDatabase::ForgetKeptStatementsNaming(const std::vector<std::string>& tables)
{
    // Dropped outside the guard.
    VIBStatementCache dropped(*this);
    const std::lock_guard<std::mutex> lock(tablesGuard);
    if (!keptStatements)
        return;
    keptStatements->GiveUpNaming(tables, dropped);
    // Those that the open transactions hold now are not kept when they end.
    ++renewals;
    for (const std::string& table : tables)
        renewedTables[table] = renewals;
}

std::uint64_t VIBDatabase::TakeKeptStatement(VIBStatementCache& cache, const std::string& text)
{
    const std::lock_guard<std::mutex> lock(tablesGuard);
    if (keptStatements)
        cache.TakeFrom(*keptStatements, text);
    return renewals;
}

isc_stmt_handle VIBDatabase::TakeKeptInsert(const std::string& text, VIBKeptMark& mark)
{
    const std::lock_guard<std::mutex> lock(tablesGuard);
    mark = {keepings, renewals};
    return keptStatements ? keptStatements->Hand(text, mark.renewals) : 0;
}

bool VIBDatabase::KeepInsert(const std::string& text, isc_stmt_handle handle, const VIBKeptMark& mark) noexcept
{
    try
    {
        // Dropped outside the guard.
        VIBStatementCache pushedOut(*this);
        const std::lock_guard<std::mutex> lock(tablesGuard);
        return !IsLost() && keptStatements && mark.keeping == keepings &&
               keptStatements->TakeIn(text, handle, mark.renewals, renewedTables, pushedOut);
    }
    catch (...)
    {
        return false;
    }
}

const VIBStatementCache* VIBDatabase::FindStatementCache(const VIBTransaction& transaction) const
{
    const std::lock_guard<std::mutex> lock(tablesGuard);
    const auto found = statementCaches.find(transaction.handle);
    return found != statementCaches.end() ? found->second.get() : nullptr;
}

void VIBDatabase::CommitOrRollback(VIBTransaction& transaction)
{
    try
    {
        Commit(transaction);
        return;
    }
    catch (...)
    {
        DbLog(VDbLogLevel::Error, CurrentErrorText(VErrorText::Message));
    }
    Rollback(transaction);
}

std::string VIBDatabase::KnownNumber(const VIBTransaction& transaction)
{
    {
        const std::lock_guard<std::mutex> lock(tablesGuard);
        const auto open = openTransactions.find(transaction.handle);
        if (open != openTransactions.end() && !open->second.empty())
            return open->second;
    }
    return GetTransactionInfo(transaction);
}

std::size_t VIBDatabase::NoteOpen(isc_tr_handle handle, const std::string& number)
{
    const std::lock_guard<std::mutex> lock(tablesGuard);
    openTransactions[handle] = number;
    const std::uint64_t count = openTransactions.size();
    peakOpenTransactions = peakKnown ? std::max(peakOpenTransactions, count) : count;
    peakKnown = true;
    return openTransactions.size();
}

std::size_t VIBDatabase::NoteEnded(isc_tr_handle handle)
{
    // The cache gives its statements up outside the guard.
    std::unique_ptr<VIBStatementCache> cache;
    const std::lock_guard<std::mutex> lock(tablesGuard);
    openTransactions.erase(handle);
    if (const auto found = statementCaches.find(handle); found != statementCaches.end())
    {
        cache = std::move(found->second);
        statementCaches.erase(found);
        // The transaction has ended: a statement that finds no room in memory to be kept is dropped with the
        // others instead.
        if (keptStatements)
            try
            {
                keptStatements->Adopt(*cache, renewedTables);
            }
            catch (...)
            {
                // Kept as far as it went; the rest goes with the cache.
            }
    }
    return openTransactions.size();
}

std::size_t VIBDatabase::GetOpenTransactionCount() const
{
    const std::lock_guard<std::mutex> lock(tablesGuard);
    return openTransactions.size();
}

std::uint64_t VIBDatabase::GetPeakOpenTransactions() const
{
    const std::lock_guard<std::mutex> lock(tablesGuard);
    return peakOpenTransactions;
}

std::string VIBDatabase::GetTransactionInfo(const VIBTransaction& transaction)
{
    AwaitWriterOf(transaction);
    if (!IsConnected())
        throw VSIMPLE_EXCEPTION(kNoConnection, L"");
    if (transaction.handle == 0)
        throw VSIMPLE_EXCEPTION(kBadTransaction, L"");
    const char items[] = {isc_info_tra_id};
    std::array<char, 32> answer{};
    isc_tr_handle handle = transaction.handle;
    Send(status,
         [&]
         {
             return isc_transaction_info(status, &handle, sizeof(items), items, static_cast<short>(answer.size()),
                                         answer.data());
         });
    if (StatusFailed(status))
        STATUS_EXCEPTION(L"Не удалось получить информацию о транзакции.", status);
    if (answer[0] != isc_info_tra_id)
        return std::string();
    const short length = static_cast<short>(isc_vax_integer(answer.data() + 1, 2));
    if (length < 0 || 3 + static_cast<size_t>(length) > answer.size())
        return std::string();
    const ISC_INT64 number = isc_portable_integer(reinterpret_cast<const ISC_UCHAR*>(answer.data() + 3), length);
    return boost::str(boost::format("%1%") % number);
}
