#pragma once

// The two small clients by which overstep packages reach the incident service: one HTTP POST, and an FTP session
// that stores one file. Every step (resolving, connecting, each command, each read) ends within the time limit, so a
// silent server holds the caller up for one limit at most; both are meant for a worker thread, never the window's.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

class VTimedTcpClient;

// The time limit of one step of an exchange with the incident service.
inline constexpr std::chrono::milliseconds UploadStepLimit{5000};

// An http address split into its parts; the query and fragment are dropped.
struct VHttpAddress
{
    std::string host;
    std::string port = "80";
    std::string path = "/";
};

// "http://host[:port][/path][?query]"; false for anything else (another scheme, no host, a port that is no number).
bool ParseHttpAddress(const std::string& address, VHttpAddress& parts);

enum class VHttpPostResult
{
    NoConnection,
    NoAnswer,
    Answered,
};

// Posts the body with the content type and reads the whole answer to the close of the connection; the answer is
// the body of the reply (its status is not looked at), each piece cut at its first zero byte. An answer larger than
// maxAnswer bytes is no answer.
VHttpPostResult PostHttp(const VHttpAddress& address, const std::string& contentType, const std::string& body,
                         std::string& answer, std::size_t maxAnswer = 1 << 20,
                         std::chrono::milliseconds limit = UploadStepLimit);

// One FTP session on its control connection. The data connection of a passive transfer goes to the host of the
// control connection whatever address the server names, so a server cannot send the client's bytes elsewhere. A
// command argument with a line break is refused: it would be read as a further command.
class VFtpSession
{
public:
    explicit VFtpSession(std::chrono::milliseconds limit = UploadStepLimit);
    ~VFtpSession();
    VFtpSession(const VFtpSession&) = delete;
    VFtpSession& operator=(const VFtpSession&) = delete;

    // Connects and logs in.
    bool Connect(const std::string& host, std::uint16_t port, const std::string& user, const std::string& password);
    bool ChangeFolder(const std::string& folder);
    // Binary type, a passive data connection and STOR of the name.
    bool OpenUpload(const std::string& name);
    // Sends the bytes, closes the data connection and reads the server's verdict on the transfer.
    bool Write(const std::string& bytes);
    // QUIT and the close of the control connection.
    void Close();

private:
    // The code of the server's reply (the last line of a multi-line reply); 0 when none came.
    int Reply(std::string* text = nullptr);
    int Command(const std::string& line, std::string* text = nullptr);

    std::chrono::milliseconds limit;
    std::string host;
    std::unique_ptr<VTimedTcpClient> control;
    std::unique_ptr<VTimedTcpClient> data;
    std::string buffered;
};
