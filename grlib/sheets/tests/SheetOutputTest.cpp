// The output of kilometres of a synthetic ride onto a sheet: the page loop, the continuation pages, the
// per-kilometre documents, the page images for the ride file, the print queue and the combined document.

#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/platform/WidePaths.h"
#include "grlib/sheets/tests/PdfPages.h"
#include "grlib/sheets/tests/SheetTestSupport.h"

namespace
{

// Draws kilometres of a synthetic ride onto a test sheet and checks both what the sheet recorded
// on the way (page origins, loaded kilometres, event counts) and what it left behind: documents,
// ride file images and print pages. A test sets its options first, then makes the sheet, calls
// DrawKm for one kilometre after another and, where the combined document matters, ends with
// WriteCombinedDocument. Page and kilometre numbering live in the sheet and run on between the
// calls, so the order of the kilometres shows in counts and file names.
class SheetOutput : public testing::Test
{
protected:
    // The ride has to be on disk before RideKilometres reads it back. byNumber holds the same
    // pointers as kms, and the tests look kilometres up with at(), so a number the ride lacks
    // throws instead of adding an empty entry.
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        testkit::VSyntheticRide ride;
        ride.SetStep(1);
        ride.Write(folder.Path() / "ride.c4f");
        kms = RideKilometres(folder.Path() / "ride.c4f", 5200);
        for (const VKESPKmDataPtr& km : kms)
            byNumber[km->km] = km;
    }

    // Out and Temp just name folders below the test's own; neither creates one.
    std::wstring Out() const { return platform::ToWide(folder.Path() / "out"); }
    std::wstring Temp() const { return platform::ToWide(folder.Path() / "temp"); }

    TempFolder folder;
    std::vector<VKESPKmDataPtr> kms;
    std::map<std::int32_t, VKESPKmDataPtr> byNumber;
};

} // namespace

// A page covers 1087.797 m of track at the main scale and half of that, 543.899 m, at the first
// additional one. The kilometre is 1100 m long, so even without the records before it two
// half-scale pages end 2 m short, and a third is needed.
TEST_F(SheetOutput, PagesFollowTheScaleAcrossTheKilometre)
{
    // Km 104 runs from 4000 to 5100; its records begin before it, with the frames kilometre scoring keeps of
    // the kilometre before.
    const double first = byNumber.at(104)->GetMinFrameCoord();
    ASSERT_LT(first, 4000);
    struct Case
    {
        const wchar_t* scale;
        std::vector<double> origins;
    };
    const std::vector<Case> cases = {
        {L"основной", {first, first + 1087.797}},
        {L"дополнительный 1", {first, first + 543.899, first + 2 * 543.899}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.origins.size());
        VScopedDetectOption scale(L"SCALE", c.scale);
        VTestSheet sheet(Out(), L"", L"ride");
        sheet.DrawKm(byNumber.at(104), VSituation::Instance());
        ASSERT_EQ(sheet.origins.size(), c.origins.size());
        for (std::size_t i = 0; i < c.origins.size(); ++i)
            EXPECT_NEAR(sheet.origins[i], c.origins[i], 1e-3);
        EXPECT_EQ(sheet.GetDrawnPageCount(), static_cast<std::int64_t>(c.origins.size()));
    }
}

// Kilometres 101 and 105 take one page and 104 takes two, which makes four. The data is loaded
// once per kilometre and not once per page, so 104 appears once in the loaded list.
TEST_F(SheetOutput, PageCounterRunsOnAcrossKilometres)
{
    VTestSheet sheet(Out(), L"", L"ride");
    for (std::int32_t km : {101, 104, 105})
        sheet.DrawKm(byNumber.at(km), VSituation::Instance());
    EXPECT_EQ(sheet.GetDrawnPageCount(), 4);
    EXPECT_EQ(sheet.GetRecordedPageCount(), 4u);
    EXPECT_EQ(sheet.loaded, (std::vector<std::int32_t>{101, 104, 105}));
}

