/*
 * Binds a loopback UDP socket on construction and hands out one datagram for each Receive call.
 */
#include "kesp/acquisition/tests/VTestUdpListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

VTestUdpListener::VTestUdpListener() : fd(::socket(AF_INET, SOCK_DGRAM, 0))
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // After the bind, getsockname overwrites address with the port the system chose, in network
    // byte order.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("the UDP listener of the test could not be bound");
    port = ntohs(address.sin_port);
}

VTestUdpListener::~VTestUdpListener()
{
    ::close(fd);
}

std::optional<std::vector<std::uint8_t>> VTestUdpListener::Receive(std::chrono::milliseconds limit)
{
    pollfd wait{fd, POLLIN, 0};
    // Zero means the time ran out and -1 an error; both give no datagram.
    if (::poll(&wait, 1, static_cast<int>(limit.count())) != 1)
        return std::nullopt;
    // Larger than any IPv4 UDP payload, so recv cuts nothing off.
    std::vector<std::uint8_t> bytes(65536);
    const ssize_t n = ::recv(fd, bytes.data(), bytes.size(), 0);
    // An empty datagram has n = 0 and is returned as an empty vector, not as none.
    if (n < 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(n));
    return bytes;
}
