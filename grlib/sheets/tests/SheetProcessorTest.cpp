// The sheet stage over kilometres of a synthetic ride: its three sheets, their files, the print pages on its
// output, the failure of one sheet, the combined documents at the end of data, a long ride written page by page,
// the drawing behind the caller, its queues, and the stage the evaluation builds through the factory; the sheet's
// worker.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/FreshProcess.h"
#include "baselib/threads/VWorkerThread.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/drawing/CairoHelpers.h"
#include "grlib/sheets/SheetStageFactory.h"
#include "grlib/sheets/VKESPGraphProcessor.h"
#include "grlib/sheets/tests/PdfPages.h"
#include "grlib/sheets/tests/SheetTestSupport.h"

namespace
{

// Drives the sheet stage through whole files and page images instead of its inner state. The
// fixture writes a synthetic ride into a temporary folder and keeps its kilometres by number; a
// test hands some of them to a processor with Put, takes print images off its queue and reads back
// the files. Kilometre documents appear in the Графики folder as the sheets draw, the combined
// documents in the output folder itself at the end of data. When drawing runs behind the caller,
// Put can return before anything is drawn, so a test must call Flush or WaitForDrawing before it
// counts files. The tests with a held drawing lock must free it before either of these calls.
class SheetProcessor : public testing::Test
{
protected:
    void SetUp() override
    {
        // The options are reached through process-wide state, so the defaults are put in place for
        // each test before any ride is read or sheet built.
        InstallDefaultDetectOptions();
        VCalcOptions::SetInitialized();
        testkit::VSyntheticRide ride;
        ride.SetStep(1);
        ride.Write(folder.Path() / "ride.c4f");
        for (const VKESPKmDataPtr& km : RideKilometres(folder.Path() / "ride.c4f", 3200))
            kms[km->km] = km;
        // The folder has to exist before a stage is built, because some tests first put a folder
        // of their own in the place of a document.
        std::filesystem::create_directories(Out());
    }

    std::filesystem::path Out() const { return folder.Path() / "out"; }

    std::unique_ptr<VKESPGraphProcessor> Processor() const { return Processor(Out()); }
    // Takes the output folder as an argument so that one test can run several stages side by side
    // without their equal file names meeting. The other arguments are the same for each stage, so
    // differences in the output come from the switches and the kilometres.
    static std::unique_ptr<VKESPGraphProcessor> Processor(const std::filesystem::path& out)
    {
        return std::make_unique<VKESPGraphProcessor>(platform::ToWide(out), L"", L"ride", VDateTime(2025, 5, 14, 9, 30),
                                                     L" перешифровка [ride.c4f]", L"01.02.2025", L"раб", L"ЦНИИ-4",
                                                     L"ВНИИЖТ", L"ЦНИИ-4");
    }

    // The page images of the output, drained.
    static std::vector<VRawData> Drain(VKESPGraphProcessor& processor)
    {
        // Takes what is queued at the moment and stops at the first empty look, so it gives the
        // whole output only when Put itself does the drawing. The image is taken before Pop, which
        // removes it from the queue.
        std::vector<VRawData> images;
        while (processor.HasData())
        {
            images.push_back(processor.Front());
            processor.Pop();
        }
        return images;
    }

    std::size_t KmDocuments() const
    {
        // A missing folder counts as zero, since directory_iterator would throw on it. Every entry
        // counts, whichever sheet wrote it, so the three sheets give three entries per kilometre.
        std::size_t count = 0;
        if (std::filesystem::exists(Out() / "Графики"))
            for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Out() / "Графики"))
                ++count;
        return count;
    }

    TempFolder folder;
    std::map<std::int32_t, VKESPKmDataPtr> kms;
};

} // namespace

TEST_F(SheetProcessor, AKilometreWithoutFramesDrawsNothing)
{
    auto processor = Processor();
    // Printing is on here so that the empty queue below shows that nothing was drawn, not merely
    // that printing was off.
    processor->SetPrintGeometry(true);
    // The frames are cleared on a copy, because the pointer in the map shares its data with
    // whoever else holds it.
    const VKESPKmDataPtr empty(new VKESPKmData(*kms.at(101)));
    empty->frames.clear();
    empty->records.clear();
    processor->Put(empty);
    EXPECT_TRUE(processor->IsEmpty());
    EXPECT_EQ(KmDocuments(), 0u);
}

