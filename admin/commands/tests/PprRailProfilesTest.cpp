// The PPR machine's rail cross-section diagrams fetched into a test-kit ride from a small image server on loopback
// and read back from the saved file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "admin/commands/PprRailProfiles.h"
#include "baselib/folders/VFileName.h"
#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/RideFileBlocks.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/joints/tests/VTestReplyServer.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"

namespace fs = std::filesystem;

namespace
{
// A diagram whose bytes name the PPR frame asked for (bytes 4 and 5 of the request).
VBytes DiagramOf(const VBytes& request)
{
    // With frame codes equal to ride frames, as WriteRide sets them, these two bytes let a test
    // tell which frame a stored picture was requested for.
    return {0x89, 'P', 'N', 'G', request.at(4), request.at(5)};
}

std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// SetUp prepares a ride whose worst wear lies at known places, one per curve. The tests then
// choose which diagrams to load, import them from the loopback server and inspect the saved file.
class PprRailProfiles : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both option singletons outlive a test, so each test starts by putting their defaults
        // back.
        VCalcOptions::Instance().SetDefaults();
        VCalcOptions::SetInitialized();
        // The wear of the rails' working faces, as the PPR machine measures it (the default wear source).
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::SetInitialized();
        ride.SetStep(1);
        ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
        ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
        // Side wear at the middle of each curve's circle, on both rails, so the thrust rail has it either way.
        for (const testkit::VSyntheticCurve& curve : ride.GetCurves())
        {
            // Skips the entry transition and goes half way along the circle: a curve starting at
            // 1000 m with a 100 m transition and a 300 m circle gives 1250 m.
            const double middle = curve.start + curve.transitionIn + curve.circle / 2;
            // Kept in the order of the curves, which is the order in which the stored diagrams are
            // compared with it.
            worst.push_back(middle);
            ride.AddDefect({PRM_PPR_IZN_INT_LEFT, middle, 4, 9});
            ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, middle, 4, 9});
        }
        // Comes last because the file is written from ride, which by now must hold the step, the
        // channels and the defects.
        WriteRide();
    }

    // The test-kit ride with the PPR codes of one PPR file (frame codes 0, 1, 2, ...) and its curves marked.
    void WriteRide()
    {
        // The file is written first and then reopened for editing, because the PPR codes and the
        // curve marks are added through VDataSet.
        ride.Write(path);
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << WStringToUtf8(data.GetLastError());
        ASSERT_TRUE(data.Load(PRM_ABS_COORD));
        const std::uint64_t count = data.GetFrameCount();
        data.GetUlongParameter(PRM_PPR_FILE_CODE).Create(count, 0, 7);
        VUlongParameter& frames = data.GetUlongParameter(PRM_PPR_KADR_CODE);
        frames.Create(count, 0, 0);
        for (std::uint64_t i = 0; i < count; ++i)
            frames.GetItem(i) = static_cast<std::uint32_t>(i);
        // Marks the same curves that SetUp gave wear to, so every entry of worst lies inside a
        // marked circle.
        testkit::MarkPassportCurves(data, ride, ride.GetCurves());
        // The blocks filled above are listed by hand as changed; one added to this helper later
        // belongs in the list too.
        for (std::int32_t code : {PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE, PRM_CURVE_MARKS, PRM_MODEL_CURVES})
            data.MarkChanged(code);
        // No name is given: the result goes back to the file opened above, the one the tests read
        // through path.
        ASSERT_TRUE(data.Save(std::wstring())) << WStringToUtf8(data.GetLastError());
    }

    // Sets all three selection options together, so none is left to its default. The asserts catch
    // a value the option refuses, but they end only this helper, not the test.
    static void Choose(const wchar_t* overstep, const wchar_t* radius, const wchar_t* picket)
    {
        VCalcOptions& options = VCalcOptions::Instance();
        ASSERT_TRUE(options.GetVar(L"LOAD_PPR_GRAPHICS_OVERSTEP").SetValue(overstep));
        ASSERT_TRUE(options.GetVar(L"LOAD_PPR_GRAPHICS_RADIUS").SetValue(radius));
        ASSERT_TRUE(options.GetVar(L"LOAD_PPR_GRAPHICS_PK").SetValue(picket));
    }

    bool Import(const VTestReplyServer& server)
    {
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_ADDRESS").SetValue(L"127.0.0.1");
        VCalcOptions::Instance().GetVar(L"PPR_SERVER_PORT").SetValue(std::to_wstring(server.Port()));
        VQuietProgress progress;
        return ImportPprRailProfiles(VFileName(platform::ToWide(path)), progress);
    }

    // Must stay above path, which is built from it during member initialisation.
    TempFolder folder;
    testkit::VSyntheticRide ride;
    fs::path path = folder.Path() / testkit::RideFileName;
    // The coordinates of the worst wear of each curve, m.
    std::vector<double> worst;
};
} // namespace

