/*
 * Streams measurement frames from a background thread to one TCP client at a time. Both
 * constructors end in Listen, which starts the thread in Serve; Serve accepts a client, picks its
 * plan and gives the socket to Session, which writes through Send. The index of the next frame,
 * sent, outlives each connection, so a new session goes on where the last one stopped. The accept,
 * the hold and the writes poll instead of blocking, so that they notice the stopping flag that the
 * destructor sets before it joins the thread.
 */
#include "kesp/acquisition/tests/VTestMeasuringComputer.h"

#include <chrono>
#include <memory>

#include <boost/asio/ip/address_v4.hpp>

namespace asio = boost::asio;
using asio::ip::tcp;

namespace
{
// The server looks for a stop this often while it waits for a client or for room in the socket.
constexpr auto PollPeriod = std::chrono::milliseconds(1);
} // namespace

// The frames sit behind a shared pointer, so copying the function object copies no frames.
VTestMeasuringComputer::VTestMeasuringComputer(std::vector<VFrameBytes> stream, std::vector<VSessionPlan> plans,
                                               double framesPerSecond,
                                               std::map<std::size_t, std::vector<std::uint8_t>> strays)
    : count(stream.size()),
      frameAt([frames = std::make_shared<const std::vector<VFrameBytes>>(std::move(stream))](std::size_t i)
              { return (*frames)[i]; }),
      plans(std::move(plans)), framesPerSecond(framesPerSecond), strays(std::move(strays)),
      acceptor(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
{
    Listen();
}

// With no plans, the first connection already counts as the last: it gets the whole stream and
// stays open.
VTestMeasuringComputer::VTestMeasuringComputer(std::size_t count, VFrameMaker frame, double framesPerSecond)
    : count(count), frameAt(std::move(frame)), framesPerSecond(framesPerSecond),
      acceptor(context, tcp::endpoint(asio::ip::address_v4::loopback(), 0))
{
    Listen();
}

void VTestMeasuringComputer::Listen()
{
    // The acceptor was bound to port 0, so the real number is known only from its endpoint. It is
    // stored before the thread starts.
    port = acceptor.local_endpoint().port();
    acceptor.non_blocking(true);
    thread = VTestThread([this] { Serve(); });
}

VTestMeasuringComputer::~VTestMeasuringComputer()
{
    stopping = true;
    thread.Join();
}

void VTestMeasuringComputer::Serve()
{
    std::size_t planIndex = 0;
    while (!stopping)
    {
        tcp::socket socket(context);
        boost::system::error_code error;
        acceptor.accept(socket, error);
        if (error == asio::error::would_block || error == asio::error::try_again)
        {
            std::this_thread::sleep_for(PollPeriod);
            continue;
        }
        if (error)
            return;
        ++connections;
        socket.non_blocking(true);
        socket.set_option(tcp::no_delay(true));
        // With two plans, the first two connections use them and the third gets an unlimited one,
        // which ends at count.
        const bool last = planIndex >= plans.size();
        const VSessionPlan plan = last ? VSessionPlan{std::numeric_limits<std::size_t>::max(), 0} : plans[planIndex++];
        if (!Session(socket, plan))
            return;
        if (last)
        {
            // The stream is out: the connection stays open until the server stops.
            while (!stopping)
                std::this_thread::sleep_for(PollPeriod);
            return;
        }
        socket.close(error);
    }
}

bool VTestMeasuringComputer::Session(tcp::socket& socket, const VSessionPlan& plan)
{
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t n = 0; n < plan.frames && sent < count; ++n)
    {
        // The limit counts frames of the whole stream: after Allow(3) the frames 0 to 2 go out and
        // the session waits here with sent at 3.
        while (sent >= allowed)
        {
            if (stopping)
                return false;
            std::this_thread::sleep_for(PollPeriod);
        }
        if (framesPerSecond > 0)
        {
            // Due times count from the session's start, not from the previous frame, so delays do
            // not add up: at 100 frames a second, frame 50 of the session is due after 0.5 s.
            const auto due = start + std::chrono::duration<double>(static_cast<double>(n) / framesPerSecond);
            std::this_thread::sleep_until(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(due));
        }
        if (const auto stray = strays.find(sent); stray != strays.end())
            if (!Send(socket, stray->second.data(), stray->second.size()))
                return !stopping;
        const VFrameBytes frame = frameAt(sent);
        // A client that went gives true here, so that Serve carries on; only a stop gives false.
        if (!Send(socket, frame.data(), frame.size()))
            return !stopping;
        // Counted only after the whole frame is written, so a frame that failed is sent again from
        // its first byte.
        ++sent;
    }
    // sent stays unchanged here, which makes the next connection repeat this frame whole.
    if (plan.partialBytes > 0 && sent < count)
        Send(socket, frameAt(sent).data(), plan.partialBytes);
    return !stopping;
}

bool VTestMeasuringComputer::Send(tcp::socket& socket, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0)
    {
        if (stopping)
            return false;
        boost::system::error_code error;
        const std::size_t written = socket.write_some(asio::buffer(bytes, size), error);
        if (error == asio::error::would_block || error == asio::error::try_again)
        {
            std::this_thread::sleep_for(PollPeriod);
            continue;
        }
        if (error)
            return false;
        // The socket may take only part of the bytes, so the loop goes on with the rest.
        bytes += written;
        size -= written;
    }
    return true;
}
