#include "dblib/dblib/VIBService.h"

#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBException.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTrace.h"

#include <boost/format.hpp>

#include <array>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

namespace
{
constexpr size_t kAttachBlockSize = 128;
constexpr size_t kRequestBlockSize = 256;
constexpr size_t kLineAnswerSize = 512;

std::mutex& AccountMutex()
{
    static std::mutex mutex;
    return mutex;
}

VServiceAccount& Account()
{
    static VServiceAccount account;
    return account;
}

void AppendText(std::string& block, char tag, const std::string& text)
{
    block += tag;
    block += static_cast<char>(text.size() & 0xFF);
    block += text;
}

void AppendPath(std::string& block, char tag, const std::string& path)
{
    block += tag;
    block += static_cast<char>(path.size() & 0xFF);
    block += static_cast<char>((path.size() >> 8) & 0xFF);
    block += path;
}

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
    CheckPathFits(databasePath, 247);
    std::string block(1, static_cast<char>(isc_action_svc_properties));
    AppendPath(block, isc_spb_dbname, databasePath);
    block += item;
    AppendInt32(block, value);
    return block;
}

void StartService(VIBService& service, const std::string& request)
{
    VIBStatusVector status{};
    isc_service_start(status, &service.serviceHandle, &service.reservedHandle,
                      static_cast<unsigned short>(request.size()), request.data());
    if (StatusFailed(status))
        STATUS_ERROR(status);
}

// Closes the progress window however the run ends.
struct ProgressWindow
{
    ProgressWindow(const VProgressFactory& create, const wchar_t* title)
    {
        if (create)
            window = create(1, title, VProgressCancel::Disabled);
    }
    std::unique_ptr<VProgressInterface> window;
};

enum class VOutputProgress
{
    MoveBar,
    ShowActivity,
};

std::array<char, kLineAnswerSize> QueryOutputLine(VIBService& service, ISC_STATUS* status)
{
    const char request[] = {isc_info_svc_line};
    std::array<char, kLineAnswerSize> answer{};
    isc_service_query(status, &service.serviceHandle, &service.reservedHandle, 0, nullptr, sizeof(request), request,
                      static_cast<unsigned short>(answer.size()), answer.data());
    return answer;
}

// Reads the service's output lines until it ends; each line goes to the log and, when given, to the consumer.
// Output that ends any other way than with an empty line and isc_info_end is an error: the run did not finish.
void ReadServiceOutput(VIBService& service, VProgressInterface* progress, VOutputProgress activity,
                       const std::function<void(const std::string&)>& consume)
{
    for (;;)
    {
        VIBStatusVector status{};
        const auto answer = QueryOutputLine(service, status);
        if (StatusFailed(status))
            STATUS_ERROR(status);
        const VServiceOutputLine line = ParseServiceOutputLine(answer.data(), answer.size());
        if (!line.text.empty())
        {
            DbLog(VDbLogLevel::Debug, DecodeClientMessage(line.text));
            if (consume)
                consume(line.text);
            if (progress != nullptr)
            {
                if (activity == VOutputProgress::MoveBar)
                    progress->SetPosition(0, 1);
                else
                    progress->Update();
            }
        }
        switch (line.state)
        {
        case VServiceOutputState::More:
            continue;
        case VServiceOutputState::End:
            DbLog(VDbLogLevel::Debug, L"Завершение операции");
            return;
        case VServiceOutputState::Unexpected:
            break;
        }
        const std::wstring error = boost::str(boost::wformat(L"Ошибка ... <%d>") % line.unexpectedByte);
        DbLog(VDbLogLevel::Debug, line.text.empty() ? error : error + L"\n");
        LOCATION_ERROR(error);
    }
}

// Reads what is left of a service's output, so that the service manager takes the next request; never throws.
void DrainServiceOutput(VIBService& service)
{
    for (int lines = 0; lines < 100000; ++lines)
    {
        VIBStatusVector status{};
        const auto answer = QueryOutputLine(service, status);
        if (StatusFailed(status))
            return;
        if (ParseServiceOutputLine(answer.data(), answer.size()).state != VServiceOutputState::More)
            return;
    }
}

// Shuts the database down and validates it; it is brought online again however the validation ends.
void ValidateShutDown(VIBService& service, const std::string& databasePath, const std::function<void()>& validate)
{
    StartService(service, BuildShutdownRequest(databasePath));
    try
    {
        validate();
    }
    catch (...)
    {
        try
        {
            DrainServiceOutput(service);
            StartService(service, BuildOnlineRequest(databasePath));
        }
        catch (const std::exception& error)
        {
            DbLog(VDbLogLevel::Error, L"Не удалось вернуть БД в рабочее состояние: " + StringToWString(error.what()));
        }
        throw;
    }
    StartService(service, BuildOnlineRequest(databasePath));
}
} // namespace

VServiceAccount GetServiceAdminAccount()
{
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
    const size_t limit = withRole ? 111 : 122;
    if (user.size() + password.size() > limit || user.size() > 255 || password.size() > 255)
        LOCATION_ERROR(L"Имя пользователя и пароль слишком длинные для менеджера служб.");
    std::string block;
    block += static_cast<char>(isc_spb_version);
    block += static_cast<char>(isc_spb_current_version);
    AppendText(block, isc_spb_user_name, user);
    AppendText(block, isc_spb_password, password);
    if (withRole)
        AppendText(block, isc_spb_sql_role_name, "RDB$ADMIN");
    return block;
}

