/*
 * Carries out one ride on the ride thread. Setup builds the receiver, binder, chain and the rest
 * from the ride description. Loop then alternates Wait, which answers the window's flags and
 * gathers frames until a release is due, with Work, which passes released frames through the
 * collector and binder and hands each bound record to ProcessRecord. ProcessRecord publishes the
 * live state, runs the chain, moves its results by way of the analyser's queue to the window's
 * messages, and last decides whether a new section begins. A section is closed before the next is
 * opened, since both use the same folder, base name and a-priori members. EndRide closes the last
 * section and destroys the working objects, after which nothing but the ended flag may be
 * consulted.
 */
#include "kesp/control/VRideRun.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/Directions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/reports/RideEventLog.h"
#include "calclib/reports/VNotificationWriter.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/situation/VSituation.h"
#include "kesp/acquisition/ControlSource.h"
#include "kesp/acquisition/CoordAnswer.h"
#include "kesp/acquisition/VCoordBinder.h"
#include "kesp/acquisition/VCoordDatagramSender.h"
#include "kesp/acquisition/VMeasureCollector.h"
#include "kesp/chain/ChainOptions.h"
#include "kesp/chain/ImageServerLog.h"

namespace
{
// Frames that make a batch worth releasing.
constexpr std::size_t BatchFrames = 100;

// A metre of the positions' window, within the range of their keys.
std::int32_t ClampedMetre(std::int64_t metre)
{
    // The argument is 64-bit so that the caller can add the window's width without overflow. Metre
    // 2147483000 plus 10000 gives 2147493000, which is cut to 2147483647, the largest key.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(metre, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t WallClock()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

// A result page that cannot be written costs the ride its row or its foot, not the ride: the error is logged.
void LoggingPageErrors(const std::function<void()>& write)
{
    // Only VException is held back here; an exception of another type passes on to the caller.
    try
    {
        write();
    }
    catch (const VException& error)
    {
        WriteLog(LogLevelError, L"RideControl: " + error.GetText());
    }
}

std::wstring DetectOptionText(const wchar_t* key)
{
    // Read from the option set at each call, so a change applied between two passes shows in the
    // next answer.
    return DetectOptions().GetVar(key).GetValue();
}

// The absolute coordinate of a route point in the section's a-priori data; 0 without the point.
double PointCoord(const VAprinfo& aprinfo, const std::shared_ptr<VWayPoint>& point)
{
    // 0 is also a possible coordinate, so a caller that must tell a missing point from one at 0
    // has to test the pointer itself, as Setup does for the section length.
    return point ? aprinfo.GetAbsCoord(point->position) : 0.0;
}

// Seconds are left out on purpose of the comparison: 10:15:05 and 10:15:50 are the same minute,
// 10:15:59 and 10:16:00 are not. TakeRideTime uses this to act at most once a minute while the
// clock runs forward.
bool SameMinute(const VDateTime& a, const VDateTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

// The time is the moment the message is made, not that of the measurement. The way coordinate is
// stored twice, in the field common to the messages and in the gap's own.
VKespMessageData GapMessage(const VKespZazorValue& gap)
{
    VKespMessageData message;
    message.kind = MESSAGE_RAIL_GAP;
    message.time = VDateTime::Now();
    message.wayCoord = gap.wayCoord;
    message.gapSide = gap.side;
    message.gapWidth = gap.value;
    message.gapAbsCoord = gap.coord;
    message.gapDpp = gap.dpp;
    message.gapWayCoord = gap.wayCoord;
    return message;
}

// The point mark that the setting ChrouteButton names: 0 kilometre post, 1 station, 2 switch, 3 picket, 4 bridge.
bool HasChangeMark(const VKespParameter& record, std::int32_t button)
{
    // The order of the entries is the meaning of the setting's number, so it must not be
    // rearranged: 2 picks MarkSwitch.
    static constexpr VCoordBinder::MarkEntry Entries[] = {VCoordBinder::MarkKmPost, VCoordBinder::MarkStation,
                                                          VCoordBinder::MarkSwitch, VCoordBinder::MarkPicket,
                                                          VCoordBinder::MarkBridge};
    // The negative test comes first and the size is made signed, so that -1 is refused and not
    // turned into a huge index. A number outside 0 to 4 means that no mark triggers the change,
    // which then waits for exitNow or the immediate setting.
    if (button < 0 || button >= static_cast<std::int32_t>(std::size(Entries)))
        return false;
    return record.markFlags[Entries[button]];
}

// The joint-bar picture marks of the binder's mark entries.
constexpr std::size_t LeftJointBarMark = 12;
constexpr std::size_t RightJointBarMark = 13;
} // namespace

// Translates the description into what the receiver is started with. Network and file fields are
// both filled whatever the kind, so the kind alone tells which of them count.
VFrameSource FrameSourceOf(const VKespRideDescr& description)
{
    VFrameSource source;
    source.kind = static_cast<VFrameSourceKind>(description.sourceKind);
    source.host = description.settings.Sensor.value;
    source.service = std::to_string(description.settings.SensorPort.value);
    source.file = description.source.file.GetFullName();
    source.firstFrame = description.source.firstFrame;
    source.lastFrame = description.source.lastFrame;
    source.recordTime = static_cast<std::uint32_t>(description.source.rideDate.ToTimeT());
    return source;
}

VRideRun::VRideRun(VKespRideControl& control) : control(control) {}

VRideRun::~VRideRun() = default;

// False for the fast replay, which then leaves the direction, the coordinate pair and the
// coordinate answers of the server alone. The record time and the ride identifiers are set without
// asking this.
bool VRideRun::Publishes() const
{
    return sourceKind != SourceInmFast;
}

// Returns a copy made under the lock, so the caller can go on using the section while the window
// edits the route. An index past the end throws, with the number counted from 1 in the text: index
// 2 of a two-section route reports section 3.
VRideSection VRideRun::RouteSection(std::size_t index) const
{
    const std::lock_guard lock(control.routeMutex);
    if (index >= description->route.size())
        throw std::out_of_range(WStringToUtf8(L"Нет участка маршрута " + std::to_wstring(index + 1)));
    return description->route[index];
}

// Builds the ride's objects in the order they depend on each other. False or an exception means
// the start failed, possibly with only some objects made, and DiscardStart copes with that. The
// started flag is set on the success path alone.
bool VRideRun::Setup()
{
    receiver = std::make_unique<VKespReceiverASIO>();
    control.waitingChange.reset();
    control.unscheduledExit.reset();
    control.settingsChanged.reset();
    // The pointer is kept for the whole ride, so a description stored in the control later does
    // not reach this ride.
    description = control.rideDescr.Get();
    if (!description || description->route.empty())
        throw std::invalid_argument(WStringToUtf8(L"Поездка без маршрута"));
    sourceKind = description->sourceKind;
    const VKespConfig& settings = description->settings;

    imageServer = LogImageServerAddress();
    notifications = std::make_unique<VNotificationWriter>(description->rideTime);
    chain = std::make_unique<VKespProcessingChain>(control.tempRoot, DescribeDataSource(*description, true),
                                                   control.directory, control.show, control.printer);
    analyser = std::make_unique<VPositionAnalyser>();

    control.linkState.Set(0);
    // The receiver starts before the chain has a section folder. Failure here returns before the
    // sender, binder and collector exist.
    if (!receiver->Start(FrameSourceOf(*description)))
    {
        WriteLog(LogLevelError, L"RideControl: Не удалось запустить приём кадров");
        return false;
    }

    sender = std::make_unique<VCoordDatagramSender>();
    if (sourceKind == SourceNetwork)
    {
        // A sender that does not open is logged and the ride goes on, since measuring does not
        // depend on the datagrams.
        if (!sender->Open())
            WriteLog(LogLevelError, L"RideControl: Не удалось инициализировать передачу координаты");
        addressees = settings.GetReceivers();
        if (addressees.empty())
            WriteLog(LogLevelDebug, L"RideControl: Нет адресов для передачи координаты");
        else
            WriteLog(LogLevelInfo, L"RideControl: Осуществляется передача координаты " +
                                       std::to_wstring(addressees.size()) + L" адресатам");
    }

    const VRideSection first = RouteSection(0);
    aprinfo = std::make_unique<VAprinfo>();
    if (first.aprinfo)
        aprinfo->Assign(*first.aprinfo);
    // The server gets its own copy behind a shared pointer. This thread assigns new sections into
    // its own object in place, which would otherwise change data under a reader.
    control.coordServer.publishedAprinfo.Set(std::make_shared<const VAprinfo>(*aprinfo));

    // Proposes the description's start position, with its absolute coordinate worked out from the
    // first section's a-priori data, so aprinfo must be filled before this.
    control.confirmation.point.Modify(
        [&](VStartPoint& point)
        {
            point.wayCoord = description->startPosition;
            point.absCoord = aprinfo->GetAbsCoord(description->startPosition);
        });
    binder = std::make_unique<VCoordBinder>(settings, control.confirmation, control.stop_requested);

    client = first.client;
    announcePending = true;
    if (Publishes())
    {
        control.coordServer.publishedOldAnswer.Set(VOldCoordAnswer{});
        control.coordServer.publishedClient.Set(client);
        control.coordServer.publishedVps.Set({DetectOptionText(L"VPS"), DetectOptionText(L"VPS_EKASUI")});
    }
    collector = std::make_unique<VMeasureCollector>(sourceKind != SourceNetwork);

    // Kept only when both ends are known; without it TakeReleasedFrames does not give up waiting
    // for the start point. The absolute value serves both directions: from 15500 to 12000 is 3500
    // m, as is 12000 to 15500.
    if (first.start && first.end)
        firstSectionLength = std::abs(PointCoord(*aprinfo, first.end) - PointCoord(*aprinfo, first.start));
    // With SensorCoord set the measuring computer's coordinate is used from the first record;
    // otherwise the binder looks for the start point of the section.
    if (settings.SensorCoord.value)
        binder->StartExternal(*aprinfo, 0, settings.ConfirmCoord.value);
    else
        binder->StartSection(*aprinfo, 0, PointCoord(*aprinfo, first.start), PointCoord(*aprinfo, first.end),
                             description->kmDirection, settings.StartFromButton.value, settings.StartFromButton.value);

    // Build comes first because the folder and the base name are asked of the built chain. The
    // dump folder, the notifications, the ride file and the a-priori report below all use these
    // two.
    chain->Build(*aprinfo, *description, 0);
    sectionFolder = chain->TempFolder();
    baseName = chain->MakeOutputName(0);
    PointDumpAtSection();
    notifications->SetSection(sectionFolder, baseName, *aprinfo);
    QueueMessage(MESSAGE_SECTION_FOLDER, sectionFolder);
    MakeRideFile();
    WriteAprinfoReport();
    LogSectionStart(true);

    // Stands in as the record time of network records that carry none.
    rideStart = WallClock();
    lastPublishedTime.reset();
    firstRecord = true;
    control.state.Set(RideWaitingStart);
    control.queueLength.Set(0);
    control.rideTimer.Reset();
    control.sectionChanged.Set(false);
    // Last, so that StartRide returns with the ride's state and figures already set.
    control.started.set();
    return true;
}

// Has to work after a Setup that broke off anywhere, hence the tests for objects not yet made.
void VRideRun::DiscardStart() noexcept
{
    // The receiver dumps into the section's folder until it stops: stopped first, it makes none of it again once
    // the sections are discarded.
    if (receiver)
        receiver->Stop();
    if (chain)
        chain->DiscardSections();
}

void VRideRun::PointDumpAtSection()
{
    // The frame dumps of a section go into a folder named by its claimed base name in its own folder: a ride of the
    // way that started within the same second dumps into its own, and so does each later section of the ride.
    receiver->SetDumpFolder(platform::ToWide(platform::ToPath(sectionFolder) / platform::ToPath(baseName)));
}

// Runs for each section opened, so each gets a ride file of its own when an import format is set.
// For xml the start is told at once; the json report waits in TakeIdentifiers for the identifiers
// and the first coordinate.
void VRideRun::MakeRideFile()
{
    if (description->importFormat.empty())
        return;
    // Claimed before it is told: the name the file will have, though a ride of the way that started within the same
    // second took the start second's.
    rideFile = chain->ClaimRideFile();
    if (description->importFormat == L"xml")
        SendUdpDatagram(description->settings, MakeRegistrationStartXml(rideFile));
}

// Writes into the current section folder under the current base name, so both must be set
// beforehand. A file that cannot be saved is logged and the ride continues; the warning log is
// written only when the a-priori data carry a message.
void VRideRun::WriteAprinfoReport() const
{
    const std::wstring html = VFileName(sectionFolder, baseName + L"_aprinfo.html").GetFullName();
    std::wstring refusal;
    if (!aprinfo->WriteHtmlReport(VHtmlFrame::Page, VAprinfoLists::Loaded)
             .SaveToFile(html, VByteOrderMark::Written, &refusal))
        WriteLog(LogLevelError, L"RideControl: Не удалось записать файл " + html + L": " + refusal);
    if (aprinfo->message.empty())
        return;
    VTextFileWriter warning;
    warning << aprinfo->message;
    const std::wstring log = VFileName(sectionFolder, baseName + L"_aprinfo_warning.log").GetFullName();
    if (!warning.SaveToFile(log, VByteOrderMark::Written, &refusal))
        WriteLog(LogLevelError, L"RideControl: Не удалось записать файл " + log + L": " + refusal);
}

void VRideRun::LogSectionStart(bool withSource) const
{
    WriteLog(LogLevelInfo, L"RideControl: Поездка " + aprinfo->GetDirectionText());
    if (withSource)
        WriteLog(LogLevelInfo, L"RideControl: Источник данных: " + DescribeDataSource(*description, false));
    WriteLog(LogLevelInfo, L"RideControl: Дата корректировки паспортных данных: " + aprinfo->dateComp.FormatDotDate());
}

// Puts the message into the analyser's queue, not before the window. It becomes visible when
// HandOverMessages next runs, so the folder message queued in Setup appears with the first record
// processed or when the section closes.
void VRideRun::QueueMessage(std::int32_t kind, const std::wstring& text)
{
    VKespMessageData message;
    message.kind = kind;
    message.text = text;
    message.time = VDateTime::Now();
    analyser->GetQueue().push_back(std::move(message));
}

// EndRide, called from Work, sets ended and destroys the objects that Wait uses, so the test must
// stand between Work and the next Wait.
void VRideRun::Loop()
{
    while (!ended)
    {
        Wait();
        Work();
    }
}

// Turns about once a millisecond, answering the window and collecting frames, until Work has
// something to do. The window's requests are thus taken up here without a record having to arrive.
void VRideRun::Wait()
{
    for (;;)
    {
        // Between two passes no stage reads the option sets: the window's changes apply here, once the graph sheets,
        // which read them on their own threads, have drawn every kilometre handed to them.
        control.ApplyOptionChanges(
            [this]
            {
                if (chain)
                    chain->WaitForSheets();
            });
        // Finishing is one-way: once set, stop, end of file and pause are no longer looked at. A
        // stop takes precedence over the end of the file, and both over a pause.
        if (!finishing)
        {
            if (control.stop_requested.is_set())
            {
                finishing = true;
                control.state.Set(RideFinishing);
                receiver->Stop();
            }
            else if (receiver->endOfFile.is_set())
            {
                WriteLog(LogLevelDebug, L"RideControl: Приемник сообщил о конце файла");
                finishing = true;
                control.state.Set(RideFinishing);
            }
            else if (control.pauseToggle.is_set())
                Pause();
        }
        // Also runs while finishing, because Drained waits until the frames left in the receiver
        // have come through.
        collector->TransferFrames(*receiver);
        const int product = collector->GetDirectionProduct();
        if (product != lastDirection)
        {
            lastDirection = product;
            if (Publishes())
                control.coordServer.publishedDirection.Set(product);
        }
        // The flag goes down after the page call returns, so finding it lowered means that the
        // request was carried out.
        if (control.saveNotifications.is_set())
        {
            notifications->WriteNotificationsPage(true);
            control.saveNotifications.reset();
        }
        control.linkState.Set(receiver->GetLinkState());
        control.queueLength.Set(static_cast<int>(collector->GetWaitingCount()));
        // After a release that gave nothing only new frames can make the next one give more, or a quiet link,
        // which releases whatever is held.
        if (finishing || collector->Quiet() || StandingUndrained() ||
            (collector->GetWaitingCount() >= BatchFrames && collector->GetAcceptedCount() != idleAt))
            return;
        threads::sleep_ms(1);
    }
}

// Blocks the ride thread until the next toggle or a stop, so frames are not transferred and option
// changes are not applied meanwhile.
void VRideRun::Pause()
{
    WriteLog(LogLevelDebug, L"RideControl: Пауза");
    // Lowered before the wait below, which would otherwise see the first raise still standing and
    // continue the ride at once.
    control.pauseToggle.reset();
    control.state.Set(RidePaused);
    control.rideTimer.Suspend();
    // The receiver's flag is a toggle too: raised once here to pause it and once more on the way
    // out to let it continue.
    receiver->pauseToggle.set();
    if (threads::wait_flags(control.pauseToggle, control.stop_requested) == 0)
    {
        WriteLog(LogLevelDebug, L"RideControl: Продолжение поездки");
        control.state.Set(RideDecoding);
        control.pauseToggle.reset();
        receiver->pauseToggle.set();
        control.rideTimer.Resume();
        return;
    }
    finishing = true;
    control.state.Set(RideFinishing);
    receiver->Stop();
}

// True once no frame is left at any station between the receiver and the binder's ready records.
// Records the binder still holds for want of a start point are not counted; Work deals with those
// separately.
bool VRideRun::Drained() const
{
    // Frames still on their way (in the receiver's queue or taken but not yet put) belong to the ride too: a
    // replayed file's last batches must not be cut off by its end-of-file flag.
    return finishing && receiver->GetQueuedCount() == 0 && collector->GetReceivedCount() == 0 &&
           collector->GetWaitingCount() == 0 && collector->IsEmpty() && binder->GetReadyCount() == 0;
}

// Does one pass: ends the ride if all is drained, otherwise releases what the collector allows and
// processes it.
void VRideRun::Work()
{
    if (Drained())
    {
        if (binder->GetPendingCount() == 0)
        {
            // Returns at once, since the collector, the binder and the chain no longer exist after
            // EndRide.
            EndRide();
            return;
        }
        // The ride does not end in this pass, even if it empties the binder: the end is tested
        // again at the start of the next one.
        ReleaseHeldRecords(L" завершён без точки привязки: ");
    }
    // Read before Release, which may itself decide the direction; afterwards the two cases could
    // not be told apart.
    const bool undecided = collector->GetDirection() == 0;
    if (collector->Release(finishing))
        TakeReleasedFrames();
    // The pass that decides the direction releases nothing, the next one may: only other passes wait.
    else if (!undecided || collector->GetDirection() == 0)
        idleAt = collector->GetAcceptedCount();
    if (StandingUndrained())
        DrainChain();
}

// Takes the ride time from the first frame of the release, passes all released frames to the
// binder, publishes the progress and then processes what the binder has bound.
void VRideRun::TakeReleasedFrames()
{
    if (collector->HasData())
        TakeRideTime(collector->Front().rideTime);
    while (collector->HasData())
    {
        binder->Put(collector->Front());
        collector->Pop();
    }
    // A later section binds at its start once its length is passed; the first one has no section before it to
    // continue, so the measuring computer's coordinate stands in for the point, and its results show as it goes.
    if (sectionIndex == 0 && binder->IsWaiting() && firstSectionLength && binder->GetHeldPath() > *firstSectionLength)
        ReleaseHeldRecords(L" пройден без точки привязки: ");
    if (sourceKind != SourceNetwork)
    {
        // With a range from 12000 to 15500 and 700 m travelled the share is 700 * 100 / 3500 = 20
        // percent. The absolute value lets a file of falling coordinates count the same way.
        const double range = std::abs(description->source.decodeStart - description->source.decodeEnd);
        // A file of one frame, or of frames at one coordinate, has no range to take a share of.
        control.decodedPercent.Set(range > 0 ? static_cast<float>(binder->GetRidePath() * 100.0 / range) : 0.0f);
    }
    // The frames still held go down before the path grows: whoever reads the path and then the held frames never
    // counts a released frame twice (a stop taken for the end of the stream would cut off frames still coming).
    control.queueLength.Set(static_cast<int>(collector->GetWaitingCount()));
    control.distance.Set(binder->GetRidePath());
    control.rideTimer.Resume();
    // The count is asked anew for each record because ProcessRecord may open another section and
    // restart the binding while this loop runs.
    while (binder->GetReadyCount() > 0)
        ProcessRecord(binder->TakeRecord());
}

// The text is pasted between the section's number and the count, so it must bring its own spaces
// at both ends.
void VRideRun::ReleaseHeldRecords(const std::wstring& why)
{
    // The records still held belong to the ride and go into its file, bound by the measuring computer's own
    // coordinate, which stands in for the missing point.
    const std::size_t held = binder->GetPendingCount();
    WriteLog(LogLevelWarn, L"RideControl: Участок номер " + std::to_wstring(sectionIndex) + why +
                               std::to_wstring(held) + L" кадров привязаны по координате ПЭВМ");
    binder->StartExternal(*aprinfo, static_cast<std::int64_t>(sectionIndex), false);
    while (binder->GetReadyCount() > 0)
        ProcessRecord(binder->TakeRecord());
}

// Follows the measuring computer's clock by the minute. A new minute goes into the description, to
// the notifications and, as a message, to the window.
void VRideRun::TakeRideTime(std::uint32_t seconds)
{
    // Frames of the older formats carry no ride clock; they leave the ride's time as it was.
    if (seconds == 0)
        return;
    const VDateTime time = VDateTime::FromUnixSeconds(seconds);
    if (SameMinute(time, description->rideTime))
        return;
    {
        const std::lock_guard lock(control.routeMutex);
        description->rideTime = time;
    }
    notifications->SetRideTime(time);
    VKespMessageData message;
    message.kind = MESSAGE_RIDE_TIME;
    message.time = time;
    analyser->GetQueue().push_back(std::move(message));
}

// Takes one bound record through all steps. Publishing and the pending requests come before the
// chain, the change of section after it, so the record that triggers a change still belongs to the
// section being closed.
void VRideRun::ProcessRecord(const VKespParameter& record)
{
    if (firstRecord)
    {
        // The first coordinate of the section, which the json report names as its beginning.
        sectionStart = record.absCoord;
        firstRecord = false;
    }
    // A record without its own time falls back on the wall clock of the section's start for the
    // network, or on the file's modification time for a replay.
    std::int64_t recordTime = record.measuringTime;
    if (recordTime == 0)
        recordTime =
            sourceKind == SourceNetwork ? rideStart : static_cast<std::uint32_t>(description->source.fileModified);
    // Records sharing one second publish the time once. An empty lastPublishedTime compares
    // unequal to any number, so the first record of a ride publishes.
    if (recordTime != lastPublishedTime)
    {
        lastPublishedTime = recordTime;
        control.coordServer.publishedTime.Set(recordTime);
    }
    TakeIdentifiers(recordTime);
    if (Publishes() && tracker.Add(record.absCoord, record.dpp))
        control.coordServer.publishedPair.Set(tracker.GetPair());
    RecordPosition(record);
    control.state.Set(RideDecoding);
    // The system coordinate of the picture request is an unsigned count of metres.
    const auto systemCoord = static_cast<std::uint32_t>(std::clamp(record.absCoord, 0.0, 4294967295.0));
    if (record.markFlags[LeftJointBarMark])
        LogJointImageRequest(imageServer, systemCoord, -1);
    if (record.markFlags[RightJointBarMark])
        LogJointImageRequest(imageServer, systemCoord, 1);

    const VSituation& situation = VSituation::CheckedInstance();
    analyser->ShiftFrame();
    analyser->SetCurrentFrame(record);
    analyser->SetClientInfo(client);
    analyser->UpdateDirections();
    // The place is named in the ride's direction, the one the coordinate answers give with it.
    analyser->GetCurrentFrame().moveDirection = collector->GetDirectionProduct();
    VRideInfoRecord::Fill(*analyser, situation);

    // A reference, not a copy: settings taken over further down hold for the rest of this record,
    // while the datagram just below still goes out with the earlier ones.
    const VKespConfig& settings = description->settings;
    if (sourceKind == SourceNetwork && !addressees.empty() && !sender->SendRecord(settings, *analyser, recordTime))
        WriteLog(LogLevelError, L"RideControl: Передача координаты провалилась");
    PublishAnswers(analyser->GetCurrentFrame());

    if (control.settingsChanged.is_set())
    {
        // Copied before the flag goes down, so that whoever raised it finds the copy made once it is down.
        description->settings = GetKespConfig();
        control.settingsChanged.reset();
    }
    const bool approaching = analyser->IsApproachingChange();
    // The order matters. An emergency exit marks the change as unscheduled after CheckApproach may
    // have marked it as planned, and the cancel comes last, so it also takes back a change that
    // became pending on this same record.
    CheckApproach(approaching);
    CheckEmergencyExit();
    CheckCancel();
    BuildRideEventLog(*analyser, situation, settings.IndicateOptSwitches.value);

    const VKespParameter& current = analyser->GetCurrentFrame();
    control.coordDirection.Set(current.boundCoordSign);
    control.travelDirection.Set(current.speedDirection);
    control.liveValues.Publish([&](VKespLiveValues& values) { CopyLiveValues(values, current); });
    control.rideInfo.Set(analyser->GetCurrentInfo());
    LogSideway(current);

    // The three calls form one chain: process the frame, put its results into the analyser's
    // queue, empty that queue into the window's messages.
    RunChain();
    TakeChainResults();
    HandOverMessages();

    // With ChrouteButton 2 a pending change waits for a record with the switch mark or for
    // exitNow. The immediate setting changes as soon as the approach is seen. An exitNow without a
    // pending change does not cause one here.
    const bool immediate = description->settings.ImmediateChroute.value;
    const bool marked = HasChangeMark(current, description->settings.ChrouteButton.value);
    const bool now = control.exitNow.is_set();
    if (control.restartRequest.is_set())
        RestartRegistration();
    if ((immediate && approaching) || (control.waitingChange.is_set() && (marked || now)))
        ChangeDirection();
}

// Makes the missing identifiers at the section's first record and announces them once per section.
// A session identifier made here is stored in the chain and in the route, so a later copy of the
// section carries it too.
void VRideRun::TakeIdentifiers(std::int64_t recordTime)
{
    if (client.sessionId.empty())
    {
        // A ride identifier already given is kept, so that several sections can share one ride
        // while each has its own session.
        if (client.rideId.empty())
            client.rideId = ToBase36String(recordTime);
        client.sessionId = ToBase36String(WallClock());
        chain->StoreRideIds(client);
        {
            const std::lock_guard lock(control.routeMutex);
            description->route.at(sectionIndex).client = client;
        }
        announcePending = true;
    }
    // announcePending is raised when a section is set up or opened and lowered below, so later
    // records leave here.
    if (!announcePending || client.rideId.empty() || client.sessionId.empty())
        return;
    announcePending = false;
    WriteLog(LogLevelInfo, L"ID участка поездки: " + RideIdsText(client));
    analyser->SetClientInfo(client);
    control.coordServer.publishedClient.Set(client);
    if (description->importFormat == L"json")
    {
        // Needs sectionStart and rideFile, which is why it is sent with the first record and not
        // when the section opens. laterSection tells the first section from those that follow.
        const VRideSection section = RouteSection(sectionIndex);
        SendUdpDatagram(description->settings,
                        MakeSectionReportJson(laterSection ? ReportNextSection : ReportFirstSection, client.sessionId,
                                              rideFile, section.dirWay ? *section.dirWay : VDirWay{},
                                              aprinfo->GetWayCoord(sectionStart)));
    }
}

// A latitude or longitude of exactly 0 counts as no position and is skipped. Several records
// within one metre overwrite each other, the last one staying.
void VRideRun::RecordPosition(const VKespParameter& record)
{
    const double latitude = record.GpsSlot(PRM_GPS_LATITUDE).value;
    const double longitude = record.GpsSlot(PRM_GPS_LONGITUDE).value;
    const std::optional<std::int32_t> metre = PositionMetre(record.absCoord);
    if (latitude != 0 && longitude != 0 && metre)
    {
        newPositions[*metre] = {latitude, longitude, record.GpsSlot(PRM_GPS_ALTITUDE).value};
        lastPositionMetre = *metre;
    }
    // Positions are collected locally and merged when ten different metres are there, so the
    // shared map is not locked for every record. The window may therefore lag behind by up to nine
    // metres' entries.
    if (newPositions.size() > 9)
        MergePositions();
}

void VRideRun::MergePositions()
{
    control.positions.Modify(
        [&](std::map<std::int32_t, VKespPosition>& positions)
        {
            for (const auto& [metre, position] : newPositions)
                positions[metre] = position;
            // A long ride would otherwise hold a position for every metre it passed.
            if (!lastPositionMetre)
                return;
            const std::int64_t last = *lastPositionMetre;
            // With the last metre at 25000 the keys from 15000 to 35000 stay, both ends included:
            // lower_bound finds the first key to keep, upper_bound the first one beyond it.
            positions.erase(positions.begin(), positions.lower_bound(ClampedMetre(last - PositionsKept)));
            positions.erase(positions.upper_bound(ClampedMetre(last + PositionsKept)), positions.end());
        });
    newPositions.clear();
}

// Uses the time last published and the collector's direction, so the answers agree with the time
// and direction given to the server separately.
void VRideRun::PublishAnswers(const VKespParameter& record)
{
    if (!Publishes())
        return;
    const std::int64_t time = lastPublishedTime.value_or(0);
    const std::int32_t direction = collector->GetDirectionProduct();
    control.coordServer.publishedOldAnswer.Set(
        MakePublishedCoordAnswer(*analyser, *aprinfo, time, direction, record.speed));
    control.coordServer.publishedNewAnswer.Set(MakePublishedCoordAnswerX(
        *analyser, *aprinfo, time, direction, record.speed, DetectOptionText(L"VPS"), DetectOptionText(L"VPS_EKASUI")));
}

// Announces a planned change once: the waitingChange flag raised here makes the following records
// return at the first test.
void VRideRun::CheckApproach(bool approaching)
{
    if (control.waitingChange.is_set() || !approaching)
        return;
    VKespMessageData message;
    message.kind = MESSAGE_APRINFO_EVENT;
    message.text = L"RideControl: 1000 м до смены направления";
    message.wayCoord = analyser->GetCurrentFrame().wayCoord;
    message.time = VDateTime::Now();
    analyser->GetQueue().push_back(std::move(message));
    control.state.Set(RideWaitingChange);
    control.waitingChange.set();
    control.unscheduledExit.reset();
    if (description->settings.ImmediateChroute.value)
        control.exitNow.set();
}

// Replaces whatever the route planned after the current section. With sections A, B, C, the ride
// in A and a target X, the route becomes A, X, and ChangeDirection then opens X as the next index.
void VRideRun::CheckEmergencyExit()
{
    if (!control.exitPrepared.is_set())
        return;
    const VKespConfig& settings = description->settings;
    const std::wstring text =
        settings.ExtraChrouteKeepGoing.value
            ? L"RideControl: Подготовка к внеочередной смене направления-пути (Продолжение координаты)"
            : L"RideControl: Подготовка к внеочередной смене направления-пути (Привязка к точке)";
    WriteLog(LogLevelInfo, text);
    const VRideSection target = control.exitTarget.Get();
    {
        const std::lock_guard lock(control.routeMutex);
        description->route.resize(sectionIndex + 1);
        description->route.push_back(target);
    }
    QueueMessage(MESSAGE_APRINFO_EVENT, text);
    control.state.Set(RideWaitingChange);
    control.unscheduledExit.set();
    control.waitingChange.set();
    // Lowered after the target has been copied, so the request stands until the route contains it.
    control.exitPrepared.reset();
    if (settings.ImmediateChroute.value)
    {
        WriteLog(LogLevelInfo, L"Немедленный съезд");
        control.exitNow.set();
    }
}

// Works only while a change is pending. It cuts the route after the current section, so a planned
// next section is dropped just like an emergency target: A, B becomes A.
void VRideRun::CheckCancel()
{
    if (!control.waitingChange.is_set() || !control.exitCancel.is_set())
        return;
    {
        const std::lock_guard lock(control.routeMutex);
        description->route.resize(sectionIndex + 1);
    }
    control.unscheduledExit.reset();
    control.waitingChange.reset();
    control.exitPrepared.reset();
    WriteLog(LogLevelInfo, L"RideControl: Произведена отмена съезда");
    control.state.Set(RideDecoding);
    control.exitCancel.reset();
}

// A ride that begins on the main way logs nothing, one that begins on a side way logs its start,
// because an empty lastSideway is told apart from 0. A change from one nonzero value to another
// logs a start again.
void VRideRun::LogSideway(const VKespParameter& record)
{
    if (record.sideway == lastSideway)
        return;
    if (lastSideway || record.sideway != 0)
        WriteLog(LogLevelInfo, (record.sideway != 0 ? L"RideControl: Начало бокового пути в точке "
                                                    : L"RideControl: Конец бокового пути в точке ") +
                                   KmPosText(record.wayCoord));
    lastSideway = record.sideway;
}

void VRideRun::RunChain()
{
    // An exception of the chain is logged and costs at most this frame's processing; the ride goes
    // on with the next record.
    try
    {
        chain->ProcessFrame(analyser->GetCurrentFrame());
    }
    catch (const std::exception& error)
    {
        WriteLog(LogLevelError, L"RideControl: (dec->Add()) " + Utf8ToWString(error.what()));
    }
}

// Collects what the chain has produced since the last call, in the order oversteps, express
// oversteps, kilometres, gaps, and then clears the chain's results. The rows reach the window only
// through HandOverMessages.
void VRideRun::TakeChainResults()
{
    auto& queue = analyser->GetQueue();
    for (const VBasicOverstepPtr& overstep : chain->TakeOversteps())
        QueueRow(VKespMessageData::OfOverstep(overstep));
    for (const VBasicOverstepPtr& overstep : chain->TakeExpressOversteps())
    {
        // One a standing car was shown before the express detection had its frames stands in its place.
        givenExpress.push_back(overstep);
        // A provisional row found for this overstep is replaced where it stands, so the window
        // does not get the same finding twice; otherwise the overstep is appended as new.
        if (const auto shown = ProvisionalOf(*overstep, provisionalExpress); shown != provisionalExpress.end())
            QueueInPlaceOf(provisionalExpress, shown, VKespMessageData::OfOverstep(overstep));
        else
            queue.push_back(VKespMessageData::OfOverstep(overstep));
    }
    WithdrawPassedExpress();
    for (const VKESPKmDataPtr& km : chain->TakeKmData())
        QueueRow(VKespMessageData::OfKmResult(km));
    for (const VKespZazorValue& gap : chain->TakeZazorValues())
        queue.push_back(GapMessage(gap));
    chain->ClearResults();
}

// The result page is written before the message is moved out, since the moved-from message has no
// dependable content. A page that fails with a VException does not keep its message from the
// window.
void VRideRun::HandOverMessages()
{
    auto& queue = analyser->GetQueue();
    control.messages.Modify(
        [&](std::deque<VKespMessageData>& messages)
        {
            while (!queue.empty())
            {
                LoggingPageErrors(
                    [&] { WriteRideResultPage(queue.front(), sectionFolder, baseName, notifications.get()); });
                messages.push_back(std::move(queue.front()));
                queue.pop_front();
            }
        });
}

// FinishRide comes first because it can still yield results; they are collected and handed over
// before the pages are completed, and the sections are finalized last. It writes under the current
// folder and base name, so it must run before OpenSection replaces them.
void VRideRun::CloseSection()
{
    chain->FinishRide();
    TakeChainResults();
    WithdrawProvisional(std::nullopt);
    HandOverMessages();
    LoggingPageErrors([&] { WriteRideResultPages(sectionFolder, baseName); });
    chain->FinalizeSections();
}

// Goes straight into the window's messages, past the analyser's queue, so no result page is
// written for it. Called after CloseSection, it stands behind all rows of the closed section.
void VRideRun::PushSectionStart()
{
    VKespMessageData message;
    message.kind = MESSAGE_END_OF_RIDE;
    message.time = VDateTime::Now();
    control.messages.Modify([&](std::deque<VKespMessageData>& messages) { messages.push_back(message); });
}

// Switches the members and the chain to another section of the route. An index outside the route
// throws at the first line, before any member has changed. Starting the binder for the new section
// is left to the caller.
void VRideRun::OpenSection(std::size_t index)
{
    const VRideSection section = RouteSection(index);
    sectionIndex = index;
    firstRecord = true;
    // Rows remembered from the previous section must not be matched against those of the new one.
    givenRows.clear();
    shownAhead.clear();
    rowKeys.clear();
    givenExpress.clear();
    provisionalRows.clear();
    provisionalExpress.clear();
    // Assigned in place, so the object stays the same; a section without a-priori data gets empty
    // ones, not those of its predecessor.
    aprinfo->Assign(section.aprinfo ? *section.aprinfo : VAprinfo());
    chain->Build(*aprinfo, *description, index);
    client = section.client;
    announcePending = true;
    sectionFolder = chain->TempFolder();
    baseName = chain->MakeOutputName(index);
    PointDumpAtSection();
    lastPublishedTime = chain->GetSectionStartTime(index);
    rideStart = WallClock();
    MakeRideFile();
    // Without an import format each section gets a new session identifier from TakeIdentifiers;
    // with one, the identifier of the route's section is kept.
    if (description->importFormat.empty())
        client.sessionId.clear();
}

// Starts the new section at the car's present place without waiting for a start point. It must
// follow OpenSection: the way coordinate of the last frame is converted by the a-priori data of
// the new section, which may give another absolute coordinate.
void VRideRun::ContinueCoordinate()
{
    const VKespParameter& current = analyser->GetCurrentFrame();
    const VWayCoord way = current.wayCoord;
    const double start = aprinfo->GetAbsCoord(way);
    const std::int32_t direction = current.boundCoordSign;
    WriteLog(LogLevelInfo, L"Продолжение координаты: " + KmPosText(way) + L" (" + std::to_wstring(start) + L"); " +
                               CoordDirectionText(direction));
    const VRideSection section = RouteSection(sectionIndex);
    binder->SetBindingPath(current.wayPassed);
    // The section runs towards its end point when the coordinate grows and towards its start point
    // when it falls.
    binder->StartSection(*aprinfo, static_cast<std::int64_t>(sectionIndex), start,
                         PointCoord(*aprinfo, direction == 1 ? section.end : section.start), direction, false, false);
}

// Closes the current section and continues registration in a new one from the present coordinate.
// A change still pending is dropped, as waitingChange goes down.
void VRideRun::RestartRegistration()
{
    WriteLog(LogLevelInfo, L"RideControl: Перезапуск регистрации");
    control.state.Set(RideRestarting);
    control.restartRequest.reset();
    CloseSection();
    PushSectionStart();
    {
        const std::lock_guard lock(control.routeMutex);
        description->route.push_back(description->route.back());
    }
    OpenSection(sectionIndex + 1);
    // The section's passport page, in place of the empty one that claimed its base name.
    WriteAprinfoReport();
    ContinueCoordinate();
    control.state.Set(RideDecoding);
    analyser->GetCurrentInfo().Clear();
    LogSectionStart(false);
    control.waitingChange.reset();
    control.sectionChanged.Set(true);
    laterSection = true;
}

// The coordinate pair is emptied because the one published belongs to the section just closed.
void VRideRun::PublishSectionToServer()
{
    if (!Publishes())
        return;
    control.coordServer.publishedAprinfo.Set(std::make_shared<const VAprinfo>(*aprinfo));
    control.coordServer.publishedPair.Set(VDppPair{});
    control.coordServer.publishedTime.Set(chain->GetSectionStartTime(sectionIndex));
}

// Closes the section and opens the next one in the route. The new one either continues the
// coordinate from the present place, for an emergency exit with that setting, or waits for its
// start point.
void VRideRun::ChangeDirection()
{
    WriteLog(LogLevelInfo, L"RideControl: Выполняется смена направления-пути");
    control.state.Set(RideChanging);
    // Lowered at the beginning, so that this request does not also trigger the section after next.
    control.exitNow.reset();
    CloseSection();
    PushSectionStart();
    OpenSection(sectionIndex + 1);
    PublishSectionToServer();
    // Written before SetSection, while the notifications still point to the folder and base name
    // of the closed section.
    notifications->WriteNotificationsPage(true);
    notifications->SetSection(sectionFolder, baseName, *aprinfo);
    WriteAprinfoReport();

    if (control.unscheduledExit.is_set() && description->settings.ExtraChrouteKeepGoing.value)
    {
        ContinueCoordinate();
        control.state.Set(RideDecoding);
    }
    else
    {
        const VRideSection section = RouteSection(sectionIndex);
        const bool unscheduled = control.unscheduledExit.is_set();
        const VWayCoord startWay = section.start ? section.start->position : VWayCoord{};
        // Metres are rounded for the log: kilometre 12 and 345.6 m read "12 км 346 м". The binder
        // gets the exact coordinate.
        const std::wstring point = (boost::wformat(L"%1% км %2% м") % startWay.km % std::lround(startWay.m)).str();
        WriteLog(LogLevelInfo, (unscheduled ? L"Чрезвычайный съезд на точку: " : L"Съезд на точку: ") + point + L" (" +
                                   CoordDirectionText(CompareSectionEnds(section)) + L")");
        const double start = PointCoord(*aprinfo, section.start);
        binder->StartSection(*aprinfo, static_cast<std::int64_t>(sectionIndex), start,
                             PointCoord(*aprinfo, section.end), CompareSectionEnds(section), unscheduled, true);
        control.state.Set(RideWaitingStart);
        // The proposed start point is replaced, or the operator would be asked about the point of
        // the previous section.
        control.confirmation.point.Modify(
            [&](VStartPoint& p)
            {
                p.absCoord = start;
                p.wayCoord = startWay;
            });
    }
    analyser->GetCurrentInfo().Clear();
    LogSectionStart(false);
    control.waitingChange.reset();
    // Raised after the new section is fully set up, as the window reacts to it by saving the
    // finished one.
    control.sectionChanged.Set(true);
    laterSection = true;
}

// Closes the last section while the chain, analyser and notifications still exist, then destroys
// the working objects. decodingFinished is raised before that work is done; StopRide joins the
// thread, so it returns only after the section is closed.
void VRideRun::EndRide()
{
    WriteLog(LogLevelInfo, L"RideControl: Завершение расшифровки");
    control.decodingFinished.set();
    control.state.Set(RideFinishing);
    control.rideTimer.Suspend();
    CloseSection();
    collector->LogStatistics();
    control.coordServer.ClearPublished();
    // The last few positions would otherwise be lost with the ride.
    MergePositions();
    collector.reset();
    binder.reset();
    aprinfo.reset();
    sender.reset();
    analyser.reset();
    chain.reset();
    notifications.reset();
    description.reset();
    receiver.reset();
    ended = true;
}
