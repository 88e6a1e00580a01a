/*
 * Checks the coordinate server from the bytes of its answers up to its behaviour on real loopback
 * connections. The first tests build expected answers byte by byte in zero-filled buffers and
 * compare them with what the answer functions return. The fixture's tests then start a server on a
 * port the system picks, set its published values, and let a blocking client send requests and
 * read answers of a known size. Expected answers there come from the same functions, so the layout
 * tests carry the proof of the offsets. Log lines and counters that another thread may write late
 * are polled for, or read after the server is stopped.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "kesp/acquisition/CoordAnswer.h"
#include "kesp/acquisition/DppPointTracker.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespCoordServer.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

// A client of the tests on loopback: blocking reads with a time limit of their own.
class TestClient
{
public:
    explicit TestClient(std::uint16_t port, int receiveTimeoutMs = 5000) : fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        // The limit is split into whole seconds and microseconds: 5000 ms gives 5 s and 0 µs, 1500
        // ms would give 1 s and 500000 µs. Without it a server that neither answers nor closes
        // would hang the test in recv.
        timeval limit{receiveTimeoutMs / 1000, (receiveTimeoutMs % 1000) * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    // The object owns its descriptor, and copying is deleted because two copies would close the
    // same descriptor twice. Destroying the client is also how a test hangs up.
    ~TestClient() { ::close(fd); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    void Send(const std::string& bytes) const
    {
        // MSG_NOSIGNAL turns a write to a connection the peer has closed into an error result
        // instead of a SIGPIPE that would end the test program. A failed assertion here returns
        // from Send only; the calling test runs on.
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    // Reads until the count arrived, the peer closed or the limit passed.
    Bytes Receive(std::size_t count)
    {
        Bytes bytes(count);
        std::size_t have = 0;
        // TCP may deliver one answer in several pieces, so reading goes on until the count is
        // complete. Each recv asks only for the bytes still wanted, which keeps it inside the
        // buffer and leaves a following answer in the socket.
        while (have < count)
        {
            const ssize_t n = ::recv(fd, bytes.data() + have, count - have, 0);
            if (n <= 0)
            {
                // A peer that closes with our request unread resets the connection.
                closedByPeer = n == 0 || errno == ECONNRESET;
                // A passed time limit also ends here, but with another errno, so closedByPeer
                // stays false. That lets a test tell a server that closed the connection from one
                // that is merely silent.
                break;
            }
            have += static_cast<std::size_t>(n);
        }
        // Cut to what really came, so that a caller sees a short or absent answer from the size
        // instead of comparing zero padding.
        bytes.resize(have);
        return bytes;
    }

    // The caller must name the exact size of the answer's format. With too small a size the
    // remaining bytes would be read as the start of the next answer on this connection; with too
    // large a size the read waits for the time limit or a close.
    Bytes Ask(const VCoordRequest& request, std::size_t answerSize)
    {
        Send(EncodeCoordRequest(request));
        return Receive(answerSize);
    }

    bool connected = false;
    bool closedByPeer = false;

private:
    int fd;
};

// The type argument fixes how many bytes are written, so callers spell it out: a plain 1700000000
// would be deduced as a 4-byte int where the field takes 8. The offset plus the size of the type
// must lie inside the buffer, as nothing checks it.
template <class T> void PutAt(Bytes& bytes, std::size_t offset, T value)
{
    le::Store(bytes.data() + offset, value);
}

void TextAt(Bytes& bytes, std::size_t offset, std::size_t size, const std::string& narrow)
{
    // At most size - 1 bytes are copied, so the field's last byte keeps the zero it already had
    // and ends the text. A size of 9 holds the eight letters of a signature and its zero. The size
    // must be at least 1, or the subtraction wraps round. Bytes after a short text are not
    // cleared.
    const std::size_t n = std::min(narrow.size(), size - 1);
    std::memcpy(bytes.data() + offset, narrow.data(), n);
}

void TextAt(Bytes& bytes, std::size_t offset, std::size_t size, const std::wstring& text)
{
    // Windows-1251 has one byte a character, so the cut in the narrow overload can't split a
    // letter, and field sizes can be counted in characters.
    TextAt(bytes, offset, size, WStringToCp1251(text));
}

template <std::size_t N> Bytes ToBytes(const std::array<std::uint8_t, N>& answer)
{
    return Bytes(answer.begin(), answer.end());
}

// The a-priori data of km 1 to 10 from coordinate 0, one track distance over all of it.
std::shared_ptr<VAprinfo> MakeAprinfo()
{
    auto aprinfo = std::make_shared<VAprinfo>();
    aprinfo->MakeDefaultRange(0, 10000, 1);
    aprinfo->dirCode = L"12345";
    // The name has 87 characters, more than the 80-byte field of either answer format, which keeps
    // 79 of them and a zero. A shorter name would leave the cut untested.
    aprinfo->dirName = L"Москва - Тверь, очень длинное название направления, которое не помещается в поле ответа";
    aprinfo->wayName = L"1";
    aprinfo->dirType = 2;
    VAprinfoDistRecord pch;
    pch.base = 0;
    pch.end = 10000;
    pch.pchCode = L"12";
    pch.pchName = L"Тверская";
    pch.roadCode = 17;
    pch.roadName = L"Октябрьская";
    // EXPECT is used because gtest's ASSERT macros return without a value, which doesn't compile
    // in a function that returns one.
    EXPECT_TRUE(aprinfo->ReplacePch({pch}));
    // The key is the road code 17 set above, not the way name; the new answer is expected to show
    // the value found under it at offset 509.
    aprinfo->ekasuiWayCode[L"17"] = L"EK17";
    return aprinfo;
}

VCoordServerSettings Loopback(std::size_t maxConnections = 8, unsigned timeoutMs = 5000)
{
    VCoordServerSettings settings;
    settings.address = L"127.0.0.1";
    // Port 0 lets the system choose a free port, so tests don't collide with each other or with a
    // running server. The real number is known only after Start, through GetPort.
    settings.port = 0;
    settings.maxConnections = maxConnections;
    settings.exchangeTimeoutMs = timeoutMs;
    return settings;
}

} // namespace

TEST(CoordAnswers, EveryFieldStandsAtItsOffset)
{
    const std::shared_ptr<VAprinfo> aprinfo = MakeAprinfo();
    const VCoordPlace place{1500, 1524.25, 1700000000, -1};

    // Starting from zeros makes the comparison cover the gaps too: a byte that no line below sets
    // must be zero in the answer, such as the float at 265 that only the published answer fills.
    Bytes old(OldCoordAnswerSize);
    TextAt(old, 0, 9, std::string("CXANSWER"));
    PutAt<std::uint32_t>(old, 8, 1500);
    old[12] = 1;
    PutAt<double>(old, 13, 1524.25);
    // Kilometres count from 1 and are 1000 m long here, so coordinate 1524.25 lies in km 2, at
    // 1524.25 - 1000 = 524.25 m.
    PutAt<std::int32_t>(old, 21, 2);
    PutAt<float>(old, 25, 524.25f);
    PutAt<std::int32_t>(old, 29, 12345);
    TextAt(old, 33, 8, L"1");
    TextAt(old, 41, 80, aprinfo->dirName);
    TextAt(old, 121, 80, aprinfo->GetStationText(1524.25, place.direction, VDistanceText::Omit));
    PutAt<std::int32_t>(old, 201, 12);
    TextAt(old, 205, 60, L"Тверская");
    TextAt(old, 269, 16, L"ПЧ-12");
    PutAt<std::int64_t>(old, 285, 1700000000);
    PutAt<std::int32_t>(old, 293, -1);
    TextAt(old, 297, 16, L"12345");
    EXPECT_EQ(ToBytes(MakeCoordAnswer(place, *aprinfo)), old);
    EXPECT_EQ(old[41 + 79], 0) << "the long direction name is cut and terminated";

    const VCoordCarIds ids{L"ВПС-1", L"V001", VClientInfo{L"ws", L"ride", L"fragment"}};
    Bytes x(NewCoordAnswerSize);
    TextAt(x, 0, 9, std::string("CXANSWRX"));
    PutAt<std::uint32_t>(x, 8, 1500);
    x[12] = 1;
    PutAt<double>(x, 13, 1524.25);
    PutAt<std::int32_t>(x, 21, 2);
    PutAt<float>(x, 25, 524.25f);
    TextAt(x, 29, 16, L"12345");
    TextAt(x, 45, 80, aprinfo->dirName);
    TextAt(x, 125, 8, L"1");
    TextAt(x, 133, 80, aprinfo->GetStationText(1524.25, place.direction, VDistanceText::Omit));
    TextAt(x, 213, 16, L"ПЧ-12");
    TextAt(x, 229, 60, L"Тверская");
    PutAt<std::int64_t>(x, 293, 1700000000);
    PutAt<std::int32_t>(x, 301, -1);
    TextAt(x, 337, 16, L"17");
    TextAt(x, 353, 80, L"Октябрьская");
    TextAt(x, 445, 32, L"ВПС-1");
    TextAt(x, 477, 32, L"V001");
    TextAt(x, 509, 32, L"EK17");
    TextAt(x, 541, 32, GetProgramVersionNarrow());
    PutAt<std::int32_t>(x, 573, 6);
    PutAt<std::int32_t>(x, 577, 2);
    TextAt(x, 581, 32, L"ws");
    // Of the three client texts the first and the third reach the answer. The second, "ride", must
    // appear nowhere, because the whole buffer is compared.
    TextAt(x, 613, 32, L"fragment");
    EXPECT_EQ(ToBytes(MakeCoordAnswerX(place, *aprinfo, ids)), x);

    Bytes error(OldCoordAnswerSize);
    TextAt(error, 0, 9, std::string("CXANSWER"));
    PutAt<std::uint32_t>(error, 8, 77);
    TextAt(error, 41, 80, std::string("NO DPP"));
    TextAt(error, 269, 16, std::string("0"));
    TextAt(error, 297, 16, std::string("0"));
    EXPECT_EQ(ToBytes(MakeCoordErrorAnswer(77, false, true)), error);

    Bytes errorX(NewCoordAnswerSize);
    // An error in the new format has the new size but the signature CXANSWER, not CXANSWRX. Byte
    // 12, which is 1 in a good answer, stays 0, and the reason stands where the direction name
    // would be.
    TextAt(errorX, 0, 9, std::string("CXANSWER"));
    PutAt<std::uint32_t>(errorX, 8, 77);
    TextAt(errorX, 29, 16, std::string("0"));
    TextAt(errorX, 45, 80, std::string("NO APRINFO"));
    TextAt(errorX, 541, 32, GetProgramVersionNarrow());
    EXPECT_EQ(ToBytes(MakeCoordErrorAnswerX(77, true, false)), errorX);
}

TEST(CoordAnswers, ThePublishedAnswersTakeTheAnalysersRecordAndItsPlace)
{
    const std::shared_ptr<VAprinfo> aprinfo = MakeAprinfo();
    VPositionAnalyser analyser;
    VKespParameter frame;
    frame.dpp = 4321;
    frame.correctedCoord = 1524.25;
    // Differs from the corrected coordinate on purpose: the answer must carry 1524.25, and taking
    // this value by mistake would show as 1530.
    frame.absCoord = 1530;
    frame.wayCoord = VWayCoord(2, 524.25f);
    frame.GpsSlot(PRM_GPS_LATITUDE).value = 0.9;
    frame.GpsSlot(PRM_GPS_LONGITUDE).value = 0.6;
    frame.GpsSlot(PRM_GPS_ALTITUDE).value = 150;
    frame.GpsSlot(PRM_GPS_TIME).value = 12345.5;
    frame.PprCodeSlot(PRM_PPR_FILE_CODE).value = 77;
    frame.PprCodeSlot(PRM_PPR_KADR_CODE).value = 88;
    analyser.SetCurrentFrame(frame);
    VRideInfoRecord& info = analyser.GetCurrentInfo();
    info.dirCode = L"12345";
    info.dirName = L"Москва - Тверь";
    // This name and the way name "2" differ from those of the a-priori data, so the comparison
    // fails if the answer is filled from there instead of from the analyser's record.
    info.wayName = L"2";
    info.stationText = L"Ст. Клин";
    info.pchCode = L"12";
    info.pchName = L"Тверская";
    info.pchFullName = L"ПЧ-12";

    Bytes old(OldCoordAnswerSize);
    TextAt(old, 0, 9, std::string("CXANSWER"));
    PutAt<std::uint32_t>(old, 8, 4321);
    old[12] = 1;
    PutAt<double>(old, 13, 1524.25);
    PutAt<std::int32_t>(old, 21, 2);
    PutAt<float>(old, 25, 524.25f);
    PutAt<std::int32_t>(old, 29, 12345);
    TextAt(old, 33, 8, L"2");
    TextAt(old, 41, 80, L"Москва - Тверь");
    TextAt(old, 121, 80, L"Ст. Клин");
    PutAt<std::int32_t>(old, 201, 12);
    TextAt(old, 205, 60, L"Тверская");
    PutAt<float>(old, 265, 72.5f);
    TextAt(old, 269, 16, L"ПЧ-12");
    PutAt<std::int64_t>(old, 285, 1700000000);
    PutAt<std::int32_t>(old, 293, 1);
    TextAt(old, 297, 16, L"12345");
    EXPECT_EQ(ToBytes(MakePublishedCoordAnswer(analyser, *aprinfo, 1700000000, 1, 72.5f)), old);

    const Bytes x = ToBytes(MakePublishedCoordAnswerX(analyser, *aprinfo, 1700000000, 1, 72.5f, L"ВПС-1", L"V001"));
    ASSERT_EQ(x.size(), NewCoordAnswerSize);
    EXPECT_EQ(std::string(x.begin(), x.begin() + 8), "CXANSWRX");
    EXPECT_EQ(le::Load<float>(x.data() + 289), 72.5f);
    EXPECT_EQ(le::Load<double>(x.data() + 305), 0.9);
    EXPECT_EQ(le::Load<double>(x.data() + 313), 0.6);
    EXPECT_EQ(le::Load<double>(x.data() + 321), 150.0);
    EXPECT_EQ(le::Load<double>(x.data() + 329), 12345.5);
    EXPECT_EQ(le::Load<std::int32_t>(x.data() + 645), 77);
    EXPECT_EQ(le::Load<std::int32_t>(x.data() + 649), 88);
    // Building the string from a bare pointer reads up to the first zero, so this checks the
    // terminator along with the text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.data() + 133)), WStringToCp1251(L"Ст. Клин"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.data() + 445)), WStringToCp1251(L"ВПС-1"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.data() + 581)),
              WStringToUtf8(analyser.GetClientInfo().workstationId));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(x.data() + 613)),
              WStringToUtf8(analyser.GetClientInfo().rideId));
}

TEST(CoordAnswers, TheOdometerLineMovesItsSecondPointEveryHundredMetres)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, std::uint32_t>> points;
        std::vector<bool> published;
        VDppPair pair;
    };
    // A made-up second point takes only its side from the measured one: it stands 2000 pulses and
    // 96 m from the first, giving 596 for rising and 404 for falling coordinates. In the last case
    // 600 is accepted, 650 is only 50 m further and changes nothing, and 701 is 101 m further and
    // replaces it, while the first point stays at 1000 and 500.
    const std::vector<Case> cases = {
        {"two points close in pulses make up the second",
         {{500, 1000}, {540, 1100}},
         {false, true},
         {1000, 500, 3000, 596}},
        {"falling coordinates make it up behind", {{500, 1000}, {460, 1100}}, {false, true}, {1000, 500, 3000, 404}},
        {"the first pulse count again is ignored", {{500, 1000}, {600, 1000}}, {false, false}, {1000, 500, 3000, 404}},
        {"the second point moves once 100 m away",
         {{500, 1000}, {600, 3000}, {650, 4000}, {701, 5000}},
         {false, true, false, true},
         {1000, 500, 5000, 701}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DppPointTracker tracker;
        std::vector<bool> published;
        for (const auto& [x, dpp] : c.points)
            published.push_back(tracker.Add(x, dpp));
        EXPECT_EQ(published, c.published);
        EXPECT_EQ(tracker.GetPair(), c.pair);
    }
}

class CoordServerTest : public ::testing::Test
{
protected:
    void Publish(VKespCoordServer& server)
    {
        server.publishedAprinfo.Set(aprinfo);
        // These two points make 96 m over 2000 pulses, or 0.048 m a pulse. DPP 1500 therefore
        // gives 500 + 500 * 0.048 = 524, and DPP 2000 gives 548.
        server.publishedPair.Set(VDppPair{1000, 500.0, 3000, 596.0});
        server.publishedTime.Set(1700000000);
        server.publishedDirection.Set(-1);
        server.publishedVps.Set({L"ВПС-1", L"V001"});
        server.publishedClient.Set(client);
        // The ready answers hold another time and direction than the values set above, and the new
        // one an older car, so a test can tell a ready answer from one computed for the request.
        VOldCoordAnswer old = MakeCoordAnswer(VCoordPlace{2000, 548, 1, 1}, *aprinfo);
        server.publishedOldAnswer.Set(old);
        server.publishedNewAnswer.Set(
            MakeCoordAnswerX(VCoordPlace{2000, 548, 1, 1}, *aprinfo, VCoordCarIds{L"прежний", L"OLD", client}));
    }

    std::shared_ptr<VAprinfo> aprinfo = MakeAprinfo();
    VClientInfo client{L"ws", L"ride", L"fragment"};
    VLogCapture log;
};

TEST_F(CoordServerTest, AnswersEveryRequestOfAConnectionInOrder)
{
    VKespCoordServer server(Loopback());
    ASSERT_TRUE(server.Start());
    ASSERT_NE(server.GetPort(), 0);
    Publish(server);

    const VCoordCarIds ids{L"ВПС-1", L"V001", client};
    const auto old = [&](std::uint32_t dpp, double x) {
        return ToBytes(MakeCoordAnswer(VCoordPlace{dpp, x, 1700000000, -1}, *aprinfo));
    };
    const auto x = [&](std::uint32_t dpp, double at) {
        return ToBytes(MakeCoordAnswerX(VCoordPlace{dpp, at, 1700000000, -1}, *aprinfo, ids));
    };
    Bytes publishedNew = ToBytes(server.publishedNewAnswer.Get());
    // Both 32-byte car fields are cleared first because TextAt leaves old bytes behind: "ВПС-1"
    // written over "прежний" would keep its last two letters.
    std::fill(publishedNew.begin() + 445, publishedNew.begin() + 509, std::uint8_t{0});
    TextAt(publishedNew, 445, 32, L"ВПС-1");
    TextAt(publishedNew, 477, 32, L"V001");

    struct Case
    {
        const char* name;
        VCoordRequest request;
        Bytes answer;
    };
    // Expected coordinates follow the published line plus the offset. DPP 0 with offset 10 starts
    // from the ready answer's 548 and gives 558, still reporting DPP 0; DPP 3000 with offset -6
    // gives 596 - 6 = 590. DPP 0 without an offset returns the ready answer itself.
    const std::vector<Case> cases = {
        {"old request", {VCoordRequestKind::Old, 1500, 0, 0}, old(1500, 524.0)},
        {"new request at the published DPP with an offset", {VCoordRequestKind::New, 0, 10, 0}, x(0, 558.0)},
        {"selector 0 gives the old format", {VCoordRequestKind::Selected, 3000, 0, 0}, old(3000, 596.0)},
        {"selector 1 gives the new format", {VCoordRequestKind::Selected, 3000, -6, 1}, x(3000, 590.0)},
        {"DPP 0 gives the published old answer",
         {VCoordRequestKind::Old, 0, 0, 0},
         ToBytes(server.publishedOldAnswer.Get())},
        {"DPP 0 gives the published new answer with the car", {VCoordRequestKind::New, 0, 0, 0}, publishedNew},
    };
    // Hides the fixture's member of the same name from here on; the identifiers above had to be
    // built from the member first.
    TestClient client(server.GetPort());
    ASSERT_TRUE(client.connected);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes answer = client.Ask(c.request, c.answer.size());
        ASSERT_EQ(answer.size(), c.answer.size());
        EXPECT_EQ(answer, c.answer);
    }
    EXPECT_DOUBLE_EQ(le::Load<double>(cases[0].answer.data() + 13), 524.0);
    EXPECT_EQ(le::Load<std::uint32_t>(cases[1].answer.data() + 8), 0u);
    ASSERT_TRUE(WaitFor([&] { return server.GetRequestCount() == cases.size(); }));
    server.Stop();
    EXPECT_TRUE(log.Has(LogLevelInfo, L"KespCoord: Сервер Координат: обработано 6 запросов от 1 клиентов"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"KespCoord: Сервер Координат: IP клиента: 127.0.0.1"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"KespCoord: Успешно остановлен Сервер Координат 0x0000000000000000"));
}

TEST_F(CoordServerTest, RequestsWithoutThePublishedValuesGetErrorAnswers)
{
    VKespCoordServer server(Loopback());
    ASSERT_TRUE(server.Start());
    struct Case
    {
        const char* name;
        std::function<void()> publish;
        const char* text;
    };
    // The cases run in order on one server and build on what the previous one left. The third must
    // clear first, or the a-priori data of the second would still be there. In the fourth both
    // points have the same pulse count, so no line can be drawn through them.
    const std::vector<Case> cases = {
        {"nothing published", [] {}, "NO DPP|NO APRINFO"},
        {"only the a-priori data", [&] { server.publishedAprinfo.Set(aprinfo); }, "NO DPP"},
        {"only the pair",
         [&]
         {
             server.ClearPublished();
             server.publishedPair.Set(VDppPair{1000, 500.0, 3000, 596.0});
         },
         "NO APRINFO"},
        {"a pair of one point",
         [&]
         {
             server.publishedAprinfo.Set(aprinfo);
             server.publishedPair.Set(VDppPair{1000, 500.0, 1000, 500.0});
         },
         "NO DPP"},
        {"cleared", [&] { server.ClearPublished(); }, "NO DPP|NO APRINFO"},
    };
    TestClient client(server.GetPort());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.publish();
        const Bytes old = client.Ask({VCoordRequestKind::Old, 1500, 0, 0}, OldCoordAnswerSize);
        EXPECT_EQ(old, ToBytes(MakeCoordErrorAnswer(1500, std::string(c.text).find("NO DPP") == std::string::npos,
                                                    std::string(c.text).find("NO APRINFO") == std::string::npos)));
        const Bytes x = client.Ask({VCoordRequestKind::New, 1500, 0, 0}, NewCoordAnswerSize);
        ASSERT_EQ(x.size(), NewCoordAnswerSize);
        EXPECT_EQ(std::string(x.begin(), x.begin() + 8), "CXANSWER");
        EXPECT_EQ(x[12], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(x.data() + 45), c.text);
    }
    // Relies on the last case having cleared everything. DPP 0 asks for the ready answer, and a
    // cleared one comes back as all zeros, not as an error text.
    EXPECT_EQ(client.Ask({VCoordRequestKind::Old, 0, 0, 0}, OldCoordAnswerSize), Bytes(OldCoordAnswerSize, 0))
        << "the cleared published answer";
}

TEST_F(CoordServerTest, AnOffsetThatIsNoNumberGetsAnErrorAnswer)
{
    VKespCoordServer server(Loopback());
    ASSERT_TRUE(server.Start());
    Publish(server);
    TestClient client(server.GetPort());
    // The largest float is finite, yet it is refused like NaN and infinity. Both the pair and the
    // a-priori data are present, so the text is "NO DATA" and names neither of them as absent.
    for (const float offset : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::max()})
    {
        SCOPED_TRACE(offset);
        const Bytes x = client.Ask({VCoordRequestKind::New, 0, offset, 0}, NewCoordAnswerSize);
        ASSERT_EQ(x.size(), NewCoordAnswerSize);
        EXPECT_EQ(x, ToBytes(MakeCoordErrorAnswerX(0, true, true)));
        EXPECT_STREQ(reinterpret_cast<const char*>(x.data() + 45), "NO DATA");
    }
}

TEST_F(CoordServerTest, ABadSignatureClosesItsConnectionWithoutAnAnswer)
{
    VKespCoordServer server(Loopback());
    ASSERT_TRUE(server.Start());
    Publish(server);
    {
        TestClient client(server.GetPort());
        // None of the four bytes after the signature is zero, because a std::string made from a
        // literal would end at the first one and send less.
        client.Send("CXQUESTX\x01\x02\x03\x04");
        EXPECT_TRUE(client.Receive(1).empty());
        EXPECT_TRUE(client.closedByPeer);
    }
    EXPECT_TRUE(WaitFor([&] { return log.HasStart(L"KespCoord: Некорректная сигнатура"); }));
    TestClient next(server.GetPort());
    EXPECT_EQ(next.Ask({VCoordRequestKind::Old, 1500, 0, 0}, OldCoordAnswerSize).size(), OldCoordAnswerSize);
}

TEST_F(CoordServerTest, AHalfSentRequestIsClosedAfterTheTimeLimit)
{
    VKespCoordServer server(Loopback(8, 200));
    ASSERT_TRUE(server.Start());
    TestClient client(server.GetPort());
    // The signature and one more byte leave the request incomplete, so only the server's 200 ms
    // limit can end the exchange. The client's own limit is 5 s, which is why the 3 s bound below
    // proves that the server closed.
    client.Send("CXQUESTJ\x01");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.Receive(1).empty());
    EXPECT_TRUE(client.closedByPeer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(CoordServerTest, ClientsBeyondTheCapAreClosedAndTheOthersStayServed)
{
    VKespCoordServer server(Loopback(2));
    ASSERT_TRUE(server.Start());
    Publish(server);
    const VCoordRequest request{VCoordRequestKind::Old, 1500, 0, 0};
    auto first = std::make_unique<TestClient>(server.GetPort());
    TestClient second(server.GetPort());
    // Both answers are awaited before the third client connects, so the server is sure to have
    // taken these two connections and the cap of 2 is reached.
    EXPECT_EQ(first->Ask(request, OldCoordAnswerSize).size(), OldCoordAnswerSize);
    EXPECT_EQ(second.Ask(request, OldCoordAnswerSize).size(), OldCoordAnswerSize);
    {
        TestClient third(server.GetPort());
        EXPECT_TRUE(third.Ask(request, OldCoordAnswerSize).empty());
        EXPECT_TRUE(third.closedByPeer);
    }
    EXPECT_TRUE(log.HasStart(L"KespCoord: Сообщение Сервера Координат: превышено число соединений (2)"));
    EXPECT_EQ(second.Ask(request, OldCoordAnswerSize).size(), OldCoordAnswerSize);

    first.reset();
    // The server notices the hang-up in its own time, so new clients are tried until one is
    // served. Each try closes its connection as the lambda returns and doesn't hold the freed
    // place.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            TestClient again(server.GetPort());
            return again.Ask(request, OldCoordAnswerSize).size() == OldCoordAnswerSize;
        }));
}

TEST_F(CoordServerTest, APortInUseFailsTheStartAtOnce)
{
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The holder binds to port 0 as well and then asks for the number it got, which makes the port
    // certain to be taken when the server tries it.
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof(address);
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);

    VCoordServerSettings settings = Loopback();
    settings.port = ntohs(address.sin_port);
    VKespCoordServer server(settings);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(server.Start());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(server.is_running());
    EXPECT_EQ(server.GetPort(), 0);
    EXPECT_TRUE(log.Has(LogLevelError, L"KespCoord: Ошибка при запуске сервера координат"));
    EXPECT_TRUE(log.HasStart(L"KespCoord: не удалось открыть порт " + std::to_wstring(settings.port)));

    VCoordServerSettings bad = Loopback();
    bad.address = L"not an address";
    VKespCoordServer unparsable(bad);
    EXPECT_FALSE(unparsable.Start());
    ::close(holder);
}

TEST(CoordServerSettings, TheProgramsSettingsGiveTheAddressPortAndCap)
{
    VKespConfig config;
    VCoordServerSettings settings = CoordServerSettings(config);
    EXPECT_EQ(settings.address, L"0.0.0.0");
    EXPECT_EQ(settings.port, 12500);
    EXPECT_EQ(settings.maxConnections, 32u);

    config.CoordServerAddress.value = L"192.168.1.5";
    // 70000 is above the largest port number, 65535, so the default 12500 is used, and a cap of 0
    // gives the default 32. Port 0 is different: it is kept as given, as the lines below show.
    config.CoordServerPort.value = 70000;
    config.CoordServerMaxClients.value = 0;
    settings = CoordServerSettings(config);
    EXPECT_EQ(settings.address, L"192.168.1.5");
    EXPECT_EQ(settings.port, 12500);
    EXPECT_EQ(settings.maxConnections, 32u);
    config.CoordServerPort.value = 0;
    config.CoordServerMaxClients.value = 3;
    settings = CoordServerSettings(config);
    EXPECT_EQ(settings.port, 0);
    EXPECT_EQ(settings.maxConnections, 3u);
}

TEST_F(CoordServerTest, VerboseLoggingShowsTheRefreshedCopiesAndEveryRequest)
{
    COORDSRV_VERBOSE::Mutable().SetValue(2);
    VKespCoordServer server(Loopback());
    ASSERT_TRUE(server.Start());
    Publish(server);
    {
        TestClient client(server.GetPort());
        EXPECT_EQ(client.Ask({VCoordRequestKind::Old, 1500, 0, 0}, OldCoordAnswerSize).size(), OldCoordAnswerSize);
    }
    server.Stop();
    // The setting belongs to the whole process, so it is put back before the checks; later tests
    // would otherwise run with verbose logging.
    COORDSRV_VERBOSE::Mutable().SetValue(0);
    const std::wstring message = L"KespCoord: Сообщение Сервера Координат: ";
    EXPECT_TRUE(log.Has(LogLevelDebug, message + L"COORDSRV_VERBOSE=2"));
    EXPECT_TRUE(log.Has(LogLevelInfo, message + L"пара точек  dpp1=1000 abs1=500 dpp2=3000 abs2=596"));
    EXPECT_TRUE(log.Has(LogLevelInfo, message + L"направление поездки -1"));
    EXPECT_TRUE(log.Has(LogLevelInfo, message + L"ID ws:fragment"));
    EXPECT_TRUE(log.Has(LogLevelInfo, message + L"ВПС ВПС-1 (ЕКАСУИ V001)"));
    EXPECT_TRUE(log.Has(LogLevelDebug,
                        message + L"входящий запрос: DPP=1500; IP=127.0.0.1; смещение 0.00; старый формат ответа"));
    EXPECT_TRUE(log.Has(LogLevelDebug, message + L"DPP=1500; координата 1km524m (524)"));
}
