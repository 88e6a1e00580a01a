#include "dblib/dblib/VIBServiceRun.h"

#include "baselib/platform/FileReplacement.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTrace.h"
#include "dblib/dblib/VOpenConnections.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
constexpr size_t kLineAnswerSize = 512;
// A piece of a streamed backup, either way; the client's lengths are 16-bit.
constexpr size_t kStreamPieceSize = 32768;
// How long a restore that the program's end stopped may take to end by itself once it is told that its file has ended.
constexpr std::chrono::seconds kWindDown(5);
// How long a database shut down for work that failed may take to be let go by the work's action on the server.
constexpr std::chrono::seconds kOnlineAgain(15);

// How long the server may keep a query waiting before it answers that it has nothing yet, in seconds.
constexpr std::uint32_t kQueryWait = 1;

std::vector<char> QueryOutputLine(VIBService& service, ISC_STATUS* status)
{
    std::vector<char> answer(kLineAnswerSize);
    QueryService(service, std::string(), std::string(1, static_cast<char>(isc_info_svc_line)), answer, status);
    return answer;
}
} // namespace

void QueryService(VIBService& service, const std::string& send, const std::string& items, std::vector<char>& answer,
                  ISC_STATUS* status)
{
    // Each item sent carries its length, as the piece of a file does.
    std::string bounded = {static_cast<char>(isc_info_svc_timeout), 4, 0};
    for (int i = 0; i < 4; ++i)
        bounded += static_cast<char>((kQueryWait >> (8 * i)) & 0xFF);
    bounded += send;
    std::fill(answer.begin(), answer.end(), '\0');
    isc_service_query(status, &service.serviceHandle, &service.reservedHandle,
                      static_cast<unsigned short>(bounded.size()), bounded.data(),
                      static_cast<unsigned short>(items.size()), items.data(),
                      static_cast<unsigned short>(answer.size()), answer.data());
}

void QueryService(VIBService& service, const std::string& send, const std::string& items, std::vector<char>& answer)
{
    VIBStatusVector status{};
    QueryService(service, send, items, answer, status);
    if (StatusFailed(status))
        STATUS_ERROR(status);
}

void StopAtTheEnd(const wchar_t* action)
{
    if (VOpenConnections::Instance().Ended())
        LOCATION_ERROR(std::wstring(action) + L" прервано: программа завершается.");
}

void StartService(VIBService& service, const std::string& request, const std::string& databasePath)
{
    service.ClaimDatabase(databasePath);
    if (request.empty() || request.front() != isc_action_svc_backup)
        service.RefuseWritesOnAFullDisk(databasePath);
    StartService(service, request);
}

void StartService(VIBService& service, const std::string& request)
{
    VIBStatusVector status{};
    isc_service_start(status, &service.serviceHandle, &service.reservedHandle,
                      static_cast<unsigned short>(request.size()), request.data());
    if (StatusFailed(status))
        STATUS_ERROR(status);
}

VServiceProgress::VServiceProgress(const VProgressFactory& create, const wchar_t* title)
{
    if (create)
        window = create(1, title, VProgressCancel::Disabled);
}

void VServiceProgress::Update()
{
    if (window)
        window->Update();
}

