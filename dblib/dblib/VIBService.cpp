/*
 * Talks to a Firebird service manager through a VIBService record and builds the byte blocks sent
 * to it. An action runs from Attach, through a block of one of the Build functions handed to
 * StartService, to the reading of its output, and ends with Detach. An empty server name means the
 * embedded engine throughout, and only then are database files claimed and disk room checked. The
 * administrator account is shared by the whole process under a mutex, while a record's handle and
 * login have no lock of their own.
 */
#include "dblib/dblib/VIBService.h"

#include "dblib/dblib/EmbeddedEngineFile.h"
#include "dblib/dblib/EmbeddedLockFolder.h"
#include "dblib/dblib/ServerAnswerBound.h"
#include "dblib/dblib/VEmbeddedFileClaim.h"

#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VBackupFileHeader.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBServiceRun.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VOpenConnections.h"

#include <array>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// The fixed path limits in the Build functions are this size less the other bytes of the block, so
// a new item in a block means a new limit there.
constexpr size_t kRequestBlockSize = 256;
// The file names by which the backup service reads from and writes to the client instead of a file of the server.
const char* const ClientOutput = "stdout";
const char* const ClientInput = "stdin";

std::mutex& AccountMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Built on first use, so it is ready even for a call made while other globals are being
// initialised. The reference must be used only under AccountMutex.
VServiceAccount& Account()
{
    static VServiceAccount account;
    return account;
}

// The length takes a single byte, so a text over 255 bytes would be sent with a wrong count.
// BuildServiceAttachBlock refuses such a user or password beforehand.
void AppendText(std::string& block, char tag, const std::string& text)
{
    block += tag;
    block += static_cast<char>(text.size() & 0xFF);
    block += text;
}

// The length takes two bytes, low byte first: a path of 300 bytes (0x012C) is preceded by 0x2C,
// 0x01.
void AppendPath(std::string& block, char tag, const std::string& path)
{
    block += tag;
    block += static_cast<char>(path.size() & 0xFF);
    block += static_cast<char>((path.size() >> 8) & 0xFF);
    block += path;
}

// Low byte first whatever the machine's own order: 0x0102 goes out as 02 01 00 00.
void AppendInt32(std::string& block, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void CheckPathFits(const std::string& path, size_t limit)
{
    if (path.size() > limit)
        LOCATION_ERROR(L"Путь к базе данных слишком длинный для менеджера служб: " + StringToWString(path));
}

std::string PropertiesRequest(const std::string& databasePath, char item, std::uint32_t value)
{
    // 247 = 256 - 1 for the action - 3 for the path's tag and length - 5 for the item and its
    // number. The other requests with one path and one number share this limit.
    CheckPathFits(databasePath, 247);
    std::string block(1, static_cast<char>(isc_action_svc_properties));
    AppendPath(block, isc_spb_dbname, databasePath);
    block += item;
    AppendInt32(block, value);
    return block;
}

} // namespace

VServiceAccount GetServiceAdminAccount()
{
    // The copy is made under the lock, so a later SetServiceAdminAccount cannot change what the
    // caller already holds.
    std::lock_guard<std::mutex> lock(AccountMutex());
    return Account();
}

void SetServiceAdminAccount(const VServiceAccount& account)
{
    std::lock_guard<std::mutex> lock(AccountMutex());
    Account() = account;
}

std::string BuildServiceAttachBlock(const std::string& user, const std::string& password)
{
    const bool withRole = user == "VELTA";
    // Both limits keep this block within 128 bytes: 2 version bytes and a tag and length for each
    // of the two texts leave 122, and the role item takes 2 + 9 more, leaving 111. What Attach
    // appends afterwards is not counted here.
    const size_t limit = withRole ? 111 : 122;
    if (user.size() + password.size() > limit || user.size() > 255 || password.size() > 255)
        LOCATION_ERROR(L"Имя пользователя и пароль слишком длинные для менеджера служб.");
    std::string block;
    block += static_cast<char>(isc_spb_version);
    block += static_cast<char>(isc_spb_current_version);
    AppendText(block, isc_spb_user_name, user);
    AppendText(block, isc_spb_password, password);
    // Firebird grants the rights of RDB$ADMIN only to an attachment that names the role.
    if (withRole)
        AppendText(block, isc_spb_sql_role_name, "RDB$ADMIN");
    return block;
}

