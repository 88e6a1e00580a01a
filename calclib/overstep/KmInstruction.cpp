/*
 * Translates between the codes, option texts and names of the scoring instructions, and scores a
 * kilometre by the amounts of its oversteps. The type sets decide which running total of the
 * counter an overstep enters. Each counted overstep updates the totals and then the score, from
 * which the rating is derived on request. The counter serves ЦП-515 and ЦП-617 only; for ЦДИ-436/р
 * this code supplies thresholds and type groups.
 */
#include "calclib/overstep/KmInstruction.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/params/SharedConstants.h"

namespace
{
// A case-sensitive substring search over all comments joined by single spaces, so the text may
// stand anywhere in them.
bool Joined(const VBasicOverstep& overstep, const wchar_t* text)
{
    return overstep.JoinComments(L" ").find(text) != std::wstring::npos;
}
} // namespace

std::int32_t GetInstructionOption(const std::wstring& key)
{
    const VOptionVar& var = VDetectOptions::Instance().GetVar(key);
    if (var.ValueIs(L"ЦП-515"))
        return INSTRUCTION_CP515;
    if (var.ValueIs(L"ЦП-617"))
        return INSTRUCTION_CP617;
    if (var.ValueIs(L"ЦДИ-436/р"))
        return INSTRUCTION_436;
    return INSTRUCTION_UNKNOWN;
}

std::int32_t InstructionFromInt(std::int32_t value)
{
    // The range test relies on the three known codes being consecutive, 1 to 3: 4 or -1 becomes 0.
    // A new code outside these bounds would be taken for unknown until they are moved.
    return value >= INSTRUCTION_CP515 && value <= INSTRUCTION_CP617 ? value : INSTRUCTION_UNKNOWN;
}

std::int32_t GetInstructionFamily(std::int32_t instruction)
{
    switch (instruction)
    {
    case INSTRUCTION_CP515:
    case INSTRUCTION_CP617:
        return 1;
    case INSTRUCTION_436:
        return 2;
    default:
        return 0;
    }
}

std::wstring GetInstructionName(std::int32_t instruction)
{
    switch (instruction)
    {
    case INSTRUCTION_CP515:
        return L"ЦП-515";
    case INSTRUCTION_436:
        return L"ЦДИ-436/р";
    case INSTRUCTION_CP617:
        return L"ЦП-617";
    default:
        return L"Неизвестно";
    }
}

void CheckKnownInstruction(std::int32_t instruction)
{
    if (InstructionFromInt(instruction) == INSTRUCTION_UNKNOWN)
        throw VSIMPLE_EXCEPTION(L"Неизвестная инструкция оценки километра", std::to_wstring(instruction));
}

const VTypeCodeSet& MainTypeCodes()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference. The other set functions below work the same way.
    static const VTypeCodeSet set = TypeCodeSetOf(MAIN_SCORE_TYPES);
    return set;
}

const VTypeCodeSet& CurveTypeCodes()
{
    static const VTypeCodeSet set = TypeCodeSetOf(CURVE_SCORE_TYPES);
    return set;
}

const VTypeCodeSet& ExtraTypeCodes()
{
    static const VTypeCodeSet set = TypeCodeSetOf(EXTRA_SCORE_TYPES);
    return set;
}

const VTypeCodeSet& PitVariantKinds()
{
    static const VTypeCodeSet set = TypeCodeSetOf(PIT_IS_TYPES);
    return set;
}

const VTypeCodeSet& RestrictionCountedTypes()
{
    static const VTypeCodeSet set = TypeCodeSetOf(KM_RESTRICTION_TYPES);
    return set;
}

// Type code 0 names no overstep type: an overstep without a type is not counted as a degree of geometry.
const VTypeCodeSet& Degree2CountedTypes()
{
    static const VTypeCodeSet set = TypeCodeSetOf(KM_DEGREE2_TYPES, true);
    return set;
}

const VTypeCodeSet& Degree3CountedTypesA()
{
    static const VTypeCodeSet set = TypeCodeSetOf(KM_DEGREE3_TYPES_A, true);
    return set;
}

const VTypeCodeSet& Degree3CountedTypesB()
{
    static const VTypeCodeSet set = TypeCodeSetOf(KM_DEGREE3_TYPES_B);
    return set;
}