// A continuation page starts at the first event still waiting. The one at 9000 opens a page that
// reaches past 9500, so both events share it and two origins are recorded, not three.
TEST_F(SheetOutput, EventsNoPageShowedGetPagesOfTheirOwn)
{
    // The events are added before DrawKm and must survive its loading of the kilometre's own
    // events.
    VTestSheet sheet(Out(), L"", L"ride");
    // Beyond every page of km 101: only a continuation page shows them.
    sheet.MutableEvents().AddEvent(9000, L"0", L"далеко", EVENT_POINT);
    sheet.MutableEvents().AddEvent(9500, L"500", L"ещё дальше", EVENT_POINT);
    sheet.DrawKm(byNumber.at(101), VSituation::Instance());
    EXPECT_EQ(sheet.origins, (std::vector<double>{byNumber.at(101)->GetMinFrameCoord(), 9000}));
    // The frames are hidden on the continuation page. The layers belong to the sheet and outlive
    // the kilometre, so they have to be visible again afterwards or the next kilometre would lack
    // its frames and graphs.
    EXPECT_EQ(sheet.framesShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(sheet.Events().GetCount(), 0u);
    EXPECT_TRUE(sheet.GetLayer(L"Frames")->IsVisible());
    EXPECT_TRUE(sheet.GetLayer(L"Graphs")->IsVisible());
}

// Guards the end of the page loop. A page normally removes the events it shows; with their layer
// hidden it shows none, and the loop would run forever if it did not drop one event per page.
TEST_F(SheetOutput, ContinuationPagesEndWhenNoEventIsShown)
{
    VTestSheet sheet(Out(), L"", L"ride");
    sheet.GetLayer(L"Events")->SetVisible(false);
    sheet.DrawKm(byNumber.at(101), VSituation::Instance());
    // With no event loaded, the count below would hold trivially.
    ASSERT_GT(sheet.eventsLoaded.at(0), 0u);
    EXPECT_EQ(sheet.Events().GetCount(), 0u);
    // One page of the kilometre, then one for each event, as no page marks any.
    EXPECT_EQ(sheet.origins.size(), 1 + sheet.eventsLoaded.at(0));
}

// The save policy decides about the per-kilometre documents alone. The combined document has its
// four pages (1 + 2 + 1) under both policies.
TEST_F(SheetOutput, EveryKilometreGoesToItsOwnDocumentAndTheCombinedOne)
{
    struct Case
    {
        const wchar_t* savePolicy;
        std::size_t kmDocuments;
    };
    for (const Case& c : std::vector<Case>{{L"все", 3}, {L"нет", 0}})
    {
        SCOPED_TRACE(c.kmDocuments);
        const TempFolder out;
        VScopedDetectOption save(L"SAVE_POLICY_GEOMETRY", c.savePolicy);
        VTestSheet sheet(platform::ToWide(out.Path()), L"", L"ride");
        for (std::int32_t km : {101, 104, 105})
            sheet.DrawKm(byNumber.at(km), VSituation::Instance());
        sheet.WriteCombinedDocument();
        EXPECT_EQ(PdfPageCount(out.Path() / "ride.pdf"), 4);
        std::size_t documents = 0;
        // With the policy "нет" the subfolder may be absent, and iterating over a missing folder
        // would throw.
        if (std::filesystem::exists(out.Path() / "Графики"))
            for (const auto& entry : std::filesystem::directory_iterator(out.Path() / "Графики"))
            {
                ++documents;
                EXPECT_EQ(entry.path().extension(), ".pdf");
            }
        EXPECT_EQ(documents, c.kmDocuments);
        if (c.kmDocuments == 3)
        {
            // The 1 in the name is the number of kilometres drawn before 104. Both pages of 104 go
            // into this one document.
            const std::wstring postfix = byNumber.at(104)->GetAdminSectionPostfix();
            EXPECT_EQ(PdfPageCount(out.Path() / "Графики" / ("ride_" + WStringToUtf8(postfix) + "_1.pdf")), 2);
        }
    }
}

TEST_F(SheetOutput, CombinedDocumentIsWrittenWithoutPages)
{
    VTestSheet sheet(Out(), L"", L"ride");
    // No kilometre is drawn here, so the test makes the output folder itself.
    std::filesystem::create_directories(folder.Path() / "out");
    sheet.WriteCombinedDocument();
    // Cairo completes a document without pages with one empty page.
    EXPECT_EQ(PdfPageCount(folder.Path() / "out" / "ride.pdf"), 1);
}

// The folder is removed between drawing and writing, so the failure has to come from
// WriteCombinedDocument. Its message must name the document, or the user could not tell which one
// is lost.
TEST_F(SheetOutput, ADocumentThatCannotBeWrittenIsAnError)
{
    VTestSheet sheet(platform::ToWide(folder.Path() / "missing"), L"", L"ride");
    sheet.DrawKm(byNumber.at(101), VSituation::Instance());
    std::filesystem::remove_all(folder.Path() / "missing");
    try
    {
        sheet.WriteCombinedDocument();
        FAIL() << "no error";
    }
    catch (const std::exception& error)
    {
        EXPECT_NE(std::string(error.what()).find("ride.pdf"), std::string::npos) << error.what();
    }
}

// An image needs both the option and a folder. In the second case the sheet gets an empty folder
// name, and the temporary folder must stay without an image.
TEST_F(SheetOutput, RideFileImagesOnlyWhenAskedAndWithAFolder)
{
    struct Case
    {
        const wchar_t* saveC4f;
        bool withFolder;
        bool written;
    };
    for (const Case& c : std::vector<Case>{{L"Нет", true, false}, {L"Да", false, false}, {L"Да", true, true}})
    {
        SCOPED_TRACE(testing::Message() << c.withFolder << c.written);
        const TempFolder temp;
        VScopedDetectOption save(L"SAVE_POLICY_C4F", c.saveC4f);
        VTestSheet sheet(Out(), c.withFolder ? platform::ToWide(temp.Path()) : L"", L"ride");
        sheet.DrawKm(byNumber.at(101), VSituation::Instance());
        EXPECT_EQ(std::filesystem::exists(temp.Path() / "graph" / "T_101_0.tmp"), c.written);
    }
}

TEST_F(SheetOutput, RideFileImageShowsThePage)
{
    VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
    VScopedDetectOption portrait(L"PORTRAIT_ORIENTATION_TMP", L"Нет");
    VTestSheet sheet(Out(), Temp(), L"ride");
    sheet.DrawKm(byNumber.at(101), VSituation::Instance());
    const VCairoSurface image = ReadPng(folder.Path() / "temp" / "graph" / "T_101_0.tmp");
    ASSERT_TRUE(image);
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), 3508);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), 2480);
    const VArea& strip = sheet.Situation();
    const int left = static_cast<int>(strip.GetX());
    const int top = static_cast<int>(strip.GetY());
    const int right = static_cast<int>(strip.GetX() + strip.GetWidth());
    const int bottom = static_cast<int>(strip.GetY() + strip.GetHeight());
    // The samples are taken halfway along each side, away from the corners. Half a millimetre is
    // 5.9 pixels, so a point 1 or 2 pixels inside the edge is on the line and one 10 pixels inside
    // is past it.
    const int middleY = (top + bottom) / 2;
    const int middleX = (left + right) / 2;
    // The strip's frame, half a millimetre wide, on all four sides; nothing inside it.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {left + 1, middleY}, {right - 2, middleY}, {middleX, top + 1}, {middleX, bottom - 2}})
        EXPECT_EQ(PixelOf(image.get(), x, y), 0x000000u) << x << " " << y;
    EXPECT_EQ(CountInk(image.get(), left + 10, top + 10, right - 10, bottom - 10), 0);
    EXPECT_EQ(PixelOf(image.get(), left - 10, middleY), 0xFFFFFFu);
    // The header line in the header band, the page number in its box at the right.
    const VArea& header = sheet.Header();
    EXPECT_GT(CountInk(image.get(), static_cast<int>(header.GetX()), 0,
                       static_cast<int>(header.GetX() + header.GetWidth()) - 1, static_cast<int>(header.GetHeight())),
              500);
    const VArea& number = sheet.PageNumberBox();
    EXPECT_GT(CountInk(image.get(), static_cast<int>(number.GetX()), 0, 3507, static_cast<int>(number.GetHeight())),
              20);
    // Nothing may be drawn below the strip, down to the last pixel row, 2479.
    EXPECT_EQ(CountInk(image.get(), 0, bottom + 10, 3507, 2479), 0);
}

