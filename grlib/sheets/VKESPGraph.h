#pragma once

// The common base of the printed graph sheets of a ride (the geometry sheet, the extra sheet and the extra sheet
// by order 2230). A sheet is one fixed landscape A4 page at 300 dpi. For every finished kilometre the sheet
// processor lets each sheet draw the kilometre (DrawKm): the sheet loads the kilometre into its providers and
// draws as many pages as the kilometre needs. Every page is recorded for the sheet's combined document of the
// ride; it also goes into a per-kilometre document when the save policy accepts the kilometre, into a page image
// for the ride file when that is asked for, and into the print queue when the print switch is on and the print
// policy accepts the kilometre.
//
// The subclasses build their layers ("Background", "Summary", "Frames", "Graphs", "Events", "Debug"), areas,
// axes, providers and elements in their constructors over the members below, call CreateCommonProviders before
// they build graphs on them and FinishConstruction at their end.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/dataflow/VRawData.h"
#include "baselib/platform/FileReplacement.h"
#include "calclib/aprinfo/records/VAprinfoKmRecord.h"
#include "calclib/kmscore/VKESPKmProcessor.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/drawing/VDrawing.h"
#include "grlib/providers/VAprinfoObjectData.h"
#include "grlib/providers/VCoordinatesData.h"
#include "grlib/providers/VDequeData.h"
#include "grlib/providers/VKESPEventInfoData.h"
#include "grlib/providers/VKESPOverstepData.h"
#include "grlib/providers/VSwitchData.h"
#include "grlib/providers/VTextProvider.h"
#include "grlib/sheets/VKESPHeaderProvider.h"
#include "grlib/sheets/VPageImageWriter.h"

class VSheetSituation;
class VSituation;

// Page geometry of every sheet, cm.
inline constexpr double SHEET_WIDTH_CM = 29.7;
inline constexpr double SHEET_HEIGHT_CM = 21.0;
inline constexpr double SHEET_DPI = 300.0;

// A sheet's own part of its file names: the tag behind the base name ("_ГРК") and the letter of its temporary
// page images ("G"). Without a tag the names are "<base>.pdf", "<base>_<label>_<number>.pdf" and
// "T_<label>_<number>.tmp"; with one, "<base><tag>.pdf", "<base><tag>_<label>_(<number>).pdf" and
// "<letter>_<label>_<number>.tmp".
struct VSheetFileNames
{
    std::wstring tag;
    std::wstring tempLetter = L"T";
};

class VKESPGraph : public VDrawing
{
public:
    // The folder of the documents, the folder under which the page images for the ride file go (empty: none),
    // the prefix of every document name and the sheet's own part of its file names.
    VKESPGraph(const std::wstring& outputFolder, const std::wstring& tempFolder, const std::wstring& baseName,
               VSheetFileNames names = {});
    ~VKESPGraph() override;

    // Places the area placements inside the margins and the fixed header, page-number and left-strip areas.
    void Arrange() override;
    // The page images waiting in the print queue.
    std::size_t GetPageCount() const override { return printQueue.size(); }

    // Fills the providers from a kilometre with frames and what the sheets read of the track situation; appends only.
    virtual void LoadKm(const VKESPKmDataPtr& km, const VSheetSituation& situation) = 0;
    // Fills the providers that the kilometre's frame records and the options alone give (no track situation);
    // FinishKm calls it before the pages are drawn, so that it runs on the drawing's thread. None at first.
    virtual void LoadKmFrames(const VKESPKmData& km);
    // Empties the kilometre's points and bands and the events already drawn; the sheets extend it for their own
    // providers and call this first.
    virtual void ClearData();
    // Empties the title and summary lines.
    virtual void ClearTexts();
    // The names: label is %1%, number %2%. The document and page names start with the base file name; the
    // temporary image name is the formatted text alone.
    virtual std::wstring GetDocumentFileName() const;
    virtual std::wstring GetPageFileName(std::int32_t number, const std::wstring& label) const;
    virtual std::wstring GetPageImageFileName(std::int32_t number, const std::wstring& label) const;
    virtual std::wstring GetTempFileName(std::int32_t number, const std::wstring& label) const;
    // The sheet's print and save policies.
    virtual bool IsPrintRequired(const VKESPKmDataPtr& km) const = 0;
    virtual bool IsSaveRequired(const VKESPKmDataPtr& km) const = 0;

