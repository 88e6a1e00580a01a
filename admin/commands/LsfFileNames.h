#pragma once

// The names of the PPR machine's frame files (".lsf") that a ride refers to: one line per distinct file code of
// its frames, ascending, "code, YYYY_MM_DD_hh_mm.lsf".

#include <string>

class VFileName;

// The text of the ride's lines; VSimpleException when the ride cannot be opened or holds no PPR file codes.
std::string MakeLsfFileNames(const VFileName& ride);
