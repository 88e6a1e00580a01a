#include "kesp/control/VKespRideControl.h"

#include <cmath>
#include <exception>
#include <limits>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/correction/VRunMark.h"
#include "calclib/situation/VSituation.h"
#include "kesp/control/VRideRun.h"

std::wstring RideStateName(int state)
{
    static const wchar_t* const Names[] = {L"Ожидание точки старта",
                                           L"Расшифровка",
                                           L"Пауза",
                                           L"Ожидание смены направления",
                                           L"Смена направления",
                                           L"Перезапуск регистрации",
                                           L"Завершение расшифровки",
                                           L"Останов"};
    if (state < 0 || state >= static_cast<int>(std::size(Names)))
        return L"";
    return Names[state];
}

VKespRideControl::VKespRideControl(std::wstring tempRoot, VCoordServerSettings coordServerSettings,
                                   std::optional<VRideDirectory> rideDirectory, VShowMessage show)
    : tempRoot(std::move(tempRoot)), directory(rideDirectory ? std::move(*rideDirectory) : VRideDirectory::OfProcess()),
      show(std::move(show)), coordServer(std::move(coordServerSettings))
{
    // What a ride or a re-decoding killed amid its section left half written in the folders of the root, cleared
    // once as the program starts rather than as a section starts, when a large spooler would hold up the frames.
    ClearKilledRuns(this->tempRoot);
}

VKespRideControl::~VKespRideControl()
{
    StopRide();
    coordServer.Stop();
}

bool VKespRideControl::StartRide(std::shared_ptr<VKespRideDescr> description)
{
    // A request raised after the last ride ended (its F2 dialog still open) belongs to no ride.
    ResetFlags();
    startRefusal.Set(L"");
    rideDescr.Set(std::move(description));
    decodedPercent.Set(0);
    distance.Set(0);
    linkState.Set(0);
    travelDirection.Set(0);
    coordDirection.Set(0);
    return start([this] { Run(); });
}

void VKespRideControl::StopRide()
{
    stop();
    ResetFlags();
    ApplyOptionChanges();
    state.Set(RideStopped);
}

void VKespRideControl::ResetFlags()
{
    for (threads::flag* flag :
         {&decodingFinished, &pauseToggle, &exitPrepared, &restartRequest, &exitNow, &exitCancel, &saveNotifications,
          &confirmation.request, &confirmation.accepted, &confirmation.rejected, &waitingChange, &unscheduledExit,
          &settingsChanged, &stop_requested})
        flag->reset();
    exitTarget.Set(VRideSection());
}

void VKespRideControl::ChangeOptions(std::function<void()> change)
{
    // Only the window's thread starts a ride, so none can begin between this test and the change.
    if (!is_running())
    {
        change();
        return;
    }
    optionChanges.Modify([&](std::vector<std::function<void()>>& changes) { changes.push_back(std::move(change)); });
}

void VKespRideControl::ApplyOptionChanges(const std::function<void()>& beforeChanges)
{
    std::vector<std::function<void()>> changes;
    optionChanges.Modify([&](std::vector<std::function<void()>>& waiting) { changes.swap(waiting); });
    if (!changes.empty() && beforeChanges)
        beforeChanges();
    for (const std::function<void()>& change : changes)
        change();
}

void VKespRideControl::RequestStop()
{
    stop_requested.set();
}

void VKespRideControl::PrepareEmergencyExit(const VRideSection& section)
{
    VLogStream(LogLevelInfo) << L"Чрезвычайный съезд: " << (section.dirWay ? section.dirWay->GetText() : L"");
    exitTarget.Set(section);
    exitPrepared.set();
}

void VKespRideControl::ConfirmStartPoint(const VAskStartPoint& ask)
{
    if (!confirmation.request.is_set())
        return;
    confirmation.request.reset();
    const VAprinfo& aprinfo = VSituation::CheckedInstance().GetAprinfo();
    VLogStream(LogLevelInfo) << L"Привязка координаты для направления " << aprinfo.GetDirectionText();
    VStartPoint point = confirmation.point.Get();
    point.wayCoord = aprinfo.GetWayCoord(point.absCoord);
    const std::optional<VWayCoord> chosen = ask(point, aprinfo);
    if (!chosen)
    {
        confirmation.rejected.set();
        return;
    }
    confirmation.point.Modify([&](VStartPoint& p) { p.absCoord = aprinfo.GetAbsCoord(*chosen); });
    confirmation.accepted.set();
}

std::optional<std::int32_t> PositionMetre(double coord)
{
    const double metre = std::floor(coord);
    if (!(metre >= std::numeric_limits<std::int32_t>::min() && metre <= std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    return static_cast<std::int32_t>(metre);
}

VKespPosition VKespRideControl::GetPosition(double coord) const
{
    const std::optional<std::int32_t> metre = PositionMetre(coord);
    if (!metre)
        return {};
    return positions.Read(
        [&](const std::map<std::int32_t, VKespPosition>& map)
        {
            const auto found = map.find(*metre);
            return found != map.end() ? found->second : VKespPosition{};
        });
}

void VKespRideControl::Run()
{
    VRideRun ride(*this);
    try
    {
        if (!ride.Setup())
        {
            RefuseStart(ride, L"Не удалось запустить приём кадров");
            return;
        }
    }
    catch (...)
    {
        const std::wstring reason = CurrentExceptionText(VErrorText::FullText);
        WriteLog(LogLevelError, L"RideControl: " + reason);
        // The operator is told what happened; where in the program it was noticed stays in the log.
        RefuseStart(ride, WithoutLocation(reason));
        return;
    }
    try
    {
        ride.Loop();
    }
    catch (...)
    {
        WriteLog(LogLevelError, L"RideControl: " + CurrentExceptionText(VErrorText::FullText));
        failed.set();
    }
}

void VKespRideControl::RefuseStart(VRideRun& ride, const std::wstring& reason)
{
    startRefusal.Set(reason);
    ride.DiscardStart();
    failed.set();
}
