#pragma once

// The evaluation engine of one ride on board. Ride control owns one for the whole ride: at the start of every
// section (the first way of the route, every registration restart and change of direction) Build assembles the
// section's nodes anew from the detection options, then every collected frame goes through ProcessFrame, after
// which the four kinds of result of that frame are taken: main oversteps, express oversteps, kilometre results
// and rail-gap values. FinishRide ends a section (its zero lines and switch list included).
//
// The frames pass three stages: the pre-chain (PPR source, joint and gap calculators), then, side by side, the
// evaluation network of the whole-ride evaluation with the on-board stages put into its frame chain (side ways,
// the parameter writer, way markers and coordinate correction), and the express detection. The network's
// oversteps gather for ride control, its rated kilometres go to the graph sheets, the workbooks, ride control and
// the parameter writer. Everything runs on the ride-control thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/dataflow/VRawData.h"
#include "baselib/time/VDateTime.h"
#include "baselib/version/WorkstationId.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/correction/BaseNameClaim.h"
#include "calclib/correction/VRunMark.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/params/VCompactFrames.h"
#include "calclib/params/VKespParameter.h"
#include "kesp/chain/VHoldingStage.h"
#include "kesp/chain/VKESPExpressDetector.h"
#include "kesp/chain/VKespOverstepAggregator.h"
#include "kesp/chain/VKespZazorExtractor.h"
#include "kesp/chain/VKmDataAggregator.h"
#include "kesp/chain/VParameterWriter.h"
#include "kesp/chain/VRideDirectory.h"
#include "kesp/chain/VTempStorage.h"

struct VKespRideDescr;
class VRideEvaluation;
class VKESPGraphProcessor;
class VOverstepReportXLSX;

class VKespProcessingChain
{
public:
    // Shows a message to the operator and returns when it was closed (caption, text).
    using VShowMessage = std::function<void(const std::wstring& caption, const std::wstring& text)>;

    // tempRoot: the folder under which each section's folder of sheets, workbooks and logs is made; sourceText:
    // the ride's data source, given to every section of the ride directory. The ride directory is the running
    // process's own unless given. show: the message boxes of the chain (errors of a frame, side ways), none
    // when empty; printer: the finished graph sheets, not printed when null. The printer outlives the chain.
    VKespProcessingChain(std::wstring tempRoot, std::wstring sourceText, VShowMessage show = {},
                         VDataIn<VRawData>* printer = nullptr);
    VKespProcessingChain(std::wstring tempRoot, std::wstring sourceText, VRideDirectory directory,
                         VShowMessage show = {}, VDataIn<VRawData>* printer = nullptr);
    ~VKespProcessingChain();
    VKespProcessingChain(const VKespProcessingChain&) = delete;
    VKespProcessingChain& operator=(const VKespProcessingChain&) = delete;

    // Opens the next section with the a-priori data of the way of the ride description and assembles its nodes;
    // the start time of the new section of the ride directory. std::out_of_range for a way index beyond the
    // route; the option set's write error when "%s_options.log" cannot be written (no node is assembled then).
    // Needs the state without section nodes (after construction or FinishRide).
    VDateTime Build(const VAprinfo& aprinfo, const VKespRideDescr& description, std::size_t wayIndex);

    // Runs one collected frame through the chain; the results of earlier frames are dropped first. An error of a
    // node, or a chain without section nodes, is logged and shown ("Ошибка"); the next frame is processed as
    // usual.
    void ProcessFrame(const VKespParameter& frame);

    // The frames pause (a car that stands): the results of earlier frames are dropped, and what the stages hold
    // only for frames to come goes on to the results, to be taken as after a frame. Errors as in ProcessFrame.
    void Drain();

