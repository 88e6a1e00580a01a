// Values of the PPR machine server for a range of ride frames, against a small server on loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "admin/commands/PprFrameValues.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VPprClients.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"

using testkit::VSyntheticRide;

namespace
{
struct Request
{
    std::uint32_t file;
    std::uint16_t frame;
    std::uint16_t code;
};

// Takes a request apart: four bytes of file, two of frame and two of request code, each with the
// lowest byte first. The bytes 07 00 00 00 00 00 FF 03 give file 7, frame 0 and code 255 + 3 * 256
// = 1023. A request that is too short throws from at().
Request Decode(const VBytes& bytes)
{
    auto u = [&](std::size_t at, std::size_t size)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= static_cast<std::uint32_t>(bytes.at(at + i)) << (8 * i);
        return value;
    };
    return {u(0, 4), static_cast<std::uint16_t>(u(4, 2)), static_cast<std::uint16_t>(u(6, 2))};
}

// Counts its updates and the threads it was not updated from.
class VCountingProgress : public VQuietProgress
{
public:
    void Update() override
    {
        ++updates;
        if (std::this_thread::get_id() != owner)
            ++foreignUpdates;
    }

    // The thread that creates the object counts as the owner, so a test has to create it on the
    // thread that calls the fetch.
    std::thread::id owner = std::this_thread::get_id();
    int updates = 0;
    int foreignUpdates = 0;
};

class PprFrameValues : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are one shared instance, so each test starts from the defaults before Client
        // puts the address and port of its own server in.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        trip.SetKilometres(100, {9}); // frames at 0 to 9 m
        trip.SetStep(1);
    }

    // A ride of ten frames with the file codes given; frame codes 0, 1, 2, ... restart at each new file code.
    std::shared_ptr<VPprDataClient> Client(const VTestReplyServer& server, const std::vector<std::uint32_t>& fileCodes,
                                           std::chrono::milliseconds limit = PPR_EXCHANGE_LIMIT)
    {
        // The client is constructed from the ride and the time limit alone; the server's address
        // and port reach it through the shared options, which are therefore set first.
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(std::to_wstring(server.Port()));
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        trip.Write(path);
        auto ride = std::make_shared<VDataSet>();
        // Opened for reading: the codes made below live in memory and the file on disk does not
        // get them.
        EXPECT_TRUE(ride->Open(platform::ToWide(path), VFileOpenMode::Read)) << WStringToUtf8(ride->GetLastError());
        const std::uint64_t count = ride->GetFrameCount();
        // The loop below reads fileCodes by frame index, so the list must hold one code for each
        // of the ten frames.
        EXPECT_EQ(count, fileCodes.size());
        VUlongParameter& files = ride->GetUlongParameter(PRM_PPR_FILE_CODE);
        VUlongParameter& frames = ride->GetUlongParameter(PRM_PPR_KADR_CODE);
        files.Create(count, 0, 0);
        frames.Create(count, 0, 0);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            files.GetItem(i) = fileCodes[i];
            // Counts up within a run of equal file codes. MixedFiles gives 0 1 2, 0 1, 0 1, 0 1 2.
            // The test for i == 0 comes first, so the frame before the first one is not read.
            frames.GetItem(i) = i == 0 || fileCodes[i] != fileCodes[i - 1] ? 0 : frames.GetItem(i - 1) + 1;
        }
        ride->MarkChanged(PRM_PPR_FILE_CODE);
        ride->MarkChanged(PRM_PPR_KADR_CODE);
        // The client shares the ride's ownership, so the ride outlives this function.
        return std::make_shared<VPprDataClient>(ride, limit);
    }

    // Compares the start of each text, as the messages may go on with details the tests do not
    // fix.
    bool Logged(int level, const std::wstring& start) const
    {
        const std::string wanted = WStringToUtf8(start);
        const std::vector<std::string> texts = log.Texts(level);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(wanted, 0) == 0; });
    }

    TempFolder folder;
    VSyntheticRide trip;
    VLogCapture log;
};

// File 7 comes in two separate runs, which tells a fetch that keeps a file's answer from one that
// asks again for each run.
const std::vector<std::uint32_t> MixedFiles = {7, 7, 7, 8, 8, 7, 7, 9, 9, 9};

// File 7 answers 70, 71, ...; file 8 80, 81, ...; file 9 has no answer at all.
VTestReply AnswerByFile(const VBytes& request)
{
    const std::uint32_t file = Decode(request).file;
    std::vector<std::int32_t> values;
    // For file 9 the list stays empty, so the reply still arrives but announces no data. That is a
    // valid answer without values, not a failed exchange.
    if (file != 9)
        for (std::int32_t k = 0; k < 7; ++k)
            values.push_back(static_cast<std::int32_t>(file) * 10 + k);
    return LengthPrefixed(ValueBytes(values));
}
} // namespace

