/*
 * Drives the control broadcast over loopback and pins the texts that go into it. The sending tests
 * aim the settings at a local listener or at an address that can't work, then judge
 * SendUdpDatagram by its result, the datagrams and the log. The rest compare the message builders'
 * output with literals, so spacing, key order and line breaks count as part of the format.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/types/VWayCoord.h"
#include "kesp/acquisition/ControlSource.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/acquisition/tests/VTestUdpListener.h"

namespace
{

using Clock = std::chrono::steady_clock;

VKespConfig BroadcastTo(const std::wstring& address, std::uint16_t port)
{
    VKespConfig settings;
    settings.BroadcastAddress.value = address;
    settings.BroadcastPort.value = port;
    return settings;
}

std::string AsText(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

TEST(ControlBroadcast, TheDefaultsAreEveryHostOfTheNetworkAtTheControlSourcesPort)
{
    const VKespConfig settings;
    EXPECT_EQ(settings.BroadcastAddress.value, L"255.255.255.255");
    EXPECT_EQ(settings.BroadcastPort.value, 2423);
    EXPECT_EQ(settings.CoordDatagramPort.value, 15998);
}

TEST(ControlBroadcast, ReachesTheListenerThreeTimesAboutTwoHundredMillisecondsApartInUtf8)
{
    VTestUdpListener listener;
    // The Cyrillic name makes the wide text differ from its UTF-8 bytes, two per Cyrillic letter,
    // so a wrong conversion shows up in the comparison.
    const std::wstring text = MakeRegistrationSavedXml(L"/data/Поездка 1.c4f", true);
    VLogCapture log;
    const VKespConfig settings = BroadcastTo(L"127.0.0.1", listener.GetPort());
    // Sent from a thread of its own, as the ride control does, so that the arrivals show the pauses.
    std::future<bool> sent = std::async(std::launch::async, [&] { return SendUdpDatagram(settings, text); });
    std::vector<Clock::time_point> arrivals;
    for (int i = 0; i < 3; ++i)
    {
        const auto datagram = listener.Receive();
        // Leaving early here is sound: the future is declared after everything the lambda refers
        // to, so its destructor runs first and waits for the sender.
        ASSERT_TRUE(datagram.has_value()) << i;
        arrivals.push_back(Clock::now());
        EXPECT_EQ(AsText(*datagram), WStringToUtf8(text));
    }
    // get() waits for the sending thread to end, so the log line checked below has been written by
    // then.
    EXPECT_TRUE(sent.get());
    // The wait is longer than the pause between sends, so a fourth datagram would be caught.
    EXPECT_FALSE(listener.Receive(std::chrono::milliseconds(300)).has_value());
    // Two pauses of about 200 ms make 400 ms; the limits of 150 and 350 leave 50 ms for a first
    // datagram that was read late. There is no upper limit, so a slow machine doesn't fail the
    // test.
    EXPECT_GE(arrivals[1] - arrivals[0], std::chrono::milliseconds(150));
    EXPECT_GE(arrivals[2] - arrivals[0], std::chrono::milliseconds(350));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Broadcast sent 3 times: " + text));
}

TEST(ControlBroadcast, AFailedBroadcastIsLoggedAndReportedWithoutThrowing)
{
    struct Case
    {
        const char* name;
        std::wstring address;
    };
    const std::vector<Case> cases = {
        {"not an address", L"все"},
        {"an IPv6 address on the IPv4 socket", L"::1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VLogCapture log;
        // Starts as true, so the check below passes only if the call returned false; after an
        // exception it would still be true.
        bool sent = true;
        EXPECT_NO_THROW(sent = SendUdpDatagram(BroadcastTo(c.address, 2423), L"{}"));
        EXPECT_FALSE(sent);
        // One error for the whole call, not one per repeated send.
        EXPECT_EQ(log.Texts(LogLevelError).size(), 1u);
        EXPECT_TRUE(log.Texts(LogLevelDebug).empty());
    }
}

TEST(ControlBroadcast, TheRegistrationInformationNamesTheRideFile)
{
    EXPECT_EQ(MakeRegistrationStartXml(L"/data/ride.c4f"),
              L"<?xml version='1.0' encoding='UTF-8'?>\n<registrationInfo><c4f>/data/ride.c4f</c4f>"
              L"</registrationInfo>\n");
    EXPECT_EQ(MakeRegistrationSavedXml(L"/data/ride.c4f", true),
              L"<?xml version='1.0' encoding='UTF-8'?><registrationInfo><c4f>/data/ride.c4f</c4f>"
              L"<saveStatus>1</saveStatus></registrationInfo>");
    EXPECT_EQ(MakeRegistrationSavedXml(L"/data/ride.c4f", false),
              L"<?xml version='1.0' encoding='UTF-8'?><registrationInfo><c4f>/data/ride.c4f</c4f>"
              L"<saveStatus>0</saveStatus></registrationInfo>");
    // A path with markup characters stays well-formed XML.
    EXPECT_EQ(MakeRegistrationSavedXml(L"/data/a&b<1>.c4f", true),
              L"<?xml version='1.0' encoding='UTF-8'?><registrationInfo><c4f>/data/a&amp;b&lt;1&gt;.c4f</c4f>"
              L"<saveStatus>1</saveStatus></registrationInfo>");
}

TEST(ControlBroadcast, TheSectionReportEndsWithTheStartKilometreAndWholeMetre)
{
    VDirWay dirWay;
    dirWay.roadNumber = L"17";
    dirWay.directionCode = L"12345";
    dirWay.wayNumber = L"2";
    // The metre is cut, not rounded: 345.9 is reported as 345.
    const std::wstring report =
        MakeSectionReportJson(ReportNextSection, L"F-42", L"/data/ride.c4f", dirWay, VWayCoord(12, 345.9f));
    const std::wstring object = L"\"ombrik\": {\"system\": \"1\", \"fragid\": \"F-42\", \"c4f\": \"/data/ride.c4f\", "
                                L"\"siteid\": \"17\", \"upnom\": \"12345\", \"putnom\": \"2\", \"beg_km\": \"12\", "
                                L"\"beg_m\": \"345\"}";
    EXPECT_NE(report.find(object), std::wstring::npos) << WStringToUtf8(report);
    EXPECT_NE(report.find(L"\"code\": \"2\""), std::wstring::npos);
    EXPECT_EQ(report.find(L"\"comment\""), std::wstring::npos);
}

} // namespace