    // Draws one kilometre with frames: its per-kilometre document and page image by the policies, its pages
    // written into the combined document's spool file in the output folder and queued for printing; continuation
    // pages for events that no page showed. Cairo and file-system failures and missing options raise; the sheet
    // is then emptied of the kilometre, so that the next one draws as on a fresh sheet.
    void DrawKm(const VKESPKmDataPtr& km, const VSituation& situation);
    // DrawKm in two steps. BeginKm names the kilometre's destinations and loads the kilometre: every read of the
    // track situation is here, of the copy taken for the kilometre and of the parts that no ride changes. FinishKm
    // opens the kilometre's document, loads what its frame records alone give (LoadKmFrames), draws its pages and
    // completes its destinations; it reads only the sheet, the kilometre and the options. Both may run on a thread of
    // their own while the caller goes on, as long as the caller changes neither the kilometre nor the sheet until
    // they return. Each raises as DrawKm does; FinishKm without a kilometre begun does nothing.
    void BeginKm(const VKESPKmDataPtr& km, const VSheetSituation& situation);
    void FinishKm();
    // The part of FinishKm that draws nothing: loads what the frame records of the kilometre begun give and opens
    // the file its own document is written beside, so that FinishKm only draws. It may run outside the drawing pass
    // lock; raises as FinishKm does.
    void PrepareKm();
    // Lets go of the kilometre whose frame records FinishKm loaded, once FinishKm has returned: on the thread that made
    // the records, or on the drawing's thread while another holder keeps the kilometre for that thread, so that the
    // records go back to their maker's allocator as soon as the kilometre is drawn.
    void ReleaseKm() { loadedKm.reset(); }
    // FinishKm in two steps: DrawBegunKm draws the pages and completes the destinations (the drawing pass, held by
    // the drawing pass lock), PlaceKm then gives the kilometre's completed document its name, which is file work
    // alone and runs outside the lock. Each raises as FinishKm does; PlaceKm after no DrawBegunKm does nothing.
    void DrawBegunKm();
    void PlaceKm();
    // Completes the combined document from its spool file, in the order PAGE_SORTING asks for with the
    // direction of the last kilometre; the file is written even without pages. A document that cannot be
    // written raises with its path.
    void WriteCombinedDocument();

    // The writer of the kilometre images from now on, which outlives the sheet; without one the sheet writes each
    // image before DrawKm returns.
    void SetImageWriter(VPageImageWriter& writer) { images = &writer; }
    void SetPrint(bool value) { printSwitch = value; }
    // Whether the sheet writes the page images for the ride file at all (then as the policies ask); on at first.
    void SetPageImages(bool value) { pageImages = value; }
    bool IsPrint() const { return printSwitch; }
    // The sheet title, written into the documents' metadata and kept in the header.
    void SetTitle(const std::wstring& text);
    const std::wstring& GetTitle() const { return title; }
    VKESPHeaderProvider& GetHeader() { return *header; }

    // The print queue: the front page image and its removal; an emptied queue gives its storage back.
    const VRawData& FrontPrintPage() const { return printQueue.front(); }
    void PopPrintPage();
    // Pages drawn since the sheet was built.
    std::int64_t GetDrawnPageCount() const { return pageCounter; }
    // Pages written into the combined document so far; none of them is kept in memory.
    std::size_t GetRecordedPageCount() const { return combinedPages; }

    // The colour of the stretches of corrupt points in the sheets' line graphs: red with alpha 0x40 when
    // SHOW_CORRUPT_GRAPH is "Да", else 0 (invisible).
    static std::uint32_t GetCorruptGraphColour();
    // "%0.0f" of the value, of its absolute value under ЦДИ-436/р: the labels of reference lines.
    static std::wstring FormatLevelText(double value);
    // Fixed notation with the decimals, of the absolute value under ЦДИ-436/р.
    static std::wstring FormatFixedText(double value, int decimals);

protected:
    // The prefix of every document and page file name of the sheet.
    const std::wstring& GetBaseFileName() const { return baseFileName; }
    // Selects the x scale (m per cm) on every axes of the axes list.
    void SetScaleX(double scale);
    // The two bridge, two tunnel, crossing and chamfered-joint providers, then the point, switch and
    // switch-section providers.
    void CreateCommonProviders();
    // The end of every sheet constructor: the x scale of SCALE on every axes, the x direction reversed by
    // INVERSE_X_AXIS, and the arrangement of the areas.
    void FinishConstruction();

