/*
 * Receives UDP datagrams on a worker thread and turns them into events that another thread
 * collects with TakeEvents. The constructor binds the socket and starts Run, which arms a receive
 * and drives the io context until a stop is requested. Each datagram goes through OnDatagram
 * (sender check) and HandlePacket (repetition and validity) to Post, and then the next receive is
 * armed. The locked event queue is what the two threads share.
 */
#include "kesp/acquisition/VControlPacketReceiver.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "kesp/acquisition/ControlPacket.h"
#include "kesp/acquisition/ControlSource.h"
#include "kesp/acquisition/VKespConfig.h"

#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace
{
const std::wstring ReceiverName = L"Приёмник управляющей информации";

// The addresses of the setting, split at ",", ";" and blanks.
std::vector<std::string> SplitSenders(const std::wstring& setting)
{
    // Separators become blanks, so the extraction below skips runs of them: "a;, b" gives "a" and
    // "b". An empty or blank setting gives an empty list, which IsAllowedSender takes as
    // "everyone".
    std::wstring spaced = setting;
    for (wchar_t& c : spaced)
    {
        if (c == L',' || c == L';')
            c = L' ';
    }
    std::wistringstream in(spaced);
    std::vector<std::string> senders;
    for (std::wstring address; in >> address;)
        senders.push_back(WStringToString(address));
    return senders;
}

// The whole text up to 10 characters, else its first 5, "..." and its last 5.
std::wstring ShortForm(const std::wstring& text)
{
    return text.size() <= 10 ? text : text.substr(0, 5) + L"..." + text.substr(text.size() - 5);
}

std::wstring LengthText(const std::wstring& text)
{
    return L" (" + std::to_wstring(WStringToUtf16(text).size()) + L" symbols)";
}

std::uint16_t PortOf(const VKespConfig& settings)
{
    // Checked before the narrowing cast, which would turn 65536 into 0, the request for a free
    // port. The exception has the type of the open and bind errors, so StartControlPacketReceiver
    // handles it alike.
    const std::int32_t port = settings.ControlPort.value;
    if (port < 0 || port > 65535)
        throw boost::system::system_error(make_error_code(boost::system::errc::invalid_argument), "port");
    return static_cast<std::uint16_t>(port);
}
} // namespace

VControlPacketReceiver::VControlPacketReceiver(const VKespConfig& settings)
    : allowedSenders(SplitSenders(settings.ControlSenders.value)), socket(io)
{
    const boost::asio::ip::udp::endpoint local(boost::asio::ip::udp::v4(), PortOf(settings));
    boost::system::error_code error;
    socket.open(local.protocol(), error);
    if (error)
        throw boost::system::system_error(error, "open");
    socket.bind(local, error);
    if (error)
        throw boost::system::system_error(error, "bind");
    port = socket.local_endpoint().port();
    // A port setting that is not a number reads as 0, a port of the system's choice: the line tells which one.
    WriteLog(LogLevelInfo, ReceiverName + L": UDP-порт " + std::to_wstring(port));
    // Started last, when the socket is bound, because Run uses the members from its first line on.
    const bool running = start([this] { Run(); });
    WriteLog(LogLevelInfo,
             L"Запуск Приёмника управляющей информации: код возврата " + std::to_wstring(running ? 0 : 1));
}

std::unique_ptr<VControlPacketReceiver> StartControlPacketReceiver(const VKespConfig& settings)
{
    try
    {
        return std::make_unique<VControlPacketReceiver>(settings);
    }
    catch (const boost::system::system_error& error)
    {
        WriteLog(LogLevelError, ReceiverName + L": UDP-порт " + std::to_wstring(settings.ControlPort.value) +
                                    L" недоступен (" + StringToWString(error.what()) + L")");
        WriteLog(LogLevelInfo, L"Запуск Приёмника управляющей информации: код возврата 1");
        return nullptr;
    }
}

VControlPacketReceiver::~VControlPacketReceiver()
{
    // Stopped here, while the buffer, socket and queue that Run uses still exist; the base class
    // destructor runs only after they are destroyed.
    stop();
}