std::string BuildBackupRequest(const std::string& databasePath, std::uint32_t options)
{
    // 238 = 256 - 1 for the action - 3 for the path's tag and length - 9 for the "stdout" item - 5
    // for the options, which are reckoned in even when they are 0 and left out.
    CheckPathFits(databasePath, 238);
    std::string block(1, static_cast<char>(isc_action_svc_backup));
    AppendPath(block, isc_spb_dbname, databasePath);
    AppendPath(block, isc_spb_bkp_file, ClientOutput);
    if (options != 0)
    {
        block += static_cast<char>(isc_spb_options);
        AppendInt32(block, options);
    }
    return block;
}

std::string BuildRestoreRequest(const std::string& databasePath, VRestoreCharsetFix fix, std::uint32_t options)
{
    std::string block(1, static_cast<char>(isc_action_svc_restore));
    AppendPath(block, isc_spb_bkp_file, ClientInput);
    AppendPath(block, isc_spb_dbname, databasePath);
    if (fix == VRestoreCharsetFix::Win1251)
    {
        AppendPath(block, isc_spb_res_fix_fss_data, "WIN1251");
        AppendPath(block, isc_spb_res_fix_fss_metadata, "WIN1251");
    }
    block += static_cast<char>(isc_spb_options);
    AppendInt32(block, options);
    block += static_cast<char>(isc_spb_verbose);
    // Measured on the finished block because the charset items change its length: they take 20
    // bytes, so the longest path is 238 bytes without them and 218 with them.
    if (block.size() > kRequestBlockSize)
        LOCATION_ERROR(L"Путь к базе данных слишком длинный для менеджера служб: " + StringToWString(databasePath));
    return block;
}

std::string BuildMendRequest(const std::string& databasePath)
{
    CheckPathFits(databasePath, 247);
    std::string block(1, static_cast<char>(isc_action_svc_repair));
    AppendPath(block, isc_spb_dbname, databasePath);
    block += static_cast<char>(isc_spb_options);
    // Mending changes the database file, marking corrupt records so that they are skipped, unlike
    // the validation request below.
    AppendInt32(block, isc_spb_rpr_mend_db);
    return block;
}

std::string BuildShutdownRequest(const std::string& databasePath)
{
    // The number is the time in seconds to wait for the connections to end, so 0 shuts the
    // database down at once.
    return PropertiesRequest(databasePath, isc_spb_prp_shutdown_db, 0);
}

std::string BuildValidateRequest(const std::string& databasePath)
{
    CheckPathFits(databasePath, 247);
    std::string block(1, static_cast<char>(isc_action_svc_repair));
    AppendPath(block, isc_spb_dbname, databasePath);
    block += static_cast<char>(isc_spb_options);
    // isc_spb_rpr_check_db makes the validation read-only: errors are counted and not repaired.
    AppendInt32(block, isc_spb_rpr_validate_db | isc_spb_rpr_check_db);
    return block;
}

std::string BuildOnlineRequest(const std::string& databasePath)
{
    // Going online is a flag of the options item, not an item of its own as the shutdown is.
    return PropertiesRequest(databasePath, isc_spb_options, isc_spb_prp_db_online);
}

std::string BuildHeaderStatisticsRequest(const std::string& databasePath)
{
    CheckPathFits(databasePath, 247);
    std::string block(1, static_cast<char>(isc_action_svc_db_stats));
    AppendPath(block, isc_spb_dbname, databasePath);
    block += static_cast<char>(isc_spb_options);
    AppendInt32(block, isc_spb_sts_hdr_pages);
    return block;
}

void VIBService::Attach(const std::string& newServer, const std::string& newUser, const std::string& newPassword)
{
    VOpenConnections::Instance().RefuseAfterTheEnd();
    // The client library takes only a zero handle for a new attachment. A record still attached
    // must be detached first, since its handle is overwritten here.
    serviceHandle = 0;
    // Stored before the attach is tried, so after a failure Server, ClaimDatabase and
    // ConnectDatabase already go by the new values.
    server = newServer;
    user = newUser;
    password = newPassword;
    std::string block = BuildServiceAttachBlock(user, password);
    if (server.empty())
    {
        PrepareEmbeddedEngine();
        CheckEmbeddedEngineRoom();
        AppendText(block, isc_spb_config, EmbeddedProviderConfig());
    }
    else
        AppendServerAnswerBound(block);
    const std::string name = server.empty() ? std::string("service_mgr") : server + ":service_mgr";
    VIBStatusVector status{};
    const VServerAnswerWatch watch;
    isc_service_attach(status, 0, name.c_str(), &serviceHandle, static_cast<unsigned short>(block.size()),
                       block.data());
    if (StatusFailed(status))
    {
        // Asked before the general error is raised, so that a server which did not answer is told
        // apart from one that refused.
        watch.ThrowIfSilent(status, server, __FILE__, __LINE__);
        STATUS_ERROR(status);
    }
}

