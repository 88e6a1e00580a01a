#pragma once

// The printed track-recording tape: every page image of the graph-sheet stage becomes one print job of one page on
// the system's default printer, stretched over the whole page, in colour or, with FORCE_GREYSCALE_PRINTING "Да",
// in grey. The ride thread only hands the images over: they are printed on the GUI thread, which the toolkit's
// printing needs, one job per pass of its event loop, so that neither the ride nor the window waits for a printer.

#include <deque>
#include <mutex>
#include <string>

#include <wx/cmndata.h>
#include <wx/event.h>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/dataflow/VRawData.h"

class VPrintQueue : public wxEvtHandler, public VDataIn<VRawData>
{
public:
    // The detection options must be loaded: otherwise their "not initialised" error.
    explicit VPrintQueue(std::wstring documentName);
    ~VPrintQueue() override;

    // Any thread: queues the image for printing and returns at once.
    void Put(const VRawData& image) override;
    // GUI thread: prints the image now; "Ошибка печати" in the log when it is not valid or no printer takes it.
    bool Print(const VRawData& image);

    bool IsColour() const { return colour; }
    // Images queued and not printed yet.
    std::size_t GetWaitingCount() const;

private:
    void PrintNext();

    std::wstring documentName;
    wxPrintData printData;
    bool colour = true;
    mutable std::mutex mutex;
    std::deque<VRawData> waiting;
};
