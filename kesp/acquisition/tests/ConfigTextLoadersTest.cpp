/*
 * Checks the loaders that turn INI, JSON and XML text into one flat tree of path keys, the typed
 * reads from that tree, and the settings file object that loads and saves such a tree. A loader
 * empties the tree first, then leaves either the format name with the entries, or the format name
 * with an error message. The file tests carry this on to disk: a file that is missing counts as
 * empty text, while one that can't be read or parsed blocks a later save, so its content survives.
 */
#include "kesp/acquisition/ConfigTextLoaders.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VXmlMarkupCheck.h"
#include "baselib/strlib/tests/HostileXml.h"
#include "baselib/platform/WidePaths.h"
#include "kesp/acquisition/VFileConfig.h"

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace
{
using Entries = std::map<std::wstring, std::variant<std::wstring, std::int64_t>>;

// Every entry of the tree but the format name.
Entries EntriesOf(const VTagTree& tree)
{
    Entries entries;
    for (const auto& [key, value] : tree.GetEntries())
    {
        if (key == FormatImportedKey)
            continue;
        // Texts and integers stay different alternatives of the variant, so a count of 2 doesn't
        // compare equal to the text "2".
        if (const auto* text = std::get_if<std::wstring>(&value.data))
            entries[key] = *text;
        else if (const auto* number = std::get_if<std::int64_t>(&value.data))
            entries[key] = *number;
        else
            ADD_FAILURE() << "entry of another kind";
    }
    return entries;
}

using Loader = bool (*)(VTagTree&, const std::wstring&);
} // namespace