TEST_F(SheetProcessor, EverySheetWritesItsKilometreDocumentsAndCombinedDocument)
{
    auto processor = Processor();
    processor->Put(kms.at(101));
    processor->Put(kms.at(102));
    EXPECT_TRUE(processor->IsEmpty()); // nothing prints with the switches off
    // Two kilometres on three sheets make 6 documents, all there before Flush. The combined
    // documents must not yet exist under their final names.
    EXPECT_EQ(KmDocuments(), 6u);
    for (const char* name : {"ride_ГРК.pdf", "ride_ДОП_436р.pdf", "ride_ДОП_2230.pdf"})
        EXPECT_FALSE(std::filesystem::exists(Out() / name)) << name;
    processor->Flush();
    for (const char* name : {"ride_ГРК.pdf", "ride_ДОП_436р.pdf", "ride_ДОП_2230.pdf"})
        EXPECT_GE(PdfPageCount(Out() / name), 2) << name;
    // The number in brackets is the kilometre's place in the order of Put, counted from 0: km 102
    // went in second and so carries (1).
    const std::wstring postfix = kms.at(102)->GetAdminSectionPostfix();
    EXPECT_TRUE(std::filesystem::exists(Out() / "Графики" / ("ride_ГРК_" + WStringToUtf8(postfix) + "_(1).pdf")));
}

TEST_F(SheetProcessor, CombinedDocumentsAreWrittenAlsoWithoutPages)
{
    {
        // Neither Put nor Flush is called: the processor is destroyed at the closing brace, and
        // its documents must exist by then.
        auto processor = Processor();
    }
    for (const char* name : {"ride_ГРК.pdf", "ride_ДОП_436р.pdf", "ride_ДОП_2230.pdf"})
        EXPECT_TRUE(std::filesystem::exists(Out() / name)) << name;
}

TEST_F(SheetProcessor, ACombinedDocumentThatCannotBeWrittenIsAnErrorOfTheEndOfData)
{
    auto processor = Processor();
    processor->Put(kms.at(101));
    // The name is taken only after the kilometre is drawn, so it is the end of data that meets the
    // obstacle and Put still succeeds.
    std::filesystem::create_directory(Out() / "ride_ДОП_436р.pdf"); // a folder where the document goes
    EXPECT_THROW(processor->Flush(), std::exception);
    // The other sheets' documents are written nonetheless.
    EXPECT_GE(PdfPageCount(Out() / "ride_ГРК.pdf"), 1);
    EXPECT_GE(PdfPageCount(Out() / "ride_ДОП_2230.pdf"), 1);
    // The pages of the failed document leave no file behind.
    processor.reset();
    // The pages wait in a file with .part added to the document's name. The check comes after the
    // processor is destroyed, when nothing can hold that file open any longer.
    EXPECT_FALSE(std::filesystem::exists(Out() / "ride_ДОП_436р.pdf.part"));
}

TEST_F(SheetProcessor, AFailingSheetCostsOnlyItsOwnKilometre)
{
    // The postfix is part of the document's name, so the obstacle can be put in place before the
    // stage draws; (0) fits because km 101 is the first one handed in.
    const std::wstring postfix = kms.at(101)->GetAdminSectionPostfix();
    // A folder where the geometry sheet's kilometre document of km 101 goes.
    std::filesystem::create_directories(Out() / "Графики" / ("ride_ГРК_" + WStringToUtf8(postfix) + "_(0).pdf"));
    auto processor = Processor();
    processor->SetPrintGeometry(true);
    processor->SetPrintExtra(true);
    VLogCapture log;
    processor->Put(kms.at(101));
    const std::vector<std::string> errors = log.Texts(1);
    // The name taken is logged as a file to be overwritten, then the failure to open it.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with("Файл будет перезаписан: ")) << errors[0];
    EXPECT_TRUE(errors[1].starts_with("Не удалось открыть файл для записи ")) << errors[1];
    const std::vector<VRawData> images = Drain(*processor);
    // The extra sheet printed its page; the geometry sheet printed nothing of the kilometre.
    EXPECT_EQ(images.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(Out() / "Графики" / ("ride_ДОП_436р_" + WStringToUtf8(postfix) + "_(0).pdf")));
    EXPECT_TRUE(std::filesystem::exists(Out() / "Графики" / ("ride_ДОП_2230_" + WStringToUtf8(postfix) + "_(0).pdf")));
    // The next kilometre draws on every sheet.
    processor->Put(kms.at(102));
    // Both printing sheets deliver again, which gives 2 images: the failure on km 101 did not
    // switch the geometry sheet off.
    EXPECT_EQ(Drain(*processor).size(), 2u);
}

