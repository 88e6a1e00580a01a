/*
 * Keeps the entries of a tag tree in one hash map and gives typed access to them by key. The typed
 * getters go through FindAs, which matches key and kind and never converts, and fall back to a
 * default or a shared empty value. Records are no structure of their own: they exist only as keys
 * beginning with a number and a dot, which AddRecord writes and GetRecord and GetRecords strip
 * again.
 */
#include "baselib/tagtree/VTagTree.h"

#include <algorithm>

namespace
{

constexpr const wchar_t* RecordCountKey = L"recCount";

std::wstring IndexPrefix(std::uint64_t index)
{
    // The dot belongs to the prefix: without it record 1 would also take the keys of record 10.
    return std::to_wstring(index) + L".";
}

} // namespace

std::wstring TagKindName(VTagKind kind)
{
    switch (kind)
    {
    case VTagKind::Double:
        return L"double";
    case VTagKind::Int:
        return L"int64_t";
    case VTagKind::String:
        return L"std::wstring";
    case VTagKind::Speeds:
        return L"VSpeeds";
    case VTagKind::Time:
        return L"VTime";
    case VTagKind::WayCoord:
        return L"VWayCoord";
    case VTagKind::Picture:
        return L"VPicture";
    case VTagKind::None:
        break;
    }
    return L"";
}

// Null for a missing key and for a value of another kind alike. An integer 5 asked for as a double
// is not found, so GetDouble returns its default.
template <typename T> const T* VTagTree::FindAs(const std::wstring& key) const
{
    auto found = entries.find(key);
    return found == entries.end() ? nullptr : std::get_if<T>(&found->second.data);
}

// May return the fallback itself by reference, so the fallback has to outlive the use of the
// result. The getters that return references pass statics; the others copy the result before
// returning.
template <typename T> const T& VTagTree::FindOr(const std::wstring& key, const T& fallback) const
{
    const T* value = FindAs<T>(key);
    return value ? *value : fallback;
}

bool VTagTree::Contains(const std::wstring& key) const
{
    return entries.contains(key);
}

const VTagValue& VTagTree::Find(const std::wstring& key) const
{
    static const VTagValue empty;
    auto found = entries.find(key);
    return found == entries.end() ? empty : found->second;
}

bool VTagTree::GetBool(const std::wstring& key, bool defaultValue) const
{
    const std::int64_t* value = FindAs<std::int64_t>(key);
    // Any integer other than 0 counts as true, not just the 1 that SetBool stores.
    return value ? *value != 0 : defaultValue;
}

std::int64_t VTagTree::GetInt(const std::wstring& key, std::int64_t defaultValue) const
{
    return FindOr(key, defaultValue);
}

double VTagTree::GetDouble(const std::wstring& key, double defaultValue) const
{
    return FindOr(key, defaultValue);
}

std::wstring VTagTree::GetString(const std::wstring& key, const std::wstring& defaultValue) const
{
    return FindOr(key, defaultValue);
}

const VSpeeds& VTagTree::GetSpeeds(const std::wstring& key) const
{
    static const VSpeeds empty;
    return FindOr(key, empty);
}

const VDateTime& VTagTree::GetTime(const std::wstring& key) const
{
    static const VDateTime empty;
    return FindOr(key, empty);
}

const VWayCoord& VTagTree::GetWayCoord(const std::wstring& key) const
{
    static const VWayCoord empty;
    return FindOr(key, empty);
}

const VPicture& VTagTree::GetPicture(const std::wstring& key) const
{
    static const VPicture empty;
    return FindOr(key, empty);
}

std::int64_t VTagTree::GetRecordCount() const
{
    return GetInt(RecordCountKey, 0);
}

void VTagTree::SetDouble(const std::wstring& key, double value)
{
    // Creates the entry when the key is new; the assignment also switches the kind, so a key that
    // held a text holds a double afterwards. The other setters work the same way.
    entries[key].data = value;
}

