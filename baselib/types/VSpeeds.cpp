/*
 * Keeps the permitted speeds by train category in a flat array with a presence mask, and compares,
 * lowers, formats and packs them. SetSpeed sends a speed to Put or Remove, which change array and
 * mask together; the reducing and limiting methods rewrite only values of categories already set,
 * so the mask stays right. Reads go through GetSpeed, which answers unset for an absent or unknown
 * category. Unset is stored as -1, so code tests IsSet before comparing numbers, or -1 would pass
 * for the lowest speed. Texts and packed mask bits come from one table indexed by category code.
 */
#include "baselib/types/VSpeeds.h"

#include <algorithm>
#include <bit>

#include "baselib/strlib/VException.h"

bool SpeedDiffers(VSpeed a, VSpeed b)
{
    return a.GetValue() != b.GetValue();
}

bool SpeedLess(VSpeed a, VSpeed b)
{
    return a.IsSet() && (!b.IsSet() || a.GetValue() < b.GetValue());
}

bool SpeedGreater(VSpeed a, VSpeed b)
{
    // Not SpeedLess with the arguments swapped: for 60 and an unset speed both SpeedLess and
    // SpeedGreater are true, since the set speed wins either way.
    return a.IsSet() && (!b.IsSet() || b.GetValue() < a.GetValue());
}

bool IsSpeedAbove(VSpeed speed, std::int32_t limit)
{
    // The limit itself is not above: speed 60 with limit 60 gives false.
    return speed.IsSet() && (limit == -1 || limit < speed.GetValue());
}

VSpeed MaxSpeed(VSpeed a, VSpeed b)
{
    // An unset speed is passed over here, while VSpeeds::GetMaxSpeed lets it win.
    if (!a.IsSet())
        return b;
    if (!b.IsSet() || b.GetValue() < a.GetValue())
        return a;
    return b;
}

namespace
{

std::int32_t ReducedValue(std::int32_t value, std::int32_t amount)
{
    // The floor also keeps a reduced speed from landing on -1, which would read as unset: 40 less
    // 41 gives 0.
    return std::max(value - amount, 0);
}

struct VCategoryTexts
{
    const wchar_t* name;
    const wchar_t* shortItem; // special categories in the short and standard texts
    const wchar_t* longLabel; // special categories in the long text
    std::uint16_t mask;
};

// Rows are found by position, so row n must describe category code n. The mask is not always 1
// shifted by the code: code 10 has 8192 and code 11 has 1024. The packed mask and the presence
// mask of VSpeeds are therefore different and must not be exchanged.
constexpr std::array<VCategoryTexts, 14> CategoryTable{{
    {L"пасс", L"", L"", 1},
    {L"груз", L"", L"", 2},
    {L"прж", L"", L"", 4},
    {L"ср взв", L"", L"", 8},
    {L"сапсан", L"сапс", L"/Сапсан(", 16},
    {L"стриж", L"стр", L"/Cтриж(", 32}, // the first letter is the Latin C, as the texts have always had it
    {L"ласточка", L"лст", L"/Ласточка(", 64},
    {L"аллегро", L"алгр", L"/Аллегро(", 128},
    {L"аллегро с нк", L"алгр(нк)", L"/Аллегро с наклоном кузова(", 256},
    {L"н.эксп.", L"н.э.", L"/Невский эскпресс(", 512},
    {L"тальго", L"тлг", L"/Тальго(", 8192},
    {L"груз. до 120", L"", L"/Груз. до 120(", 1024},
    {L"груз. до 140", L"", L"/Груз. до 140(", 2048},
    {L"эксперимент", L"эксп.", L"/Эксперимент(", 4096},
}};

const VCategoryTexts* FindCategory(VSpeedCategory category)
{
    return category < CategoryTable.size() ? &CategoryTable[category] : nullptr;
}

} // namespace

bool ReduceSpeed(VSpeed& speed, std::int32_t amount)
{
    if (!speed.IsSet())
        return false;
    speed = ReducedValue(speed.GetValue(), amount);
    return true;
}

