/*
 * Packs rows of named text values into flat arrays and finds a value again by row number and name.
 * Adding only appends, so a row's or value's end is known from the start of what follows it.
 * Lookup turns the name into its index once, then compares integers within the row's range.
 */
#include "brenk/passport/VEkasuiKeptRows.h"

#include "baselib/strlib/Strings.h"

std::uint32_t VEkasuiKeptRows::NameIndex(const std::wstring& name, std::size_t place)
{
    // The rows of a file mostly have the same attributes: the name is looked for at its place in the row before first.
    const std::size_t before = rowStarts.size() >= 2 ? rowStarts[rowStarts.size() - 2] + place : fields.size();
    // Not so for the first row or a place past the previous row's end: with rows starting at 0 and
    // 3, place 3 gives 3, which is not below 3.
    if (before < rowStarts.back() && names[fields[before].name] == name)
        return fields[before].name;
    const auto [known, added] = indexes.try_emplace(name, static_cast<std::uint32_t>(names.size()));
    if (added)
    {
        names.push_back(name);
        // The name's text twice (by its index and in the index) and about what the index's node and bucket take.
        nameBytes += 2 * (sizeof(std::wstring) + (name.size() + 1) * sizeof(wchar_t)) + 8 * sizeof(void*);
    }
    return known->second;
}

template <class Fields> void VEkasuiKeptRows::AddRow(const Fields& row)
{
    // Pushed ahead of the fields, as NameIndex takes the last start for the previous row's end; a
    // row without attributes still counts.
    rowStarts.push_back(static_cast<std::uint32_t>(fields.size()));
    std::size_t place = 0;
    for (const auto& [name, value] : row)
    {
        fields.push_back({NameIndex(name, place++), static_cast<std::uint32_t>(values.size())});
        AppendAsUtf8(values, value);
    }
}

void VEkasuiKeptRows::Add(const VXmlRow& row)
{
    AddRow(row);
}

void VEkasuiKeptRows::Add(const std::vector<std::pair<std::wstring, std::wstring>>& attributes)
{
    AddRow(attributes);
}

std::optional<std::wstring> VEkasuiKeptRows::Attribute(std::size_t row, const std::wstring& name) const
{
    const auto known = indexes.find(name);
    if (row >= rowStarts.size() || known == indexes.end())
        return std::nullopt;
    const std::uint32_t index = known->second;
    const std::size_t end = row + 1 < rowStarts.size() ? rowStarts[row + 1] : fields.size();
    for (std::size_t i = rowStarts[row]; i < end; ++i)
        if (fields[i].name == index)
        {
            // The next field may be in the next row: values 12 and 7 begin at 0 and 2, the last
            // ending at 3.
            const std::size_t valueEnd = i + 1 < fields.size() ? fields[i + 1].begin : values.size();
            return Utf8ToWString(values.substr(fields[i].begin, valueEnd - fields[i].begin));
        }
    return std::nullopt;
}

void VEkasuiKeptRows::Shrink()
{
    fields.shrink_to_fit();
    rowStarts.shrink_to_fit();
    values.shrink_to_fit();
}

std::size_t VEkasuiKeptRows::Bytes() const
{
    return nameBytes + fields.size() * sizeof(VField) + rowStarts.size() * sizeof(std::uint32_t) + values.size();
}
