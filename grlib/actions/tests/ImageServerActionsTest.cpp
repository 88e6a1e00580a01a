// The actions that fetch from the image servers on a test-kit ride of 1000 m whose frames carry PPR and linear-camera
// codes (frame i is frame i of its files): the picture of the clicked frame from the server of its kind, and the rail
// cross-sections of the selected stretch from the PPR machine server. The servers run on loopback.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/VImageSource.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/actions/VExportActions.h"
#include "grlib/actions/VPictureActions.h"
#include "grlib/actions/tests/TestUi.h"
#include "grlib/actions/tests/ViewFixture.h"
#include "grlib/providers/VFrameRange.h"
#include "grlib/providers/VMousePositionData.h"
#include "grlib/providers/VSelectionInfo.h"

namespace
{
// Appends the value with its lowest byte first, whatever the byte order of the machine: 123456,
// which is 0x0001E240, becomes 40 E2 01 00.
void PutU32(VBytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A picture whose bytes name the frame asked for, followed by the extra values some servers send with it.
VTestReply PictureOf(const VBytes& request, const std::vector<std::uint32_t>& extra = {})
{
    // The picture has only the JPEG start and end markers around two bytes of the request. It
    // needs a request of at least six bytes; the servers here take 8 or 1024.
    const VBytes picture = {0xFF, 0xD8, request[4], request[5], 0xFF, 0xD9};
    VTestReply reply;
    PutU32(reply.bytes, static_cast<std::uint32_t>(picture.size()));
    reply.bytes.insert(reply.bytes.end(), picture.begin(), picture.end());
    // The extra values come after the picture and are not counted in the length sent first, which
    // stays 6.
    for (std::uint32_t value : extra)
        PutU32(reply.bytes, value);
    return reply;
}

// A cross-section of one point (7, 8).
VTestReply Section(const VBytes&)
{
    VTestReply reply;
    for (std::uint32_t value : {20u, 1u, 1u, 8u})
        PutU32(reply.bytes, value);
    // Floats travel as their bit patterns through the same byte order: 7.0f is 0x40E00000 and is
    // sent as 00 00 E0 40. With the four integers before them the reply is 24 bytes.
    for (float value : {7.0f, 8.0f})
        PutU32(reply.bytes, std::bit_cast<std::uint32_t>(value));
    return reply;
}

// The line ends are dropped, and one at the end of the file adds no empty line. A file that can't
// be opened gives no lines.
std::vector<std::string> Lines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class ImageServerActions : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are one instance for the whole process and UseServer writes into them, so
        // they are reset here and again in TearDown; otherwise a later test would be pointed at a
        // server that is gone.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        ride.SetKilometres(100, {1000});
        ride.Write(path);
        // Must follow Write, because it opens the file just written.
        dataSet = Open();
        // 10 m of track per device unit: the area shows 0 to 2000 m.
        fixture.axes->SelectScaleX(400);
        // The position data learns of the mouse only through this handler; without it Click would
        // move the mouse and the actions would not notice.
        fixture.drawing.AddEventHandler(EVENT_MOUSE_MOTION, mouse);
    }
    void TearDown() override { VCalcOptions::Instance().SetDefaults(); }