std::uint16_t VControlPacketReceiver::GetPort() const
{
    return port;
}

std::vector<VControlEvent> VControlPacketReceiver::TakeEvents()
{
    // Copying and clearing happen under one lock, so an event posted meanwhile lands in the
    // emptied queue and is not lost.
    return events.Modify(
        [](std::deque<VControlEvent>& queue)
        {
            std::vector<VControlEvent> taken(queue.begin(), queue.end());
            queue.clear();
            return taken;
        });
}

void VControlPacketReceiver::Run()
{
    // Sized before the first receive and not resized later: a pending receive points into this
    // memory.
    buffer.assign(ControlPacketMaxBytes, 0);
    StartReceive();
    started.set();
    Post(VControlEventKind::Started, L"Успешно запущен " + ReceiverName);
    // The loop runs in short slices, so a stop request is seen within one of them.
    while (!stop_requested.is_set())
    {
        io.run_for(std::chrono::milliseconds(100));
        // A context that ran out of work stays stopped, and run_for would then return at once
        // without waiting.
        if (io.stopped())
            io.restart();
    }
}

void VControlPacketReceiver::StartReceive()
{
    // `buffer` and `sender` are members because they must outlive this call; the handler runs
    // later, inside run_for on the receiver thread.
    socket.async_receive_from(boost::asio::buffer(buffer), sender,
                              [this](const boost::system::error_code& error, std::size_t bytes)
                              { OnDatagram(error, bytes); });
}

void VControlPacketReceiver::OnDatagram(const boost::system::error_code& error, std::size_t bytes)
{
    if (error)
    {
        WriteLog(LogLevelDebug, ReceiverName + L": Входящее соединение");
        Post(VControlEventKind::Error, StringToWString(error.message()));
    }
    else
    {
        const std::wstring from = StringToWString(sender.address().to_string() + ":" + std::to_string(sender.port()));
        WriteLog(LogLevelDebug, ReceiverName + L": Входящее соединение от " + from);
        if (IsAllowedSender())
            HandlePacket(Utf8ToWString(std::string(buffer.data(), std::min(bytes, buffer.size()))));
        else
            WriteLog(LogLevelError,
                     ReceiverName + L": посылка отправителя " + from + L" отклонена: его нет в списке разрешённых");
    }
    // Exactly one receive is pending at any time, after errors and dropped packets too.
    StartReceive();
}

void VControlPacketReceiver::HandlePacket(const std::wstring& text)
{
    // Only the packet just before counts: A, A, B, A is handled as A, B, A.
    if (text == lastPacket)
    {
        WriteLog(LogLevelDebug, L"Skipped: " + ShortForm(text) + LengthText(text));
        return;
    }
    WriteLog(LogLevelDebug, L"Received: " + text + LengthText(text));
    // A refused packet becomes the last one as well, so its immediate repetitions are dropped too.
    lastPacket = text;
    // Parsing serves only as a check here; the event carries the text itself.
    if (ParseControlPacket(text))
        Post(VControlEventKind::Packet, text);
    else
        Post(VControlEventKind::Error, L"data is not valid: " + text);
}

bool VControlPacketReceiver::IsAllowedSender() const
{
    if (allowedSenders.empty())
        return true;
    // Compared as text and without the port, so a setting entry must be spelled as to_string
    // writes the address.
    const std::string address = sender.address().to_string();
    return std::find(allowedSenders.begin(), allowedSenders.end(), address) != allowedSenders.end();
}

void VControlPacketReceiver::Post(VControlEventKind kind, std::wstring text)
{
    const bool dropped = events.Modify(
        [&](std::deque<VControlEvent>& queue)
        {
            // The new event goes in first: with 256 queued the size becomes 257, and the oldest
            // one leaves.
            queue.push_back({kind, std::move(text)});
            if (queue.size() <= MaxQueuedEvents)
                return false;
            queue.pop_front();
            return true;
        });
    // Logged after the queue's lock is released, so TakeEvents does not wait for the log.
    if (dropped)
        WriteLog(LogLevelError, ReceiverName + L": очередь событий переполнена, самое старое событие отброшено");
}