TEST_F(SheetOutput, PortraitRideFileImageTurnsThePage)
{
    VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
    VScopedDetectOption portrait(L"PORTRAIT_ORIENTATION_TMP", L"Да");
    VTestSheet sheet(Out(), Temp(), L"ride");
    sheet.DrawKm(byNumber.at(101), VSituation::Instance());
    const VCairoSurface image = ReadPng(folder.Path() / "temp" / "graph" / "T_101_0.tmp");
    ASSERT_TRUE(image);
    ASSERT_EQ(cairo_image_surface_get_width(image.get()), 2480);
    ASSERT_EQ(cairo_image_surface_get_height(image.get()), 3508);
    // The landscape point (x, y) lies at (height - y, x): the strip's left frame line runs across the page.
    const VArea& strip = sheet.Situation();
    // The strip's left edge at 118 becomes row 119 of the turned image, one pixel into the line;
    // 20 rows further the line, 5.9 pixels thick, is over.
    const int y = static_cast<int>(strip.GetX()) + 1;
    const int x = 2480 - static_cast<int>(strip.GetY() + strip.GetHeight() / 2);
    EXPECT_EQ(PixelOf(image.get(), x, y), 0x000000u);
    EXPECT_EQ(PixelOf(image.get(), x, y + 20), 0xFFFFFFu);
}