    // The ride with the PPR frame codes, the odometer counts of the PPR machine (from 50000) unless told otherwise,
    // and the linear-camera codes.
    std::shared_ptr<VDataSet> Open(bool pprCounts = true) const { return Open(path, pprCounts); }
    // The codes are put into the opened data set in memory, and the file itself is not changed.
    // EXPECT is used because ASSERT can't return from a function that has a result.
    static std::shared_ptr<VDataSet> Open(const std::filesystem::path& file, bool pprCounts)
    {
        auto opened = std::make_shared<VDataSet>();
        EXPECT_TRUE(opened->Open(platform::ToWide(file), VFileOpenMode::Read)) << opened->GetLastError();
        EXPECT_TRUE(opened->Load(PRM_APRINFO));
        const std::uint64_t count = opened->GetFrameCount();
        // With index set, frame i gets base + i, so PRM_PPR_DPP runs 50000, 50001 and so on.
        // Without it the loop condition is false at once and the values stay as Create left them.
        const auto fill = [&](std::int32_t code, std::uint32_t base, bool index)
        {
            VUlongParameter& values = opened->GetUlongParameter(code);
            values.Create(count, 0, base);
            for (std::uint64_t i = 0; index && i < count; ++i)
                values.GetItem(i) = base + static_cast<std::uint32_t>(i);
            // Set by hand, since these values were filled in here and not read by Load.
            values.loaded = true;
        };
        fill(PRM_PPR_FILE_CODE, FileCode, false);
        fill(PRM_PPR_KADR_CODE, 0, true);
        fill(PRM_LSF_NAME_LEFT, FileCode, false);
        fill(PRM_LSF_INDEX_LEFT, 0, true);
        // Leaving this parameter out gives the tests a ride on which the PPR actions have to
        // report a missing parameter.
        if (pprCounts)
            fill(PRM_PPR_DPP, 50000, true);
        return opened;
    }

    // The prefix selects the server: PPR_SERVER_ gives the options PPR_SERVER_ADDRESS and
    // PPR_SERVER_PORT. The server must already exist, as its port is asked for here. A failed
    // ASSERT leaves only this helper, not the calling test.
    static void UseServer(const std::wstring& prefix, const VTestReplyServer& server)
    {
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(prefix + L"ADDRESS").SetValue(L"127.0.0.1"));
        ASSERT_TRUE(VCalcOptions::Instance().GetVar(prefix + L"PORT").SetValue(std::to_wstring(server.Port())));
    }

    // Only moves the mouse; no button is involved. At 10 m per device unit, 500 m lies 50 units
    // right of AREA_X.
    void Click(double metres) { fixture.MoveMouse(AREA_X + metres / 10, 60); }

    // Five numbers packed side by side: 33 in bits 0 to 5, 10 from bit 6, 12 from bit 11, 5 from
    // bit 16 and 2019 from bit 20. Each fits below the start of the next, so they don't overlap.
    static constexpr std::uint32_t FileCode = (2019u << 20) | (5u << 16) | (12u << 11) | (10u << 6) | 33u;

    TempFolder folder;
    // Built from folder, which therefore has to be declared before it.
    std::filesystem::path path = folder.Path() / testkit::RideFileName;
    testkit::VSyntheticRide ride;
    std::shared_ptr<VDataSet> dataSet;
    ViewFixture fixture;
    std::shared_ptr<VMousePositionData> mouse = std::make_shared<VMousePositionData>();
    std::shared_ptr<VFrameRange> frames = std::make_shared<VFrameRange>(0, 4000);
    std::shared_ptr<VRecordingImageView> view = std::make_shared<VRecordingImageView>();
    VLogCapture log;
};
} // namespace

