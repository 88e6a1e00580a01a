/*
 * Checks how a developer setting gets its value from a settings file and how wide texts hash. Most
 * setting tests write a small file into a temporary folder and load it directly, without the
 * process-wide instances. One test goes through those instances and must point HOME at its folder
 * before they are first used.
 */
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/settings/HashWideStringFnv1a.h"

namespace
{
// These tags only tell the template instances apart; they can stay incomplete because Instance()
// and Mutable(), which would create a Tag object, are not called on them.
struct DeveloperModeTag;
struct CurveCardHeightTag;
struct RichIterationsTag;
struct ThresholdTag;

// Builds a new setting object on each call, so the text just written is what it loads; the
// fallback comes back when no line matches or the value does not parse.
template <class Tag, class T>
T ReadSetting(const TempFolder& temp, const char* key, T fallback, const std::string& text)
{
    const std::string path = temp.Write(".debug", text).string();
    return VDebugSetting<Tag, T>(key, fallback, path).GetValue();
}
} // namespace

TEST(DebugSetting, TheWholeLineMustMatchTheKey)
{
    TempFolder temp;
    struct Case
    {
        std::string file;
        bool expected;
    };
    // The fallback is true, so false proves that a line was matched and read as 0.
    // "DEVELOPER_MODE=yes" matches the form but holds no number, and a leading blank or "_X" after
    // the key prevents a match; all three keep true.
    const std::vector<Case> cases = {
        {"DEVELOPER_MODE = 1\n", true},
        {"DEVELOPER_MODE\t=\t1\n", true},
        {"DEVELOPER_MODE=0\n", false},
        {"DEVELOPER_MODE=\n", true},
        {"DEVELOPER_MODE =   \n", true},
        {" DEVELOPER_MODE=0\n", true},
        {"DEVELOPER_MODE_X=0\n", true},
        {"// comment\r\nDEVELOPER_MODE=0\r\n", false},
        {"DEVELOPER_MODE=0\nDEVELOPER_MODE=1\n", false},
        {"DEVELOPER_MODE=yes\n", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadSetting<DeveloperModeTag>(temp, "DEVELOPER_MODE", true, c.file), c.expected);
    }
}

TEST(DebugSetting, LinesAreMatchedAsTheRegularExpressionOfTheFormMatchesThem)
{
    TempFolder temp;
    const std::string key = "DEVELOPER_MODE";
    const std::regex form(key + R"((\t|\s){0,}=(\t|\s){0,}.+)", std::regex::ECMAScript);
    // "= \r 1" fits the form since the break lies in the white space before the value; "=1\r2"
    // does not, since "." takes no line break.
    const std::vector<std::string> lines = {
        "DEVELOPER_MODE=1", "DEVELOPER_MODE \t = \t 1", "DEVELOPER_MODE=", "DEVELOPER_MODE= \t",
        "DEVELOPER_MODE 1", "DEVELOPER_MODE==", "DEVELOPER_MODE= \r 1", "DEVELOPER_MODE=1\r2",
        "DEVELOPER_MODE=\v\f1", "DEVELOPER_MOD=1", "", "=1", "DEVELOPER_MODE\r=1",
    };
    for (const std::string& line : lines)
    {
        SCOPED_TRACE(line);
        const std::string path = temp.Write(".debug", line + "\n").string();
        EXPECT_EQ(FindDebugSettingLine(path, key).has_value(), std::regex_match(line, form));
    }
}

TEST(DebugSetting, AVeryLongLineIsReadWithoutExhaustingTheStack)
{
    TempFolder temp;
    const std::string path = temp.Write(".debug", "DEVELOPER_MODE=1" + std::string(1 << 20, ' ') + "\n").string();
    const std::optional<std::string> line = FindDebugSettingLine(path, "DEVELOPER_MODE");
    ASSERT_TRUE(line.has_value());
    // The fallback is false here, so true can only come from the file; the outer parentheses keep
    // the comma of the template arguments from splitting the macro's.
    EXPECT_TRUE((VDebugSetting<DeveloperModeTag, bool>("DEVELOPER_MODE", false, path).GetValue()));
}