    // Steps of the sheets' LoadKm shared by all three.
    // The header fields of the kilometre; instruction is the text the sheet shows.
    void LoadKmHeader(const VKESPKmData& km, const std::wstring& instruction);
    // "%s Км: %d", or "%s [боковой путь]" when the first frame lies on a side track, into the title lines.
    void LoadKmTitle(const VKESPKmData& km, const VSituation& situation);
    // The way-marker bindings of the process-wide correction at the hand-in on the kilometre as point events.
    void LoadKmWayMarkers(const VKESPKmData& km, const VSheetSituation& situation);
    // The track situation's events, event lines and bands of the kilometre.
    void LoadKmSituation(const VKESPKmData& km, const VSheetSituation& situation);
    // "Тип рельсов: %s" events when SHOW_RAILS_TYPE is on (the extra sheets).
    void LoadKmRailTypes(const VKESPKmData& km, const VSituation& situation);
    // The situation's labelled points on the kilometre (the moved insulated joints) as point events.
    void LoadKmLabelledPoints(const VKESPKmData& km, const VSheetSituation& situation);
    // The kilometre's header and score texts (score kind 1 geometry, 2 extra) into the summary lines, then the
    // events sorted by coordinate.
    void LoadKmSummary(const VKESPKmData& km, const VSituation& situation, int scoreKind);
    // The header, the page number and the summary strip of the extra sheets, on the layer "Summary".
    void CreateSummaryElements();
    // The decision of a print or save policy option: "все", "с неудовлетворительной оценкой",
    // "с отступлениями", "с ограничениями скорости"; anything else is no. group is the overstep group of the
    // sheet; degree3 adds the geometry sheet's second test for unsatisfactory kilometres.
    static bool PolicySelects(const std::wstring& policy, const VKESPKmData& km, int group, bool degree3);

    bool printSwitch = false;
    bool pageImages = true;
    std::int64_t pageCounter = 0;
    std::uint64_t pageFileCounter = 0;
    std::uint64_t tempImageCounter = 0;
    std::wstring title;
    std::int32_t movementSign = 1;
    std::int32_t coordDirection = 0;
    std::vector<std::shared_ptr<VAreaSizer>> areaPlacements;
    // Every axes whose x origin, scale and direction follow the page; situationAxes40 first.
    std::vector<std::shared_ptr<VAxes>> axesList;
    std::shared_ptr<VArea> headerArea;
    std::shared_ptr<VArea> leftStripA; // 14.5 cm high
    std::shared_ptr<VArea> leftStripB; // 18.5 cm high
    std::shared_ptr<VArea> pageNumberArea;
    std::shared_ptr<VArea> situationArea;
    std::shared_ptr<VArea> eventArea;
    std::shared_ptr<VArea> overlayArea;
    // situationAxes40 measures the page: the next page starts at its far x edge.
    std::shared_ptr<VAxes> situationAxes40;
    std::shared_ptr<VAxes> situationAxes65;
    std::shared_ptr<VAxes> situationAxes85;
    std::shared_ptr<VAxes> eventAxes;
    std::shared_ptr<VAxes> overlayAxes;
    std::shared_ptr<VCoordinatesData> coordinates;

    // Common object providers, refilled for every kilometre.
    std::shared_ptr<VAprinfoBridgeData> bridges;     // all bridges
    std::shared_ptr<VAprinfoBridgeData> bridgeAreas; // bridges of non-zero value
    std::shared_ptr<VAprinfoTunnelData> tunnels;
    std::shared_ptr<VAprinfoTunnelData> tunnelAreas;
    std::shared_ptr<VAprinfoCrossingData> crossings;
    std::shared_ptr<VAprinfoChamferedJointData> chamferedJoints;

    std::shared_ptr<VKESPHeaderProvider> header;
    std::shared_ptr<VUserTextProvider> textLinesA; // summary: kilometre header and score
    std::shared_ptr<VUserTextProvider> textLinesB; // title: station and kilometre
    // Created by the subclass constructors; filled here and by the sheets' LoadKm.
    std::shared_ptr<VKESPEventInfoData> events;
    std::shared_ptr<VDequeData> eventLines;

    // Common point and switch providers. Band items: x the start, the x extent the length.
    std::shared_ptr<VDequeData> longRailsLeft;  // y -1
    std::shared_ptr<VDequeData> longRailsRight; // y 1
    std::shared_ptr<VDequeData> subgrades;
    std::shared_ptr<VDequeData> passportStatus; // every 5 m: 0 in a section of measured speeds, else 1
    std::shared_ptr<VDequeData> sleeperStatus;  // every 20 m: the sleeper kind, -1 without a track distance
    std::shared_ptr<VDequeData> threadStatus;   // every 5 m: the curve side
    std::shared_ptr<VDequeData> sideRangesLeft;  // switch sections of the left band, y -1
    std::shared_ptr<VDequeData> sideRangesRight; // switch sections of the right band, y 1
    std::shared_ptr<VDequeData> insulatedJoints; // "ис"
    std::shared_ptr<VSwitchData> switchesA;              // switches at their passport place
    std::shared_ptr<VSwitchData> switchesB;              // switches whose place the ride corrected
    std::shared_ptr<VSwitchSectionsData> switchSectionsA; // as switchesA
    std::shared_ptr<VSwitchSectionsData> switchSectionsB; // as switchesB
    std::shared_ptr<VDequeData> sideTracks;    // side-track runs of the ride
    std::shared_ptr<VDequeData> rfidMarks;     // "%d" of the tag number
    std::shared_ptr<VDequeData> operatorMarks; // "м", "в", "п", "к"
    std::shared_ptr<VDequeData> switchPointsA; // switch-point marks, drawn and emptied by the geometry sheet
    std::shared_ptr<VDequeData> switchPointsB;
    std::shared_ptr<VDequeData> axisRanges; // the switches' spans from the front end to the switch point

