/*
 * Gives measured frames a coordinate on the line. Put converts a frame and passes it to Bind,
 * which holds records in `pending` while the section waits for a binding point; once
 * TryBindingPoint succeeds, all held records are finished and moved to `ready`, from where
 * TakeRecord hands them out. Without waiting, records go to `ready` directly. Starting a section
 * binds all records not yet handed out again under the new section's settings. The operator's
 * answer comes from another thread through `confirmation`, so Put can block until it arrives.
 */
#include "kesp/acquisition/VCoordBinder.h"

#include <cmath>
#include <iomanip>
#include <mutex>
#include <utility>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/params/CarOrientation.h"
#include "calclib/params/CompleteRideRecord.h"
#include "calclib/params/VOpMark.h"
#include "kesp/acquisition/VKespConfig.h"

namespace
{

constexpr int NoPointKind = -1;
// Indexed by the kind found in TryBindingPoint, so the order must match the `points` array there;
// Snap relies on index 0 being the kilometre post.
constexpr const wchar_t* PointKindTexts[] = {L"км столб", L"станция", L"стрелка", L"пикет", L"мост"};
constexpr const wchar_t* SectionStartText = L"начало участка";
// Path between two lines of the drift log, m.
constexpr double DriftLogStep = 1000.0;

} // namespace

VCoordBinder::VCoordBinder(const VKespConfig& settings, VStartPointConfirmation& confirmation,
                           const threads::flag& stopRequested)
    : settings(settings), confirmation(confirmation), stopRequested(stopRequested), external(settings.SensorCoord.value)
{
}

// The order matters: CloseSectionPath needs the old `count` and the records still held, and Rerun
// comes last because Bind works with the members set here.
void VCoordBinder::StartSection(const VAprinfo& data, std::int64_t index, double start, double end, double dirCode,
                                bool label, bool wait)
{
    aprinfo.Assign(data);
    waiting = wait;
    labelMode = label;
    CloseSectionPath();
    sectionIndex = index;
    count = 0;
    external = false;
    startCoord = start;
    endCoord = end;
    sensorCorrection = 0;
    dirSign = dirCode;
    Rerun();
}

// Starts a section whose coordinates come from the sensor instead of a known start. Start, end and
// direction are unknown and set to 0; TryBindingPoint later takes the direction from the sensor
// coordinates.
void VCoordBinder::StartExternal(const VAprinfo& data, std::int64_t index, bool wait)
{
    aprinfo.Assign(data);
    waiting = wait;
    labelMode = false;
    CloseSectionPath();
    sectionIndex = index;
    count = 0;
    external = true;
    startCoord = 0;
    endCoord = 0;
    sensorCorrection = 0;
    dirSign = 0;
    Rerun();
}

void VCoordBinder::CloseSectionPath()
{
    // The records still held are bound again in the new section and count there: the section ends where the
    // first of them begins, else at its last record. A section without records adds nothing. The ride's path goes
    // on from there (Bind): the step to the next section's first record is the car's and counts in the ride's path,
    // wherever in a batch of records handed out the change came, but not in the section's own.
    if (count == 0)
        return;
    // For a section begun at path 1000 with `ready` starting at 1300, 300 is added. As `lastPath`
    // also becomes 1300, the step that Bind adds for that same record in the new section is 0, so
    // no path counts twice.
    double end = lastPath;
    if (!ready.empty())
        end = ready.front().wayPassed;
    else if (!pending.empty())
        end = pending.front().wayPassed;
    totalPath += end - startPath;
    startPath = end;
    lastPath = end;
}

void VCoordBinder::Rerun()
{
    // Both queues are emptied before the first Bind, which fills them again. The ready records
    // come first, being the older ones, so the path keeps rising.
    std::deque<VKespParameter> records = std::exchange(ready, {});
    for (VKespParameter& record : pending)
        records.push_back(std::move(record));
    pending.clear();
    for (VKespParameter& record : records)
        Bind(std::move(record));
}

void VCoordBinder::Put(const VKespImportedParameter& frame)
{
    VKespParameter record = MakeKespParameter(frame);
    // Before Bind, because this also corrects the records held so far, and Bind may finish and
    // release them.
    GiveOrientation(record);
    Bind(std::move(record));
}

