// The request records of the image servers and the AVIKON client against a server on loopback.

#include <gtest/gtest.h>

#include <boost/system/system_error.hpp>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "calclib/joints/VAvikonClient.h"
#include "calclib/joints/VImageSource.h"
#include "calclib/joints/tests/VTestReplyServer.h"

namespace
{
// The cast to unsigned keeps the two's complement bits, so -5 becomes FB FF FF FF and error codes
// can be built the same way as lengths.
VBytes Le32(std::int64_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

VBytes Join(std::initializer_list<VBytes> parts)
{
    VBytes all;
    for (const VBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

VBytes Text(const std::string& text)
{
    return VBytes(text.begin(), text.end());
}

// 2019-05-12 10:33.
constexpr std::uint32_t FileCode = (2019u << 20) | (5u << 16) | (12u << 11) | (10u << 6) | 33u;

TEST(ImageRequests, FrameCodeRequestsArePackedLittleEndian)
{
    // The frame index has only two bytes here, so 0x12345 is cut to 0x2345 and sent as 45 23. The
    // last argument fills the two bytes after it.
    const VFrameCodeRequest picture = MakeFrameCodeRequest(FileCode, 0x12345, 0);
    EXPECT_EQ(VBytes(picture.begin(), picture.end()), Join({Le32(FileCode), {0x45, 0x23, 0, 0}}));
    const VFrameCodeRequest profile = MakeFrameCodeRequest(FileCode, 7, 2);
    EXPECT_EQ(VBytes(profile.begin(), profile.end()), Join({Le32(FileCode), {7, 0, 2, 0}}));
    const VFrameCodeRequest channel = MakeFrameCodeRequest(FileCode, 7, 1025);
    // 1025 is 0x0401 and does not fit in one byte, so both bytes of the last field have to be
    // joined to get it back.
    EXPECT_EQ(channel[6] | channel[7] << 8, 1025);
    // The step request has no last field and gives the index all four bytes, so 0x12345 survives
    // whole.
    const VFrameCodeRequest step = MakeJointStepRequest(FileCode, 0x12345);
    EXPECT_EQ(VBytes(step.begin(), step.end()), Join({Le32(FileCode), Le32(0x12345)}));
}

TEST(ImageRequests, FramesAreNamedByTheirFileAndIndex)
{
    // The name is unpacked from the bit fields of the code: year from bit 20, month from 16, day
    // from 11, hour from 6 and the minute in the low six bits.
    EXPECT_EQ(FrameFileText(FileCode, 7), L"2019_05_12_10_33.lsf[7]");
}

TEST(ImageRequests, GapCameraTextsAreCutToTheirFields)
{
    // The record holds 20 bytes of the first text, 16 of the second from offset 20, then the
    // number at offset 36. A text that fills its field has no closing zero, so a reader must go by
    // the field width.
    const VImageRequest exact = MakeImageRequest(std::wstring(20, L'M'), L"Сессия", -5);
    EXPECT_EQ(std::string(exact.begin(), exact.begin() + 20), std::string(20, 'M'));
    EXPECT_EQ(exact[20], 0xD1); // "С" in CP1251
    // The six letters take one byte each, 20 to 25, and the rest of the field is zero.
    EXPECT_EQ(exact[26], 0);
    EXPECT_EQ(VBytes(exact.begin() + 36, exact.begin() + 40), Le32(-5));
    // Both texts are too long, by 5 and by 1 characters. The cut keeps them from running into the
    // next field, which the number at offset 36 confirms.
    const VImageRequest longer = MakeImageRequest(std::wstring(25, L'M'), std::wstring(17, L'S'), 1);
    EXPECT_EQ(std::string(longer.begin(), longer.begin() + 20), std::string(20, 'M'));
    EXPECT_EQ(std::string(longer.begin() + 20, longer.begin() + 36), std::string(16, 'S'));
    EXPECT_EQ(longer[36], 1);
    EXPECT_TRUE(std::all_of(longer.begin() + 40, longer.end(), [](std::uint8_t b) { return b == 0; }));
}

// An AVIKON server whose answers the test gives in turn, one per request.
class AvikonExchange : public ::testing::Test
{
protected:
    void Serve(std::vector<VTestReply> replies)
    {
        // The answers must be in place before the server starts, because its handler reads them.
        answers = std::move(replies);
        server = std::make_unique<VTestReplyServer>(VTestReplyServer::SelfCountedRequests,
                                                    [this](const VBytes&)
                                                    {
                                                        const std::size_t i = next++;
                                                        // A request beyond the prepared answers gets no
                                                        // bytes and a closed connection, so an unexpected
                                                        // extra request fails instead of waiting.
                                                        return i < answers.size() ? answers[i] : VTestReply{{}, true};
                                                    });
        std::wstring error;
        ASSERT_TRUE(client.Connect(L"127.0.0.1", std::to_wstring(server->Port()), error)) << WStringToUtf8(error);
        EXPECT_EQ(error, L"");
    }

    static VTestReply Reply(VBytes bytes) { return VTestReply{std::move(bytes)}; }

    // Members are destroyed in reverse order, so the server, whose handler uses answers and next,
    // goes before them.
    std::vector<VTestReply> answers;
    std::atomic<std::size_t> next{0};
    std::unique_ptr<VTestReplyServer> server;
    VAvikonClient client{std::chrono::milliseconds(500)};
    VLogCapture log;
};

TEST_F(AvikonExchange, SessionIsSetByNameWithAClosingZero)
{
    // The first number of an answer is either a status or a length: 0 is success here, a negative
    // value is an error code, and 3 is refused because it is less than the four bytes of the
    // number itself.
    Serve({Reply(Le32(0)), Reply(Le32(0)), Reply(Le32(3)), Reply(Le32(-5))});
    // Old text shows that a successful call clears the message.
    std::wstring error = L"old";
    EXPECT_TRUE(client.SetSession("", error));
    EXPECT_EQ(error, L"");
    EXPECT_TRUE(client.SetSession("{A1-Б}", error));
    EXPECT_FALSE(client.SetSession("x", error));
    EXPECT_EQ(error, L"SSET Answer: Некорректный ответ (3 байта)");
    EXPECT_FALSE(client.SetSession("x", error));
    EXPECT_EQ(error, L"SSET Answer: Сервер вернул ошибку SET_REQUIRED (-5)");
    EXPECT_TRUE(log.Has(LogLevelError, L"SSET Answer: Сервер вернул ошибку SET_REQUIRED (-5)"));
    const std::vector<VBytes> requests = server->Requests();
    ASSERT_EQ(requests.size(), 4u);
    // The leading length counts itself: 4 + 4 for the command + 1 for the closing zero = 9. The
    // name below takes 7 bytes in UTF-8, where the Cyrillic letter needs two, which gives 16.
    EXPECT_EQ(requests[0], Join({Le32(9), Text("SSET"), {0}}));
    EXPECT_EQ(requests[1], Join({Le32(16), Text("SSET{A1-Б}"), {0}}));
}

TEST_F(AvikonExchange, SessionBoundsNeedBothAnswers)
{
    // One call uses two answers, one for the beginning and one for the end. In the good pair -20
    // is a value and not an error, since the error test applies to the leading number, which is 8.
    Serve({Reply(Join({Le32(8), Le32(-20)})), Reply(Join({Le32(8), Le32(900)})), Reply(Join({Le32(8), Le32(5)})),
           Reply(Le32(-10))});
    std::pair<std::int32_t, std::int32_t> bounds;
    std::wstring error;
    EXPECT_TRUE(client.GetSessionBounds(bounds, error));
    EXPECT_EQ(bounds, std::make_pair(-20, 900));
    // The text is filled on success too, so callers must judge by the returned bool and not by an
    // empty message.
    EXPECT_EQ(error, L"Границы сессии: -20 - 900");
    EXPECT_FALSE(client.GetSessionBounds(bounds, error));
    // The beginning, 5, did arrive, but a failed end discards it and both bounds become -1.
    EXPECT_EQ(bounds, std::make_pair(-1, -1));
    EXPECT_EQ(error, L"SEND Answer: Сервер вернул ошибку INTERNAL (-10)");
    const std::vector<VBytes> requests = server->Requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], Join({Le32(8), Text("SBEG")}));
    EXPECT_EQ(requests[1], Join({Le32(8), Text("SEND")}));
}

TEST_F(AvikonExchange, FrameOfACoordinate)
{
    // A full answer is 4 + 1 + 4 = 9 bytes: length, channel, frame. The second answer has a length
    // of 4, which covers nothing but itself, and so is refused.
    Serve({Reply(Join({Le32(9), {3}, Le32(4711)})), Reply(Le32(4)), Reply(Le32(-99))});
    std::uint8_t channel = 0;
    std::int32_t frame = 0;
    std::wstring error;
    EXPECT_TRUE(client.FindFrame(2, -300, channel, frame, error));
    EXPECT_EQ(channel, 3);
    EXPECT_EQ(frame, 4711);
    EXPECT_FALSE(client.FindFrame(2, 1, channel, frame, error));
    EXPECT_EQ(error, L"FMRK Answer: Некорректный ответ (4 байта)");
    EXPECT_FALSE(client.FindFrame(2, 1, channel, frame, error));
    EXPECT_EQ(error, L"FMRK Answer: Сервер вернул ошибку GENERIC (-99)");
    EXPECT_EQ(server->Requests()[0], Join({Le32(13), Text("FMRK"), {2}, Le32(-300)}));
}

TEST_F(AvikonExchange, FramesAndTheirAnswers)
{
    const VBytes jpeg = {0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9};
    // A frame answer starts with 13 bytes: length 4, channel 1, frame 4, picture size 4. The
    // picture follows, so 7 bytes of it give 20 in total, and a stated length of 12 is one short
    // of the minimum.
    Serve({Reply(Join({Le32(13 + 7), {3}, Le32(101), Le32(7), jpeg})), // the picture
           Reply(Le32(-6)),                                            // nothing follows an error
           Reply(Le32(12)),                                            // too short for a frame answer
           Reply(Join({Le32(13), {3}, Le32(103), Le32(0)})),           // an empty picture
           Reply(Join({Le32(13 + 100), {3}, Le32(104), Le32(100), VBytes(40, 7)}))});
    // The last answer promises 100 bytes and sends 40; closing the connection then ends the
    // client's read.
    answers.back().close = true;
    // The frame goes in and out: 100 is sent, 101 comes back, and the next request starts from
    // 101.
    std::int32_t frame = 100;
    std::vector<std::uint8_t> picture;
    // The counter is added to, not set: 1000 + 7 = 1007. Failed calls and the empty picture leave
    // it there.
    std::uint64_t bytes = 1000;
    std::wstring error;
    EXPECT_TRUE(client.GetFrame(true, 3, frame, picture, bytes, error));
    EXPECT_EQ(frame, 101);
    EXPECT_EQ(picture, jpeg);
    EXPECT_EQ(bytes, 1007u);

    EXPECT_FALSE(client.GetFrame(false, 3, frame, picture, bytes, error));
    EXPECT_EQ(error, L"NFRM Answer: Сервер вернул ошибку DATA_NOT_FOUND (-6)");
    EXPECT_FALSE(client.GetFrame(false, 3, frame, picture, bytes, error));
    EXPECT_EQ(error, L"NFRM Answer: Некорректный ответ (12 байт)");
    // A picture of size 0 is a success with an empty buffer, not an error.
    EXPECT_TRUE(client.GetFrame(false, 3, frame, picture, bytes, error));
    EXPECT_EQ(frame, 103);
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(bytes, 1007u);

    // Filled again so that the check for an empty buffer after the failure proves it was cleared.
    picture = jpeg;
    EXPECT_FALSE(client.GetFrame(false, 3, frame, picture, bytes, error));
    EXPECT_EQ(error, L"NFRM Answer: Получено 40 байт вместо 100");
    EXPECT_TRUE(picture.empty()) << "a picture cut short is not kept";
    EXPECT_EQ(bytes, 1007u);

    const std::vector<VBytes> requests = server->Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0], Join({Le32(13), Text("GFRM"), {3}, Le32(100)}));
    EXPECT_EQ(requests[1], Join({Le32(13), Text("NFRM"), {3}, Le32(101)}));
}

