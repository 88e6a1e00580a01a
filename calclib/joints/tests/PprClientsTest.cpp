// The PPR machine server's data and profile clients against a server on loopback.

#include <gtest/gtest.h>

#include <boost/system/system_error.hpp>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VPprClients.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"

using testkit::VSyntheticRide;

namespace
{
// Packed as year, month, day, hour and minute from the top bits down: 2019-05-12 10:33. Ride gives
// it to every frame as the file code.
constexpr std::uint32_t FileCode = (2019u << 20) | (5u << 16) | (12u << 11) | (10u << 6) | 33u;

void PutU32(VBytes& bytes, std::uint32_t value)
{
    // Least significant byte first, whatever the byte order of the machine: 0x0102 becomes 02 01
    // 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A profile answer: the announced size, the header A, B, E and the points.
VTestReply Profile(std::uint32_t n, std::uint32_t a, std::uint32_t b, std::uint32_t e, const std::vector<float>& xy)
{
    VTestReply reply;
    // The size n is passed separately from the points so that a test can announce one that does
    // not fit them. A consistent answer has n = 12 + A * B * E, the header's three numbers and
    // then the points: 12 + 3 * 2 * 8 = 60 for six points of two floats each.
    for (std::uint32_t value : {n, a, b, e})
        PutU32(reply.bytes, value);
    for (float v : xy)
        PutU32(reply.bytes, std::bit_cast<std::uint32_t>(v));
    return reply;
}

// The numbers of a line "n, n, ...".
std::vector<double> Numbers(const std::string& line)
{
    std::vector<double> numbers;
    std::istringstream in(line);
    // stod skips the blank after a comma and throws on a field without a number, which fails the
    // test. An empty line gives no numbers.
    for (std::string field; std::getline(in, field, ',');)
        numbers.push_back(std::stod(field));
    return numbers;
}

// Each test builds a ride with Ride, points the settings at its own loopback server with
// UseServer, and then constructs the client, which takes the address and port from those settings.
class PprClients : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are one object shared by the whole process, so the address and port left by
        // the previous test are cleared first.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
    }

    // The test-kit ride with frame codes file/index for every frame; the frames given repeat their predecessor.
    std::shared_ptr<VDataSet> Ride(const std::vector<std::uint64_t>& repeated = {}, bool withFrameCodes = true)
    {
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        auto dataSet = std::make_shared<VDataSet>();
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read))
            << WStringToUtf8(dataSet->GetLastError());
        EXPECT_TRUE(dataSet->Load(PRM_APRINFO));
        const std::uint64_t count = dataSet->GetFrameCount();
        VUlongParameter& files = dataSet->GetUlongParameter(PRM_PPR_FILE_CODE);
        files.Create(count, 0, FileCode);
        // Without this block the frame codes stay unfilled, the state in which the data client
        // refuses to start.
        if (withFrameCodes)
        {
            VUlongParameter& frames = dataSet->GetUlongParameter(PRM_PPR_KADR_CODE);
            frames.Create(count, 0, 0);
            for (std::uint64_t i = 0; i < count; ++i)
                frames.GetItem(i) = static_cast<std::uint32_t>(i);
            // Frame 11 gets the code of frame 10, for example. Frame 0 has no predecessor and must
            // not be given: i - 1 would wrap around.
            for (std::uint64_t i : repeated)
                frames.GetItem(i) = frames.GetItem(i - 1);
        }
        return dataSet;
    }

    void UseServer(const VTestReplyServer& server)
    {
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(std::to_wstring(server.Port()));
    }

    bool LoggedError(const std::wstring& start) const
    {
        const std::string wanted = WStringToUtf8(start);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        // rfind from position 0 can match only at the start, so this compares the beginning of a
        // message and leaves its tail open.
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.rfind(wanted, 0) == 0; });
    }

    // Declared first and so destroyed last, after the data sets too, which are locals of the test
    // bodies.
    TempFolder folder;
    VSyntheticRide ride;
    VLogCapture log;
};

