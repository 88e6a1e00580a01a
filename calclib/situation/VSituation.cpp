#include "calclib/situation/VSituation.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/singleton/VSingleton.h"
#include "baselib/types/NewRevision.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/profile/VZeroLineTraits.h"

#include <boost/format.hpp>
#include <boost/interprocess/sync/scoped_lock.hpp>
#include <boost/interprocess/sync/spin/mutex.hpp>

#include <atomic>
#include <utility>

namespace
{

struct VSituationHolder
{
    VSituation situation;
    std::atomic<bool> initialised{false};
};

// The situation that answers for the process-wide one on this thread while a stand-in lives on it; none otherwise.
// Per thread, so that the other threads of a ride (the window, the print queue, the clients) keep reading and
// writing the ride's own situation while an evaluation tried out aside uses its copy.
thread_local VSituation* standIn = nullptr;

VSituation& Current(VSituation& processWide)
{
    return standIn ? *standIn : processWide;
}

VSituationHolder& Holder()
{
    // The holder is made once, under the lock, and destroyed at process exit; the lock is held for every
    // lookup, the first one included.
    static boost::interprocess::ipcdetail::spin_mutex lock;
    boost::interprocess::scoped_lock<boost::interprocess::ipcdetail::spin_mutex> guard(lock);
    static VSituationHolder holder;
    return holder;
}

// The holder stays at one place for the life of the process; installs assign into its situation. Found once, so
// that the readers of the flag, which ask for every frame, take no lock.
VSituationHolder& LastingHolder()
{
    static VSituationHolder& holder = Holder();
    return holder;
}

const wchar_t* OrientationText(std::int32_t orientation)
{
    if (orientation == 1)
        return L"вперед";
    if (orientation == -1)
        return L"назад";
    return L"не определено";
}

const wchar_t* DirectionText(std::int32_t direction)
{
    if (direction == 1)
        return L"на нарастание";
    if (direction == -1)
        return L"на убывание";
    return L"не определено";
}

} // namespace

VSituation::VSituation() : aprinfoRevision(NewRevision())
{
    // A set that rehashes only when it holds more joints than buckets.
    correctedJoints.max_load_factor(1.0f);
    correctedJoints.rehash(8);
}

VSituation VSituation::Build(const VAprinfo& source)
{
    VSituation s;
    s.aprinfo = source;
    s.aprinfoRevision = NewRevision();

    const std::vector<VAprinfoSpeedRecord>& speeds = source.speedList.GetRecords();
    s.hasPassportSpeeds =
        std::any_of(speeds.begin(), speeds.end(),
                    [](const VAprinfoSpeedRecord& record) { return record.spd.HasSpecialCategory(); });

    s.kmRecords = source.GetKmBounds();
    s.kmTable.SetRecords(s.kmRecords);
    // Every division that meets the section, present or not: the file-name postfix reads the presence flag.
    s.divisionTable.SetRecords(source.divisionList.GetRecords(
        source.absCoordBase, source.absCoordEnd, [](const VAprinfoDivisionRecord&) { return true; },
        VSelectClip::Keep));
    s.speedTable.SetRecords(source.GetAllSpeedRecords());

    s.markers.clear();
    for (const VWayMarker& marker : source.markers_passport.GetMarkers())
        s.markers.push_back(marker);
    for (const VWayMarker& marker : source.markers.GetMarkers())
        s.markers.push_back(marker);

    s.switches.Build(source.GetAllSwitches());

    s.chamJoints = source.GetAllChamJoints();
    s.insulatedJoints = source.GetAllInsulatedJoints();
    s.crossings = source.GetAllCrossings();
    s.bridges = source.GetAllBridges(VStructureZones::Without);
    s.tunnels = source.GetAllTunnels(VStructureZones::Without);
    s.gnssLabels = source.GetAllGnssLabels();

    const std::vector<VAprinfoPlanCurve> planCurves = source.GetAllPassportCurves();
    const std::vector<VAprinfoLevelCurve> levelCurves = source.GetAllPassportLevelCurves();
    const std::vector<VAprinfoWidthRecord> widths = source.GetAllPassportWidthNorms();
    s.passportPlanZeroLine = VZeroLine::FromPlanCurvesRich(planCurves, VPassportUse::Direct);
    s.passportLevelZeroLine = VZeroLine::FromLevelCurves(levelCurves, VPassportUse::Direct);
    s.curveWidthNormLine =
        VZeroLine::FromRangeRecords(widths, 1520, &VAprinfoWidthRecord::width_begin, &VAprinfoWidthRecord::width_end);
    s.curveWearNormLine =
        VZeroLine::FromRangeRecords(widths, 0, &VAprinfoWidthRecord::wear_begin, &VAprinfoWidthRecord::wear_end);

    VLogStream(LogLevelDebug) << L"Источник кривых: " << source.crvPassport.dataSource;

    if (VDetectOptions::CheckInitialized(VDetectOptions::Instance()).IsInstruction436())
    {
        s.planZeroLine = VZeroLine::FromPlanCurves(planCurves, std::make_shared<VZeroLineTraitsPlan>(true));
        s.levelZeroLine = VZeroLine::FromCurveLists(levelCurves, planCurves, std::make_shared<VZeroLineTraitsLevel>());
    }
    else
    {
        s.planZeroLine = VZeroLine::FromPlanCurvesRich(planCurves, VPassportUse::Repository);
        s.levelZeroLine = VZeroLine::FromLevelCurves(levelCurves, VPassportUse::Repository);
    }
    return s;
}

VSituation& VSituation::Instance()
{
    return Current(Holder().situation);
}

VSituation& VSituation::CheckInstance(VSituation& situation)
{
    if (!IsInitialised())
        ThrowSingletonNotInitialized(SingletonClassName);
    return situation;
}

VSituation& VSituation::CheckedInstance()
{
    VSituationHolder& holder = LastingHolder();
    if (!holder.initialised.load(std::memory_order_acquire))
        ThrowSingletonNotInitialized(SingletonClassName);
    return Current(holder.situation);
}

VSituationStandIn::VSituationStandIn(VSituation& situation) : previous(std::exchange(standIn, &situation))
{
}

VSituationStandIn::~VSituationStandIn()
{
    standIn = previous;
}

bool VSituation::IsInitialised()
{
    return LastingHolder().initialised.load(std::memory_order_acquire);
}

void VSituation::SetInitialised()
{
    LastingHolder().initialised.store(true, std::memory_order_release);
}

VSituation& VSituation::Install(const VAprinfo& source)
{
    VSituation& instance = Instance();
    {
        const VSituation built = Build(source);
        instance = built;
    }
    SetInitialised();
    return instance;
}

void VSituation::SetSpeedsOverride(const VSpeeds& speeds)
{
    speedsOverride = std::make_shared<VSpeeds>(speeds);
}

std::optional<VSpeeds> VSituation::GetSpeedsOverride() const
{
    if (speedsOverride)
        return *speedsOverride;
    return std::nullopt;
}

void VSituation::SetLevelZeroLine(const std::deque<point_t>& points)
{
    levelZeroLine = VZeroLine(points);
}

void VSituation::SetPlanZeroLine(const std::deque<point_t>& points)
{
    planZeroLine = VZeroLine(points);
}

void VSituation::LogOrientation() const
{
    VLogStream(LogLevelInfo) << boost::wformat(L"Ориентация вагона: %1% // Направление движения: %2%") %
                                    OrientationText(carOrientation) % DirectionText(coordDirection);
}
