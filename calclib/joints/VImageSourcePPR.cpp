/*
 * Shows either the pictures along a ride or the single picture of one overstep, and the overstep
 * pointer decides which in almost every method. With the pointer set, codes and texts come from
 * the overstep and movement does nothing; without it they come from the ride's parameters at the
 * current index. Both constructors connect first and load only if that succeeded, yet later steps
 * may still call Load, so Fetch checks the connection again.
 */
#include "calclib/joints/VImageSourcePPR.h"

#include <exception>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/VDateTime.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/PackedDateTime.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VBasicOverstep.h"

VImageSourcePPR::VImageSourcePPR(std::shared_ptr<VDataSet> ride, std::uint16_t kind, std::uint64_t index,
                                 std::chrono::milliseconds limit)
    : VRideImageSource(std::move(ride), index, limit), kind(kind)
{
    for (std::int32_t code : {PRM_DPP, PRM_PPR_DPP, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
        this->ride->Load(code);
    if (Connect())
        Load();
}

VImageSourcePPR::VImageSourcePPR(std::shared_ptr<VDataSet> ride, std::uint16_t kind,
                                 std::shared_ptr<const VBasicOverstep> overstep, std::chrono::milliseconds limit)
    : VRideImageSource(std::move(ride), 0, limit), kind(kind), overstep(std::move(overstep))
{
    // The member is tested because the argument of the same name is empty after the move. The
    // ride's parameters are not loaded in this constructor, as the codes and the odometer count
    // are taken from the overstep.
    if (!this->overstep)
        NULL_POINTER_ERROR;
    if (Connect())
        Load();
}

// Returns false when a setting is empty, which keeps the constructors from calling Load. The
// address is checked first, so with both settings empty only the address is logged.
bool VImageSourcePPR::Connect()
{
    const VCalcOptions& options = VCalcOptions::Instance();
    const std::wstring& address = options.GetVar(L"PPR_SERVER_ADDRESS").GetValue();
    const std::wstring& port = options.GetVar(L"PPR_SERVER_PORT").GetValue();
    if (address.empty())
        VLogStream(LogLevelError) << L"Необходимо указать в настройках адрес сервера изображений ППР";
    else if (port.empty())
        VLogStream(LogLevelError) << L"Необходимо указать в настройках порт сервера изображений ППР";
    else
    {
        ConnectTo(address, port);
        return true;
    }
    return false;
}

void VImageSourcePPR::Load()
{
    // An overstep brings its own codes and does not use the index, so the range check applies to
    // ride frames only.
    if (!overstep && !InsideRide())
    {
        LogOutsideRide();
        return;
    }
    // An error in the lookup or the exchange is logged here and goes no further, so a failed step
    // does not throw at the caller. ConnectTo runs outside this block.
    try
    {
        if (overstep)
            Fetch(overstep->GetPprFileCode(), overstep->GetPprKadrCode());
        else
            Fetch(Value(PRM_PPR_FILE_CODE, index), Value(PRM_PPR_KADR_CODE, index));
    }
    catch (const std::exception& error)
    {
        VLogStream(LogLevelError) << Utf8ToWString(error.what());
    }
}

void VImageSourcePPR::Fetch(std::uint32_t file, std::uint32_t frame)
{
    // Reached without a connection when the settings were empty and the user steps or jumps to a
    // frame.
    if (!connection.IsOpen())
    {
        VLogStream(LogLevelError) << L"Нет соединения с сервером ППР";
        return;
    }
    const VFrameCodeRequest request = MakeFrameCodeRequest(file, frame, kind);
    FetchPicture(request.data(), request.size(),
                 L"Запрошенный кадр не обнаружен (" + FrameFileText(file, frame) + L")");
}

std::wstring VImageSourcePPR::GetImageName() const
{
    if (overstep)
        return L"PPR_" + PackedDateTimeText(overstep->GetPprFileCode()) + L"[" +
               std::to_wstring(overstep->GetPprKadrCode()) + L"]";
    if (!InsideRide())
        return L"Выход за пределы проезда";
    return L"PPR_" + PackedDateTimeText(Value(PRM_PPR_FILE_CODE, index)) + L"[" +
           std::to_wstring(Value(PRM_PPR_KADR_CODE, index)) + L"]";
}

std::wstring VImageSourcePPR::GetPositionText() const
{
    return overstep ? KmPosText(overstep->GetWayCoord()) : PositionText(L"Выход за пределы проезда");
}

std::wstring VImageSourcePPR::GetDppText() const
{
    if (overstep)
        return std::to_wstring(overstep->GetDpp());
    // Must precede the lookups below, which read at the index; the result is empty outside the
    // ride.
    if (!InsideRide())
        return {};
    return std::to_wstring(Value(PRM_DPP, index)) + L"/" + std::to_wstring(Value(PRM_PPR_DPP, index));
}

std::wstring VImageSourcePPR::GetDateText() const
{
    // For an overstep this is the moment of the call, so two calls can return different texts.
    return overstep ? VDateTime::Now().FormatDot(VTimeKind::Seconds) : VRideImageSource::GetDateText();
}

std::wstring VImageSourcePPR::GetDirectionText() const
{
    return overstep ? overstep->GetDirectionCode() + L"-" + overstep->GetWayName()
                    : VRideImageSource::GetDirectionText();
}

std::wstring VImageSourcePPR::GetCaption() const
{
    if (overstep)
        return GetDirectionText() + L" " + overstep->GetDescription() + L" [" + GetDppText() + L"]";
    return GetDirectionText() + L" " + GetPositionText() + L" " + GetDateText() + L" [" + GetDppText() + L"]";
}

void VImageSourcePPR::StepBack()
{
    if (overstep)
        return;
    // Index 0 stays, and so does an index at or past the end. Load runs in either case, so the
    // current frame is requested again.
    if (index > 0 && index < FrameCount())
        --index;
    Load();
}

void VImageSourcePPR::StepForward()
{
    if (overstep)
        return;
    // Stops at the last frame: with 10 frames, index 8 moves to 9 and 9 stays. Comparing index + 1
    // also works for zero frames, where FrameCount() - 1 would wrap around.
    if (index + 1 < FrameCount())
        ++index;
    Load();
}

void VImageSourcePPR::GoToFrame(std::int64_t frame)
{
    // The sign is tested before the cast, since a negative number would turn into a huge unsigned
    // one. A refused frame leaves the index alone and loads nothing.
    if (overstep || frame < 0 || static_cast<std::uint64_t>(frame) >= FrameCount())
        return;
    index = static_cast<std::uint64_t>(frame);
    Load();
}
