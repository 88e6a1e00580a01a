#pragma once

// One ride of the ride control, carried out on the ride-control thread from its setup to the end of its last
// section: it owns the ride's objects (receiver, collector and binder, processing chain, position analyser,
// notification writer, datagram sender), moves the received frames through the collector and the binder into the
// chain and runs the ride's state machine. The user interface meets it only through the flags and values of the
// ride control object; everything here belongs to the ride thread.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "baselib/version/WorkstationId.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/overstep/VBasicOverstep.h"
#include "kesp/acquisition/DppPointTracker.h"
#include "kesp/acquisition/VKespReceiverASIO.h"
#include "kesp/control/VKespRideControl.h"

class VCoordBinder;
class VCoordDatagramSender;
class VMeasureCollector;
class VNotificationWriter;
class VPositionAnalyser;
struct VKespParameter;

// What the receiver is given for the ride: its kind, the measuring computer of the settings or the file with the
// frame range and the recording time of the description.
VFrameSource FrameSourceOf(const VKespRideDescr& description);

class VRideRun
{
public:
    explicit VRideRun(VKespRideControl& control);
    ~VRideRun();
    VRideRun(const VRideRun&) = delete;
    VRideRun& operator=(const VRideRun&) = delete;

    // Creates the ride's objects and opens the first section; false when the receiver could not start.
    bool Setup();
    // Runs the ride until its end: finishing requested or end of file, with every received frame processed.
    void Loop();
    // After a Setup that failed or threw: the receiver stops, then the sections and the output folder the start made
    // are removed, so that no later stop finds them. Never throws.
    void DiscardStart() noexcept;

private:
    // The waiting part of a pass: the flags, the transfer from the receiver and the published figures, until a
    // batch waits that the collector has not yet found too short, the collector's frames are quiet, the car stands
    // with the chain not yet drained, or the ride is finishing.
    void Wait();
    void Pause();
    // Whether the ride has ended: finishing with nothing left in the receiver, the collector or the binder.
    bool Drained() const;
    void Work();
    void TakeReleasedFrames();
    // Whether the car stands (no frame for the collector's quiet time, none held) and the chain holds what it got
    // before: it is then drained once, so that the results reach the place where the car stands, and the rows that
    // still wait for frames ahead are shown as the end of the data would give them.
    bool StandingUndrained() const;
    void DrainChain();
    // The records the binder still holds for a binding point that can no longer come, bound by the measuring
    // computer's coordinate and processed; the log line names the section and the words between.
    void ReleaseHeldRecords(const std::wstring& why);
    // The ride's time follows the measuring computer's clock of the first frame of each released batch.
    void TakeRideTime(std::uint32_t seconds);
    void ProcessRecord(const VKespParameter& record);
    void TakeIdentifiers(std::int64_t recordTime);
    void RecordPosition(const VKespParameter& record);
    void MergePositions();
    void PublishAnswers(const VKespParameter& record);
    void CheckApproach(bool approaching);
    void CheckEmergencyExit();
    void CheckCancel();
    void LogSideway(const VKespParameter& record);
    void RunChain();
    void TakeChainResults();
    // A row of the chain's results; one a standing car was shown before, with these values or others, or
    // provisional, stands in the place of the row shown.
    void QueueRow(VKespMessageData row);
    // The rows the section would give if its data ended where the car stands that it has not given yet, shown
    // at once; the chain gives them again once the car moves on, and then each stands in the place of the one shown.
    void ShowSpeculatedRows();
    // The express rows of the speculation that the section has not given, shown at once as provisional, each in the
    // place of the provisional express row it stands for, if any.
    void ShowSpeculatedExpress(const std::vector<VBasicOverstepPtr>& express);
    // The provisional row of the list shown that the row stands in place of: one of the same text, else the nearest
    // of its type and side within the reach of the waves; end() for none.
    static std::vector<VBasicOverstepPtr>::iterator ProvisionalOf(const VBasicOverstep& row,
                                                                  std::vector<VBasicOverstepPtr>& shown);
    // Shows the row in the place of the provisional one of the list, which is no longer provisional.
    void QueueInPlaceOf(std::vector<VBasicOverstepPtr>& shown, std::vector<VBasicOverstepPtr>::iterator provisional,
                        VKespMessageData row);
    // Shows the speculation's rows the chain has not given as provisional, each in the place of the provisional row of
    // the list it stands for (one of the same text stands for it as shown).
    void ShowProvisional(const std::vector<VBasicOverstepPtr>& fresh, std::vector<VBasicOverstepPtr>& shown);
    // Withdraws the provisional rows within the span, which the chain gave none in the place of; without one, at the
    // section's end, all of them and the oversteps and kilometres shown ahead that the chain did not give.
    void WithdrawProvisional(const std::optional<std::pair<double, double>>& within);
    // Withdraws the provisional express rows the express detection has gone past: whatever kilometre they lie in,
    // the chain will give none in their place.
    void WithdrawPassedExpress();
    // Takes the overstep or kilometre row shown out of the operator's lists.
    void Withdraw(const VKespMessageData& shown);
    void HandOverMessages();

