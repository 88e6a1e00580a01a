// The image sources of a ride against picture servers on loopback.

#include <gtest/gtest.h>

#include <boost/system/system_error.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/PackedDateTime.h"
#include "calclib/joints/VImageSourceJoint.h"
#include "calclib/joints/VImageSourceLV.h"
#include "calclib/joints/VImageSourcePPR.h"
#include "calclib/joints/VImageSourceZazor.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"

using testkit::VSyntheticRide;

namespace
{
// Drives the frame picture sources against in-process TCP servers and checks which request reaches
// which server, what picture and texts the source then holds, and what it logs. A test points the
// global options at its servers, builds a data set from a synthetic ride, then constructs a
// source, whose constructor already loads the first frame. Options therefore have to be set before
// the source exists. The server handlers echo request bytes into the picture, so a wrong file,
// frame or count shows up as wrong bytes. Failed loads are judged by the kept picture and the
// captured log.
constexpr std::uint32_t FileCode = (2019u << 20) | (5u << 16) | (12u << 11) | (10u << 6) | 33u;
// A file code packs year, month, day, hour and minute from the high bits down, so adding 1 moves
// the minute: FileCode reads 2019_05_12_10_33, the left file 10_34 and the right file 10_35. Three
// different codes let a request show which parameter it was built from.
constexpr std::uint32_t LeftFile = FileCode + 1;
constexpr std::uint32_t RightFile = FileCode + 2;

// Appends the value low byte first, the order the servers' answers use: 1250 (0x4E2) becomes E2 04
// 00 00.
void PutU32(VBytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads back what PutU32 writes. The offset must leave four bytes, as nothing is checked here. The
// top byte is cast before its shift, because a byte of 0x80 or more shifted by 24 as an int would
// reach the sign bit.
std::uint32_t U32(const VBytes& bytes, std::size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

// A picture answer whose bytes name the frame asked for, so that a test sees which picture the source holds.
VTestReply PictureOf(const VBytes& request, std::size_t extra = 0)
{
    // An 8-byte request carries the file code in bytes 0 to 3 and the frame index from byte 4; a
    // 1024-byte one carries the odometer count at byte 36. The modulo serves both: 36 % 8 is 4, so
    // the frame byte repeats, while 36 % 1024 stays 36. Frame 7 of an 8-byte request gives FF D8
    // 07 00 07 FF D9.
    const VBytes picture = {0xFF, 0xD8, request[4], request[5], request[36 % request.size()], 0xFF, 0xD9};
    VTestReply reply;
    // The length word counts the picture only; the extra zero bytes appended below lie outside it.
    PutU32(reply.bytes, static_cast<std::uint32_t>(picture.size()));
    reply.bytes.insert(reply.bytes.end(), picture.begin(), picture.end());
    reply.bytes.resize(reply.bytes.size() + extra, 0);
    return reply;
}

// A zero length with no bytes after it is the servers' way to say that the frame does not exist.
VTestReply NotFound()
{
    return VTestReply{{0, 0, 0, 0}};
}

class ImageSources : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are one instance shared by the whole process, so the defaults are restored
        // here to keep one test's addresses and shifts out of the next.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
    }

    // The test-kit ride with PPR and linear-camera codes on every frame: frame i is frame i of its files.
    std::shared_ptr<VDataSet> Ride()
    {
        const std::filesystem::path path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        auto dataSet = std::make_shared<VDataSet>();
        // EXPECT is used rather than ASSERT because a fatal assertion returns without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read))
            << WStringToUtf8(dataSet->GetLastError());
        EXPECT_TRUE(dataSet->Load(PRM_APRINFO));
        EXPECT_TRUE(dataSet->Load(PRM_DPP));
        const std::uint64_t count = dataSet->GetFrameCount();
        // Gives a parameter one value per frame: the same file code throughout, or the frame's own
        // number when index is set.
        const auto fill = [&](std::int32_t code, std::uint32_t file, bool index)
        {
            VUlongParameter& values = dataSet->GetUlongParameter(code);
            values.Create(count, 0, file);
            if (index)
                for (std::uint64_t i = 0; i < count; ++i)
                    values.GetItem(i) = static_cast<std::uint32_t>(i);
        };
        fill(PRM_PPR_FILE_CODE, FileCode, false);
        fill(PRM_PPR_KADR_CODE, 0, true);
        fill(PRM_LSF_NAME_LEFT, LeftFile, false);
        fill(PRM_LSF_INDEX_LEFT, 0, true);
        fill(PRM_LSF_NAME_RIGHT, RightFile, false);
        fill(PRM_LSF_INDEX_RIGHT, 0, true);
        VUlongParameter& pprDpp = dataSet->GetUlongParameter(PRM_PPR_DPP);
        pprDpp.Create(count, 0, 0);
        // Counts from 50000 up keep the PPR machine's odometer apart from the ride's own, so a
        // test can tell which of the two was used; frame 12 has 50012.
        for (std::uint64_t i = 0; i < count; ++i)
            pprDpp.GetItem(i) = 50000 + static_cast<std::uint32_t>(i);
        return dataSet;
    }

    // The car stood against its direction: every speed negative.
    static void ReverseSpeed(VDataSet& dataSet)
    {
        ASSERT_TRUE(dataSet.Load(PRM_SPEED));
        VParameter& speed = dataSet.GetParameter(PRM_SPEED);
        // Subtracting 1 makes a zero speed negative too: 0 becomes -1 and 5 becomes -6.
        for (std::uint64_t i = 0; i < speed.GetCount(); ++i)
            speed.GetItem(i) = -std::abs(speed.GetItem(i)) - 1;
    }

    static void Set(const std::wstring& key, const std::wstring& value)
    {
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(key).SetValue(value));
    }
    // The port is taken from the running server, so the server must be constructed first, and the
    // source only after this call.
    static void UseServer(const std::wstring& prefix, const VTestReplyServer& server)
    {
        Set(prefix + L"ADDRESS", L"127.0.0.1");
        Set(prefix + L"PORT", std::to_wstring(server.Port()));
    }