void VIBService::AttachAnother(VIBService& other) const
{
    other.Attach(server, user, password);
}

void VIBService::ConnectDatabase(VIBDatabase& database, const std::string& databasePath) const
{
    if (server.empty())
        database.ConnectEmbedded(databasePath.c_str(), user.c_str(), password.c_str(), VConnectLogging::Quiet);
    else
        database.Connect(server.c_str(), databasePath.c_str(), user.c_str(), password.c_str(), VConnectLogging::Quiet);
}

VIBService::VIBService() = default;

// The status is not looked at, as a destructor must not throw. The claim is a member and so goes
// only after this body, when the detach has been made.
VIBService::~VIBService()
{
    if (serviceHandle != 0)
    {
        VIBStatusVector status{};
        isc_service_detach(status, &serviceHandle);
    }
}

void VIBService::ClaimDatabase(const std::string& databasePath)
{
    if (!server.empty())
        return;
    // The new claim is made while the old one holds: the file is never unclaimed between two actions.
    auto next = std::make_unique<VEmbeddedFileClaim>(databasePath, EmbeddedLockFolder());
    // A refused claim throws before this line, which leaves the old claim in force.
    claim = std::move(next);
}

void VIBService::RefuseWritesOnAFullDisk(const std::string& databasePath) const
{
    if (server.empty())
        CheckEmbeddedWriteRoom(EmbeddedEngineFile(databasePath));
}

void VIBService::Detach()
{
    if (serviceHandle == 0)
    {
        // A claim can be held with no attachment, because ClaimDatabase looks only at the server
        // name.
        claim.reset();
        return;
    }
    VIBStatusVector status{};
    isc_service_detach(status, &serviceHandle);
    // A failed detach throws before the claim is dropped, so the file stays claimed.
    if (StatusFailed(status))
        STATUS_ERROR(status);
    // The actions' engine has let the file go with the attachment: the claim ends after it, never before.
    claim.reset();
}

std::wstring VIBService::QueryText(char item)
{
    StartService(*this, std::string(1, static_cast<char>(isc_action_svc_display_user)));
    std::vector<char> answer(1024);
    QueryService(*this, std::string(), std::string(1, item), answer);
    std::string text;
    // The first three bytes are the item and its two-byte length. The text is read up to
    // isc_info_end, or to the end of the buffer if none comes.
    for (size_t i = 3; i < answer.size() && answer[i] != isc_info_end; ++i)
        text += answer[i];
    return StringToWString(text);
}

VServerVersionAnswer AskServerVersion(const std::string& server)
{
    const std::string host = server == "localhost" ? "127.0.0.1" : server;
    const VServiceAccount account = GetServiceAdminAccount();
    VIBService service;
    VServerVersionAnswer answer;
    try
    {
        service.Attach(host, account.user, account.password);
        answer.version = service.QueryText(isc_info_svc_server_version);
        // The version is already stored here, so an answer can carry both a version and a refusal
        // when only the detach failed.
        service.Detach();
        return answer;
    }
    catch (const VSilentServerError&)
    {
        // Named as asked, not by the address that "localhost" is asked at.
        answer.silent = true;
        answer.refusal = SilentServerDetails(server);
    }
    catch (const VIBException& error)
    {
        answer.noServer = error.HasCode(isc_network_error);
        answer.accountRefused = error.HasCode(isc_login);
        // For a network error the refusal stays empty and noServer alone tells the outcome.
        if (!answer.noServer)
            answer.refusal = error.what();
    }
    catch (...)
    {
    }
    try
    {
        // Needed where the attach succeeded and the question failed. An error here is dropped, as
        // the answer already holds the outcome.
        service.Close();
    }
    catch (...)
    {
    }
    return answer;
}

std::wstring GetServerVersion(const std::string& server)
{
    return AskServerVersion(server).version.value_or(L"не удалось соединиться");
}

std::wstring GetClientVersion()
{
    std::array<char, 256> buffer{};
    isc_get_client_version(buffer.data());
    return StringToWString(std::string(buffer.data()));
}