namespace
{
void ShowActivity(VProgressInterface* progress, VOutputProgress activity)
{
    if (progress == nullptr)
        return;
    if (activity == VOutputProgress::MoveBar)
        progress->SetPosition(0, 1);
    else
        progress->Update();
}

// Logs a line of the output and hands it on; true while more output follows, false at its end; output that ends any
// other way is the error "Ошибка ... <byte>".
bool TakeOutputLine(const VServiceOutputLine& line, VProgressInterface* progress, VOutputProgress activity,
                    const std::function<void(const std::string&)>& consume)
{
    if (!line.text.empty())
    {
        DbLog(VDbLogLevel::Debug, DecodeClientMessage(line.text));
        if (consume)
            consume(line.text);
        ShowActivity(progress, activity);
    }
    switch (line.state)
    {
    case VServiceOutputState::More:
    case VServiceOutputState::Waiting:
        return true;
    case VServiceOutputState::End:
        DbLog(VDbLogLevel::Debug, L"Завершение операции");
        return false;
    case VServiceOutputState::Unexpected:
        break;
    }
    const std::wstring error = boost::str(boost::wformat(L"Ошибка ... <%d>") % line.unexpectedByte);
    DbLog(VDbLogLevel::Debug, line.text.empty() ? error : error + L"\n");
    LOCATION_ERROR(error);
}

[[noreturn]] void FileError(const wchar_t* what, const std::filesystem::path& path, const std::error_code& error)
{
    throw std::runtime_error(
        WStringToString(what + StringToWString(path.string()) + L": " + StringToWString(error.message())));
}

// The next piece of the file that the server asked for, as a query sends it: at most wanted bytes (none tells the
// server that the file has ended).
std::string NextPiece(std::ifstream& input, const std::string& inputPath, std::vector<char>& piece, size_t wanted)
{
    size_t read = 0;
    if (wanted > 0)
    {
        input.read(piece.data(), static_cast<std::streamsize>(std::min(wanted, piece.size())));
        read = static_cast<size_t>(input.gcount());
        if (read == 0 && input.bad())
            FileError(L"Не удалось прочитать файл резервной копии ", inputPath,
                      std::error_code(errno, std::generic_category()));
    }
    std::string send;
    send += static_cast<char>(isc_info_svc_line);
    send += static_cast<char>(read & 0xFF);
    send += static_cast<char>((read >> 8) & 0xFF);
    send.append(piece.data(), read);
    return send;
}

// The part of a streamed backup, written beside the backup (VFileReplacement) and removed unless it was given the
// backup's name.
class VBackupPart
{
public:
    explicit VBackupPart(const std::string& backupPath) : part(backupPath)
    {
        if (part.Failed())
            throw std::runtime_error(WStringToString(L"Не удалось создать файл резервной копии: " + part.Refusal()));
    }
    void Write(const std::string& bytes)
    {
        for (std::size_t at = 0; at < bytes.size();)
        {
            const ssize_t written = ::write(part.Descriptor(), bytes.data() + at, bytes.size() - at);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                FileError(L"Не удалось записать файл резервной копии ", part.Replaced(),
                          std::error_code(written < 0 ? errno : ENOSPC, std::generic_category()));
            at += static_cast<std::size_t>(written);
        }
    }
    void Keep()
    {
        if (!part.Place())
            throw std::runtime_error(WStringToString(L"Не удалось сохранить резервную копию: " + part.Refusal()));
    }

private:
    VFileReplacement part;
};
} // namespace

void ReadServiceOutput(VIBService& service, VProgressInterface* progress, VOutputProgress activity,
                       const std::function<void(const std::string&)>& consume)
{
    for (;;)
    {
        StopAtTheEnd(L"Обслуживание БД");
        VIBStatusVector status{};
        const auto answer = QueryOutputLine(service, status);
        if (StatusFailed(status))
            STATUS_ERROR(status);
        if (!TakeOutputLine(ParseServiceOutputLine(answer.data(), answer.size()), progress, activity, consume))
            return;
    }
}

void StreamBackup(VIBService& service, const std::string& databasePath, const std::string& backupPath,
                  std::uint32_t options, VProgressInterface* progress)
{
    VBackupPart part(backupPath);
    StartService(service, BuildBackupRequest(databasePath, options), databasePath);
    const std::string items(1, static_cast<char>(isc_info_svc_to_eof));
    std::vector<char> answer(kStreamPieceSize + 8);
    for (;;)
    {
        StopAtTheEnd(L"Резервное копирование БД");
        QueryService(service, std::string(), items, answer);
        const VServiceOutputLine piece = ParseServiceOutputLine(answer.data(), answer.size(), isc_info_svc_to_eof);
        if (piece.state == VServiceOutputState::Waiting)
            continue;
        if (piece.state == VServiceOutputState::More)
        {
            part.Write(piece.text);
            ShowActivity(progress, VOutputProgress::MoveBar);
            continue;
        }
        if (piece.state == VServiceOutputState::Unexpected)
        {
            const std::wstring error = boost::str(boost::wformat(L"Ошибка ... <%d>") % piece.unexpectedByte);
            DbLog(VDbLogLevel::Debug, error);
            LOCATION_ERROR(error);
        }
        part.Keep();
        DbLog(VDbLogLevel::Debug, L"Завершение операции");
        return;
    }
}

VFeedingAnswer ParseFeedingAnswer(const char* answer, size_t size)
{
    VFeedingAnswer result;
    size_t at = 0;
    while (at < size && answer[at] == isc_info_svc_stdin)
    {
        if (at + 5 > size)
            return result;
        result.wanted = static_cast<std::uint32_t>(isc_vax_integer(answer + at + 1, 4));
        at += 5;
    }
    result.line = ParseServiceOutputLine(answer + at, size - at);
    return result;
}

