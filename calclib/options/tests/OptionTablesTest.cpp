/*
 * Holds the four built-in option tables to fixed figures: how many options each has, how the
 * calculation and detection options split into yes/no, other-choice and free ones, and how the
 * text form begins. A default-built table is walked by index through the VOptionSet interface,
 * first for the rules common to the tables and then for its own numbers. The last test moves one
 * value off its default, sets the defaults twice and compares the result with a fresh set. An
 * option added to or removed from a table needs its figures changed here too.
 */
#include "calclib/options/VBuildReportOptions.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VExportOptions.h"

#include "baselib/strlib/WholeFiles.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// What a table holds, counted the way its description counts it.
struct TableFigures
{
    // yesNo, otherChoices and free split the options without overlap, so they add up to this
    // count: 33 + 11 + 48 = 92 for the calculation table and 107 + 25 + 12 = 144 for the detection
    // table.
    size_t options = 0;
    size_t yesNo = 0;
    // A part of yesNo, not a class beside it: with 33 yes/no options and 21 here, 12 start at Нет.
    size_t yesNoDefaultYes = 0;
    size_t otherChoices = 0;
    size_t free = 0;
    // Counted by kind and not by choices, so a folder option is counted a second time in one of
    // the three classes above.
    size_t folders = 0;
};

TableFigures CountTable(const VOptionSet& set)
{
    TableFigures figures;
    figures.options = set.GetVarCount();
    for (size_t i = 0; i < set.GetVarCount(); ++i)
    {
        const VOptionVar& var = set.GetVarAt(i);
        // The whole list is compared, order included: the same two words the other way round would
        // count under otherChoices.
        const bool yesNo = var.GetChoices() == std::vector<std::wstring>{L"Да", L"Нет"};
        figures.yesNo += yesNo;
        figures.yesNoDefaultYes += yesNo && var.GetDefault() == L"Да";
        figures.otherChoices += !yesNo && var.GetChoiceCount() > 0;
        figures.free += var.GetChoiceCount() == 0;
        figures.folders += var.GetKind() == VOptionKind::Folder;
    }
    return figures;
}

// The rules every table keeps: unique keys, defaults among their choices, current values at their defaults,
// and a section list of every section once, in the order the rows meet them.
void CheckTableRules(const VOptionSet& set)
{
    std::set<std::wstring> keys;
    std::vector<std::wstring> sections;
    for (size_t i = 0; i < set.GetVarCount(); ++i)
    {
        const VOptionVar& var = set.GetVarAt(i);
        SCOPED_TRACE(WStringToUtf8(var.GetKey()));
        EXPECT_TRUE(keys.insert(var.GetKey()).second) << "key twice";
        // Addresses are compared, not values: if two keys had one hash, the lookup could return
        // only one of the two options and the other would fail here.
        EXPECT_EQ(&var, &set.GetVarByHash(OptionHash(var.GetKey())));
        // Holds for a set as built; one that was changed or read from a file would fail here.
        EXPECT_EQ(var.GetDefault(), var.GetValue());
        if (var.GetChoiceCount() > 0)
        {
            EXPECT_LT(var.GetChoiceIndex(), var.GetChoiceCount()) << "default outside the choices";
        }
        // Only the last name is compared, so a section that comes back later is entered again:
        // rows of sections A, B, A give three entries and fail against a list that names each
        // section once. Rows of one section must therefore stand together.
        if (sections.empty() || sections.back() != var.GetSection())
            sections.push_back(var.GetSection());
    }
    EXPECT_EQ(sections, set.GetSections());
}

// Needs a text with at least count lines, each ended by CR LF; the line ends are left out of the
// result.
std::vector<std::string> FirstLines(const std::string& text, size_t count)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    while (lines.size() < count)
    {
        const size_t end = text.find("\r\n", begin);
        lines.push_back(text.substr(begin, end - begin));
        // Steps over both characters of the line end: in "ab\r\ncd" the end is found at 2 and the
        // next line begins at 4.
        begin = end + 2;
    }
    return lines;
}
} // namespace

