/*
 * Pins how a log file's bytes become wide text, by writing byte sequences to a temporary folder
 * and reading them back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "ostif/ReadFileText.h"

TEST(ReadFileText, DecodesUtf8UpToTheFirstNul)
{
    struct Case
    {
        std::string bytes;
        std::wstring text;
    };
    // The byte-order mark and CR LF stay in the text, and a stray FF byte turns into one U+FFFD
    // without swallowing the letters around it.
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF"
         "ab\r\n",
         L"\uFEFFab\r\n"},
        {std::string("a\0b", 3), L"a"},
        {"\xD0\xBF\xFF\xD1\x80 x \xF0\x9F\x98\x80", L"п\uFFFDр x \U0001F600"},
        {"", L""},
    };
    TempFolder folder;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        const auto path = folder.Write("file.log", c.bytes);
        EXPECT_EQ(ReadFileText(platform::ToWide(path)), c.text);
    }
}

TEST(ReadFileText, MissingFileGivesNothing)
{
    TempFolder folder;
    EXPECT_FALSE(TryReadFileText(platform::ToWide(folder.Path() / "none.log")).has_value());
    // An empty text alone does not tell a missing file from an empty one; only the empty optional
    // above does.
    EXPECT_EQ(ReadFileText(platform::ToWide(folder.Path() / "none.log")), L"");
}