void VCoordBinder::GiveOrientation(VKespParameter& record)
{
    // A frame that does not move keeps the orientation of the last one that did; the records held since the first
    // frame, before any frame moved, get the first that moves.
    const std::int32_t own = CarOrientationOfSpeed(record.speed);
    // True only for the first moving frame of the ride, as `orientation` is not 0 afterwards.
    // Records already handed out are not reached.
    if (own != 0 && orientation == 0)
        for (std::deque<VKespParameter>* held : {&pending, &ready})
            for (VKespParameter& earlier : *held)
                earlier.carOrientation = static_cast<float>(own);
    if (own != 0)
        orientation = own;
    record.carOrientation = static_cast<float>(orientation);
}

void VCoordBinder::Bind(VKespParameter record)
{
    const double path = record.wayPassed;
    const double x = record.coordinate;
    if (count == 0)
    {
        // The section's path begins at its first record; the ride's goes on from the record before it, but for the
        // ride's first record and one behind the last (a measuring computer that began its path again).
        if (pathBegun && path >= lastPath)
            totalPath += path - lastPath;
        pathBegun = true;
        startPath = path;
        lastPath = path;
        firstAbs = x;
        if (external)
        {
            // Splits the sensor coordinate as if every kilometre had 1000 m: 12345 becomes km 12,
            // m 345. The difference to the real coordinate of that position is the correction for
            // kilometres of other lengths.
            const auto whole = static_cast<std::int64_t>(x);
            const VWayCoord sensorPosition(static_cast<std::int32_t>(whole / 1000), static_cast<float>(whole % 1000));
            sensorCorrection = aprinfo.GetAbsCoord(sensorPosition) - x;
            VLogStream(LogLevelInfo) << L"Точка старта абс. (координата от ПЭВМ-1): " << x;
            VLogStream(LogLevelDebug) << L"Коррекция с учетом нестандартности км: " << sensorCorrection;
            sensorStart = x;
            // ApplyMarks then sees no button pressed in this record.
            record.opMarkWord = 0;
        }
    }
    else if (const double travelled = path - startPath; travelled > nextKm * DriftLogStep)
    {
        // The absolute value lets a falling coordinate compare with the path too: an increment of
        // 2010 over 2000 travelled logs a delta of 10 and 100.5%.
        const double increment = std::fabs(x - firstAbs);
        VLogStream(LogLevelDebug) << std::fixed << std::setprecision(2) << L"Пройденный путь " << travelled << L"; "
                                  << L"Приращение абс. координаты " << increment << L" [delta = "
                                  << increment - travelled << L"; " << increment * 100 / travelled << L"%]";
        ++nextKm;
    }

    // A dropped record changes neither `lastPath` nor `count`, so the next one is compared with
    // the last good path. An equal path passes, as when the car stands.
    if (path < lastPath)
    {
        VLogStream(LogLevelError) << L"Пройденный путь " << path << L" меньше предыдущего кадра " << lastPath
                                  << L" - измерение пропущено (абс.к-та " << x << L")";
        return;
    }
    lastPath = path;
    ++count;
    // Must come before TryBindingPoint, which looks at the mark flags set here.
    ApplyMarks(record);

    if (!waiting)
    {
        Finish(record);
        ready.push_back(std::move(record));
        return;
    }
    // Queued before the test, because TryBindingPoint measures the path from the front to the back
    // of `pending`.
    pending.push_back(std::move(record));
    if (TryBindingPoint(pending.back()))
    {
        // Records from before the binding point are computed backwards from it: with the point at
        // path 500 and coordinate 10000, rising, the record at path 300 gets 9800.
        for (VKespParameter& held : pending)
        {
            Finish(held);
            ready.push_back(std::move(held));
        }
        pending.clear();
        waiting = false;
    }
}

