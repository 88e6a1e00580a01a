#pragma once

// Coordinate ranges and intervals with open or closed ends.

#include <algorithm>
#include <compare>

// A coordinate range [begin, end), bounds kept in the order given.
struct VRange
{
    double begin = 0;
    double end = 0;

    constexpr VRange() = default;
    constexpr VRange(double begin, double end) : begin(begin), end(end) {}

    constexpr double Middle() const { return (begin + end) / 2; }
    constexpr bool Contains(double x) const { return begin <= x && x < end; }
    constexpr double Length() const { return end - begin; }
    constexpr bool IsValid() const { return end > begin; }
    constexpr bool IsZero() const { return begin == 0 && end == 0; }
    // The overlap; invalid when the ranges do not meet.
    constexpr VRange Intersection(const VRange& other) const
    {
        return VRange(std::max(begin, other.begin), std::min(end, other.end));
    }
    constexpr VRange Union(const VRange& other) const
    {
        return VRange(std::min(begin, other.begin), std::max(end, other.end));
    }

    friend constexpr bool operator==(const VRange& a, const VRange& b) = default;
};

namespace zel
{

// An interval with a closed or open flag for each end; bounds are doubles or indices.
template <typename T> struct interval
{
    T left{};
    bool leftClosed = true;
    T right{};
    bool rightClosed = true;

    constexpr interval() = default;
    // [left; right].
    constexpr interval(T left, T right) : left(left), right(right) {}
    constexpr interval(T left, T right, bool leftClosed, bool rightClosed)
        : left(left), leftClosed(leftClosed), right(right), rightClosed(rightClosed)
    {
    }

    constexpr bool contains(T x) const
    {
        return (x > left || (x == left && leftClosed)) && (x < right || (x == right && rightClosed));
    }
    constexpr bool empty() const { return right < left || (left == right && !(leftClosed && rightClosed)); }
    // Grows the interval to hold x; false when it already did. An empty interval becomes [x, x].
    constexpr bool Extend(T x)
    {
        if (empty())
        {
            *this = interval(x, x, true, true);
            return true;
        }
        if (contains(x))
            return false;
        left = std::min(left, x);
        right = std::max(right, x);
        return true;
    }

    friend constexpr bool operator==(const interval& a, const interval& b) = default;
};

} // namespace zel

// Equivalent when bounds and flags are equal; less when a ends at or before b begins; unordered when the
// two overlap; else greater.
template <typename T>
constexpr std::partial_ordering CompareIntervals(const zel::interval<T>& a, const zel::interval<T>& b)
{
    if (a == b)
        return std::partial_ordering::equivalent;
    if (a.right <= b.left)
        return std::partial_ordering::less;
    if (a.left < b.right)
        return std::partial_ordering::unordered;
    return std::partial_ordering::greater;
}