TEST_F(SheetOutput, EachKilometreImageOfOneSheetEqualsTheImageOfAFreshSheet)
{
    // One sheet keeps its image and print surfaces from kilometre to kilometre and makes the image's anew when the
    // orientation changes; whatever the kilometre before drew must not show.
    struct Case
    {
        std::int32_t km;
        const wchar_t* portrait;
    };
    // The two-page kilometre comes first, so leftovers of its second page would show on 101. Then
    // the orientation changes to portrait and back, which makes the image surface anew twice.
    const std::vector<Case> cases = {{104, L"Нет"}, {101, L"Нет"}, {102, L"Да"}, {103, L"Нет"}};
    VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
    VScopedDetectOption print(L"PRINT_POLICY_GEOMETRY", L"все");
    VTestSheet sheet(Out(), Temp(), L"ride");
    sheet.SetPrint(true);
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.km);
        VScopedDetectOption portrait(L"PORTRAIT_ORIENTATION_TMP", c.portrait);
        // The fresh sheet numbers its page as the kept one does; its documents go to a folder of its own, as one
        // document is written by one sheet at a time.
        const std::wstring fresh = platform::ToWide(folder.Path() / ("fresh" + std::to_string(i)));
        VTestSheet alone(fresh, fresh, L"ride");
        // Must be copied before either sheet draws, as DrawKm moves the kept sheet's counter on. A
        // different page number would change pixels in both the image and the print page.
        alone.pageCounter = sheet.pageCounter;
        alone.SetPrint(true);
        sheet.DrawKm(byNumber.at(c.km), VSituation::Instance());
        alone.DrawKm(byNumber.at(c.km), VSituation::Instance());
        // FrontPrintPage needs a page in the queue, so an empty one ends the test here.
        ASSERT_GT(alone.GetPageCount(), 0u);
        ASSERT_GE(sheet.GetPageCount(), alone.GetPageCount());
        // The kilometre's first print page.
        for (std::size_t page = sheet.GetPageCount(); page > alone.GetPageCount(); --page)
            sheet.PopPrintPage();
        EXPECT_EQ(*sheet.FrontPrintPage().pixels, *alone.FrontPrintPage().pixels);
        // Empties the queue, so that the next round finds the next kilometre's pages at its front.
        while (sheet.GetPageCount() > 0)
            sheet.PopPrintPage();
        const std::string name = "T_" + std::to_string(c.km) + "_";
        // The kept sheet's number is i, the kilometres drawn before, and not a page number: 101
        // gets 1 although 104 took two pages. The fresh sheet has drawn none before, hence its 0.
        const VCairoSurface kept = ReadPng(folder.Path() / "temp" / "graph" / (name + std::to_string(i) + ".tmp"));
        const VCairoSurface single = ReadPng(platform::ToPath(fresh) / "graph" / (name + "0.tmp"));
        ASSERT_TRUE(kept);
        ASSERT_TRUE(single);
        const int width = cairo_image_surface_get_width(single.get());
        const int height = cairo_image_surface_get_height(single.get());
        ASSERT_EQ(cairo_image_surface_get_width(kept.get()), width);
        ASSERT_EQ(cairo_image_surface_get_height(kept.get()), height);
        long differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differing += PixelOf(kept.get(), x, y) != PixelOf(single.get(), x, y);
        EXPECT_EQ(differing, 0);
    }
}

