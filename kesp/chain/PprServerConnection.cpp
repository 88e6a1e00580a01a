/*
 * Fetches arrays of four-byte values from the PPR server over a connection that is kept between
 * requests. Connect comes first and takes the address and port from the calculation options;
 * RequestPprData then sends its request through Exchange and decodes the reply. A failed exchange
 * closes the client, so Connect is needed again before further data can come.
 */
#include "kesp/chain/PprServerConnection.h"

#include <bit>
#include <cstring>
#include <string>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/joints/VImageSource.h"
#include "kesp/chain/ChainOptions.h"

PprServerConnection::PprServerConnection() = default;

void PprServerConnection::Connect()
{
    const std::wstring& address = CalcOptions().GetVar(L"PPR_SERVER_ADDRESS").GetValue();
    const std::wstring& port = CalcOptions().GetVar(L"PPR_SERVER_PORT").GetValue();
    if (address.empty())
        LOCATION_ERROR(L"Необходимо указать в настройках адрес сервера ППР");
    if (port.empty())
        LOCATION_ERROR(L"Необходимо указать в настройках порт сервера ППР");
    if (!client.Connect(WStringToUtf8(address), WStringToUtf8(port)))
        LOCATION_ERROR(L"Не удалось соединиться с сервером ППР");
}

std::vector<std::uint8_t> PprServerConnection::Exchange(std::int16_t kind, std::int32_t code)
{
    // The code goes first and the kind last. The casts keep the bits, so a code of -1 travels as
    // 0xFFFFFFFF.
    const VFrameCodeRequest request =
        MakeFrameCodeRequest(static_cast<std::uint32_t>(code), 0, static_cast<std::uint16_t>(kind));

    const wchar_t* failure = nullptr;
    std::vector<std::uint8_t> reply;
    if (!client.Send(request.data(), request.size()))
        failure = L"Не удалось отправить запрос серверу ППР";
    else
        switch (ReadLengthPrefixed(client, reply))
        {
        case VReplyRead::Done:
            return reply;
        case VReplyRead::Empty:
            failure = L"Нет данных ППР";
            break;
        case VReplyRead::Failed:
            failure = L"Не удалось получить данные от сервера ППР";
            break;
        }
    // An empty reply ends here too, like a failed send or read. The caller gets an empty vector in
    // all three cases, and only the log tells them apart.
    client.Close();
    VLogStream(LogLevelError) << failure;
    return {};
}

template <class T> std::vector<T> PprServerConnection::RequestPprData(std::int16_t kind, std::int32_t code)
{
    // bit_cast below needs a type of exactly the four bytes assembled for each value.
    static_assert(sizeof(T) == 4);
    if (!IsConnected())
        return {};
    const std::vector<std::uint8_t> reply = Exchange(kind, code);
    // A remainder of fewer than 4 bytes is no value.
    std::vector<T> values(reply.size() / 4);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const std::uint8_t* p = reply.data() + 4 * i;
        // The lowest byte comes first whatever the host's byte order: 01 02 00 00 gives 513. The
        // top byte is widened to unsigned so that its shift stays clear of the sign bit of int.
        const std::uint32_t bits = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
        values[i] = std::bit_cast<T>(bits);
    }
    return values;
}

// The template's body is in this source file, so each element type that callers use needs its own
// instantiation here to link.
template std::vector<std::int32_t> PprServerConnection::RequestPprData(std::int16_t, std::int32_t);
template std::vector<float> PprServerConnection::RequestPprData(std::int16_t, std::int32_t);