    // What the section would give if its data ended now, as at the end of the ride, without changing the section: its
    // recent frames, and copies of the frames its stages ahead of the evaluation still hold as they would hand them on
    // at the end of the data, go through an evaluation of their own on a copy of the track situation, which is then
    // ended. Its oversteps that end no farther than where the last SpeculationCut of those frames begins and the
    // kilometres that the frames have passed to their end; once frames were dropped from the front of those kept, only
    // those past the first SpeculationWarmUp of them, and only kilometres begun within them. The rows that end within
    // the kilometres the chain has finished, before the span its detectors hold open and before the frames its stages
    // hold back from the detectors (a curve not yet ended) are apart: the drained chain has given them itself, so each
    // of them must be one it gave, or the speculation differs; a row it may still hold to the end of its kilometre is
    // not one of them, however far behind. The evaluation keeps the zero lines of the curves the chain has closed,
    // whole. Doubtful are the rows a detector gave at the end of the frames from the points or the curve it still held,
    // which frames to come could place elsewhere (provisional when the chain has not given the rows there), a curve's
    // summary and measured facts, which stand for a whole curve the frames may have cut short, the passport level rows
    // of a curve the chain has not closed, found on the elements of a level zero line fitted on the frames kept, the
    // rows placed by the zero lines of a curve whose line the frames kept fitted up to within a curvature mean base of
    // their end, where the means are those of an end of data, and, when the chain's detectors hold a span open from
    // before the speculation's rows begin (a curve begun before the frames kept), every row that reaches into it: the
    // speculation saw that span only in part.
    struct VSpeculatedRows
    {
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kilometres;
    };
    struct VSpeculation
    {
        VSpeculatedRows settled;
        VSpeculatedRows ahead;
        VSpeculatedRows doubtful;
        // The rows a detector gave at the end of the frames from the waves it still held, ahead of what the chain has
        // given, which frames to come may place elsewhere: the chain's row of the same type and side within
        // SpeculationWaveReach of one stands in its place.
        std::vector<VBasicOverstepPtr> provisional;
        // The express oversteps of the frames kept and of those the stages ahead of the express detection hold, as
        // an express detection of their own gives them, but those cut by the end of the frames; the chain's express
        // detection gives each of them once it has the frames.
        std::vector<VBasicOverstepPtr> express;
        // The coordinate of the first frame kept for it, m.
        double firstFrame = 0;
    };
    // The recent frames kept for it, m: the kilometre before the current one whole, and the warm-up before it.
    static constexpr double SpeculationSpan = 2400;
    // The frames of a speculation whose oversteps it leaves out once the frames before them are dropped: the runs,
    // waves and curves open before its first frame are not its own, m.
    static constexpr double SpeculationWarmUp = 300;
    // The last stretch of a speculation's frames, whose oversteps it leaves out as cut by their end, m.
    static constexpr double SpeculationCut = 1;
    // How far the waves a detector still holds at the end of the frames may move its row, m: the longest of its
    // finders' windows and the distance within which waves join one row.
    static constexpr double SpeculationWaveReach = 100;
    VSpeculation Speculate();
    // Whether the express detection has gone on more than SpeculationWaveReach past the row, so that no express
    // overstep it gives can stand in the place of the row any more.
    bool ExpressPassed(const VBasicOverstep& row) const { return express.PassedBy(row, SpeculationWaveReach); }

    // Each moves what its source holds into its result vector and returns it.
    std::vector<VBasicOverstepPtr>& TakeOversteps();
    std::vector<VBasicOverstepPtr>& TakeExpressOversteps();
    std::vector<VKESPKmDataPtr>& TakeKmData();
    // Waits until the section's graph sheets have drawn every kilometre handed to them, so that what they read on
    // their own threads (the option sets) may change; nothing without a section.
    void WaitForSheets();
    std::vector<VKespZazorValue>& TakeZazorValues();
    void ClearResults();

    // Ends the current section: the data of every stage ends, what they still give reaches the collecting
    // points, the section's nodes go, then the zero lines and the switch list of the section are written.
    // Nothing without section nodes.
    void FinishRide();
    // Finalizes every open section of the ride directory.
    void FinalizeSections();
    // For a ride that never began: finalizes the sections, removes those that hold no frame and the output folder
    // that Build made. Failures are logged; never throws.
    void DiscardSections() noexcept;
    // The ride identifiers into every open section.
    void StoreRideIds(const VClientInfo& ids);

