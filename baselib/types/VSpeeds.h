#pragma once

// Speeds in km/h and the permitted speeds of a track section by train category.

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <utility>

// One speed in km/h; -1 means that no speed is given.
class VSpeed
{
public:
    constexpr VSpeed() = default;
    constexpr VSpeed(std::int32_t value) : value(value) {}

    constexpr bool IsSet() const { return value != -1; }
    constexpr std::int32_t GetValue() const { return value; }

    friend constexpr bool operator==(VSpeed a, VSpeed b) = default;

private:
    std::int32_t value = -1;
};

// The one unset value; lookups that find nothing return a reference to it.
inline constexpr VSpeed UnsetSpeed{-1};
inline constexpr VSpeed DefaultSpeed250{250};

bool SpeedDiffers(VSpeed a, VSpeed b);
// An unset speed loses against a set one in both directions, so it never wins a minimum or a maximum.
bool SpeedLess(VSpeed a, VSpeed b);
bool SpeedGreater(VSpeed a, VSpeed b);
// The speed is set and the limit is -1 or below the speed.
bool IsSpeedAbove(VSpeed speed, std::int32_t limit);
VSpeed MaxSpeed(VSpeed a, VSpeed b);
// Lowers a set speed by the amount, not below 0; false (and no change) for an unset speed.
bool ReduceSpeed(VSpeed& speed, std::int32_t amount);
// "-" for an unset speed, else the decimal number.
std::wstring SpeedToText(VSpeed speed);

// A band of speeds whose ends are each closed or open, compared in the speed order: an unset speed lies above every
// set one. A band with set bounds therefore never holds an unset speed, and the absent band (the default: -1 open at
// both ends) holds no speed at all.
struct VSpeedBand
{
    VSpeed lower;
    bool lowerClosed = false;
    VSpeed upper;
    bool upperClosed = false;

    constexpr VSpeedBand() = default;
    // The closed band [lower; upper].
    constexpr VSpeedBand(VSpeed lower, VSpeed upper) : lower(lower), lowerClosed(true), upper(upper), upperClosed(true)
    {
    }
    constexpr VSpeedBand(VSpeed lower, bool lowerClosed, VSpeed upper, bool upperClosed)
        : lower(lower), lowerClosed(lowerClosed), upper(upper), upperClosed(upperClosed)
    {
    }

    constexpr bool Contains(VSpeed speed) const
    {
        const auto below = [](VSpeed a, VSpeed b) { return a.IsSet() && (!b.IsSet() || a.GetValue() < b.GetValue()); };
        return ((lowerClosed && speed == lower) || below(lower, speed)) &&
               ((upperClosed && speed == upper) || below(speed, upper));
    }

    friend constexpr bool operator==(const VSpeedBand& a, const VSpeedBand& b) = default;
};

inline constexpr VSpeedBand AbsentSpeedBand{};

// Train category codes 0 to 13.
using VSpeedCategory = std::uint16_t;

inline constexpr VSpeedCategory PassengerCategory = 0;
inline constexpr VSpeedCategory FreightCategory = 1;
inline constexpr VSpeedCategory EmptyFreightCategory = 2;
inline constexpr VSpeedCategory AverageWeightCategory = 3;
inline constexpr VSpeedCategory FastFreight120Category = 11;
inline constexpr VSpeedCategory FastFreight140Category = 12;