    // Matches the beginning of a message only, so that tests can leave out a variable tail. The
    // text is converted first because the captured log holds UTF-8.
    bool Logged(int level, const std::wstring& start) const
    {
        const std::string wanted = WStringToUtf8(start);
        const std::vector<std::string> texts = log.Texts(level);
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(wanted, 0) == 0; });
    }

    TempFolder folder;
    VSyntheticRide ride;
    VLogCapture log;
};

TEST_F(ImageSources, LinearVideoFramesComeFromTheServerOfTheSideThatFilmedTheRail)
{
    struct Case
    {
        const char* name;
        bool reversedSpeed;
        std::uint32_t servedFile;
    };
    for (const Case& c :
         std::vector<Case>{{"the car as it stood", false, LeftFile}, {"the car turned", true, RightFile}})
    {
        SCOPED_TRACE(c.name);
        // Fresh servers for each case start with no recorded requests, so the counts below belong
        // to one source.
        VTestReplyServer left(8, [](const VBytes& r) { return PictureOf(r); });
        VTestReplyServer right(8, [](const VBytes& r) { return PictureOf(r); });
        UseServer(L"LEFT_LV_SERVER_", left);
        UseServer(L"RIGHT_LV_SERVER_", right);
        const std::shared_ptr<VDataSet> dataSet = Ride();
        if (c.reversedSpeed)
            ReverseSpeed(*dataSet);
        // The direction is 1 in both cases, which leaves the sign of the speed as the only thing
        // that can switch the side.
        ASSERT_EQ(static_cast<std::int8_t>(dataSet->GetMoveDirection()), 1);
        // The -1 asks for the left rail. With a positive speed the left camera filmed it, with a
        // negative one the right camera did.
        VImageSourceLV source(dataSet, 7, -1);
        const VTestReplyServer& served = c.reversedSpeed ? right : left;
        ASSERT_EQ(served.Requests().size(), 1u);
        EXPECT_TRUE((c.reversedSpeed ? left : right).Requests().empty());
        EXPECT_EQ(U32(served.Requests()[0], 0), c.servedFile);
        EXPECT_EQ(source.GetImageStream(), (VBytes{0xFF, 0xD8, 7, 0, 7, 0xFF, 0xD9}));
        EXPECT_EQ(source.GetImageName(), L"PPR_" + PackedDateTimeText(c.servedFile) + L"[7]");
        EXPECT_EQ(source.GetDppText(), std::to_wstring(dataSet->GetUlongParameter(PRM_DPP).GetItem(7)));
        EXPECT_EQ(source.GetCaption(), source.GetDirectionText() + L" " + source.GetPositionText() + L" " +
                                           source.GetDateText() + L" [" + source.GetDppText() + L"]");
        EXPECT_NE(source.GetPositionText().find(L" км "), std::wstring::npos);
        EXPECT_TRUE(Logged(LogLevelDebug, c.reversedSpeed ? L"Запрос изображения с линейной камеры: правый борт"
                                                          : L"Запрос изображения с линейной камеры: левый борт"));
    }
}