TEST_F(PprClients, TheDataClientWarnsOfTheFirstRepeatedFrameOnly)
{
    VTestReplyServer server(8, [](const VBytes&) { return VTestReply{}; });
    UseServer(server);
    const std::shared_ptr<VDataSet> dataSet = Ride({11, 21});
    VPprDataClient client(dataSet);
    EXPECT_TRUE(client.Connection().IsOpen());
    EXPECT_EQ(&client.Ride(), dataSet.get());
    const std::vector<std::string> warnings = log.Texts(LogLevelWarn);
    // Frames 10 and 11 share a code, and the warning names the earlier of the two.
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Коды lsf файлов не уникальны. Кадр 10"), 1);
    // Counting by the common beginning also catches a warning for the second pair, frames 20 and
    // 21, which the exact text above would miss.
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& w) { return w.rfind("Коды lsf", 0) == 0; }),
              1);
}

TEST_F(PprClients, TheDataClientNeedsItsSettingsAServerAndTheFrameCodes)
{
    VTestReplyServer server(8, [](const VBytes&) { return VTestReply{}; });
    UseServer(server);
    // Gives the text of the exception from the constructor, or an empty string if it succeeds, so
    // an unexpected success fails the comparison.
    const auto message = [&](const std::shared_ptr<VDataSet>& dataSet) -> std::string
    {
        try
        {
            VPprDataClient client(dataSet);
        }
        catch (const std::exception& error)
        {
            return error.what();
        }
        return "";
    };
    EXPECT_EQ(message(Ride({}, false)), "Не загружены коды lsf.");
    VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(L"");
    EXPECT_EQ(message(Ride()), "Необходимо указать в настройках порт сервера ППР");
    // The port is still empty here, so this also fixes the order of the checks: the address is
    // asked for before the port.
    VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"");
    EXPECT_EQ(message(Ride()), "Необходимо указать в настройках адрес сервера ППР");
    // The temporary server is gone at the end of this statement, which leaves a port number that
    // nothing listens on. The failed connection then comes as a system_error.
    const unsigned short closed = VTestReplyServer(8, [](const VBytes&) { return VTestReply{}; }).Port();
    VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
    VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(std::to_wstring(closed));
    EXPECT_THROW(VPprDataClient client(Ride()), boost::system::system_error);
}

TEST_F(PprClients, AProfileBecomesALineOfThePositionAndThePoints)
{
    // Pairs of x and y. Every value is exact in binary and short in decimal, so the numbers read
    // back from the text can be compared without a tolerance.
    const std::vector<float> points = {0.5f, 1, 0, 2, -3.25f, 3, 4, 4, 5, 5, 6, 6};
    VTestReplyServer server(8, [&](const VBytes&) { return Profile(60, 3, 2, 8, points); });
    UseServer(server);
    const std::shared_ptr<VDataSet> dataSet = Ride();
    // The constructor already loads the profile of frame 5, so the line and the request are there
    // without a step.
    VPprProfileClient client(dataSet, 2, 5);
    const std::vector<double> numbers = Numbers(client.GetText().str());
    ASSERT_EQ(numbers.size(), 2u + 12u) << client.GetText().str();
    const VWayCoord way = dataSet->GetAprinfo().GetWayCoord(dataSet->GetAbsCoord().GetItem(5));
    EXPECT_EQ(numbers[0], way.km);
    EXPECT_NEAR(numbers[1], way.m, 0.01);
    EXPECT_EQ(std::vector<double>(numbers.begin() + 2, numbers.end()),
              std::vector<double>(points.begin(), points.end()));
    const std::vector<VBytes> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    VBytes expected;
    PutU32(expected, FileCode);
    // After the file code come the frame code and the constructor's second argument, two bytes
    // each, low byte first. Ride numbers the frames by index, so frame 5 has code 5.
    expected.insert(expected.end(), {5, 0, 2, 0});
    EXPECT_EQ(requests[0], expected);
}

