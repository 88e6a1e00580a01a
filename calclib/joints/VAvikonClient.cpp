/*
 * Runs each server command as one exchange over a single connection: Send writes the request,
 * ReadFirstField checks the first four bytes of the answer, and Read or ReadSome takes the rest.
 * The steps are chained so that the first failure ends the operation. Answers carry no code to
 * match them by, so each must be read before the next request goes out. The operation text names
 * the current step; Fail puts it before the reason, and both Fail and Succeed clear it.
 */
#include "calclib/joints/VAvikonClient.h"

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "baselib/strlib/RussianCounts.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "calclib/joints/VImageSource.h"

namespace
{
// Channel byte, frame number and picture size after the first field of a frame answer.
constexpr std::int32_t FrameAnswerLength = 13;

// One byte, then the number as 32 bits, low byte first: channel 2 and frame 300 give 02 2C 01 00
// 00. FindFrame sends its selector and coordinate in the same layout.
std::vector<std::uint8_t> ChannelAndFrame(std::uint8_t channel, std::int32_t frame)
{
    std::vector<std::uint8_t> arguments(5);
    arguments[0] = channel;
    le::Store(arguments.data() + 1, frame);
    return arguments;
}
} // namespace

// Codes outside the list, such as -2, become GENERIC; ReadFirstField prints the number beside the
// name, so they can still be told apart.
std::wstring AvikonErrorName(std::int32_t code)
{
    switch (code)
    {
    case -1:
        return L"UNKNOWN_COMMAND";
    case -5:
        return L"SET_REQUIRED";
    case -6:
        return L"DATA_NOT_FOUND";
    case -7:
        return L"WRONG_REQUEST";
    case -10:
        return L"INTERNAL";
    default:
        return L"GENERIC";
    }
}

VAvikonClient::VAvikonClient(std::chrono::milliseconds limit) : connection(limit) {}

// The result is false in every case, so a caller can report and leave in one return statement.
bool VAvikonClient::Fail(const std::wstring& detail, std::wstring& error)
{
    error = (operation.empty() ? std::wstring(L"(Текущая операция не указана)") : operation) + L": " + detail;
    VProgramLog::Instance().Write(VLogRecord(error, LogLevelError));
    operation.clear();
    return false;
}

bool VAvikonClient::IoFailure(std::wstring& error)
{
    return Fail(L"Ошибка ввода/вывода. " + Utf8ToWString(connection.LastError().message()), error);
}

// The error text is overwritten on success too, so a message from an earlier failure does not
// linger.
bool VAvikonClient::Succeed(std::wstring& error, std::wstring text)
{
    error = std::move(text);
    operation.clear();
    return true;
}

bool VAvikonClient::Connect(const std::wstring& address, const std::wstring& port, std::wstring& error)
{
    operation = L"Соединение с сервером";
    if (address.empty())
        return Fail(L"Не указан адрес сервера", error);
    if (port.empty())
        return Fail(L"Не указан порт сервера", error);
    if (connection.Connect(WStringToString(address), WStringToString(port)))
        return Succeed(error);
    const boost::system::error_code failure = connection.LastError();
    if (failure.category() == boost::asio::error::get_netdb_category() ||
        failure.category() == boost::asio::error::get_addrinfo_category())
    {
        // The throw bypasses Fail, so the operation is cleared here.
        operation.clear();
        throw boost::system::system_error(failure, "resolve");
    }
    return IoFailure(error);
}

bool VAvikonClient::Send(const char* code, const std::vector<std::uint8_t>& arguments, std::wstring& error)
{
    operation = CharsToWString(code) + L" Request";
    // The length field counts the whole request, itself and the code included: 8 bytes for SBEG,
    // 13 for GFRM with its five bytes of arguments.
    std::vector<std::uint8_t> request(8 + arguments.size());
    le::Store(request.data(), static_cast<std::uint32_t>(request.size()));
    // Exactly four characters are copied, without the closing zero.
    std::copy(code, code + 4, request.begin() + 4);
    std::copy(arguments.begin(), arguments.end(), request.begin() + 8);
    return connection.Send(request.data(), request.size()) || IoFailure(error);
}

bool VAvikonClient::Read(void* bytes, std::size_t size, std::wstring& error)
{
    return connection.Read(bytes, size) || IoFailure(error);
}

