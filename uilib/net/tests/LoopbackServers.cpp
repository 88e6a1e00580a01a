#include "uilib/net/tests/LoopbackServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace
{
bool ReadLine(int fd, std::string& line)
{
    line.clear();
    char c = 0;
    while (::recv(fd, &c, 1, 0) == 1)
    {
        if (c == '\n')
        {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line += c;
    }
    return false;
}

void Send(int fd, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size())
    {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

std::string ReadAll(int fd)
{
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(n));
    return bytes;
}
// Reads and writes one connection of the HTTP server, in clear or through TLS.
struct VLinkReader
{
    int fd;
    SSL* ssl;

    int Receive(char* buffer, int size) const
    {
        return ssl != nullptr ? SSL_read(ssl, buffer, size) : static_cast<int>(::recv(fd, buffer, size, 0));
    }
    bool ReadLine(std::string& line) const
    {
        line.clear();
        char c = 0;
        while (Receive(&c, 1) == 1)
        {
            if (c == '\n')
            {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            line += c;
        }
        return false;
    }
    std::string Read(std::size_t length) const
    {
        std::string bytes(length, '\0');
        std::size_t got = 0;
        while (got < length)
        {
            const int n = Receive(bytes.data() + got, static_cast<int>(length - got));
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        return bytes;
    }
    void Write(const std::string& text) const
    {
        if (ssl != nullptr)
            SSL_write(ssl, text.data(), static_cast<int>(text.size()));
        else
            Send(fd, text);
    }
};

// A server context with a fresh key and a certificate for 127.0.0.1 signed by that key, the certificate also
// written to the file.
std::shared_ptr<void> MakeTlsContext(const std::string& certificateFile)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* certificate = X509_new();
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {{NID_subject_alt_name, "IP:127.0.0.1"},
                                                      {NID_basic_constraints, "critical,CA:TRUE"},
                                                      {NID_key_usage, "critical,digitalSignature,keyCertSign"},
                                                      {NID_subject_key_identifier, "hash"}};
    for (const auto& [nid, value] : extensions)
    {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    X509_sign(certificate, key, EVP_sha256());
    SSL_CTX* server = SSL_CTX_new(TLS_server_method());
    const bool ready = key != nullptr && server != nullptr && SSL_CTX_use_certificate(server, certificate) == 1 &&
                       SSL_CTX_use_PrivateKey(server, key) == 1;
    std::FILE* file = std::fopen(certificateFile.c_str(), "w");
    const bool written = file != nullptr && PEM_write_X509(file, certificate) == 1;
    if (file != nullptr)
        std::fclose(file);
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!ready || !written)
        throw std::runtime_error("no TLS context for the test server");
    return std::shared_ptr<void>(server, [](void* context) { SSL_CTX_free(static_cast<SSL_CTX*>(context)); });
}
} // namespace

VLoopbackListener::VLoopbackListener()
{
    socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket, 4) != 0)
        throw std::runtime_error("no loopback port for the test server");
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
}

VLoopbackListener::~VLoopbackListener()
{
    ::close(socket);
}

int VLoopbackListener::Accept(int milliseconds) const
{
    pollfd wait{socket, POLLIN, 0};
    if (::poll(&wait, 1, milliseconds) != 1)
        return -1;
    return ::accept(socket, nullptr, nullptr);
}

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
        const std::string argument = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (command == "USER")
        {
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
            Send(client, "227 Entering Passive Mode (127,0,0,1," + std::to_string(port / 256) + "," +
                             std::to_string(port % 256) + ")\r\n");
        }
        else if (command == "STOR")
        {
            if (refuseStore)
            {
                Send(client, "553 not allowed\r\n");
                continue;
            }
            const int transfer = data.Accept();
            Send(client, "150 sending\r\n");
            const std::string bytes = transfer >= 0 ? ReadAll(transfer) : std::string();
            if (transfer >= 0)
                ::close(transfer);
            {
                std::lock_guard<std::mutex> lock(mutex);
                files[(folder == "/" ? "" : folder.substr(1) + "/") + argument] = bytes;
            }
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

VTestHttpServer::VTestHttpServer(std::vector<VHttpAnswer> answers, VHttpTransport transport)
    : answers(std::move(answers)), transport(transport)
{
    if (transport == VHttpTransport::Tls)
    {
        certificateFile = (std::filesystem::temp_directory_path() /
                           ("tg-http-cert-" + std::to_string(::getpid()) + "-" + std::to_string(listener.Port()) +
                            ".pem"))
                              .string();
        tls = MakeTlsContext(certificateFile);
    }
    thread = std::thread([this] { Serve(); });
}

VTestHttpServer::~VTestHttpServer()
{
    WaitUntilServed();
    if (!certificateFile.empty())
        std::filesystem::remove(certificateFile);
}

void VTestHttpServer::WaitUntilServed()
{
    if (thread.joinable())
        thread.join();
}

std::vector<VHttpRequest> VTestHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

std::string VTestHttpServer::RequestLine() const
{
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

int VTestHttpServer::ClearTextConnections() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return clearText;
}

int VTestHttpServer::FailedHandshakes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return failedHandshakes;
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
    SSL* ssl = nullptr;
    if (transport == VHttpTransport::Tls)
    {
        // A TLS connection opens with a handshake record.
        unsigned char first = 0;
        pollfd wait{client, POLLIN, 0};
        const bool handshake = ::poll(&wait, 1, 5000) == 1 && ::recv(client, &first, 1, MSG_PEEK) == 1 && first == 0x16;
        ssl = handshake ? SSL_new(static_cast<SSL_CTX*>(tls.get())) : nullptr;
        if (ssl != nullptr)
            SSL_set_fd(ssl, client);
        if (ssl == nullptr || SSL_accept(ssl) != 1)
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++(handshake ? failedHandshakes : clearText);
            }
            if (ssl != nullptr)
                SSL_free(ssl);
            ::close(client);
            return;
        }
    }
    VLinkReader link{client, ssl};
    std::string line;
    std::size_t length = 0;
    VHttpRequest request;
    link.ReadLine(request.line);
    while (link.ReadLine(line) && !line.empty())
    {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::size_t start = line.find_first_not_of(' ', colon + 1);
        const std::string value = start == std::string::npos ? std::string() : line.substr(start);
        if (name == "content-length")
            length = std::stoul(value);
        else if (name == "content-type")
            request.contentType = value;
    }
    request.body = link.Read(length);
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request);
    }
    const VHttpAnswer& answer = answers[requests.size() - 1];
    std::ostringstream reply;
    reply << "HTTP/1.1 " << answer.status << (answer.status < 400 ? " OK" : " Error")
          << "\r\nContent-Type: text/xml\r\n";
    if (!answer.location.empty())
        reply << "Location: " << answer.location << "\r\n";
    reply << "Content-Length: " << answer.body.size() << "\r\nConnection: close\r\n\r\n" << answer.body;
    link.Write(reply.str());
    if (ssl != nullptr)
    {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    else
    {
        ::shutdown(client, SHUT_WR);
        ReadAll(client);
    }
    ::close(client);
}
