/*
 * Composes the status line's texts from plain values; nothing is stored, so each call stands
 * alone.
 */
#include "kesp/ui/KespStatusTexts.h"

#include <cmath>
#include <ctime>
#include <cwchar>

#include "baselib/time/VDateTime.h"
#include "baselib/types/Directions.h"
#include "kesp/ui/VKespListCtrl.h"

std::wstring PositionStatusText(int coordDirection, int moveDirection)
{
    if (coordDirection == 0 && moveDirection == 0)
        return L"Положение: " + CoordDirectionText(0);
    return L"Положение: " + CoordDirectionText(coordDirection) + L" / " + MoveDirectionText(moveDirection);
}

std::wstring FileSourceStatusText(const std::wstring& fileName, float percentRead)
{
    return fileName + L" [" + FixedText(percentRead, 1) + L"%]";
}

std::wstring NetworkSourceStatusText(int copyKind, int waitingFrames, bool developerMode)
{
    // Only copy kind 1 is the original; any other value reads as the duplicate.
    const bool original = copyKind == 1;
    if (developerMode)
        return std::wstring(L"Сеть / ") + (original ? L"оригинал" : L"дубликат") + L" [Q=" +
               std::to_wstring(waitingFrames) + L"]";
    return std::wstring(L"Сеть ") + (original ? L"[оригинал]" : L"[дубликат]");
}

std::wstring DistanceStatusText(double distance, std::int64_t rideSeconds, bool developerMode)
{
    // The unit is picked from the unrounded distance: 9000 is shown in metres, 12345 in kilometres
    // as 12.3.
    std::wstring text = distance < 10000 ? L"Пройдено: " + FixedText(distance, 0) + L" м"
                                         : L"Пройдено: " + FixedText(distance / 1000, 1) + L" км";
    if (rideSeconds > 0)
    {
        text += L" / " + FormatDuration(rideSeconds);
        // Metres per second times 3.6 gives km/h: 1500 m in 60 s is 90. The limits keep out the
        // wild means of a ride just begun, and the outer test keeps the divisor above zero.
        if (developerMode && rideSeconds > 10 && distance > 500)
            text += L" [" + FixedText(distance * 3.6 / static_cast<double>(rideSeconds), 0) + L" км/ч]";
    }
    return text;
}

std::wstring RideDateText(std::int64_t time)
{
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&value, &local);
    // The usual text takes 19 characters and the terminator, well within 40.
    wchar_t text[40];
    std::swprintf(text, 40, L"%02i.%02i.%04i %02i:%02i:%02i", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
