#include "dblib/dblib/VIBServiceRun.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBStatusText.h"
#include "dblib/dblib/VIBTrace.h"

#include <boost/format.hpp>

#include <array>
#include <chrono>
#include <thread>

namespace
{
constexpr size_t kLineAnswerSize = 512;

std::array<char, kLineAnswerSize> QueryOutputLine(VIBService& service, ISC_STATUS* status)
{
    const char request[] = {isc_info_svc_line};
    std::array<char, kLineAnswerSize> answer{};
    isc_service_query(status, &service.serviceHandle, &service.reservedHandle, 0, nullptr, sizeof(request), request,
                      static_cast<unsigned short>(answer.size()), answer.data());
    return answer;
}
} // namespace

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

namespace
{
// Runs a change of the database's state and waits until the service manager has done it: the server takes the
// request at once and finishes it in its own thread, and a caller that goes on sooner could still find the
// database in its old state. A change that cannot be followed to its end is an error.
void ChangeDatabaseState(VIBService& service, const std::string& request)
{
    StartService(service, request);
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
        if (state == VServiceOutputState::Unexpected)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    LOCATION_ERROR(L"Сервер не завершил смену состояния базы данных за 30 с");
}
} // namespace

void RunWhileShutDown(VIBService& service, const std::string& databasePath, const std::function<void()>& work)
{
    ChangeDatabaseState(service, BuildShutdownRequest(databasePath));
    try
    {
        work();
    }
    catch (...)
    {
        try
        {
            DrainServiceOutput(service);
            ChangeDatabaseState(service, BuildOnlineRequest(databasePath));
        }
        catch (const std::exception& error)
        {
            DbLog(VDbLogLevel::Error, L"Не удалось вернуть БД в рабочее состояние: " + StringToWString(error.what()));
        }
        throw;
    }
    ChangeDatabaseState(service, BuildOnlineRequest(databasePath));
}
