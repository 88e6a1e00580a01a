/*
 * Plays the server side of FTP uploads for a test. The thread started by the constructor takes one
 * control connection at a time and runs its whole dialogue in Session, with stored bytes arriving
 * over the second listener. The received commands and files are shared with the test's thread
 * under one mutex, and two atomic flags carry the test's wishes the other way.
 */
#include "baselib/platform/tests/VTestFtpServer.h"

#include <unistd.h>

using loopback::ReadAll;
using loopback::ReadLine;
using loopback::Send;
using loopback::WaitMs;

// The thread is the last member declared, so the listeners, flags and mutex that Serve uses exist
// before it starts.
VTestFtpServer::VTestFtpServer(std::string user, std::string password, std::set<std::string> folders,
                               std::string passiveHost)
    : user(std::move(user)), password(std::move(password)), folders(std::move(folders)),
      passiveHost(std::move(passiveHost)), thread([this] { Serve(); })
{
}

VTestFtpServer::~VTestFtpServer()
{
    // The flag must be set before the join, or Serve would never leave its loop. A session in
    // progress is finished first, because only Serve looks at the flag.
    stopping = true;
    thread.join();
}

std::map<std::string, std::string> VTestFtpServer::Files() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return files;
}

std::vector<std::string> VTestFtpServer::Commands() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return commands;
}

void VTestFtpServer::Serve()
{
    while (!stopping)
    {
        const int client = control.Accept(50);
        if (client < 0)
            continue;
        Session(client);
        ::close(client);
    }
}

void VTestFtpServer::Session(int client)
{
    Send(client, "220 test server\r\n");
    std::string folder = "/";
    bool userGiven = false;
    bool loggedIn = false;
    for (std::string line; ReadLine(client, line);)
    {
        {
            // Recorded before the reply, so a client that has its answer finds the command in
            // Commands(), refused ones included.
            std::lock_guard<std::mutex> lock(mutex);
            commands.push_back(line);
        }
        const std::size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        const std::string argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (command == "USER")
        {
            // A wrong name gets the same 331 and shows only at PASS.
            userGiven = argument == user;
            Send(client, "331 password please\r\n");
        }
        else if (command == "PASS")
        {
            loggedIn = userGiven && argument == password;
            Send(client, loggedIn ? "230 logged in\r\n" : "530 login incorrect\r\n");
        }
        else if (command == "QUIT")
        {
            Send(client, "221 bye\r\n");
            return;
        }
        else if (!loggedIn)
            Send(client, "530 not logged in\r\n");
        else if (command == "CWD")
        {
            const bool known = folders.count(argument) != 0;
            if (known)
                folder = argument;
            Send(client, known ? "250 folder changed\r\n" : "550 no such folder\r\n");
        }
        else if (command == "TYPE")
            Send(client, "200 type set\r\n");
        else if (command == "PASV")
            Send(client, "227 Entering Passive Mode (" + passiveHost + "," + std::to_string(data.Port() / 256) + "," +
                             std::to_string(data.Port() % 256) + ")\r\n");
        else if (command == "STOR")
        {
            if (refuseStore)
            {
                Send(client, "553 not allowed\r\n");
                continue;
            }
            const int transfer = data.Accept(WaitMs);
            if (transfer < 0)
            {
                Send(client, "425 no data connection\r\n");
                continue;
            }
            // Sent before the bytes are read, since a client may wait for it before sending.
            Send(client, "150 sending\r\n");
            const std::string bytes = ReadAll(transfer);
            ::close(transfer);
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The leading slash is dropped: "a.txt" in "/docs" is kept as "docs/a.txt", in "/"
                // as "a.txt". A second upload of the same name replaces the first.
                files[(folder == "/" ? std::string() : folder.substr(1) + "/") + argument] = bytes;
            }
            Send(client, "226 stored\r\n");
        }
        else
            Send(client, "502 not implemented\r\n");
    }
}
