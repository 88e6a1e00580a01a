/*
 * Holds one option's text value together with its hash, and turns that text into choices, yes/no
 * answers and numbers on request. Changes of the value after construction by SetValue, SetChoice
 * and ResetToDefault go through AssignValue, which keeps value, hash and the process-wide change
 * count in step. Numbers are not cached: each GetValue or GetFloat call parses the text again and
 * raises an error when the whole text is not a number.
 */
#include "calclib/options/VOptionVar.h"

#include "baselib/settings/HashWideStringFnv1a.h"
#include "baselib/strlib/VException.h"

#include <boost/format.hpp>

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace
{
const wchar_t* const YesText = L"Да";
const wchar_t* const NoText = L"Нет";

// Empty parts are kept: "a;;b" gives three choices, the middle one empty, and an empty text gives
// one empty choice.
std::vector<std::wstring> SplitChoices(const std::wstring& text)
{
    std::vector<std::wstring> result;
    size_t begin = 0;
    for (;;)
    {
        const size_t end = text.find(L';', begin);
        result.push_back(text.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin));
        if (end == std::wstring::npos)
            return result;
        begin = end + 1;
    }
}

// The value text as plain ASCII for the number reader; empty when it holds any other character, which no number has.
std::string AsciiText(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    for (const wchar_t c : text)
    {
        // The test for c <= 0 also refuses an embedded zero and, where wchar_t is signed, negative
        // codes.
        if (c <= 0 || c > 0x7F)
            return std::string();
        result += static_cast<char>(c);
    }
    return result;
}

template <class T> bool ParseWholeNumber(const std::wstring& text, T& result)
{
    const std::string ascii = AsciiText(text);
    const char* first = ascii.data();
    const char* last = ascii.data() + ascii.size();
    // from_chars takes "-" but not "+"; a lone leading "+" is an allowed sign as well.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
    if (first == last)
        return false;
    const auto [end, error] = std::from_chars(first, last, result);
    // The end must be reached too: for an int, "12.5" stops at the point and is refused rather
    // than read as 12.
    return error == std::errc() && end == last;
}

template <class T> T ReadNumber(const std::wstring& value, const std::wstring& name)
{
    T result{};
    if (!ParseWholeNumber(value, result))
        LOCATION_ERROR(boost::str(boost::wformat(L"Некорректное значение %1% параметра %2%") % value % name));
    return result;
}
} // namespace

std::uint64_t OptionHash(const std::wstring& text)
{
    return HashWideStringFnv1a(text.c_str());
}

// Members are initialised in the order of their declaration, so value copies the default before it
// is moved away, and the key hash is taken from the member because the parameter is already moved
// from.
VOptionVar::VOptionVar(VOptionKind kind, std::wstring key, std::wstring defaultValue, std::wstring section,
                       std::wstring title)
    : kind(kind), key(std::move(key)), value(defaultValue), defaultValue(std::move(defaultValue)),
      section(std::move(section)), title(std::move(title)), keyHash(OptionHash(this->key)), valueHash(OptionHash(value))
{
}

VOptionVar::VOptionVar(VOptionKind kind, std::wstring key, std::wstring defaultValue, std::wstring section,
                       std::wstring title, const std::wstring& choices)
    : VOptionVar(kind, std::move(key), std::move(defaultValue), std::move(section), std::move(title))
{
    this->choices = SplitChoices(choices);
}

VOptionVar& VOptionVar::AddChoice(const std::wstring& choice)
{
    choices.push_back(choice);
    return *this;
}

const std::wstring& VOptionVar::GetChoice(size_t index) const
{
    return choices.at(index);
}

size_t VOptionVar::GetChoiceIndex() const
{
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i] == value)
            return i;
    return choices.size();
}

bool VOptionVar::SetValue(const std::wstring& text)
{
    bool accepted = choices.empty();
    for (const auto& choice : choices)
        accepted = accepted || choice == text;
    // The default is assigned without being looked up in the choices, and the change count moves
    // even when the text equals the old value.
    AssignValue(accepted ? text : defaultValue);
    return accepted;
}

void VOptionVar::SetChoice(size_t index)
{
    // A bad index throws before anything is assigned, so value and count stay as they were.
    AssignValue(choices.at(index));
}

void VOptionVar::ResetToDefault()
{
    unopened.clear();
    AssignValue(defaultValue);
}

void VOptionVar::KeepUnopened(const std::wstring& stored)
{
    unopened = stored;
    // The hash of the present value marks the moment: once SetValue brings a different value,
    // Unopened returns nullptr and a save writes the new value instead. An empty stored text drops
    // the kept one.
    unopenedValueHash = valueHash;
}

const std::wstring* VOptionVar::Unopened() const
{
    return !unopened.empty() && valueHash == unopenedValueHash ? &unopened : nullptr;
}

// Yes/no tests are the commonest option tests: the hashes of the two texts are computed once.
bool VOptionVar::IsYes() const
{
    static const std::uint64_t yesHash = OptionHash(YesText);
    return ValueHashIs(yesHash);
}

bool VOptionVar::IsNo() const
{
    static const std::uint64_t noHash = OptionHash(NoText);
    return ValueHashIs(noHash);
}

bool VOptionVar::ValueIs(const wchar_t* text) const
{
    return HashWideStringFnv1a(text) == valueHash;
}

void VOptionVar::AssignValue(std::wstring text)
{
    value = std::move(text);
    valueHash = OptionHash(value);
    // The count moves last, so that a reader that sees the new count does not keep the old value
    // under it.
    MarkOptionChange();
}

template <> double VOptionVar::GetValue<double>() const
{
    return ReadNumber<double>(value, title);
}

template <> std::int32_t VOptionVar::GetValue<std::int32_t>() const
{
    return ReadNumber<std::int32_t>(value, title);
}

float VOptionVar::GetFloat() const
{
    return ReadNumber<float>(value, key);
}
