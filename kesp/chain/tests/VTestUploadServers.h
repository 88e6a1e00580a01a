#pragma once

// The incident service of the upload tests: a small HTTP server and a small FTP server on 127.0.0.1 (a free port
// chosen by the system), each serving the connections of one test, one after the other, in a thread of its own
// until it is destroyed. They keep what arrived.

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "baselib/platform/tests/LoopbackSockets.h"

// Answers each connection's request with the next of its replies (the last one again when they run out): a whole
// reply, headers included, as it goes on the wire; then closes the connection.
class VTestWebService
{
public:
    explicit VTestWebService(std::vector<std::string> replies);
    ~VTestWebService();

    unsigned short Port() const { return listener.Port(); }
    std::vector<VHttpRequest> Requests() const;

    // A reply of status 200 with the body.
    static std::string Ok(const std::string& body);

private:
    void Serve();
    void Answer(int client, const std::string& reply);

    std::vector<std::string> replies;
    VLoopbackListener listener;
    std::atomic<bool> stopping{false};
    mutable std::mutex mutex;
    std::vector<VHttpRequest> requests;
    std::thread thread;
};

// An FTP server of one account: USER, PASS, CWD into the folders it knows, TYPE, PASV, STOR and QUIT. Its passive
// reply names the address passiveHost (another loopback address than the one it listens on shows a client that
// connects where the server says). Stored files are kept under "folder/name".
class VTestFtpService
{
public:
    VTestFtpService(std::string user, std::string password, std::set<std::string> folders,
                    std::string passiveHost = "127,0,0,1");
    ~VTestFtpService();

    unsigned short Port() const { return control.Port(); }
    std::map<std::string, std::string> Files() const;
    std::vector<std::string> Commands() const;
    // STOR is refused ("553").
    void RefuseStore() { refuseStore = true; }

private:
    void Serve();
    void Session(int client);

    std::string user;
    std::string password;
    std::set<std::string> folders;
    std::string passiveHost;
    VLoopbackListener control;
    VLoopbackListener data;
    std::atomic<bool> stopping{false};
    std::atomic<bool> refuseStore{false};
    mutable std::mutex mutex;
    std::map<std::string, std::string> files;
    std::vector<std::string> commands;
    std::thread thread;
};
