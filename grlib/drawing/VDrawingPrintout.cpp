/*
 * Prints a drawing by sizing it to the printer's pixels, rendering it to an image and copying that
 * image to the page. VFastPrint prints the one page the drawing shows, while VPrintDocument first
 * moves the drawing to the wanted page and then uses the same PrintImage. Printing changes the
 * shared drawing itself: its size, resolution and page stay as the printout left them.
 */
#include "grlib/drawing/VDrawingPrintout.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "grlib/drawing/VDrawing.h"

VFastPrint::VFastPrint(std::shared_ptr<VDrawing> drawing) : drawing(std::move(drawing))
{
}

VFastPrint::~VFastPrint() = default;

wxString VFastPrint::GetTitle() const
{
    return wxString(drawing->GetName());
}

void VFastPrint::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
    *minPage = 1;
    *maxPage = 1;
    *selFrom = 1;
    *selTo = 1;
}

void VFastPrint::SizeToPrinter()
{
    GetPPIPrinter(&printerDpiX, &printerDpiY);
    GetPageSizePixels(&pageWidth, &pageHeight);
    drawing->SetResolution(printerDpiX, printerDpiY);
    drawing->SetSize(pageWidth, pageHeight);
}

bool VFastPrint::OnPrintPage(int page)
{
    if (page != 1)
        return false;
    SizeToPrinter();
    return PrintImage();
}

bool VFastPrint::PrintImage()
{
    VImageBuffer buffer = drawing->RenderImage();
    if (!buffer.HasData())
        return false;
    const int width = static_cast<int>(buffer.GetWidth());
    const int height = static_cast<int>(buffer.GetHeight());
    // The image borrows the pixels (static data): the buffer outlives the bitmap made of it.
    const wxImage image(width, height, buffer.GetData(), true);
    wxBitmap bitmap(image);
    wxMemoryDC source(bitmap);
    wxDC* target = GetDC();
    int targetWidth = 0, targetHeight = 0;
    target->GetSize(&targetWidth, &targetHeight);
    target->StretchBlit(0, 0, targetWidth, targetHeight, &source, 0, 0, width, height, wxCOPY, false);
    return true;
}

VPrintDocument::VPrintDocument(std::shared_ptr<VDrawing> drawing) : VFastPrint(std::move(drawing))
{
}

void VPrintDocument::Prepare()
{
    if (GetDC())
        SizeToPrinter();
}

void VPrintDocument::GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo)
{
    // The drawing is sized before it is asked for its page count, so the count is that of the
    // printed size.
    Prepare();
    *minPage = 1;
    *maxPage = static_cast<int>(drawing->GetPageCount());
    *selFrom = 1;
    *selTo = static_cast<int>(drawing->GetPageCount());
}

bool VPrintDocument::HasPage(int page)
{
    Prepare();
    // The lower bound is tested first, so a negative page never reaches the unsigned cast.
    return page >= 1 && static_cast<std::size_t>(page) <= drawing->GetPageCount();
}

bool VPrintDocument::OnPrintPage(int page)
{
    if (!HasPage(page))
        return false;
    Prepare();
    // Printout pages count from 1, the drawing's from 0: page 3 becomes GoToPage(2).
    drawing->GoToPage(static_cast<std::size_t>(page - 1));
    return PrintImage();
}
