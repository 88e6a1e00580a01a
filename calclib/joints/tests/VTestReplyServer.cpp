/*
 * Runs a scripted TCP server on a thread of its own: it accepts a client, reads a request, records
 * it, asks the answer function for a reply and sends that, until the client goes or the reply ends
 * the connection. Sockets are non-blocking and every wait is a short sleep followed by a look at
 * the stop flag, so the destructor can end the thread at any point of an exchange. The recorded
 * requests are shared with the test's thread under a mutex. The helpers build replies with
 * little-endian numbers.
 */
#include "calclib/joints/tests/VTestReplyServer.h"

#include <bit>
#include <chrono>

#include <boost/asio/ip/address_v4.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace
{
// The server looks for a stop this often while it waits for a client, a request or room in the socket.
constexpr auto PollPeriod = std::chrono::milliseconds(1);

// Shifting gives the low byte first whatever the byte order of the machine: 0x0102 is stored as 02
// 01 00 00.
void PutU32(VBytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Both codes mean that nothing is ready yet, so callers wait and try again instead of dropping the
// connection.
bool WouldBlock(const boost::system::error_code& error)
{
    return error == asio::error::would_block || error == asio::error::try_again;
}
} // namespace

VTestReply LengthPrefixed(const VBytes& data, std::uint32_t announced)
{
    VTestReply reply;
    // The announced length goes out unchecked: announcing 100 before 10 bytes of data leaves the
    // client waiting for 90 that are not sent.
    PutU32(reply.bytes, announced);
    reply.bytes.insert(reply.bytes.end(), data.begin(), data.end());
    return reply;
}

VTestReply LengthPrefixed(const VBytes& data)
{
    return LengthPrefixed(data, static_cast<std::uint32_t>(data.size()));
}

VBytes ValueBytes(const std::vector<float>& values)
{
    VBytes bytes;
    for (float value : values)
        PutU32(bytes, std::bit_cast<std::uint32_t>(value));
    return bytes;
}

VBytes ValueBytes(const std::vector<std::int32_t>& values)
{
    VBytes bytes;
    for (std::int32_t value : values)
        PutU32(bytes, static_cast<std::uint32_t>(value));
    return bytes;
}

VTestReplyServer::VTestReplyServer(std::size_t requestSize, Answer answer)
    : requestSize(requestSize), answer(std::move(answer)),
      acceptor(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
{
    // Port 0 lets the system choose, so the real number is known only after binding. It is read
    // before the thread starts and does not change afterwards.
    port = acceptor.local_endpoint().port();
    acceptor.non_blocking(true);
    // Started last, because Serve uses the acceptor and the other members at once.
    thread = VTestThread([this] { Serve(); });
}

VTestReplyServer::~VTestReplyServer()
{
    // The flag must be set before joining, as the serving loops end on it.
    stopping = true;
    thread.Join();
}

std::vector<VBytes> VTestReplyServer::Requests() const
{
    // The list is copied under the lock, so the caller's copy is unaffected by requests still
    // arriving.
    std::lock_guard lock(requestsMutex);
    return requests;
}

void VTestReplyServer::Serve()
{
    while (!stopping)
    {
        tcp::socket socket(context);
        boost::system::error_code error;
        acceptor.accept(socket, error);
        if (WouldBlock(error))
        {
            std::this_thread::sleep_for(PollPeriod);
            continue;
        }
        if (error)
            return;
        // The accepted socket is set to non-blocking separately from the acceptor; otherwise a
        // quiet client would hold up the stop.
        socket.non_blocking(true);
        VBytes request;
        while (ReadRequest(socket, request))
        {
            {
                // Recorded before the answer is made, so a request that gets a silent reply is
                // listed too. The lock ends with this block and is not held while the answer
                // function runs on the server's thread.
                std::lock_guard lock(requestsMutex);
                requests.push_back(request);
            }
            const VTestReply reply = answer(request);
            if (reply.silent)
            {
                // Waiting here keeps the socket in scope and therefore open; no other client is
                // served after a silent reply.
                while (!stopping)
                    std::this_thread::sleep_for(PollPeriod);
                return;
            }
            if (!Send(socket, reply.bytes) || reply.close)
                break;
        }
        socket.close(error);
    }
}

bool VTestReplyServer::ReadRequest(tcp::socket& socket, VBytes& request)
{
    request.clear();
    if (requestSize != SelfCountedRequests)
        return ReadBytes(socket, request, requestSize);
    if (!ReadBytes(socket, request, 4))
        return false;
    // The last byte is widened before its shift so that it does not run into the sign bit of an
    // int. The length counts its own 4 bytes: 10 00 00 00 means 16, so 12 more are read. Below 4
    // the subtraction would wrap to a huge count, hence the check first.
    const std::uint32_t length = request[0] | request[1] << 8 | request[2] << 16 | std::uint32_t(request[3]) << 24;
    return length >= 4 && ReadBytes(socket, request, length - 4);
}

bool VTestReplyServer::ReadBytes(tcp::socket& socket, VBytes& request, std::size_t count)
{
    // New bytes go behind those already read, which keeps the length field at the front of the
    // request.
    const std::size_t start = request.size();
    request.resize(start + count);
    std::size_t got = 0;
    while (got < count)
    {
        if (stopping)
            return false;
        boost::system::error_code error;
        // One read may bring only part of the bytes, so the loop goes on from what it has. A
        // client that closed the connection shows up as an error.
        const std::size_t n = socket.read_some(asio::buffer(request.data() + start + got, count - got), error);
        if (WouldBlock(error))
        {
            std::this_thread::sleep_for(PollPeriod);
            continue;
        }
        if (error)
            return false;
        got += n;
    }
    return true;
}

bool VTestReplyServer::Send(tcp::socket& socket, const VBytes& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size())
    {
        if (stopping)
            return false;
        boost::system::error_code error;
        // The socket may take only part of the reply; the next round continues after the bytes
        // already sent.
        const std::size_t n = socket.write_some(asio::buffer(bytes.data() + sent, bytes.size() - sent), error);
        if (WouldBlock(error))
        {
            std::this_thread::sleep_for(PollPeriod);
            continue;
        }
        if (error)
            return false;
        sent += n;
    }
    return true;
}
