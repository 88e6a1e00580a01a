/*
 * Composes the outgoing JSON reports and XML registration texts and broadcasts a finished text
 * over UDP. The JSON is put together from small member helpers, and the section report is an
 * object passed through the general ride report, which adds the time and the packet number. The
 * packet counter is the one piece of changing state here, shared by all reports of the process.
 * Composing and sending are separate steps, so the repeated datagrams of one broadcast are
 * identical, packet number included.
 */
#include "kesp/acquisition/ControlSource.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "baselib/types/VWayCoord.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>

namespace
{
// Atomic, so reports built at the same time on several threads get different numbers. The first
// report carries 0, and past the largest 32-bit value the count wraps to negative numbers.
std::atomic<std::int32_t> reportCounter{0};

// Expects raw text: a text already escaped would have its backslashes doubled.
std::wstring Quoted(const std::wstring& text)
{
    return L"\"" + EscapeJsonText(text) + L"\"";
}

// The value goes in verbatim, so a caller passes a quoted string, a whole object or just "{" to
// open a nested block. The key is not escaped and must be plain.
std::wstring Member(const wchar_t* key, const std::wstring& quotedValue)
{
    return std::wstring(L"\"") + key + L"\": " + quotedValue;
}

std::wstring TimeStamp()
{
    const VDateTime now = VDateTime::Now();
    wchar_t text[32];
    // With a four-digit year the result has 19 characters, which leaves room in the buffer.
    std::swprintf(text, 32, L"%04i-%02i-%02i %02i:%02i:%02i", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    return text;
}
// "&", "<" and ">" as XML entities.
std::wstring EscapeXmlText(const std::wstring& text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text)
    {
        // One pass over the source characters, so the "&" of an entity just written is not escaped
        // again: "a&b<c" gives "a&amp;b&lt;c". Quotes stay as they are, which suits element
        // content but not attribute values.
        if (c == L'&')
            escaped += L"&amp;";
        else if (c == L'<')
            escaped += L"&lt;";
        else if (c == L'>')
            escaped += L"&gt;";
        else
            escaped += c;
    }
    return escaped;
}

constexpr const wchar_t* XmlDeclaration = L"<?xml version='1.0' encoding='UTF-8'?>";
constexpr int BroadcastTimes = 3;
constexpr std::chrono::milliseconds BroadcastInterval{200};

// Throws boost::system::system_error on failure; the socket is closed on leaving, by return or by
// exception.
void BroadcastOnce(const boost::asio::ip::udp::endpoint& to, const std::string& bytes)
{
    // The send is synchronous, so the context is needed to create the socket but is never run.
    boost::asio::io_context loop;
    boost::asio::ip::udp::socket socket(loop, boost::asio::ip::udp::v4());
    socket.set_option(boost::asio::socket_base::reuse_address(true));
    // Without this option the system refuses to send to a broadcast address.
    socket.set_option(boost::asio::socket_base::broadcast(true));
    socket.send_to(boost::asio::buffer(bytes), to);
}
} // namespace

std::wstring EscapeJsonText(const std::wstring& text)
{
    std::wstring escaped;
    escaped.reserve(text.size());
    for (const wchar_t c : text)
    {
        switch (c)
        {
        case L'"':
            escaped += L"\\\"";
            break;
        case L'\\':
            escaped += L"\\\\";
            break;
        case L'\n':
            escaped += L"\\n";
            break;
        case L'\r':
            escaped += L"\\r";
            break;
        case L'\t':
            escaped += L"\\t";
            break;
        default:
            if (c < 0x20)
            {
                wchar_t code[8];
                std::swprintf(code, 8, L"\\u%04x", static_cast<unsigned>(c));
                escaped += code;
            }
            else
                escaped += c;
        }
    }
    return escaped;
}

std::wstring MakeRouteSiteJson(const VDirWay& dirWay)
{
    return Member(L"siteid", Quoted(dirWay.roadNumber)) + L", " + Member(L"upnom", Quoted(dirWay.directionCode)) +
           L", " + Member(L"putnom", Quoted(dirWay.wayNumber));
}

