#pragma once

// Text forms of overstep type codes: the short name shown in lists and reports, and for the types that
// ЕКАСУИ classifies their 12-digit classifier code. Codes above 0xFFFFFF carry modifier bits 24 to 26
// over a base type and have entries of their own. Both maps are built before main and never change.

#include <cstdint>
#include <map>
#include <string>

using VOverstepTypeCode = std::uint32_t;

// 203 entries; entry 0 has the empty text and answers codes that are not in the map.
extern const std::map<VOverstepTypeCode, std::wstring> OVERSTEP_TYPE_SHORT_NAMES;
// 53 entries of exactly 12 decimal digits.
extern const std::map<VOverstepTypeCode, std::wstring> OVERSTEP_TYPE_CLASSIFIER_CODES;
// Message of the error for a parameter that has no control-section kind.
inline constexpr wchar_t INVALID_CHECK_SECTION_TYPE_MESSAGE[] = L"неверный тип контрольной секции";

// The short name of the code; the empty text of entry 0 when the code is not in the map.
const std::wstring& OverstepTypeShortName(VOverstepTypeCode type);
// The lowest code whose short name equals the text exactly; 0 when none does.
VOverstepTypeCode OverstepTypeByShortName(const std::wstring& shortName);
// The classifier code of the type; empty when ЕКАСУИ does not classify it.
const std::wstring& OverstepTypeClassifierCode(VOverstepTypeCode type);
