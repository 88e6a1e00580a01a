/*
 * Sends UDP datagrams over loopback to a running control packet receiver and checks what it hands
 * on, skips, refuses and logs. The receiver works on its own while a test sends, so the tests wait
 * for events with a deadline and do not expect them at once. Its first event reports the start and
 * is taken off before packets are sent, which lets the later events be counted from zero. The last
 * two tests cover a port that is already taken: the constructor throws, while
 * StartControlPacketReceiver logs the error and returns null.
 */
#include "kesp/acquisition/VControlPacketReceiver.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "kesp/acquisition/VKespConfig.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <boost/system/system_error.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Its 26 characters are the number that the log lines on received and skipped packets are checked
// against.
const std::string StopPacket = R"({"common":{"regStatus":0}})";

// A control source on loopback: sends datagrams to the receiver's port.
class ControlSender
{
public:
    // The socket is built on the io context, so the context has to be declared before it: members
    // are initialised in the order of their declaration, not in that of this list.
    explicit ControlSender(std::uint16_t port) : socket(io, boost::asio::ip::udp::v4()), target(Loopback(), port) {}

    void Send(const std::string& bytes) { socket.send_to(boost::asio::buffer(bytes), target); }

private:
    static boost::asio::ip::address Loopback() { return boost::asio::ip::make_address("127.0.0.1"); }

    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket;
    boost::asio::ip::udp::endpoint target;
};

VKespConfig SettingsOnAnyPort(const std::wstring& senders = L"")
{
    VKespConfig settings;
    // Port 0 makes the system pick a free port, so tests don't collide with each other or with a
    // running program. The port in use is then asked from the receiver.
    settings.ControlPort.value = 0;
    settings.ControlSenders.value = senders;
    return settings;
}

// The events until the count is reached or five seconds have passed.
std::vector<VControlEvent> WaitForEvents(VControlPacketReceiver& receiver, std::size_t count)
{
    std::vector<VControlEvent> events;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (events.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        for (VControlEvent& event : receiver.TakeEvents())
            events.push_back(std::move(event));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // What arrived by the deadline is returned even when it is too little, so callers check the
    // size before they index. There can also be more events than asked for, since a whole batch is
    // taken at a time.
    return events;
}

std::size_t CountStarting(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::size_t count = 0;
    for (const std::string& line : lines)
        count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}
} // namespace

TEST(VControlPacketReceiver, RepetitionsAreSkippedAndOthersHandedOnInOrder)
{
    VLogCapture log;
    VControlPacketReceiver receiver(SettingsOnAnyPort());
    ASSERT_NE(receiver.GetPort(), 0);
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Запуск Приёмника управляющей информации: код возврата 0"));
    EXPECT_TRUE(
        log.Has(LogLevelInfo, L"Приёмник управляющей информации: UDP-порт " + std::to_wstring(receiver.GetPort())));
    const std::vector<VControlEvent> startEvents = WaitForEvents(receiver, 1);
    ASSERT_EQ(startEvents.size(), 1u);
    EXPECT_EQ(startEvents[0].kind, VControlEventKind::Started);
    EXPECT_EQ(startEvents[0].text, L"Успешно запущен Приёмник управляющей информации");

    // Also a valid packet, but with the status as a string and one more field. Its bytes differ
    // from StopPacket, so it is no repetition.
    const std::string other = R"({"common":{"regStatus":"0","guid":"x"}})";
    ControlSender source(receiver.GetPort());
    source.Send(""); // equal to the empty last packet at start: skipped
    for (int i = 0; i < 3; ++i)
        source.Send(StopPacket); // one handed on, two skipped
    source.Send(other);
    source.Send(StopPacket);     // A B A: all handled
    source.Send("");             // empty after a packet: refused
    source.Send("");             // and its repetition skipped silently
    source.Send("{\"common\":"); // cut short: refused with the loader's message
    source.Send(R"({"common":{"regStatus":"1","route":{"upnom":"1","putnom":"2","start_km":"3","start_m":"0"}},)"
                R"("ombrik":{"ride":"0"}})"); // incomplete: refused with its reasons

    // Ten datagrams give six events. Only a datagram equal to the one just before it is skipped:
    // the empty one at the start, two copies of StopPacket and the second empty one near the end.
    const std::vector<VControlEvent> events = WaitForEvents(receiver, 6);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, VControlEventKind::Packet);
    EXPECT_EQ(events[0].text, L"{\"common\":{\"regStatus\":0}}");
    EXPECT_EQ(events[1].kind, VControlEventKind::Packet);
    EXPECT_EQ(events[2].kind, VControlEventKind::Packet);
    EXPECT_EQ(events[2].text, events[0].text);
    EXPECT_EQ(events[3].kind, VControlEventKind::Error);
    // The refused text follows the colon, so an empty packet leaves nothing after it.
    EXPECT_EQ(events[3].text, L"data is not valid: ");
    EXPECT_EQ(events[4].kind, VControlEventKind::Error);
    EXPECT_EQ(events[4].text, L"data is not valid: {\"common\":");
    EXPECT_EQ(events[5].kind, VControlEventKind::Error);
    // The event says that the packet is refused; the missing parameters are named one by one in
    // the log.
    EXPECT_TRUE(
        log.Has(LogLevelError, L"В управляющей посылке отсутствует необходимый параметр: common/route/start_type"));
    EXPECT_TRUE(log.Has(LogLevelError, L"В управляющей посылке отсутствует необходимый параметр: common/route/end_km"));

    const std::vector<std::string> debug = log.Texts(LogLevelDebug);
    EXPECT_EQ(CountStarting(debug, "Received: "), 6u);
    EXPECT_EQ(CountStarting(debug, "Skipped: "), 4u);
    EXPECT_EQ(CountStarting(debug, "Приёмник управляющей информации: Входящее соединение от 127.0.0.1:"), 10u);
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Skipped:  (0 symbols)"));
    // A skipped packet is shortened to its first five and last five characters with its length
    // behind it, while a received one is logged in full.
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Skipped: {\"com...\":0}} (26 symbols)"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Received: {\"common\":{\"regStatus\":0}} (26 symbols)"));
    EXPECT_TRUE(log.Has(LogLevelError, L"Пустая управляющая посылка"));
}

