/*
 * Prints a recording test drawing through the two printouts into an in-memory page, then checks
 * the page range, the drawing's size and scale, and a pixel. Each test builds the printout first
 * and attaches the device context, resolution and page size before it asks for a page. Printed
 * pages count from 1, while the drawing's own pages count from 0.
 */
#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include "grlib/drawing/VDrawingPrintout.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/drawing/tests/TestDrawing.h"

namespace
{
// A printer page of 400 x 300 pixels at 150 dpi drawn into a bitmap.
struct PrinterPage
{
    PrinterPage() : bitmap(400, 300) { dc.SelectObject(bitmap); }
    void Attach(wxPrintout& printout)
    {
        printout.SetDC(&dc);
        printout.SetPPIPrinter(150, 150);
        printout.SetPageSizePixels(400, 300);
    }
    // Declared before dc, so the context is destroyed first and never holds a bitmap that is
    // already gone.
    wxBitmap bitmap;
    wxMemoryDC dc;
};
} // namespace

TEST(DrawingPrintout, FastPrintPrintsTheShownPageAtPrinterResolution)
{
    EnsureWxStarted();
    auto drawing = std::make_shared<VTestDrawing>(0, 1000, 100);
    drawing->SetName(L"Путь 1");
    VFastPrint printout(drawing);
    EXPECT_EQ(printout.GetTitle().utf8_string(), "Путь 1");
    int minPage, maxPage, from, to;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(std::vector<int>({minPage, maxPage, from, to}), std::vector<int>({1, 1, 1, 1}));

    PrinterPage page;
    page.Attach(printout);
    EXPECT_FALSE(printout.OnPrintPage(2));
    EXPECT_EQ(drawing->draws, 0);
    EXPECT_TRUE(printout.OnPrintPage(1));
    EXPECT_EQ(drawing->GetWidth(), 400);
    // 2.54 cm is one inch, which at 150 dpi is 150 device units.
    EXPECT_DOUBLE_EQ(drawing->GetDevice()->CmToDeviceX(2.54), 150);
    wxColour corner;
    page.dc.GetPixel(2, 2, &corner);
    // VTestDrawing paints blue as 0.8, and 0.8 * 255 = 204. Its white rectangle starts at (20,
    // 20), so pixel (2, 2) shows the background.
    EXPECT_EQ(corner.Blue(), 204);
}

TEST(DrawingPrintout, DocumentPrintsEveryPageOfAPagedDrawing)
{
    EnsureWxStarted();
    auto drawing = std::make_shared<VTestDrawing>(0, 1000, 100);
    drawing->pages = 3;
    VPrintDocument printout(drawing);
    int minPage, maxPage, from, to;
    printout.GetPageInfo(&minPage, &maxPage, &from, &to);
    EXPECT_EQ(maxPage, 3);
    EXPECT_EQ(to, 3);
    EXPECT_EQ(drawing->GetWidth(), 0) << "without a device context the drawing stays as it is";

    PrinterPage page;
    page.Attach(printout);
    EXPECT_TRUE(printout.HasPage(3));
    EXPECT_FALSE(printout.HasPage(4));
    EXPECT_TRUE(printout.OnPrintPage(2));
    EXPECT_EQ(drawing->currentPage, 1u);
    EXPECT_EQ(drawing->GetHeight(), 300);

    // The page count is read anew on each question: page 1 is refused as soon as the drawing
    // reports no pages.
    drawing->pages = 0;
    EXPECT_FALSE(printout.HasPage(1));
    EXPECT_FALSE(printout.OnPrintPage(1));
}

TEST(DrawingPrintout, EmptyImagePrintsNothing)
{
    EnsureWxStarted();
    auto drawing = std::make_shared<VTestDrawing>(0, 0, 0);
    VFastPrint printout(drawing);
    wxBitmap bitmap(10, 10);
    wxMemoryDC dc(bitmap);
    printout.SetDC(&dc);
    printout.SetPPIPrinter(96, 96);
    printout.SetPageSizePixels(0, 0);
    EXPECT_FALSE(printout.OnPrintPage(1));
}