    void CloseSection();
    void OpenSection(std::size_t index);
    void ContinueCoordinate();
    void RestartRegistration();
    void ChangeDirection();
    void EndRide();
    void PushSectionStart();

    void WriteAprinfoReport() const;
    void LogSectionStart(bool withSource) const;
    void MakeRideFile();
    // The receiver's frame dumps from now on into the current section's folder of its own.
    void PointDumpAtSection();
    void PublishSectionToServer();
    void QueueMessage(std::int32_t kind, const std::wstring& text);
    VRideSection RouteSection(std::size_t index) const;
    bool Publishes() const;

    VKespRideControl& control;

    // Destroyed in the reverse order: the collector first, the receiver last.
    std::unique_ptr<VKespReceiverASIO> receiver;
    std::shared_ptr<VKespRideDescr> description;
    std::unique_ptr<VNotificationWriter> notifications;
    std::unique_ptr<VKespProcessingChain> chain;
    std::unique_ptr<VPositionAnalyser> analyser;
    std::unique_ptr<VCoordDatagramSender> sender;
    std::unique_ptr<VAprinfo> aprinfo;
    std::unique_ptr<VCoordBinder> binder;
    std::unique_ptr<VMeasureCollector> collector;

    std::int32_t sourceKind = 0;
    std::vector<std::wstring> addressees;
    DppPointTracker tracker;
    std::wstring imageServer;
    std::size_t sectionIndex = 0;
    VClientInfo client;
    bool announcePending = false;
    std::wstring sectionFolder;
    std::wstring baseName;
    std::wstring rideFile;
    double sectionStart = 0;
    // The length of the first section between its route points, when it has both.
    std::optional<double> firstSectionLength;
    bool firstRecord = true;
    bool laterSection = false;
    std::int64_t rideStart = 0;
    std::optional<std::int64_t> lastPublishedTime;
    std::optional<int> lastDirection;
    std::optional<std::uint8_t> lastSideway;
    std::map<std::int32_t, VKespPosition> newPositions;
    // The whole metre of the last record that carried a position.
    std::optional<std::int32_t> lastPositionMetre;
    bool finishing = false;
    bool ended = false;
    // The frames the collector had accepted at its last release that gave nothing.
    std::optional<std::uint64_t> idleAt;
    // The frames the collector had accepted when the chain was last drained.
    std::optional<std::uint64_t> drainedAt;
    // The overstep and kilometre rows of the section: the texts of those the chain gave, and the texts and rows of
    // those a standing car was shown before the chain gave them, by their keys (the chain's row of a key, or else of a
    // text, stands in the place of the one shown).
    std::multiset<std::wstring> givenRows;
    struct VShownAhead
    {
        std::wstring text;
        VKespMessageData row;
    };
    std::map<std::wstring, VShownAhead> shownAhead;
    // The keys of those rows (type, side and start; kilometre number), of which the chain gives one row each.
    std::set<std::wstring> rowKeys;
    // The express rows the chain gave.
    std::vector<VBasicOverstepPtr> givenExpress;
    // The provisional rows shown, as last shown, until the chain's row stands in their place: the main oversteps'
    // and the express rows'.
    std::vector<VBasicOverstepPtr> provisionalRows;
    std::vector<VBasicOverstepPtr> provisionalExpress;
};
