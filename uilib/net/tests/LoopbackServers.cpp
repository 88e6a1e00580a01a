/*
 * Plays the server side of an upload in a thread of its own while the test drives the client on
 * another. The FTP server takes one control connection and answers its commands in a loop, keeping
 * stored bytes in a map; the HTTP server takes one connection per prepared answer and keeps each
 * request. What the server threads collect is shared with the test under a mutex and handed out as
 * copies. Both destructors join the thread, so a test has to end its session, or make as many
 * connections as it gave answers, before the server goes out of scope.
 */
#include "uilib/net/tests/LoopbackServers.h"

#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

using loopback::ReadAll;
using loopback::ReadLine;
using loopback::Send;

// The thread is the last member declared, so the listeners, the mutex and the map exist before
// Serve uses them.
VTestFtpServer::VTestFtpServer(std::string user, std::string password)
    : user(std::move(user)), password(std::move(password)), thread([this] { Serve(); })
{
}

VTestFtpServer::~VTestFtpServer()
{
    thread.join();
}

std::map<std::string, std::string> VTestFtpServer::Files() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return files;
}

void VTestFtpServer::Serve()
{
    const int client = control.Accept();
    if (client < 0)
        return;
    Session(client);
    ::close(client);
}

void VTestFtpServer::Session(int client)
{
    Send(client, "220 test server\r\n");
    std::string folder = "/";
    bool userGiven = false;
    bool loggedIn = false;
    for (std::string line; ReadLine(client, line);)
    {
        const std::size_t blank = line.find(' ');
        const std::string command = line.substr(0, blank);
        // Without a blank, as in "QUIT", find gives npos, and npos + 1 would wrap to 0 and make
        // the whole line the argument.
        const std::string argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (command == "USER")
        {
            // A wrong user gets the same 331; the refusal comes only at PASS, which needs both to
            // match.
            userGiven = argument == user;
            Send(client, "331 password please\r\n");
        }
        else if (command == "PASS")
        {
            loggedIn = userGiven && argument == password;
            Send(client, loggedIn ? "230 logged in\r\n" : "530 login incorrect\r\n");
        }
        else if (!loggedIn)
            Send(client, "530 not logged in\r\n");
        else if (command == "CWD")
        {
            if (argument == "/" || argument == "/exports")
            {
                folder = argument;
                Send(client, "250 folder changed\r\n");
            }
            else
                Send(client, "550 no such folder\r\n");
        }
        else if (command == "TYPE")
            Send(client, "200 type set\r\n");
        else if (command == "PASV")
        {
            const unsigned short port = data.Port();
            // The port goes out as two bytes, high one first: 50000 becomes "195,80", as 195 * 256
            // + 80 = 50000.
            Send(client, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                             std::to_string(port % 256) + ")\r\n");
        }
        else if (command == "STOR")
        {
            // Refused before data.Accept, so the session waits for no data connection and the map
            // stays as it was.
            if (refuseStore)
            {
                Send(client, "553 not allowed\r\n");
                continue;
            }
            // The 150 follows the accept, so a client has to connect to the passive port without
            // waiting for that reply.
            const int transfer = data.Accept();
            Send(client, "150 sending\r\n");
            const std::string bytes = transfer >= 0 ? ReadAll(transfer) : std::string();
            if (transfer >= 0)
                ::close(transfer);
            {
                std::lock_guard<std::mutex> lock(mutex);
                // "a.xml" is kept as "a.xml" in "/" and as "exports/a.xml" in "/exports"; a second
                // store of the same name replaces the first.
                files[(folder == "/" ? "" : folder.substr(1) + "/") + argument] = bytes;
            }
            // Sent after the map is filled, so a client that has read the 226 finds its file in
            // Files.
            Send(client, "226 stored\r\n");
        }
        else if (command == "QUIT")
        {
            Send(client, "221 bye\r\n");
            return;
        }
        else
            Send(client, "502 not implemented\r\n");
    }
}

VTestHttpServer::VTestHttpServer(int status, std::string answer)
    : VTestHttpServer(std::vector<VHttpAnswer>{{status, std::move(answer), {}}})
{
}

VTestHttpServer::VTestHttpServer(std::vector<VHttpAnswer> answers)
    : answers(std::move(answers)), thread([this] { Serve(); })
{
}

VTestHttpServer::~VTestHttpServer()
{
    thread.join();
}

std::vector<VHttpRequest> VTestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

std::string VTestHttpServer::RequestLine() const
{
    // Requests takes the lock itself; the mutex is not recursive, so this must not be called with
    // it held.
    const auto all = Requests();
    return all.empty() ? std::string() : all.front().line;
}

std::string VTestHttpServer::ContentType() const
{
    const auto all = Requests();
    return all.empty() ? std::string() : all.front().contentType;
}

std::string VTestHttpServer::Body() const
{
    const auto all = Requests();
    return all.empty() ? std::string() : all.front().body;
}

void VTestHttpServer::Serve()
{
    for (std::size_t answered = 0; answered < answers.size(); ++answered)
    {
        const int client = listener.Accept();
        if (client < 0)
            return;
        Answer(client);
    }
}

void VTestHttpServer::Answer(int client)
{
    const VHttpRequest request = loopback::ReadHttpRequest(client);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Recorded before the reply goes out, so a test that has its answer also finds the
        // request.
        requests.push_back(request);
    }
    // Only this thread appends to requests, so it reads the size without the lock; the first
    // request makes it 1 and takes answers[0].
    const VHttpAnswer& answer = answers[requests.size() - 1];
    std::ostringstream reply;
    reply << "HTTP/1.1 " << answer.status << (answer.status < 400 ? " OK" : " Error")
          << "\r\nContent-Type: text/xml\r\n";
    if (!answer.location.empty())
        reply << "Location: " << answer.location << "\r\n";
    reply << "Content-Length: " << answer.body.size() << "\r\nConnection: close\r\n\r\n" << answer.body;
    Send(client, reply.str());
    ::shutdown(client, SHUT_WR);
    // Closing with unread input could reset the connection and cost the client the reply, so the
    // rest is read first.
    ReadAll(client);
    ::close(client);
}
