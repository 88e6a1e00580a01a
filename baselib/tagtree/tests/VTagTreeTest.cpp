/*
 * Checks the tag tree from its typed setters and getters through the binary block form and the
 * file around it to the two text dumps, and then the HTML helpers. Expected blocks are built with
 * VBytes rather than by the tree, so an error made alike in writing and reading still shows. The
 * helpers at the top compare whole trees and take the row order out of a dump. Entries without a
 * value are made by reading a block with an unknown value tag.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <random>
#include <set>
#include <string_view>
#include <vector>

#include <sys/resource.h>

#include "baselib/folders/tests/SaveCutAtByte.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/HtmlPage.h"
#include "baselib/tagtree/VTagTree.h"
#include "baselib/tagtree/tests/TagBytes.h"

namespace
{

// One whole entry: a UTF-16 key, the value's tag, three 4-byte numbers, a UTF-8 text, a time and a
// byte string. The byte string must stay last, since the malformed-field test finds its parts by
// counting back from the end.
VBytes PictureEntry()
{
    VBytes b;
    b.Utf16(u"снимок").Add<std::uint32_t>(0xABECAE06).Add<std::int32_t>(7).Add<float>(12.5f).Add<std::int32_t>(2);
    b.Utf8("кадр").Time({2024, 5, 5, 17, 10, 20, 30, 400});
    b.Add<std::uint32_t>(0xABECAE05)
        .Add<std::uint32_t>(3)
        .Add<std::uint8_t>(1)
        .Add<std::uint8_t>(2)
        .Add<std::uint8_t>(3);
    return b;
}

// The keys of the tree's HTML table in the order of its rows.
std::vector<std::string> DumpedKeys(const VTagTree& tree)
{
    // With no heading and no page around it, the text is the table alone. Its column titles stand
    // in plain <th> cells, so the search for the class finds rows only.
    const std::string html = tree.ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment);
    std::vector<std::string> keys;
    for (std::size_t at = html.find("<th class=left>"); at != std::string::npos;
         at = html.find("<th class=left>", at + 1))
    {
        const std::size_t start = at + std::strlen("<th class=left>");
        // Keys are escaped in the table, so the first </th> after the start is the one that closes
        // the key. A key with markup characters would come back in its escaped form.
        keys.push_back(html.substr(start, html.find("</th>", start) - start));
    }
    return keys;
}

// The keys in the ordinal order of their UTF-16 code units, as UTF-8.
std::vector<std::string> InUtf16Order(const std::vector<std::wstring>& keys)
{
    std::vector<std::u16string> units;
    for (const std::wstring& key : keys)
        units.push_back(WStringToUtf16(key));
    // Compared as char16_t units, not as wide characters: where wchar_t has 32 bits, U+1F600 would
    // sort after U+FF01, while its first unit 0xD83D sorts before 0xFF01.
    std::sort(units.begin(), units.end());
    std::vector<std::string> sorted;
    for (const std::u16string& key : units)
        sorted.push_back(WStringToUtf8(Utf16ToWString(key)));
    return sorted;
}

// Compares the fields as memory, the milliseconds and the day of the week included. This needs a
// structure without padding, whose bytes could differ between equal times.
bool SameTime(const VDateTime& a, const VDateTime& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The kinds are compared first, so that each std::get below asks both values for the alternative
// they hold. Numbers are compared exactly, since a round trip must not change a bit of them.
bool SameValue(const VTagValue& a, const VTagValue& b)
{
    if (a.GetKind() != b.GetKind())
        return false;
    switch (a.GetKind())
    {
    case VTagKind::None:
        return true;
    case VTagKind::Double:
        return std::get<double>(a.data) == std::get<double>(b.data);
    case VTagKind::Int:
        return std::get<std::int64_t>(a.data) == std::get<std::int64_t>(b.data);
    case VTagKind::String:
        return std::get<std::wstring>(a.data) == std::get<std::wstring>(b.data);
    case VTagKind::Speeds:
        return std::get<VSpeeds>(a.data) == std::get<VSpeeds>(b.data);
    case VTagKind::Time:
        return SameTime(std::get<VDateTime>(a.data), std::get<VDateTime>(b.data));
    case VTagKind::WayCoord:
        return std::get<VWayCoord>(a.data) == std::get<VWayCoord>(b.data);
    case VTagKind::Picture:
        return std::get<VPicture>(a.data) == std::get<VPicture>(b.data);
    }
    // Reached only by a kind outside the cases above. The switch has no default, so a compiler can
    // warn when a new kind is not handled here.
    return false;
}

// Equal sizes and every key of one tree found in the other make the key sets equal. A failed
// ASSERT leaves this function only, and the calling test goes on.
void ExpectSameTrees(const VTagTree& a, const VTagTree& b)
{
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (const auto& [key, value] : a.GetEntries())
    {
        SCOPED_TRACE(WStringToUtf8(key));
        // Asked before Find, which gives a value of kind None for a missing key: that would pass
        // as equal to an entry without a value.
        ASSERT_TRUE(b.Contains(key));
        EXPECT_TRUE(SameValue(value, b.Find(key)));
    }
}

// The buffer has the size that the tree announces and starts as zeros, so bytes that the writer
// left untouched would show in a comparison.
std::vector<std::uint8_t> BlockForm(const VTagTree& tree)
{
    std::vector<std::uint8_t> bytes(tree.GetBlockFormSize());
    tree.WriteBlockForm(bytes);
    return bytes;
}

// Seven entries, one of each kind that can be stored. The picture is read from a block first,
// because reading replaces what the tree holds and would drop values set earlier.
VTagTree AllKinds()
{
    VTagTree tree;
    // EXPECT and not ASSERT: a failed ASSERT returns without a value, which a function that
    // returns a tree cannot do.
    EXPECT_TRUE(tree.ReadBlockForm(PictureEntry().bytes, 1));
    tree.SetDouble(L"d", -2.25);
    tree.SetInt(L"i", -1234567890123);
    tree.SetString(L"текст", L"значение <1>");
    tree.SetSpeeds(L"v", VSpeeds(120, 80));
    tree.SetTime(L"t", VDateTime(2023, 12, 31, 23, 59, 58, 999));
    tree.SetWayCoord(L"w", VWayCoord(712, 345.5f));
    return tree;
}

// GoogleTest makes a new fixture object for each test, so each test has a TempFolder object of its
// own.
class TagTreeFile : public testing::Test
{
protected:
    std::wstring Path(const char* name) const { return platform::ToWide(folder.Path() / name); }
    // Binary mode keeps line ends and zero bytes as they are stored. A file that cannot be opened
    // reads as an empty string, so a test that expects content fails on the comparison.
    std::string Read(const char* name) const
    {
        std::ifstream in(folder.Path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const char* name, const std::string& bytes) const { folder.Write(name, bytes); }

    TempFolder folder;
};

} // namespace

TEST(TagTree, GettersGiveDefaultsForMissingKeysAndOtherKinds)
{
    VTagTree tree;
    tree.SetDouble(L"x", 2.5);
    tree.SetBool(L"flag", true);
    // A getter does not convert between kinds: the double 2.5 under x is no integer, so the
    // default 7 comes back. A flag, however, is stored as an integer and reads as 1.
    EXPECT_EQ(tree.GetInt(L"x", 7), 7);
    EXPECT_EQ(tree.GetDouble(L"x", 0), 2.5);
    EXPECT_EQ(tree.GetInt(L"flag", 0), 1);
    EXPECT_TRUE(tree.GetBool(L"flag", false));
    EXPECT_EQ(tree.GetString(L"missing", L"нет"), L"нет");
    // Getters without a default argument give an empty value for another kind: no speeds, and a
    // picture whose index is -1.
    EXPECT_TRUE(tree.GetSpeeds(L"x").IsEmpty());
    EXPECT_EQ(tree.GetPicture(L"x").index, -1);
    EXPECT_EQ(tree.Find(L"missing").GetKind(), VTagKind::None);

    EXPECT_EQ(tree.GetRecordCount(), 0);
    // The count has to be an integer: a double 3 under the same key still means no records.
    // SetRecordCount then puts the integer in its place.
    tree.SetDouble(L"recCount", 3);
    EXPECT_EQ(tree.GetRecordCount(), 0);
    tree.SetRecordCount(3);
    EXPECT_EQ(tree.GetRecordCount(), 3);
    tree.SetString(L"x", L"текст"); // replaces the number
    EXPECT_EQ(tree.Find(L"x").GetKind(), VTagKind::String);
}

TEST(TagTree, RecordsUseIndexedKeys)
{
    // An empty prefix or an empty name is left out together with its dot.
    EXPECT_EQ(MakeIndexedKey(L"", 3, L"value"), L"3.value");
    EXPECT_EQ(MakeIndexedKey(L"curves", 12, L"radius"), L"curves.12.radius");
    EXPECT_EQ(MakeIndexedKey(L"curves", 12, L""), L"curves.12");

    VTagTree tree;
    tree.SetInt(L"1.km", 5);
    tree.SetInt(L"10.km", 50);
    tree.SetInt(L"1", 9);
    // Record 1 is made of the keys that begin with "1.", with that beginning taken off. "10.km"
    // begins with the digit but not with the dot, and "1" has no dot, so one entry is left.
    VTagTree record = tree.GetRecord(1);
    EXPECT_EQ(record.GetSize(), 1u);
    EXPECT_EQ(record.GetInt(L"km", 0), 5);

    VTagTree source;
    source.SetInt(L"km", 6);
    source.SetInt(L"m", 100);
    source.SetInt(L"", 1);
    // Adding a record fills gaps and replaces nothing: km stays 5 although the source has 6, m is
    // new, and the source's entry with the empty key does not change the 9 under "1".
    tree.AddRecord(1, source);
    EXPECT_EQ(tree.GetInt(L"1.km", 0), 5); // kept
    EXPECT_EQ(tree.GetInt(L"1.m", 0), 100);
    EXPECT_EQ(tree.GetInt(L"1", 0), 9);
}

// GetRecords must sort the keys into records just as GetRecord finds them by their beginning. Keys
// such as "01.km", "+2.km" and "3x.km" are spellings that a lenient number parser would take for
// an index. 18446744073709551616 is 2 to the 64th and would wrap to 0, putting a foreign km into
// record 0.
TEST(TagTree, RecordsReadInOnePassAreThoseReadOneByOne)
{
    VTagTree tree;
    for (const wchar_t* key :
         {L"0.km", L"1.km", L"1.", L"10.km", L"1", L"01.km", L"2.a.b", L"+2.km", L"-1.km", L".km", L"3x.km",
          L"99999999999999999999999.km", L"18446744073709551616.km", L"2.km", L"recCount"})
        tree.SetString(key, key);
    // The counts leave out all records, all but the first, record 10, and none; with 12 there are
    // also empty records between the filled ones.
    for (const std::uint64_t count : {0u, 1u, 3u, 12u})
    {
        SCOPED_TRACE(count);
        const std::vector<VTagTree> records = tree.GetRecords(count);
        ASSERT_EQ(records.size(), count);
        for (std::uint64_t i = 0; i < count; ++i)
        {
            const VTagTree one = tree.GetRecord(i);
            // With equal sizes, finding each entry of the single record in the other is enough to
            // show that neither has more.
            EXPECT_EQ(records[i].GetSize(), one.GetSize()) << i;
            for (const auto& [key, value] : one.GetEntries())
                EXPECT_EQ(records[i].GetString(key, L"missing"), std::get<std::wstring>(value.data)) << i;
        }
    }
    // Only the first dot ends the index; the rest of the key, dots included, is the name inside
    // the record.
    EXPECT_EQ(tree.GetRecords(3)[2].GetString(L"a.b", L""), L"2.a.b");
}

TEST(TagTreeBlockForm, MatchesTheStoredLayout)
{
    VTagTree tree;
    tree.SetInt(L"a", 5);
    VBytes expected;
    // An entry is a key field followed by a value field: 4 + 4 + 1 bytes for the key "a" and 4 + 8
    // for the integer, 21 in all.
    expected.Utf8("a").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(5);
    EXPECT_EQ(BlockForm(tree), expected.bytes);

    VTagTree speeds;
    speeds.SetSpeeds(L"s", VSpeeds(120, 80));
    VBytes packed;
    packed.Utf8("s").Add<std::uint32_t>(0xABECAE02).Add<std::uint32_t>(18);
    // The field has a fixed length of 18 words however few speeds are set: after 3, 0, 120 and 80
    // come fourteen zero words. The loop variable's type makes Add write two bytes for each.
    for (std::uint16_t word : {3, 0, 120, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        packed.Add(word);
    EXPECT_EQ(BlockForm(speeds), packed.bytes);

    VTagTree coord;
    coord.SetWayCoord(L"w", VWayCoord(12, 0.5f));
    // A second value under a key replaces the first with its kind, so nothing of the coordinate
    // may be left in the bytes.
    coord.SetDouble(L"w", 1.5);
    VBytes real;
    real.Utf8("w").Add<std::uint32_t>(0xABECAE11).Add<double>(1.5);
    EXPECT_EQ(BlockForm(coord), real.bytes);
}

TEST(TagTreeBlockForm, EveryKindRoundTrips)
{
    VTagTree tree = AllKinds();
    ASSERT_EQ(tree.GetPicture(L"снимок").data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(tree.GetPicture(L"снимок").comment, L"кадр");
    // The tag and three numbers take 16 bytes; the comment 8 for its tag and count and 8 for four
    // Cyrillic letters of two bytes; the time 20; the data 8 for tag and length and 3 for its
    // bytes: 63 together.
    EXPECT_EQ(tree.GetPicture(L"снимок").GetFieldSize(), 16u + 8 + 8 + 20 + 8 + 3);

    std::vector<std::uint8_t> bytes = BlockForm(tree);
    VTagTree restored;
    // Must be gone after the reading; if it stayed, the sizes of the two trees would differ.
    restored.SetInt(L"stale", 1);
    ASSERT_TRUE(restored.ReadBlockForm(bytes, tree.GetStoredEntryCount()));
    ExpectSameTrees(tree, restored);
}

// The block form is sized before it is written: texts on either side of the one-byte characters, and with a zero
// character inside, take the bytes that their conversion writes, as key and as value.
TEST(TagTreeBlockForm, TextsAreSizedAsTheyAreWritten)
{
    // The texts stand on the borders where the UTF-8 length changes: U+007F and U+0080, U+07FF and
    // U+0800, and one character of four bytes. "0.Peregon\x80" is ASCII up to its last character,
    // which catches a scan that stops early. The value -1 and the lone surrogate are no characters
    // at all.
    const std::wstring texts[] = {std::wstring(L"a\0b", 3),
                                  L"",
                                  L"0.FileName",
                                  L"\x7F",
                                  L"\x80",
                                  L"\xFF",
                                  L"0.Peregon\x80",
                                  L"Путь 1",
                                  std::wstring(1, static_cast<wchar_t>(-1)) + L"a",
                                  L"é",
                                  L"\u07FF\u0800",
                                  L"\uFFFF",
                                  L"\U0001F600",
                                  std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x"};
    for (const std::wstring& text : texts)
    {
        SCOPED_TRACE(WStringToUtf8(text));
        VTagTree tree;
        tree.SetString(text, text);
        const std::string utf8 = WStringToUtf8(text);
        // The same text is key and value, and each field has 8 bytes before its text: "a\0b" takes
        // 2 * (8 + 3) = 22 bytes.
        EXPECT_EQ(tree.GetBlockFormSize(), 2 * (8 + utf8.size()));
        std::vector<std::uint8_t> bytes;
        ASSERT_NO_THROW(bytes = BlockForm(tree));
        // An ASCII text is written in place, any other converted: both as the field of its conversion.
        EXPECT_EQ(bytes, VBytes().Utf8(utf8).Utf8(utf8).bytes);
        VTagTree restored;
        ASSERT_TRUE(restored.ReadBlockForm(bytes, 1));
        // Compared through the conversion and not with the text itself, because a text with a lone
        // surrogate does not come back as it was.
        EXPECT_EQ(restored.GetString(Utf8ToWString(utf8), L"-"), Utf8ToWString(utf8));
    }
}

// An unknown value tag costs its own four bytes and nothing more: the next key is read right after
// it. The reader cannot know the length of an unknown value, so this works only for a tag without
// a body, as here.
TEST(TagTreeBlockForm, UnknownValueTagGivesAnEntryWithoutValue)
{
    VBytes b;
    b.Utf8("odd").Add<std::uint32_t>(0x12345678);
    b.Utf8("n").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(4);
    VTagTree tree;
    ASSERT_TRUE(tree.ReadBlockForm(b.bytes, 2));
    EXPECT_EQ(tree.Find(L"odd").GetKind(), VTagKind::None);
    EXPECT_EQ(tree.GetInt(L"n", 0), 4);
    // An entry without a value is not written: it could not be read back.
    EXPECT_EQ(tree.GetStoredEntryCount(), 1u);
    // Only "n" is written: 9 bytes of key and 12 of value.
    EXPECT_EQ(BlockForm(tree).size(), 8u + 1 + 12);
}

// Each tail follows one good entry. The reading must report failure and still leave that entry in
// the tree, so a caller may find a tree partly filled after a false result.
TEST(TagTreeBlockForm, MalformedFieldsEndTheReadingAndKeepWhatWasRead)
{
    VBytes good;
    good.Utf8("n").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(4);
    struct Case
    {
        const char* name;
        VBytes tail;
    };
    std::vector<Case> cases;
    cases.push_back({"key with a wrong tag", VBytes().Add<std::uint32_t>(0xABECAE10).Add<std::uint32_t>(1)});
    cases.push_back({"key longer than the bytes", VBytes().Add<std::uint32_t>(0xABECAE13).Add<std::uint32_t>(99)});
    // 0x80000000 units are 2 to the 32nd bytes, which is 0 in 32-bit arithmetic; the field is
    // refused only if the length is counted in 64 bits.
    cases.push_back(
        {"utf-16 key longer than the bytes", VBytes().Add<std::uint32_t>(0xABECAE01).Add<std::uint32_t>(0x80000000)});
    cases.push_back({"truncated integer", VBytes().Utf8("x").Add<std::uint32_t>(0xABECAE10).Add<std::uint32_t>(1)});
    // The count alone is enough to refuse the field; no words have to follow it.
    cases.push_back({"speed count not 18", VBytes().Utf8("x").Add<std::uint32_t>(0xABECAE02).Add<std::uint32_t>(17)});
    cases.push_back({"missing value", VBytes().Utf8("x")});
    VBytes picture = PictureEntry();
    // The length word still says 3 while two bytes are left.
    picture.bytes.resize(picture.bytes.size() - 1);
    cases.push_back({"truncated picture data", picture});
    VBytes badInner = PictureEntry();
    // Counted back from the end: 3 bytes of data, 4 of length, 4 of tag. The index is that of the
    // tag's lowest byte, and 0x05 becomes 0xFA.
    badInner.bytes[badInner.bytes.size() - 3 - 8] ^= 0xFF; // the tag of the data field
    cases.push_back({"picture data with a wrong tag", badInner});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VBytes bytes = good;
        bytes.bytes.insert(bytes.bytes.end(), c.tail.bytes.begin(), c.tail.bytes.end());
        VTagTree tree;
        EXPECT_FALSE(tree.ReadBlockForm(bytes.bytes, 2));
        EXPECT_EQ(tree.GetSize(), 1u);
        EXPECT_EQ(tree.GetInt(L"n", 0), 4);
    }
    VTagTree tree;
    EXPECT_FALSE(tree.ReadBlockForm(good.bytes, 3)); // more entries counted than there are
}

// A filter may only leave entries out; it must not change how the others are read or which blocks
// are refused.
TEST(TagTreeBlockForm, FilteredReadingKeepsTheFilteredEntriesAsTheWholeReadingGivesThem)
{
    VBytes b;
    b.Utf8("keep.n").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(4);
    b.Utf8("other").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(5);
    // This key is stored as UTF-16 and the filter takes narrow text, so the entry is kept only if
    // the filter is shown the key converted to UTF-8.
    b.Utf16(u"keep.ключ").Utf8("текст");
    // A byte that is not valid UTF-8: the key must get the same converted form with the filter as
    // without it.
    b.Utf8("keep.\xFF").Add<std::uint32_t>(0xABECAE10).Add<std::int64_t>(6);
    b.Utf8("keep.n").Add<std::uint32_t>(0xABECAE11).Add<double>(1.5); // repeated: the last value counts
    const auto keep = [](std::string_view key) { return key.starts_with("keep."); };
    VTagTree whole;
    ASSERT_TRUE(whole.ReadBlockForm(b.bytes, 5));
    VTagTree kept;
    kept.SetInt(L"stale", 1);
    ASSERT_TRUE(kept.ReadBlockForm(b.bytes, 5, keep));
    // Four of the five entries pass the filter, but two of them share the key "keep.n", so three
    // are left.
    EXPECT_EQ(kept.GetSize(), 3u);
    for (const auto& [key, value] : whole.GetEntries())
    {
        SCOPED_TRACE(WStringToUtf8(key));
        if (key.starts_with(L"keep."))
        {
            EXPECT_EQ(kept.Find(key).GetKind(), value.GetKind());
            // The getters of the wrong kinds give the same default on both sides, so only the one
            // that fits the value's kind compares anything real.
            EXPECT_EQ(kept.GetInt(key, -1), whole.GetInt(key, -1));
            EXPECT_EQ(kept.GetDouble(key, -1), whole.GetDouble(key, -1));
            EXPECT_EQ(kept.GetString(key, L"-"), whole.GetString(key, L"-"));
        }
        else
            EXPECT_FALSE(kept.Contains(key));
    }
    // Refused as the whole reading refuses: a value cut short, or more entries counted than there are.
    VBytes cut = b;
    // Takes the last byte of the double 1.5, in an entry that the filter keeps.
    cut.bytes.resize(cut.bytes.size() - 1);
    EXPECT_FALSE(whole.ReadBlockForm(cut.bytes, 5));
    EXPECT_FALSE(kept.ReadBlockForm(cut.bytes, 5, keep));
    EXPECT_FALSE(kept.ReadBlockForm(b.bytes, 6, keep));
}

TEST_F(TagTreeFile, SavedFileReadsBack)
{
    VTagTree tree = AllKinds();
    ASSERT_TRUE(tree.SaveToFile(Path("tree.bin")));
    std::string bytes = Read("tree.bin");
    ASSERT_GE(bytes.size(), 16u);
    // The file is 12 characters of signature, a 32-bit entry count and then the block form, hence
    // the 16 bytes added below.
    EXPECT_EQ(bytes.substr(0, 12), "MultiData000");
    std::uint32_t count = 0;
    // Copied out, since the characters of a string need not be aligned for a 32-bit read.
    std::memcpy(&count, bytes.data() + 12, 4);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(bytes.size(), 16 + tree.GetBlockFormSize());

    VTagTree restored;
    ASSERT_TRUE(restored.ReadFile(Path("tree.bin")));
    ExpectSameTrees(tree, restored);
}

// A save builds the new file beside the old one and renames it over it: a reader that opened the old file meets it
// whole to its end, never a cut or mixed one, and a killed save's leftover is replaced.
TEST_F(TagTreeFile, ASaveReplacesTheFileWhole)
{
    VTagTree old;
    old.SetString(L"x", L"старое");
    ASSERT_TRUE(old.SaveToFile(Path("tree.bin")));
    const std::string oldBytes = Read("tree.bin");
    // A process id above the system's range (pid_max at most 4194304) belongs to no process that runs.
    const std::filesystem::path killed = TemporaryPathOf(folder.Path() / "tree.bin", 4194305);
    // Stands for what a process that died while saving leaves behind; the save below must remove
    // it though another process id is in its name.
    Write(killed.filename().c_str(), "MultiData000 of a killed save");
    // Opened before the save and read only after it. A rename gives the name to the new file,
    // while a stream already open stays on the old one.
    std::ifstream reading(folder.Path() / "tree.bin", std::ios::binary);
    ASSERT_TRUE(reading.is_open());

    const VTagTree tree = AllKinds();
    ASSERT_TRUE(tree.SaveToFile(Path("tree.bin")));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reading), std::istreambuf_iterator<char>()), oldBytes);
    VTagTree restored;
    ASSERT_TRUE(restored.ReadFile(Path("tree.bin")));
    ExpectSameTrees(tree, restored);
    EXPECT_FALSE(std::filesystem::exists(killed));
    // The temporary file of the save itself must be gone too, renamed to the final name.
    EXPECT_FALSE(std::filesystem::exists(TemporaryPathOf(folder.Path() / "tree.bin")));
}

TEST_F(TagTreeFile, EmptyTreeIsTheHeaderAlone)
{
    ASSERT_TRUE(VTagTree().SaveToFile(Path("empty.bin")));
    // The length is passed because the literal ends in zero characters: without it the string
    // would stop after the 12 of the signature.
    EXPECT_EQ(Read("empty.bin"), std::string("MultiData000\0\0\0\0", 16));
    VTagTree tree;
    tree.SetInt(L"x", 1);
    ASSERT_TRUE(tree.ReadFile(Path("empty.bin")));
    // An empty file is a valid one: reading it succeeds and removes the entry set before.
    EXPECT_EQ(tree.GetSize(), 0u);
}

TEST_F(TagTreeFile, ForeignOrShortFileIsNotRead)
{
    VTagTree tree;
    tree.SetInt(L"kept", 1);
    // Four ways to fail before any entry is read: another signature, fewer bytes than the
    // signature has, a count cut to one byte, and no file.
    Write("foreign.bin", std::string("MultiData001\0\0\0\0", 16));
    Write("short.bin", "MultiData0");
    Write("no-count.bin", "MultiData000\1");
    for (const char* name : {"foreign.bin", "short.bin", "no-count.bin", "missing.bin"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(tree.ReadFile(Path(name)));
        // The tree must be untouched when the header is refused, unlike a block that fails midway,
        // which leaves the entries read so far.
        EXPECT_EQ(tree.GetInt(L"kept", 0), 1);
    }
    // A missing folder is not created; the save reports failure.
    EXPECT_FALSE(tree.SaveToFile(Path("no-such-folder/tree.bin")));
}

// A save cut by a file-size limit, failed or killed there, leaves the earlier file whole under its name.
TEST_F(TagTreeFile, ASaveCutShortKeepsTheEarlierFileWhole)
{
    VTagTree earlier;
    earlier.SetString(L"оценка", L"прежняя");
    ASSERT_TRUE(earlier.SaveToFile(Path("Оценка ремонта.bin")));
    const std::string stored = Read("Оценка ремонта.bin");
    VTagTree later;
    // 500 entries of more than 50 bytes each, so that even the largest limit below falls inside
    // the file.
    for (int i = 0; i < 500; ++i)
        later.SetString(L"строка " + std::to_wstring(i), L"новое значение");
    for (const bool killed : {false, true})
        for (const rlim_t limit : std::vector<rlim_t>{1, 16, 4096})
        {
            SCOPED_TRACE(std::string(killed ? "killed" : "failed") + " at byte " + std::to_string(limit));
            // A run that the signal killed gives minus the signal's number; one whose save
            // returned with a failure gives 1.
            EXPECT_EQ(SaveCutAtByte(limit, killed, [&] { return later.SaveToFile(Path("Оценка ремонта.bin")); }),
                      killed ? -SIGXFSZ : 1);
            EXPECT_EQ(Read("Оценка ремонта.bin"), stored);
        }
    // The same save without a limit succeeds, so the failures above came from the limit and
    // nothing they left stands in the way.
    ASSERT_TRUE(later.SaveToFile(Path("Оценка ремонта.bin")));
    VTagTree restored;
    ASSERT_TRUE(restored.ReadFile(Path("Оценка ремонта.bin")));
    EXPECT_EQ(restored.GetSize(), 500u);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Оценка ремонта.bin.part"));
}

TEST(TagTreeDump, HtmlTableIsSortedAndEscaped)
{
    VTagTree tree;
    tree.SetString(L"b<key>", L"x<y");
    tree.SetDouble(L"a", 1.5);
    tree.SetWayCoord(L"c", VWayCoord(12, 345.6f));
    std::string html =
        tree.ToHtml(L"Дерево", L"Априорная информация", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment);
    // The fragment has the heading but not the title, which belongs to the page alone. The keys
    // were set as b, a, c and come out sorted, and 345.6 metres are rounded to 346.
    EXPECT_EQ(html, "<h3>Априорная информация</h3>\n"
                    "<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>\n\n"
                    "<tr><th class=left>a</th>\n<td class=\"left\">double</td><td>1.500000</td></tr>\n"
                    "<tr><th class=left>b&lt;key&gt;</th>\n<td class=\"left\">std::wstring</td><td>x&lt;y</td></tr>\n"
                    "<tr><th class=left>c</th>\n<td class=\"left\">VWayCoord</td><td>12 км 346 м</td></tr>\n"
                    "</table>");

    std::string page = tree.ToHtml(L"Дерево", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Page);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // page begins with the text.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
    EXPECT_NE(page.find("<title>Дерево</title>"), std::string::npos);
    // An empty heading leaves out the whole element, not just its text.
    EXPECT_EQ(page.find("<h3>"), std::string::npos);
    EXPECT_TRUE(page.ends_with("</table></body>\n</html>\n"));
}

// Each kind of value in both dumps, as the wide stream of the classic locale writes it: the HTML table is made a row
// at a time, and its bytes are those of the table written piece by piece.
TEST(TagTreeDump, EveryKindOfValueIsWrittenAsTheClassicStreamWritesIt)
{
    VPicture picture;
    picture.comment = L"снимок <1> & \"2\"";
    picture.data = {1, 2, 3};
    VBytes odd;
    odd.Utf8("h").Add<std::uint32_t>(0x1);
    VTagTree tree;
    // Gives the entry "h" without a value. It has to come before the setters, since reading a
    // block replaces the tree's contents.
    ASSERT_TRUE(tree.ReadBlockForm(odd.bytes, 1));
    tree.SetInt(L"a", INT64_MIN);
    // Six decimals round this to zero, but the sign stays: "-0.000000".
    tree.SetDouble(L"b", -0.0000004);
    tree.SetDouble(L"c", 1e20);
    tree.SetString(L"d", L"Перегон <А> & \"Б\"");
    tree.SetSpeeds(L"e", VSpeeds(120, 80, 60));
    // The milliseconds are not written, nor do they round the second up.
    tree.SetTime(L"f", VDateTime(2024, 2, 29, 23, 59, 59, 999));
    // 999.6 metres round to 1000 and are not carried into the kilometres.
    tree.SetWayCoord(L"g", VWayCoord(-3, 999.6f));
    tree.SetPicture(L"i", picture);
    tree.SetInt(L"j", 0);
    const std::string speeds = WStringToUtf8(VSpeeds(120, 80, 60).ToLongText());
    // The kind argument brings the cell borders with it, because they differ: a picture's value
    // cell has a class, and an entry without a value shows a dash as its kind.
    const auto row = [](const std::string& key, const std::string& kind, const std::string& value)
    { return "<tr><th class=left>" + key + "</th>\n<td class=\"left\">" + kind + value + "</td></tr>\n"; };
    EXPECT_EQ(tree.ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment),
              "<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>\n\n" +
                  row("a", "int64_t</td><td>", "-9223372036854775808") + row("b", "double</td><td>", "-0.000000") +
                  row("c", "double</td><td>", "100000000000000000000.000000") +
                  row("d", "std::wstring</td><td>", "Перегон &lt;А&gt; &amp; &quot;Б&quot;") +
                  row("e", "VSpeeds</td><td>", speeds) + row("f", "VTime</td><td>", "2024-02-29 23:59:59") +
                  row("g", "VWayCoord</td><td>", "-3 км 1000 м") +
                  row("h", "&mdash;</td><td>", "Значение не определено") +
                  row("i", "VPicture</td><td class=left>", "снимок &lt;1&gt; &amp; &quot;2&quot;; 3 байта") +
                  row("j", "int64_t</td><td>", "0") + "</table>");

    const std::string separated = tree.ToHtml(L"", L"", VTagDumpForm::SeparatedValues, VHtmlWrapping::Page);
    const std::string sep = WStringToUtf8(GetListSeparator());
    // Each line is searched for by itself, since this dump keeps the tree's own order and does not
    // sort. The leading line feed ties the key to the start of a line. An entry without a value
    // has three separators where others have two.
    for (const std::string& line :
         {"\na" + sep + "int64_t" + sep + "-9223372036854775808\n", "\nb" + sep + "double" + sep + "-0.000000\n",
          "\nc" + sep + "double" + sep + "100000000000000000000.000000\n",
          "\nd" + sep + "std::wstring" + sep + "Перегон <А> & \"Б\"\n", "\ne" + sep + "VSpeeds" + sep + speeds + "\n",
          "\nf" + sep + "VTime" + sep + "2024-02-29 23:59:59\n", "\ng" + sep + "VWayCoord" + sep + "-3 км 1000 м\n",
          "\nh" + sep + sep + sep + "Значение не определено\n",
          "\ni" + sep + "VPicture" + sep + "снимок <1> & \"2\"; 3 байта\n", "\nj" + sep + "int64_t" + sep + "0\n"})
        EXPECT_NE(separated.find(line), std::string::npos) << line;
}

// The conversion to UTF-8 takes a high surrogate with the unit after it, paired or not: a key, a text or a
// picture's comment that ends in an unpaired one converts as it does alone, and the markup after it stays whole.
TEST(TagTreeDump, ATextEndingInAnUnpairedHighSurrogateLeavesTheMarkupAfterItWhole)
{
    const auto high = static_cast<wchar_t>(0xD83D);
    const auto low = static_cast<wchar_t>(0xDE00);
    const std::string sep = WStringToUtf8(GetListSeparator());
    // What matters is the run of high surrogates at the end. One or three leave the last without a
    // partner, and so does the single one after a full pair. Two are taken together by the
    // conversion, and a high with a low is an ordinary character, so these last two cases must
    // pass unchanged.
    for (const std::wstring& text : {std::wstring{L'a', high}, std::wstring{high, high, high},
                                     std::wstring{high, low, high}, std::wstring{high, high}, std::wstring{high, low}})
    {
        SCOPED_TRACE(WStringToUtf8(text));
        // The text converted with nothing after it is the measure for each place where the dump
        // puts it.
        const std::string alone = WStringToUtf8(text);
        VPicture picture;
        picture.comment = text;
        picture.data = {1, 2, 3};
        VTagTree values;
        values.SetString(L"s", text);
        values.SetPicture(L"p", picture);
        const std::string html = values.ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment);
        // Here "; " follows the text directly, and in the string's row below it is the "<" of the
        // closing tag: the character that a dangling surrogate would swallow.
        EXPECT_NE(html.find("<tr><th class=left>p</th>\n<td class=\"left\">VPicture</td><td class=left>" + alone +
                            "; 3 байта</td></tr>\n"),
                  std::string::npos)
            << html;
        EXPECT_NE(
            html.find("<tr><th class=left>s</th>\n<td class=\"left\">std::wstring</td><td>" + alone + "</td></tr>\n"),
            std::string::npos)
            << html;
        const std::string separated = values.ToHtml(L"", L"", VTagDumpForm::SeparatedValues, VHtmlWrapping::Page);
        EXPECT_NE(separated.find(sep + "VPicture" + sep + alone + "; 3 байта\n"), std::string::npos) << separated;
        VTagTree keys;
        keys.SetInt(text, 1);
        // The same for a key, where the closing </th> follows. The whole table is compared, so a
        // damaged tag anywhere in it would show.
        EXPECT_EQ(keys.ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Fragment),
                  "<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>\n\n"
                  "<tr><th class=left>" +
                      alone + "</th>\n<td class=\"left\">int64_t</td><td>1</td></tr>\n</table>");
    }
}

TEST(TagTreeDump, KeysAreInTheOrderOfTheirUtf16CodeUnits)
{
    const auto order = DumpedKeys;
    VTagTree plain;
    for (const wchar_t* key : {L"ключ", L"b", L"10.a", L"1.b", L"Я", L"a"})
        plain.SetInt(key, 1);
    // The dot (0x2E) comes before the digit 0 (0x30), so "1.b" stands before "10.a"; the capital Я
    // (U+042F) comes before the small к (U+043A).
    EXPECT_EQ(order(plain), (std::vector<std::string>{"1.b", "10.a", "a", "b", "Я", "ключ"}));
    // A character beyond the first 65536 is two code units that begin below U+E000: it comes before U+FF01.
    VTagTree beyond;
    // U+1F600 is above the surrogates, so this tree takes the branch of the sort that converts its
    // keys. By character number it would come last; by its first unit 0xD83D it comes before
    // 0xFF01.
    for (const wchar_t* key : {L"\uFF01", L"\U0001F600", L"a"})
        beyond.SetInt(key, 1);
    EXPECT_EQ(order(beyond), (std::vector<std::string>{"a", "\U0001F600", "\uFF01"}));
    // Keys that begin alike for eight units and more, keys that begin other keys, zero units inside and at the end.
    const std::vector<std::wstring> alike = {L"",
                                             L"a",
                                             std::wstring(L"a\0", 2),
                                             std::wstring(L"a\0b", 3),
                                             L"ab",
                                             L"abcdefg",
                                             L"abcdefgh",
                                             std::wstring(L"abcdefgh\0", 9),
                                             L"abcdefghi",
                                             L"abcdefgi",
                                             L"abcdefh",
                                             L"1.y",
                                             L"10.x",
                                             L"100.FileName",
                                             L"100.FileSize",
                                             L"100.CntZazStdLeft",
                                             L"100.CntZazStdRight",
                                             L"\u00FF",
                                             L"\u07FF",
                                             L"\uD7FF",
                                             L"Я"};
    VTagTree tree;
    for (const std::wstring& key : alike)
        tree.SetInt(key, 1);
    // No key here reaches the surrogates, so the sort works on packed words. "a" and "a\0" pack to
    // the same words because short keys are padded with zeros, and so do "abcdefgh" and
    // "abcdefghi", which share eight units; only the comparison of the full keys separates them.
    EXPECT_EQ(order(tree), InUtf16Order(alike));
}

// Random keys that share long beginnings, of units from the ASCII and Cyrillic letters to the last below the
// surrogates, zero units among them, and with one character beyond U+FFFF added, which the conversion sorts.
TEST(TagTreeDump, RandomKeysAreInTheOrderOfTheirUtf16CodeUnits)
{
    // None of these is a markup character, so the keys in the table are the same escaped or not
    // and can be compared directly.
    const wchar_t units[] = {L'\0', L'.', L'0', L'1', L'a', L'b', L'\x7F', L'\xFF', L'Я', L'я', L'\x7FF', L'\xD7FF'};
    // A fixed seed, and remainders instead of a distribution: the standard fixes the generator's
    // sequence but not that of the distributions, so a failing round comes back the same
    // everywhere.
    std::mt19937 random(102);
    for (int round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<std::wstring> keys;
        std::set<std::wstring> taken;
        for (int k = 0; k < 40; ++k)
        {
            // Most keys begin as an earlier key does, cut anywhere, and go on for up to a dozen units.
            std::wstring key;
            if (!keys.empty() && random() % 4 != 0)
            {
                const std::wstring& earlier = keys[random() % keys.size()];
                // The length runs from 0 to the whole key, so a new key may extend an earlier one
                // completely.
                key = earlier.substr(0, random() % (earlier.size() + 1));
            }
            for (std::uint32_t n = random() % 13; n > 0; --n)
                key += units[random() % std::size(units)];
            // Repeats are dropped, since the tree has one entry for a key while the expected list
            // would have two.
            if (taken.insert(key).second)
                keys.push_back(key);
        }
        VTagTree tree;
        for (const std::wstring& key : keys)
            tree.SetInt(key, 1);
        EXPECT_EQ(DumpedKeys(tree), InUtf16Order(keys));
        // One character above U+FFFF moves the whole tree to the converting branch, so the same
        // keys are checked on both paths. No other key has this character, so the new one cannot
        // be a repeat.
        keys.push_back(keys.front() + L"\U0001F600");
        tree.SetInt(keys.back(), 1);
        EXPECT_EQ(DumpedKeys(tree), InUtf16Order(keys));
    }
}

TEST(TagTreeDump, SeparatedValuesAreNotEscaped)
{
    VTagTree tree;
    tree.SetString(L"b<key>", L"x<y");
    VBytes odd;
    odd.Utf8("odd").Add<std::uint32_t>(0x1);
    VTagTree undefined;
    ASSERT_TRUE(undefined.ReadBlockForm(odd.bytes, 1));
    std::string sep = WStringToUtf8(GetListSeparator());
    // The heading line ends in a separator, while the lines of the entries do not.
    std::string head = "Тэг" + sep + "Тип данных" + sep + "Значение" + sep + "\n";
    // The page wrapping has no effect on this form: no HTML stands around the lines.
    EXPECT_EQ(tree.ToHtml(L"", L"", VTagDumpForm::SeparatedValues, VHtmlWrapping::Page),
              head + "b<key>" + sep + "std::wstring" + sep + "x<y\n");
    EXPECT_EQ(undefined.ToHtml(L"", L"", VTagDumpForm::SeparatedValues, VHtmlWrapping::Page),
              head + "odd" + sep + sep + sep + "Значение не определено\n");
    // Dump forms arrive as stored numbers; one that is neither table gives nothing.
    EXPECT_EQ(tree.ToHtml(L"", L"", static_cast<VTagDumpForm>(0), VHtmlWrapping::Page), "");
}

TEST_F(TagTreeFile, SavedHtmlHasCrLfAndNoByteOrderMark)
{
    VTagTree tree;
    tree.SetInt(L"n", 3);
    ASSERT_TRUE(tree.SaveHtml(Path("tree.html"), L"", L"", VTagDumpForm::HtmlTable));
    std::string bytes = Read("tree.html");
    EXPECT_EQ(bytes.rfind("<!DOCTYPE html>\r\n<head>\r\n", 0), 0u);
    EXPECT_NE(bytes.find("int64_t</td><td>3</td></tr>\r\n"), std::string::npos);
    // The file is the page with each line feed as CR LF, once: blank lines stay, no CR is doubled or lost.
    const std::string page = tree.ToHtml(L"", L"", VTagDumpForm::HtmlTable, VHtmlWrapping::Page);
    // Makes sure that the page has a blank line; without one the comparison below would say
    // nothing about line feeds in a row.
    ASSERT_NE(page.find("\n\n"), std::string::npos);
    std::string expected;
    for (const char ch : page)
        expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(bytes, expected);
}

TEST(HtmlPage, HeadFollowsItsArguments)
{
    std::wstring plain = HtmlPageHeader(L"", L"p { }\n", VHtmlCharset::Windows1251);
    // An empty title leaves out its element, and a style that is given takes the place of the
    // built-in one.
    EXPECT_EQ(plain, L"<!DOCTYPE html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                     L"charset=windows-1251\">\n\n<style>\np { }\n</style>\n</head>\n\n<body>\n");
    std::wstring styled = HtmlPageHeader(L"T", L"", VHtmlCharset::Utf8);
    // With an empty style the built-in rules are written; the test looks at their beginning and
    // their end only.
    EXPECT_NE(styled.find(L"charset=utf-8\">\n<title>T</title>\n\n<style>\nbody {"), std::wstring::npos);
    EXPECT_NE(styled.find(L"list-style-position: outside }\n</style>\n"), std::wstring::npos);
    // A span of 0 and an empty class each leave out their attribute.
    EXPECT_EQ(HtmlCellOpen(VHtmlCellKind::Data, 2, 0, L""), L"<td colspan=2>");
    EXPECT_EQ(HtmlCellOpen(VHtmlCellKind::Header, 0, 3, L"left"), L"<th class=\"left\" rowspan=3>");
}

TEST(HtmlPage, EscapeWritesTheFourMarkupCharactersAsReferences)
{
    // An ampersand is escaped even where it begins a reference, so "&amp;" becomes "&amp;amp;" and
    // escaping a text twice changes it. Single quotes stay, which matters for attributes written
    // in them.
    EXPECT_EQ(HtmlEscape(L"ПЧ <a href=\"x\">&amp;</a> 'q'"), L"ПЧ &lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt; 'q'");
    EXPECT_EQ(HtmlEscape(L""), L"");
}

TEST(HtmlPage, CellsAndTagsFollowThePageFormat)
{
    struct Case
    {
        std::wstring got;
        std::wstring expected;
    };
    // The cell helpers take their content as markup: "a<br>b" and "x & y" pass unchanged, so plain
    // text must be escaped before it is given to them. A span of 1 is written out, and only 0
    // omits it. Numbers are rounded to the decimals asked for, 2.7 with none giving 3, and have no
    // digit groups.
    const std::vector<Case> cases{
        {HtmlTdOpenSpan(1, 0, L""), L"<td colspan=1>"},
        {HtmlTdOpenSpan(0, 0, L"left"), L"<td class=\"left\">"},
        {HtmlThOpen(L"left"), L"<th class=\"left\">"},
        {HtmlThOpenSpan(2, 3, L"c"), L"<th class=\"c\" colspan=2 rowspan=3>"},
        {MakeHtmlCell(L"center", L"a<br>b"), L"<td class=\"center\">a<br>b</td>"},
        {MakeHtmlCell(L"", L""), L"<td></td>"},
        {HtmlTd(L"x & y"), L"<td>x & y</td>"},
        {HtmlTh(L"км"), L"<th>км</th>"},
        {HtmlTdNumber(L"", 3.14159, 2), L"<td>3.14</td>"},
        {HtmlTdNumber(L"", 2.7, 0), L"<td>3</td>"},
        {HtmlTdNumber(L"left", -0.125, 3), L"<td class=\"left\">-0.125</td>"},
        {HtmlTdNumber(L"", 1234567.5, 1), L"<td>1234567.5</td>"},
        {HtmlTdInteger(L"", -5), L"<td>-5</td>"},
        {HtmlTdInteger(L"", 1234567), L"<td>1234567</td>"},
        {HtmlEmptyCells(0), L""},
        {HtmlEmptyCells(2), L"<td>&nbsp;</td><td>&nbsp;</td>"},
        {HtmlStrongOpen(true) + L"7" + HtmlStrongClose(true), L"<strong>7</strong>"},
        {HtmlStrongOpen(false) + L"7" + HtmlStrongClose(false), L"7"},
        {HtmlTrOpen() + HtmlThClose() + HtmlTdClose() + HtmlTrClose(), L"<tr></th></td></tr>"},
        {HtmlUlOpen() + HtmlLiOpen() + HtmlNobrOpen() + HtmlNobrClose() + HtmlLiClose() + HtmlUlClose(),
         L"<ul><li><nobr></nobr></li></ul>"},
        {HtmlPageFooter(), L"</body>\n</html>\n"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        // The cases have no names, so a failure is told by the index.
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].expected);
    }
}

namespace
{
// Decimal comma and digit groups, as a Russian locale has them.
struct CommaPunct : std::numpunct<wchar_t>
{
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L' '; }
    // One character of value 3, not the digit: groups of three, the last size repeating for all
    // further digits.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(HtmlPage, NumbersKeepThePointWhateverTheProgramsLocale)
{
    // The locale takes over the facet and deletes it, so the new here needs no delete. The global
    // locale is taken by streams made afterwards; one that kept it would write "12 345,68".
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const std::wstring cell = HtmlTdNumber(L"", 12345.678, 2);
    // Put back before the check, so that the tests that follow in this process run under the
    // earlier locale whatever the result.
    std::locale::global(previous);
    EXPECT_EQ(cell, L"<td>12345.68</td>");
}
