#include "dblib/dblib/ServerAnswerBound.h"

#include "baselib/strlib/Strings.h"

#include <cstdint>

void AppendServerAnswerBound(std::string& block)
{
    block += static_cast<char>(isc_dpb_connect_timeout);
    block += static_cast<char>(4);
    const auto seconds = static_cast<std::uint32_t>(kServerAnswerSeconds);
    for (int i = 0; i < 4; ++i)
        block += static_cast<char>((seconds >> (8 * i)) & 0xFF);
}

std::wstring SilentServerDetails(const std::string& server)
{
    return L"Сервер " + StringToWString(server) + L" принял соединение, но не ответил за " +
           std::to_wstring(kServerAnswerSeconds) + L" с.";
}

VServerAnswerWatch::VServerAnswerWatch() : start(std::chrono::steady_clock::now()) {}

void VServerAnswerWatch::ThrowIfSilent(const ISC_STATUS* status, const std::string& server, const char* path,
                                       int line) const
{
    // The client gives up at the bound with the one code of a refused connection; a server that refuses does so at
    // once, long before the bound.
    const bool refusedOnly = status[0] == isc_arg_gds && status[1] == isc_connect_reject && status[2] == isc_arg_end;
    if (!refusedOnly || std::chrono::steady_clock::now() - start < std::chrono::seconds(kServerAnswerSeconds))
        return;
    throw VSilentServerError(L"Сервер Firebird не отвечает.", SilentServerDetails(server), status, path, line);
}
