/*
 * Makes asynchronous socket operations look blocking by running each one through RunStep, which
 * drives the private I/O context until the handler fires or the limit passes. Connect chains a
 * name lookup and one connection attempt per endpoint, while Send, Read and ReadSome need the open
 * socket it leaves behind. A failed transfer closes the socket, so the caller must connect again
 * before the next exchange. Close does not touch lastError, which therefore still names the cause
 * afterwards.
 */
#include "calclib/joints/VTimedTcpClient.h"

#include <memory>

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

namespace
{
// The outcome of one step, shared with its handler: a step cut off at the limit may still complete later, in a run of
// a later step, and then writes here and nowhere else.
struct VStepState
{
    bool done = false;
    error_code result;
};
} // namespace

template <class Start> bool VTimedTcpClient::RunStep(Start start)
{
    const auto state = std::make_shared<VStepState>();
    // A context that ran out of work in the previous step stays stopped; without the restart
    // run_for would return at once and the step would count as timed out.
    context.restart();
    start(
        [state](const error_code& error, auto&&...)
        {
            state->done = true;
            state->result = error;
        });
    // Returns early once no work is left, so a quick step does not wait out the limit.
    context.run_for(limit);
    if (!state->done)
    {
        // Not waited for: a name lookup may hang in the system resolver long after the limit.
        resolver.cancel();
        error_code ignored;
        // Closing aborts the pending socket operation. Its handler is still queued and runs during
        // a later step.
        socket.close(ignored);
        lastError = asio::error::timed_out;
        return false;
    }
    lastError = state->result;
    return !state->result;
}

bool VTimedTcpClient::Connect(const std::string& host, const std::string& service)
{
    Close();
    // Held jointly with the handler, because a lookup that outlives its limit may still store its
    // results after Connect has returned.
    const auto endpoints = std::make_shared<tcp::resolver::results_type>();
    const bool resolved = RunStep(
        [&](auto handler)
        {
            resolver.async_resolve(
                host, service,
                [endpoints, handler](const error_code& error, tcp::resolver::results_type results) mutable
                {
                    *endpoints = std::move(results);
                    handler(error);
                });
        });
    if (!resolved)
        return false;
    for (const tcp::resolver::results_type::value_type& entry : *endpoints)
    {
        const tcp::endpoint endpoint = entry.endpoint();
        // Each attempt has a limit of its own: with 5000 ms, a lookup and three unreachable
        // endpoints can take 20 seconds together.
        if (RunStep([&](auto handler) { socket.async_connect(endpoint, handler); }))
            return true;
        // A failed attempt can leave the socket open; closing it lets the next endpoint, perhaps
        // of another address family, open a fresh one.
        Close();
    }
    return false;
}

bool VTimedTcpClient::Send(const void* bytes, std::size_t size)
{
    if (!socket.is_open())
    {
        lastError = asio::error::not_connected;
        return false;
    }
    if (RunStep([&](auto handler) { asio::async_write(socket, asio::buffer(bytes, size), handler); }))
        return true;
    Close();
    return false;
}

bool VTimedTcpClient::Read(void* bytes, std::size_t size)
{
    if (!socket.is_open())
    {
        lastError = asio::error::not_connected;
        return false;
    }
    if (RunStep([&](auto handler) { asio::async_read(socket, asio::buffer(bytes, size), handler); }))
        return true;
    // Part of the data may already have been consumed, so the position in the stream is unknown
    // and the connection cannot be used further.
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
                                       // An orderly close by the peer is passed on as success, so
                                       // that RunStep returns true and the end of the stream can
                                       // be told from a failure below.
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
