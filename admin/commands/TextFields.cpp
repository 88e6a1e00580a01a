/*
 * Cuts a text line into fields and reads a field as a number. The splitters differ in what a
 * repeated separator means; ParseNumber then takes one field at a time and answers nothing instead
 * of throwing.
 */
#include "admin/commands/TextFields.h"

#include <charconv>
#include <cmath>
#include <cstdint>

std::vector<std::string> SplitFields(const std::string& line, const char* separators)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t stop = text.find_first_of(separators, start);
        // After the last separator stop is npos and the length too large; substr cuts it at the
        // end of the text. An empty line thus gives one empty field.
        fields.push_back(text.substr(start, stop - start));
        if (stop == std::string::npos)
            return fields;
        start = stop + 1;
    }
}

std::vector<std::string> SplitBlankFields(const std::string& line)
{
    std::vector<std::string> fields;
    const char* blanks = " \t\r";
    std::size_t start = line.find_first_not_of(blanks);
    while (start != std::string::npos)
    {
        const std::size_t stop = line.find_first_of(blanks, start);
        fields.push_back(line.substr(start, stop - start));
        // With stop at npos this search finds nothing either, which ends the loop.
        start = line.find_first_not_of(blanks, stop);
    }
    return fields;
}

template <class T> std::optional<T> ParseNumber(const std::string& field)
{
    const char* begin = field.data();
    const char* end = begin + field.size();
    // from_chars takes no plus sign; the files may write one, though not before a minus.
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin != end && *begin == '-')
            return std::nullopt;
    }
    T value{};
    const auto [stop, error] = std::from_chars(begin, end, value);
    // "12.5" as int stops at the point, before end; a lone "+" leaves an empty range, which
    // from_chars refuses.
    if (field.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    // from_chars accepts "inf" and "nan" without an error.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value))
            return std::nullopt;
    return value;
}

// The template's body is only in this source, so other sources can link to these three types
// alone.
template std::optional<int> ParseNumber<int>(const std::string&);
template std::optional<float> ParseNumber<float>(const std::string&);
template std::optional<double> ParseNumber<double>(const std::string&);
