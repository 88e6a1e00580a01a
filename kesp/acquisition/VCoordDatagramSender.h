#pragma once

// The coordinate datagrams for the other on-board systems: one per frame record to every addressee Recv1 to Recv6,
// saying where the car is, a few measured values and the odometer (DPP) count. Little-endian, packed, signature
// "ExChAnGe"; texts in CP1251, cut to their field less one byte, the rest zero. The settings value PacketFormat
// chooses the length: 157 bytes with the record time when non-zero, else the first 149.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class VKespConfig;
class VPositionAnalyser;

inline constexpr std::size_t CoordDatagramSize = 157;
inline constexpr std::size_t ShortCoordDatagramSize = 149;
using VCoordDatagram = std::array<std::uint8_t, CoordDatagramSize>;

// Offsets of the fields.
inline constexpr std::size_t DatagramKmOffset = 8;
inline constexpr std::size_t DatagramWholeMetreOffset = 12;
inline constexpr std::size_t DatagramDirCodeOffset = 16;
inline constexpr std::size_t DatagramWayOffset = 20;
inline constexpr std::size_t DatagramWaySize = 8;
inline constexpr std::size_t DatagramStationOffset = 28;
inline constexpr std::size_t DatagramStationSize = 80;
inline constexpr std::size_t DatagramCoordOffset = 108;
inline constexpr std::size_t DatagramMetreOffset = 116;
inline constexpr std::size_t DatagramKursOffset = 120;
inline constexpr std::size_t DatagramSpeedOffset = 124;
inline constexpr std::size_t DatagramWidthOffset = 128;
inline constexpr std::size_t DatagramLevelOffset = 132;
inline constexpr std::size_t DatagramKrenOffset = 136;
inline constexpr std::size_t DatagramTangageOffset = 140;
inline constexpr std::size_t DatagramDppOffset = 144;
inline constexpr std::size_t DatagramCorrectedOffset = 148;
inline constexpr std::size_t DatagramTimeOffset = 149;

// Zero-fills the buffer and writes the datagram of the analyser's current record and its ride information into it;
// recordTime in seconds since 1970.
// The direction code text is read as a C integer literal (decimal, "0x" hexadecimal, leading "0" octal), 0 when
// it does not begin with a number; every value is bounded to its field's type before it is cast.
void FillCoordDatagram(const VPositionAnalyser& analyser, VCoordDatagram& datagram, std::int64_t recordTime);
// The length PacketFormat chooses.
std::size_t CoordDatagramLength(const VKespConfig& settings);

// An IPv4 UDP socket on its own network loop, created closed, opened once per ride by the ride control and closed
// when the ride ends; it belongs to the ride control's thread. Nothing it does throws: a failed send is logged
// with its addressee and reported as false, so that an auxiliary output never ends a recording.
class VCoordDatagramSender
{
public:
    VCoordDatagramSender();

    // True when the socket is open for IPv4.
    bool Open();
    void Close();

    // Sends length bytes to the address (IPv4 or IPv6 text, host names are not resolved) and port; true when
    // every byte went out.
    bool SendTo(const std::wstring& address, std::uint16_t port, const std::uint8_t* data, std::size_t length);
    // The datagram of the analyser's current record to every addressee of the settings in their order, at the
    // port CoordDatagramPort, in the length PacketFormat chooses; true when every send succeeded.
    bool SendRecord(const VKespConfig& settings, const VPositionAnalyser& analyser, std::int64_t recordTime);

private:
    boost::asio::io_context loop;
    boost::asio::ip::udp::socket socket;
};
