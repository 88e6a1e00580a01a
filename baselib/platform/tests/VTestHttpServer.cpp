/*
 * Answers HTTP requests with prepared replies and records what was asked. The constructor starts a
 * thread that accepts a connection, reads its request, stores it under the mutex and replies,
 * while the test reads copies of the stored requests.
 */
#include "baselib/platform/tests/VTestHttpServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

VTestHttpServer::VTestHttpServer(int status, std::string body)
    : VTestHttpServer(std::vector<VHttpAnswer>{{status, std::move(body), {}}})
{
}

VTestHttpServer::VTestHttpServer(std::vector<VHttpAnswer> answers)
    : answers(std::move(answers)), thread([this] { Serve(); })
{
}

VTestHttpServer::~VTestHttpServer()
{
    // Serve sees the flag between connections, so the join waits for an answer in progress.
    stopping = true;
    thread.join();
}

std::vector<VHttpRequest> VTestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

std::string VTestHttpServer::RequestLine() const
{
    // Requests() takes the lock itself, so it must not be held here. No request yet gives an empty
    // string.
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
    for (std::size_t served = 0; !stopping;)
    {
        const int client = listener.Accept(50);
        if (client < 0)
            continue;
        // With two answers the third connection has served = 2 and gets index min(2, 1) = 1. An
        // empty list gives a 200 without a body.
        Answer(client, answers.empty() ? VHttpAnswer{} : answers[std::min(served, answers.size() - 1)]);
        ++served;
        ::close(client);
    }
}

void VTestHttpServer::Answer(int client, const VHttpAnswer& answer)
{
    const VHttpRequest request = loopback::ReadHttpRequest(client);
    {
        // Stored before the reply goes out, so a client that has its reply finds its request in
        // Requests().
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }
    std::ostringstream reply;
    reply << "HTTP/1.1 " << answer.status << (answer.status < 400 ? " OK" : " Error")
          << "\r\nContent-Type: text/xml\r\n";
    if (!answer.location.empty())
        reply << "Location: " << answer.location << "\r\n";
    reply << "Content-Length: " << answer.body.size() << "\r\nConnection: close\r\n\r\n" << answer.body;
    loopback::Send(client, reply.str());
    // Wait for the client to close first, so that the reply is never cut by a reset.
    ::shutdown(client, SHUT_WR);
    loopback::ReadAll(client);
}