TEST(ConfigTextLoaders, TextsFlattenIntoPathKeys)
{
    struct Case
    {
        const char* name;
        Loader load;
        const wchar_t* format;
        std::wstring text;
        Entries expected;
    };
    // Values arrive trimmed and as text, even the JSON number 1; blank ones are left out. Repeated
    // items get #0, #1 and an integer count, whose key has a slash before <recCount> in JSON but
    // not in XML. A single item gets neither index nor count, so code reading a list must handle
    // both shapes. XML attributes are joined to their element by a dot, children by a slash.
    const std::vector<Case> cases = {
        {"ini of two lines",
         LoadIniText,
         L"ini",
         L"CompactMode=1\nMCHFilePath=/home/r/маршрут.mch\n",
         {{L"CompactMode", L"1"}, {L"MCHFilePath", L"/home/r/маршрут.mch"}}},
        {"ini section, blanks trimmed, blank value left out",
         LoadIniText,
         L"ini",
         L"[Базы]\nDatabase1 =  a;b;c;d  \nEmpty=   \n",
         {{L"Базы/Database1", L"a;b;c;d"}}},
        {"ini with a byte-order mark", LoadIniText, L"ini", L"\uFEFFSensor=10.0.0.5\n", {{L"Sensor", L"10.0.0.5"}}},
        {"ini keys with dots and slashes stay whole",
         LoadIniText,
         L"ini",
         L"a.b=1\ns/k=2\n",
         {{L"a.b", L"1"}, {L"s/k", L"2"}}},
        {"json array of two",
         LoadJsonText,
         L"json",
         LR"({"common":{"route":[{"siteid":" 17 "},{"siteid":"18"}],"regStatus":1}})",
         {{L"common/route#0/siteid", L"17"},
          {L"common/route#1/siteid", L"18"},
          {L"common/route/<recCount>", std::int64_t(2)},
          {L"common/regStatus", L"1"}}},
        {"json array of one adds nothing to the path",
         LoadJsonText,
         L"json",
         LR"({"common":{"route":[{"siteid":"17","upnom":""}]}})",
         {{L"common/route/siteid", L"17"}}},
        {"xml attribute and repeated children",
         LoadXmlText,
         L"xml",
         L"<?xml version=\"1.0\"?><a id=\" 7 \"><b>x</b><b> y </b><!-- примечание --><c>п<![CDATA[&р]]></c></a>",
         {{L"a.id", L"7"},
          {L"a/b#0", L"x"},
          {L"a/b#1", L"y"},
          {L"a/b<recCount>", std::int64_t(2)},
          {L"a/<xmlcomment>", L"примечание"},
          {L"a/c", L"п&р"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VTagTree tree;
        // An entry from before the load: the comparison below fails if the loader adds to the tree
        // instead of replacing its content.
        tree.SetString(L"stale", L"old");
        ASSERT_TRUE(c.load(tree, c.text));
        EXPECT_EQ(GetTextRef(tree, FormatImportedKey), c.format);
        EXPECT_EQ(EntriesOf(tree), c.expected);
    }
}

namespace
{
std::wstring Repeated(const std::wstring& text, int count)
{
    std::wstring all;
    for (int i = 0; i < count; ++i)
        all += text;
    return all;
}
} // namespace

// Both texts sit exactly on the limit of 64: the JSON object is one level and its 63 arrays are
// the rest, and the XML has 64 elements inside each other.
TEST(ConfigTextLoaders, NestingUpToTheLimitLoads)
{
    VTagTree tree;
    EXPECT_TRUE(LoadJsonText(tree, L"{\"a\":" + std::wstring(63, L'[') + L"\"x\"" + std::wstring(63, L']') + L"}"));
    EXPECT_TRUE(LoadXmlText(tree, Repeated(L"<a>", 64) + L"x" + Repeated(L"</a>", 64)));
}

TEST(ConfigTextLoaders, RejectedTextLeavesOnlyTheFormatAndTheMessage)
{
    struct Case
    {
        const char* name;
        Loader load;
        const wchar_t* format;
        std::wstring text;
        std::wstring messagePart;
    };
    const std::vector<Case> cases = {
        {"ini key twice in one section", LoadIniText, L"ini", L"[s]\nk=1\nk=2\n", L"(3)"},
        {"json cut short", LoadJsonText, L"json", LR"({"common":{"guid":"1")", L"(1)"},
        {"xml tags crossed", LoadXmlText, L"xml", L"<a>\n<b></a>", L"(2)"},
        {"xml empty", LoadXmlText, L"xml", L"", L""},
        // The reader recurses once a level: 30,000 levels ended the program.
        {"json nested 30,000 deep", LoadJsonText, L"json", std::wstring(30000, L'[') + std::wstring(30000, L']'),
         L"вложенность массивов и объектов глубже 64"},
        {"json nested 65 deep", LoadJsonText, L"json",
         L"{\"a\":" + std::wstring(64, L'[') + std::wstring(64, L']') + L"}",
         L"вложенность массивов и объектов глубже 64"},
        {"xml nested 65 deep", LoadXmlText, L"xml", Repeated(L"<a>", 65) + Repeated(L"</a>", 65),
         L"вложенность элементов глубже 64"},
        // Each reference doubles the one before: an attribute of 35 KB took half a minute and a gigabyte.
        {"xml entities in an attribute", LoadXmlText, L"xml",
         L"<!DOCTYPE r [<!ENTITY a 'aaaaaaaa'><!ENTITY b '&a;&a;&a;&a;'><!ENTITY c '&b;&b;&b;&b;'>]><r v='&c;&c;'/>",
         InternalSubsetFailure},
        {"xml entity reference of a DTD", LoadXmlText, L"xml",
         L"<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r><v>&e;</v><w>1</w></r>", InternalSubsetFailure},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VTagTree tree;
        tree.SetString(L"stale", L"old");
        EXPECT_FALSE(c.load(tree, c.text));
        // The two entries are the format name and the message, so the stale entry is gone and
        // nothing read before the error remains.
        EXPECT_EQ(tree.GetSize(), 2u);
        EXPECT_EQ(GetTextRef(tree, FormatImportedKey), c.format);
        EXPECT_NE(GetTextRef(tree, ErrorMessageKey).find(c.messagePart), std::wstring::npos)
            << GetTextRef(tree, ErrorMessageKey);
        // An empty messagePart would be found in an empty message too, so this check is what
        // demands that some reason is given.
        EXPECT_FALSE(GetTextRef(tree, ErrorMessageKey).empty());
    }
}

TEST(ConfigTextLoaders, TypedReadsTakeTextsOnly)
{
    VTagTree tree;
    tree.SetString(L"n", L"42");
    tree.SetString(L"b", L"1");
    tree.SetString(L"bad", L"x1");
    tree.SetInt(L"count", 3);

    std::int32_t number = 0;
    EXPECT_TRUE(ReadTextInt(tree, L"n", &number, -1));
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(ReadTextInt(tree, L"count", &number, -1)) << "an integer entry is not a text";
    // A failed read still writes the output: the 42 from the read before is replaced by the
    // default.
    EXPECT_EQ(number, -1);
    // The result tells whether a text entry exists, not whether it parsed, and the output pointer
    // may be null.
    EXPECT_TRUE(ReadTextInt(tree, L"bad", nullptr, 0)) << "found, though not a number";
    bool flag = false;
    EXPECT_TRUE(ReadTextBool(tree, L"b", &flag, false));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(ReadTextBool(tree, L"missing", &flag, false));
    EXPECT_FALSE(flag);
    std::wstring text = L"x";
    // Output and default are the same string here, so the function must not clear the output
    // before it has used the default.
    EXPECT_FALSE(ReadText(tree, L"missing", &text, text)) << "the default itself as output";
    EXPECT_EQ(text, L"x");
    EXPECT_TRUE(ReadText(tree, L"n", &text, L""));
    EXPECT_EQ(text, L"42");
    // An integer entry looks like a missing one to the text functions: empty here, and false from
    // HasText below.
    EXPECT_TRUE(GetTextRef(tree, L"count").empty());
    EXPECT_TRUE(HasText(tree, L"bad"));
    EXPECT_FALSE(HasText(tree, L"count"));
}

TEST(ConfigTextLoaders, ReadFileTextStopsAtZeroAndDecodesUtf8)
{
    TempFolder folder;
    // The zero is added as a separate character because inside the literal it would end the
    // string. The two bytes D0 BF decode to one letter, the lone FF becomes U+FFFD, the CR LF is
    // kept, and c=1 after the zero is dropped.
    const auto file = folder.Write("t.ini", std::string("a=\xD0\xBF\r\nb=\xFF\n") + '\0' + "c=1\n");
    EXPECT_EQ(ReadFileText(platform::ToWide(file)), L"a=п\r\nb=\uFFFD\n");
    // A missing file gives an empty text, while a file that exists but can't be read gives
    // nullopt; the settings object depends on that difference.
    EXPECT_EQ(ReadFileText(platform::ToWide(folder.Path() / "missing")), L"");
}

// A file the system refuses to read (a folder at its name refuses every read, as a damaged disk does part way) is no
// empty configuration: it is told, and a save of settings changed meanwhile refuses with the reason and keeps it.
TEST(VFileConfig, AFileThatCannotBeReadIsToldAndNeverOverwritten)
{
    TempFolder folder;
    const std::filesystem::path file = folder.Path() / ".realtime";
    // The inner folder makes the path unreadable as a file, and its survival at the end shows that
    // the refused save neither removed nor replaced what was there.
    std::filesystem::create_directories(file / "внутри");
    EXPECT_EQ(ReadFileText(platform::ToWide(file)), std::nullopt);
    VLogCapture log;
    VFileConfig config(platform::ToWide(file));
    const std::wstring told = L"Не удалось прочитать файл " + platform::ToWide(file);
    EXPECT_TRUE(log.Has(LogLevelError, told));
    config.tree.SetString(L"Maximized", L"1");
    std::wstring refusal;
    EXPECT_FALSE(config.Save(&refusal));
    EXPECT_NE(refusal, L"");
    EXPECT_TRUE(std::filesystem::is_directory(file / "внутри"));
}

TEST(VFileConfig, SaveWritesSortedKeysAndReadsBackTheSameEntries)
{
    TempFolder folder;
    const std::wstring path = platform::ToWide(folder.Path() / ".realtime");
    {
        VFileConfig config(path);
        // The single entry is the format name.
        EXPECT_EQ(config.tree.GetSize(), 1u) << "a missing file loads as an empty text";
        config.tree.SetString(L"b", L"2");
        config.tree.SetString(L"a", L"1");
        config.tree.SetString(L"C", L"3");
        config.tree.SetString(L"s/k", L"с разделом");
        config.tree.SetInt(L"n<recCount>", 2);
        ASSERT_TRUE(config.Save());
    }
    // Keys are sorted by character code, so the capital C comes before a. The integer entry is
    // written with an empty value, the slash key stays whole instead of becoming a section, and
    // the format name isn't written.
    EXPECT_EQ(ReadFileBytes(folder.Path() / ".realtime"),
              "\xEF\xBB\xBF"
              "C=3\r\na=1\r\nb=2\r\nn<recCount>=\r\ns/k=\xD1\x81 "
              "\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xB5\xD0\xBB\xD0\xBE\xD0\xBC\r\n")
        << "the suite's text writer ends its lines with CR LF";
    VFileConfig again(path);
    // The integer entry doesn't return, because its blank value is left out on loading.
    EXPECT_EQ(EntriesOf(again.tree), (Entries{{L"C", L"3"}, {L"a", L"1"}, {L"b", L"2"}, {L"s/k", L"с разделом"}}));
}

TEST(VFileConfig, RejectedFileIsLoggedAndNeverOverwritten)
{
    TempFolder folder;
    const std::string broken = "Maximized=0\nMaximized=1\n";
    const auto file = folder.Write(".realtime", broken);
    VLogCapture log;
    VFileConfig config(platform::ToWide(file));
    EXPECT_TRUE(log.HasStart(L"Ошибка импорта файла " + platform::ToWide(file) + L": ")) << "error line";
    EXPECT_EQ(log.Texts(LogLevelError).size(), 1u);
    // Changing the tree after the rejected load doesn't lift the refusal: the save below still
    // fails and the file keeps its bytes.
    config.tree.SetString(L"Maximized", L"1");
    EXPECT_FALSE(config.Save());
    EXPECT_EQ(ReadFileBytes(file), broken);

    VFileConfig empty(platform::ToWide(folder.Path() / "none"));
    // Removes even the format name that loading the missing file left, so the tree has no entry at
    // all.
    empty.tree.Clear();
    EXPECT_FALSE(empty.Save()) << "an empty tree writes nothing";
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "none"));
}

// A command packet comes as characters already: the documents in 8 bits are refused with their message or read.
TEST(ConfigTextLoaders, HostileXmlIsRefusedOrReadInOnePass)
{
    for (const VHostileXml& document : HostileXmlDocuments("r", "row"))
    {
        // FF FE is the byte-order mark of little-endian UTF-16; such a document can't go through
        // the UTF-8 conversion below.
        if (document.bytes.starts_with("\xFF\xFE"))
            continue;
        SCOPED_TRACE(document.name);
        VTagTree tree;
        // A document that names no failure must load; one that names a failure must be refused
        // with that text in its message.
        EXPECT_EQ(LoadXmlText(tree, Utf8ToWString(document.bytes)), document.failure.empty());
        if (!document.failure.empty())
        {
            EXPECT_NE(GetTextRef(tree, ErrorMessageKey).find(document.failure), std::wstring::npos);
        }
    }
}

// A packet held as characters reads as them, whatever encoding its declaration names.
TEST(ConfigTextLoaders, APacketOfCharactersIgnoresTheEncodingItsDeclarationNames)
{
    VTagTree tree;
    ASSERT_TRUE(LoadXmlText(tree, L"<?xml version='1.0' encoding='windows-1251'?><r><v>Путь</v></r>"));
    EXPECT_EQ(GetTextRef(tree, L"r/v"), L"Путь");
}