std::wstring SpeedToText(VSpeed speed)
{
    return speed.IsSet() ? std::to_wstring(speed.GetValue()) : std::wstring(L"-");
}

std::wstring SpeedCategoryText(VSpeedCategory category)
{
    const VCategoryTexts* texts = FindCategory(category);
    return texts ? texts->name : L"";
}

std::uint16_t CategoryMask(VSpeedCategory category)
{
    const VCategoryTexts* texts = FindCategory(category);
    return texts ? texts->mask : 0;
}

VSpeedCategory CategoryFromCode(VSpeedCategory code)
{
    // 0 is also PassengerCategory, so the result alone does not tell a passenger code from a
    // rejected one.
    return code >= 4 && code <= 13 ? code : 0;
}

VSpeeds::VSpeeds(VSpeed all)
{
    // Put, unlike SetSpeed, also takes an unset speed: VSpeeds(UnsetSpeed) has every category
    // present with -1, is not empty and differs from a default set.
    for (VSpeedCategory category : AllSpeedCategories)
        Put(category, all);
}

VSpeeds::VSpeeds(VSpeed passenger, VSpeed freight) : VSpeeds(passenger, freight, UnsetSpeed) {}

VSpeeds::VSpeeds(VSpeed passenger, VSpeed freight, VSpeed emptyFreight)
{
    SetSpeed(PassengerCategory, passenger);
    SetSpeed(FreightCategory, freight);
    SetSpeed(EmptyFreightCategory, emptyFreight);
}

VSpeeds::VSpeeds(VSpeed passenger, VSpeed freight, VSpeed emptyFreight, VSpeed highSpeed)
    : VSpeeds(passenger, freight, emptyFreight)
{
    // Passenger 160 gives the two fast freight categories 120 and 140; passenger 100 gives both
    // 100.
    if (passenger.IsSet())
    {
        SetSpeed(FastFreight120Category, std::min(passenger.GetValue(), 120));
        SetSpeed(FastFreight140Category, std::min(passenger.GetValue(), 140));
    }
    if (highSpeed.IsSet())
        for (VSpeedCategory category : HighSpeedCategories)
            SetSpeed(category, highSpeed);
}

void VSpeeds::Put(VSpeedCategory category, VSpeed speed)
{
    if (category >= values.size())
        OUT_OF_BOUNDS_ERROR;
    values[category] = speed;
    // The shift binds before the or: category 3 sets the bit of value 8.
    present = static_cast<std::uint16_t>(present | 1U << category);
}

void VSpeeds::Remove(VSpeedCategory category)
{
    if (category >= values.size())
        return;
    values[category] = UnsetSpeed;
    present = static_cast<std::uint16_t>(present & ~(1U << category));
}

const VSpeed& VSpeeds::GetSpeed(VSpeedCategory category) const
{
    // The range test comes first because IsPresent shifts by the code. The reference points into
    // the set when the category is present, so it follows later changes and must not outlive the
    // set.
    return category < values.size() && IsPresent(category) ? values[category] : UnsetSpeed;
}

bool VSpeeds::HasSpeed(VSpeedCategory category) const
{
    return GetSpeed(category).IsSet();
}

VSpeed VSpeeds::GetMaxSpeed() const
{
    // Without this return an empty mask would give countr_zero a result beyond the array.
    if (present == 0)
        return UnsetSpeed;
    VSpeed best = values[static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(present)))];
    // Once best is unset nothing replaces it: entries 80, -1 and 100 end unset.
    for (const auto [category, speed] : GetEntries())
        if (best.IsSet() && (!speed.IsSet() || best.GetValue() < speed.GetValue()))
            best = speed;
    return best;
}