// The least length includes the four bytes read here: 8 is this field and one coordinate, 9 this
// field and the five bytes of FMRK.
bool VAvikonClient::ReadFirstField(const char* code, std::int32_t least, std::wstring& error)
{
    operation = CharsToWString(code) + L" Answer";
    std::uint8_t field[4];
    if (!Read(field, sizeof field, error))
        return false;
    // Read as signed, because a negative value is an error code in place of a length.
    const std::int32_t value = le::I32(field);
    if (value < 0)
        return Fail(L"Сервер вернул ошибку " + AvikonErrorName(value) + L" (" + std::to_wstring(value) + L")", error);
    // The result of SSET is 0; the length of any other answer counts at least its own fields.
    if (least == 0 ? value != 0 : value < least)
        return Fail(L"Некорректный ответ (" + ByteCountText(value) + L")", error);
    return true;
}

bool VAvikonClient::SetSession(const std::string& session, std::wstring& error)
{
    std::vector<std::uint8_t> arguments(session.begin(), session.end());
    arguments.push_back(0);
    return Send("SSET", arguments, error) && ReadFirstField("SSET", 0, error) && Succeed(error);
}

bool VAvikonClient::GetSessionBounds(std::pair<std::int32_t, std::int32_t>& bounds, std::wstring& error)
{
    // Set before the exchange and replaced only after both answers are in, so a failure of SEND
    // does not leave the first bound alone.
    bounds = {-1, -1};
    std::uint8_t first[4];
    std::uint8_t last[4];
    if (!Send("SBEG", {}, error) || !ReadFirstField("SBEG", 8, error) || !Read(first, 4, error) ||
        !Send("SEND", {}, error) || !ReadFirstField("SEND", 8, error) || !Read(last, 4, error))
        return false;
    bounds = {le::I32(first), le::I32(last)};
    return Succeed(error,
                   L"Границы сессии: " + std::to_wstring(bounds.first) + L" - " + std::to_wstring(bounds.second));
}

bool VAvikonClient::FindFrame(std::uint8_t selector, std::int32_t coordinate, std::uint8_t& channel,
                              std::int32_t& frame, std::wstring& error)
{
    std::uint8_t answer[5];
    if (!Send("FMRK", ChannelAndFrame(selector, coordinate), error) || !ReadFirstField("FMRK", 9, error) ||
        !Read(answer, sizeof answer, error))
        return false;
    // The outputs are written only once the whole answer has arrived; on failure the caller's
    // values stay.
    channel = answer[0];
    frame = le::I32(answer + 1);
    return Succeed(error);
}

bool VAvikonClient::GetFrame(bool first, std::uint8_t channel, std::int32_t& frame, std::vector<std::uint8_t>& picture,
                             std::uint64_t& bytes, std::wstring& error)
{
    const char* code = first ? "GFRM" : "NFRM";
    std::uint8_t answer[9];
    if (!Send(code, ChannelAndFrame(channel, frame), error) || !ReadFirstField(code, FrameAnswerLength, error) ||
        !Read(answer, sizeof answer, error))
        return false;
    frame = le::I32(answer + 1);
    const std::uint32_t size = le::U32(answer + 5);
    // Emptied before the size check, so a refused or interrupted picture leaves no bytes of the
    // previous one.
    picture.clear();
    // The size is the server's word, so it is held to the limit before memory is taken for it.
    if (size > MAX_REPLY_BYTES)
        return Fail(L"Некорректный ответ (" + ByteCountText(size) + L")", error);
    std::vector<std::uint8_t> received(size);
    std::size_t count = 0;
    while (count < size)
    {
        // One call may bring only part of the picture: of 1000 bytes, 600 may come first and 400
        // next. A read of zero bytes ends the loop as a failure, since it would otherwise repeat
        // without progress. A size of 0 skips the loop and succeeds with an empty picture.
        const std::optional<std::size_t> read = connection.ReadSome(received.data() + count, size - count);
        if (!read || *read == 0)
            return Fail(L"Получено " + ByteCountText(count) + L" вместо " + std::to_wstring(size), error);
        count += *read;
    }
    // Handed over only when complete, and the byte total grows only then.
    picture = std::move(received);
    bytes += size;
    return Succeed(error);
}