TEST(VControlPacketReceiver, SenderOutsideTheAllowedListIsDroppedAndLogged)
{
    VLogCapture log;
    VControlPacketReceiver refusing(SettingsOnAnyPort(L"10.11.12.13; 10.11.12.14"));
    // Here the loopback address is in the list after another one, so this receiver takes the same
    // packet that the first one refuses.
    VControlPacketReceiver taking(SettingsOnAnyPort(L"10.11.12.13, 127.0.0.1"));
    ASSERT_EQ(WaitForEvents(refusing, 1).size(), 1u);
    ASSERT_EQ(WaitForEvents(taking, 1).size(), 1u);

    ControlSender(refusing.GetPort()).Send(StopPacket);
    ControlSender(taking.GetPort()).Send(StopPacket);
    const std::vector<VControlEvent> taken = WaitForEvents(taking, 1);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].kind, VControlEventKind::Packet);

    // The two receivers work independently, so the packet taken by one says nothing about the
    // other. The refusal has to be waited for separately, before the errors are counted.
    WaitFor([&] { return !log.Texts(LogLevelError).empty(); }, std::chrono::seconds(60), std::chrono::milliseconds(5));
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Приёмник управляющей информации: посылка отправителя 127.0.0.1:", 0), 0u) << errors[0];
    EXPECT_TRUE(refusing.TakeEvents().empty()) << "nothing of a refused sender reaches the window";
    // The one line comes from the receiver that took the packet; the refused packet is not logged
    // as received.
    EXPECT_EQ(CountStarting(log.Texts(LogLevelDebug), "Received: "), 1u);
}

TEST(VControlPacketReceiver, LongDatagramIsCutToItsFirst4096Bytes)
{
    VControlPacketReceiver receiver(SettingsOnAnyPort());
    ASSERT_EQ(WaitForEvents(receiver, 1).size(), 1u);
    const std::string head = R"({"common":{"regStatus":0,"pad":")";
    // Filled up to exactly 4096 bytes: the head has 32, the closing quote and the two braces 3, so
    // 4061 letters go between them.
    std::string packet = head + std::string(4096 - head.size() - 3, 'x') + "\"}}";
    ASSERT_EQ(packet.size(), 4096u);
    ControlSender source(receiver.GetPort());
    source.Send(packet);
    // Cut to 4096 bytes it equals the packet before it and is skipped as a repetition. It
    // therefore gives no event, and two events are expected for three datagrams.
    source.Send(packet + "tail that is cut away");
    // 4200 bytes long: the cut leaves the first 4000 and 96 of the added letters. The text value
    // is then never closed, so the packet is refused.
    source.Send(packet.substr(0, 4000) + std::string(200, 'y'));
    const std::vector<VControlEvent> events = WaitForEvents(receiver, 2);
    ASSERT_EQ(events.size(), 2u) << "the cut second datagram equals the first";
    EXPECT_EQ(events[0].kind, VControlEventKind::Packet);
    EXPECT_EQ(events[0].text.size(), 4096u);
    EXPECT_EQ(events[1].kind, VControlEventKind::Error) << "cut in the middle of its text";
}

TEST(VControlPacketReceiver, TakenPortIsABindError)
{
    VControlPacketReceiver first(SettingsOnAnyPort());
    VKespConfig settings = SettingsOnAnyPort();
    settings.ControlPort.value = first.GetPort();
    try
    {
        VControlPacketReceiver second(settings);
        FAIL() << "bound twice";
    }
    catch (const boost::system::system_error& error)
    {
        // The text begins with the name of the step that failed, which tells a taken port from an
        // error in opening the socket.
        EXPECT_EQ(std::string(error.what()).rfind("bind", 0), 0u) << error.what();
    }
}

TEST(VControlPacketReceiver, APortTakenByASecondCopyIsLoggedAndTheProgramGoesOnWithoutTheReceiver)
{
    VControlPacketReceiver first(SettingsOnAnyPort());
    VKespConfig settings = SettingsOnAnyPort();
    settings.ControlPort.value = first.GetPort();
    // Begins after the first receiver has started, so its start lines are not in the capture and
    // what is found below belongs to the second attempt.
    VLogCapture log;
    EXPECT_EQ(StartControlPacketReceiver(settings), nullptr);
    const std::string port = std::to_string(first.GetPort());
    EXPECT_EQ(CountStarting(log.Texts(LogLevelError),
                            WStringToUtf8(L"Приёмник управляющей информации: UDP-порт ") + port + " недоступен (bind"),
              1u);
    // The return code is 1 here and 0 after a good start. The failure reaches the log and the
    // caller gets null, with no exception to catch.
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Запуск Приёмника управляющей информации: код возврата 1"));
    // A free port still gives a running receiver.
    EXPECT_NE(StartControlPacketReceiver(SettingsOnAnyPort()), nullptr);
}