VSpeed VSpeeds::GetMaxSpeedIn(std::span<const VSpeedCategory> categories) const
{
    bool first = true;
    VSpeed best = UnsetSpeed;
    for (const auto [category, speed] : GetEntries())
    {
        if (std::find(categories.begin(), categories.end(), category) == categories.end())
            continue;
        // The first match is taken whatever it holds. Without the flag, the unset start value
        // would look like a matched unset entry and block every later speed.
        if (first || (best.IsSet() && (!speed.IsSet() || best.GetValue() < speed.GetValue())))
            best = speed;
        first = false;
    }
    return best;
}

VSpeed VSpeeds::GetPassFreightSpeed() const
{
    VSpeed passenger = GetSpeed(PassengerCategory);
    VSpeed freight = GetSpeed(FreightCategory);
    // An unset speed is passed over here, so a freight entry holding -1 beside passenger 80 gives
    // 80, where GetMaxSpeed gives unset.
    if (!freight.IsSet())
        return passenger;
    if (!passenger.IsSet() || passenger.GetValue() < freight.GetValue())
        return freight;
    return passenger;
}

VSpeed VSpeeds::GetMainSpeed(VMainSpeedKind kind) const
{
    return kind == VMainSpeedKind::AllCategories ? GetMaxSpeed() : GetPassFreightSpeed();
}

bool VSpeeds::HasPassFreightSpeed() const
{
    return HasSpeed(PassengerCategory) || HasSpeed(FreightCategory);
}

bool VSpeeds::HasSpecialCategory() const
{
    return std::any_of(SpecialSpeedCategories.begin(), SpecialSpeedCategories.end(),
                       [this](VSpeedCategory category) { return HasSpeed(category); });
}

bool VSpeeds::HasFastFreight() const
{
    return HasSpeed(FastFreight120Category) || HasSpeed(FastFreight140Category);
}

bool VSpeeds::Differs(const VSpeeds& a, const VSpeeds& b)
{
    return a != b;
}

bool VSpeeds::AnyLower(const VSpeeds& a, const VSpeeds& b)
{
    for (VSpeedCategory category : AllSpeedCategories)
    {
        VSpeed speedA = a.GetSpeed(category);
        VSpeed speedB = b.GetSpeed(category);
        // Both orders of the arguments can give true: with passenger/freight speeds 80/60 and
        // 70/70, each set is lower in one category.
        if (speedA.IsSet() && (!speedB.IsSet() || speedA.GetValue() < speedB.GetValue()))
            return true;
    }
    return false;
}

VSpeeds VSpeeds::LowerWhere(const VSpeeds& a, const VSpeeds& b)
{
    VSpeeds result;
    for (VSpeedCategory category : AllSpeedCategories)
    {
        VSpeed speedA = a.GetSpeed(category);
        VSpeed speedB = b.GetSpeed(category);
        // Equal speeds are left out: 80/60 against 70/60 gives passenger 70 alone.
        if (speedA.IsSet() && speedB.IsSet() && speedB.GetValue() < speedA.GetValue())
            result.SetSpeed(category, speedB);
    }
    return result;
}

void VSpeeds::SetSpeed(VSpeedCategory category, VSpeed speed)
{
    if (speed.IsSet())
        Put(category, speed);
    else
        Remove(category);
}

void VSpeeds::Erase(VSpeedCategory category)
{
    if (HasSpeed(category))
        Remove(category);
}

void VSpeeds::ReduceAll(std::int32_t amount)
{
    VSpeed max = GetMaxSpeed();
    if (!max.IsSet())
        return;
    // The amount comes off the maximum, and the result caps every category: 100/80/60 reduced by
    // 30 becomes 70/70/60. One present entry holding -1 makes the maximum unset, and then nothing
    // changes.
    std::int32_t target = ReducedValue(max.GetValue(), amount);
    // GetEntries walks a copy, so writing to values does not disturb the loop.
    for (const auto [category, speed] : GetEntries())
        if (speed.IsSet() && speed.GetValue() > target)
            values[category] = target;
}