TEST_F(PprFrameValues, OneRequestPerFileServesEveryFrameOfThatFileByItsFrameCode)
{
    VTestReplyServer server(8, AnswerByFile);
    const VPprFrameValues<int> values = GetFrameValues<int>(*Client(server, MixedFiles), 1023, 0, 9);

    const std::vector<VBytes> requests = server.Requests();
    // Four runs of frames but three files: the second run of file 7 causes no request.
    ASSERT_EQ(requests.size(), 3u);
    const std::vector<std::uint32_t> asked = {Decode(requests[0]).file, Decode(requests[1]).file,
                                              Decode(requests[2]).file};
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{7, 8, 9}));
    for (const VBytes& request : requests)
    {
        // Each file is asked for from its frame 0, and a frame's code then picks the value: code 2
        // of file 7 is the third value, 72.
        EXPECT_EQ(Decode(request).frame, 0);
        EXPECT_EQ(Decode(request).code, 1023);
    }
    // Frames 5 and 6 (file 7 again, frame codes 0 and 1 of their run) come from the first answer; file 9 had none.
    const VPprFrameValues<int> expected = {{70, false}, {71, false}, {72, false}, {80, false}, {81, false},
                                           {70, false}, {71, false}, {0, true},   {0, true},   {0, true}};
    // The flag in each pair is true where no value was found; the number beside it is then 0.
    EXPECT_EQ(values, expected);
}

TEST_F(PprFrameValues, FloatValuesAndBytesBeyondTheLastWholeValue)
{
    // Ten bytes: two values and two bytes that belong to none.
    VTestReplyServer server(8,
                            [](const VBytes&)
                            {
                                VBytes data = ValueBytes(std::vector<float>{1.5f, -2.25f});
                                // The two extra bytes must not turn into a third value: 10 / 4
                                // gives 2 whole floats, so frame 2, with frame code 2, comes back
                                // as missing.
                                data.insert(data.end(), {0xAB, 0xCD});
                                return LengthPrefixed(data);
                            });
    const VPprFrameValues<float> values =
        GetFrameValues<float>(*Client(server, std::vector<std::uint32_t>(10, 5)), 2000, 0, 2);
    const VPprFrameValues<float> expected = {{1.5f, false}, {-2.25f, false}, {0.0f, true}};
    EXPECT_EQ(values, expected);
    // All ten frames name file 5, so one exchange covers the range.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Decode(server.Requests()[0]).code, 2000);
}

// 1023 is the lowest code served and 1022 the highest one refused, so the two calls stand on both
// sides of the border.
TEST_F(PprFrameValues, RequestCodesBelowTheServedRangeAreRefusedBeforeAnyTraffic)
{
    VTestReplyServer server(8, AnswerByFile);
    const std::shared_ptr<VPprDataClient> client = Client(server, MixedFiles);
    try
    {
        GetFrameValues<int>(*client, 1022, 0, 9);
        FAIL() << "1022 was sent";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind(WStringToUtf8(L"Код запроса не поддерживается "), 0), 0u)
            << error.what();
    }
    EXPECT_TRUE(server.Requests().empty());
    // A range whose last frame lies before its first gives an empty result without an error, and
    // again without a request.
    EXPECT_TRUE(GetFrameValues<int>(*client, 1023, 5, 4).empty()) << "a reversed range";
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PprFrameValues, ARangeBeyondTheRideIsLoggedAndEndsAtItsLastFrame)
{
    VTestReplyServer server(8, AnswerByFile);
    // The ride ends at frame 9, so a range of 3 to 10 is cut to 3 to 9, which makes seven values.
    // The first is frame 3, file 8 with code 0, and the last belongs to file 9, which has none.
    const VPprFrameValues<int> values = GetFrameValues<int>(*Client(server, MixedFiles), 1023, 3, 10);
    EXPECT_TRUE(Logged(LogLevelError, L"Выход за пределы проезда"));
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values.front(), std::make_pair(80, false));
    EXPECT_EQ(values.back(), std::make_pair(0, true));
}