int GetKmRatingThreshold(std::int32_t instruction, int rating, bool highSpeed)
{
    // Each table runs from rating 5 down to 3. The limits of cp are repeated in
    // VKmOverstepCounter::GetRating and have to stay equal to those.
    static constexpr int cp[] = {39, 149, 499};
    static constexpr int high[] = {5, 25, 100};
    static constexpr int low[] = {10, 40, 200};
    if (rating < 3 || rating > 5)
        return 0;
    // Rating 5 gives index 0 and rating 3 index 2; the check above keeps the index inside the
    // tables. For example, ЦДИ-436/р at high speed with rating 4 reads high[1], which is 25.
    const int index = 5 - rating;
    switch (instruction)
    {
    case INSTRUCTION_CP515:
    case INSTRUCTION_CP617:
        return cp[index];
    case INSTRUCTION_436:
        return highSpeed ? high[index] : low[index];
    default:
        return 0;
    }
}

std::wstring GetRatingLetter(int rating)
{
    switch (rating)
    {
    case 2:
        return L"Н";
    case 3:
        return L"У";
    case 4:
        return L"Х";
    case 5:
        return L"О";
    default:
        return L"-";
    }
}

VKmOverstepCounter::VKmOverstepCounter(std::int32_t instruction) : instruction(instruction)
{
    CheckKnownInstruction(instruction);
    // ЦДИ-436/р passes the check above as a known code, so it needs a refusal of its own.
    if (instruction == INSTRUCTION_436)
        throw VSIMPLE_EXCEPTION(L"Неизвестная инструкция оценки километра", L"ЦДИ-436/р оценивается баллами");
}

// Adds one overstep to the totals and derives the score from all totals so far. The totals never
// fall, and one overstep can enter several of them, since the tests are independent.
void VKmOverstepCounter::AddOverstep(const VBasicOverstep& overstep)
{
    const VSpeed own = overstep.GetSpeeds().GetSpeed(PassengerCategory);
    // Done before the exclusion test: an excluded overstep adds no amount, but its speed still
    // takes part in choosing the limits for later calls.
    speed = MaxSpeed(speed, own);
    if (overstep.IsExcluded())
        return;
    const std::uint32_t code = static_cast<std::uint32_t>(overstep.GetTypeCode());
    const std::size_t degree = overstep.GetDegree();
    // The two comment marks matter only for degree 3: they keep such an overstep out of the
    // restricted total, while the degree 3 totals below still take it.
    const bool tPlus = (code == 13 || code == 14 || code == 92) && Joined(overstep, L"t+");
    const bool tIs = (code == 5 || code == 6) && Joined(overstep, L"ис");
    // A negative amount counts as 0; converted to unsigned directly it would wrap to a huge
    // number.
    const std::uint64_t amount = static_cast<std::uint64_t>(std::max(0, overstep.GetAmount()));

    if (overstep.HasRestriction() && RestrictionCountedTypes().contains(code) && !(degree == 3 && (tPlus || tIs)))
        restrictedAmount += amount;
    if (degree == 2 && Degree2CountedTypes().contains(code))
        degree2Amount += amount;
    if (degree == 3 && Degree3CountedTypesA().contains(code))
        degree3AmountA += amount;
    if (degree == 3 && Degree3CountedTypesB().contains(code))
        degree3AmountB += amount;
    if (degree == 2 && (code == 5 || code == 6 || code == 11 || code == 13 || code == 14))
        pitDistortionRichAmount += amount;

    // Above 60 the limits are wider. A degree 2 total of 5 scores 10, 6 to 25 score 40, and 26
    // scores 150, if nothing else applies. The totals of 60 and 100 that lead to 500 count under
    // ЦП-617 only.
    if (speed.IsSet() && speed.GetValue() > 60)
    {
        if (restrictedAmount > 0 || degree3AmountA > 6 ||
            (instruction == INSTRUCTION_CP617 && (pitDistortionRichAmount > 60 || degree2Amount > 100)))
            score = 500;
        else if (degree3AmountA > 0 || degree3AmountB > 0 || degree2Amount > 25)
            score = 150;
        else
            score = degree2Amount > 5 ? 40 : 10;
    }
    else
    {
        // Also taken when no speed is set. Here a degree 2 total of 4 already scores 40 and 13
        // scores 150, and the instruction makes no difference.
        if (restrictedAmount > 0 || degree3AmountA > 3)
            score = 500;
        else if (degree3AmountA > 0 || degree3AmountB > 0 || degree2Amount > 12)
            score = 150;
        else
            score = degree2Amount > 3 ? 40 : 10;
    }
}

// The scores 10, 40, 150 and 500 give the ratings 5, 4, 3 and 2. A counter without oversteps keeps
// the score 10 and so the rating 5.
int VKmOverstepCounter::GetRating() const
{
    if (score <= 39)
        return 5;
    if (score <= 149)
        return 4;
    if (score <= 499)
        return 3;
    return 2;
}
