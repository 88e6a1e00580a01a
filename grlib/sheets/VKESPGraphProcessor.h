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
// two drawing passes at once); what the track situation gives of the kilometre is loaded into the sheets on the
// caller's thread, which alone reads the situation, and what its frame records alone give on the sheet's thread,
// beside another sheet's drawing pass. Put waits for the drawing unless the drawing behind is on: then a kilometre is drawn while the
// caller evaluates the next one, its failures are logged at the next kilometre or at the end of data, and the caller
// changes no kilometre handed in until the next Put or Flush. A sheet that prints is always waited for, so that the
// print queue holds the kilometre's pages once Put returns.

#include <array>
#include <deque>
#include <string>

#include "baselib/time/VDateTime.h"
#include "calclib/kmscore/VSheetStage.h"
#include "grlib/sheets/VKESPExtraGraph.h"
#include "grlib/sheets/VKESPExtraGraph2230.h"
#include "grlib/sheets/VKESPGeometryGraph.h"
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

    // Draws a kilometre with frames on every sheet, then collects the sheets' print pages (also for a
    // kilometre without frames). The track situation must be installed.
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

    // The print switches; the re-decoding leaves them off.
    void SetPrintGeometry(bool value) { geometry.SetPrint(value); }
    void SetPrintExtra(bool value) { extra.SetPrint(value); }
    void SetPrintExtra2230(bool value) { extra2230.SetPrint(value); }
    // Whether the extra sheets write page images for the ride file; on at first.
    void SetExtraPageImages(bool value)
    {
        extra.SetPageImages(value);
        extra2230.SetPageImages(value);
    }
    // Lets the sheets draw a kilometre while the caller goes on; off at first.
    void SetDrawingBehind(bool value) { drawingBehind = value; }
    // Without waiting: every sheet whose drawing has ended is settled (its failure logged, its print pages taken) and
    // lets go of its kilometre on the caller's thread; the caller calls it between kilometres, as often as it likes.
    void ReleaseDrawn();

private:
    std::array<VKESPGraph*, 3> Sheets() { return {&geometry, &extra, &extra2230}; }
    void WriteCombinedDocuments();
    // Logs the failures of the images written so far.
    void LogImageErrors();
    // Waits for the sheet's drawing, logs its failure and takes its print pages.
    void Settle(std::size_t sheet);
    void SettleAll();
    bool Printing();

    // Two workers keep up with the three sheets' images of a kilometre while the next one is evaluated.
    VPageImageWriter images{2};

    VKESPGeometryGraph geometry;
    VKESPExtraGraph extra;
    VKESPExtraGraph2230 extra2230;
    std::deque<VRawData> output;
    bool documentsWritten = false;
    bool drawingBehind = false;
    // Whether a sheet may still hold a kilometre that ReleaseDrawn has not let go; read and written on the caller's
    // thread alone.
    bool kilometresHeld = false;
    // One per sheet, in the order of Sheets(); joined before the sheets go.
    std::array<VWorkerThread, 3> workers;
};
