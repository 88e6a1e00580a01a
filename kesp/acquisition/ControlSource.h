#pragma once

// What passes between the program and the on-board control source: control packets in (UDP, one packet per
// datagram, UTF-8 JSON or XML of at most 4096 bytes), broadcasts out (UTF-8 datagrams to port 2423, no answer
// expected), and the JSON texts the broadcasts carry.

#include <cstddef>
#include <cstdint>
#include <string>

class VKespConfig;
struct VDirWay;
struct VWayCoord;

inline constexpr std::uint16_t ControlPacketPort = 2424;
inline constexpr std::size_t ControlPacketMaxBytes = 4096;
inline constexpr std::uint16_t ControlBroadcastPort = 2423;
inline constexpr const char* ControlBroadcastAddress = "255.255.255.255";

// Report codes of the ride report.
inline constexpr std::int32_t ReportProgramStarted = 0;
inline constexpr std::int32_t ReportRideWritten = 3;
inline constexpr std::int32_t ReportError = -1;
// Report codes of the section-identifier report: the first section of a ride, every later one.
inline constexpr std::int32_t ReportFirstSection = 1;
inline constexpr std::int32_t ReportNextSection = 2;

// The text as the content of a JSON string: quote, backslash and control characters escaped.
std::wstring EscapeJsonText(const std::wstring& text);

// The three members "siteid", "upnom" and "putnom" of the direction-way, without braces, joined by ", ".
std::wstring MakeRouteSiteJson(const VDirWay& dirWay);
// The ride report: the meta block with the current local time, the code, the comment when not empty, the object
// text (a JSON value, inserted as it is) when not empty and the packet counter of the process, which every report
// takes and increments in one atomic step.
std::wstring MakeOmbrikReportJson(std::int32_t code, const std::wstring& comment, const std::wstring& objectText);

// The section-identifier report: the ride report of the code (ReportFirstSection or ReportNextSection) with the
// section's fragment identifier, the path of its ride file, its direction-way and the way coordinate of its start
// (kilometre, whole metre truncated).
std::wstring MakeSectionReportJson(std::int32_t code, const std::wstring& fragmentId, const std::wstring& rideFile,
                                   const VDirWay& dirWay, const VWayCoord& start);
// The registration information when a section starts: the XML declaration, a line feed, the ride file the section
// is written to and a line feed. The path has "&", "<" and ">" escaped so that the text stays well-formed XML.
std::wstring MakeRegistrationStartXml(const std::wstring& rideFile);
// The registration information once a ride file was written (saved) or failed to be; no line feeds.
std::wstring MakeRegistrationSavedXml(const std::wstring& rideFile, bool saved);

// Broadcasts the text in UTF-8 to the settings' BroadcastAddress and BroadcastPort three times, 200 ms apart, each
// time from a socket of its own that may broadcast. A failure to open, set up or send is logged and ends the
// broadcast with false, so that an auxiliary message never ends a recording; safe from any thread.
bool SendUdpDatagram(const VKespConfig& settings, const std::wstring& text);
