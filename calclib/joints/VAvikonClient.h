#pragma once

// The client of the AVIKON image server: length-prefixed commands with four-letter codes that choose a session,
// give its coordinate bounds, find the frame of a system coordinate and fetch frames. Each operation answers true
// or false with a text for the user; every failure is also logged at error level. Each step of an exchange ends
// within the time limit, so a server that stops answering fails the operation instead of hanging the dialog.

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "calclib/joints/VTimedTcpClient.h"

class VAvikonClient
{
public:
    explicit VAvikonClient(std::chrono::milliseconds limit = std::chrono::seconds(10));

    // An address that cannot be resolved is raised as the network library's system error.
    bool Connect(const std::wstring& address, const std::wstring& port, std::wstring& error);
    // "SSET": the session name goes as the caller gives it, with a closing zero byte.
    bool SetSession(const std::string& session, std::wstring& error);
    // "SBEG" and "SEND": the first and last system coordinates of the session, both -1 unless both succeed; on
    // success the text names them.
    bool GetSessionBounds(std::pair<std::int32_t, std::int32_t>& bounds, std::wstring& error);
    // "FMRK": the channel and frame of the system coordinate.
    bool FindFrame(std::uint8_t selector, std::int32_t coordinate, std::uint8_t& channel, std::int32_t& frame,
                   std::wstring& error);
    // "GFRM" (first) or "NFRM" (the frame after): frame becomes the frame sent, the picture its bytes, and bytes
    // grows by its size. A picture cut short is an error and leaves the picture empty.
    bool GetFrame(bool first, std::uint8_t channel, std::int32_t& frame, std::vector<std::uint8_t>& picture,
                  std::uint64_t& bytes, std::wstring& error);

private:
    bool Send(const char* code, const std::vector<std::uint8_t>& arguments, std::wstring& error);
    // The first field of the answer to code: for SSET (least 0) the result, else the answer's length, which must be
    // at least least.
    bool ReadFirstField(const char* code, std::int32_t least, std::wstring& error);
    bool Read(void* bytes, std::size_t size, std::wstring& error);
    bool Fail(const std::wstring& detail, std::wstring& error);
    bool IoFailure(std::wstring& error);
    bool Succeed(std::wstring& error, std::wstring text = {});

    VTimedTcpClient connection;
    std::wstring operation;
};

// The name of an AVIKON server's error code.
std::wstring AvikonErrorName(std::int32_t code);
