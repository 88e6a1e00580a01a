#pragma once

// A picture, PPR or AVIKON server of the tests: a TCP server on loopback (a free port chosen by the system) that
// takes one client at a time, reads its requests (of a fixed size, or starting with their own 32-bit little-endian
// length) and answers each as the test's answer function says: the bytes to send (a well-formed reply, a wrong
// length, a short picture) or nothing at all while the connection stays open.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "baselib/threads/tests/VTestThread.h"

using VBytes = std::vector<std::uint8_t>;

struct VTestReply
{
    VBytes bytes;
    // Sends nothing and keeps the connection open until the server stops.
    bool silent = false;
    // Closes the connection after the bytes.
    bool close = false;
};

// A length-prefixed reply of the data; the length announced may differ from the data's.
VTestReply LengthPrefixed(const VBytes& data, std::uint32_t announced);
VTestReply LengthPrefixed(const VBytes& data);
// 32-bit little-endian values as reply data.
VBytes ValueBytes(const std::vector<float>& values);
VBytes ValueBytes(const std::vector<std::int32_t>& values);

class VTestReplyServer
{
public:
    using Answer = std::function<VTestReply(const VBytes& request)>;

    // A request size of SelfCountedRequests: each request starts with its length, the length field included.
    static constexpr std::size_t SelfCountedRequests = 0;
    VTestReplyServer(std::size_t requestSize, Answer answer);
    ~VTestReplyServer();
    VTestReplyServer(const VTestReplyServer&) = delete;
    VTestReplyServer& operator=(const VTestReplyServer&) = delete;

    unsigned short Port() const { return port; }
    // Every request read so far, in order.
    std::vector<VBytes> Requests() const;

private:
    void Serve();
    // False when the server stops or the client went.
    bool ReadRequest(boost::asio::ip::tcp::socket& socket, VBytes& request);
    // Exactly count more bytes onto the request.
    bool ReadBytes(boost::asio::ip::tcp::socket& socket, VBytes& request, std::size_t count);
    bool Send(boost::asio::ip::tcp::socket& socket, const VBytes& bytes);

    std::size_t requestSize;
    Answer answer;
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor;
    unsigned short port = 0;
    std::atomic<bool> stopping{false};
    mutable std::mutex requestsMutex;
    std::vector<VBytes> requests;
    VTestThread thread;
};
