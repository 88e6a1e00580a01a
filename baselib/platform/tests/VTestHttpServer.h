#pragma once

// A small HTTP server on 127.0.0.1 (a free port chosen by the system) for the upload tests: it answers one request
// per connection with the next of its answers (the last one again when they run out), serves the connections of one
// test in a thread of its own until it is destroyed, and keeps the requests it received.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "baselib/platform/tests/LoopbackSockets.h"

// One answer: a status, an XML body and, for a redirect, the new address.
struct VHttpAnswer
{
    int status = 200;
    std::string body;
    std::string location;
};

class VTestHttpServer
{
public:
    VTestHttpServer(int status, std::string body);
    explicit VTestHttpServer(std::vector<VHttpAnswer> answers);
    ~VTestHttpServer();

    unsigned short Port() const { return listener.Port(); }
    std::vector<VHttpRequest> Requests() const;
    // Of the first request.
    std::string RequestLine() const;
    std::string ContentType() const;
    std::string Body() const;

private:
    void Serve();
    void Answer(int client, const VHttpAnswer& answer);

    std::vector<VHttpAnswer> answers;
    VLoopbackListener listener;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<VHttpRequest> requests;
    std::thread thread;
};
