#pragma once

// The overstep type lookups that overstep lists, scoring reports, manual corrections and table exports use:
// short names, ЕКАСУИ classifier codes, the texts of the modifier bits and the table file of all types.

#include "calclib/params/OverstepTypes.h"

#include <string>

// Modifier bits over the base type in the low 16 bits.
inline constexpr VOverstepTypeCode OVERSTEP_FLAG_M = 0x1000000;
inline constexpr VOverstepTypeCode OVERSTEP_FLAG_IS = 0x2000000;
inline constexpr VOverstepTypeCode OVERSTEP_FLAG_GR = 0x4000000;

// The short name; the empty text of entry 0 for a code the table lacks.
std::wstring GetOverstepTypeShortName(VOverstepTypeCode type);
// The lowest code whose short name equals the text exactly; 0 when none does.
VOverstepTypeCode GetOverstepTypeByShortName(const std::wstring& shortName);
// The 12-digit classifier code; empty when ЕКАСУИ does not classify the type.
std::wstring GetOverstepTypeEkasuiCode(VOverstepTypeCode type);
// "м ", "ис ", "гр " for bits 24, 25, 26, in that order; empty when none is set.
std::wstring GetOverstepTypeFlagsText(VOverstepTypeCode type);
VOverstepTypeCode GetOverstepBaseType(VOverstepTypeCode type);
// One line per short-name entry in code order, "code, name flags, ekasui", in the local code page, into the file at
// a replacement's temporary path (ReplaceFile). False when the file cannot be created or written.
bool WriteOverstepTypeTable(const std::wstring& temporary);
