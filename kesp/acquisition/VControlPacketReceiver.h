#pragma once

// The receiver of the control source's packets: a worker thread that listens on a UDP port (the setting
// ControlPort, 2424 unless set; 0 takes a free port), logs every datagram with its sender, drops a packet equal
// to the one before, checks the others and queues an event for the main window, which takes the events on its own
// thread. Packets from a sender outside the setting ControlSenders (when it is not empty) are logged and dropped.
// Nothing is ever sent back.

#include "kesp/acquisition/BasicThread.h"
#include "kesp/acquisition/LockedValue.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class VKespConfig;

enum class VControlEventKind
{
    // "Успешно запущен Приёмник управляющей информации", for the log at info level.
    Started,
    // A receive error's system message, or "data is not valid: " and the refused packet, for the log at error level.
    Error,
    // An accepted packet, unchanged, for the control handling.
    Packet,
};

struct VControlEvent
{
    VControlEventKind kind;
    std::wstring text;
};

class VControlPacketReceiver : public threads::basic_thread
{
public:
    // Events kept for the main window at most; beyond that the oldest ones go, with a log line.
    static constexpr std::size_t MaxQueuedEvents = 256;

    // Opens and binds the socket on every local address, then starts the thread. A socket that cannot be opened
    // or bound throws boost::system::system_error naming the step ("open", "bind").
    explicit VControlPacketReceiver(const VKespConfig& settings);
    ~VControlPacketReceiver();

    // The port the socket is bound to.
    std::uint16_t GetPort() const;
    // The events queued since the last call, oldest first.
    std::vector<VControlEvent> TakeEvents();

private:
    void Run();
    void StartReceive();
    void OnDatagram(const boost::system::error_code& error, std::size_t bytes);
    void HandlePacket(const std::wstring& text);
    bool IsAllowedSender() const;
    void Post(VControlEventKind kind, std::wstring text);

    std::vector<std::string> allowedSenders;
    std::uint16_t port = 0;
    // Touched by the receiver thread alone once it runs.
    std::wstring lastPacket;
    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket;
    boost::asio::ip::udp::endpoint sender;
    std::vector<char> buffer;
    LockedValue<std::deque<VControlEvent>> events;
};

// The receiver of the settings, or null when its socket cannot be opened or bound (a second copy of the program
// holds the port): the error and the start result are logged and the program goes on without control packets.
std::unique_ptr<VControlPacketReceiver> StartControlPacketReceiver(const VKespConfig& settings);