void VTagTree::SetInt(const std::wstring& key, std::int64_t value)
{
    entries[key].data = value;
}

void VTagTree::SetBool(const std::wstring& key, bool value)
{
    SetInt(key, value ? 1 : 0);
}

void VTagTree::SetString(const std::wstring& key, const std::wstring& value)
{
    entries[key].data = value;
}

void VTagTree::SetSpeeds(const std::wstring& key, const VSpeeds& value)
{
    entries[key].data = value;
}

void VTagTree::SetTime(const std::wstring& key, const VDateTime& value)
{
    entries[key].data = value;
}

void VTagTree::SetWayCoord(const std::wstring& key, const VWayCoord& value)
{
    entries[key].data = value;
}

void VTagTree::SetPicture(const std::wstring& key, const VPicture& value)
{
    entries[key].data = value;
}

void VTagTree::SetRecordCount(std::int64_t count)
{
    SetInt(RecordCountKey, count);
}

// Index 2 and key "name" give "2.name". The source must be another tree, since inserting into the
// map being walked can rehash it and invalidate the loop's iterators.
void VTagTree::AddRecord(std::uint64_t index, const VTagTree& source)
{
    const std::wstring prefix = std::to_wstring(index);
    for (const auto& [key, value] : source.entries)
        entries.try_emplace(key.empty() ? prefix : prefix + L"." + key, value);
}

VTagTree VTagTree::GetRecord(std::uint64_t index) const
{
    const std::wstring prefix = IndexPrefix(index);
    VTagTree record;
    // Walks the whole map for one record; GetRecords serves many records in a single walk. Only
    // the leading number goes, so "7.a.b" becomes "a.b" in record 7.
    for (const auto& [key, value] : entries)
        if (key.starts_with(prefix))
            record.entries.emplace(key.substr(prefix.size()), value);
    return record;
}

std::vector<VTagTree> VTagTree::GetRecords(std::uint64_t count) const
{
    std::vector<VTagTree> records(count);
    for (const auto& [key, value] : entries)
    {
        // The record's number as std::to_wstring writes it (no sign, no leading zero), then the dot.
        const std::size_t dot = key.find(L'.');
        // At most 20 digits, the length of the largest 64-bit number. "07.x" is passed over
        // because GetRecord(7) would not match it either, while "0.x" is accepted through dot ==
        // 1.
        const bool canonical = dot != std::wstring::npos && dot > 0 && dot <= 20 && (dot == 1 || key[0] != L'0') &&
                               std::all_of(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(dot),
                                           [](wchar_t c) { return c >= L'0' && c <= L'9'; });
        if (!canonical)
            continue;
        std::uint64_t index = 0;
        bool below = true;
        for (std::size_t k = 0; k < dot && below; ++k)
        {
            const auto digit = static_cast<std::uint64_t>(key[k] - L'0');
            // The division is tested first so that index * 10 + digit cannot overflow. With count
            // 12, "11.x" passes (1 <= 11 / 10, 11 < 12), "12.x" fails the second test and "25.x"
            // the first (2 > 7 / 10). When digit exceeds count the subtraction wraps, and the
            // second test refuses the number.
            below = index <= (count - digit) / 10 && index * 10 + digit < count;
            index = index * 10 + digit;
        }
        if (below)
            records[index].entries.emplace(key.substr(dot + 1), value);
    }
    return records;
}

// "list", 3 and "name" give "list.3.name". With an empty prefix the key is "3.name", the form
// GetRecord(3) looks for.
std::wstring MakeIndexedKey(const std::wstring& prefix, std::uint64_t index, const std::wstring& field)
{
    std::wstring key = prefix.empty() ? std::wstring() : prefix + L".";
    key += std::to_wstring(index);
    if (!field.empty())
        key += L"." + field;
    return key;
}

const std::wstring& MissingDataBlockText()
{
    static const std::wstring text = L"Отсутствует блок данных в файле";
    return text;
}