TEST(CalcOptionsTable, HoldsItsNinetyTwoOptions)
{
    const VCalcOptions options;
    CheckTableRules(options);
    const TableFigures figures = CountTable(options);
    EXPECT_EQ(92u, figures.options);
    EXPECT_EQ(20u, options.GetSections().size());
    EXPECT_EQ(33u, figures.yesNo);
    EXPECT_EQ(21u, figures.yesNoDefaultYes);
    EXPECT_EQ(11u, figures.otherChoices);
    EXPECT_EQ(48u, figures.free);
    // These four are the exchange folders checked by key further down.
    EXPECT_EQ(4u, figures.folders);
    // The joint-step image source finds the servers of both sides.
    for (const auto* key : {L"LEFT_JOINT_SERVER_ADDRESS", L"LEFT_JOINT_SERVER_PORT", L"LEFT_JOINT_SHIFT_POSITIVE",
                            L"LEFT_JOINT_SHIFT_NEGATIVE", L"RIGHT_JOINT_SERVER_ADDRESS", L"RIGHT_JOINT_SERVER_PORT",
                            L"RIGHT_JOINT_SHIFT_POSITIVE", L"RIGHT_JOINT_SHIFT_NEGATIVE"})
        EXPECT_TRUE(options.HasVar(key)) << WStringToUtf8(key);
    // The exchange folders of Радиоавионика default to folders of the suite's data folder in the user's home.
    const fs::path data = fs::path(std::getenv("HOME")) / "Vornek3" / "ekasui" / "data";
    for (const auto& [key, name] :
         {std::pair{L"RA_ZAZ_XML_FOLDER", "zazor"}, std::pair{L"RA_SLEEPERS_XML_FOLDER", "sleepers"},
          std::pair{L"RA_BEACONS_XML_FOLDER", "beacons"}, std::pair{L"RA_EXPORT_ZAZPPR_FOLDER", "export"}})
    {
        SCOPED_TRACE(name);
        const VOptionVar& folder = options.GetVar(key);
        EXPECT_EQ(VOptionKind::Folder, folder.GetKind());
        // Compared as paths and not as text, so a doubled separator would make no difference.
        EXPECT_EQ(data / name, platform::ToPath(folder.GetDefault()));
    }
    // The titles write "c XML" with the Latin letter.
    EXPECT_NE(std::wstring::npos, options.GetVar(L"RA_ZAZ_XML_FOLDER").GetTitle().find(L"\x0063 XML"));
    const VOptionVar& diffWidth = options.GetVar(L"MAX_DIFF_WIDTH");
    // Stops the test on another count, because the choice at index 11 is read below.
    ASSERT_EQ(12u, diffWidth.GetChoiceCount());
    EXPECT_EQ(L"ЦДИ-436/р", diffWidth.GetChoice(0));
    EXPECT_EQ(L"10", diffWidth.GetChoice(11));
    // Keys are matched letter for letter when an option file is read, so values already stored
    // under this key depend on its exact spelling.
    EXPECT_TRUE(options.HasVar(L"JOINT_APR_COORD_PRORITY"));
}

TEST(DetectOptionsTable, HoldsItsHundredFortyFourOptions)
{
    const VDetectOptions options;
    CheckTableRules(options);
    const TableFigures figures = CountTable(options);
    EXPECT_EQ(144u, figures.options);
    EXPECT_EQ(11u, options.GetSections().size());
    EXPECT_EQ(107u, figures.yesNo);
    EXPECT_EQ(79u, figures.yesNoDefaultYes);
    EXPECT_EQ(25u, figures.otherChoices);
    EXPECT_EQ(12u, figures.free);
    EXPECT_EQ(0u, figures.folders);
    EXPECT_EQ(std::vector<std::wstring>({L"ЦДИ-436/р", L"ЦП-617"}), options.GetVar(L"INSTRUCTION").GetChoices());
}

TEST(DetectOptionsTable, SharesTheCoordinateOffsetsWithTheCalculationTable)
{
    const VCalcOptions calc;
    const VDetectOptions detect;
    // The tables hold separate options under the same two keys, so a new title or default in one
    // has to be repeated in the other.
    for (const auto* key : {L"RA_COORD_OFFSET_POSITIVE_SPEED", L"RA_COORD_OFFSET_NEGATIVE_SPEED"})
    {
        EXPECT_EQ(calc.GetVar(key).GetTitle(), detect.GetVar(key).GetTitle());
        EXPECT_EQ(calc.GetVar(key).GetDefault(), detect.GetVar(key).GetDefault());
    }
}