TEST_F(ImageSources, StepsStayInsideTheRideAndAMissingFrameKeepsThePicture)
{
    // The handler holds a reference to this flag, so it is declared before the server and outlives
    // it. Changing it alters the answers without a new server or connection.
    bool found = true;
    VTestReplyServer left(8, [&](const VBytes& r) { return found ? PictureOf(r) : NotFound(); });
    UseServer(L"LEFT_LV_SERVER_", left);
    const std::shared_ptr<VDataSet> dataSet = Ride();
    const std::uint64_t last = dataSet->GetFrameCount() - 1;
    VImageSourceLV source(dataSet, 0, -1);
    source.StepBack();
    EXPECT_EQ(source.GetFrameIndex(), 0);
    source.GoToFrame(static_cast<std::int64_t>(last));
    source.StepForward();
    EXPECT_EQ(source.GetFrameIndex(), static_cast<std::int64_t>(last));
    source.GoToFrame(static_cast<std::int64_t>(last + 1));
    EXPECT_EQ(source.GetFrameIndex(), static_cast<std::int64_t>(last));
    // The four are the constructor, the step back held at frame 0, the jump to the last frame and
    // the step forward held there.
    EXPECT_EQ(left.Requests().size(), 4u) << "each step reloads, the ignored jump does not";

    // This is the last frame's picture, whose bytes differ from those frame 3 would give, so the
    // comparison below proves that nothing was replaced.
    const VBytes picture = source.GetImageStream();
    found = false;
    source.GoToFrame(3);
    EXPECT_EQ(source.GetImageStream(), picture);
    EXPECT_EQ(source.GetImageSize(), picture.size());
    EXPECT_TRUE(Logged(LogLevelError, L"Запрошенный кадр не обнаружен (" + PackedDateTimeText(LeftFile) + L".lsf[3])"));
}

TEST_F(ImageSources, PprFramesAndTheirFailures)
{
    bool dropConnection = false;
    VTestReplyServer server(8,
                            [&](const VBytes& r)
                            {
                                VTestReply reply = PictureOf(r);
                                // The length word promises nine bytes but one follows, so the
                                // answer breaks off in the middle of its picture.
                                if (dropConnection)
                                    reply = VTestReply{{9, 0, 0, 0, 1}, false, true};
                                return reply;
                            });
    UseServer(L"PPR_SERVER_", server);
    const std::shared_ptr<VDataSet> dataSet = Ride();
    VImageSourcePPR source(dataSet, 0, 12);
    ASSERT_EQ(server.Requests().size(), 1u);
    // Two little-endian words: the file code, then frame 12. The braces accept these 32-bit values
    // as bytes only because they are constants that fit.
    EXPECT_EQ(server.Requests()[0],
              (VBytes{FileCode & 0xFF, (FileCode >> 8) & 0xFF, (FileCode >> 16) & 0xFF, FileCode >> 24, 12, 0, 0, 0}));
    // A PPR source shows both counts of the frame, the ride's own and the PPR machine's, where the
    // linear camera source shows the first alone.
    EXPECT_EQ(source.GetDppText(), std::to_wstring(dataSet->GetUlongParameter(PRM_DPP).GetItem(12)) + L"/50012");
    EXPECT_EQ(source.GetImageName(), L"PPR_2019_05_12_10_33[12]");

    // A broken answer is logged and the source goes on with its picture.
    dropConnection = true;
    const VBytes picture = source.GetImageStream();
    source.StepForward();
    // The frame index moves on although the load failed, so from here the source stands at frame
    // 13 while still holding the picture of frame 12.
    EXPECT_EQ(source.GetFrameIndex(), 13);
    EXPECT_EQ(source.GetImageStream(), picture);
    // Clears what the broken answer logged, so the message checked next can only come from the
    // second step, which finds the connection gone.
    log.Reset();
    source.StepForward();
    EXPECT_TRUE(Logged(LogLevelError, L"Нет соединения с сервером ППР"));
}

