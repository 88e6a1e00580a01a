#pragma once

// The texts of the main window's status line while a ride runs.

#include <cstdint>
#include <string>

// "Положение: " and the coordinate direction, " / " and the movement direction; "не определено" alone when both
// are 0.
std::wstring PositionStatusText(int coordDirection, int moveDirection);
// The file's name and the percentage read, one decimal: "ride.inm [12.3%]".
std::wstring FileSourceStatusText(const std::wstring& fileName, float percentRead);
// The network: "Сеть [оригинал]" or "Сеть [дубликат]"; for developers with the copy kind and the frames waiting.
std::wstring NetworkSourceStatusText(int copyKind, int waitingFrames, bool developerMode);
// The distance passed, in metres below 10000 m, else in kilometres with one decimal; then the ride time when it is
// above 0, and for developers the mean speed above 10 s and 500 m.
std::wstring DistanceStatusText(double distance, std::int64_t rideSeconds, bool developerMode);
// "%02i.%02i.%04i %02i:%02i:%02i" of the calendar time in local time.
std::wstring RideDateText(std::int64_t time);
