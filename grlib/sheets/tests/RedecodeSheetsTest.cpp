// The re-decoding of a synthetic ride file with the graph sheets on: the documents of the three sheets, their
// page images stored in the ride file, and what a stored page shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "grlib/drawing/DrawingOutput.h"
#include "grlib/sheets/SheetStageFactory.h"
#include "grlib/sheets/tests/SheetTestSupport.h"

namespace fs = std::filesystem;

namespace
{

// Device units of a cm at 300 dpi.
constexpr double UNITS = 300 / 2.54;

class RedecodeSheets : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        // The synthetic ride records the standard gauge channel only.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        VDetectOptions::Instance().GetVar(L"SAVE_POLICY_C4F").SetValue(L"Да");
        ride.SetStep(1);
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000, 1000});
        ride.AddSpeed({0, 3000, 120, 80});
        ride.AddCurve({1200, 60, 300, 60, 800, 90, 1});
        ride.AddDefect({PRM_WIDTH, 1600, 8, 22});
        path = folder.Path() / "ride.c4f";
        ride.Write(path);
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        std::error_code error;
        if (!outputFolder.empty())
            fs::remove_all(fs::path(WStringToUtf8(outputFolder)), error);
        // A repair estimate's run leaves its image folder to the caller.
        RemoveRecalcFolder(imageFolder);
    }

    // A run in save mode, or for a repair estimate, with the sheets of the factory.
    bool Run(bool repairMode = false)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read)) << data.GetLastError();
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        // The output folders are named to the second: each test has a way of its own, so that the tests, which
        // run side by side, never share one.
        aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        return RedecodeRide(!repairMode, repairMode, false, data, aprinfo, nullptr, 0, UINT64_MAX, oversteps, kms,
                            images, outputFolder, imageFolder, MakeSheetStageFactory());
    }

    // The files of the output folder (and its subfolders) whose names end so.
    std::vector<fs::path> Files(const std::string& suffix) const
    {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(WStringToUtf8(outputFolder))))
            if (entry.path().string().ends_with(suffix))
                files.push_back(entry.path());
        return files;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    fs::path path;
    std::wstring outputFolder;
    std::wstring imageFolder;
    std::vector<VPicture> images;
};

// The output folders of this test's runs (tests side by side share the spooler folder, each with a way of its own).
std::vector<fs::path> RunFolders(const fs::path& spooler)
{
    const std::string way = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::vector<fs::path> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(spooler, error))
        if (entry.path().filename().string().ends_with(way))
            folders.push_back(entry.path());
    return folders;
}

// The documents of this test's runs that a run cut on the way left: parts written under a temporary name and
// documents that never got a byte.
std::vector<fs::path> BrokenDocuments(const fs::path& spooler)
{
    std::vector<fs::path> broken;
    for (const fs::path& folder : RunFolders(spooler))
    {
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(folder, error); entry != fs::recursive_directory_iterator();
             entry.increment(error))
            if (entry->is_regular_file(error) &&
                (entry->path().string().ends_with(".part") || fs::file_size(entry->path(), error) == 0))
                broken.push_back(entry->path());
    }
    return broken;
}

VCairoSurface Decode(const VPicture& picture)
{
    std::istringstream in(std::string(picture.data.begin(), picture.data.end()));
    return VCairoSurface(cairo_image_surface_create_from_png_stream(ReadStreamCallback, &in));
}

} // namespace