TEST_F(ImageSources, APprSourceWithoutItsServerSaysSoOnceAndThenAtEachLoad)
{
    Set(L"PPR_SERVER_ADDRESS", L"");
    VImageSourcePPR source(Ride(), 0, 5);
    // The whole list is compared: construction reports the missing address and adds no second
    // error about the connection.
    EXPECT_EQ(log.Texts(LogLevelError),
              std::vector<std::string>{"Необходимо указать в настройках адрес сервера изображений ППР"});
    source.StepForward();
    source.StepBack();
    const std::vector<std::string> errors = log.Texts(LogLevelError);
    // One line for each of the two steps, while the address message is not repeated.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Нет соединения с сервером ППР"), 2);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), "Необходимо указать в настройках адрес сервера изображений ППР"),
              1);
}

TEST_F(ImageSources, JointStepsOfTheFrameAtTheShiftedOdometerCount)
{
    VTestReplyServer server(8,
                            [](const VBytes& r)
                            {
                                VTestReply reply = PictureOf(r);
                                // These three words follow the picture and are not part of its
                                // length: the answered count, then the vertical and horizontal
                                // steps in thousandths.
                                for (std::uint32_t value : {123456u, 1250u, 3999u})
                                    PutU32(reply.bytes, value);
                                return reply;
                            });
    UseServer(L"LEFT_JOINT_SERVER_", server);
    Set(L"LEFT_JOINT_SHIFT_POSITIVE", L"10"); // five frames of two counts
    const std::shared_ptr<VDataSet> dataSet = Ride();
    VImageSourceJoint source(dataSet, 5, -1);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(U32(server.Requests()[0], 0), FileCode);
    // The count of frame 5 plus the shift of 10 belongs to frame 10, and it is that frame's PPR
    // file and index that are requested.
    EXPECT_EQ(U32(server.Requests()[0], 4), 10u);
    EXPECT_TRUE(source.IsLoaded());
    EXPECT_EQ(source.GetAnsweredDpp(), 123456u);
    EXPECT_EQ(source.GetVerticalStep(), 1250u);
    EXPECT_EQ(source.GetHorizontalStep(), 3999u);
    const std::uint32_t wanted = dataSet->GetUlongParameter(PRM_DPP).GetItem(5) + 10;
    EXPECT_TRUE(Logged(LogLevelDebug, L"ДПП: " + std::to_wstring(wanted)));
    // The steps are logged divided by 1000 with two decimals: 1250 gives 1.25 and 3999 rounds to
    // 4.00.
    EXPECT_TRUE(Logged(LogLevelDebug, L"ДПП: 123456 Вертикальная: 1.25 Горизонтальная: 4.00"));

    // A count beyond the ride's last finds no frame and asks for nothing.
    source.GoToFrame(static_cast<std::int64_t>(dataSet->GetFrameCount() - 1));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(Logged(LogLevelError, L"Выход за пределы проезда"));
}

