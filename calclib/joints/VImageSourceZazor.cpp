/*
 * Finds a camera picture by an odometer count computed from the ride's count at the current index
 * plus a shift kept in the options. The constructor reads the shift, scale and orientation of the
 * served side, connects and loads; each movement then changes either the index or the shift and
 * loads again. CommitShift writes the shift back under the same key it was read from. Two sides
 * are kept: the served one selects options and server, the requested one appears in names and
 * captions.
 */
#include "calclib/joints/VImageSourceZazor.h"

#include <boost/format.hpp>

#include <cmath>
#include <locale>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/types/Directions.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/options/VCalcOptions.h"

namespace
{
const VOptionVar& CameraOption(std::int32_t side, const wchar_t* name)
{
    return VCalcOptions::Instance().GetVar((side == -1 ? L"LEFT_CAMERA_" : L"RIGHT_CAMERA_") + std::wstring(name));
}

// The odometer count moves the shift by this much in shift-step mode.
constexpr std::int32_t SHIFT_STEP = 5;
} // namespace

VImageSourceZazor::VImageSourceZazor(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::int32_t side,
                                     bool shiftStep, std::chrono::milliseconds limit)
    : VRideImageSource(std::move(ride), index, limit), shiftStep(shiftStep), requestedSide(side),
      side(ServedSide(side)), speedSign(SpeedSign())
{
    for (std::int32_t code : {PRM_DPP, PRM_PPR_DPP})
        this->ride->Load(code);
    // ShiftKey depends on side and speedSign, which the initializer list has already set.
    shift = VCalcOptions::Instance().GetVar(ShiftKey()).GetValue<std::int32_t>();
    scale = CameraOption(this->side, L"SCALE").GetValue<double>();
    horizontal = CameraOption(this->side, L"ORIENTATION").ValueIs(L"Горизонтальная");
    VLogStream(LogLevelDebug) << L"Запрос изображения с камеры: "
                              << (this->side == -1 ? L"левый борт" : L"правый борт");
    ConnectTo(CameraOption(this->side, L"SERVER_ADDRESS").GetValue(),
              CameraOption(this->side, L"SERVER_PORT").GetValue());
    Load();
}

// Each side has one shift per speed sign, so four options exist in all. Reading and committing
// both go through this key and therefore address the same option.
std::wstring VImageSourceZazor::ShiftKey() const
{
    return (side == -1 ? L"LEFT_CAMERA_" : L"RIGHT_CAMERA_") +
           std::wstring(speedSign == 1 ? L"SHIFT_POSITIVE" : L"SHIFT_NEGATIVE");
}

void VImageSourceZazor::Load()
{
    const bool usePprDpp = VCalcOptions::Instance().GetVar(L"USE_DPP_PPR").ValueIs(L"Да");
    const std::int32_t code = usePprDpp ? PRM_PPR_DPP : PRM_DPP;
    // The chosen odometer series is checked on its own as well, because it may hold fewer items
    // than the ride has frames.
    if (!InsideRide() || index >= ride->GetUlongParameter(code).GetCount())
    {
        LogOutsideRide();
        return;
    }
    // The shift is signed: a count of 1000 with a shift of -20 asks for 980.
    const std::int32_t wanted = shift + static_cast<std::int32_t>(Value(code, index));
    const VImageRequest request = MakeImageRequest(ride->GetMachineId(), ride->GetSessionId(), wanted);
    FetchPicture(request.data(), request.size(), L"Запрошенный кадр не обнаружен (" + std::to_wstring(wanted) + L")");
}

void VImageSourceZazor::SetFrame(std::uint64_t frame)
{
    index = frame;
    Load();
}

std::wstring VImageSourceZazor::GetImageName() const
{
    const VAprinfo& aprinfo = ride->GetAprinfo();
    const double x = ride->GetAbsCoord().GetItem(index);
    const VWayCoord way = aprinfo.GetWayCoord(x);
    const VDateTime& date = aprinfo.dateRide;
    // The classic locale keeps digit grouping out of the numbers, so a year stays four plain
    // digits. Metres are cut, not rounded: 512.9 gives 0512.
    return boost::str(
        boost::wformat(L"%s_%u.%02u.%02u_%02u.%02u.%02u_km=%05i_m=%04i_dir=%s_%s_%s", std::locale::classic()) %
        (requestedSide == -1 ? L"ЛВ" : L"ПР") % date.year % date.month % date.day % date.hour % date.minute %
        date.second % way.km % static_cast<int>(std::trunc(way.m)) % aprinfo.dirCode % aprinfo.wayName %
        aprinfo.GetStationText(x, MoveDirection(), VDistanceText::Omit));
}

std::wstring VImageSourceZazor::GetCaption() const
{
    return GetDirectionText() + L" " + GetPositionText() + L" [" + SideShortText(requestedSide) + L"]";
}

void VImageSourceZazor::StepBack()
{
    // Frame 0 is the first picture: stepping back from it stays there.
    if (shiftStep)
        shift -= SHIFT_STEP;
    else if (index > 0)
        --index;
    Load();
}

void VImageSourceZazor::StepForward()
{
    // In shift-step mode the index stays and a shift of 12 becomes 17. Otherwise the index grows,
    // and Load logs a step past the last frame instead of requesting it.
    if (shiftStep)
        shift += SHIFT_STEP;
    else
        ++index;
    Load();
}

void VImageSourceZazor::GoToFrame(std::int64_t frame)
{
    // A jump is ignored in shift-step mode, which keeps its frame. The sign test comes before the
    // cast because a negative number would become a huge unsigned one.
    if (shiftStep || frame < 0 || static_cast<std::uint64_t>(frame) >= FrameCount())
        return;
    index = static_cast<std::uint64_t>(frame);
    Load();
}

void VImageSourceZazor::CommitShift()
{
    VCalcOptions& options = VCalcOptions::Instance();
    // Without the user's consent in this option the shift lives only as long as the source.
    if (!options.GetVar(L"UPDATE_CAMERA_SHIFT").ValueIs(L"Да"))
        return;
    // A later source with the same side and speed sign starts from this value.
    VOptionVar& option = options.GetVar(ShiftKey());
    option.SetValue(std::to_wstring(shift));
    VLogStream(LogLevelDebug) << L"Обновлено смещение ДПП: " << shift << L" ("
                              << (side == -1 ? L"левый борт " : L"правый борт ") << (speedSign == 1 ? L"+" : L"-")
                              << L")" << option.GetValue();
    options.Save();
}