TEST_F(RedecodeSheets, TheSheetsWriteTheirDocumentsAndTheRideFileKeepsTheirPages)
{
    ASSERT_TRUE(Run());
    for (const char* suffix : {"_ГРК.pdf", "_ДОП_436р.pdf", "_ДОП_2230.pdf"})
    {
        SCOPED_TRACE(suffix);
        const std::vector<fs::path> combined = Files(suffix);
        ASSERT_EQ(combined.size(), 1u);
        EXPECT_EQ(combined.front().parent_path().filename(), fs::path(WStringToUtf8(outputFolder)).filename());
        EXPECT_EQ(PdfPageCount(combined.front()), 3);
        // The document names the ride, never the folders of the machine it was made on.
        const std::string info = PdfInfo(combined.front());
        EXPECT_NE(info.find("перешифровка [" + path.filename().string() + "]"), std::string::npos) << info;
        EXPECT_EQ(info.find(path.parent_path().string()), std::string::npos) << info;
    }
    // One document per kilometre and sheet in "Графики".
    std::size_t kmDocuments = 0;
    for (const fs::path& file : Files(".pdf"))
        kmDocuments += file.parent_path().filename() == "Графики";
    EXPECT_EQ(kmDocuments, 9u);

    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_TRACKMEASURE)) << data.GetLastError();
    const VPictureList& pictures = data.GetTrackMeasureList();
    // Each sheet's page of each kilometre: geometry (3), extra (4), extra 2230 (5).
    std::map<std::int32_t, std::vector<std::uint32_t>> kmsByType;
    for (std::size_t i = 0; i < pictures.GetCount(); ++i)
        kmsByType[pictures.GetItem(i).type].push_back(pictures.GetItem(i).dpp);
    const std::vector<std::uint32_t> all{100, 101, 102};
    EXPECT_EQ(kmsByType[3], all);
    EXPECT_EQ(kmsByType[4], all);
    EXPECT_EQ(kmsByType[5], all);
}

TEST_F(RedecodeSheets, ARepairEstimateGetsTheGeometryTapeImagesAloneAndTheDocumentsOfEverySheet)
{
    ASSERT_TRUE(Run(true));
    std::vector<std::uint32_t> kms;
    for (const VPicture& picture : images)
    {
        EXPECT_EQ(picture.type, 3);
        EXPECT_TRUE(Decode(picture));
        kms.push_back(picture.dpp);
    }
    EXPECT_EQ(kms, (std::vector<std::uint32_t>{100, 101, 102}));
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(fs::path(WStringToUtf8(imageFolder)) / "graph"))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"G_100_0.tmp", "G_101_1.tmp", "G_102_2.tmp"}));
    for (const char* suffix : {"_ГРК.pdf", "_ДОП_436р.pdf", "_ДОП_2230.pdf"})
        EXPECT_EQ(Files(suffix).size(), 1u) << suffix;
    std::size_t kmDocuments = 0;
    for (const fs::path& file : Files(".pdf"))
        kmDocuments += file.parent_path().filename() == "Графики";
    EXPECT_EQ(kmDocuments, 9u);
}

TEST_F(RedecodeSheets, AStoredGeometryPageShowsItsHeaderAndStrips)
{
    ASSERT_TRUE(Run());
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(data.Load(PRM_TRACKMEASURE)) << data.GetLastError();
    const VPictureList& pictures = data.GetTrackMeasureList();
    const VPicture* geometry = nullptr;
    for (std::size_t i = 0; i < pictures.GetCount(); ++i)
        if (pictures.GetItem(i).type == 3 && pictures.GetItem(i).dpp == 101)
            geometry = &pictures.GetItem(i);
    ASSERT_NE(geometry, nullptr);
    const VCairoSurface image = Decode(*geometry);
    ASSERT_EQ(cairo_surface_status(image.get()), CAIRO_STATUS_SUCCESS);
    // Portrait for the ride file: the landscape point (x, y) at (2480.3 - y, x), the page turned a quarter.
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), 2480);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), 3508);
    const auto at = [](int x, int y) { return std::pair{2480 - y, x}; };

    // The situation strip's frame line along its top, 0.4 cm below the page's top, from the left margin (1 cm)
    // to the right one (1.5 cm).
    const int frameTop = static_cast<int>(std::floor(0.4 * UNITS));
    int framed = 0;
    for (int x = 200; x < 3300; x += 50)
    {
        const auto [px, py] = at(x, frameTop);
        framed += PixelOf(image.get(), px, py) == 0x000000u || PixelOf(image.get(), px - 1, py) == 0x000000u;
    }
    EXPECT_EQ(framed, 62);
    const auto [beyondX, beyondY] = at(3400, frameTop);
    EXPECT_EQ(PixelOf(image.get(), beyondX, beyondY), 0xFFFFFFu);

    // The header line above it, in the band from the left margin to the page-number box, and the page number
    // in its box.
    const int header = CountInk(image.get(), 2480 - frameTop + 2, static_cast<int>(UNITS), 2479,
                                static_cast<int>(28.2 * UNITS) - 1);
    EXPECT_GT(header, 2000);
    const int number = CountInk(image.get(), 2480 - frameTop + 2, static_cast<int>(28.2 * UNITS), 2479, 3507);
    EXPECT_GT(number, 50);
}