std::string LocalServiceServer(const std::string& databaseServer)
{
    return databaseServer.empty() ? std::string() : std::string("127.0.0.1");
}

void ServiceBackupDatabase(VIBService& service, const std::string& databasePath, const std::string& backupPath,
                           const VProgressFactory& createProgress)
{
    VServiceProgress progress(createProgress, L"Резервное копирование БД");
    StreamBackup(service, databasePath, backupPath, 0, progress.window.get());
}

// Joins what stands between "Number of " and "errors" with what follows from the first colon.
// "Number of index page errors: 2" gives the name "index page " and the rest ": 2", hence
// "Количество ошибок index page : 2" and a line break.
std::string ValidationReportLine(const std::string& line)
{
    static const std::string marker = "Number of ";
    const size_t start = line.find(marker);
    if (start == std::string::npos)
        return std::string();
    const size_t nameStart = start + marker.size();
    const size_t errors = line.find("errors", nameStart);
    const std::string name =
        line.substr(nameStart, errors == std::string::npos ? std::string::npos : errors - nameStart);
    const size_t colon = line.find(':');
    const std::string rest = colon == std::string::npos ? std::string() : line.substr(colon);
    return WStringToString(L"Количество ошибок " + DecodeClientMessage(name + rest)) + "\n";
}

// Expects the item byte, a two-byte length, the text and one closing byte that decides the state.
// A line of 5 characters therefore needs at least 9 bytes. The state starts as Unexpected, so the
// early returns only have to set the byte.
VServiceOutputLine ParseServiceOutputLine(const char* answer, size_t size, char item)
{
    VServiceOutputLine line;
    if (size < 3 || answer[0] != item)
    {
        line.unexpectedByte = size > 0 ? static_cast<unsigned char>(answer[0]) : 0;
        return line;
    }
    // isc_vax_integer extends the sign of a two-byte number: a length of 40000 comes back as
    // -25536, and the cast restores it.
    const size_t length = static_cast<unsigned short>(isc_vax_integer(answer + 1, 2));
    if (3 + length >= size)
    {
        line.unexpectedByte = isc_info_truncated;
        return line;
    }
    line.text.assign(answer + 3, length);
    const int after = static_cast<unsigned char>(answer[3 + length]);
    const bool waiting = after == isc_info_svc_timeout;
    // A line with text counts as More even when it was cut or the time ran out, as the rest comes
    // with the next query. Without text, isc_info_truncated is unexpected.
    if (length > 0 && (after == isc_info_end || after == isc_info_truncated || waiting))
        line.state = VServiceOutputState::More;
    else if (length == 0 && after == isc_info_end)
        line.state = VServiceOutputState::End;
    else if (length == 0 && waiting)
        line.state = VServiceOutputState::Waiting;
    else
        line.unexpectedByte = after;
    return line;
}

void ServiceValidateDatabase(VIBService& service, const std::string& databasePath, std::string& report,
                             VValidationShutdown shutdown, const VProgressFactory& createProgress)
{
    VServiceProgress progress(createProgress, L"Проверка БД");
    progress.Update();
    // Holds the whole run, so that it can be made either directly or inside RunWhileShutDown.
    // Lines reach the report as they are read, so a run that fails midway leaves the earlier ones
    // in it.
    auto validate = [&]
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The window was blocked for that second.
        progress.Update();
        StartService(service, BuildValidateRequest(databasePath), databasePath);
        ReadServiceOutput(service, progress.window.get(), VOutputProgress::ShowActivity,
                          [&report](const std::string& line) { report += ValidationReportLine(line); });
    };
    if (shutdown == VValidationShutdown::ShutDownAndBringOnline)
        RunWhileShutDown(service, databasePath, validate);
    else
        validate();
}

// Reads only the header attributes, up to the first BACKUP_FORMAT. A VException while reading, or
// a header without that attribute, gives 0, the same as a file that is no backup.
int GetBackupFileVersion(const std::string& path)
{
    try
    {
        VBackupHeaderReader reader(ReadBackupHeaderBytes(path));
        if (!reader.IsBackup())
            return 0;
        while (const auto attribute = reader.Next())
        {
            if (attribute->tag != BACKUP_FORMAT)
                continue;
            const std::uint32_t format = BackupAttributeNumber(*attribute);
            // Format 8 gives 2 and format 10 gives 3; others, such as 9 or 11, give 1.
            return format == 8 ? 2 : format == 10 ? 3 : 1;
        }
    }
    catch (const VException&)
    {
    }
    return 0;
}