// Only the radius choice is switched on, so the diagrams counted are those of the curves' circles.
TEST_F(PprRailProfiles, EachCircleGetsTheDiagramOfItsWorstWearAndANewImportReplacesThem)
{
    VTestReplyServer server(8, [](const VBytes& request) { return LengthPrefixed(DiagramOf(request)); });
    Choose(L"Нет", L"Да", L"Нет");
    ASSERT_TRUE(Import(server));
    // Runs on a file that already holds the first import's diagrams; if they were added to and not
    // replaced, the count below would be double.
    ASSERT_TRUE(Import(server)) << "a second import";

    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_PPR_GRAPH));
    const VPictureList& diagrams = data.GetPictureList(PRM_PPR_GRAPH);
    // Asserted before the loop, which reads a diagram for each entry of worst.
    ASSERT_EQ(diagrams.GetCount(), worst.size()) << "one a circle, the first import's replaced";
    for (std::size_t i = 0; i < worst.size(); ++i)
    {
        SCOPED_TRACE(i);
        const VPicture& diagram = diagrams.GetItem(i);
        EXPECT_EQ(diagram.type, 7);
        EXPECT_EQ(diagram.comment, L"image/png");
        // The stored frame may differ from the middle of the circle by up to 3 frames.
        EXPECT_NEAR(diagram.index, static_cast<double>(ride.GetFrame(worst[i])), 3);
        // Rebuilt from the stored index, low byte first: frame 1250 (0x04E2) gives 0xE2, 0x04.
        // This ties the picture to the frame it is stored at, so a diagram filed under another
        // frame's index would be noticed.
        const VBytes expected = {0x89, 'P', 'N', 'G', static_cast<std::uint8_t>(diagram.index & 0xFF),
                                 static_cast<std::uint8_t>(diagram.index >> 8 & 0xFF)};
        EXPECT_EQ(diagram.data, expected) << "the bytes exactly as the server gave them";
    }
    ASSERT_TRUE(data.Load(PRM_HISTORY));
    const VHistory& history = data.GetHistory();
    ASSERT_GT(history.GetCount(), 0u);
    // The number in the text is the number of curves in the test-kit ride, so a change to its
    // curves changes this line as well.
    EXPECT_EQ(history.GetItem(history.GetCount() - 1).text,
              L"Загрузка диаграмм поперечных сечений рельсов с машины ППР (2 изображения)");
}

// The import must refuse a ride with a damaged block, not save it again without that block, and
// must pass on the reason that the data set gives.
TEST_F(PprRailProfiles, ARideThatLostItsAprioriBlockIsLeftAsItWasWithTheBlocksTextInTheLog)
{
    testkit::DamageBlock(path, PRM_APRINFO, testkit::VDamage::Checksum);
    // A separate opening of the same damaged file, used to obtain the error text that the import
    // is expected to log. Its failed Load sets that text, so nothing else may be loaded through it
    // before the last check.
    VDataSet reference;
    reference.OpenWithLosses(platform::ToWide(path), VFileOpenMode::Read);
    ASSERT_FALSE(reference.Load(PRM_APRINFO));
    // Taken after the damage, since the file has to stay exactly as the import found it.
    const std::string before = ReadFileBytes(path);
    VTestReplyServer server(8, [](const VBytes& request) { return LengthPrefixed(DiagramOf(request)); });
    Choose(L"Нет", L"Да", L"Нет");
    VLogCapture log;
    EXPECT_FALSE(Import(server));
    // Comparing inside EXPECT_TRUE keeps the contents of the whole file out of the failure
    // message.
    EXPECT_TRUE(ReadFileBytes(path) == before);
    EXPECT_TRUE(log.Has(LogLevelError, L"Диаграммы машины ППР не загружены в файл " + platform::ToWide(path) + L": " +
                                           reference.GetLastError()));
}

// Two ways to end with no picture: no selection is switched on, or the server answers each request
// with nothing. Both return false with a warning and must not touch the file, not even its
// history.
TEST_F(PprRailProfiles, NoDiagramLeavesTheRideAsItWas)
{
    struct Case
    {
        const char* name;
        const wchar_t* radius;
        // The server has no picture of any frame: an empty answer.
        bool serverEmpty;
    };
    for (const Case& c : {Case{"nothing chosen", L"Нет", false}, Case{"nothing the server has", L"Да", true}})
    {
        SCOPED_TRACE(c.name);
        VTestReplyServer server(8,
                                [&](const VBytes& request)
                                { return c.serverEmpty ? VTestReply{{0, 0, 0, 0}} : LengthPrefixed(DiagramOf(request)); });
        Choose(L"Нет", c.radius, L"Нет");
        const std::string before = Bytes(path);
        // A new capture for each case, so the warning of the first cannot satisfy the check of the
        // second.
        VLogCapture log;
        EXPECT_FALSE(Import(server));
        EXPECT_TRUE(log.Has(LogLevelWarn, L"Не загружено ни одного изображения"));
        EXPECT_EQ(Bytes(path), before);
    }
}