void VSpeeds::ReduceCategory(VSpeedCategory category, std::int32_t amount)
{
    if (!HasSpeed(category))
        return;
    // A reference, so the empty freight check below sees the freight speed already lowered:
    // freight 80 and empty freight 70, reduced by 20, both end at 60.
    VSpeed& speed = values[category];
    speed = ReducedValue(speed.GetValue(), amount);
    // An empty freight train never runs faster than a loaded one.
    if (category == FreightCategory && HasSpeed(EmptyFreightCategory))
        values[EmptyFreightCategory] = std::min(values[EmptyFreightCategory].GetValue(), speed.GetValue());
}

bool VSpeeds::LimitAll(VSpeed limit)
{
    VSpeed max = GetMaxSpeed();
    if (!max.IsSet() || (limit.IsSet() && limit.GetValue() >= max.GetValue()))
        return false;
    // An unset limit passes the test above and becomes 0 here, so it brings every set speed down
    // to 0.
    std::int32_t target = limit.GetValue() < 1 ? 0 : limit.GetValue();
    for (const auto [category, speed] : GetEntries())
        if (speed.IsSet() && speed.GetValue() > target)
            values[category] = target;
    return true;
}

bool VSpeeds::LimitCategory(VSpeedCategory category, VSpeed limit)
{
    if (!HasSpeed(category))
        return false;
    // A limit that would not lower the speed is refused: 80 limited to 80 gives false.
    if (limit.IsSet() && limit.GetValue() >= values[category].GetValue())
        return false;
    if (limit.IsSet())
        values[category] = limit;
    return true;
}

std::wstring VSpeeds::SpecialItemsText() const
{
    std::wstring text;
    if (!HasSpecialCategory())
        return text;
    // Each item ends in a slash so that the caller can append the next part: a speed of 250 in
    // category 4 gives "сапс250/". Fast freight alone passes the test above but adds nothing, as
    // this list leaves out 11 and 12.
    for (VSpeedCategory category : HighSpeedCategories)
        if (HasSpeed(category))
            text += CategoryTable[category].shortItem + SpeedToText(GetSpeed(category)) + L"/";
    return text;
}

std::wstring VSpeeds::ToText() const
{
    std::wstring text = SpecialItemsText();
    if (HasFastFreight())
    {
        if (HasSpeed(FastFreight120Category))
            text += L"/гр120(" + SpeedToText(GetSpeed(FastFreight120Category)) + L")";
        if (HasSpeed(FastFreight140Category))
            text += L"/гр140(" + SpeedToText(GetSpeed(FastFreight140Category)) + L")";
    }
    // Passenger 100, freight 80 and empty freight 60 read "100/80/60"; with no passenger speed the
    // text starts "-/80". A set average-weight speed takes the place of the empty freight speed,
    // which is then not shown.
    text += SpeedToText(GetSpeed(PassengerCategory)) + L"/" + SpeedToText(GetSpeed(FreightCategory));
    // The first letter of "cр." is the Latin c, as the texts have always had it.
    if (HasSpeed(AverageWeightCategory))
        text += L"/cр." + SpeedToText(GetSpeed(AverageWeightCategory));
    else if (HasSpeed(EmptyFreightCategory))
        text += L"/" + SpeedToText(GetSpeed(EmptyFreightCategory));
    return text;
}

std::wstring VSpeeds::ToShortText() const
{
    std::wstring text = SpecialItemsText();
    text += SpeedToText(GetSpeed(PassengerCategory)) + L"/";
    // One fast freight speed is enough to print both places, 140 before 120: passenger 100,
    // freight 80 and only category 11 at 110 give "100/-/110/80".
    if (HasFastFreight())
        text +=
            SpeedToText(GetSpeed(FastFreight140Category)) + L"/" + SpeedToText(GetSpeed(FastFreight120Category)) + L"/";
    text += SpeedToText(GetSpeed(FreightCategory));
    return text;
}

