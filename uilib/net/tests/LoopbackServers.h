#pragma once

// Small servers on 127.0.0.1 for the upload tests: each listens on a port of its own and serves the
// connections of one test in a thread.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "baselib/platform/tests/LoopbackSockets.h"

// An FTP server of one user: USER, PASS, CWD into the folders it knows, TYPE, PASV, STOR and QUIT. Stored
// files are kept by "folder/name".
class VTestFtpServer
{
public:
    VTestFtpServer(std::string user, std::string password);
    ~VTestFtpServer();

    unsigned short Port() const { return control.Port(); }
    std::map<std::string, std::string> Files() const;
    // Refuse STOR ("553") to show an upload the server did not take.
    void RefuseStore() { refuseStore = true; }

private:
    void Serve();
    void Session(int client);

    std::string user;
    std::string password;
    VLoopbackListener control;
    VLoopbackListener data;
    mutable std::mutex mutex;
    std::map<std::string, std::string> files;
    std::atomic<bool> refuseStore{false};
    std::thread thread;
};

// One answer of the HTTP server: a status, a body and, for a redirect, the new address.
struct VHttpAnswer
{
    int status = 200;
    std::string body;
    std::string location;
};

// What the HTTP server received on one connection.
// An HTTP server that answers one request per connection, the answers in turn, and keeps what it received.
class VTestHttpServer
{
public:
    VTestHttpServer(int status, std::string answer);
    explicit VTestHttpServer(std::vector<VHttpAnswer> answers);
    ~VTestHttpServer();

    unsigned short Port() const { return listener.Port(); }
    // The first request.
    std::string RequestLine() const;
    std::string ContentType() const;
    std::string Body() const;
    std::vector<VHttpRequest> Requests() const;

private:
    void Serve();
    void Answer(int client);

    std::vector<VHttpAnswer> answers;
    VLoopbackListener listener;
    mutable std::mutex mutex;
    std::vector<VHttpRequest> requests;
    std::thread thread;
};