std::wstring MakeOmbrikReportJson(std::int32_t code, const std::wstring& comment, const std::wstring& objectText)
{
    // The number is used up when the text is built, whether or not the text is sent later.
    const std::int32_t packet = reportCounter.fetch_add(1);
    std::wstring text = L"{\n";
    text += L"  " + Member(L"meta", L"{") + L"\n";
    text += L"    " + Member(L"protocolVersion", L"\"1.0\"") + L",\n";
    text += L"   " + Member(L"softwareVersion", L"\"1.0\"") + L",\n";
    text += L"   " + Member(L"timeStamp", Quoted(TimeStamp())) + L"\n";
    text += L"  },\n";
    text += L"  " + Member(L"common", L"{") + L"\n";
    text += L"    " + Member(L"code", Quoted(std::to_wstring(code))) + L",\n";
    // Both optional members end in a comma. That stays valid JSON because "NumPac" always follows
    // as the last member.
    if (!comment.empty())
        text += L"    " + Member(L"comment", Quoted(comment)) + L",\n";
    if (!objectText.empty())
        text += L"    " + Member(L"ombrik", objectText) + L", \n";
    text += L"    " + Member(L"NumPac", Quoted(std::to_wstring(packet))) + L"\n";
    text += L"  }\n";
    text += L"}\n";
    return text;
}

std::wstring MakeSectionReportJson(std::int32_t code, const std::wstring& fragmentId, const std::wstring& rideFile,
                                   const VDirWay& dirWay, const VWayCoord& start)
{
    // A NaN start is reported as 0. Truncation goes towards zero, 734.9 giving 734, and the clamp
    // keeps infinite or huge values within what the integer conversion below can represent.
    const double metre = std::isnan(start.m) ? 0.0 : std::clamp<double>(std::trunc(start.m), -1e9, 1e9);
    // Numbers are sent as JSON strings too, so kilometre 12 appears as "12" in quotes.
    const std::wstring object = L"{" + Member(L"system", Quoted(L"1")) + L", " + Member(L"fragid", Quoted(fragmentId)) +
                                L", " + Member(L"c4f", Quoted(rideFile)) + L", " + MakeRouteSiteJson(dirWay) + L", " +
                                Member(L"beg_km", Quoted(std::to_wstring(start.km))) + L", " +
                                Member(L"beg_m", Quoted(std::to_wstring(static_cast<std::int64_t>(metre)))) + L"}";
    return MakeOmbrikReportJson(code, L"", object);
}

std::wstring MakeRegistrationStartXml(const std::wstring& rideFile)
{
    return std::wstring(XmlDeclaration) + L"\n<registrationInfo><c4f>" + EscapeXmlText(rideFile) +
           L"</c4f></registrationInfo>\n";
}

std::wstring MakeRegistrationSavedXml(const std::wstring& rideFile, bool saved)
{
    return std::wstring(XmlDeclaration) + L"<registrationInfo><c4f>" + EscapeXmlText(rideFile) + L"</c4f><saveStatus>" +
           (saved ? L"1" : L"0") + L"</saveStatus></registrationInfo>";
}

bool SendUdpDatagram(const VKespConfig& settings, const std::wstring& text)
{
    const std::string bytes = WStringToUtf8(text);
    try
    {
        // Clamped before narrowing, since a plain cast would wrap: 70000 becomes 65535, not 4464.
        const auto port = static_cast<std::uint16_t>(std::clamp(settings.BroadcastPort.value, 0, 65535));
        // The setting must be a numeric address; names are not resolved. A text that cannot be
        // parsed throws and is reported by the handler below like a failed send.
        const boost::asio::ip::udp::endpoint to(
            boost::asio::ip::make_address(WStringToUtf8(settings.BroadcastAddress.value)), port);
        for (int time = 0; time < BroadcastTimes; ++time)
        {
            // No pause before the first datagram, so a complete broadcast blocks the calling
            // thread for at least 400 ms.
            if (time > 0)
                std::this_thread::sleep_for(BroadcastInterval);
            BroadcastOnce(to, bytes);
        }
    }
    catch (const boost::system::system_error& error)
    {
        WriteLog(LogLevelError,
                 L"Широковещательная посылка не отправлена: " + Utf8ToWString(error.what()) + L": " + text);
        // False does not mean that nothing went out: if the second sending fails, the first has
        // already left.
        return false;
    }
    WriteLog(LogLevelDebug, L"Broadcast sent " + std::to_wstring(BroadcastTimes) + L" times: " + text);
    return true;
}
