#pragma once

// Which parameter code stands for a quantity that several measuring systems deliver: the gauge, the rail gaps,
// the rail temperatures and the under-car pictures, chosen by the source options of the decoding option set.
// The option values are read anew on every call. Nothing here loads: the caller loads the code it gets.
// A side of -1 is the left rail, any other value the right rail.

#include <cstdint>

class VDataSet;

// The gauge of WIDTH_SOURCE; "авто" follows the car orientation of the ride.
std::int32_t GetWidthSourceCode(const VDataSet& dataSet);
// 0 for a ZAZOR_SOURCE value outside its choices.
std::int32_t GetZazorSourceCode(int side);
// 0 for a TEMPERATURE_SOURCE value outside its choices.
std::int32_t GetTemperatureSourceCode(int side);
// 0 for a PICTURE_SOURCE value outside its choices.
std::int32_t GetPictureSourceCode();
