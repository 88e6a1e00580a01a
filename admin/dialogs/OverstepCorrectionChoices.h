#pragma once

// What the overstep correction windows offer: the overstep types that can be corrected by hand (the list shows
// only them, beside degree-4 and restricting oversteps) with the text of each type entry, and the entries of the
// correction reason and of the clause of the order 1378/р.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/arrstr.h>

// The 61 full type codes, modifier bits included.
const std::vector<std::uint32_t>& CorrectableOverstepTypes();
bool IsCorrectableOverstepType(std::uint32_t code);
// The short name, a blank and the modifier words "м ", "ис ", "гр ": the text an overstep gives for its own type.
std::wstring OverstepTypeEntryText(std::uint32_t code);
// Codes 1 to 4 in order: the reason with its abbreviation, the clause name.
wxArrayString MakeCorrectionReasonChoices();
wxArrayString MakeCorrectionPointChoices();
// A selection s of either box stands for the code s + 1; any other selection for 0.
std::int32_t CorrectionCodeOfSelection(int selection);