// Pages are queued when printing is on and the policy accepts the kilometre; either one missing
// leaves the queue empty. Kilometre 104 gives two pages.
TEST_F(SheetOutput, PrintQueueHoldsThePagesOfAcceptedKilometres)
{
    struct Case
    {
        bool print;
        const wchar_t* policy;
        std::size_t pages;
    };
    for (const Case& c : std::vector<Case>{{false, L"все", 0}, {true, L"нет", 0}, {true, L"все", 2}})
    {
        SCOPED_TRACE(c.pages);
        VScopedDetectOption policy(L"PRINT_POLICY_GEOMETRY", c.policy);
        VTestSheet sheet(Out(), L"", L"ride");
        sheet.SetPrint(c.print);
        sheet.DrawKm(byNumber.at(104), VSituation::Instance());
        ASSERT_EQ(sheet.GetPageCount(), c.pages);
        if (c.pages == 0)
            continue;
        const VRawData& page = sheet.FrontPrintPage();
        ASSERT_EQ(page.width, 3508u);
        ASSERT_EQ(page.height, 2480u);
        // Three bytes per pixel and no padding at the row ends: 3508 * 2480 * 3 = 26099520. The
        // index below relies on this.
        ASSERT_EQ(page.Size(), 3508u * 2480u * 3u);
        const VArea& strip = sheet.Situation();
        // Row times width plus column, times three bytes: a pixel on the strip's left frame line,
        // halfway down. Twenty pixels further right the line is past and the paper is white.
        const std::size_t at = (static_cast<std::size_t>(strip.GetY() + strip.GetHeight() / 2) * 3508 +
                                static_cast<std::size_t>(strip.GetX()) + 1) *
                               3;
        EXPECT_EQ((*page.pixels)[at], 0);
        EXPECT_EQ((*page.pixels)[at + 3 * 20], 255);
        sheet.PopPrintPage();
        sheet.PopPrintPage();
        EXPECT_EQ(sheet.GetPageCount(), 0u);
    }
}

