/*
 * Packs the analyser's current frame into one fixed-layout buffer and sends the same bytes over
 * UDP to each configured receiver. SendRecord is the path taken per record: it fills the buffer
 * once, picks length and port from the settings, then calls SendTo address by address. The sends
 * share the one socket member, so Open has to succeed first. A failed send becomes a log line and
 * a false result.
 */
#include "kesp/acquisition/VCoordDatagramSender.h"

#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "kesp/acquisition/CoordAnswer.h"
#include "kesp/acquisition/VKespConfig.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{
constexpr char Signature[] = "ExChAnGe";

// NaN gives 0, values beyond the range its bound.
std::int32_t BoundedInt32(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined: 2147483648.0 gives 2147483647, and 12.9 gives 12.
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), low, high));
}

// The direction code as a C integer literal of any base; 0 when the text does not begin with a number.
std::int32_t DirectionCodeValue(const std::wstring& text)
{
    // wcstoll sets errno only on overflow and never clears it, so a stale ERANGE would be taken
    // for this text's.
    errno = 0;
    const long long value = std::wcstoll(text.c_str(), nullptr, 0);
    if (errno == ERANGE)
        return value < 0 ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    return BoundedInt32(static_cast<double>(value));
}

// T is named at each call and fixes the number of bytes written, whatever the argument's type;
// offset plus sizeof(T) must stay within the buffer.
template <class T> void Put(VCoordDatagram& datagram, std::size_t offset, T value)
{
    le::Store(datagram.data() + offset, value);
}
} // namespace

void FillCoordDatagram(const VPositionAnalyser& analyser, VCoordDatagram& datagram, std::int64_t recordTime)
{
    const VKespParameter& frame = analyser.GetCurrentFrame();
    const VRideInfoRecord& info = analyser.GetCurrentInfo();
    // SendRecord passes an uninitialised array, so bytes that no field writes must be cleared
    // here.
    datagram.fill(0);
    // Eight characters without the terminating zero, ending just where the kilometre field starts.
    std::memcpy(datagram.data(), Signature, std::strlen(Signature));
    Put<std::int32_t>(datagram, DatagramKmOffset, frame.wayCoord.km);
    // The fraction is dropped here and kept in the float field below: 345.7 m goes out as 345 and
    // as 345.7.
    Put<std::int32_t>(datagram, DatagramWholeMetreOffset, BoundedInt32(frame.wayCoord.m));
    Put<std::int32_t>(datagram, DatagramDirCodeOffset, DirectionCodeValue(info.dirCode));
    PutCoordText(datagram.data() + DatagramWayOffset, DatagramWaySize, info.wayName);
    PutCoordText(datagram.data() + DatagramStationOffset, DatagramStationSize, info.stationText);
    Put<double>(datagram, DatagramCoordOffset, frame.correctedCoord);
    Put<float>(datagram, DatagramMetreOffset, frame.wayCoord.m);
    Put<float>(datagram, DatagramKursOffset, frame.Slot(PRM_KURS).value);
    Put<float>(datagram, DatagramSpeedOffset, frame.speed);
    Put<float>(datagram, DatagramWidthOffset, frame.Slot(PRM_WIDTH).value);
    Put<float>(datagram, DatagramLevelOffset, frame.Slot(PRM_LEVEL).value);
    Put<float>(datagram, DatagramKrenOffset, frame.Slot(PRM_KREN).value);
    Put<float>(datagram, DatagramTangageOffset, frame.Slot(PRM_TANGAGE).value);
    // The counter's bits as they are: the addressees read the field as a signed 32-bit number.
    Put<std::int32_t>(datagram, DatagramDppOffset, static_cast<std::int32_t>(frame.dpp));
    datagram[DatagramCorrectedOffset] = frame.coordCorrected ? 1 : 0;
    // The last field, at bytes 149 to 156, so the short length cuts off exactly the time and
    // nothing else.
    Put<std::int64_t>(datagram, DatagramTimeOffset, recordTime);
}

std::size_t CoordDatagramLength(const VKespConfig& settings)
{
    return settings.PacketFormat.value != 0 ? CoordDatagramSize : ShortCoordDatagramSize;
}

// The socket refers to the loop, which must therefore stay declared before it: built first,
// destroyed last.
VCoordDatagramSender::VCoordDatagramSender() : socket(loop) {}

bool VCoordDatagramSender::Open()
{
    boost::system::error_code error;
    socket.open(boost::asio::ip::udp::v4(), error);
    return !error;
}

void VCoordDatagramSender::Close()
{
    boost::system::error_code ignored;
    socket.close(ignored);
}

bool VCoordDatagramSender::SendTo(const std::wstring& address, std::uint16_t port, const std::uint8_t* data,
                                  std::size_t length)
{
    try
    {
        const boost::asio::ip::udp::endpoint to(boost::asio::ip::make_address(WStringToUtf8(address)), port);
        // A synchronous send, so the loop never has to be run.
        return socket.send_to(boost::asio::buffer(data, length), to) == length;
    }
    catch (const boost::system::system_error& error)
    {
        WriteLog(LogLevelError,
                 L"Координатная датаграмма для " + address + L" не отправлена: " + Utf8ToWString(error.what()));
        return false;
    }
}

bool VCoordDatagramSender::SendRecord(const VKespConfig& settings, const VPositionAnalyser& analyser,
                                      std::int64_t recordTime)
{
    VCoordDatagram datagram;
    FillCoordDatagram(analyser, datagram, recordTime);
    const std::size_t length = CoordDatagramLength(settings);
    // Bounded before narrowing: 70000 becomes 65535 instead of wrapping to 4464.
    const auto port = static_cast<std::uint16_t>(std::clamp(settings.CoordDatagramPort.value, 0, 65535));
    bool allSent = true;
    // SendTo stands left of && so that it runs for the remaining addresses even after one has
    // failed.
    for (const std::wstring& address : settings.GetReceivers())
        allSent = SendTo(address, port, datagram.data(), length) && allSent;
    return allSent;
}
