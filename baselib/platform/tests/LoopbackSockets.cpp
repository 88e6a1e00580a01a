/*
 * Each accept and recv waits behind a poll with a time limit. The listener lets the system choose
 * its port and tells it to the test, which passes the accepted descriptors to the free functions;
 * these keep no state between calls and leave closing to the caller. An HTTP request is read as
 * lines up to the empty one, then as a body of the announced length.
 */
#include "baselib/platform/tests/LoopbackSockets.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace
{
bool Readable(int fd, int waitMs)
{
    // A peer's close also counts as readable: the recv that follows then returns 0 and ends its
    // loop without waiting out the time.
    pollfd wait{fd, POLLIN, 0};
    return ::poll(&wait, 1, waitMs) == 1;
}
} // namespace

VLoopbackListener::VLoopbackListener()
{
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 from the zeroed address, which makes bind pick a free one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, 8) != 0)
    {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        if (socket >= 0)
            ::close(socket);
        throw std::runtime_error("no loopback port for the test server");
    }
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
}

VLoopbackListener::~VLoopbackListener()
{
    ::close(socket);
}

int VLoopbackListener::Accept(int milliseconds) const
{
    if (!Readable(socket, milliseconds))
        return -1;
    return ::accept(socket, nullptr, nullptr);
}

namespace loopback
{
bool ReadLine(int fd, std::string& line, int waitMs)
{
    line.clear();
    char c = 0;
    // One byte per recv takes nothing past the newline, so a body after the headers is still in
    // the socket for ReadExactly.
    while (Readable(fd, waitMs) && ::recv(fd, &c, 1, 0) == 1)
    {
        if (c == '\n')
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line += c;
    }
    return false;
}

std::string ReadAll(int fd, int waitMs)
{
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    while (Readable(fd, waitMs) && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

std::string ReadExactly(int fd, std::size_t length, int waitMs)
{
    std::string bytes;
    char buffer[4096];
    ssize_t n = 0;
    // The cap keeps later bytes unread: for a length of 5000 the first recv asks for 4096, and if
    // it fills, the next for 904. A length of 0 returns at once.
    while (bytes.size() < length && Readable(fd, waitMs) &&
           (n = ::recv(fd, buffer, std::min(sizeof buffer, length - bytes.size()), 0)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}

VHttpRequest ReadHttpRequest(int fd, int waitMs)
{
    VHttpRequest request;
    std::size_t length = 0;
    ReadLine(fd, request.line, waitMs);
    for (std::string line; ReadLine(fd, line, waitMs) && !line.empty();)
    {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t start = line.find_first_not_of(' ', colon + 1);
        const std::string value = start == std::string::npos ? std::string() : line.substr(start);
        if (name == "content-length")
            length = std::stoul(value);
        else if (name == "content-type")
            request.contentType = value;
    }
    request.body = ReadExactly(fd, length, waitMs);
    return request;
}

void Send(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size())
    {
        // send may take only part of the text, hence the loop; MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}
} // namespace loopback
