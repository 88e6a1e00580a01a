#pragma once

// The number formats of overstep texts. Numbers are printed in the classic locale whatever the program's locale:
// descriptions are hashed to match manual corrections stored by other installations, so "12.5" must never
// become "12,5".

#include <boost/format.hpp>

#include <string>
#include <vector>

#include "baselib/types/VSpeeds.h"
#include "calclib/options/VDetectOptions.h"

// A wide boost.format in the classic locale.
boost::wformat OverstepFormat(const wchar_t* pattern);
// "%1%": six significant digits, no trailing zeros (12.0 prints as 12).
std::wstring OverstepNumberText(double x);
std::wstring OverstepNumberText(long long x);
// "%0.0f".
std::wstring OverstepWholeText(double x);
// "%0.2f".
std::wstring OverstepTwoDecimalsText(double x);
// The short text under ЦДИ-436/р, the long text under the other instructions.
std::wstring FormatSpeeds(const VSpeeds& speeds);
// For every category where permitted holds a set speed and the restriction holds none or a lower one, the
// restriction's entry; an unset entry stays unset, other categories are left out.
VSpeeds RestrictingSpeeds(const VSpeeds& permitted, const VSpeeds& restriction);
// The detection options that the gauge, pit, rich, wear and joint gap families read; their "not initialised" error
// when no program or ride loaded them, so that none of those oversteps is built by the defaults of the option
// table.
const VDetectOptions& OverstepDetectOptions();
// The instruction in force is read anew at every call.
bool IsInstruction436();
bool IsInstructionCP617();
// The parts of a stored list joined by tabs; adjacent tabs count as one, so no part is empty.
std::vector<std::wstring> SplitAtTabs(const std::wstring& text);
