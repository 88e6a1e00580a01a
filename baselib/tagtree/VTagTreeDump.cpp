// The HTML and separated-values dumps of a tag tree.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <sstream>
#include <vector>

#include "baselib/strlib/RussianCounts.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/tagtree/VTagTree.h"

namespace
{

constexpr const wchar_t* UndefinedValueText = L"Значение не определено";

enum class VEscaping
{
    Html,
    None,
};

std::wstring Escape(const std::wstring& text, VEscaping escaping)
{
    return escaping == VEscaping::None ? text : HtmlEscape(text);
}

std::wstring TimeText(const VDateTime& time)
{
    wchar_t text[64];
    std::swprintf(text, std::size(text), L"%04i-%02i-%02i %02i:%02i:%02i", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return text;
}

// Appends a piece of a text that is converted to UTF-8 whole, so that it gives the bytes of the piece converted
// alone. The conversion takes a high surrogate with the unit after it, paired or not: an unpaired one at the piece's
// end, the odd one of its last run of high surrogates, would take the next piece's first unit. Alone it converts to
// the replacement character, which it becomes here.
void AppendPiece(std::wstring& text, const std::wstring& piece)
{
    text += piece;
    const auto highRun = std::find_if_not(piece.rbegin(), piece.rend(),
                                          [](wchar_t c) { return static_cast<std::uint32_t>(c) - 0xD800 < 0x400; }) -
                         piece.rbegin();
    if (highRun % 2 == 1)
        text.back() = static_cast<wchar_t>(0xFFFD);
}

// The value of an entry as both dumps write it; texts are escaped only for HTML. Numbers as the classic locale
// writes them: a double in fixed notation with six decimals.
std::wstring ValueText(const VTagValue& value, VEscaping escaping)
{
    switch (value.GetKind())
    {
    case VTagKind::Double:
    {
        std::wostringstream text;
        text.imbue(std::locale::classic());
        text << std::fixed << std::setprecision(6) << std::get<double>(value.data);
        return text.str();
    }
    case VTagKind::Int:
        return std::to_wstring(std::get<std::int64_t>(value.data));
    case VTagKind::String:
        return Escape(std::get<std::wstring>(value.data), escaping);
    case VTagKind::Speeds:
        return std::get<VSpeeds>(value.data).ToLongText();
    case VTagKind::Time:
        return TimeText(std::get<VDateTime>(value.data));
    case VTagKind::WayCoord:
        return KmPosText(std::get<VWayCoord>(value.data));
    case VTagKind::Picture:
    {
        const VPicture& picture = std::get<VPicture>(value.data);
        std::wstring text;
        AppendPiece(text, Escape(picture.comment, escaping));
        return text + L"; " + ByteCountText(picture.data.size());
    }
    case VTagKind::None:
        break;
    }
    return UndefinedValueText;
}

// Whether every character of the key is one UTF-16 code unit of its own value: those below the surrogates.
bool IsBelowSurrogates(const std::wstring& key)
{
    return std::all_of(key.begin(), key.end(), [](wchar_t c) { return static_cast<std::uint32_t>(c) < 0xD800; });
}

using VEntry = VTagTree::VEntries::value_type;

// A key below the surrogates with its first eight code units, four to a word from the first unit down, a short key
// padded with zero units. Where two keys' words differ, they order the keys as the keys' units do; where they are the
// same, the keys are compared. The sort then reads the keys' own texts only among keys that begin alike.
struct VSortKey
{
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    const VEntry* entry = nullptr;

    explicit VSortKey(const VEntry& entry) : entry(&entry)
    {
        const std::wstring& key = entry.first;
        for (std::size_t i = 0; i < std::min<std::size_t>(key.size(), 8); ++i)
            (i < 4 ? first : second) |= static_cast<std::uint64_t>(key[i]) << (48 - 16 * (i % 4));
    }

    friend bool operator<(const VSortKey& a, const VSortKey& b)
    {
        if (a.first != b.first)
            return a.first < b.first;
        if (a.second != b.second)
            return a.second < b.second;
        return a.entry->first < b.entry->first;
    }
};

// Keys in the ordinal order of their UTF-16 code units. Keys below the surrogates (any text of the Latin and Cyrillic
// letters) compare as their code units do without being converted; other keys are converted to compare.
std::vector<const VEntry*> SortedEntries(const VTagTree::VEntries& entries)
{
    if (std::all_of(entries.begin(), entries.end(), [](const auto& entry) { return IsBelowSurrogates(entry.first); }))
    {
        std::vector<VSortKey> keys;
        keys.reserve(entries.size());
        for (const auto& entry : entries)
            keys.emplace_back(entry);
        std::sort(keys.begin(), keys.end());
        std::vector<const VEntry*> sorted;
        sorted.reserve(keys.size());
        for (const VSortKey& key : keys)
            sorted.push_back(key.entry);
        return sorted;
    }
    std::vector<std::pair<std::u16string, const VEntry*>> keyed;
    keyed.reserve(entries.size());
    for (const auto& entry : entries)
        keyed.emplace_back(WStringToUtf16(entry.first), &entry);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const VEntry*> sorted;
    sorted.reserve(keyed.size());
    for (const auto& [units, entry] : keyed)
        sorted.push_back(entry);
    return sorted;
}

void WriteHtmlTable(VTextFileWriter& writer, const VTagTree& tree, const std::wstring& title,
                    const std::wstring& heading, VHtmlWrapping wrapping)
{
    if (wrapping == VHtmlWrapping::Page)
        writer << HtmlPageHeader(title, L"", VHtmlCharset::Utf8);
    if (!heading.empty())
    {
        writer << L"<h3>" << heading << L"</h3>";
        writer.WriteLineEnds(1);
    }
    writer << L"<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>";
    writer.WriteLineEnds(2);
    // A row is made whole and written as one text: a cache of ten thousand rides has some 300,000 rows.
    const std::wstring kindCellOpen = HtmlTdOpen(L"left");
    std::wstring row;
    for (const auto* entry : SortedEntries(tree.GetEntries()))
    {
        const VTagValue& value = entry->second;
        row = L"<tr><th class=left>";
        AppendPiece(row, Escape(entry->first, VEscaping::Html));
        row += L"</th>\n";
        row += kindCellOpen;
        switch (value.GetKind())
        {
        case VTagKind::None:
            row += L"&mdash;</td><td>";
            break;
        case VTagKind::Picture:
            row += TagKindName(value.GetKind()) + L"</td><td class=left>";
            break;
        default:
            row += TagKindName(value.GetKind()) + L"</td><td>";
            break;
        }
        AppendPiece(row, ValueText(value, VEscaping::Html));
        row += L"</td></tr>\n";
        writer.WriteText(row);
    }
    writer << L"</table>";
    if (wrapping == VHtmlWrapping::Page)
        writer << HtmlPageFooter();
}

void WriteSeparatedValues(VTextFileWriter& writer, const VTagTree& tree)
{
    const std::wstring separator = GetListSeparator();
    writer << L"Тэг" << separator << L"Тип данных" << separator << L"Значение" << separator;
    writer.WriteLineEnds(1);
    for (const auto& [key, value] : tree.GetEntries())
    {
        writer << key << separator;
        if (value.GetKind() == VTagKind::None)
            writer << separator << separator;
        else
            writer << TagKindName(value.GetKind()) << separator;
        writer << ValueText(value, VEscaping::None);
        writer.WriteLineEnds(1);
    }
}

void WriteDump(VTextFileWriter& writer, const VTagTree& tree, const std::wstring& title, const std::wstring& heading,
               VTagDumpForm form, VHtmlWrapping wrapping)
{
    // A form number that is neither gives an empty text.
    if (form == VTagDumpForm::HtmlTable)
        WriteHtmlTable(writer, tree, title, heading, wrapping);
    else if (form == VTagDumpForm::SeparatedValues)
        WriteSeparatedValues(writer, tree);
}

} // namespace

std::string VTagTree::ToHtml(const std::wstring& title, const std::wstring& heading, VTagDumpForm form,
                             VHtmlWrapping wrapping) const
{
    VTextFileWriter writer(VWriterLocale::Classic);
    WriteDump(writer, *this, title, heading, form, wrapping);
    return writer.GetBuffer();
}

bool VTagTree::SaveHtml(const std::wstring& fileName, const std::wstring& title, const std::wstring& heading,
                        VTagDumpForm form, std::wstring* refusal) const
{
    VTextFileWriter writer(VWriterLocale::Classic);
    WriteDump(writer, *this, title, heading, form, VHtmlWrapping::Page);
    return writer.SaveToFile(fileName, VByteOrderMark::Omitted, refusal);
}