std::wstring VSpeeds::ToLongText() const
{
    std::wstring text = SpeedToText(GetSpeed(PassengerCategory)) + L"/" + SpeedToText(GetSpeed(FreightCategory));
    if (HasSpeed(AverageWeightCategory))
        text += L"/Средн.(" + SpeedToText(GetSpeed(AverageWeightCategory)) + L")";
    else if (HasSpeed(EmptyFreightCategory))
        text += L"/" + SpeedToText(GetSpeed(EmptyFreightCategory));
    if (HasSpecialCategory())
        for (VSpeedCategory category : HighSpeedCategories)
            if (HasSpeed(category))
                text += CategoryTable[category].longLabel + SpeedToText(GetSpeed(category)) + L")";
    if (HasFastFreight())
    {
        if (HasSpeed(FastFreight120Category))
            text +=
                CategoryTable[FastFreight120Category].longLabel + SpeedToText(GetSpeed(FastFreight120Category)) + L")";
        if (HasSpeed(FastFreight140Category))
            text +=
                CategoryTable[FastFreight140Category].longLabel + SpeedToText(GetSpeed(FastFreight140Category)) + L")";
    }
    return text;
}

std::size_t VSpeeds::Pack(std::span<std::uint16_t> words) const
{
    // Counting comes before writing, so a span that is too short throws with its words untouched.
    // Passenger 100 and freight 80 pack as 3, 0, 100, 80 and return 4.
    std::size_t count = 2;
    for (VSpeedCategory category : AllSpeedCategories)
        if (HasSpeed(category))
            ++count;
    if (words.size() < count)
        OUT_OF_BOUNDS_ERROR;
    std::uint16_t mask = 0;
    std::size_t next = 2;
    for (VSpeedCategory category : AllSpeedCategories)
    {
        if (!HasSpeed(category))
            continue;
        mask |= CategoryMask(category);
        // The speed must fit a signed 16-bit word to come back unchanged from Unpack.
        words[next++] = static_cast<std::uint16_t>(static_cast<std::int16_t>(GetSpeed(category).GetValue()));
    }
    words[0] = mask;
    words[1] = 0;
    return count;
}

std::size_t VSpeeds::Unpack(std::span<const std::uint16_t> words)
{
    // Clearing before the size check means that a failed read leaves an empty set, not the former
    // speeds.
    Clear();
    if (words.size() < 2)
        OUT_OF_BOUNDS_ERROR;
    std::uint16_t mask = words[0];
    std::size_t next = 2;
    // Must walk the categories in Pack's order, as the words carry no category of their own; the
    // second word is skipped.
    for (VSpeedCategory category : AllSpeedCategories)
    {
        if ((mask & CategoryMask(category)) == 0)
            continue;
        if (next >= words.size())
        {
            // Drops the speeds already read, so no half-filled set remains after the throw.
            Clear();
            OUT_OF_BOUNDS_ERROR;
        }
        std::int16_t value = static_cast<std::int16_t>(words[next++]);
        // A negative word is consumed but leaves its category absent, which keeps the later speeds
        // aligned: 3, 0, 65535, 80 gives freight 80 alone and returns 4.
        if (value >= 0)
            Put(category, value);
    }
    return next;
}

VSpeeds CombineSpeedSets(const VSpeeds& a, const VSpeeds& b)
{
    VSpeeds result;
    for (VSpeedCategory category : AllSpeedCategories)
    {
        VSpeed speedA = a.GetSpeed(category);
        VSpeed speedB = b.GetSpeed(category);
        // SpeedLess ranks an unset speed above any set one, so unset in a and 60 in b gives 60.
        // When both are unset, a's unset speed is chosen and SetSpeed keeps the category absent.
        result.SetSpeed(category, SpeedLess(speedB, speedA) ? speedB : speedA);
    }
    return result;
}

VSpeeds MergeSpeedSets(const VSpeeds& a, const VSpeeds& b, const VSpeeds& c)
{
    // The nesting does not affect the result, since the lowest set speed wins in any order: 80,
    // unset and 60 give 60.
    return CombineSpeedSets(a, CombineSpeedSets(b, c));
}
