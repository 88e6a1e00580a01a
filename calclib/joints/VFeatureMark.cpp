#include "calclib/joints/VFeatureMark.h"

#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagEntryReader.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/params/VAbsCoordData.h"

#include <algorithm>
#include <limits>
#include <set>
#include <type_traits>
#include <utility>

namespace
{
const std::wstring NOT_LOADED_TEXT = L"Загрузка не производилась";
const std::wstring MISSING_BLOCK_TEXT = L"Отсутствует блок данных в файле";
const std::wstring BAD_COUNT_TEXT = L"Некорректное число записей списка стыков: ";
constexpr std::string_view RecordCountKey = "recCount";

bool KeyLess(const VFeatureField& field, const std::string& key)
{
    return field.key < key;
}

VFeatureField::VValue Compact(VTagValue&& value)
{
    switch (value.GetKind())
    {
    case VTagKind::None:
        return std::monostate();
    case VTagKind::Double:
        return std::get<double>(value.data);
    case VTagKind::Int:
        return std::get<std::int64_t>(value.data);
    case VTagKind::String:
        return std::move(std::get<std::wstring>(value.data));
    default:
        return std::make_shared<const VTagValue>(std::move(value));
    }
}

// A value of the other kinds into the tree under its setter.
void SetShared(VTagTree& tree, const std::wstring& key, const VTagValue& value)
{
    switch (value.GetKind())
    {
    case VTagKind::Speeds:
        tree.SetSpeeds(key, std::get<VSpeeds>(value.data));
        break;
    case VTagKind::Time:
        tree.SetTime(key, std::get<VDateTime>(value.data));
        break;
    case VTagKind::WayCoord:
        tree.SetWayCoord(key, std::get<VWayCoord>(value.data));
        break;
    case VTagKind::Picture:
        tree.SetPicture(key, std::get<VPicture>(value.data));
        break;
    default:
        break;
    }
}

// The record of a key "number.rest", the number as std::to_string writes it (no sign, no leading zero) and below
// the limit; the rest is the record's own key. False for a key of no record below the limit.
bool RecordOfKey(const std::string& key, std::uint64_t limit, std::uint64_t& record, std::string& rest)
{
    const std::size_t dot = key.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 20 || (dot > 1 && key[0] == '0') ||
        !std::all_of(key.begin(), key.begin() + static_cast<std::ptrdiff_t>(dot),
                     [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    record = 0;
    for (std::size_t k = 0; k < dot; ++k)
    {
        const auto digit = static_cast<std::uint64_t>(key[k] - '0');
        if (record > (limit - digit) / 10 || record * 10 + digit >= limit)
            return false;
        record = record * 10 + digit;
    }
    rest = key.substr(dot + 1);
    return true;
}
} // namespace

const VFeatureField::VValue* VFeatureMark::Find(const std::wstring& key) const
{
    const std::string wanted = WStringToUtf8(key);
    const auto found = std::lower_bound(fields.begin(), fields.end(), wanted, KeyLess);
    return found != fields.end() && found->key == wanted ? &found->value : nullptr;
}

void VFeatureMark::Set(const std::wstring& key, VFeatureField::VValue value)
{
    std::string wanted = WStringToUtf8(key);
    const auto found = std::lower_bound(fields.begin(), fields.end(), wanted, KeyLess);
    if (found != fields.end() && found->key == wanted)
        found->value = std::move(value);
    else
        fields.insert(found, {std::move(wanted), std::move(value)});
}

std::int64_t VFeatureMark::GetInt(const std::wstring& key) const
{
    const VFeatureField::VValue* value = Find(key);
    const std::int64_t* held = value ? std::get_if<std::int64_t>(value) : nullptr;
    return held ? *held : 0;
}

double VFeatureMark::GetDouble(const std::wstring& key) const
{
    const VFeatureField::VValue* value = Find(key);
    const double* held = value ? std::get_if<double>(value) : nullptr;
    return held ? *held : 0.0;
}

std::wstring VFeatureMark::GetText(const std::wstring& key) const
{
    const VFeatureField::VValue* value = Find(key);
    const std::wstring* held = value ? std::get_if<std::wstring>(value) : nullptr;
    return held ? *held : std::wstring();
}

// A key without a value is left out, as the stored form leaves it out.
VTagTree VFeatureMark::ToTree() const
{
    VTagTree tree;
    for (const VFeatureField& field : fields)
    {
        const std::wstring key = Utf8ToWString(field.key);
        std::visit(
            [&](const auto& held)
            {
                using T = std::decay_t<decltype(held)>;
                if constexpr (std::is_same_v<T, double>)
                    tree.SetDouble(key, held);
                else if constexpr (std::is_same_v<T, std::int64_t>)
                    tree.SetInt(key, held);
                else if constexpr (std::is_same_v<T, std::wstring>)
                    tree.SetString(key, held);
                else if constexpr (std::is_same_v<T, std::shared_ptr<const VTagValue>>)
                    SetShared(tree, key, *held);
            },
            field.value);
    }
    return tree;
}

void VFeatureMark::TakeFields(std::vector<VFeatureField> read)
{
    // Stable, so that of one key's fields the last read stays last, and is the one kept.
    std::stable_sort(read.begin(), read.end(),
                     [](const VFeatureField& a, const VFeatureField& b) { return a.key < b.key; });
    fields.clear();
    fields.reserve(read.size());
    for (VFeatureField& field : read)
    {
        if (!fields.empty() && fields.back().key == field.key)
            fields.back().value = std::move(field.value);
        else
            fields.push_back(std::move(field));
    }
    fields.shrink_to_fit();
}

bool RaRailgapLess(const VFeatureMark& a, const VFeatureMark& b)
{
    return a.index < b.index;
}

void VFeatureMarkList::Unload()
{
    records.clear();
    loaded = false;
    message = NOT_LOADED_TEXT;
}

bool VFeatureMarkList::FromBlockForm(std::span<const std::uint8_t> bytes, std::uint64_t entryCount)
{
    // The fields of the records as they come, each with its record's number: memory grows with the entries that
    // are there, whatever numbers they bear.
    std::vector<std::pair<std::uint64_t, VFeatureField>> read;
    // The block's keys of no record, each once, and the record count as the last "recCount" gives it.
    std::set<std::string> others;
    std::int64_t count = 0;
    VTagEntryReader reader(bytes);
    std::string key;
    std::string rest;
    for (std::uint64_t i = 0; i < entryCount; ++i)
    {
        VTagValue value;
        if (!reader.GetKey(key) || !reader.GetValue(value))
        {
            message = MISSING_BLOCK_TEXT;
            return false;
        }
        if (std::uint64_t record = 0; RecordOfKey(key, std::numeric_limits<std::uint64_t>::max(), record, rest))
        {
            read.emplace_back(record, VFeatureField{rest, Compact(std::move(value))});
            continue;
        }
        if (key == RecordCountKey)
        {
            const std::int64_t* held = std::get_if<std::int64_t>(&value.data);
            count = held ? *held : 0;
        }
        others.insert(key);
    }
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::uint64_t, VFeatureMark>> marks;
    std::uint64_t keys = others.size();
    for (auto at = read.begin(); at != read.end();)
    {
        const auto end = std::find_if(at, read.end(), [at](const auto& field) { return field.first != at->first; });
        std::vector<VFeatureField> fields;
        fields.reserve(static_cast<std::size_t>(end - at));
        for (auto field = at; field != end; ++field)
            fields.push_back(std::move(field->second));
        marks.emplace_back(at->first, VFeatureMark());
        marks.back().second.TakeFields(std::move(fields));
        keys += marks.back().second.GetFieldCount();
        at = end;
    }
    read = {};
    // Every record stored holds at least its frame index among the keys: a count beyond them would make up
    // records (and take time and memory) that the block never had.
    if (count < 0 || static_cast<std::uint64_t>(count) > keys)
    {
        message = BAD_COUNT_TEXT + std::to_wstring(count);
        return false;
    }
    Unload();
    records.resize(static_cast<std::size_t>(count));
    for (auto& [record, mark] : marks)
        if (record < records.size())
            records[record] = std::move(mark);
    for (VFeatureMark& record : records)
        record.index = record.GetInt(L"index");
    loaded = !records.empty();
    message.clear();
    return true;
}

bool VFeatureMarkList::Load(VBaseDataFile& file)
{
    VDataBlock block;
    if (!block.LoadByType(file, BlockType, VPayloadUse::InPlace))
    {
        message = MISSING_BLOCK_TEXT;
        return false;
    }
    const bool read = LoadFromBuffer(block);
    // The block may be read in place, in a view of the file: nothing of it is used after this.
    file.UnmapBlockByType(static_cast<std::uint32_t>(BlockType));
    return read;
}

bool VFeatureMarkList::LoadFromBuffer(const VDataBlock& block)
{
    if (!block.IsLoaded() || block.GetData() == nullptr)
    {
        message = MISSING_BLOCK_TEXT;
        return false;
    }
    return FromBlockForm(std::span<const std::uint8_t>(block.GetData(), block.GetDataLength()), block.GetRecordCount());
}

bool VFeatureMarkList::Save(VBaseDataFile& file)
{
    VTagTree tree;
    for (std::size_t i = 0; i < records.size(); ++i)
    {
        // The frame index goes in with the other keys so that the record reads back as it was stored.
        VTagTree fields = records[i].ToTree();
        fields.SetInt(L"index", records[i].index);
        tree.AddRecord(i, fields);
    }
    tree.SetRecordCount(static_cast<std::int64_t>(records.size()));
    if (!VTagTreeBlock::SaveToDataFile(tree, file, BlockType))
    {
        message = MISSING_BLOCK_TEXT;
        return false;
    }
    message.clear();
    return true;
}

bool VFeatureMarkList::CopyFrom(const VFeatureMarkList& source, const VAbsCoordData& sourceCoords,
                                const VAbsCoordData& coords)
{
    // A copy of the source's records, so that a list copied onto itself still has them.
    const std::vector<VFeatureMark> taken = source.records;
    Unload();
    for (const VFeatureMark& record : taken)
    {
        if (record.index < 0 || coords.GetCount() == 0)
            continue;
        std::uint64_t index = static_cast<std::uint64_t>(record.index);
        if (!coords.MapIndex(index, sourceCoords))
            continue;
        records.push_back(record);
        records.back().index = static_cast<std::int64_t>(index);
    }
    loaded = true;
    message.clear();
    return true;
}