// A run killed while it writes its documents, then the next run: what the killed one left is cleared, and the new
// run's documents and sheets are whole.
TEST_F(RedecodeSheets, TheRunAfterAKilledOneClearsItsBrokenDocumentsAndTapeImages)
{
    const fs::path spooler = platform::ToPath(VDirectory::Instance().GetSpoolerDir().GetFullName());
    const fs::path temp = platform::ToPath(VDirectory::Instance().GetTempDir().GetFullName());
    const pid_t child = fork();
    if (child == 0)
    {
        Run();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // Killed once its first document is being written: the combined documents are, from the first page of the
    // first kilometre to the end of the run. The run's tables and settings files, which it writes first under their
    // temporary names too, are no sheet yet.
    const auto writing = [&]
    {
        for (const fs::path& file : BrokenDocuments(spooler))
            if (file.extension() == ".part" && file.filename().string().find(".pdf.") != std::string::npos)
                return true;
        return false;
    };
    int status = 0;
    bool ended = false;
    // The child is stopped before the second look, so that it cannot finish its documents between the look and
    // the kill; it goes on when the look finds them finished after all.
    const auto caught = [&]
    {
        if (waitpid(child, &status, WNOHANG) == child)
            return ended = true;
        if (!writing())
            return false;
        kill(child, SIGSTOP);
        if (waitpid(child, &status, WUNTRACED) == child && !WIFSTOPPED(status))
            return ended = true;
        if (writing())
            return true;
        kill(child, SIGCONT);
        return false;
    };
    WaitFor(caught, std::chrono::seconds(120));
    if (!ended)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    EXPECT_FALSE(BrokenDocuments(spooler).empty());
    // The killed run as one of an earlier second, so that the next run does not write into its folder.
    for (const fs::path& run : RunFolders(spooler))
        fs::rename(run, run.parent_path() / ("2000.01.01 00.00.00 " + run.filename().string().substr(20)));
    const fs::path childImages = temp / ("recalc." + std::to_string(child) + ".0");
    ASSERT_TRUE(fs::exists(childImages)) << "the killed run's image folder, made before its documents";

    ASSERT_TRUE(Run());
    EXPECT_EQ(BrokenDocuments(spooler), std::vector<fs::path>{});
    EXPECT_FALSE(fs::exists(childImages));
    for (const char* suffix : {"_ГРК.pdf", "_ДОП_436р.pdf", "_ДОП_2230.pdf"})
    {
        const std::vector<fs::path> combined = Files(suffix);
        ASSERT_EQ(combined.size(), 1u) << suffix;
        EXPECT_EQ(PdfPageCount(combined.front()), 3) << suffix;
    }
    std::size_t kmDocuments = 0;
    for (const fs::path& file : Files(".pdf"))
        kmDocuments += file.parent_path().filename() == "Графики";
    EXPECT_EQ(kmDocuments, 9u);
    // The killed run's folder, when it is not the new run's.
    for (const fs::path& run : RunFolders(spooler))
        if (run != platform::ToPath(outputFolder))
            fs::remove_all(run);
}