TEST_F(SheetProcessor, AnImageThatCannotBeWrittenIsLoggedAndTheOtherImagesAreWrittenByTheEndOfData)
{
    // Makes the sheets save their page images, which land in the graph folder under the temporary
    // folder given as the second constructor argument.
    VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
    const std::filesystem::path temp = folder.Path() / "temp";
    const std::filesystem::path graph = temp / "graph";
    // A folder where the geometry sheet's image of km 101 goes.
    std::filesystem::create_directories(graph / "G_101_0.tmp");
    auto processor = std::make_unique<VKESPGraphProcessor>(
        platform::ToWide(Out()), platform::ToWide(temp), L"ride", VDateTime(2025, 5, 14, 9, 30),
        L" перешифровка [ride.c4f]", L"01.02.2025", L"раб", L"ЦНИИ-4", L"ВНИИЖТ", L"ЦНИИ-4");
    VLogCapture log;
    processor->Put(kms.at(101));
    processor->Put(kms.at(102));
    processor->Flush();
    std::vector<std::string> failures;
    for (const std::string& text : log.Texts(1))
        if (text.starts_with("Не удалось записать файл"))
            failures.push_back(text);
    // Two kilometres on three sheets make six images, and only the one whose name is taken may
    // fail. Other errors in the log are filtered out above, so this counts failed file writes
    // alone.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("G_101_0.tmp"), std::string::npos) << failures[0];

    // Every other image is on disk, the same bytes as a sheet of its own writes before its DrawKm returns.
    const TempFolder alone;
    VKESPGeometryGraph geometry(platform::ToWide(alone.Path()), platform::ToWide(alone.Path()), L"ride");
    // The header is drawn into the image, so each field must repeat what the stage was given, or
    // the bytes would differ. The chief is no constructor argument and comes from the options.
    VKESPHeaderProvider& header = geometry.GetHeader();
    header.carNumber = L"ЦНИИ-4";
    header.carMaker = L"ВНИИЖТ";
    header.carModel = L"ЦНИИ-4";
    header.chief = VDetectOptions::Instance().GetVar(L"CHIEF").GetValue();
    header.rideDateTime = VDateTime(2025, 5, 14, 9, 30);
    geometry.SetTitle(L" перешифровка [ride.c4f]");
    header.passportDate = L"01.02.2025";
    header.rideKind = L"раб";
    // Only km 102 is compared, but km 101 has to be drawn first: it takes number 0, so that the
    // second image gets the name G_102_1 here too.
    for (const std::int32_t km : {101, 102})
        geometry.DrawKm(kms.at(km), VSituation::Instance());
    const std::string written = ReadFileBytes(graph / "G_102_1.tmp");
    // Without this check two empty reads would compare as equal and the test would pass on no
    // image at all.
    ASSERT_FALSE(written.empty());
    // The comparison stands inside EXPECT_TRUE so that a mismatch does not print the whole binary
    // image.
    EXPECT_TRUE(written == ReadFileBytes(alone.Path() / "graph" / "G_102_1.tmp"));
    for (const char* name : {"X_101_0.tmp", "X_102_1.tmp", "E_101_0.tmp", "E_102_1.tmp"})
        EXPECT_TRUE(ReadPng(graph / name)) << name;
}