// Turns button states, which last over many frames, into single marks. A pressed button fires at
// once and, while held, again after each MarkSpacing of path. It is armed again only when seen
// released at least MarkSpacing away from its last firing, so a bouncing contact does not fire
// twice.
void VCoordBinder::ApplyMarks(VKespParameter& record)
{
    const double path = record.wayPassed;
    auto buttons = static_cast<std::uint16_t>(record.opMarkWord);
    for (std::size_t entry = 0; entry < MarkMasks.size(); ++entry)
    {
        const std::uint16_t mask = MarkMasks[entry];
        VMarkDetector& detector = markDetectors[entry];
        const bool apart = std::fabs(path - detector.lastPos) >= MarkSpacing;
        bool fired = false;
        // All bits of the mask must be set; part of a combination is not a press.
        if ((buttons & mask) == mask)
        {
            if (!detector.active || apart)
            {
                detector.active = true;
                detector.lastPos = path;
                fired = true;
            }
            else
                buttons = static_cast<std::uint16_t>(buttons & ~mask);
        }
        else if (apart)
            detector.active = false;
        record.markFlags[entry] = fired;
    }
    record.opMarkWord = buttons;
    VOpMark::UnpackFlagsAlt(record.opMark.flags, buttons);

    const auto rfid = static_cast<std::uint32_t>(record.rfidCode);
    record.rfidTag = 0;
    // A zero code arms the tag detector again at once, whatever the distance, unlike the buttons
    // above.
    if (rfid == 0)
        rfidDetector.active = false;
    else if (!rfidDetector.active || std::fabs(path - rfidDetector.lastPos) >= MarkSpacing)
    {
        rfidDetector.active = true;
        rfidDetector.lastPos = path;
        record.rfidTag = rfid;
    }
}

// Decides whether this record can serve as the section's reference point, and sets the reference
// if so. On false the section goes on waiting, and a later record can still bind it.
bool VCoordBinder::TryBindingPoint(VKespParameter& record)
{
    // The held path against the section's length. For a section from 10000 to 8000, records held
    // from path 500 to 2501 exceed 2000, and the section is bound without any mark. Section 0 has
    // no such fallback and waits for a mark. A sensor section has length 0, so any movement
    // exceeds it.
    const bool within = pending.back().wayPassed - pending.front().wayPassed <= std::fabs(endCoord - startCoord);
    const std::array<bool, 5> points = {
        record.markFlags[MarkKmPost] && settings.StartKMS.value,
        record.markFlags[MarkStation] && settings.StartStation.value,
        record.markFlags[MarkSwitch] && settings.StartSwitch.value,
        record.markFlags[MarkPicket] && settings.StartPicket.value,
        record.markFlags[MarkBridge] && settings.StartBridge.value,
    };
    int kind = NoPointKind;
    // When several enabled marks fall on one record, the first in the array wins.
    for (int k = 0; k < static_cast<int>(points.size()) && kind == NoPointKind; ++k)
        if (points[static_cast<std::size_t>(k)])
            kind = k;
    if (kind == NoPointKind && (within || sectionIndex == 0))
        return false;
    // The binding point must be met by a later record than the section's first.
    if (count == 1)
        return false;

    const std::wstring kindText = kind == NoPointKind ? SectionStartText : PointKindTexts[kind];
    const double x = record.coordinate;
    double bound = 0;
    if (external)
    {
        // The direction comes from comparing with the section's first coordinate, so a later
        // record is needed.
        dirSign = x > sensorStart ? 1 : -1;
        bound = Snap(x, kind);
        VLogStream(LogLevelDebug) << L"KespCoord: Коорд. от ПЭВМ-1: " << x << L" -> " << bound;
    }
    else if (labelMode)
    {
        // The mark stands for the section's start itself, so the path travelled until now does not
        // enter.
        bound = Snap(startCoord, kind);
        VLogStream(LogLevelDebug) << L"KespCoord: Коорд. метки: " << kindText << L" " << bound;
    }
    else
    {
        bound = Snap((lastPath - bindingPath) * dirSign + startCoord, kind);
        VLogStream(LogLevelDebug) << L"KespCoord: Коорд. нач. участка: " << bound << L" (" << startCoord << L" + "
                                  << lastPath - startPath << L")";
    }
    // Snap has to be finished by now: it locks this same point to store the way coordinate, and
    // nesting the two would deadlock. The request is raised only after all fields are filled in.
    confirmation.point.Modify(
        [&](VStartPoint& point)
        {
            point.path = GetRidePath();
            point.kind = kindText;
            point.absCoord = bound;
        });

    // No question is asked for a binding without a mark, nor for a ride started by control unless
    // its setting demands confirmation.
    const bool askOperator =
        kind != NoPointKind && !(settings.startedByControl.value && !settings.AutoStartConfirmCoord.value);
    if (askOperator)
    {
        confirmation.request.set();
        // Blocks this thread until one of the three flags is raised. Only 0, the first flag,
        // accepts; a rejection or a stop leaves the section unbound. Both answers are cleared
        // afterwards, so that neither is left over for the next question.
        const int answer = threads::wait_flags(confirmation.accepted, confirmation.rejected, stopRequested);
        confirmation.request.reset();
        confirmation.accepted.reset();
        confirmation.rejected.reset();
        if (answer != 0)
            return false;
    }

    // Read back instead of using `bound`, so a coordinate changed during the question takes
    // effect.
    const double chosen = confirmation.point.Read([](const VStartPoint& point) { return point.absCoord; });
    if (external)
        sensorCorrection = chosen - x;
    else
        startCoord = chosen;
    VLogStream(LogLevelDebug) << L"Участок номер " << sectionIndex << L": привязка по точке " << L'"' << kindText
                              << L'"' << L" c координатой " << chosen;
    bindingPath = record.wayPassed;
    return true;
}

