#include "dblib/dblib/tests/VFirebird21Server.h"

#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ibase.h>

#include <cstdint>

namespace
{
// The operations of the remote protocol that the service manager's version query takes.
constexpr std::uint32_t OpConnect = 1;
constexpr std::uint32_t OpAccept = 3;
constexpr std::uint32_t OpResponse = 9;
constexpr std::uint32_t OpServiceAttach = 82;
constexpr std::uint32_t OpServiceDetach = 83;
constexpr std::uint32_t OpServiceInfo = 84;
constexpr std::uint32_t OpServiceStart = 85;
// Protocol 12 of Firebird 2.1 (the high bit marks Firebird's protocols), generic architecture, batched sends.
constexpr std::uint32_t Protocol12 = 0x800C;
constexpr std::uint32_t ArchGeneric = 1;
constexpr std::uint32_t BatchSend = 3;
constexpr unsigned char InfoServerVersion = 55;
constexpr unsigned char InfoEnd = 1;
const std::string ServerVersion = "LI-V2.1.7.18553 Firebird 2.1";

// The XDR reads of one connection: every value is read whole or the connection has ended.
class VXdrReader
{
public:
    explicit VXdrReader(int fd) : fd(fd) {}

    bool Int(std::uint32_t& value)
    {
        std::string bytes;
        if (!Bytes(4, bytes))
            return false;
        value = 0;
        for (const char c : bytes)
            value = (value << 8) | static_cast<unsigned char>(c);
        return true;
    }
    // A counted string, padded to four bytes.
    bool Text(std::string& text)
    {
        std::uint32_t length = 0;
        std::string padding;
        return Int(length) && Bytes(length, text) && Bytes((4 - length % 4) % 4, padding);
    }
    bool Skip(int count)
    {
        std::uint32_t ignored = 0;
        for (int i = 0; i < count; ++i)
            if (!Int(ignored))
                return false;
        return true;
    }
    // Everything read so far.
    const std::string& Received() const { return received; }

private:
    bool Bytes(std::size_t length, std::string& bytes)
    {
        bytes = loopback::ReadExactly(fd, length);
        received += bytes;
        return bytes.size() == length;
    }

    int fd;
    std::string received;
};

std::string XdrInt(std::uint32_t value)
{
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string XdrText(const std::string& text)
{
    return XdrInt(static_cast<std::uint32_t>(text.size())) + text + std::string((4 - text.size() % 4) % 4, '\0');
}

// A granted response: the object, no blob, the data and the status vector of success.
std::string Response(std::uint32_t object, const std::string& data = {})
{
    return XdrInt(OpResponse) + XdrInt(object) + XdrInt(0) + XdrInt(0) + XdrText(data) + XdrInt(isc_arg_gds) +
           XdrInt(0) + XdrInt(isc_arg_end);
}
} // namespace

VFirebird21Server::VFirebird21Server(const std::string& testServer)
    : testServer(testServer), thread([this] { Serve(); })
{
}

VFirebird21Server::~VFirebird21Server()
{
    stopping = true;
    thread.Join();
    for (VTestThread& connection : connections)
        connection.Join();
}

std::string VFirebird21Server::Address() const
{
    return "127.0.0.1/" + std::to_string(listener.Port());
}

void VFirebird21Server::Serve()
{
    while (!stopping)
    {
        const int client = listener.Accept(50);
        if (client < 0)
            continue;
        const std::lock_guard<std::mutex> lock(mutex);
        connections.emplace_back(
            [this, client]
            {
                ServeConnection(client);
                ::close(client);
            });
    }
}

void VFirebird21Server::ServeConnection(int client)
{
    // The connect names the database to attach; the service manager's names none.
    VXdrReader reader(client);
    std::uint32_t operation = 0;
    std::string file;
    if (!reader.Int(operation) || operation != OpConnect || !reader.Skip(3) || !reader.Text(file))
        return;
    if (!file.empty())
    {
        PassOn(client, reader.Received());
        return;
    }
    std::uint32_t count = 0;
    std::string user;
    if (!reader.Int(count) || !reader.Text(user) || !reader.Skip(static_cast<int>(count) * 5))
        return;
    loopback::Send(client, XdrInt(OpAccept) + XdrInt(Protocol12) + XdrInt(ArchGeneric) + XdrInt(BatchSend));
    AnswerServiceManager(client);
}

void VFirebird21Server::AnswerServiceManager(int client)
{
    VXdrReader reader(client);
    std::uint32_t operation = 0;
    std::string text;
    while (!stopping && reader.Int(operation))
    {
        switch (operation)
        {
        case OpServiceAttach: // object, name, parameter block
            if (!reader.Skip(1) || !reader.Text(text) || !reader.Text(text))
                return;
            loopback::Send(client, Response(1));
            break;
        case OpServiceStart: // object, incarnation, request
            if (!reader.Skip(2) || !reader.Text(text))
                return;
            loopback::Send(client, Response(0));
            break;
        case OpServiceInfo: // object, incarnation, items sent, items asked, buffer length
        {
            std::string asked;
            if (!reader.Skip(2) || !reader.Text(text) || !reader.Text(asked) || !reader.Skip(1))
                return;
            std::string answer;
            if (asked.find(static_cast<char>(InfoServerVersion)) != std::string::npos)
                answer = std::string(1, static_cast<char>(InfoServerVersion)) +
                         static_cast<char>(ServerVersion.size() & 0xFF) + static_cast<char>(ServerVersion.size() >> 8) +
                         ServerVersion;
            loopback::Send(client, Response(0, answer + static_cast<char>(InfoEnd)));
            break;
        }
        case OpServiceDetach: // object
            if (!reader.Skip(1))
                return;
            loopback::Send(client, Response(0));
            break;
        default: // the disconnect, or what a version query never sends
            return;
        }
    }
}

void VFirebird21Server::PassOn(int client, const std::string& received)
{
    const int server = ConnectToServerPort(testServer);
    if (server < 0)
        return;
    loopback::Send(server, received);
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buffer[65536];
    for (bool open = true; open && !stopping;)
    {
        if (::poll(ends, 2, 50) <= 0)
            continue;
        for (int from = 0; from < 2 && open; ++from)
        {
            if (ends[from].revents == 0)
                continue;
            const ssize_t n = ::recv(ends[from].fd, buffer, sizeof buffer, 0);
            open = n > 0;
            if (open)
                loopback::Send(ends[1 - from].fd, std::string(buffer, static_cast<std::size_t>(n)));
        }
    }
    ::close(server);
}