    // The output base name of the ride for a section, claimed by its Build in the section's folder: by the a-priori
    // data and the section's start time, or the next second that no other ride of the way has taken in the folder
    // (ClaimBaseName). std::out_of_range for a section the chain never built.
    std::wstring MakeOutputName(std::uint64_t section) const;
    // The start of the section in seconds since 1970; std::out_of_range for an index the ride never opened.
    std::int64_t GetSectionStartTime(std::uint64_t section) const;
    // The path of the ride file of the current section in the folder of its way's database, where the main window
    // writes it, claimed there (ClaimFreeBaseName, held) from the section's start time on, so that the name told before the file exists is the one it is written under: the
    // second claimed becomes the section's file time, from which its writer names the file; the claim is held until
    // the sections are discarded, or kept for the writer when they are finalized (KeepClaimForWriter). A folder that refuses the claim is logged, and the path is the
    // first one from the start time on that names no file of the folder.
    std::wstring ClaimRideFile();

    // The ride directory of the ride, whose finalized sections become ride files at stop.
    const VRideDirectory& Directory() const { return storage.Directory(); }
    // The per-section folder of the current section (tempRoot until the first Build).
    const std::wstring& TempFolder() const { return tempFolder; }

private:
    // The output base name of the section that Build opens, claimed in tempFolder from its start time on.
    std::wstring ClaimOutputName(std::int64_t startTime) const;
    // Shows the operator that the recording of a section stopped or goes on.
    void TellRecording(const VRecordingEvent& event) const;
    // Runs a step of the section's nodes: an error is logged and shown ("Ошибка").
    void Guarded(const std::function<void()>& step);
    void AssemblePreChain();
    std::unique_ptr<VRideEvaluation> AssembleNetwork();
    void RouteResults(bool final);
    void RouteKilometres(bool final);
    void ReleaseSectionNodes();
    // Copies of the frames the pre-chain's stages hold, as they would hand them on if the data ended now.
    std::vector<VKespParameterPtr> LookAheadFrames() const;
    void WriteSectionTables() const;

    // Keeps a copy of every frame the evaluation network gets, as it gets it, for the last SpeculationSpan; compact,
    // since the span holds thousands of frames.
    class VRecentFrames : public VDataIn<VKespParameterPtr>
    {
    public:
        void Put(const VKespParameterPtr& frame) override;
        const VCompactFrames& Frames() const { return frames; }
        // Whether frames were dropped from the front since the section began.
        bool Trimmed() const { return trimmed; }
        void Clear()
        {
            frames.Clear();
            trimmed = false;
        }

    private:
        VCompactFrames frames;
        bool trimmed = false;
    };

    VAprinfo aprinfo;
    std::wstring tempRoot;
    std::wstring sourceText;
    std::int64_t sectionIndex = -1;
    std::wstring tempFolder;
    // The output base name of each section built, by its index.
    std::map<std::uint64_t, std::wstring> outputNames;
    // Whether the current tempFolder was made by Build (it did not exist before).
    bool madeTempFolder = false;
    // The claim of the current section's ride file name (ClaimRideFile).
    VClaimHold rideFileClaim;
    // The section's output folder marked as a run's at work while its pages grow under their own names: once the
    // ride is cut short, the next run in the spooler clears the pages it never closed.
    std::optional<VRunMark> runMark;
    VShowMessage show;
    VDataIn<VRawData>* printer;
    // Before the nodes, which write into it, so that it goes after them.
    VTempStorage storage;

    // The section's stages; none without a section.
    std::unique_ptr<VDataChain<VKespParameterPtr>> preChain;
    // The pre-chain's stages in their order, for the look-ahead of a standing car.
    std::vector<std::shared_ptr<VHoldingStage>> preStages;
    std::unique_ptr<VRideEvaluation> network;
    std::unique_ptr<VDataChain<VKespParameterPtr>> expressFeed;
    VRecentFrames recent;
    VKESPExpressDetector express;
    VKespOverstepAggregator overstepAggregator;
    VKespOverstepAggregator expressAggregator;
    std::shared_ptr<VParameterWriter> writer;
    std::shared_ptr<VKmDataAggregator> kmAggregator;
    std::shared_ptr<VKespZazorExtractor> zazorExtractor;
    std::shared_ptr<VKESPGraphProcessor> graphProcessor;
    std::shared_ptr<VOverstepReportXLSX> workbook;

    // The end of the last kilometre the section's network gave, m; none before its first.
    std::optional<double> finishedUpTo;

    std::vector<VBasicOverstepPtr> oversteps;
    std::vector<VBasicOverstepPtr> expressOversteps;
    std::vector<VKESPKmDataPtr> kmResults;
    std::vector<VKespZazorValue> zazorValues;
};