TEST_F(SheetProcessor, PrintPagesLeaveByTheOrderOfTheSheets)
{
    struct Case
    {
        bool geometry;
        bool extra;
        bool extra2230;
    };
    std::vector<std::vector<VRawData>> alone;
    // Each case turns on one switch, so the single image it yields is known to be that sheet's.
    // They are stored as geometry, extra and extra 2230, the order expected of the full stage
    // below.
    for (const Case& c : std::vector<Case>{{true, false, false}, {false, true, false}, {false, false, true}})
    {
        const TempFolder out;
        auto processor = Processor(out.Path());
        processor->SetPrintGeometry(c.geometry);
        processor->SetPrintExtra(c.extra);
        processor->SetPrintExtra2230(c.extra2230);
        processor->Put(kms.at(101));
        alone.push_back(Drain(*processor));
        // Fatal, because the comparison below reads the first image of each case without a check.
        ASSERT_EQ(alone.back().size(), 1u);
    }
    auto processor = Processor();
    processor->SetPrintGeometry(true);
    processor->SetPrintExtra(true);
    processor->SetPrintExtra2230(true);
    processor->Put(kms.at(101));
    const std::vector<VRawData> all = Drain(*processor);
    ASSERT_EQ(all.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(all[i].width, 3508u);
        EXPECT_EQ(all[i].height, 2480u);
        EXPECT_EQ(*all[i].pixels, *alone[i][0].pixels);
    }
    // If two neighbouring sheets drew equal pages, the comparison above could not tell their
    // order, so the pages must differ.
    EXPECT_NE(*all[0].pixels, *all[1].pixels);
    EXPECT_NE(*all[1].pixels, *all[2].pixels);
}

// What a stage wrote: the drawing of every page of each document and the bytes of each page image, by file name.
std::map<std::string, std::vector<std::string>> WrittenFiles(const std::filesystem::path& out,
                                                             const std::filesystem::path& temp)
{
    std::map<std::string, std::vector<std::string>> files;
    // Files are keyed by bare name, so names must not repeat between the three folders. Subfolders
    // are skipped, and a folder that does not exist makes directory_iterator throw, so the stage
    // must have saved page images before this is called.
    for (const std::filesystem::path& folder : {out, out / "Графики", temp / "graph"})
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = entry.path().extension() == ".pdf"
                                                              ? PdfPageDrawings(entry.path())
                                                              : std::vector<std::string>{ReadFileBytes(entry.path())};
    return files;
}

TEST_F(SheetProcessor, DrawingBehindTheCallerWritesWhatDrawingInPutWrites)
{
    VScopedDetectOption images(L"SAVE_POLICY_C4F", L"Да");
    std::map<std::string, std::vector<std::string>> written[2];
    // The flag doubles as the index: written[0] holds the files drawn inside Put, written[1] those
    // drawn behind the caller.
    for (const bool behind : {false, true})
    {
        SCOPED_TRACE(behind);
        const TempFolder out;
        const TempFolder temp;
        {
            // The processor lives in an inner block, so it is destroyed before its files are read
            // and nothing is still being written then.
            auto processor = std::make_unique<VKESPGraphProcessor>(
                platform::ToWide(out.Path()), platform::ToWide(temp.Path()), L"ride", VDateTime(2025, 5, 14, 9, 30),
                L" перешифровка [ride.c4f]", L"01.02.2025", L"раб", L"ЦНИИ-4", L"ВНИИЖТ", L"ЦНИИ-4");
            processor->SetDrawingBehind(behind);
            VLogCapture log;
            for (const std::int32_t km : {101, 102, 103})
                processor->Put(kms.at(km));
            processor->Flush();
            EXPECT_TRUE(log.Texts(1).empty());
        }
        written[behind] = WrittenFiles(out.Path(), temp.Path());
    }
    // Three combined documents, three kilometre documents and three page images of each sheet.
    EXPECT_EQ(written[0].size(), 21u);
    for (const auto& [name, content] : written[0])
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(written[1].contains(name));
        ASSERT_FALSE(content.empty());
        EXPECT_TRUE(written[1].at(name) == content);
    }
    // The loop above finds each file of the first run in the second; equal counts then rule out
    // extra files in the second.
    EXPECT_EQ(written[1].size(), written[0].size());
}

