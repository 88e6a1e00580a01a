#pragma once

// Senses of travel and of coordinates, rail sides and ride kinds. Directions and sides are 1 or -1; any
// other value is undefined. Ride kinds are codes 0 to 4.

#include <cstdint>
#include <string>

std::wstring CoordDirectionText(std::int32_t direction);
std::wstring MoveDirectionText(std::int32_t direction);
std::wstring SideText(std::int32_t side);
std::wstring SideShortText(std::int32_t side);
std::wstring RideKindText(std::int32_t kind);
std::wstring RideKindShortText(std::int32_t kind);

// One of the two is 1 and the other -1.
bool IsOppositeDirection(std::int32_t a, std::int32_t b);
// -value for opposite directions, else value.
double SignByDirection(double value, std::int32_t a, std::int32_t b);
// a equals b and is 1 or -1.
bool SameDirection(std::int32_t a, std::int32_t b);
std::int32_t Negate(std::int32_t direction);