// The failure comes after the events are loaded and before a page is drawn. Events left in the
// sheet would be added to those of 102 and could bring it continuation pages, so the sheet must
// empty itself on the way out of the exception.
TEST_F(SheetOutput, AKilometreThatFailsLeavesNothingForTheNext)
{
    VTestSheet sheet(Out(), L"", L"ride");
    sheet.failAfterLoading = true;
    EXPECT_THROW(sheet.DrawKm(byNumber.at(101), VSituation::Instance()), std::runtime_error);
    // Shows that there was something to clear; otherwise the two zero counts would prove nothing.
    ASSERT_GT(sheet.eventsLoaded.back(), 0u);
    EXPECT_EQ(sheet.Events().GetCount(), 0u);
    EXPECT_EQ(sheet.EventLines().GetCount(), 0u);
    sheet.failAfterLoading = false;
    sheet.DrawKm(byNumber.at(102), VSituation::Instance());

    // Its documents in a folder of its own, as one document is written by one sheet at a time.
    VTestSheet fresh(platform::ToWide(folder.Path() / "fresh"), L"", L"ride");
    fresh.DrawKm(byNumber.at(102), VSituation::Instance());
    EXPECT_EQ(sheet.eventsLoaded.back(), fresh.eventsLoaded.back());
    // Equal origins also show that the failed kilometre recorded no page.
    EXPECT_EQ(sheet.origins, fresh.origins);
}

// A folder under the image's name cannot be replaced by a file, so writing fails for 101 alone.
// The failed kilometre still uses up its number: the image of 102 ends in 1, not 0.
TEST_F(SheetOutput, ARideFileImageThatCannotBeWrittenIsAnError)
{
    VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
    // A folder where the page image of km 101 goes.
    std::filesystem::create_directories(folder.Path() / "temp" / "graph" / "T_101_0.tmp");
    VTestSheet sheet(Out(), Temp(), L"ride");
    EXPECT_THROW(sheet.DrawKm(byNumber.at(101), VSituation::Instance()), std::exception);
    // The kilometre's pages are recorded all the same, and the next kilometre has its image.
    EXPECT_EQ(sheet.GetRecordedPageCount(), 1u);
    sheet.DrawKm(byNumber.at(102), VSituation::Instance());
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "temp" / "graph" / "T_102_1.tmp"));
}

TEST_F(SheetOutput, CombinedDocumentOrdersThePagesByPicketAndDirection)
{
    // Km 104 takes two pages, which its own document holds in recording order. A ride with falling coordinates
    // gives the kilometre its frames the other way round.
    const VKESPKmDataPtr rising = byNumber.at(104);
    // A copy, so that reversing the frames and records leaves the kilometre used by the rising
    // cases as it was. Both lists are turned so that they keep matching each other.
    const VKESPKmDataPtr falling(new VKESPKmData(*rising));
    std::reverse(falling->frames.begin(), falling->frames.end());
    std::reverse(falling->records.begin(), falling->records.end());
    ASSERT_EQ(falling->GetDirection(), -1);
    struct Case
    {
        const wchar_t* sorting;
        bool fallingKm;
        bool reversed;
    };
    // The pages are reversed when the sorting runs against the kilometre's own direction. Falling
    // coordinates sorted as falling stay in recording order, and without sorting the order stays
    // too.
    const std::vector<Case> cases = {
        {L"на нарастание пикетажа", false, false},
        {L"на убывание пикетажа", false, true},
        {L"на нарастание пикетажа", true, true},
        {L"на убывание пикетажа", true, false},
        {L"без сортировки", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fallingKm << c.reversed);
        const TempFolder out;
        VScopedDetectOption sorting(L"PAGE_SORTING", c.sorting);
        VTestSheet sheet(platform::ToWide(out.Path()), L"", L"ride");
        sheet.DrawKm(c.fallingKm ? falling : rising, VSituation::Instance());
        sheet.WriteCombinedDocument();
        // One kilometre is drawn, so the folder holds a single document, and its pages give the
        // recording order to compare with.
        std::vector<std::string> recorded;
        for (const auto& entry : std::filesystem::directory_iterator(out.Path() / "Графики"))
            recorded = PdfPageDrawings(entry.path());
        ASSERT_EQ(recorded.size(), 2u);
        // Two equal pages would make the order impossible to see.
        ASSERT_NE(recorded[0], recorded[1]);
        if (c.reversed)
            std::reverse(recorded.begin(), recorded.end());
        EXPECT_EQ(PdfPageDrawings(out.Path() / "ride.pdf"), recorded);
    }
}

