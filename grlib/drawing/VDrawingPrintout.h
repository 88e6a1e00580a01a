#pragma once

// Printouts of drawings: the page the drawing shows now, and every page of a paged drawing (also for the print
// preview). Both render the drawing at the printer's resolution and page size and copy the image one to one.

#include <memory>
#include <wx/print.h>

class VDrawing;

class VFastPrint : public wxPrintout
{
public:
    explicit VFastPrint(std::shared_ptr<VDrawing> drawing);
    ~VFastPrint() override;

    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
    // The drawing's name.
    wxString GetTitle() const override;

protected:
    // Copies the printer resolution and page size into the fields and sizes the drawing for them.
    void SizeToPrinter();
    // Renders the drawing and copies the image onto the printout's device context; false without pixels.
    bool PrintImage();

    std::shared_ptr<VDrawing> drawing;
    int printerDpiX = 0;
    int printerDpiY = 0;
    int pageWidth = 0;
    int pageHeight = 0;
};

class VPrintDocument : public VFastPrint
{
public:
    explicit VPrintDocument(std::shared_ptr<VDrawing> drawing);

    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override;
    // Without a device context nothing happens.
    void Prepare();
};
