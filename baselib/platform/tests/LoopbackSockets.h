#pragma once

// What the small servers of the tests on 127.0.0.1 share: a listening socket on a free port chosen by the system,
// and line, whole and exact reads and a whole send on a connected socket. Every read waits at most waitMs for its
// next bytes, so a client that stops talking ends the read instead of hanging the test.

#include <cstddef>
#include <string>

class VLoopbackListener
{
public:
    VLoopbackListener();
    ~VLoopbackListener();
    VLoopbackListener(const VLoopbackListener&) = delete;
    VLoopbackListener& operator=(const VLoopbackListener&) = delete;

    unsigned short Port() const { return port; }
    // The next connection, or -1 when none came within the time.
    int Accept(int milliseconds = 5000) const;

private:
    int socket = -1;
    unsigned short port = 0;
};

// One HTTP request as a test server reads it: the request line, the content type and the body of its length.
struct VHttpRequest
{
    std::string line;
    std::string contentType;
    std::string body;
};

namespace loopback
{
constexpr int WaitMs = 5000;

// A line without its CR LF; false when the connection ended or went silent first.
bool ReadLine(int fd, std::string& line, int waitMs = WaitMs);
// Everything until the peer closes or goes silent.
std::string ReadAll(int fd, int waitMs = WaitMs);
// Up to length bytes; fewer when the connection ended or went silent first.
std::string ReadExactly(int fd, std::size_t length, int waitMs = WaitMs);
// The request line, the headers up to the empty line (Content-Length and Content-Type kept) and the body.
VHttpRequest ReadHttpRequest(int fd, int waitMs = WaitMs);
// The whole text, or as much as the peer took before it closed.
void Send(int fd, const std::string& text);
} // namespace loopback