std::string BuildBackupRequest(const std::string& databasePath, const std::string& backupPath)
{
    if (databasePath.size() + backupPath.size() > 248)
        LOCATION_ERROR(L"Пути к базе данных и к резервной копии слишком длинные для менеджера служб.");
    std::string block(1, static_cast<char>(isc_action_svc_backup));
    AppendPath(block, isc_spb_dbname, databasePath);
    AppendPath(block, isc_spb_bkp_file, backupPath);
    block += static_cast<char>(isc_spb_verbose);
    return block;
}

std::string BuildShutdownRequest(const std::string& databasePath)
{
    return PropertiesRequest(databasePath, isc_spb_prp_shutdown_db, 0);
}

std::string BuildValidateRequest(const std::string& databasePath)
{
    CheckPathFits(databasePath, 247);
    std::string block(1, static_cast<char>(isc_action_svc_repair));
    AppendPath(block, isc_spb_dbname, databasePath);
    block += static_cast<char>(isc_spb_options);
    AppendInt32(block, isc_spb_rpr_validate_db | isc_spb_rpr_check_db);
    return block;
}

std::string BuildOnlineRequest(const std::string& databasePath)
{
    return PropertiesRequest(databasePath, isc_spb_options, isc_spb_prp_db_online);
}

void VIBService::Attach(const std::string& server, const std::string& user, const std::string& password)
{
    serviceHandle = 0;
    const std::string block = BuildServiceAttachBlock(user, password);
    const std::string name = server + ":service_mgr";
    VIBStatusVector status{};
    isc_service_attach(status, 0, name.c_str(), &serviceHandle, static_cast<unsigned short>(block.size()),
                       block.data());
    if (StatusFailed(status))
        STATUS_ERROR(status);
}

VIBService::~VIBService()
{
    if (serviceHandle != 0)
    {
        VIBStatusVector status{};
        isc_service_detach(status, &serviceHandle);
    }
}

void VIBService::Detach()
{
    if (serviceHandle == 0)
        return;
    VIBStatusVector status{};
    isc_service_detach(status, &serviceHandle);
    if (StatusFailed(status))
        STATUS_ERROR(status);
}

std::wstring VIBService::QueryText(char item)
{
    StartService(*this, std::string(1, static_cast<char>(isc_action_svc_display_user)));
    std::array<char, 1024> answer{};
    VIBStatusVector status{};
    isc_service_query(status, &serviceHandle, &reservedHandle, 0, nullptr, 1, &item,
                      static_cast<unsigned short>(answer.size()), answer.data());
    if (StatusFailed(status))
        STATUS_ERROR(status);
    std::string text;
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
        service.Detach();
        return answer;
    }
    catch (const VIBException& error)
    {
        answer.noServer = error.HasCode(isc_network_error);
    }
    catch (...)
    {
    }
    try
    {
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

void ServiceBackupDatabase(VIBService& service, const std::string& databasePath, const std::string& backupPath,
                           const VProgressFactory& createProgress)
{
    StartService(service, BuildBackupRequest(databasePath, backupPath));
    ProgressWindow progress(createProgress, L"Резервное копирование БД");
    ReadServiceOutput(service, progress.window.get(), VOutputProgress::MoveBar, nullptr);
}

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

VServiceOutputLine ParseServiceOutputLine(const char* answer, size_t size)
{
    VServiceOutputLine line;
    if (size < 3 || answer[0] != isc_info_svc_line)
    {
        line.unexpectedByte = size > 0 ? static_cast<unsigned char>(answer[0]) : 0;
        return line;
    }
    const size_t length = static_cast<unsigned short>(isc_vax_integer(answer + 1, 2));
    if (3 + length >= size)
    {
        line.unexpectedByte = isc_info_truncated;
        return line;
    }
    line.text.assign(answer + 3, length);
    const int after = static_cast<unsigned char>(answer[3 + length]);
    if (length > 0 && (after == isc_info_end || after == isc_info_truncated))
        line.state = VServiceOutputState::More;
    else if (length == 0 && after == isc_info_end)
        line.state = VServiceOutputState::End;
    else
        line.unexpectedByte = after;
    return line;
}

void ServiceValidateDatabase(VIBService& service, const std::string& databasePath, std::string& report,
                             VValidationShutdown shutdown, const VProgressFactory& createProgress)
{
    ProgressWindow progress(createProgress, L"Проверка БД");
    if (progress.window)
        progress.window->Update();
    auto validate = [&]
    {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // The window was blocked for that second.
        if (progress.window)
            progress.window->Update();
        StartService(service, BuildValidateRequest(databasePath));
        ReadServiceOutput(service, progress.window.get(), VOutputProgress::ShowActivity,
                          [&report](const std::string& line) { report += ValidationReportLine(line); });
    };
    if (shutdown == VValidationShutdown::ShutDownAndBringOnline)
        ValidateShutDown(service, databasePath, validate);
    else
        validate();
}

int GetBackupFileVersion(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char byte = 0;
    if (!file.get(byte) || byte != 0)
        return 0;
    for (;;)
    {
        char kind = 0;
        char length = 0;
        if (!file.get(kind) || !file.get(length))
            return 0;
        if (kind == 2)
        {
            char format = 0;
            if (!file.get(format))
                return 0;
            return format == 8 ? 2 : format == 10 ? 3 : 1;
        }
        if (kind == 0)
            return 0;
        if (!file.ignore(static_cast<unsigned char>(length)) || file.gcount() != static_cast<unsigned char>(length))
            return 0;
    }
}