TEST(ReportAndExportTables, HoldTheirOptions)
{
    const VBuildReportOptions report;
    const VExportOptions exports;
    CheckTableRules(report);
    CheckTableRules(exports);
    EXPECT_EQ(6u, report.GetVarCount());
    EXPECT_EQ(std::vector<std::wstring>{L"Ведомости"}, report.GetSections());
    EXPECT_EQ(38u, exports.GetVarCount());
    EXPECT_EQ(std::vector<std::wstring>({L"Общие настройки", L"Экспорт отступлений, кривых и зазоров",
                                         L"Экспорт рубок и стыков", L"Экспорт отступлений", L"Экспорт балловой оценки",
                                         L"Экспорт бокового износа в кривых", L"Экспорт отступлений в РВ для АСУ ВОП",
                                         L"Экспорт в СДМИ"}),
              exports.GetSections());
    // Indices start at 0, so this is the 35th of the 38 options; a row inserted before it moves it
    // and fails the test.
    EXPECT_EQ(L"REALTIME_LOCAL_DIRECTORY", exports.GetVarAt(34).GetKey());
    EXPECT_EQ(VOptionKind::Folder, exports.GetVarAt(34).GetKind());
}

TEST(OptionFileText, BeginsWithTheFirstOptionOfEachTable)
{
    // An option takes two lines: a comment with section and title, followed by the choices in
    // brackets if it has any, and then the key with its value.
    EXPECT_EQ(FirstLines(VCalcOptions().GetText(VLineEnd::CrLf), 2),
              (std::vector<std::string>{"// План : минимальный угол поворота кривой (мин.)", "MIN_CURVE_ANGLE=30"}));
    EXPECT_EQ(
        FirstLines(VDetectOptions().GetText(VLineEnd::CrLf), 2),
        (std::vector<std::string>{"// Режимы расшифровки : Инструкция [ЦДИ-436/р;ЦП-617]", "INSTRUCTION=ЦДИ-436/р"}));
    const std::string calc = VCalcOptions().GetText(VLineEnd::CrLf);
    // The leading line end in the searched text shows that the comment starts a line of its own.
    EXPECT_NE(std::string::npos, calc.find("\r\n// План : азимутальная поправка [Да;Нет]\r\nUSE_CONVERGENCE=Нет\r\n"));
    const std::string detect = VDetectOptions().GetText(VLineEnd::CrLf);
    EXPECT_NE(std::string::npos, detect.find("\r\nVPS=\r\n"));
}

TEST(OptionFileText, ReportDefaultsMatchTheGoldenFile)
{
    const auto golden = ReadWholeFile(OPTIONS_TEST_DATA "/default.reportoptions");
    // Ends the test before the empty result of a failed read is dereferenced.
    ASSERT_TRUE(golden.has_value());
    EXPECT_EQ(*golden, VBuildReportOptions().GetText(VLineEnd::CrLf));
}

// An option table's defaults set again on a set that holds them already (the process's set put back to its
// defaults): the set then holds each option of its table once, at its default, and each section once, as a fresh set
// does; the option file of a ride written from it is no larger than a fresh set's.
template <typename Options> void CheckDefaultsSetAgain(const char* name)
{
    SCOPED_TRACE(name);
    const Options fresh;
    Options again;
    // One value away from its default: the first option that takes a changed text.
    bool changed = false;
    // Appending "1" would turn 30 into 301, while a choice such as Да would become Да1, which is
    // no choice; the search goes on until SetValue reports success, and then stops so that one
    // option alone differs.
    for (size_t i = 0; i < again.GetVarCount() && !changed; ++i)
        changed = again.GetVarAt(i).SetValue(again.GetVarAt(i).GetValue() + L"1");
    // Without a real difference the final comparison would pass even if SetDefaults did nothing. A
    // failed ASSERT leaves only this function, so the calling test still checks its remaining
    // tables.
    ASSERT_TRUE(changed);
    ASSERT_FALSE(fresh.GetText(VLineEnd::CrLf) == again.GetText(VLineEnd::CrLf));
    // The constructor has filled the table once already. If a call added rows without dropping the
    // old ones, the 92 calculation options would grow to 184 and then 276.
    again.SetDefaults();
    again.SetDefaults();
    EXPECT_EQ(fresh.GetVarCount(), again.GetVarCount());
    EXPECT_EQ(fresh.GetSections(), again.GetSections());
    EXPECT_TRUE(fresh.GetText(VLineEnd::CrLf) == again.GetText(VLineEnd::CrLf));
}

TEST(OptionTables, DefaultsSetAgainHoldEachOptionOnceAtItsDefault)
{
    CheckDefaultsSetAgain<VCalcOptions>("calc");
    CheckDefaultsSetAgain<VDetectOptions>("detect");
    CheckDefaultsSetAgain<VExportOptions>("export");
    CheckDefaultsSetAgain<VBuildReportOptions>("report");
}