// Every category in the order that category-wise operations walk them.
inline constexpr std::array<VSpeedCategory, 14> AllSpeedCategories{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
inline constexpr std::array<VSpeedCategory, 10> SpecialSpeedCategories{4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
inline constexpr std::array<VSpeedCategory, 8> HighSpeedCategories{4, 5, 6, 7, 8, 9, 10, 13};

// The category's name ("пасс", "груз", ...); empty for an unknown code.
std::wstring SpeedCategoryText(VSpeedCategory category);
// The category's bit in the packed form; 0 for an unknown code.
std::uint16_t CategoryMask(VSpeedCategory category);
// The code itself for 4 to 13, else 0.
VSpeedCategory CategoryFromCode(VSpeedCategory code);

// Which speed GetMainSpeed picks.
enum class VMainSpeedKind
{
    PassengerFreight, // the higher of the passenger and the freight speed
    AllCategories,    // the maximum over every category
};

// The present entries of a speed set as (category, speed) pairs in code order; a copy of the set, so it stays
// valid while the set changes.
class VSpeedEntries
{
public:
    using value_type = std::pair<VSpeedCategory, VSpeed>;

    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = VSpeedEntries::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = value_type;
        using pointer = void;

        iterator() = default;
        value_type operator*() const { return {category, (*values)[category]}; }
        iterator& operator++()
        {
            category = Next(present, category + 1);
            return *this;
        }
        iterator operator++(int)
        {
            iterator was = *this;
            ++*this;
            return was;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.category == b.category; }

    private:
        friend class VSpeedEntries;
        iterator(const std::array<VSpeed, 14>* values, std::uint16_t present, std::size_t category)
            : values(values), present(present), category(category)
        {
        }

        const std::array<VSpeed, 14>* values = nullptr;
        std::uint16_t present = 0;
        std::size_t category = 14;
    };
    using const_iterator = iterator;

    VSpeedEntries(const std::array<VSpeed, 14>& values, std::uint16_t present) : values(values), present(present) {}

    iterator begin() const { return iterator(&values, present, Next(present, 0)); }
    iterator end() const { return iterator(&values, present, values.size()); }
    std::size_t size() const { return static_cast<std::size_t>(std::popcount(present)); }
    bool empty() const { return present == 0; }

private:
    // The first present category from the one given, 14 when none.
    static std::size_t Next(std::uint16_t present, std::size_t from)
    {
        const unsigned rest = from < 14 ? static_cast<unsigned>(present) >> from : 0;
        return rest == 0 ? 14 : from + static_cast<std::size_t>(std::countr_zero(rest));
    }

    std::array<VSpeed, 14> values;
    std::uint16_t present;
};

// Speeds of a section by category, ordered by code. A category counts as set when it is present with a
// speed other than -1; a present entry holding -1 counts as unset everywhere. A small flat value: copying it
// allocates nothing.
class VSpeeds
{
public:
    // Words of the packed form as the ride-file blocks keep it: mask, 0 and up to 14 speeds.
    static constexpr std::size_t PackedWords = 18;

    VSpeeds() = default;
    // Every category gets the speed.
    explicit VSpeeds(VSpeed all);
    // Categories 0 and 1 (and 2), each only when set.
    VSpeeds(VSpeed passenger, VSpeed freight);
    VSpeeds(VSpeed passenger, VSpeed freight, VSpeed emptyFreight);
    // As above; a set passenger speed also gives categories 11 and 12 at most 120 and 140, a set high
    // speed goes to every high-speed category.
    VSpeeds(VSpeed passenger, VSpeed freight, VSpeed emptyFreight, VSpeed highSpeed);

    const VSpeed& GetSpeed(VSpeedCategory category) const;
    bool HasSpeed(VSpeedCategory category) const;
    // Any unset entry makes the maximum unset; unset for an empty set.
    VSpeed GetMaxSpeed() const;
    VSpeed GetMaxSpeedIn(std::span<const VSpeedCategory> categories) const;
    VSpeed GetPassFreightSpeed() const;
    VSpeed GetMainSpeed(VMainSpeedKind kind) const;
    bool HasPassFreightSpeed() const;
    bool HasSpecialCategory() const;
    bool HasFastFreight() const;
    bool IsEmpty() const { return present == 0; }
    VSpeedEntries GetEntries() const { return VSpeedEntries(values, present); }

    // A category present in one set only, or present in both with different values.
    static bool Differs(const VSpeeds& a, const VSpeeds& b);
    // Some category where a is set and b is unset or higher.
    static bool AnyLower(const VSpeeds& a, const VSpeeds& b);
    // b's speed in every category where both are set and b is lower.
    static VSpeeds LowerWhere(const VSpeeds& a, const VSpeeds& b);

    // An unset speed removes the category. Throws for a code above 13.
    void SetSpeed(VSpeedCategory category, VSpeed speed);
    void Erase(VSpeedCategory category);
    void Clear() { *this = VSpeeds(); }
    void ReduceAll(std::int32_t amount);
    void ReduceCategory(VSpeedCategory category, std::int32_t amount);
    bool LimitAll(VSpeed limit);
    bool LimitCategory(VSpeedCategory category, VSpeed limit);

    std::wstring ToText() const;
    std::wstring ToShortText() const;
    std::wstring ToLongText() const;

    // Packed form: mask of the set categories, 0, then one signed 16-bit speed per set category in code
    // order. Returns the number of words written (2 plus the set categories); throws when they do not fit.
    std::size_t Pack(std::span<std::uint16_t> words) const;
    // Empties the set and reads the packed form; returns the number of words read. Throws when the mask
    // names more speeds than the words hold.
    std::size_t Unpack(std::span<const std::uint16_t> words);

    friend bool operator==(const VSpeeds& a, const VSpeeds& b) = default;

private:
    std::wstring SpecialItemsText() const;
    bool IsPresent(VSpeedCategory category) const { return (present >> category & 1U) != 0; }
    // Makes the category present with the speed; throws for a code above 13.
    void Put(VSpeedCategory category, VSpeed speed);
    void Remove(VSpeedCategory category);

    // By category code; an absent category holds -1, so that equal sets compare equal member by member.
    std::array<VSpeed, 14> values{};
    // Bit c: category c is present.
    std::uint16_t present = 0;
};

// The lower speed of each category, an unset speed losing; a category unset in both stays absent.
VSpeeds CombineSpeedSets(const VSpeeds& a, const VSpeeds& b);
VSpeeds MergeSpeedSets(const VSpeeds& a, const VSpeeds& b, const VSpeeds& c);