    // Given to the page-number element: the page counter before each page.
    std::shared_ptr<std::uint64_t> pageNumber;

private:
    // A kilometre begun and not yet drawn: what the drawing reads of the kilometre, its passport record and its
    // destinations besides the combined document. The kilometre is held until its frame records are loaded
    // (LoadKmFrames), then by loadedKm.
    struct VKmOutputs
    {
        VKmOutputs() = default;
        VKmOutputs(const VKmOutputs&) = delete;
        VKmOutputs& operator=(const VKmOutputs&) = delete;
        ~VKmOutputs();

        // The smaller coordinate of the kilometre's first and last frame, m.
        double minFrameCoord = 0;
        // Whether its pages go to the print queue: the print switch on and the kilometre chosen for print.
        bool print = false;
        VAprinfoKmRecord kmRecord;
        VKESPKmDataPtr km;
        // The kilometre's own document, written beside its file until the kilometre is drawn whole (closed before
        // the replacement goes, which then removes what was written); its path is chosen by BeginKm, the file opened
        // by FinishKm. No path when the kilometre is not saved.
        std::wstring documentPath;
        std::unique_ptr<VFileReplacement> documentFile;
        std::optional<VPdfOutput> document;
        std::optional<VImageOutput> image;
    };

    // The kilometre whose frame records were loaded last, let go by ReleaseKm or the next BeginKm: its records were
    // made on the caller's thread, whose allocator their release on the drawing thread would hold up.
    VKESPKmDataPtr loadedKm;

    // Opens the file beside the kilometre's own document's path, once.
    void BeginKmFile(VKmOutputs& outputs);
    // Opens the kilometre's own document at its path, written beside its file until the kilometre is drawn whole.
    void OpenKmDocument(VKmOutputs& outputs);
    // The pages of a loaded kilometre, then those of the events they did not show; the providers emptied.
    void DrawPages(VKmOutputs& outputs);
    // Empties the sheet of a kilometre that failed.
    void EmptyKm();
    // One page at the current origin into every open destination.
    void DrawPage(VKmOutputs& outputs);
    void SetOriginX(double x);
    void SetLayersVisible(bool visible);
    // The page for the print queue, drawn onto the kept print surface.
    VImageBuffer RenderPrintPage();
    // The switches of the kilometre: bands, sections, events and event lines.
    void LoadKmSwitches(const VSheetSituation& situation);
    // The metadata and orientation of every document of the sheet, written beside the file it becomes; the page
    // turned for portrait.
    VPdfOutput OpenDocument(const VFileReplacement& file, bool portrait) const;
    void SetDocumentMetadata(VPdfOutput& output) const;
    // The combined document's spool file, opened with the first page.
    VPdfOutput& CombinedDocument();

    std::wstring outputFolder;
    std::wstring tempFolder;
    std::wstring baseFileName;
    VSheetFileNames names;
    std::deque<VRawData> printQueue;
    // The combined document, written page by page in drawing order into its spool file beside it until the end
    // of the ride; a spool file that never became the document is removed with the sheet.
    std::unique_ptr<VFileReplacement> combinedFile;
    std::optional<VPdfOutput> combined;
    std::size_t combinedPages = 0;
    // The kilometre images take their surfaces from the writer, which keeps them from one kilometre to the next;
    // the surface of the print pages is kept from one page to the next while its size stays.
    VPageImageWriter ownImages;
    VPageImageWriter* images = &ownImages;
    VCairoSurface printImage;
    // The kilometre begun, until FinishKm draws it.
    std::unique_ptr<VKmOutputs> pending;
    // A kilometre drawn whose completed document is yet to take its name (PlaceKm).
    std::unique_ptr<VKmOutputs> drawn;
    // The switch records of the kilometre that the switch providers point to.
    std::deque<SwitchCardRecord> kmSwitches;
};