TEST_F(ImageServerActions, EachPictureActionShowsTheClickedFrameFromItsServer)
{
    using Make = std::function<std::shared_ptr<VPictureAction>()>;
    // Holds what differs between the picture actions. make is a function so that each action is
    // built inside the loop, after its server's address has been set.
    struct Case
    {
        const wchar_t* prefix;
        // The length of one request in bytes, which the test server is given when it is created.
        std::size_t requestSize;
        std::vector<std::uint32_t> extra;
        Make make;
        std::wstring name;
        std::wstring title;
    };
    const std::vector<Case> cases = {
        {L"LEFT_JOINT_SERVER_",
         8,
         {123456, 1250, 3999},
         [&] { return std::make_shared<VShowJoint>(fixture.axes, dataSet, mouse, frames, view, -1); },
         L"Показать ступеньку в стыке",
         L"Ступенька в стыке"},
        {L"LEFT_LV_SERVER_",
         8,
         {},
         [&] { return std::make_shared<VShowLV>(fixture.axes, dataSet, mouse, frames, view, -1); },
         L"Показать изображение линейного видео",
         L"Линейное видео"},
        {L"PPR_SERVER_",
         8,
         {},
         [&] { return std::make_shared<VShowPPR>(fixture.axes, dataSet, mouse, frames, view); },
         L"Показать кадр ППР",
         L"ППР"},
        {L"LEFT_CAMERA_SERVER_",
         1024,
         {},
         [&] { return std::make_shared<VShowZazor>(fixture.axes, dataSet, mouse, frames, view, -1, L""); },
         L"Показать изображение",
         L"Зазор"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.title));
        // A new server for each case starts with an empty request list, so the counts below are 1
        // in every round. The handler refers to c, which outlives the server.
        VTestReplyServer server(c.requestSize, [&](const VBytes& r) { return PictureOf(r, c.extra); });
        UseServer(c.prefix, server);
        const std::shared_ptr<VPictureAction> action = c.make();
        EXPECT_EQ(action->GetName(), c.name);
        fixture.MoveMouse(0, 0);
        EXPECT_FALSE(action->IsEnabled()) << "the mouse is not over the axes";

        Click(500);
        ASSERT_TRUE(action->IsEnabled());
        // The view is shared by all cases and keeps its captions, so the count before Execute is
        // what the new picture is measured against.
        const std::size_t shown = view->captions.size();
        action->Execute();
        ASSERT_EQ(view->captions.size(), shown + 1);
        EXPECT_EQ(view->captions.back(), c.title);
        // The expected frame is looked up by coordinate in the ride itself, independently of the
        // action.
        const std::uint64_t frame = dataSet->GetAbsCoord().FindIndex(500, VClamp::Off);
        EXPECT_EQ(view->sources.back()->GetFrameIndex(), static_cast<std::int64_t>(frame));
        // Showing a picture also moves the shared frame range to the clicked frame.
        EXPECT_EQ(frames->GetPosition(), frame);
        EXPECT_EQ(server.Requests().size(), 1u);

        // 1500 m is inside the area, which shows 0 to 2000 m, but past the end of the 1000 m ride.
        // The action must stop before it asks the server.
        Click(1500);
        action->Execute();
        EXPECT_EQ(view->captions.size(), shown + 1) << "nothing beyond the ride";
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    EXPECT_EQ(VShowZazor(fixture.axes, dataSet, mouse, frames, view, 1, L"Зазор справа").GetName(), L"Зазор справа");
    EXPECT_THROW(VShowPPR(fixture.axes, dataSet, nullptr, frames, view), std::runtime_error);
}