// Converts a coordinate to kilometre and metre and back, and stores the position in the shared
// point on the way. Only a kilometre post moves it, to the nearer end of its kilometre: with
// length 1000 and first metre 0, metre 600 becomes 1001 and metre 400 becomes 0.
double VCoordBinder::Snap(double x, int kind)
{
    VWayCoord position = aprinfo.GetWayCoord(x);
    VLogStream(LogLevelDebug) << L"KespCoord: входящая коорд. " << x << L" -> " << position.km << L":" << position.m;
    if (kind == 0)
    {
        const VAprinfoKmRecord kilometre = aprinfo.GetKm(position.km);
        const float length = kilometre.len;
        const float first = kilometre.start_m;
        position.m = position.m > length * 0.5f + first ? length + first + 1 : first;
        VLogStream(LogLevelDebug) << L"KespCoord: Притягивается к границе км: " << position.km << L":" << position.m
                                  << L" [" << kilometre.base << L" - " << kilometre.end << L"]";
    }
    confirmation.point.Modify([&](VStartPoint& point) { point.wayCoord = position; });
    const double result = aprinfo.GetAbsCoord(position);
    VLogStream(LogLevelInfo) << L"Точка привязки координаты: " << KmPosText(position) << L" (" << result << L" м)";
    return result;
}

void VCoordBinder::Finish(VKespParameter& record) const
{
    record.sectionIndex = static_cast<std::int32_t>(sectionIndex);
    // After binding at path 5000 to coordinate 12000 with falling direction, the record at path
    // 5200 gets 11800. The steps below build on this value in turn: correction, way coordinate,
    // then the rest of the record.
    record.absCoord =
        external ? record.coordinate + sensorCorrection : (record.wayPassed - bindingPath) * dirSign + startCoord;
    {
        // One lock covers both the question and the correction, so they see the same deviations.
        const std::lock_guard lock(VWayMarkerCorrection::Mutex());
        const VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
        record.coordCorrected = correction.HasDeviations();
        record.correctedCoord = record.coordCorrected ? correction.Correct(record.absCoord) : record.absCoord;
    }
    record.wayCoord = aprinfo.GetWayCoord(record.correctedCoord);
    CompleteRideRecord(record, dirSign > 0 ? 1 : (dirSign < 0 ? -1 : 0));
}

VKespParameter VCoordBinder::TakeRecord()
{
    if (ready.empty())
        OUT_OF_BOUNDS_ERROR;
    VKespParameter record = std::move(ready.front());
    ready.pop_front();
    const auto number = static_cast<std::int64_t>(record.frameNumber);
    // Gaps are only logged, and the record is still handed out. A ride may begin with frame 0 or 1
    // without a warning; beginning with 5 gives one.
    if ((lastFrameIndex != 0 || number != 0) && number != lastFrameIndex + 1)
        VLogStream(LogLevelWarn) << L"Выдан кадр с номером " << number << L" после " << lastFrameIndex;
    lastFrameIndex = number;
    return record;
}
