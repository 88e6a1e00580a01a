#pragma once

// A count with the Russian noun it counts, in the form the number asks for: "1 проезд", "2 проезда", "5 проездов",
// "21 проезд", "11 проездов".

#include <cstdint>
#include <string>

// The forms of a noun after a number, in the case the text needs: after 1, 21, 101 … ("проезд"; "файле" after "в"),
// after 2–4, 22–24 … ("проезда"; "файлах") and after the others, 11–14 among them ("проездов"; "файлах").
struct VCountedNoun
{
    std::wstring one;
    std::wstring few;
    std::wstring many;
};

// The form of the noun that goes with the count.
std::wstring CountedForm(std::uint64_t count, const VCountedNoun& noun);
// The count and the noun in that form, "2 проезда".
std::wstring CountedText(std::uint64_t count, const VCountedNoun& noun);
// A size in bytes, "2 байта", "5 байт".
std::wstring ByteCountText(std::uint64_t count);
// The same after "из" or "до", "из 1 байта", "из 2 байт".
std::wstring ByteCountFromText(std::uint64_t count);
// The count with its sign and the noun in the form its magnitude asks for, "-2 кадра".
std::wstring SignedCountedText(std::int64_t count, const VCountedNoun& noun);