TEST_F(PprClients, AgainstTheKilometresThePointsComeLastToFirstMirrored)
{
    // Must precede Ride, which writes the ride to disk and loads it from there.
    ride.SetDrivenBackwards(true);
    VTestReplyServer server(8, [&](const VBytes&) { return Profile(28, 2, 1, 8, {0, 1, 2.5f, 2}); });
    UseServer(server);
    const std::shared_ptr<VDataSet> dataSet = Ride();
    // Makes sure the ride really runs against the kilometres; otherwise the mirrored order
    // expected below would not apply.
    ASSERT_LT(static_cast<std::int8_t>(dataSet->GetMoveDirection()) * dataSet->GetCarOrientation(), 1);
    VPprProfileClient client(dataSet, 2, 0);
    const std::string line = client.GetText().str();
    // The points (0, 1) and (2.5, 2) come out in reverse order with x negated: -2.5, 2 and then 0,
    // 1.
    EXPECT_NE(line.find(", -2.5, 2, 0, 1"), std::string::npos) << line;
    // Negating a floating-point 0 gives a negative zero, which a stream prints as "-0"; the line
    // must show a plain 0.
    EXPECT_EQ(line.find("-0"), std::string::npos) << line;
}

TEST_F(PprClients, ABadAnswerIsLoggedAndLeavesTheLineAsFarAsItGot)
{
    struct Case
    {
        const char* name;
        VTestReply reply;
        std::wstring error;
        bool positionWritten;
    };
    // A size of 61 is one more than 12 + 3 * 2 * 8. In the wrapping case 0x10000 * 0x10000 is
    // 2^32, which is 0 in 32 bits, so a 32-bit calculation would arrive at 12 and accept the
    // header.
    const std::vector<Case> cases = {
        {"nothing found", Profile(0, 0, 0, 0, {}), L"Сервер вернул размер данных равный 0", false},
        {"a size one more than the points", Profile(61, 3, 2, 8, std::vector<float>(12, 1)),
         L"Неверные данные в заголовке посылки", false},
        {"a header whose product wraps around to the size", Profile(12, 0x10000, 0x10000, 8, {}),
         L"Неверные данные в заголовке посылки", false},
        {"points cut short",
         []
         {
             // Announces six points but carries one, so the header passes and the failure comes
             // only while the points are read, when the position is already in the line.
             VTestReply reply = Profile(60, 3, 2, 8, {1, 2});
             reply.close = true;
             return reply;
         }(),
         L"Ошибка чтения", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The first request gets a good answer, so that there is a previous line to compare with.
        // Declared before the server, whose handler refers to it.
        bool first = true;
        VTestReplyServer server(8,
                                [&](const VBytes&)
                                {
                                    const bool good = first;
                                    first = false;
                                    return good ? Profile(20, 1, 1, 8, {7, 8}) : c.reply;
                                });
        UseServer(server);
        const std::shared_ptr<VDataSet> dataSet = Ride();
        VPprProfileClient client(dataSet, 2, 0);
        const std::string previous = client.GetText().str();
        // Kilometre, metre and the single point 7, 8.
        ASSERT_EQ(Numbers(previous).size(), 4u);
        log.Reset();
        client.StepForward();
        EXPECT_TRUE(LoggedError(c.error));
        const std::string now = client.GetText().str();
        // Once the header is accepted the line is begun anew and keeps just the kilometre and
        // metre; an answer rejected before that leaves the old line untouched.
        if (c.positionWritten)
            EXPECT_EQ(Numbers(now).size(), 2u) << now;
        else
            EXPECT_EQ(now, previous);
    }
}

TEST_F(PprClients, StepsStopAtTheLastFrameAndAnUnconfiguredClientFailsEachLoad)
{
    VTestReplyServer server(8, [&](const VBytes&) { return Profile(20, 1, 1, 8, {7, 8}); });
    UseServer(server);
    const std::shared_ptr<VDataSet> dataSet = Ride();
    const std::uint64_t last = dataSet->GetFrameCount() - 1;
    VPprProfileClient client(dataSet, 2, last);
    client.StepForward();
    const std::vector<VBytes> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A step at the last frame asks for the same frame again instead of running past the end.
    EXPECT_EQ(requests[0], requests[1]);

    VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"");
    log.Reset();
    // Unlike the data client, this one does not throw without an address: it logs the error and
    // can still be used, and a later step logs a read error and leaves the text empty.
    VPprProfileClient unconfigured(dataSet, 2, 0);
    EXPECT_TRUE(LoggedError(L"Необходимо указать в настройках адрес сервера ППР"));
    unconfigured.StepForward();
    EXPECT_TRUE(LoggedError(L"Ошибка чтения"));
    EXPECT_EQ(unconfigured.GetText().str(), "");
}
} // namespace