// At 72 points per inch a 300 dpi unit is 0.24 pt: 3507.874 becomes 841.89 and 2480.315 becomes
// 595.28. Ink extents are fractions of the page, so an image in pixels and a document in points
// compare directly.
TEST_F(SheetOutput, DocumentPagesAreA4WithTheSheetScaledOntoThem)
{
    // The sheet's own page image, at its 300 dpi.
    VInkExtent drawn;
    {
        VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
        VScopedDetectOption landscape(L"PORTRAIT_ORIENTATION_TMP", L"Нет");
        VTestSheet sheet(Out(), Temp(), L"ride");
        sheet.DrawKm(byNumber.at(101), VSituation::Instance());
        const VCairoSurface image = ReadPng(folder.Path() / "temp" / "graph" / "T_101_0.tmp");
        ASSERT_TRUE(image);
        drawn = InkExtentOf(image.get());
    }
    struct Case
    {
        const wchar_t* portrait;
        double width, height; // pt
    };
    for (const Case& c : {Case{L"Нет", 841.89, 595.28}, Case{L"Да", 595.28, 841.89}})
    {
        SCOPED_TRACE(WStringToUtf8(c.portrait));
        const TempFolder out;
        VScopedDetectOption save(L"SAVE_POLICY_GEOMETRY", L"все");
        // Both orientation options get the same value, as the loop below holds the combined and
        // the per-kilometre document to one expected size.
        VScopedDetectOption single(L"PORTRAIT_ORIENTATION_SINGLE_PDF", c.portrait);
        VScopedDetectOption split(L"PORTRAIT_ORIENTATION_SPLITTED_PDF", c.portrait);
        VTestSheet sheet(platform::ToWide(out.Path()), L"", L"ride");
        sheet.DrawKm(byNumber.at(101), VSituation::Instance());
        sheet.WriteCombinedDocument();
        std::vector<std::filesystem::path> documents{out.Path() / "ride.pdf"};
        for (const auto& entry : std::filesystem::directory_iterator(out.Path() / "Графики"))
            documents.push_back(entry.path());
        // The combined document and the one of kilometre 101. Without this check a missing
        // document would pass unnoticed.
        ASSERT_EQ(documents.size(), 2u);
        // The whole sheet on the page, as a PDF reader shows it: its ink where the sheet's own image has it, on a
        // portrait page turned a quarter clockwise.
        const bool portrait = c.width < c.height;
        // The turn takes a point (x, y) to (1 - y, x), so the landscape bottom becomes the left
        // edge and the landscape left becomes the top. Ink down to 0.3 of the landscape page, for
        // example, starts at 0.7 from the left on the portrait one.
        const VInkExtent expected = portrait ? VInkExtent{1 - drawn.bottom, drawn.left, 1 - drawn.top, drawn.right}
                                             : drawn;
        for (const std::filesystem::path& document : documents)
        {
            SCOPED_TRACE(document.string());
            const auto [width, height] = PdfPageSize(document);
            EXPECT_NEAR(width, c.width, 0.01);
            EXPECT_NEAR(height, c.height, 0.01);
            const VInkExtent ink = PdfPageInk(document);
            EXPECT_NEAR(ink.left, expected.left, 0.02);
            EXPECT_NEAR(ink.top, expected.top, 0.02);
            EXPECT_NEAR(ink.right, expected.right, 0.02);
            EXPECT_NEAR(ink.bottom, expected.bottom, 0.02);
        }
    }
}
