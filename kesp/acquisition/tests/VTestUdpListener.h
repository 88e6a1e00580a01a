#pragma once

// A UDP listener of the tests on loopback: bound to 127.0.0.1 at a free port the system chooses, it takes the
// datagrams one by one, each wait with a time limit.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

class VTestUdpListener
{
public:
    VTestUdpListener();
    ~VTestUdpListener();
    VTestUdpListener(const VTestUdpListener&) = delete;
    VTestUdpListener& operator=(const VTestUdpListener&) = delete;

    std::uint16_t GetPort() const { return port; }
    // The next datagram, or none when none came within the limit.
    std::optional<std::vector<std::uint8_t>> Receive(std::chrono::milliseconds limit = std::chrono::seconds(5));

private:
    int fd = -1;
    std::uint16_t port = 0;
};