TEST_F(SheetProcessor, TheFactoryBuildsTheStageOfTheSetup)
{
    VSheetStageSetup setup;
    setup.outputFolder = platform::ToWide(Out());
    setup.baseName = L"stage";
    // As the re-decoding writes the ride header's date and time.
    setup.rideDateTime = VDateTime(2025, 5, 14, 9, 30, 15).FormatDot(VTimeKind::Seconds);
    setup.title = L" перешифровка [ride.c4f]";
    // MakeSheetStageFactory returns a callable, and calling it with the setup builds the stage,
    // which is used from here on only through the VSheetStage interface.
    std::unique_ptr<VSheetStage> stage = MakeSheetStageFactory()(setup);
    ASSERT_TRUE(stage);
    stage->Put(kms.at(101));
    stage->Flush();
    // This setup asks for no printing, so the queue stays empty although the kilometre was drawn.
    EXPECT_TRUE(stage->IsEmpty());
    for (const char* name : {"stage_ГРК.pdf", "stage_ДОП_436р.pdf", "stage_ДОП_2230.pdf"})
        EXPECT_EQ(PdfPageCount(Out() / name), 1) << name;
}

TEST(SheetWorker, TheKilometresOfTwoSheetsNeverDrawAtOnce)
{
    VWorkerThread first;
    VWorkerThread second;
    std::atomic<bool> firstInside{false};
    std::promise<void> secondStarted;
    std::future<void> started = secondStarted.get_future();
    bool overlapped = false;
    // The first job waits a while for the second to start; the second notes whether the first is drawing then.
    first.Start(UnderDrawingPassLock(
        [&]
        {
            firstInside = true;
            // The wait is bounded because a working lock keeps the second job out until this one
            // returns; waiting without a limit would hang both. In the good case with this job
            // first, the full second passes and firstInside is cleared before the lock is freed.
            started.wait_for(std::chrono::seconds(1));
            firstInside = false;
        }));
    second.Start(UnderDrawingPassLock(
        [&]
        {
            // If the lock failed to keep the jobs apart, this would run during the first job's
            // wait and read true. Should the second job win the lock, it reads false and the first
            // one then finds the future ready.
            overlapped = firstInside;
            secondStarted.set_value();
        }));
    // Both jobs are waited for before overlapped is read, since it is a plain bool written on the
    // second worker's thread.
    EXPECT_FALSE(first.Wait());
    EXPECT_FALSE(second.Wait());
    EXPECT_FALSE(overlapped) << "the second sheet drew while the first one did";
}

TEST(SheetProcessorSituation, SheetsBeforeTheSituationIsInstalledAreAnError)
{
    // In a fresh process: an earlier test of this process may have installed the situation for its lifetime.
    InAFreshProcess(
        []
        {
            ASSERT_FALSE(VSituation::IsInitialised());
            InstallDefaultDetectOptions();
            const TempFolder out;
            const VKESPKmDataPtr km(new VKESPKmData);
            km->km = 101;
            // One frame is enough but necessary: a kilometre without frames draws nothing and
            // would never come to need the situation.
            km->frames.push_back(VKESPKmData::VFramePtr(new VKmFrameRecord{1000, 0, 0}));
            try
            {
                VKESPGraphProcessor processor(platform::ToWide(out.Path()), L"", L"ride", VDateTime(2025, 5, 14, 9, 30),
                                              L"t", L"d", L"раб", L"1", L"м", L"м");
                processor.Put(km);
                ADD_FAILURE() << "no error";
            }
            catch (const std::exception& error)
            {
                EXPECT_NE(std::string(error.what()).find("VSituation is not initialaized"), std::string::npos)
                    << error.what();
            }
        });
}