TEST_F(PprFrameValues, AnOversizedLengthIsRefusedAndAFailedExchangeKeepsTheFramesBefore)
{
    struct Case
    {
        const char* name;
        VTestReply reply;
        const wchar_t* logged;
    };
    std::vector<Case> cases;
    // The second argument is the length announced in place of the true one. One above the limit is
    // refused on the announcement itself.
    cases.push_back({"oversized", LengthPrefixed(VBytes(16, 0), PPR_MAX_ANSWER_LENGTH + 1),
                     L"Ответ сервера ППР длиннее допустимого: 262148"});
    cases.push_back({"announced the largest length, sent four bytes and closed",
                     []
                     {
                         // The limit itself is still an allowed length, so this case passes the
                         // length check and fails later, when the connection closes after four of
                         // the announced bytes.
                         VTestReply r = LengthPrefixed(VBytes(4, 0), PPR_MAX_ANSWER_LENGTH);
                         r.close = true;
                         return r;
                     }(),
                     L"read"});
    cases.push_back({"closed without an answer",
                     []
                     {
                         VTestReply r;
                         r.close = true;
                         return r;
                     }(),
                     L"read"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Two cases expect the same start of the message, so without the reset the text of one
        // would satisfy the next.
        log.Reset();
        // File 7 answers well; file 8 as the case says.
        VTestReplyServer server(8, [&](const VBytes& request)
                                { return Decode(request).file == 7 ? AnswerByFile(request) : c.reply; });
        const std::shared_ptr<VPprDataClient> client = Client(server, MixedFiles);
        const VPprFrameValues<int> values = GetFrameValues<int>(*client, 1023, 0, 9);
        // The exchange for file 8 fails at frame 3 and ends the fetch there. Frames 5 and 6 are
        // not returned either, although the answer for file 7 has already come: the result is an
        // unbroken run from the first frame.
        const VPprFrameValues<int> expected = {{70, false}, {71, false}, {72, false}};
        EXPECT_EQ(values, expected);
        EXPECT_TRUE(Logged(LogLevelError, c.logged));
        // After a failed exchange the connection is given up, as leftover bytes of a broken answer
        // could be taken for the start of the next one.
        EXPECT_FALSE(client->Connection().IsOpen());
    }
}

TEST_F(PprFrameValues, TheFetchRunsOffTheCallingThreadWhileTheProgressIsUpdated)
{
    // A server that never answers holds the request up for the client's time limit.
    VTestReplyServer server(8,
                            [](const VBytes&)
                            {
                                VTestReply r;
                                r.silent = true;
                                return r;
                            });
    // Created on the test's thread, which makes that thread the owner the updates are checked
    // against.
    VCountingProgress progress;
    const VPprFrameValues<int> values =
        FetchFrameValues<int>(Client(server, MixedFiles, std::chrono::milliseconds(400)), 1023, 0, 9, progress);
    // The very first exchange runs into the limit, so there are no earlier frames to keep.
    EXPECT_TRUE(values.empty());
    // The exchange is held up for 400 ms, so three updates need an interval well below that; an
    // interval of the whole wait would fail here.
    EXPECT_GE(progress.updates, 3);
    EXPECT_EQ(progress.foreignUpdates, 0);
    EXPECT_TRUE(Logged(LogLevelError, L"read"));

    VTestReplyServer failing(8, AnswerByFile);
    // Code 7 is below the served range. The exception of the fetch must reach the caller, not end
    // on the thread where the fetch ran.
    EXPECT_THROW(FetchFrameValues<int>(Client(failing, MixedFiles), 7, 0, 9, progress), std::runtime_error);
}

// The program's end (the progress cancelled) while a request waits for the machine: the fetch asks nothing more once
// that exchange is answered and returns the values of the frames so far, so that the wait lasts one exchange at most.
TEST_F(PprFrameValues, ACancelledProgressEndsTheFetchBeforeItsNextExchange)
{
    // Reports a cancel from the first look on and counts the looks, which the server's handler
    // uses to time its answer.
    class VEndingProgress : public VQuietProgress
    {
    public:
        bool IsCancelled() override
        {
            ++looks;
            return true;
        }
        // Atomic because the server's handler reads it while the fetch is still raising it.
        std::atomic<int> looks{0};
    };
    // Declared before the server, whose handler refers to it, so that it is destroyed after the
    // server.
    VEndingProgress progress;
    // The first file is answered once the fetch has seen the cancel and looked again (the stop is noted by then).
    VTestReplyServer server(8,
                            [&progress](const VBytes& request)
                            {
                                // Holds the first answer back until the cancel has been seen. An
                                // answer that came sooner could let the request for file 8 go out
                                // before the stop was noted, and the count of requests below would
                                // depend on timing.
                                EXPECT_TRUE(WaitFor([&progress] { return progress.looks >= 2; }));
                                return AnswerByFile(request);
                            });
    const VPprFrameValues<int> values = FetchFrameValues<int>(Client(server, MixedFiles), 1023, 0, 9, progress);
    EXPECT_EQ(server.Requests().size(), 1u) << "no file asked for after the cancel";
    // Frames 0 to 2 are served by the answer for file 7. Frame 3 would need file 8, so the result
    // ends before it, its last value being 70 + 2 = 72.
    ASSERT_EQ(values.size(), 3u) << "the frames of the first file, up to the second one";
    EXPECT_EQ(values[2].first, 72);
}
