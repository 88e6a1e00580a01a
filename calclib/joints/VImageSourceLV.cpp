/*
 * Asks for the one camera picture that belongs to a ride point. The constructor chooses the file
 * and frame parameters of the served side, loads them, connects and then calls Load, which reads
 * both codes at the current index and sends them as one request. The parameters must be loaded
 * before Load or GetImageName reads a value, and the connection must be set up before the first
 * request.
 */
#include "calclib/joints/VImageSourceLV.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/joints/PackedDateTime.h"
#include "calclib/options/VCalcOptions.h"

VImageSourceLV::VImageSourceLV(std::shared_ptr<VDataSet> ride, std::uint64_t index, std::int32_t side,
                               std::chrono::milliseconds limit)
    : VRideImageSource(std::move(ride), index, limit), side(ServedSide(side)),
      fileCode(this->side == -1 ? PRM_LSF_NAME_LEFT : PRM_LSF_NAME_RIGHT),
      frameCode(this->side == -1 ? PRM_LSF_INDEX_LEFT : PRM_LSF_INDEX_RIGHT)
{
    // The ride argument has been moved into the base by now and is empty, so the member has to be
    // used.
    for (std::int32_t code : {std::int32_t{PRM_DPP}, std::int32_t{PRM_PPR_DPP}, fileCode, frameCode})
        this->ride->Load(code);
    const std::wstring prefix = this->side == -1 ? L"LEFT_LV_SERVER_" : L"RIGHT_LV_SERVER_";
    const VCalcOptions& options = VCalcOptions::Instance();
    const std::wstring& address = options.GetVar(prefix + L"ADDRESS").GetValue();
    const std::wstring& port = options.GetVar(prefix + L"PORT").GetValue();
    VLogStream(LogLevelDebug) << L"Запрос изображения с линейной камеры: "
                              << (this->side == -1 ? L"левый борт" : L"правый борт");
    ConnectTo(address, port);
    Load();
}

void VImageSourceLV::Load()
{
    // This check comes before the lookups, so no code is read for an index outside the ride.
    if (!InsideRide())
    {
        LogOutsideRide();
        return;
    }
    const std::uint32_t file = Value(fileCode, index);
    const std::uint32_t frame = Value(frameCode, index);
    // The last argument is the kind, and 0 asks for pictures.
    const VFrameCodeRequest request = MakeFrameCodeRequest(file, frame, 0);
    FetchPicture(request.data(), request.size(),
                 L"Запрошенный кадр не обнаружен (" + FrameFileText(file, frame) + L")");
}

std::wstring VImageSourceLV::GetImageName() const
{
    if (!InsideRide())
        return L"Выход за пределы проезда";
    return L"PPR_" + PackedDateTimeText(Value(fileCode, index)) + L"[" + std::to_wstring(Value(frameCode, index)) +
           L"]";
}
