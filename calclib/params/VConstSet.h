#pragma once

// A set of distinct values fixed at compile time: sorted once by the compiler, then answered by binary
// search. Being constant-initialised it exists before any dynamic initialiser runs and may be read from
// any thread.

#include <algorithm>
#include <array>
#include <cstddef>

template <class T, std::size_t N> class VConstSet
{
public:
    // The list must hold exactly N values; a repeated value is a compile error.
    template <std::size_t M> consteval VConstSet(const T (&values)[M])
    {
        static_assert(M == N, "the set lists a different number of values than it declares");
        Fill(values);
    }
    // The members of a list kept elsewhere, so that the list is written once.
    consteval explicit VConstSet(const std::array<T, N>& values) { Fill(values.data()); }

    constexpr bool contains(T value) const { return std::binary_search(items.begin(), items.end(), value); }
    constexpr std::size_t size() const { return N; }
    constexpr auto begin() const { return items.begin(); }
    constexpr auto end() const { return items.end(); }

private:
    consteval void Fill(const T* values)
    {
        std::copy(values, values + N, items.begin());
        std::sort(items.begin(), items.end());
        if (std::adjacent_find(items.begin(), items.end()) != items.end())
            throw "VConstSet: repeated value";
    }

    std::array<T, N> items{};
};
