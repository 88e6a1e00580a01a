#pragma once

// A Firebird 2.1 server on 127.0.0.1 (a free port chosen by the system) in front of the test server, for the
// notices of an obsolete server: its service manager answers the server version "LI-V2.1.7.18553 Firebird 2.1"
// (the attachment, the start and the detachment granted whatever the account), and a database attachment is
// passed on to the test server byte for byte, so that the database works as on the test server. Every
// connection is served in a thread of its own until the server is destroyed.

#include "baselib/platform/tests/LoopbackSockets.h"
#include "baselib/threads/tests/VTestThread.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class VFirebird21Server
{
public:
    // testServer: the server of the test settings, "host" or "host/port" (3050 when no port is given).
    explicit VFirebird21Server(const std::string& testServer);
    ~VFirebird21Server();
    VFirebird21Server(const VFirebird21Server&) = delete;
    VFirebird21Server& operator=(const VFirebird21Server&) = delete;

    // "127.0.0.1/PORT", the server part of a connection string.
    std::string Address() const;

private:
    void Serve();
    void ServeConnection(int client);
    void AnswerServiceManager(int client);
    void PassOn(int client, const std::string& received);

    const std::string testServer;
    VLoopbackListener listener;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<VTestThread> connections;
    VTestThread thread;
};
