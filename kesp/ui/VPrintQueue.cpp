/*
 * Queues sheet images and prints them one by one from the event loop. Put stores an image under
 * the lock and posts one PrintNext call, which takes the oldest image and prints it, so sheets
 * leave in the order they came. The mutex guards only the waiting images.
 */
#include "kesp/ui/VPrintQueue.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/print.h>

#include "baselib/log/WriteLog.h"
#include "calclib/options/VDetectOptions.h"

namespace
{
// The print system names a default destination ("system default destination: name"). Without one the toolkit's
// printing would wait for a printer that never comes, so the sheet is reported at once instead.
bool HasDefaultPrinter()
{
    FILE* pipe = ::popen("lpstat -d 2>/dev/null", "r");
    if (pipe == nullptr)
        return false;
    char line[256] = {};
    // A name must follow a colon in the first line: "system default destination: office" passes,
    // "no system default destination" does not.
    const bool named = std::fgets(line, sizeof line, pipe) != nullptr && std::strchr(line, ':') != nullptr &&
                       std::strstr(line, "no system default") == nullptr;
    ::pclose(pipe);
    return named;
}

void LogPrintError()
{
    WriteLog(LogLevelError, L"Ошибка печати");
}

// One page: the bitmap stretched over the whole printable page, aspect ratio not kept.
class VSheetPrintout : public wxPrintout
{
public:
    VSheetPrintout(const std::wstring& title, const wxBitmap& bitmap) : wxPrintout(title), bitmap(bitmap) {}

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override
    {
        *minPage = *maxPage = *fromPage = *toPage = 1;
    }
    bool OnPrintPage(int) override
    {
        wxDC* dc = GetDC();
        if (dc == nullptr || !dc->IsOk())
            return false;
        int pageWidth = 0;
        int pageHeight = 0;
        GetPageSizePixels(&pageWidth, &pageHeight);
        wxMemoryDC source(bitmap);
        return dc->StretchBlit(0, 0, pageWidth, pageHeight, &source, 0, 0, bitmap.GetWidth(), bitmap.GetHeight(),
                               wxCOPY, false);
    }

private:
    wxBitmap bitmap;
};
} // namespace

VPrintQueue::VPrintQueue(std::wstring documentName) : documentName(std::move(documentName))
{
    const VDetectOptions& options = VDetectOptions::CheckInitialized(VDetectOptions::Instance());
    // Only the exact value "Да" turns colour off. The option is read once, so a later change does
    // not reach an existing queue.
    colour = options.GetVar(L"FORCE_GREYSCALE_PRINTING").GetValue() != L"Да";
}

VPrintQueue::~VPrintQueue() = default;

void VPrintQueue::Put(const VRawData& image)
{
    {
        const std::lock_guard lock(mutex);
        waiting.push_back(image);
    }
    // Posted after the lock is released, one call for each image.
    CallAfter(&VPrintQueue::PrintNext);
}

std::size_t VPrintQueue::GetWaitingCount() const
{
    const std::lock_guard lock(mutex);
    return waiting.size();
}

void VPrintQueue::PrintNext()
{
    VRawData image;
    {
        const std::lock_guard lock(mutex);
        if (waiting.empty())
            return;
        // Taken out before printing, with the lock held only for that, so Put need not wait for
        // the printer. A sheet that fails is logged and not queued again.
        image = waiting.front();
        waiting.pop_front();
    }
    Print(image);
}

bool VPrintQueue::Print(const VRawData& image)
{
    // Three bytes per pixel: 1000 by 2000 needs 6000000. A shorter buffer is rejected, as the copy
    // below would read past its end; surplus bytes are ignored. The printer check stands last
    // because it starts a process.
    const std::uint64_t bytes = image.width * image.height * 3;
    if (!printData.IsOk() || image.IsEmpty() || image.width == 0 || image.height == 0 || image.Size() < bytes ||
        !HasDefaultPrinter())
    {
        LogPrintError();
        return false;
    }
    // The image keeps its own copy of the pixels, which the sheet stage may free meanwhile.
    wxImage picture(static_cast<int>(image.width), static_cast<int>(image.height), false);
    std::memcpy(picture.GetData(), image.pixels->data(), bytes);
    if (!colour)
        picture = picture.ConvertToGreyscale();
    const wxBitmap bitmap(picture);

    wxPrintDialogData dialogData(printData);
    wxPrinter printer(&dialogData);
    VSheetPrintout printout(documentName, bitmap);
    // Printed without a parent window and without the print dialog, so the queue never waits for
    // the operator's choice.
    if (!printer.Print(nullptr, &printout, false))
    {
        LogPrintError();
        return false;
    }
    return true;
}
