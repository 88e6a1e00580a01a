#pragma once

// Small servers on 127.0.0.1 for the upload tests: each listens on a port of its own and serves the
// connections of one test in a thread.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

class VLoopbackListener
{
public:
    VLoopbackListener();
    ~VLoopbackListener();
    VLoopbackListener(const VLoopbackListener&) = delete;
    VLoopbackListener& operator=(const VLoopbackListener&) = delete;

    unsigned short Port() const { return port; }
    // The next connection, or -1 when none came within a few seconds.
    int Accept() const;

private:
    int socket = -1;
    unsigned short port = 0;
};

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

// An HTTP server that answers one request with a fixed status and body and keeps what it received.
class VTestHttpServer
{
public:
    VTestHttpServer(int status, std::string answer);
    ~VTestHttpServer();

    unsigned short Port() const { return listener.Port(); }
    std::string RequestLine() const;
    std::string ContentType() const;
    std::string Body() const;

private:
    void Serve();

    int status;
    std::string answer;
    VLoopbackListener listener;
    mutable std::mutex mutex;
    std::string requestLine;
    std::string contentType;
    std::string body;
    std::thread thread;
};
