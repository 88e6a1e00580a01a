#pragma once

// The graph-sheet stage at the end of a ride's evaluation: finished kilometres in, page images for a printer
// out. It owns one sheet of each kind (geometry, extra, extra 2230, always visited in this order) and lets each
// draw every kilometre that has frames; a sheet that fails on a kilometre is logged and the others go on. At
// the end of data (Flush) each sheet writes its combined document of the ride. The kilometre images for the ride
// file are encoded on worker threads while the next kilometre is evaluated; an image that cannot be written is
// logged as a failure of its sheet at the next kilometre or at the end of data, and every image is on disk once
// Flush returns.
//
// The three sheets draw a kilometre each on a thread of its own, one sheet at a time (cairo's font caches allow no
// two drawing passes at once). Put copies what the chain changes of the track situation for the kilometre
// (VSheetSituation) and hands the kilometre to each sheet's queue; the sheet's thread loads it, the rest of the
// situation and the frame records included, and draws it, kilometre after kilometre, while the caller goes on. Put
// waits only when a sheet has more kilometres handed in and not drawn than its queue holds, or for the drawing when
// the drawing behind is off; then a kilometre is drawn while the caller evaluates the next ones, its failures are
// logged at a later kilometre or at the end of data, and the caller changes no kilometre handed in until Flush. A
// sheet that prints is always waited for, so that the print queue holds the kilometre's pages once Put returns. A
// kilometre loaded is let go on the caller's thread, by ReleaseDrawn, the next Put or Flush, while its sheets draw it.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "baselib/time/VDateTime.h"
#include "calclib/kmscore/VSheetStage.h"
#include "grlib/sheets/VKESPExtraGraph.h"
#include "grlib/sheets/VKESPExtraGraph2230.h"
#include "grlib/sheets/VKESPGeometryGraph.h"
#include "grlib/sheets/VSheetSituation.h"
#include "baselib/threads/VWorkerThread.h"

class VKESPGraphProcessor : public VSheetStage
{
public:
    // The sheets' header providers get the ride's texts, the shift chief of the option CHIEF and the title.
    VKESPGraphProcessor(const std::wstring& outputFolder, const std::wstring& tempFolder,
                        const std::wstring& baseName, const VDateTime& rideDateTime, const std::wstring& title,
                        const std::wstring& passportDate, const std::wstring& rideKind, const std::wstring& carNumber,
                        const std::wstring& carMaker, const std::wstring& carModel);
    // Writes the combined documents when Flush did not (a failure is logged), then releases the images left.
    ~VKESPGraphProcessor() override;

    // Hands a kilometre with frames to every sheet and, unless the drawing goes on behind, waits for its drawing and
    // collects the sheets' print pages. The track situation must be installed.
    void Put(const VKESPKmDataPtr& km) override;
    bool HasData() override { return !output.empty(); }
    bool IsEmpty() override { return output.empty(); }
    VRawData& Front() override;
    // An emptied queue gives its storage back.
    void Pop() override;
    // Writes the three combined documents; a document that cannot be written raises after the others were
    // tried.
    void Flush() override;
    void Clear() override {}

    // The print switches of the kilometres handed in from now on; the re-decoding leaves them off.
    void SetPrintGeometry(bool value) { printing[0] = value; }
    void SetPrintExtra(bool value) { printing[1] = value; }
    void SetPrintExtra2230(bool value) { printing[2] = value; }
    // Whether the extra sheets write page images for the ride file; on at first. Set before the first Put.
    void SetExtraPageImages(bool value)
    {
        extra.SetPageImages(value);
        extra2230.SetPageImages(value);
    }
    // Lets the sheets draw kilometres while the caller goes on; off at first.
    void SetDrawingBehind(bool value) { drawingBehind = value; }
    // Without waiting: every kilometre whose drawing has ended is settled (its failures logged) and let go on the
    // caller's thread; the caller calls it between kilometres, as often as it likes.
    void ReleaseDrawn();
    // Waits until every kilometre handed in is drawn (its failures logged, its print pages on the output), so that
    // the caller may change what the sheets read on their own threads: the option sets.
    void WaitForDrawing() { SettleAll(); }

    // The kilometres a sheet holds handed in and not yet drawn, beyond which Put waits: one drawn, one waiting.
    static constexpr std::size_t QUEUE_LENGTH = 2;

private:
    // A kilometre handed to one sheet, held until it is let go on the caller's thread.
    struct VHandedKm
    {
        VKESPKmDataPtr km;
        std::shared_ptr<const VSheetSituation> situation;
        bool print = false;
        // Written on the sheet's thread before the kilometre counts as drawn.
        std::exception_ptr failure;
        // Set under the queue's mutex once the sheet has loaded the kilometre and no longer reads it, so that the
        // caller lets it go while the sheet draws.
        bool loaded = false;
    };
    // One sheet's kilometres in the order handed in. The caller adds at the back and lets drawn ones go at the front;
    // the sheet's thread draws them in order while one is left. The deque and the counts are under the mutex; a
    // kilometre's fields are written before it is added and its failure before it counts as drawn.
    struct VSheetQueue
    {
        std::mutex mutex;
        std::condition_variable drawnMore;
        std::deque<VHandedKm> kms;
        // How many at the front are drawn; changed under the mutex.
        std::atomic<std::size_t> drawn{0};
        // Whether a kilometre was loaded or drawn since the caller looked; changed under the mutex, read without it.
        std::atomic<bool> news{false};
        // Whether the sheet's thread draws, from its start by the caller to its last kilometre.
        bool drawing = false;
    };

    std::array<VKESPGraph*, 3> Sheets() { return {&geometry, &extra, &extra2230}; }
    void WriteCombinedDocuments();
    // Logs the failures of the images written so far.
    void LogImageErrors();
    // Copies the changing situation for the kilometre and hands it to every sheet (a failure is logged), then waits
    // while a queue holds more than it may.
    void HandInAll(const VKESPKmDataPtr& km, const VSituation& situation);
    // Hands the kilometre to the sheet's queue and starts its thread when it does not draw.
    void HandIn(std::size_t sheet, VHandedKm handed);
    // On the sheet's thread: draws the kilometres of its queue until none is left.
    void DrawQueued(std::size_t sheet);
    // Loads and draws one kilometre on the sheet, marking it loaded in between.
    void DrawOne(std::size_t sheet, VHandedKm& handed);
    // Lets the drawn kilometres of the sheet go, their failures logged, and the one it draws once loaded, without
    // waiting.
    void ReleaseDrawnOf(std::size_t sheet);
    // Waits until the sheet holds no more than the given kilometres not drawn, then lets the drawn go.
    void WaitUntilHolding(std::size_t sheet, std::size_t undrawn);
    // Waits for every kilometre handed in, lets them go and takes the print pages.
    void SettleAll();
    bool Printing() const;

    // Two workers keep up with the three sheets' images of a kilometre while the next one is evaluated.
    VPageImageWriter images{2};

    VKESPGeometryGraph geometry;
    VKESPExtraGraph extra;
    VKESPExtraGraph2230 extra2230;
    std::deque<VRawData> output;
    bool documentsWritten = false;
    bool drawingBehind = false;
    std::array<bool, 3> printing{};
    // The copy of the situation of the kilometre handed in last, whose unchanged parts the next one shares.
    std::shared_ptr<const VSheetSituation> lastSituation;
    // In the order of Sheets().
    std::array<VSheetQueue, 3> queues;
    // One per sheet, in the order of Sheets(); joined before the queues and the sheets go.
    std::array<VWorkerThread, 3> workers;
};
