/*
 * Turns a rail side and an odometer position into pictures from one camera server. The constructor
 * picks the camera, reads its options, opens the connection and fetches the first picture; after
 * that the same connection serves each request. All fetching goes through RequestImage, which the
 * two step methods call after moving the shift. The asked position never changes, so the image
 * name stays the same while the viewer steps.
 */
#include "kesp/chain/VImageSourceZazorKESP.h"

#include <chrono>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "kesp/chain/ChainOptions.h"

namespace
{
// A picture of a few megabytes comes well within this on the car's network.
constexpr std::chrono::seconds CAMERA_STEP_LIMIT{3};

// Only -1 selects the left camera's options; any other side value reads the RIGHT_CAMERA_ ones.
const VOptionVar& SideOption(std::int32_t cameraSide, const wchar_t* name)
{
    return CalcOptions().GetVar((cameraSide == -1 ? L"LEFT_CAMERA_" : L"RIGHT_CAMERA_") + std::wstring(name));
}
} // namespace

VImageSourceZazorKESP::VImageSourceZazorKESP(std::int32_t movementDirection, std::int32_t carOrientation,
                                             std::int32_t side, std::int32_t position)
    : VImageSource(CAMERA_STEP_LIMIT), movementDirection(movementDirection), carOrientation(carOrientation),
      position(position), cameraSide(side), side(side)
{
    // Running against the car's orientation, the camera of the other side looks at the asked rail.
    if ((movementDirection == 1 && carOrientation == -1) || (movementDirection == -1 && carOrientation == 1))
        cameraSide = -side;
    // The shift depends on the orientation as well as on the camera. With direction 1, orientation
    // -1 and side -1, cameraSide becomes 1 and RIGHT_CAMERA_SHIFT_NEGATIVE is read. An orientation
    // of 0 also takes the negative shift.
    shift = SideOption(cameraSide, carOrientation == 1 ? L"SHIFT_POSITIVE" : L"SHIFT_NEGATIVE").GetValue<std::int32_t>();
    scale = SideOption(cameraSide, L"SCALE").GetValue<double>();
    horizontal = SideOption(cameraSide, L"ORIENTATION").ValueIs(L"Горизонтальная");
    const std::wstring& address = SideOption(cameraSide, L"SERVER_ADDRESS").GetValue();
    const std::wstring& port = SideOption(cameraSide, L"SERVER_PORT").GetValue();
    if (!connection.Connect(WStringToUtf8(address), WStringToUtf8(port)))
        LOCATION_ERROR(L"Не удалось соединиться с камерой " + address + L":" + port);
    // Comes last because the request needs both the shift and an open connection.
    RequestImage();
}

void VImageSourceZazorKESP::RequestImage()
{
    // With shift 12 and position 1000 the camera is asked for 1012; after one StepBack it is asked
    // for 1007.
    const std::int32_t wanted = shift + position;
    const VImageRequest request = MakeImageRequest(textA, textB, wanted);
    std::vector<std::uint8_t> picture;
    // A request that was not sent is not followed by a read, as no reply would come to wait for.
    const VReplyRead read = connection.Send(request.data(), request.size()) ? ReadLengthPrefixed(connection, picture)
                                                                             : VReplyRead::Failed;
    switch (read)
    {
    // The reply is read into a local buffer, so the current picture is replaced only by a complete
    // one.
    case VReplyRead::Done:
        image = std::move(picture);
        break;
    case VReplyRead::Empty:
        VLogStream(LogLevelError) << L"Запрошенный кадр не обнаружен (" << wanted << L")";
        break;
    case VReplyRead::Failed:
        VLogStream(LogLevelError) << L"Ошибка чтения";
        break;
    }
}

std::wstring VImageSourceZazorKESP::GetImageName() const
{
    // Uses the side asked for, not cameraSide, which may be the opposite one.
    const std::wstring sideWord = side == -1 ? L"left" : L"right";
    if (textB.empty())
        return L"zazor_" + std::to_wstring(position) + L"_" + sideWord;
    return L"zazor_" + textB + L"_" + std::to_wstring(position) + L"_" + sideWord;
}

void VImageSourceZazorKESP::StepBack()
{
    shift -= 5;
    RequestImage();
}

void VImageSourceZazorKESP::StepForward()
{
    shift += 5;
    RequestImage();
}
