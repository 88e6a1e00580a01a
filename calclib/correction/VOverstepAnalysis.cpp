/*
 * Turns a detected overstep into a record that can carry a manual correction, and puts that
 * correction into words. The constructor copies the detected overstep and fixes its amount,
 * penalty and group in fields of the record, from which the getters then answer. A correction is
 * three codes: kind, reason and point. The free functions translate each code, and the record
 * joins their texts behind its own description.
 */
#include "calclib/correction/VOverstepAnalysis.h"

#include <algorithm>

#include "baselib/strlib/VException.h"
#include "calclib/kmscore/KmInstruction.h"

std::wstring CorrectionKindName(std::int32_t kind)
{
    switch (kind)
    {
    case 1:
        return L"Удаление";
    case 2:
        return L"Вставка";
    case 3:
        return L"Изменение параметров отступления";
    case 4:
        return L"Присвоение признака \"стрелка\"";
    case 5:
        return L"Отмена признака \"стрелка\"";
    default:
        return std::wstring();
    }
}

namespace
{
struct VReason
{
    const wchar_t* name;
    const wchar_t* abbreviation;
};

// Indexed by the reason code minus one. A new row also needs the upper bound 4 raised in both
// functions that read the table.
constexpr VReason REASONS[] = {{L"Сбой датчика стрелок", L"СДС"},
                               {L"Отсечка записи ширины колеи", L"ОТЗ"},
                               {L"Подъем измерительных роликов", L"ПИР"},
                               {L"Решение руководителя смены", L"РПС"}};
} // namespace

// Codes outside 1 to 4 give an empty string, so the table is never read past its ends. Reason 4
// reads row 3.
std::wstring CorrectionReasonName(std::int32_t reason)
{
    return reason >= 1 && reason <= 4 ? REASONS[reason - 1].name : std::wstring();
}

// Reason 1 gives "Сбой датчика стрелок [СДС]". Zero stands for no reason and gives an empty text,
// which the caller uses to leave the part out.
std::wstring CorrectionReasonText(std::int32_t reason)
{
    if (reason == 0)
        return std::wstring();
    const std::wstring abbreviation = reason >= 1 && reason <= 4 ? REASONS[reason - 1].abbreviation : L"";
    return CorrectionReasonName(reason) + L" [" + abbreviation + L"]";
}

// Unlike the kind and reason names, this is never empty, so the correction text always has a last
// part.
std::wstring CorrectionPointName(std::int32_t point)
{
    switch (point)
    {
    case 1:
        return L"аппаратный сбой";
    case 2:
        return L"программный сбой";
    case 3:
        return L"внешнее воздействие";
    case 4:
        return L"нарушение технологии";
    default:
        return L"нет корректировки";
    }
}

namespace
{
// Runs inside the constructor's initializer list, so that a null pointer is caught before the base
// class copies from it.
const VBasicOverstep& Detected(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    return *overstep;
}
} // namespace

VOverstepAnalysis::VOverstepAnalysis(const VBasicOverstepPtr& detected) : VBasicOverstep(Detected(detected))
{
    amount = detected->GetAmount();
    penalty = detected->GetPenalty();
    group = detected->GetGroup();
    instruction = GetInstructionOption();
    // Under this instruction the record carries no penalty, whatever the detected overstep had.
    if (instruction == INSTRUCTION_CP617)
        penalty = 0;
    RecomputeHash();
}

VOverstepAnalysis::~VOverstepAnalysis() = default;

boost::shared_ptr<VOverstepAnalysis> VOverstepAnalysis::CopyFrom(const VOverstepAnalysis& record)
{
    auto copy = boost::shared_ptr<VOverstepAnalysis>(new VOverstepAnalysis(record));
    // The copy takes over the record's data but starts as unchanged, even when the source had been
    // changed.
    copy->changed = false;
    return copy;
}

int VOverstepAnalysis::GetGroup() const
{
    return group;
}

int VOverstepAnalysis::GetAmount() const
{
    return amount;
}

int VOverstepAnalysis::GetPenalty() const
{
    return penalty;
}

void VOverstepAnalysis::RecomputeHash()
{
    hash = GetDescriptionHash();
}

// Stores the codes without checking them and touches neither the hash nor the changed flag.
void VOverstepAnalysis::SetCorrection(std::int32_t kind, std::int32_t reason, std::int32_t point)
{
    correctionKind = kind;
    correctionReason = reason;
    correctionPoint = point;
}

// Kind 1, reason 4 and point 0 give the description followed by " [Удаление/Решение руководителя
// смены [РПС]/нет корректировки]". An empty kind or reason drops out together with its slash.
std::wstring VOverstepAnalysis::GetCorrectionText() const
{
    std::wstring text = GetDescription() + L" [";
    const std::wstring kindName = CorrectionKindName(correctionKind);
    if (!kindName.empty())
        text += kindName + L"/";
    const std::wstring reasonText = CorrectionReasonText(correctionReason);
    if (!reasonText.empty())
        text += reasonText + L"/";
    return text + CorrectionPointName(correctionPoint) + L"]";
}

bool VOverstepAnalysis::IsDeferredExclusion() const
{
    return GetExclusionReason() == L"DEFERRED_EXCLUSION";
}

bool VOverstepAnalysis::IsDeferredUnexclusion() const
{
    return GetExclusionReason() == L"DEFERRED_UNEXCLUSION";
}

// Start and end may come in either order, so they are sorted first. An overstep from 120 to 100
// against the range 110 to 130 overlaps from 110 to 120 and gives true. Against 120 to 130 it only
// touches, and the strict comparison gives false, as it does for an overstep of zero length.
bool VOverstepAnalysis::IntersectsRange(const VRange& range) const
{
    const double from = std::max(std::min(start, end), range.begin);
    const double to = std::min(std::max(start, end), range.end);
    return to > from;
}
