/*
 * Sends data over TCP in two ways: one HTTP POST with its answer, and FTP uploads within a
 * session. ParseHttpAddress splits an address into the parts with which PostHttp opens a new
 * connection for each call. An FTP session runs Connect, ChangeFolder where needed, then
 * OpenUpload and one Write per file, and Close, which the destructor also calls. Its methods share
 * the control and data connections and the buffered text; commands go out through Command, which
 * waits for the reply, so the two stay in step.
 */
#include "kesp/chain/UploadClients.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "calclib/joints/VTimedTcpClient.h"

namespace
{
bool IsPortText(const std::string& text)
{
    // The length test comes before std::stoul and keeps the number from overflowing: 80 and 65535
    // pass, 0 and 99999 do not.
    return !text.empty() && text.size() <= 5 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; }) &&
           std::stoul(text) > 0 && std::stoul(text) < 65536;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}
} // namespace

bool ParseHttpAddress(const std::string& address, VHttpAddress& parts)
{
    const std::string scheme = "http://";
    if (address.compare(0, scheme.size(), scheme) != 0)
        return false;
    const std::string rest = address.substr(scheme.size());
    const std::size_t pathStart = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, pathStart);
    std::string path = pathStart == std::string::npos ? std::string() : rest.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    parts = VHttpAddress();
    if (!path.empty())
        parts.path = path;
    const std::size_t colon = authority.rfind(':');
    const bool bracketed = !authority.empty() && authority.front() == '[';
    // A colon inside brackets belongs to an IPv6 address: [::1] has no port, while in [::1]:8080
    // the last colon follows the bracket. Once there is a port colon, a valid number must follow
    // it.
    if (colon != std::string::npos && (!bracketed || authority.find(']') < colon))
    {
        parts.host = authority.substr(0, colon);
        parts.port = authority.substr(colon + 1);
        if (!IsPortText(parts.port))
            return false;
    }
    else
        parts.host = authority;
    // The brackets are only syntax and the connection takes the bare address; PostHttp puts them
    // back for the Host header.
    if (bracketed && parts.host.size() > 2 && parts.host.back() == ']')
        parts.host = parts.host.substr(1, parts.host.size() - 2);
    return !parts.host.empty() && !HasLineBreak(address) && parts.host.find_first_of(" @") == std::string::npos;
}

VHttpPostResult PostHttp(const VHttpAddress& address, const std::string& contentType, const std::string& body,
                         std::string& answer, std::size_t maxAnswer, std::chrono::milliseconds limit)
{
    answer.clear();
    VTimedTcpClient client(limit);
    if (!client.Connect(address.host, address.port))
        return VHttpPostResult::NoConnection;
    const std::string hostHeader = address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
    // HTTP/1.0 with a closing connection makes the end of the stream the end of the answer, so the
    // loop below simply reads until it gets 0 bytes.
    const std::string request = "POST " + address.path + " HTTP/1.0\r\nHost: " + hostHeader + ":" + address.port +
                                "\r\nContent-Type: " + contentType + "\r\nContent-Length: " +
                                std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    if (!client.Send(request.data(), request.size()))
        return VHttpPostResult::NoAnswer;
    std::string reply;
    char piece[8192];
    for (;;)
    {
        const std::optional<std::size_t> read = client.ReadSome(piece, sizeof piece);
        if (!read)
            return VHttpPostResult::NoAnswer;
        if (*read == 0)
            break;
        reply.append(piece, *read);
        // The limit covers header and body together, and an answer above it is given up whole, not
        // cut.
        if (reply.size() > maxAnswer)
            return VHttpPostResult::NoAnswer;
    }
    const std::size_t headEnd = reply.find("\r\n\r\n");
    if (reply.compare(0, 5, "HTTP/") != 0 || headEnd == std::string::npos)
        return VHttpPostResult::NoAnswer;
    // Answered means that a complete header came, whatever status it carried; the caller receives
    // the body alone.
    answer = reply.substr(headEnd + 4);
    return VHttpPostResult::Answered;
}

VFtpSession::VFtpSession(std::chrono::milliseconds limit) : limit(limit) {}

VFtpSession::~VFtpSession()
{
    Close();
}

