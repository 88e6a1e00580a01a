#pragma once

// The suite's container of named, typed values. Records are written into it field by field under keys of
// list name, record index and field name joined by dots (MakeIndexedKey), a list's length under the list
// name followed by ".recCount", and read back by key.
//
// Stored forms: the block form (the entries one after the other, little-endian tagged fields), which is
// the payload of a ride-file block (c4flib/VTagTreeBlock.h) and of a file of its own headed
// "MultiData000"; and HTML or separated-values dumps for people to read.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "baselib/time/VDateTime.h"
#include "baselib/types/VPicture.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/types/VWayCoord.h"

// The kinds of values; the numbers are those of the stored and dumped forms.
enum class VTagKind : std::int32_t
{
    None = 0, // a fresh value, or an entry read with an unknown field tag
    Double = 1,
    Int = 2, // also booleans, as 0 or 1
    String = 3,
    Speeds = 4,
    Time = 5,
    WayCoord = 6,
    Picture = 7,
};

// The name of a kind in the dumps ("double", "int64_t", ...); empty for None.
std::wstring TagKindName(VTagKind kind);

struct VTagValue
{
    // Alternatives in the order of VTagKind.
    using VData =
        std::variant<std::monostate, double, std::int64_t, std::wstring, VSpeeds, VDateTime, VWayCoord, VPicture>;
    VData data;

    VTagKind GetKind() const { return static_cast<VTagKind>(data.index()); }
};

enum class VTagDumpForm
{
    SeparatedValues = 1,
    HtmlTable = 2,
};

enum class VHtmlWrapping
{
    Fragment, // the table alone
    Page,     // with the page head and foot
};

class VTagTree
{
public:
    using VEntries = std::unordered_map<std::wstring, VTagValue>;

    bool Contains(const std::wstring& key) const;
    // The value, or an empty value of kind None.
    const VTagValue& Find(const std::wstring& key) const;
    std::size_t GetSize() const { return entries.size(); }
    const VEntries& GetEntries() const { return entries; }

    // The default when the key is missing or holds another kind.
    bool GetBool(const std::wstring& key, bool defaultValue) const;
    std::int64_t GetInt(const std::wstring& key, std::int64_t defaultValue) const;
    double GetDouble(const std::wstring& key, double defaultValue) const;
    std::wstring GetString(const std::wstring& key, const std::wstring& defaultValue) const;
    // A shared empty value when the key is missing or holds another kind.
    const VSpeeds& GetSpeeds(const std::wstring& key) const;
    const VDateTime& GetTime(const std::wstring& key) const;
    const VWayCoord& GetWayCoord(const std::wstring& key) const;
    const VPicture& GetPicture(const std::wstring& key) const;
    // The integer under "recCount"; 0 when missing or not an integer.
    std::int64_t GetRecordCount() const;

    // Each replaces any earlier value of the key.
    void SetDouble(const std::wstring& key, double value);
    void SetInt(const std::wstring& key, std::int64_t value);
    void SetBool(const std::wstring& key, bool value);
    void SetString(const std::wstring& key, const std::wstring& value);
    void SetSpeeds(const std::wstring& key, const VSpeeds& value);
    void SetTime(const std::wstring& key, const VDateTime& value);
    void SetWayCoord(const std::wstring& key, const VWayCoord& value);
    void SetPicture(const std::wstring& key, const VPicture& value);
    void SetRecordCount(std::int64_t count);
    void Clear() { entries.clear(); }

    // Copies the source's entries under "index.key" ("index" for an empty key); present keys keep their value.
    void AddRecord(std::uint64_t index, const VTagTree& source);
    // The entries whose key begins with "index.", without that beginning.
    VTagTree GetRecord(std::uint64_t index) const;
    // Records 0 .. count - 1 as GetRecord gives each, in one pass over the entries. The caller bounds count
    // (by GetSize, when every record holds an entry): one tree is made for each.
    std::vector<VTagTree> GetRecords(std::uint64_t count) const;

    // Block form. Entries without a value are left out: a key alone cannot be told from a key followed by
    // a text field.
    std::uint64_t GetStoredEntryCount() const;
    std::uint64_t GetBlockFormSize() const;
    // Writes the block form into bytes of exactly GetBlockFormSize(); returns the entries written.
    std::uint64_t WriteBlockForm(std::span<std::uint8_t> bytes) const;
    // Clears the tree and reads entryCount entries. False on a bad key field, a bad value field or a field
    // that runs past the bytes; what was read before stays. A repeated key keeps its last value.
    bool ReadBlockForm(std::span<const std::uint8_t> bytes, std::uint64_t entryCount);
    // The same reading, the same bytes accepted and refused, keeping only the entries whose key (in UTF-8, as
    // VTagEntryReader::GetKey gives it) the filter takes: the other keys get no wide text and no place in the tree.
    bool ReadBlockForm(std::span<const std::uint8_t> bytes, std::uint64_t entryCount,
                       const std::function<bool(std::string_view key)>& keep);

    // "MultiData000", the entry count and the block form, never compressed; all or nothing (ReplaceFile). False,
    // the file as it was, when it cannot be written, with the reason in refusal when given.
    bool SaveToFile(const std::wstring& fileName, std::wstring* refusal = nullptr) const;
    // False, the tree unchanged, when the file cannot be opened or read or is not headed "MultiData000"; false
    // after reading what it could when the entries are malformed; the reason in refusal when given ("Не удалось
    // прочитать файл …" for a file the system refuses to read).
    bool ReadFile(const std::wstring& fileName, std::wstring* refusal = nullptr);

    // The tree as UTF-8 text: an HTML table sorted by key, or separated values in the map's order. The
    // heading (the display name of the tree's parameter, empty for none) precedes the HTML table.
    std::string ToHtml(const std::wstring& title, const std::wstring& heading, VTagDumpForm form,
                       VHtmlWrapping wrapping) const;
    // ToHtml as a page, without a byte-order mark, with CR LF line ends; false, with the reason in refusal when
    // given, when the file is not written.
    bool SaveHtml(const std::wstring& fileName, const std::wstring& title, const std::wstring& heading,
                  VTagDumpForm form, std::wstring* refusal = nullptr) const;

private:
    template <typename T> const T* FindAs(const std::wstring& key) const;
    // The value of the key when it holds a T, otherwise the fallback.
    template <typename T> const T& FindOr(const std::wstring& key, const T& fallback) const;

    VEntries entries;
};

// "prefix.index.field"; the prefix with its dot left out when empty, the dot with the field when empty.
std::wstring MakeIndexedKey(const std::wstring& prefix, std::uint64_t index, const std::wstring& field);

// What callers report when a tree could not be loaded from a ride data file.
const std::wstring& MissingDataBlockText();
