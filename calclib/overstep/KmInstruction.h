#pragma once

// The instructions that score a kilometre, the sets of overstep types that scoring groups oversteps by, the
// rating thresholds, and the degree counter of ЦП-515 and ЦП-617.

#include <cstdint>
#include <string>

#include "calclib/overstep/VBasicOverstep.h"
#include "calclib/overstep/VKESPKmData.h"
#include "calclib/overstep/VKmCorruptOverstep.h"

inline constexpr std::int32_t INSTRUCTION_UNKNOWN = 0;
inline constexpr std::int32_t INSTRUCTION_CP515 = 1;
inline constexpr std::int32_t INSTRUCTION_436 = 2;
inline constexpr std::int32_t INSTRUCTION_CP617 = 3;

// 1 for "ЦП-515", 3 for "ЦП-617", 2 for "ЦДИ-436/р", 0 for any other value of the detection option.
std::int32_t GetInstructionOption(const std::wstring& key = L"INSTRUCTION");
std::int32_t InstructionFromInt(std::int32_t value);
inline std::int32_t InstructionToInt(std::int32_t value)
{
    return InstructionFromInt(value);
}
// 1 for ЦП-515 and ЦП-617, 2 for ЦДИ-436/р, 0 otherwise.
std::int32_t GetInstructionFamily(std::int32_t instruction);
// "Неизвестно" for an unknown code.
std::wstring GetInstructionName(std::int32_t instruction);
// The error "Неизвестная инструкция оценки километра" unless the code is 1, 2 or 3.
void CheckKnownInstruction(std::int32_t instruction);

// A type set from a constant set of codes, without type 0 when asked.
template <class Codes> VTypeCodeSet TypeCodeSetOf(const Codes& codes, bool withoutZero = false)
{
    VTypeCodeSet set(codes.begin(), codes.end());
    if (withoutZero)
        set.erase(0);
    return set;
}

// The ЦДИ-436/р groups, with kind words of pit, rich and distortion variants among the main codes.
const VTypeCodeSet& MainTypeCodes();
const VTypeCodeSet& CurveTypeCodes();
const VTypeCodeSet& ExtraTypeCodes();
const VTypeCodeSet& PitVariantKinds();
// The counter's sets of ЦП-515 and ЦП-617.
const VTypeCodeSet& RestrictionCountedTypes();
const VTypeCodeSet& Degree2CountedTypes();
const VTypeCodeSet& Degree3CountedTypesA();
const VTypeCodeSet& Degree3CountedTypesB();

// The exclusion reason of the oversteps of a km that is not scored (its marker types: VKmCorruptOverstep.h).
inline constexpr const wchar_t* KM_EXCLUDED_REASON = L"Км исключен из оценки";

// The largest score that still earns the rating 5, 4 or 3; 0 for another rating or instruction.
int GetKmRatingThreshold(std::int32_t instruction, int rating, bool highSpeed);
// 2 "Н", 3 "У", 4 "Х", 5 "О", any other "-".
std::wstring GetRatingLetter(int rating);

// Accumulates the amounts of a km's oversteps by degree and type and maps them to the score 10, 40, 150 or
// 500 of ЦП-515 and ЦП-617.
class VKmOverstepCounter
{
public:
    // The error of CheckKnownInstruction for ЦДИ-436/р or an unknown instruction: they are scored otherwise.
    explicit VKmOverstepCounter(std::int32_t instruction);

    void AddOverstep(const VBasicOverstep& overstep);
    int GetScore() const { return score; }
    int GetRating() const;

private:
    std::int32_t instruction;
    int score = 10;
    std::uint64_t restrictedAmount = 0;
    std::uint64_t degree2Amount = 0;
    std::uint64_t degree3AmountA = 0;
    std::uint64_t degree3AmountB = 0;
    std::uint64_t pitDistortionRichAmount = 0;
    VSpeed speed;
};
