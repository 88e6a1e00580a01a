#pragma once

// A small FTP server on 127.0.0.1 (a free port chosen by the system) for the upload tests: it serves the
// connections of one test, one after the other, in a thread of its own until it is destroyed, and keeps what
// arrived.

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "baselib/platform/tests/LoopbackSockets.h"

// An FTP server of one account: USER, PASS, CWD into the folders it knows, TYPE, PASV, STOR and QUIT. Its passive
// reply names the address passiveHost (another loopback address than the one it listens on shows a client that
// connects where the server says). Stored files are kept under "folder/name".
class VTestFtpServer
{
public:
    VTestFtpServer(std::string user, std::string password, std::set<std::string> folders,
                   std::string passiveHost = "127,0,0,1");
    ~VTestFtpServer();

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