TEST(DebugSetting, ValuesAreReadInTheClassicLocale)
{
    TempFolder temp;
    EXPECT_DOUBLE_EQ(ReadSetting<CurveCardHeightTag>(temp, "CURVE_CARD_HEIGHT", 600.0, "CURVE_CARD_HEIGHT=750.5"),
                     750.5);
    EXPECT_DOUBLE_EQ(ReadSetting<CurveCardHeightTag>(temp, "CURVE_CARD_HEIGHT", 600.0, "CURVE_CARD_HEIGHT=7,5"), 7.0);
    // Only the first "=" separates key from value, so the text read is "a=5", which starts with no
    // number, and 600 stays.
    EXPECT_DOUBLE_EQ(ReadSetting<CurveCardHeightTag>(temp, "CURVE_CARD_HEIGHT", 600.0, "CURVE_CARD_HEIGHT=a=5"), 600.0);
    EXPECT_EQ(ReadSetting<RichIterationsTag>(temp, "RICH_CALC_MAX_ITERATIONS", 30u, "RICH_CALC_MAX_ITERATIONS= 12"),
              12u);
    EXPECT_FLOAT_EQ(ReadSetting<ThresholdTag>(temp, "WRONG_LEVEL_SIDE_CURVE_THRESHOLD", 10.0f,
                                              "WRONG_LEVEL_SIDE_CURVE_THRESHOLD=2.5"),
                    2.5f);
    EXPECT_DOUBLE_EQ(
        (VDebugSetting<CurveCardHeightTag, double>("CURVE_CARD_HEIGHT", 600.0, (temp.Path() / "none").string())
             .GetValue()),
        600.0);
}

TEST(DebugSetting, InstancesReadTheirFilesInTheConfigFolderOnce)
{
    TempFolder temp;
    // Each instance fixes its path and loads its value in its constructor, so HOME has to be set
    // before the first Instance() call below.
    setenv("HOME", temp.Path().c_str(), 1);
    const std::filesystem::path config = temp.Path() / "Vornek3" / "config";
    std::filesystem::create_directories(config);
    // CONST_PARAM_ERROR stands in both files with different values, so 250 shows that it reads
    // .kespdebug.
    temp.Write("Vornek3/config/.debug", "DEVELOPER_MODE=1\nCSV_PRECISION=5\nCONST_PARAM_ERROR=7\n");
    temp.Write("Vornek3/config/.kespdebug", "CONST_PARAM_ERROR=250\n");

    EXPECT_TRUE(DEVELOPER_MODE::Instance().GetValue());
    EXPECT_EQ(DEVELOPER_MODE::Instance().GetKey(), "DEVELOPER_MODE");
    EXPECT_EQ(DEVELOPER_MODE::Instance().GetPath(), (config / ".debug").string());
    EXPECT_EQ(CSV_PRECISION::Instance().GetValue(), 5);
    EXPECT_EQ(CONST_PARAM_ERROR::Instance().GetValue(), 250);
    EXPECT_DOUBLE_EQ(CURVE_CARD_HEIGHT::Instance().GetValue(), 600.0);
    EXPECT_TRUE(ZIPPED_MULTIDATA::Instance().GetValue());

    // Read once: a later change of the file takes effect at the next start.
    temp.Write("Vornek3/config/.debug", "DEVELOPER_MODE=0\n");
    EXPECT_TRUE(DEVELOPER_MODE::Instance().GetValue());
    EXPECT_EQ(&DEVELOPER_MODE::Instance(), &DEVELOPER_MODE::Instance());
}

TEST(WideStringHash, HashesWholeUtf16Units)
{
    EXPECT_EQ(HashWideStringFnv1a(L""), 0xcbf29ce484222325ull);
    EXPECT_EQ(HashWideStringFnv1a(L"a"), 0xaf63dc4c8601ec8cull);

    // The octet-wise hash of the UTF-16LE bytes of "Я" (0x042F) differs from the unit-wise one.
    std::uint64_t octetWise = 0xcbf29ce484222325ull;
    for (const unsigned char byte : {0x2F, 0x04})
        octetWise = (octetWise ^ byte) * 0x100000001b3ull;
    const std::uint64_t unitWise = (0xcbf29ce484222325ull ^ 0x042Full) * 0x100000001b3ull;
    EXPECT_EQ(HashWideStringFnv1a(L"Я"), unitWise);
    EXPECT_NE(HashWideStringFnv1a(L"Я"), octetWise);

    // A character beyond the basic plane is two units.
    const std::uint64_t high = (0xcbf29ce484222325ull ^ 0xD83Dull) * 0x100000001b3ull;
    // 0x1F600 - 0x10000 = 0xF600; its upper bits 0x3D give 0xD83D and the low ten bits 0x200 give
    // 0xDE00, mixed in that order.
    EXPECT_EQ(HashWideStringFnv1a(L"\U0001F600"), (high ^ 0xDE00ull) * 0x100000001b3ull);
}