TEST_F(SheetProcessor, ALongRideGoesToDiskPageByPageAndItsCombinedDocumentRunsByPicket)
{
    testkit::VSyntheticRide ride;
    ride.SetStep(2);
    // Twenty kilometres of 1000 from number 100 on, so the numbers run from 100 to 119, as the
    // checks at the end expect.
    ride.SetKilometres(100, std::vector<double>(20, 1000));
    ride.Write(folder.Path() / "long.c4f");
    std::vector<VKESPKmDataPtr> rising = RideKilometres(folder.Path() / "long.c4f", 20000);
    ASSERT_EQ(rising.size(), 20u);
    // The same ride driven against the kilometres: the last kilometre first, each with falling coordinates.
    std::vector<VKESPKmDataPtr> falling;
    for (auto km = rising.rbegin(); km != rising.rend(); ++km)
    {
        // The kilometre is copied before its frames and records are turned round; both lists are
        // built before the loop below, so reversing shared data would spoil the rising ride as
        // well.
        falling.push_back(VKESPKmDataPtr(new VKESPKmData(**km)));
        std::reverse(falling.back()->frames.begin(), falling.back()->frames.end());
        std::reverse(falling.back()->records.begin(), falling.back()->records.end());
    }
    for (const std::vector<VKESPKmDataPtr>* kilometres : {&rising, &falling})
    {
        const TempFolder out;
        auto processor = Processor(out.Path());
        for (const VKESPKmDataPtr& km : *kilometres)
            processor->Put(km);
        const std::filesystem::path spool = TemporaryPathOf(out.Path() / "ride_ГРК.pdf");
        ASSERT_TRUE(std::filesystem::exists(spool));
        // The size has to be taken before Flush, which turns the spool file into the finished
        // document and leaves nothing under the temporary name.
        const std::uintmax_t drawn = std::filesystem::file_size(spool);
        processor->Flush();
        EXPECT_FALSE(std::filesystem::exists(spool));
        const std::filesystem::path document = out.Path() / "ride_ГРК.pdf";
        // The pages were on disk before the end of the ride, the end adds only the document's closing parts.
        EXPECT_GT(drawn, std::filesystem::file_size(document) / 2);
        // The default sorting puts the pages by rising pickets whichever way the ride went.
        const std::string text = PdfText(document);
        const std::string kmLabel = "Км: ";
        std::vector<std::int32_t> pageKms;
        // The text of each page ends with a form feed, so each round handles the stretch from page
        // to end and goes on one past it.
        for (std::size_t page = 0, end = 0; (end = text.find('\f', page)) != std::string::npos; page = end + 1)
        {
            const std::size_t at = text.find(kmLabel, page);
            // The label must stand before the page's end. A label that is missing gives npos, the
            // largest value, and fails here too.
            ASSERT_LT(at, end);
            pageKms.push_back(std::stoi(text.substr(at + kmLabel.size())));
        }
        EXPECT_EQ(static_cast<int>(pageKms.size()), PdfPageCount(document));
        EXPECT_TRUE(std::is_sorted(pageKms.begin(), pageKms.end()));
        EXPECT_EQ(pageKms.front(), 100);
        EXPECT_EQ(pageKms.back(), 119);
        // Counts the distinct numbers: unique moves one of each run of equal neighbours to the
        // front, which is right only for the sorted list. It comes last because the rest of the
        // vector is unspecified afterwards.
        EXPECT_EQ(std::unique(pageKms.begin(), pageKms.end()) - pageKms.begin(), 20);
    }
}

TEST_F(SheetProcessor, AKilometreDrawnBehindGoesOnTheCallersThreadOnceDrawnWithoutTheNextOne)
{
    // Both variables are declared before the processor and so outlive it: if it still held the
    // kilometre when destroyed, the deleter would write to them then.
    std::atomic<bool> released{false};
    std::thread::id releasedOn;
    const auto processor = Processor();
    processor->SetDrawingBehind(true);
    {
        // A copy of the kilometre with its own deleter, which runs when the last pointer goes. The
        // fixture's map does not hold this copy, and the block drops the test's pointer, so only
        // the processor can keep it alive.
        VKESPKmDataPtr km(new VKESPKmData(*kms.at(101)),
                          [&](VKESPKmData* data)
                          {
                              releasedOn = std::this_thread::get_id();
                              delete data;
                              released = true;
                          });
        processor->Put(km);
    }
    // ReleaseDrawn is called again and again on this thread until the kilometre is gone. No second
    // Put happens meanwhile, so the release cannot depend on one.
    EXPECT_TRUE(WaitFor(
        [&]
        {
            processor->ReleaseDrawn();
            return released.load();
        }));
    // Reading the plain thread id is sound because the deleter sets it before the atomic flag that
    // the wait has seen.
    EXPECT_EQ(releasedOn, std::this_thread::get_id());
    processor->Flush();
    EXPECT_EQ(PdfPageCount(Out() / "ride_ГРК.pdf"), 1);
}