TEST_F(AvikonExchange, AServerThatStopsAnsweringFailsTheOperationWithinTheLimit)
{
    Serve({VTestReply{{}, true}});
    std::wstring error;
    EXPECT_FALSE(client.SetSession("s", error));
    // Only the beginning is compared, because the rest is the system's own error text.
    EXPECT_EQ(error.rfind(L"SSET Answer: Ошибка ввода/вывода. ", 0), 0u) << WStringToUtf8(error);
}

TEST(AvikonConnect, MissingSettingsAndUnreachableServers)
{
    VLogCapture log;
    VAvikonClient client(std::chrono::milliseconds(500));
    std::wstring error;
    EXPECT_FALSE(client.Connect(L"", L"7000", error));
    EXPECT_EQ(error, L"Соединение с сервером: Не указан адрес сервера");
    EXPECT_FALSE(client.Connect(L"127.0.0.1", L"", error));
    EXPECT_EQ(error, L"Соединение с сервером: Не указан порт сервера");
    // The temporary server is destroyed at the end of this statement, which leaves a port number
    // that was just in use but has no listener.
    const unsigned short closed = VTestReplyServer(8, [](const VBytes&) { return VTestReply{}; }).Port();
    EXPECT_FALSE(client.Connect(L"127.0.0.1", std::to_wstring(closed), error));
    EXPECT_EQ(error.rfind(L"Соединение с сервером: Ошибка ввода/вывода. ", 0), 0u) << WStringToUtf8(error);
    // A service name that cannot be resolved throws, while a refused connection returns false with
    // a message, so callers have to handle both.
    EXPECT_THROW(client.Connect(L"127.0.0.1", L"no-such-service-here", error), boost::system::system_error);
    // Without an operation under way a failure says so.
    EXPECT_FALSE(client.SetSession("s", error));
    // With no connection the failure comes at the sending step, hence Request and not Answer in
    // the text.
    EXPECT_EQ(error.rfind(L"SSET Request: Ошибка ввода/вывода. ", 0), 0u) << WStringToUtf8(error);
}
} // namespace
