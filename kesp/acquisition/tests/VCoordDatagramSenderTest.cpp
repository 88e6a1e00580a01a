/*
 * Checks the coordinate datagram byte by byte, first as it arrives over UDP and then straight from
 * the fill function. A Record holds the input values; MakeAnalyser turns it into the analyser the
 * sender reads, and Addressees builds settings that point at a listener on the loopback address.
 * The expected bytes are laid out by hand at literal offsets, so a shifted field shows up as a
 * mismatch. The later tests cover buffer reuse, several addressees, addressees that fail, and a
 * sender without an open socket.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "kesp/acquisition/VCoordDatagramSender.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/tests/VTestUdpListener.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Copies the host's byte representation with memcpy because offsets such as 149 are not aligned
// for an eight-byte value. There is no bounds check: offset plus sizeof(T) must fit in the buffer.
// Callers name T explicitly, so the field width does not depend on the type of the argument.
template <class T> void PutAt(Bytes& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof(T));
}

// Writes no terminator; the zeros that the buffer was created with end and pad the text.
void TextAt(Bytes& bytes, std::size_t offset, const std::string& narrow)
{
    std::memcpy(bytes.data() + offset, narrow.data(), narrow.size());
}

// The numbers differ from one another and their fractions are exact in binary, so swapped fields
// are noticed and no rounding tolerance is needed. The corrected coordinate matches the way: 12 *
// 1000 + 345.75 = 12345.75.
struct Record
{
    VWayCoord way{12, 345.75f};
    std::wstring dirCode = L"12345";
    std::wstring wayName = L"2";
    std::wstring station = L"Ст. Клин";
    double corrected = 12345.75;
    float speed = 81.5f;
    std::uint32_t dpp = 4321;
    bool coordCorrected = true;
};

VPositionAnalyser MakeAnalyser(const Record& record)
{
    VPositionAnalyser analyser;
    VKespParameter frame;
    frame.wayCoord = record.way;
    frame.correctedCoord = record.corrected;
    frame.speed = record.speed;
    frame.dpp = record.dpp;
    frame.coordCorrected = record.coordCorrected;
    // These five slot values are fixed for all records and are repeated as literals in the
    // expected datagram, so a change here needs the same change there.
    frame.Slot(PRM_KURS).value = 1.25f;
    frame.Slot(PRM_WIDTH).value = 1520.5f;
    frame.Slot(PRM_LEVEL).value = -3.5f;
    frame.Slot(PRM_KREN).value = 0.75f;
    frame.Slot(PRM_TANGAGE).value = -0.25f;
    analyser.SetCurrentFrame(frame);
    // The reference leads into the analyser itself, so the texts set through it travel with the
    // returned object.
    VRideInfoRecord& info = analyser.GetCurrentInfo();
    info.dirCode = record.dirCode;
    info.wayName = record.wayName;
    info.stationText = record.station;
    return analyser;
}

// Takes at most six receivers, one for each slot; a longer list would index past the array. Slots
// that are not given keep their default.
VKespConfig Addressees(const std::vector<std::wstring>& receivers, std::uint16_t port, std::int32_t packetFormat)
{
    VKespConfig settings;
    VConfigValue<std::wstring>* slots[] = {&settings.Recv1, &settings.Recv2, &settings.Recv3,
                                           &settings.Recv4, &settings.Recv5, &settings.Recv6};
    for (std::size_t i = 0; i < receivers.size(); ++i)
        slots[i]->value = receivers[i];
    settings.CoordDatagramPort.value = port;
    settings.PacketFormat.value = packetFormat;
    return settings;
}

constexpr std::int64_t RecordTime = 1700000123;

TEST(CoordDatagram, EveryFieldLiesAtItsOffsetInBothLengths)
{
    // Holds the expected results that are converted from the record rather than copied: the whole
    // metre, the numeric direction code and the narrow texts.
    struct Case
    {
        const char* name;
        Record record;
        std::int32_t packetFormat;
        std::int32_t wholeMetre;
        std::int32_t dirCode;
        std::string way;
        std::string station;
    };
    Record longTexts;
    // Ten characters for an eight-byte field: seven survive, "Путь 12", and the eighth byte stays
    // zero. The station has 80 characters, so its last one, Ъ, is dropped for the same reason.
    longTexts.wayName = L"Путь 12345";
    longTexts.station = std::wstring(79, L'Щ') + L"Ъ";
    Record hexCode;
    hexCode.dirCode = L"0x1F";
    hexCode.coordCorrected = false;
    Record octalCode;
    octalCode.dirCode = L"017";
    Record noNumber;
    noNumber.dirCode = L"Москва";
    // The whole metre is cut towards zero, so -12.75 becomes -12 and not -13, while the float
    // field keeps the fraction. A direction code without digits becomes 0.
    noNumber.way = VWayCoord(-1, -12.75f);
    Record badMetre;
    badMetre.way = VWayCoord(7, std::numeric_limits<float>::quiet_NaN());
    Record hugeMetre;
    // The metre and the direction code are too big for 32 signed bits and are expected to stop at
    // the maximum, 2147483647. The dpp is above that limit too, but its field is unsigned and must
    // carry it unchanged.
    hugeMetre.way = VWayCoord(7, 1e20f);
    hugeMetre.dirCode = L"99999999999999999999";
    hugeMetre.dpp = 0xFFFFFFF0u;
    const std::vector<Case> cases = {
        {"short form, CP1251 texts", Record{}, 0, 345, 12345, WStringToCp1251(L"2"), WStringToCp1251(L"Ст. Клин")},
        {"long form", Record{}, 1, 345, 12345, WStringToCp1251(L"2"), WStringToCp1251(L"Ст. Клин")},
        {"texts cut to their field", longTexts, 1, 345, 12345, WStringToCp1251(L"Путь 12"),
         WStringToCp1251(std::wstring(79, L'Щ'))},
        {"hexadecimal direction code", hexCode, 1, 345, 31, "2", WStringToCp1251(L"Ст. Клин")},
        {"octal direction code", octalCode, 0, 345, 15, "2", WStringToCp1251(L"Ст. Клин")},
        {"direction code not a number, negative metre", noNumber, 1, -12, 0, "2", WStringToCp1251(L"Ст. Клин")},
        {"metre not a number", badMetre, 1, 0, 12345, "2", WStringToCp1251(L"Ст. Клин")},
        {"values beyond their field", hugeMetre, 1, std::numeric_limits<std::int32_t>::max(),
         std::numeric_limits<std::int32_t>::max(), "2", WStringToCp1251(L"Ст. Клин")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Record& r = c.record;
        // The long form is the short one plus an eight-byte time: 149 + 8 = 157. Bytes that
        // nothing below writes are expected to be zero, including the padding after the texts.
        Bytes expected(c.packetFormat != 0 ? 157 : 149, 0);
        TextAt(expected, 0, "ExChAnGe");
        PutAt<std::int32_t>(expected, 8, r.way.km);
        PutAt<std::int32_t>(expected, 12, c.wholeMetre);
        PutAt<std::int32_t>(expected, 16, c.dirCode);
        TextAt(expected, 20, c.way);
        TextAt(expected, 28, c.station);
        PutAt<double>(expected, 108, r.corrected);
        PutAt<float>(expected, 116, r.way.m);
        PutAt<float>(expected, 120, 1.25f);
        PutAt<float>(expected, 124, r.speed);
        PutAt<float>(expected, 128, 1520.5f);
        PutAt<float>(expected, 132, -3.5f);
        PutAt<float>(expected, 136, 0.75f);
        PutAt<float>(expected, 140, -0.25f);
        PutAt<std::uint32_t>(expected, 144, r.dpp);
        expected[148] = r.coordCorrected ? 1 : 0;
        if (c.packetFormat != 0)
            PutAt<std::int64_t>(expected, 149, RecordTime);

        VTestUdpListener listener;
        VCoordDatagramSender sender;
        ASSERT_TRUE(sender.Open());
        const VKespConfig settings = Addressees({L"127.0.0.1"}, listener.GetPort(), c.packetFormat);
        ASSERT_TRUE(sender.SendRecord(settings, MakeAnalyser(r), RecordTime));
        const auto datagram = listener.Receive();
        ASSERT_TRUE(datagram.has_value());
        // Comparing bytes instead of floats lets the NaN metre match, since a NaN never equals
        // itself as a number.
        EXPECT_EQ(*datagram, expected);
    }
}

TEST(CoordDatagram, ABufferUsedBeforeKeepsNothingOfItsLastRecord)
{
    Record longTexts;
    longTexts.wayName = L"1234567";
    longTexts.station = std::wstring(79, L'Я');
    VCoordDatagram reused;
    FillCoordDatagram(MakeAnalyser(longTexts), reused, RecordTime);
    const VPositionAnalyser shortTexts = MakeAnalyser(Record{});
    FillCoordDatagram(shortTexts, reused, RecordTime);
    VCoordDatagram fresh;
    // The two buffers start with different leftovers, long texts in one and 0xAA in the other.
    // They can be equal only if the fill overwrites each byte where those leftovers differ.
    fresh.fill(0xAA);
    FillCoordDatagram(shortTexts, fresh, RecordTime);
    EXPECT_EQ(reused, fresh);
    // The way "2" takes byte 20, so byte 21 must be its terminator. "Ст. Клин" takes eight bytes,
    // so the station's terminator is at index 8 of its field.
    EXPECT_EQ(fresh[21], 0);
    EXPECT_EQ(fresh[DatagramStationOffset + 8], 0);
}

TEST(CoordDatagram, GoesToEveryAddresseeInTheirOrder)
{
    VTestUdpListener first;
    VTestUdpListener second;
    VKespConfig settings = Addressees({}, first.GetPort(), 1);
    // The used slots have empty ones before, between and after them, so a sender that stopped at
    // the first empty slot would send nothing. The same address twice must give two datagrams, not
    // one.
    settings.Recv2.value = L"127.0.0.1";
    settings.Recv5.value = L"127.0.0.1";
    VCoordDatagramSender sender;
    ASSERT_TRUE(sender.Open());
    ASSERT_TRUE(sender.SendRecord(settings, MakeAnalyser(Record{}), RecordTime));
    const auto one = first.Receive();
    const auto two = first.Receive();
    ASSERT_TRUE(one.has_value());
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(*one, *two);
    EXPECT_EQ(one->size(), CoordDatagramSize);
    // The second listener has a port of its own that no setting mentions; the short wait keeps
    // this check for silence quick.
    EXPECT_FALSE(second.Receive(std::chrono::milliseconds(100)).has_value());
}

TEST(CoordDatagram, AnAddresseeThatCannotBeReachedIsLoggedAndTheOthersStillGetTheRecord)
{
    struct Case
    {
        const char* name;
        std::wstring address;
    };
    // None of these texts is accepted as an IPv4 address. A host name counts as a failure too,
    // even one as common as localhost.
    const std::vector<Case> cases = {
        {"not an address", L"ПК-бортовой"},
        {"a host name", L"localhost"},
        {"an IPv6 address on the IPv4 socket", L"::1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VTestUdpListener listener;
        // The bad address comes first, so the datagram received below proves that the loop went on
        // after the failure.
        const VKespConfig settings = Addressees({c.address, L"127.0.0.1"}, listener.GetPort(), 0);
        VCoordDatagramSender sender;
        ASSERT_TRUE(sender.Open());
        VLogCapture log;
        // Starts as true so that the check for false passes only if the call really returned
        // false.
        bool sent = true;
        EXPECT_NO_THROW(sent = sender.SendRecord(settings, MakeAnalyser(Record{}), RecordTime));
        EXPECT_FALSE(sent);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(WStringToUtf8(c.address)), std::string::npos) << errors[0];
        const auto datagram = listener.Receive();
        ASSERT_TRUE(datagram.has_value());
        EXPECT_EQ(datagram->size(), ShortCoordDatagramSize);
    }
}

TEST(CoordDatagram, ASenderNotOpenedFailsItsSendsWithoutThrowing)
{
    VTestUdpListener listener;
    const VKespConfig settings = Addressees({L"127.0.0.1"}, listener.GetPort(), 1);
    VCoordDatagramSender sender;
    VLogCapture log;
    // One configured addressee gives one error in the log and a false result, not an exception.
    EXPECT_FALSE(sender.SendRecord(settings, MakeAnalyser(Record{}), RecordTime));
    EXPECT_EQ(log.Texts(LogLevelError).size(), 1u);

    ASSERT_TRUE(sender.Open());
    // Closing must bring back the state before Open: the send fails again, and the listener
    // receives nothing from either attempt.
    sender.Close();
    EXPECT_FALSE(sender.SendRecord(settings, MakeAnalyser(Record{}), RecordTime));
    EXPECT_FALSE(listener.Receive(std::chrono::milliseconds(100)).has_value());
}

} // namespace