TEST_F(SheetProcessor, KilometresGoInWhileNoSheetCanDrawUntilTheQueuesAreFull)
{
    const auto processor = Processor();
    processor->SetDrawingBehind(true);
    std::atomic<std::size_t> handedIn{0};
    // Holding the drawing lock keeps every sheet from drawing, so the queues can only fill. The
    // lock is declared after the processor, so an early exit frees it before the processor is
    // destroyed.
    std::unique_lock drawing(DrawingPassLock());
    // Put runs on a thread of its own because it blocks once the queues are full, and the test's
    // thread must stay free to release the lock.
    VTestThread caller(
        [&]
        {
            for (const std::int32_t km : {101, 102, 103})
            {
                processor->Put(kms.at(km));
                ++handedIn;
            }
        });
    // The sheets load the kilometres they are given but draw none of them.
    const bool handed = WaitFor([&] { return handedIn.load() >= VKESPGraphProcessor::QUEUE_LENGTH; });
    // Read while the lock is still held; after the release the blocked Put goes on and the count
    // rises to 3.
    const std::size_t whileHeld = handedIn.load();
    // The lock must go before Join, or the caller would stay blocked in Put and never end.
    drawing.unlock();
    caller.Join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(whileHeld, VKESPGraphProcessor::QUEUE_LENGTH);
    processor->Flush();
    EXPECT_EQ(KmDocuments(), 9u);
    for (const char* name : {"ride_ГРК.pdf", "ride_ДОП_436р.pdf", "ride_ДОП_2230.pdf"})
        EXPECT_GE(PdfPageCount(Out() / name), 3) << name;
}

TEST_F(SheetProcessor, AKilometreLoadedGoesOnTheCallersThreadWhileItsSheetsStillWaitToDraw)
{
    std::atomic<bool> released{false};
    std::thread::id releasedOn;
    const auto processor = Processor();
    processor->SetDrawingBehind(true);
    std::unique_lock drawing(DrawingPassLock());
    {
        VKESPKmDataPtr km(new VKESPKmData(*kms.at(101)),
                          [&](VKESPKmData* data)
                          {
                              releasedOn = std::this_thread::get_id();
                              delete data;
                              released = true;
                          });
        processor->Put(km);
    }
    // The result is kept and checked only after the unlock, so the lock is freed whether or not
    // the kilometre went in time.
    const bool goneUndrawn = WaitFor(
        [&]
        {
            processor->ReleaseDrawn();
            return released.load();
        });
    drawing.unlock();
    EXPECT_TRUE(goneUndrawn);
    EXPECT_EQ(releasedOn, std::this_thread::get_id());
    processor->Flush();
    // The kilometre's data was gone before any sheet could draw, so a page in each document shows
    // that the sheets drew from what they had loaded.
    for (const char* name : {"ride_ГРК.pdf", "ride_ДОП_436р.pdf", "ride_ДОП_2230.pdf"})
        EXPECT_EQ(PdfPageCount(Out() / name), 1) << name;
}

TEST_F(SheetProcessor, OnceItsDrawingIsWaitedForEveryKilometreHandedInIsDrawnAndTheOptionsMayChange)
{
    const auto processor = Processor();
    processor->SetDrawingBehind(true);
    {
        // The options the sheets read on their threads change only after the wait (a race the thread checker sees
        // otherwise).
        VScopedDetectOption instruction(L"INSTRUCTION", L"ЦП-515");
        for (const std::int32_t km : {101, 102, 103})
            processor->Put(kms.at(km));
        // The wait stands inside the block because its end restores the option. It also completes
        // the files: three kilometres on three sheets give 9.
        processor->WaitForDrawing();
        EXPECT_EQ(KmDocuments(), 9u);
    }
    // The stage still takes kilometres after the wait; this one adds one document per sheet, 9 + 3
    // = 12.
    processor->Put(kms.at(100));
    processor->Flush();
    EXPECT_EQ(KmDocuments(), 12u);
}
