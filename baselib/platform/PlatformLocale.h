#pragma once

// What the suite asks of the user's regional settings.

#include <string>

namespace platform
{
// ";" when the decimal point of the user's numeric locale is ",", else ",".
std::wstring ListSeparator();
}