void FeedServiceInput(VIBService& service, const std::string& request, const std::string& inputPath,
                      VProgressInterface* progress, const std::function<void(const std::string&)>& consume)
{
    std::ifstream input(std::filesystem::path(inputPath), std::ios::binary);
    if (!input)
        FileError(L"Не удалось открыть файл резервной копии ", inputPath,
                  std::error_code(errno, std::generic_category()));
    StartService(service, request);
    const std::string items = {static_cast<char>(isc_info_svc_stdin), static_cast<char>(isc_info_svc_line)};
    std::vector<char> answer(kLineAnswerSize);
    std::vector<char> piece(kStreamPieceSize);
    size_t wanted = 0;
    // An answer with neither a line nor a request may come while the server turns from reading to writing: only a
    // second one in a row ends the output.
    bool quiet = false;
    // Once the program's end has passed, the server is told that the file has ended, and the action, which stops by
    // itself then, is followed to its end for a while, so that it lets its database file go before the caller
    // removes it.
    std::optional<std::chrono::steady_clock::time_point> stopping;
    for (;;)
    {
        if (!stopping && VOpenConnections::Instance().Ended())
            stopping = std::chrono::steady_clock::now() + kWindDown;
        if (stopping && std::chrono::steady_clock::now() >= *stopping)
            StopAtTheEnd(L"Восстановление БД");
        const std::string send = wanted > 0 ? NextPiece(input, inputPath, piece, stopping ? 0 : wanted) : std::string();
        try
        {
            QueryService(service, send, items, answer);
        }
        catch (...)
        {
            // The action that was told of the file's end breaks off with an error of its own.
            if (stopping)
                StopAtTheEnd(L"Восстановление БД");
            throw;
        }
        const VFeedingAnswer taken = ParseFeedingAnswer(answer.data(), answer.size());
        wanted = taken.wanted;
        // While the server waits for the file, its output may still be empty.
        if (wanted > 0 && taken.line.text.empty())
        {
            quiet = false;
            continue;
        }
        // The server had nothing to say within the query's time: it still works (builds the indexes).
        if (taken.line.state == VServiceOutputState::Waiting)
        {
            quiet = false;
            continue;
        }
        if (taken.line.state == VServiceOutputState::End && !quiet)
        {
            quiet = true;
            continue;
        }
        quiet = false;
        if (stopping && taken.line.state != VServiceOutputState::More)
            StopAtTheEnd(L"Восстановление БД");
        if (!TakeOutputLine(taken.line, progress, VOutputProgress::MoveBar, consume))
            return;
    }
}

void DrainServiceOutput(VIBService& service)
{
    for (int lines = 0; lines < 100000; ++lines)
    {
        VIBStatusVector status{};
        const auto answer = QueryOutputLine(service, status);
        if (StatusFailed(status))
            return;
        const VServiceOutputState state = ParseServiceOutputLine(answer.data(), answer.size()).state;
        // An action that still runs is waited for, but for at the program's end.
        const bool goesOn = state == VServiceOutputState::More ||
                            (state == VServiceOutputState::Waiting && !VOpenConnections::Instance().Ended());
        if (!goesOn)
            return;
    }
}

namespace
{
// Runs a change of the database's state and waits until the service manager has done it: the server takes the
// request at once and finishes it in its own thread, and a caller that goes on sooner could still find the
// database in its old state. A change that cannot be followed to its end is an error.
void ChangeDatabaseState(VIBService& service, const std::string& request, const std::string& databasePath)
{
    StartService(service, request, databasePath);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline)
    {
        VIBStatusVector status{};
        const auto answer = QueryOutputLine(service, status);
        if (StatusFailed(status))
            STATUS_ERROR(status);
        const VServiceOutputState state = ParseServiceOutputLine(answer.data(), answer.size()).state;
        if (state == VServiceOutputState::End)
            return;
        // Not ready yet: the server answers at once while the change is still running.
        if (state == VServiceOutputState::Unexpected || state == VServiceOutputState::Waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    LOCATION_ERROR(L"Сервер не завершил смену состояния базы данных за 30 с");
}
// After work that failed, whose action may still hold the database on the server a while (a backup whose client
// stopped reading it at the program's end), refusing the change meanwhile: the change is tried again until the server
// lets the database go, for a bounded time; one that cannot be made is logged.
void BringOnlineAfterAFailure(VIBService& service, const std::string& databasePath)
{
    const auto deadline = std::chrono::steady_clock::now() + kOnlineAgain;
    for (;;)
    {
        try
        {
            DrainServiceOutput(service);
            ChangeDatabaseState(service, BuildOnlineRequest(databasePath), databasePath);
            return;
        }
        catch (const std::exception& error)
        {
            if (std::chrono::steady_clock::now() >= deadline)
            {
                DbLog(VDbLogLevel::Error,
                      L"Не удалось вернуть БД в рабочее состояние: " + StringToWString(error.what()));
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}
} // namespace

void RunWhileShutDown(VIBService& service, const std::string& databasePath, const std::function<void()>& work)
{
    ChangeDatabaseState(service, BuildShutdownRequest(databasePath), databasePath);
    try
    {
        work();
    }
    catch (...)
    {
        BringOnlineAfterAFailure(service, databasePath);
        throw;
    }
    ChangeDatabaseState(service, BuildOnlineRequest(databasePath), databasePath);
}
