/*
 * Turns the numeric codes for coordinate sense, travel, rail side and ride kind into Russian
 * display text, and compares or flips directions. The text functions share two helpers, one
 * choosing by 1, -1 or other, the other indexing a table by code, so an unexpected code gives a
 * fallback text and no error.
 */
#include "baselib/types/Directions.h"

#include <array>

namespace
{

// The text for 1, for -1 and for any other value.
std::wstring BySense(std::int32_t value, const wchar_t* forward, const wchar_t* backward, const wchar_t* undefined)
{
    if (value == 1)
        return forward;
    if (value == -1)
        return backward;
    return undefined;
}

std::wstring ByRideKind(std::int32_t kind, const std::array<const wchar_t*, 5>& texts, const wchar_t* unknown)
{
    // The sign is tested before the cast and the index: 4 gives the last text, while 5 and -1 give
    // the unknown one.
    return kind >= 0 && kind < static_cast<std::int32_t>(texts.size()) ? texts[kind] : unknown;
}

} // namespace

std::wstring CoordDirectionText(std::int32_t direction)
{
    return BySense(direction, L"на нарастание", L"на убывание", L"не определено");
}

std::wstring MoveDirectionText(std::int32_t direction)
{
    return BySense(direction, L"вперед", L"назад", L"не определено");
}

std::wstring SideText(std::int32_t side)
{
    return BySense(side, L"правая", L"левая", L"не определено");
}

std::wstring SideShortText(std::int32_t side)
{
    return BySense(side, L"прав.", L"лев.", L"неопр.");
}

std::wstring RideKindText(std::int32_t kind)
{
    return ByRideKind(kind, {L"Рабочий", L"Контрольный", L"Сверочный", L"Дополнительный", L"Отладочный"},
                      L"Неизвестно");
}

std::wstring RideKindShortText(std::int32_t kind)
{
    return ByRideKind(kind, {L"Раб.", L"Контр.", L"Свер.", L"Доп.", L"Отл."}, L"Неизв.");
}

bool IsOppositeDirection(std::int32_t a, std::int32_t b)
{
    return (a == 1 && b == -1) || (a == -1 && b == 1);
}

double SignByDirection(double value, std::int32_t a, std::int32_t b)
{
    // An undefined direction is opposite to nothing, so 0 and -1 leave the value's sign alone.
    return IsOppositeDirection(a, b) ? -value : value;
}

bool SameDirection(std::int32_t a, std::int32_t b)
{
    // Two equal undefined values do not match: 0 and 0 give false.
    return a == b && (a == 1 || a == -1);
}

std::int32_t Negate(std::int32_t direction)
{
    return -direction;
}
