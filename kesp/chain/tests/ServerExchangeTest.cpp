// The clients of the PPR server and of the rail-gap cameras against small servers on loopback that answer as the
// protocol says, answer wrongly or not at all; and the log lines of the joint-bar image server.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "calclib/options/VCalcOptions.h"
#include "kesp/chain/ImageServerLog.h"
#include "kesp/chain/PprServerConnection.h"
#include "kesp/chain/VImageSourceZazorKESP.h"
#include "kesp/chain/tests/CalcOptionsFixture.h"
#include "calclib/joints/tests/VTestReplyServer.h"

namespace
{
const std::wstring NoPprReply = L"Не удалось получить данные от сервера ППР";

// Reads four bytes, lowest first: FB FF FF FF gives -5. The top byte is made unsigned before its
// shift, since a byte of 0x80 or more moved up 24 bits would not fit a signed int. The caller sees
// to it that offset + 3 is inside the bytes.
std::int32_t I32At(const VBytes& bytes, std::size_t offset)
{
    return static_cast<std::int32_t>(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                                     std::uint32_t(bytes[offset + 3]) << 24);
}

// Two bytes, lowest first: 06 04 gives 0x0406, which is 1030. The cast brings back the sign of a
// value with the top bit set.
std::int16_t I16At(const VBytes& bytes, std::size_t offset)
{
    return static_cast<std::int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Points the PPR options at a test server. The port comes from the running server, so UseServer
// has to come after the server is made and before Connect.
class PprExchange : public CalcOptionsTest
{
protected:
    void UseServer(const VTestReplyServer& server)
    {
        SetCalcOption(L"PPR_SERVER_ADDRESS", L"127.0.0.1");
        SetCalcOption(L"PPR_SERVER_PORT", std::to_wstring(server.Port()));
    }
};
} // namespace

TEST_F(PprExchange, RepliesBecomeValuesInTheOrderReceived)
{
    VTestReplyServer server(8,
                            [](const VBytes& request)
                            {
                                // One server answers both requests of the test, so the kind in the
                                // request itself picks between whole numbers and floats.
                                const std::int16_t kind = I16At(request, 6);
                                if (kind == 1030)
                                    return LengthPrefixed(ValueBytes(std::vector<std::int32_t>{7, -3, 1 << 30}));
                                // Length 10: two values, the remainder ignored.
                                VBytes data = ValueBytes(std::vector<float>{1.5F, -2.25F});
                                data.insert(data.end(), {0xAA, 0xBB});
                                return LengthPrefixed(data);
                            });
    UseServer(server);
    PprServerConnection connection;
    EXPECT_FALSE(connection.IsConnected());
    connection.Connect();
    ASSERT_TRUE(connection.IsConnected());

    // 1.5 and -2.25 have exact binary forms, so the floats can be compared for equality after
    // their way over the wire.
    EXPECT_EQ(connection.RequestPprData<float>(1024, 0x7E81234), (std::vector<float>{1.5F, -2.25F}));
    EXPECT_EQ(connection.RequestPprData<std::int32_t>(1030, -5), (std::vector<std::int32_t>{7, -3, 1 << 30}));
    EXPECT_TRUE(connection.IsConnected());

    const std::vector<VBytes> requests = server.Requests();
    // Ends the test here if a request is absent, as the lines below index both.
    ASSERT_EQ(requests.size(), 2u);
    // The request has the second argument in bytes 0 to 3, a zero in bytes 4 and 5 and the first
    // argument in bytes 6 and 7. The -5 of the second request shows that the sign survives.
    EXPECT_EQ(I32At(requests[0], 0), 0x7E81234);
    EXPECT_EQ(I16At(requests[0], 4), 0);
    EXPECT_EQ(I16At(requests[0], 6), 1024);
    EXPECT_EQ(I32At(requests[1], 0), -5);
    EXPECT_EQ(I16At(requests[1], 6), 1030);
}

// Whatever way the exchange goes wrong, the caller gets an empty list and a logged error, not an
// exception, and the connection counts as closed from then on.
TEST_F(PprExchange, AFailedExchangeClosesTheConnectionForTheRestOfTheRide)
{
    struct Case
    {
        const char* name;
        VTestReply reply;
        std::wstring error;
    };
    // The second argument of LengthPrefixed announces a length other than the true one: two floats
    // are 8 bytes where 12 are promised. 0xFFFFFFF0 would be -16 if read as signed and nearly 4
    // GiB if not, and three bytes follow it. An announced length of zero is told apart from a
    // broken exchange by its own error text.
    const std::vector<Case> cases = {
        {"no data", LengthPrefixed({}), L"Нет данных ППР"},
        {"fewer bytes than announced", LengthPrefixed(ValueBytes(std::vector<float>{1, 2}), 12), NoPprReply},
        {"a broken length", LengthPrefixed({1, 2, 3}, 0xFFFFFFF0u), NoPprReply},
        {"half a length, then the close", VTestReply{{4, 0}, false, true}, NoPprReply},
        {"closed without a word", VTestReply{{}, false, true}, NoPprReply},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The reply is taken from the case by reference, which holds because the server ends with
        // this pass of the loop.
        VTestReplyServer server(8, [&](const VBytes&) { return c.reply; });
        UseServer(server);
        PprServerConnection connection;
        connection.Connect();
        VLogCapture log;
        EXPECT_TRUE(connection.RequestPprData<float>(1027, 1).empty());
        EXPECT_TRUE(log.Has(LogLevelError, c.error));
        EXPECT_FALSE(connection.IsConnected());
        EXPECT_TRUE(connection.RequestPprData<float>(1027, 1).empty());
        // Still one request after two calls: the second call gave its empty list without turning
        // to the server.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST_F(PprExchange, AServerThatNeverAnswersFailsTheRequestAfterAboutASecond)
{
    // The server takes the request and keeps silent with the connection open, so only the client's
    // own time limit can end the wait.
    VTestReplyServer server(8, [](const VBytes&) { return VTestReply{{}, true}; });
    UseServer(server);
    PprServerConnection connection;
    connection.Connect();
    VLogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(connection.RequestPprData<std::int32_t>(1031, 1).empty());
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the client did wait for the reply, with some slack below a
    // second; the upper one leaves room for a loaded machine.
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_TRUE(log.Has(LogLevelError, NoPprReply));

    // The failed request closed the connection, so the next one has to return at once. A limit of
    // 100 ms rules out a second wait of about a second, which would otherwise be paid for each
    // request of a ride.
    const auto again = std::chrono::steady_clock::now();
    EXPECT_TRUE(connection.RequestPprData<float>(1024, 1).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(100));
}

TEST_F(PprExchange, ConnectNamesWhatIsMissingOrUnreachable)
{
    // A port that nobody listens on: one taken from a server that has stopped.
    const unsigned short closedPort = VTestReplyServer(8, [](const VBytes&) { return VTestReply{}; }).Port();
    struct Case
    {
        std::wstring address;
        std::wstring port;
        std::wstring error;
    };
    const std::vector<Case> cases = {
        {L"", L"7000", L"Необходимо указать в настройках адрес сервера ППР"},
        {L"127.0.0.1", L"", L"Необходимо указать в настройках порт сервера ППР"},
        {L"127.0.0.1", std::to_wstring(closedPort), L"Не удалось соединиться с сервером ППР"},
    };
    // Both options are set in each pass, so that no case inherits an address or port from the one
    // before.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.error));
        SetCalcOption(L"PPR_SERVER_ADDRESS", c.address);
        SetCalcOption(L"PPR_SERVER_PORT", c.port);
        PprServerConnection connection;
        try
        {
            connection.Connect();
            ADD_FAILURE() << "connected";
        }
        catch (const std::runtime_error& error)
        {
            // A search that may match only at position 0 is a test of the beginning: the text has
            // to start with the error and the source file's name, and what follows the colon is
            // left open.
            EXPECT_EQ(std::string(error.what()).rfind(WStringToUtf8(c.error) + " PprServerConnection.cpp:", 0), 0u)
                << error.what();
        }
        EXPECT_FALSE(connection.IsConnected());
    }
}

namespace
{
// A camera server that answers every request with a picture of four bytes: the position asked for.
VTestReply PictureOfPosition(const VBytes& request)
{
    // Sending the position back as the picture lets a test tell from the picture which request it
    // answers. The request must have at least 40 bytes.
    return LengthPrefixed(VBytes(request.begin() + 36, request.begin() + 40));
}

// Both cameras get the loopback address here, while the port is left to each test, which may run
// one server, two or none that listens.
class CameraExchange : public CalcOptionsTest
{
protected:
    void SetUp() override
    {
        CalcOptionsTest::SetUp();
        for (const wchar_t* side : {L"LEFT", L"RIGHT"})
        {
            const std::wstring prefix = std::wstring(side) + L"_CAMERA_";
            SetCalcOption(prefix + L"SERVER_ADDRESS", L"127.0.0.1");
        }
    }
    void UseCamera(const wchar_t* side, const VTestReplyServer& server)
    {
        SetCalcOption(std::wstring(side) + L"_CAMERA_SERVER_PORT", std::to_wstring(server.Port()));
    }
};
} // namespace

// In these cases the side is swapped when movement and orientation have opposite signs, and kept
// when they agree or one of them is 0. The shift depends on the orientation alone: 1 takes the
// positive option, -1 and 0 the negative one. So 1, -1, -1 asks the right camera with -200.
TEST_F(CameraExchange, TheCameraOfTheSideAndTheShiftFollowTheCarOrientation)
{
    VTestReplyServer left(1024, PictureOfPosition);
    VTestReplyServer right(1024, PictureOfPosition);
    UseCamera(L"LEFT", left);
    UseCamera(L"RIGHT", right);
    // Four different shifts, so that the number alone shows which camera's option was used and of
    // which sign.
    SetCalcOption(L"LEFT_CAMERA_SHIFT_POSITIVE", L"100");
    SetCalcOption(L"LEFT_CAMERA_SHIFT_NEGATIVE", L"-100");
    SetCalcOption(L"RIGHT_CAMERA_SHIFT_POSITIVE", L"200");
    SetCalcOption(L"RIGHT_CAMERA_SHIFT_NEGATIVE", L"-200");
    // Scale and orientation are set for the right camera only; the left one shows what holds
    // without them, a scale of 0.8 and false.
    SetCalcOption(L"RIGHT_CAMERA_SCALE", L"1.25");
    SetCalcOption(L"RIGHT_CAMERA_ORIENTATION", L"Горизонтальная");
    struct Case
    {
        std::int32_t movement;
        std::int32_t orientation;
        std::int32_t side;
        std::int32_t cameraSide;
        std::int32_t shift;
        std::wstring name;
    };
    // The name keeps the side that was asked for, even where the other side's camera takes the
    // picture: the first case is named left and served by the right camera.
    const std::vector<Case> cases = {
        {1, -1, -1, 1, -200, L"zazor_5000_left"}, {-1, 1, -1, 1, 200, L"zazor_5000_left"},
        {1, 1, -1, -1, 100, L"zazor_5000_left"},  {0, -1, 1, 1, -200, L"zazor_5000_right"},
        {0, 0, -1, -1, -100, L"zazor_5000_left"}, {-1, -1, 1, 1, -200, L"zazor_5000_right"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.movement << " " << c.orientation << " " << c.side);
        VTestReplyServer& camera = c.cameraSide == -1 ? left : right;
        // The two servers live through all the cases and their requests add up, so each case looks
        // only at the growth.
        const std::size_t before = camera.Requests().size();
        // Making the source already asks for the first picture; no step is needed.
        VImageSourceZazorKESP source(c.movement, c.orientation, c.side, 5000);
        EXPECT_EQ(source.GetCameraSide(), c.cameraSide);
        EXPECT_EQ(source.GetShift(), c.shift);
        EXPECT_EQ(source.GetImageName(), c.name);
        EXPECT_EQ(source.GetDppText(), L"5000");
        EXPECT_EQ(source.GetPositionText(), L"Недоступно");
        EXPECT_EQ(source.GetScale(), c.cameraSide == 1 ? 1.25 : 0.8);
        EXPECT_EQ(source.GetOrientation(), c.cameraSide == 1);
        ASSERT_EQ(camera.Requests().size(), before + 1);
        const VBytes request = camera.Requests().back();
        EXPECT_EQ(request.size(), 1024u);
        // The shift is added to the coordinate: 5000 with -200 asks for 4800. Name and text above
        // keep the plain 5000.
        EXPECT_EQ(I32At(request, 36), 5000 + c.shift);
        EXPECT_EQ(VBytes(request.begin(), request.begin() + 36), VBytes(36, 0));
        ASSERT_EQ(source.GetImageSize(), 4u);
        // The camera sent back the position it was asked for, so this shows that the picture held
        // belongs to the shifted place.
        EXPECT_EQ(I32At(source.GetImageStream(), 0), 5000 + c.shift);
    }
}

// Each step asks for a new picture: 700 + 30 gives 730 on making, then 735, 740 and, one step
// back, 735.
TEST_F(CameraExchange, StepsMoveTheShiftByFiveCounts)
{
    VTestReplyServer left(1024, PictureOfPosition);
    UseCamera(L"LEFT", left);
    SetCalcOption(L"LEFT_CAMERA_SHIFT_POSITIVE", L"30");
    VImageSourceZazorKESP source(1, 1, -1, 700);
    source.StepForward();
    source.StepForward();
    source.StepBack();
    std::vector<std::int32_t> asked;
    for (const VBytes& request : left.Requests())
        asked.push_back(I32At(request, 36));
    EXPECT_EQ(asked, (std::vector<std::int32_t>{730, 735, 740, 735}));
    std::int32_t shown = 0;
    // ReadImage fills the caller's buffer and returns the bytes copied; the four bytes are the
    // position last asked for.
    ASSERT_EQ(source.ReadImage(&shown, sizeof shown), 4u);
    EXPECT_EQ(shown, 735);
}

TEST_F(CameraExchange, AMissingOrShortPictureLeavesThePictureBefore)
{
    struct Case
    {
        const char* name;
        VTestReply second;
        std::wstring error;
    };
    const std::vector<Case> cases = {
        {"no such picture", LengthPrefixed({}), L"Запрошенный кадр не обнаружен (1005)"},
        {"a short picture", LengthPrefixed({1, 2, 3}, 100), L"Ошибка чтения"},
        {"silence", VTestReply{{}, true}, L"Ошибка чтения"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Counts the requests, so that the first gets a good picture and the source can be made;
        // the failure comes with the step. It is declared before the server, whose handler refers
        // to it.
        std::size_t count = 0;
        VTestReplyServer left(1024, [&](const VBytes& request)
                              { return count++ == 0 ? PictureOfPosition(request) : c.second; });
        UseCamera(L"LEFT", left);
        VImageSourceZazorKESP source(1, 1, -1, 1000);
        VLogCapture log;
        // The step asks for 1005, the number named in the error of the first case.
        source.StepForward();
        EXPECT_TRUE(log.Has(LogLevelError, c.error));
        ASSERT_EQ(source.GetImageSize(), 4u);
        // Still the picture of 1000: an empty, cut or absent reply must not replace or clear what
        // is shown. In the short case 3 bytes of the announced 100 arrive, and even these are not
        // taken.
        EXPECT_EQ(I32At(source.GetImageStream(), 0), 1000);
    }
}

TEST_F(CameraExchange, BadOptionsAndAnUnreachableCameraMakeNoSource)
{
    // The temporary server ends with this statement, so its port has no listener when the source
    // tries it.
    const unsigned short closedPort = VTestReplyServer(1024, PictureOfPosition).Port();
    SetCalcOption(L"LEFT_CAMERA_SERVER_PORT", std::to_wstring(closedPort));
    EXPECT_THROW(VImageSourceZazorKESP(1, 1, -1, 10), std::runtime_error);
    VTestReplyServer left(1024, PictureOfPosition);
    UseCamera(L"LEFT", left);
    // The value begins with a valid number, so a parser that stopped at the letter would take it
    // for 12; it has to be refused as a whole.
    SetCalcOption(L"LEFT_CAMERA_SHIFT_POSITIVE", L"12a");
    try
    {
        VImageSourceZazorKESP source(1, 1, -1, 10);
        ADD_FAILURE() << "made";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_NE(std::string(error.what()).find("Некорректное значение 12a параметра"), std::string::npos)
            << error.what();
    }
    // The camera is reachable this time, yet it got no request: the bad shift stops the making
    // before a picture is asked for.
    EXPECT_TRUE(left.Requests().empty());
}

TEST(ImageServer, TheAddressIsTheFirstWordOfItsLine)
{
    TempFolder folder;
    struct Case
    {
        std::string file;
        std::wstring value;
    };
    // Blanks and tabs around the equals sign are dropped, and so is what follows the first word.
    // The key has to match in full, so RA_IMAGE_SERVER_2 does not count as this option.
    const std::vector<Case> cases = {
        {"RA_IMAGE_SERVER = 10.0.0.5:8080 spare\n", L"10.0.0.5:8080"},
        {"DUMP_INM=1\nRA_IMAGE_SERVER\t=\thost\n", L"host"},
        {"RA_IMAGE_SERVER_2=other\n", L""},
        {"RA_IMAGE_SERVER=\n", L""},
        {"", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // Each case writes the same file over, and a new option object is made for it, so that no
        // value of an earlier case is seen.
        EXPECT_EQ(RA_IMAGE_SERVER(folder.Write(".kespdebug", c.file).string()).GetValue(), c.value);
    }
    // A missing file gives the same empty address as a file without the option, not an error.
    EXPECT_EQ(RA_IMAGE_SERVER((folder.Path() / "missing").string()).GetValue(), L"");
}

TEST(ImageServer, JointBarRequestsAreLoggedOnlyWithAnAddressAndACoordinate)
{
    struct Case
    {
        std::wstring address;
        std::uint32_t coord;
        std::int32_t side;
        std::optional<std::wstring> line;
    };
    // A coordinate of 0 counts as none, and an empty address turns the logging off. The address
    // only decides whether the line is written and does not appear in it. A side other than -1 and
    // 1, here 0, is logged as undefined.
    const std::vector<Case> cases = {
        {L"host", 1234, -1, L"Запрос изображения накладки: системная координата 1234; сторона лев."},
        {L"host", 55, 1, L"Запрос изображения накладки: системная координата 55; сторона прав."},
        {L"host", 55, 0, L"Запрос изображения накладки: системная координата 55; сторона неопр."},
        {L"host", 0, 1, std::nullopt},
        {L"", 55, 1, std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.coord);
        // A new capture for each case, so that an empty log speaks of this request alone.
        VLogCapture log;
        LogJointImageRequest(c.address, c.coord, c.side);
        if (c.line)
            EXPECT_TRUE(log.Has(LogLevelDebug, *c.line));
        else
            EXPECT_TRUE(log.Lines().empty());
    }
}