TEST_F(ImageServerActions, AMissingParameterShowsNothingAndGoneAxesDoNothing)
{
    // The server is up and reachable, so an empty request list means the action gave up by itself
    // and not that a connection failed.
    VTestReplyServer server(8, [](const VBytes& r) { return PictureOf(r); });
    UseServer(L"PPR_SERVER_", server);
    Click(500);
    VShowPPR(fixture.axes, Open(false), mouse, frames, view).Execute();
    EXPECT_TRUE(view->captions.empty());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{"В файле отсутствует необходимый параметр: ППР: ДПП"});

    // Separate axes, because the fixture holds on to its own. After reset() they are gone unless
    // the action kept them alive, which it must not do.
    auto axes = std::make_shared<VAxes>(fixture.area, fixture.drawing.GetDevice());
    VShowPPR orphan(axes, dataSet, mouse, frames, view);
    axes.reset();
    EXPECT_FALSE(orphan.IsEnabled());
    // Execute is called although the action is disabled: it has to return quietly, without an
    // exception or a request.
    orphan.Execute();
    EXPECT_TRUE(server.Requests().empty());

    // A gap picture needs the ride's odometer count.
    const auto uncounted = folder.Path() / "uncounted.c4f";
    // The block is removed from a second file so that the fixture's ride stays whole.
    ride.Write(uncounted);
    {
        // The inner block closes the file before it is opened again for reading.
        VDataSet file;
        ASSERT_TRUE(file.Open(platform::ToWide(uncounted), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(file.RemoveParameterBlock(PRM_DPP));
    }
    // The PPR counts are filled in here, so only the ride's own count, PRM_DPP, is absent and the
    // error can't come from the other one.
    VShowZazor gap(fixture.axes, Open(uncounted, true), mouse, frames, view, -1, L"");
    try
    {
        gap.Execute();
        FAIL() << "no odometer count";
    }
    catch (const std::runtime_error& error)
    {
        // This absence is reported by an exception, whereas the missing PPR parameter above goes
        // to the log and Execute returns.
        EXPECT_EQ(std::string(error.what()).rfind("В файле отсутствует код ДПП", 0), 0u) << error.what();
    }
}

TEST_F(ImageServerActions, TheRawPprExportWritesALineAFrameOverTheStretchFromItsSmallerEnd)
{
    VTestReplyServer server(8, Section);
    UseServer(L"PPR_SERVER_", server);
    auto selection = std::make_shared<VSelectionInfo>();
    auto saveFile = std::make_shared<VAnsweringSaveFileDialog>();
    auto progress = std::make_shared<VRecordingProgressDialog>();
    const auto csv = folder.Path() / "ppr.csv";
    saveFile->answer = platform::ToWide(csv);
    VRawPPR raw(fixture.axes, dataSet, selection, saveFile, progress);
    EXPECT_EQ(raw.GetName(), L"Получить данные ППР");
    selection->SetStart(700, 0);
    selection->SetEnd(699.5, 0);
    EXPECT_FALSE(raw.IsEnabled()) << "shorter than a metre";
    // The start stays at 700, so the selection runs backwards over 600 m, far more than the limit
    // set below.
    selection->SetEnd(100, 0);
    ASSERT_TRUE(raw.IsEnabled());

    // At most 5 m from the smaller end: the frames from 100 m up to the one before 105 m.
    MAX_RAW_PPR_SECTION::Mutable().SetValue(5);
    raw.Execute();
    MAX_RAW_PPR_SECTION::Mutable().SetValue(500);
    const VAbsCoordData& coordinates = dataSet->GetAbsCoord();
    const std::uint64_t first = coordinates.FindIndex(100, VClamp::Off);
    // One past the last frame exported. At a frame every 0.25 m, 5 m make about 20 frames, with
    // one line and one request for each.
    const std::uint64_t end = coordinates.FindIndex(105, VClamp::Off);
    const auto lines = Lines(csv);
    ASSERT_EQ(lines.size(), end - first);
    // A line starts with the kilometre and metre of its frame, followed by the point (7, 8) that
    // Section sends for every frame.
    const VWayCoord way = dataSet->GetAprinfo().GetWayCoord(coordinates.GetItem(first));
    std::ostringstream expected;
    expected << way.km << ", " << way.m << ", 7, 8";
    EXPECT_EQ(lines[0], expected.str());
    EXPECT_EQ(server.Requests().size(), end - first);
    // Byte 4 of the request holds the low byte of the frame number, so only that part is compared:
    // frame 400, which is 0x190, would give 0x90.
    EXPECT_EQ(server.Requests()[0][4], static_cast<std::uint8_t>(first)) << "the first frame asked for";
    EXPECT_EQ(saveFile->wildcard, L"Файлы csv(*.csv)|*.csv");
    EXPECT_EQ(progress->titles, std::vector<std::wstring>{L"Сохранение данных ППР"});
    EXPECT_EQ(progress->maximum, end - first);
    EXPECT_EQ(progress->open, 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(csv).concat(".part")));

    // A stretch beyond the ride asks for nothing; a ride without the PPR counts says so in the log.
    const std::size_t asked = server.Requests().size();
    selection->SetStart(1500, 0);
    selection->SetEnd(1600, 0);
    raw.Execute();
    // The selection is now 100 m to 1600 m and starts inside the ride, so only the absent PPR
    // counts can stop the next export.
    selection->SetStart(100, 0);
    VRawPPR(fixture.axes, Open(false), selection, saveFile, progress).Execute();
    EXPECT_EQ(server.Requests().size(), asked);
    // Exactly one message: the stretch beyond the ride was skipped without an error.
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{"В файле отсутствует необходимый параметр: ППР: ДПП"});
    EXPECT_THROW(VRawPPR(fixture.axes, nullptr, selection, saveFile, progress), std::runtime_error);
}
