#pragma once

// Small servers on 127.0.0.1 for the upload tests: each listens on a port of its own and serves the
// connections of one test in a thread.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
struct VHttpRequest
{
    std::string line;
    std::string contentType;
    std::string body;
};

enum class VHttpTransport
{
    Plain,
    // TLS with a certificate for 127.0.0.1 made by the server and signed by itself.
    Tls,
};

// An HTTP server that answers one request per connection, the answers in turn, and keeps what it received.
class VTestHttpServer
{
public:
    VTestHttpServer(int status, std::string answer);
    explicit VTestHttpServer(std::vector<VHttpAnswer> answers, VHttpTransport transport = VHttpTransport::Plain);
    ~VTestHttpServer();

    unsigned short Port() const { return listener.Port(); }
    // The first request.
    std::string RequestLine() const;
    std::string ContentType() const;
    std::string Body() const;
    std::vector<VHttpRequest> Requests() const;
    // Waits until every answer was given, or no more connection came within a few seconds.
    void WaitUntilServed();
    // TLS: the connections that opened with something other than a TLS handshake, and those whose handshake
    // the client broke off (final once served).
    int ClearTextConnections() const;
    int FailedHandshakes() const;
    // TLS: the server's certificate as a PEM file, for the client to trust.
    const std::string& CertificateFile() const { return certificateFile; }

private:
    void Serve();
    void Answer(int client);

    std::vector<VHttpAnswer> answers;
    VHttpTransport transport;
    std::shared_ptr<void> tls;
    std::string certificateFile;
    VLoopbackListener listener;
    mutable std::mutex mutex;
    std::vector<VHttpRequest> requests;
    int clearText = 0;
    int failedHandshakes = 0;
    std::thread thread;
};
