#include "calclib/joints/VTimedTcpClient.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

VTimedTcpClient::VTimedTcpClient(std::chrono::milliseconds limit) : resolver(context), socket(context), limit(limit) {}

VTimedTcpClient::~VTimedTcpClient()
{
    Close();
}

template <class Start> bool VTimedTcpClient::RunStep(Start start)
{
    bool done = false;
    error_code result;
    context.restart();
    start(
        [&](const error_code& error, auto&&...)
        {
            done = true;
            result = error;
        });
    context.run_for(limit);
    if (!done)
    {
        // The cut-off step still owes its handler a call: let it run (with "aborted") before the context is reused.
        resolver.cancel();
        error_code ignored;
        socket.close(ignored);
        context.restart();
        context.run();
        return false;
    }
    return !result;
}

bool VTimedTcpClient::Connect(const std::string& host, const std::string& service)
{
    Close();
    tcp::resolver::results_type endpoints;
    const bool resolved = RunStep(
        [&](auto handler)
        {
            resolver.async_resolve(host, service,
                                   [&, handler](const error_code& error, tcp::resolver::results_type results) mutable
                                   {
                                       endpoints = std::move(results);
                                       handler(error);
                                   });
        });
    if (!resolved)
        return false;
    for (const tcp::endpoint& endpoint : endpoints)
    {
        if (RunStep([&](auto handler) { socket.async_connect(endpoint, handler); }))
            return true;
        Close();
    }
    return false;
}

bool VTimedTcpClient::Send(const void* bytes, std::size_t size)
{
    if (!socket.is_open())
        return false;
    if (RunStep([&](auto handler) { asio::async_write(socket, asio::buffer(bytes, size), handler); }))
        return true;
    Close();
    return false;
}

bool VTimedTcpClient::Read(void* bytes, std::size_t size)
{
    if (!socket.is_open())
        return false;
    if (RunStep([&](auto handler) { asio::async_read(socket, asio::buffer(bytes, size), handler); }))
        return true;
    Close();
    return false;
}

std::optional<std::size_t> VTimedTcpClient::ReadSome(void* bytes, std::size_t size)
{
    if (!socket.is_open())
        return std::nullopt;
    std::size_t count = 0;
    error_code failure;
    const bool done = RunStep(
        [&](auto handler)
        {
            socket.async_read_some(asio::buffer(bytes, size),
                                   [&, handler](const error_code& error, std::size_t read) mutable
                                   {
                                       count = read;
                                       failure = error;
                                       handler(error == asio::error::eof ? error_code() : error);
                                   });
        });
    if (done && failure == asio::error::eof)
    {
        Close();
        return 0;
    }
    if (done)
        return count;
    Close();
    return std::nullopt;
}

void VTimedTcpClient::Close()
{
    if (!socket.is_open())
        return;
    error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}
