#pragma once

// What passes between the program and the on-board control source: control packets in (UDP, one packet per
// datagram, UTF-8 JSON or XML of at most 4096 bytes), broadcasts out (UTF-8 datagrams to port 2423, no answer
// expected), and the JSON texts the broadcasts carry.

#include <cstddef>
#include <cstdint>
#include <string>

struct VDirWay;

inline constexpr std::uint16_t ControlPacketPort = 2424;
inline constexpr std::size_t ControlPacketMaxBytes = 4096;
inline constexpr std::uint16_t ControlBroadcastPort = 2423;
inline constexpr const char* ControlBroadcastAddress = "255.255.255.255";

// Report codes of the ride report.
inline constexpr std::int32_t ReportProgramStarted = 0;
inline constexpr std::int32_t ReportRideWritten = 3;
inline constexpr std::int32_t ReportError = -1;

// The text as the content of a JSON string: quote, backslash and control characters escaped.
std::wstring EscapeJsonText(const std::wstring& text);

// The three members "siteid", "upnom" and "putnom" of the direction-way, without braces, joined by ", ".
std::wstring MakeRouteSiteJson(const VDirWay& dirWay);
// The ride report: the meta block with the current local time, the code, the comment when not empty, the object
// text (a JSON value, inserted as it is) when not empty and the packet counter of the process, which every report
// takes and increments in one atomic step.
std::wstring MakeOmbrikReportJson(std::int32_t code, const std::wstring& comment, const std::wstring& objectText);
