#pragma once

// The measuring computer of the tests: a TCP server on loopback (a free port chosen by the system) that streams
// measurement frames to one client at a time at a chosen pace. Each connection follows the next session plan: it
// sends that many frames of the stream, then, when asked, the first bytes of the next frame, and closes. The
// stream goes on where it stopped: a frame cut short is sent whole on the next connection. After the last plan
// every connection sends the rest of the stream and stays open. Stray bytes can be sent before chosen frames. The
// stream may be held after a number of frames, as when the car stands, and let go on later. A long stream is made
// frame by frame as it is sent, so that it is never held whole.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include "baselib/threads/tests/VTestThread.h"
#include "kesp/acquisition/tests/VTestFrames.h"

struct VSessionPlan
{
    std::size_t frames = 0;
    // Bytes of the next frame sent before the close; 0 for none.
    std::size_t partialBytes = 0;
};

class VTestMeasuringComputer
{
public:
    // framesPerSecond 0: as fast as the client reads. strays: bytes sent before the frame of the stream index.
    VTestMeasuringComputer(std::vector<VFrameBytes> stream, std::vector<VSessionPlan> plans, double framesPerSecond,
                           std::map<std::size_t, std::vector<std::uint8_t>> strays = {});
    // A stream of the count whose frame i is made by the function when it is sent, in order, on the server's thread.
    using VFrameMaker = std::function<VFrameBytes(std::size_t)>;
    VTestMeasuringComputer(std::size_t count, VFrameMaker frame, double framesPerSecond);
    ~VTestMeasuringComputer();
    VTestMeasuringComputer(const VTestMeasuringComputer&) = delete;
    VTestMeasuringComputer& operator=(const VTestMeasuringComputer&) = delete;

    unsigned short Port() const { return port; }
    // Connections accepted so far, and whole frames sent.
    std::size_t Connections() const { return connections.load(); }
    std::size_t FramesSent() const { return sent.load(); }
    // No frame beyond the first of the count is sent until a later call allows more.
    void Allow(std::size_t frames) { allowed = frames; }

private:
    // Takes the port the system chose and starts serving.
    void Listen();
    void Serve();
    // Sends one connection's share; false when the server stops. A client that goes ends the share.
    bool Session(boost::asio::ip::tcp::socket& socket, const VSessionPlan& plan);
    // False when the server stops or the client went.
    bool Send(boost::asio::ip::tcp::socket& socket, const std::uint8_t* bytes, std::size_t size);

    std::size_t count;
    VFrameMaker frameAt;
    std::vector<VSessionPlan> plans;
    double framesPerSecond;
    std::map<std::size_t, std::vector<std::uint8_t>> strays;
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor acceptor;
    unsigned short port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<std::size_t> connections{0};
    std::atomic<std::size_t> sent{0};
    std::atomic<std::size_t> allowed{std::numeric_limits<std::size_t>::max()};
    VTestThread thread;
};