TEST_F(ImageSources, GapPicturesByOdometerCountAndShift)
{
    // Gap cameras take requests of 1024 bytes, against 8 for the other sources; the server has to
    // be told the length to read.
    VTestReplyServer left(1024, [](const VBytes& r) { return PictureOf(r); });
    VTestReplyServer right(1024, [](const VBytes& r) { return PictureOf(r); });
    UseServer(L"LEFT_CAMERA_SERVER_", left);
    UseServer(L"RIGHT_CAMERA_SERVER_", right);
    Set(L"RIGHT_CAMERA_SHIFT_NEGATIVE", L"3");
    Set(L"RIGHT_CAMERA_SCALE", L"0.5");
    Set(L"RIGHT_CAMERA_ORIENTATION", L"Горизонтальная");
    const std::shared_ptr<VDataSet> dataSet = Ride();
    ReverseSpeed(*dataSet);
    const std::uint32_t dpp = dataSet->GetUlongParameter(PRM_DPP).GetItem(4);
    // The last argument turns on the mode in which steps change the shift instead of the frame.
    VImageSourceZazor source(dataSet, 4, -1, true);
    // The left rail was filmed by the right camera, with the right camera's shift for a negative speed.
    ASSERT_TRUE(left.Requests().empty());
    ASSERT_EQ(right.Requests().size(), 1u);
    // The sum is signed because a shift may be negative. The expected request is built whole, so
    // machine, session and count are all compared.
    const VImageRequest first =
        MakeImageRequest(dataSet->GetMachineId(), dataSet->GetSessionId(), static_cast<std::int32_t>(dpp) + 3);
    EXPECT_EQ(right.Requests()[0], VBytes(first.begin(), first.end()));
    EXPECT_EQ(source.GetImageName().substr(0, 3), L"ЛВ_");
    EXPECT_NE(source.GetImageName().find(L"_dir=" + dataSet->GetAprinfo().dirCode + L"_"), std::wstring::npos);
    // The caption names the rail, not the camera: it says left although the right camera's server
    // answered.
    EXPECT_EQ(source.GetCaption().substr(source.GetCaption().size() - 6), L"[лев.]");
    EXPECT_TRUE(source.HasRuler());
    EXPECT_EQ(source.GetScale(), 0.5);
    EXPECT_TRUE(source.GetOrientation());

    for (int i = 0; i < 4; ++i)
        source.StepForward();
    // The shift starts from the option's 3 and gains 20 over four steps, five counts a step. Each
    // picture is requested at the count of frame 4 plus the current shift.
    EXPECT_EQ(source.GetShift(), 23);
    EXPECT_EQ(source.GetFrameIndex(), 4);
    EXPECT_EQ(static_cast<std::int32_t>(U32(right.Requests().back(), 36)), static_cast<std::int32_t>(dpp) + 23);
    source.GoToFrame(9);
    EXPECT_EQ(source.GetFrameIndex(), 4) << "shift-step mode keeps its frame";

    source.CommitShift();
    // Without UPDATE_CAMERA_SHIFT the commit leaves the option as it was. Once that is on, the new
    // shift goes back to the key it was read from, that of the right camera at negative speed.
    EXPECT_EQ(VCalcOptions::Instance().GetVar(L"RIGHT_CAMERA_SHIFT_NEGATIVE").GetValue(), L"3");
    Set(L"UPDATE_CAMERA_SHIFT", L"Да");
    source.CommitShift();
    EXPECT_EQ(VCalcOptions::Instance().GetVar(L"RIGHT_CAMERA_SHIFT_NEGATIVE").GetValue(), L"23");
    EXPECT_TRUE(Logged(LogLevelDebug, L"Обновлено смещение ДПП: 23 (правый борт -)23"));
}

TEST_F(ImageSources, AGapSourceSteppingBackFromTheFirstFrameStaysThere)
{
    VTestReplyServer left(1024, [](const VBytes& r) { return PictureOf(r); });
    UseServer(L"LEFT_CAMERA_SERVER_", left);
    Set(L"USE_DPP_PPR", L"Да");
    const std::shared_ptr<VDataSet> dataSet = Ride();
    VImageSourceZazor source(dataSet, 0, -1, false);
    source.StepBack();
    EXPECT_EQ(source.GetFrameIndex(), 0);
    EXPECT_FALSE(Logged(LogLevelError, L"Выход за пределы проезда"));
    source.StepForward();
    EXPECT_EQ(source.GetFrameIndex(), 1);
    // Construction, the step back that reloads frame 0, and the step forward each send one
    // request, so index 2 is the request for frame 1.
    ASSERT_EQ(left.Requests().size(), 3u);
    EXPECT_EQ(U32(left.Requests()[2], 36), 50001u) << "the PPR machine's count when chosen";

    // One past the last frame. Unlike GoToFrame on the linear camera source, which ignores such a
    // jump, SetFrame takes it: it logs an error and replaces the position text, but sends no
    // request.
    source.SetFrame(dataSet->GetFrameCount());
    EXPECT_TRUE(Logged(LogLevelError, L"Выход за пределы проезда"));
    EXPECT_EQ(source.GetPositionText(), L"Выход за границы проезда");
    EXPECT_EQ(left.Requests().size(), 3u);
}

TEST_F(ImageSources, AServerThatCannotBeReachedIsASystemError)
{
    // The temporary server is destroyed at the end of this statement, leaving the number of a port
    // on which it no longer listens.
    const unsigned short closed = VTestReplyServer(8, [](const VBytes&) { return VTestReply{}; }).Port();
    Set(L"LEFT_LV_SERVER_ADDRESS", L"127.0.0.1");
    Set(L"LEFT_LV_SERVER_PORT", std::to_wstring(closed));
    // The failed connection leaves the constructor as an exception, so no source comes to exist; a
    // missing frame or a broken answer is only logged.
    EXPECT_THROW(VImageSourceLV(Ride(), 0, -1), boost::system::system_error);
}
} // namespace
