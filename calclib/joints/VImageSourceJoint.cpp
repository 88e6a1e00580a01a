/*
 * Fetches the joint picture for one frame of a ride from the server of one side, with the step
 * measurements that follow it. The constructor loads the ride's channels, takes address, port and
 * shift from the options, connects and then calls Load, which needs all of these. Load finds the
 * frame at the shifted odometer count and requests it by file code and frame number.
 */
#include "calclib/joints/VImageSourceJoint.h"

#include <iomanip>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/PackedDateTime.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/params/VTemplateParameter.h"

VImageSourceJoint::VImageSourceJoint(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::int32_t side,
                                     std::chrono::milliseconds limit)
    : VRideImageSource(std::move(ride), index, limit), side(ServedSide(side))
{
    // The parameter ride has been moved from by now, so the member is used; likewise this->side
    // holds the result of ServedSide, not the argument.
    for (std::int32_t code : {PRM_DPP, PRM_PPR_FILE_CODE, PRM_PPR_KADR_CODE})
        this->ride->Load(code);
    const std::wstring prefix = this->side == -1 ? L"LEFT_JOINT_" : L"RIGHT_JOINT_";
    const VCalcOptions& options = VCalcOptions::Instance();
    const std::wstring& address = options.GetVar(prefix + L"SERVER_ADDRESS").GetValue();
    const std::wstring& port = options.GetVar(prefix + L"SERVER_PORT").GetValue();
    shift = options.GetVar(prefix + (MoveDirection() == 1 ? L"SHIFT_POSITIVE" : L"SHIFT_NEGATIVE"))
                .GetValue<std::int32_t>();
    VLogStream(LogLevelDebug) << L"Запрос ступеньки в стыке: " << (this->side == -1 ? L"левый борт" : L"правый борт");
    ConnectTo(address, port);
    Load();
}

void VImageSourceJoint::Load()
{
    const VUlongParameter& dpp = ride->GetUlongParameter(PRM_DPP);
    // The sum is made in 64 bits so that a negative shift subtracts: count 5000 with shift -120
    // looks up 4880. GetItem runs only after both index checks pass.
    const std::uint64_t found =
        InsideRide() && index < dpp.GetCount()
            ? dpp.FindValue(static_cast<std::uint32_t>(static_cast<std::int64_t>(dpp.GetItem(index)) + shift))
            : BAD_INDEX;
    if (found == BAD_INDEX || found >= FrameCount())
    {
        LogOutsideRide();
        return;
    }
    const std::uint32_t wanted = static_cast<std::uint32_t>(static_cast<std::int64_t>(dpp.GetItem(index)) + shift);
    const std::uint32_t file = Value(PRM_PPR_FILE_CODE, found);
    const std::uint32_t frame = Value(PRM_PPR_KADR_CODE, found);
    const VFrameCodeRequest request = MakeJointStepRequest(file, frame);
    if (!FetchPicture(request.data(), request.size(),
                      L"Запрошенный кадр не обнаружен (" + FrameFileText(file, frame) + L")"))
        return;
    // These 12 bytes follow the picture on the same connection, so they are read only after
    // FetchPicture succeeds. The steps are logged divided by 1000: 2500 shows as 2.50.
    std::uint8_t trailer[12];
    ReadExactly(trailer, sizeof trailer);
    answeredDpp = le::U32(trailer);
    verticalStep = le::U32(trailer + 4);
    horizontalStep = le::U32(trailer + 8);
    loaded = true;
    VLogStream(LogLevelDebug) << L"ДПП: " << wanted;
    VLogStream(LogLevelDebug) << L"ДПП: " << answeredDpp << L" Вертикальная: " << std::fixed << std::setprecision(2)
                              << verticalStep / 1000.0 << L" Горизонтальная: " << horizontalStep / 1000.0;
}

std::wstring VImageSourceJoint::GetImageName() const
{
    if (!InsideRide())
        return L"Выход за пределы проезда";
    return L"PPR_" + PackedDateTimeText(Value(PRM_PPR_FILE_CODE, index)) + L"[" +
           std::to_wstring(Value(PRM_PPR_KADR_CODE, index)) + L"]";
}