int VFtpSession::Reply(std::string* text)
{
    // Lines until one that starts with three digits and a blank; "ddd-" lines continue a reply.
    for (;;)
    {
        std::size_t end;
        // One read can bring several lines, so what follows the first stays in buffered for later.
        // A failed read, a closed connection or an overlong unfinished line gives 0, which the
        // callers take as failure.
        while ((end = buffered.find("\r\n")) == std::string::npos)
        {
            char piece[1024];
            const std::optional<std::size_t> read = control->ReadSome(piece, sizeof piece);
            if (!read || *read == 0 || buffered.size() > 65536)
                return 0;
            buffered.append(piece, *read);
        }
        const std::string line = buffered.substr(0, end);
        buffered.erase(0, end + 2);
        // Of the lines "220-Hello" and "220 Ready" the first is skipped and the second returns
        // 220.
        if (line.size() >= 4 && std::isdigit(static_cast<unsigned char>(line[0])) &&
            std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2])) &&
            line[3] == ' ')
        {
            if (text)
                *text = line;
            return std::stoi(line.substr(0, 3));
        }
    }
}

int VFtpSession::Command(const std::string& line, std::string* text)
{
    // A line break inside the text would make two commands of it and put the later replies out of
    // step.
    if (!control || !control->IsOpen() || HasLineBreak(line))
        return 0;
    const std::string bytes = line + "\r\n";
    if (!control->Send(bytes.data(), bytes.size()))
        return 0;
    return Reply(text);
}

bool VFtpSession::Connect(const std::string& serverHost, std::uint16_t port, const std::string& user,
                          const std::string& password)
{
    Close();
    host = serverHost;
    control = std::make_unique<VTimedTcpClient>(limit);
    if (!control->Connect(host, std::to_string(port)) || Reply() != 220)
        return false;
    const int userReply = Command("USER " + user);
    // Some servers accept the name alone and answer 230; only 331 asks for the password.
    if (userReply == 230)
        return true;
    return userReply == 331 && Command("PASS " + password) == 230;
}

bool VFtpSession::ChangeFolder(const std::string& folder)
{
    return Command("CWD " + folder) == 250;
}

bool VFtpSession::OpenUpload(const std::string& name)
{
    if (Command("TYPE I") != 200)
        return false;
    std::string text;
    if (Command("PASV", &text) != 227)
        return false;
    // "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": only the port is taken.
    const std::size_t open = text.find('(');
    unsigned numbers[6] = {};
    if (open == std::string::npos || std::sscanf(text.c_str() + open, "(%u,%u,%u,%u,%u,%u)", &numbers[0],
                                                 &numbers[1], &numbers[2], &numbers[3], &numbers[4], &numbers[5]) != 6 ||
        numbers[4] > 255 || numbers[5] > 255)
        return false;
    // The port comes as two bytes, the high one first: 195 and 80 give 195 * 256 + 80 = 50000. The
    // address in the reply is ignored in favour of the control connection's host.
    const unsigned dataPort = numbers[4] * 256 + numbers[5];
    data = std::make_unique<VTimedTcpClient>(limit);
    if (dataPort == 0 || !data->Connect(host, std::to_string(dataPort)))
        return false;
    const int stored = Command("STOR " + name);
    return stored == 150 || stored == 125;
}

bool VFtpSession::Write(const std::string& bytes)
{
    if (!data || !data->IsOpen())
        return false;
    const bool sent = bytes.empty() || data->Send(bytes.data(), bytes.size());
    // Closing the data connection tells the server that the file is complete, so the verdict is
    // awaited only after it, and one Write must carry the whole file. The reply is read even after
    // a failed send, or the next command would receive it.
    data->Close();
    const int verdict = Reply();
    return sent && (verdict == 226 || verdict == 250);
}

void VFtpSession::Close()
{
    // The data connection goes first, so that a server still taking a file sees its end before
    // QUIT. The answer to QUIT is read but not used.
    if (data)
        data->Close();
    if (control && control->IsOpen())
        Command("QUIT");
    if (control)
        control->Close();
    data.reset();
    control.reset();
    // Leftover text would otherwise be taken for the greeting at the next Connect.
    buffered.clear();
}
