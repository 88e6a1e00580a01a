/*
 * Supplies the entries of the correction windows and turns a chosen entry back into its code. The
 * type table is the shared base: the membership test searches it, and the dialog fills its type
 * list from it and later uses the selection as an index into it. Reason and clause entries follow
 * the codes from 1, which the last function here relies on.
 */
#include "admin/dialogs/OverstepCorrectionChoices.h"

#include <algorithm>

#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/overstep/VOverstepTypeNames.h"

namespace
{
constexpr std::uint32_t M = OVERSTEP_FLAG_M;
constexpr std::uint32_t IS = OVERSTEP_FLAG_IS;
constexpr std::uint32_t GR = OVERSTEP_FLAG_GR;
} // namespace

const std::vector<std::uint32_t>& CorrectableOverstepTypes()
{
    // Geometry, then the curve and acceleration types, then the gap, wear and profile types.
    static const std::vector<std::uint32_t> codes = {
        1,      2,          3,          5,      6,      7,     8,      9,       11,          12,    13,
        14,     17,         101,        102,    103,    104,   18,     37,      38,          74,    77,
        84,     85,         86,         87,     92,     93,    96,     10011,   5 | M,       6 | M, 5 | IS,
        6 | IS, 5 | M | IS, 6 | M | IS, 13 | M, 14 | M, 9 | M, 11 | M, 11 | GR, 11 | M | GR, 53,    54,
        55,     81,         56,         57,     58,     59,    94,     76,      10083,       21,    22,
        4,      97,         90,         20101,  20100,  83};
    return codes;
}

bool IsCorrectableOverstepType(std::uint32_t code)
{
    const std::vector<std::uint32_t>& codes = CorrectableOverstepTypes();
    // Compares the full code, modifier bits included: 7 is listed, but 7 | M is not.
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

std::wstring OverstepTypeEntryText(std::uint32_t code)
{
    return GetOverstepTypeShortName(code) + L" " + GetOverstepTypeFlagsText(code);
}

wxArrayString MakeCorrectionReasonChoices()
{
    wxArrayString choices;
    // Entry 0 carries code 1, so a change of this order must be matched in
    // CorrectionCodeOfSelection.
    for (std::int32_t code = 1; code <= 4; ++code)
        choices.Add(CorrectionReasonText(code));
    return choices;
}

wxArrayString MakeCorrectionPointChoices()
{
    wxArrayString choices;
    for (std::int32_t code = 1; code <= 4; ++code)
        choices.Add(CorrectionPointName(code));
    return choices;
}

std::int32_t CorrectionCodeOfSelection(int selection)
{
    // Selection 2 gives code 3; wxNOT_FOUND, which is -1, gives 0.
    return selection >= 0 && selection <= 3 ? selection + 1 : 0;
}
