#include "calclib/overstep/VOverstepSeverity.h"

#include <array>
#include <limits>
#include <map>

#include "calclib/overstep/OverstepText.h"

namespace
{
// The restriction as one number per category in code order, an unset speed above every set one. Of two sets
// where one lies below the other in some category and nowhere above it, the lower one is lexicographically
// smaller, so this order keeps every answer of the category-wise rule that is antisymmetric and decides the
// crossing pairs by the first category that differs.
std::array<std::int64_t, AllSpeedCategories.size()> RestrictionKey(const VSpeeds& speeds)
{
    std::array<std::int64_t, AllSpeedCategories.size()> key{};
    for (std::size_t i = 0; i < AllSpeedCategories.size(); ++i)
    {
        const VSpeed speed = speeds.GetSpeed(AllSpeedCategories[i]);
        key[i] = speed.IsSet() ? speed.GetValue() : std::numeric_limits<std::int64_t>::max();
    }
    return key;
}
} // namespace

bool IsLessSevere(const VBasicOverstep& a, const VBasicOverstep& b)
{
    if (!IsInstruction436())
    {
        if (a.GetDegree() != b.GetDegree())
            return a.GetDegree() < b.GetDegree();
        return a.GetValue() < b.GetValue();
    }
    const bool aRestricts = a.HasRestriction();
    const bool bRestricts = b.HasRestriction();
    if (aRestricts != bRestricts)
        return bRestricts;
    if (aRestricts)
    {
        const auto aKey = RestrictionKey(a.GetRestrictionSpeeds());
        const auto bKey = RestrictionKey(b.GetRestrictionSpeeds());
        if (aKey != bKey)
            return bKey < aKey;
    }
    if (a.GetPenalty() != b.GetPenalty())
        return a.GetPenalty() < b.GetPenalty();
    if (a.GetValue() != b.GetValue())
        return a.GetValue() < b.GetValue();
    if (a.GetLength() != b.GetLength())
        return a.GetLength() > b.GetLength();
    return a.GetCoord() < b.GetCoord();
}

bool CompareOverstepsBySeverity(const VBasicOverstepPtr& a, const VBasicOverstepPtr& b)
{
    return IsLessSevere(*a, *b);
}

std::wstring GetExclusionMark(const VBasicOverstep& overstep)
{
    static const std::map<std::wstring, std::wstring> marks{
        {L"Стрелка или уравнительный прибор", L"?"},
        {L"Крестовина", L"?"},
        {L"Сбой аппаратуры", L"У"},
        {L"Несоответствие паспортных данных", L"У"},
        {L"Ошибка привязки", L"У"},
        {L"Ошибка ПМО", L"У"},
        {L"Съезд на боковой путь", L"?"},
        {L"Плеть бесстыкового пути", L"У"},
        {L"Не оценивается", L"~"},
        {L"Близкое к предельному", L"~"},
        {L"Км исключен из оценки", L"?"},
    };
    const auto mark = marks.find(overstep.GetExclusionReason());
    return mark == marks.end() ? std::wstring() : mark->second;
}

int RestrictionOnlyPenalty(const VBasicOverstep& overstep)
{
    if (overstep.IsExcluded())
        return 0;
    return overstep.HasRestriction() ? 100 : 0;
}
