#pragma once

// A blocking TCP client whose every step (resolving, connecting, sending, reading) ends within a time limit: the
// step is started asynchronously and the client's own I/O context runs until the step completes or the limit has
// passed. A step that did not complete in time is cancelled and the connection closed, so a peer that accepts and
// never answers holds the caller up for one limit at most.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

class VTimedTcpClient
{
public:
    explicit VTimedTcpClient(std::chrono::milliseconds limit);
    // Shuts the connection down both ways and closes it.
    ~VTimedTcpClient();
    VTimedTcpClient(const VTimedTcpClient&) = delete;
    VTimedTcpClient& operator=(const VTimedTcpClient&) = delete;

    // Resolves the host and service and tries the endpoints in turn, each within the limit; false, and closed,
    // when none can be reached.
    bool Connect(const std::string& host, const std::string& service);
    bool IsOpen() const { return socket.is_open(); }
    // All bytes within the limit; false, and closed, otherwise.
    bool Send(const void* bytes, std::size_t size);
    // Exactly size bytes within the limit; false, and closed, otherwise (also when the peer closes first).
    bool Read(void* bytes, std::size_t size);
    // What arrives first, at most size bytes, within the limit: the count read, 0 when the peer has closed the
    // connection (then closed here too); nothing, and closed, when it failed or the limit passed.
    std::optional<std::size_t> ReadSome(void* bytes, std::size_t size);
    void Close();
    // Why the last step failed: the system's error, or timed_out when the limit passed first.
    const boost::system::error_code& LastError() const { return lastError; }

private:
    // Runs one started step to its end or to the limit; false when it failed or was cut off.
    template <class Start> bool RunStep(Start start);

    boost::asio::io_context context;
    boost::asio::ip::tcp::resolver resolver;
    boost::asio::ip::tcp::socket socket;
    std::chrono::milliseconds limit;
    boost::system::error_code lastError;
};
