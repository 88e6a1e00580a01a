/*
 * Converts key combination texts such as "CTRL+A" to VKeyCombination records and back, and looks
 * combinations up in a key set. Parsing splits the text at the plus signs, reads the last piece as
 * the key and, when there are two pieces, the first as the modifier.
 */
#include "grlib/drawing/VEvent.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>
#include <stdexcept>
#include <vector>

#include "baselib/strlib/VException.h"

namespace
{
// Keeps empty pieces, so the result has at least one element: "" gives one empty piece and "A+"
// gives "A" and "".
std::vector<std::wstring> SplitAtPlus(const std::wstring& text)
{
    std::vector<std::wstring> pieces(1);
    for (wchar_t c : text)
    {
        if (c == L'+')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

// A single character stands for its own code, a longer piece for a decimal number: "A" and "65"
// both give 65, but "5" gives 53.
std::int32_t KeyCode(const std::wstring& piece)
{
    if (piece.empty())
        throw std::out_of_range("key combination: empty key");
    if (piece.size() == 1)
        return static_cast<std::int32_t>(piece[0]);
    std::size_t used = 0;
    const int code = std::stoi(piece, &used);
    // std::stoi stops quietly at the first character it cannot use, so "12x" would otherwise pass
    // as 12.
    if (used != piece.size())
        throw std::invalid_argument("key combination: bad key code");
    return code;
}
} // namespace

VKeyCombination ParseKeyCombination(const std::wstring& text)
{
    const std::vector<std::wstring> pieces = SplitAtPlus(text);
    if (pieces.size() > 2)
        LOCATION_ERROR((boost::wformat(L"Ошибка разбора строки: %1%") % text).str());
    VKeyCombination result;
    result.key = KeyCode(pieces.back());
    if (pieces.size() == 2)
    {
        const std::wstring& modifier = pieces.front();
        result.alt = boost::iequals(modifier, L"alt");
        result.ctrl = boost::iequals(modifier, L"ctrl");
        result.shift = boost::iequals(modifier, L"shift");
    }
    return result;
}

std::wstring KeyCombinationToText(const VKeyCombination& combination)
{
    std::wstring text;
    if (combination.alt)
        text += L"ALT+";
    if (combination.ctrl)
        text += L"CTRL+";
    if (combination.shift)
        text += L"SHIFT+";
    text += static_cast<wchar_t>(combination.key & 0xFF);
    return text;
}

const VKeyCombination* FindKeyCombination(const VKeySet& keys, const VKeyCombination& combination)
{
    const auto found = keys.find(combination);
    // The set's ordering alone decides what find returns, so the modifiers are compared again
    // here.
    if (found == keys.end() || found->alt != combination.alt || found->ctrl != combination.ctrl ||
        found->shift != combination.shift)
        return nullptr;
    return &*found;
}
