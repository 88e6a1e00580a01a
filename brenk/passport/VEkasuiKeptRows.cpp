#include "brenk/passport/VEkasuiKeptRows.h"

#include <algorithm>

void VEkasuiKeptRows::Add(const VXmlRow& row)
{
    rowStarts.push_back(fields.size());
    for (const auto& [name, value] : row)
    {
        const auto known = std::find(names.begin(), names.end(), name);
        const auto index = static_cast<std::uint32_t>(known - names.begin());
        if (known == names.end())
            names.push_back(name);
        fields.push_back({index, static_cast<std::uint32_t>(value.size()), values.size()});
        values += value;
    }
}

std::optional<std::wstring> VEkasuiKeptRows::Attribute(std::size_t row, const std::wstring& name) const
{
    const auto known = std::find(names.begin(), names.end(), name);
    if (row >= rowStarts.size() || known == names.end())
        return std::nullopt;
    const auto index = static_cast<std::uint32_t>(known - names.begin());
    const std::size_t end = row + 1 < rowStarts.size() ? rowStarts[row + 1] : fields.size();
    for (std::size_t i = rowStarts[row]; i < end; ++i)
        if (fields[i].name == index)
            return values.substr(fields[i].begin, fields[i].length);
    return std::nullopt;
}
