/*
 * Checks how an option variable keeps its text, its choices and its hashes, and how it converts
 * the text to numbers. Two builders supply the subjects: one option limited to a list of choices
 * and one that takes free text. The choice tests follow a value through setting, fallback to the
 * default and reset. The number tests pass text through a free option and expect either an exact
 * value or a std::runtime_error whose message begins with a fixed wording.
 */
#include "calclib/options/VOptionVar.h"

#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// The last argument lists the choices separated by semicolons, numbered from 0. The default text
// equals choice 0, so a fallback to the default can be told from choices 1 and 2.
VOptionVar MakeChoiceVar()
{
    return VOptionVar(VOptionKind::Text, L"SAVE_MODE", L"В пользовательскую папку", L"Ведомости",
                      L"Сохранять ведомости в ...",
                      L"В пользовательскую папку;В произвольную папку;Спрашивать при сохранении");
}

// Without a choice list SetValue has nothing to match against, so the given text replaces the
// default "30" as it stands, even when it is empty.
VOptionVar MakeFreeVar(const std::wstring& value)
{
    VOptionVar var(VOptionKind::Text, L"MIN_CURVE_ANGLE", L"30", L"План", L"минимальный угол (мин.)");
    var.SetValue(value);
    return var;
}
} // namespace

TEST(OptionHash, MatchesTheKnownValues)
{
    // The expected hashes are literals, not results of a second call: the other tests compare
    // OptionHash with itself and would still pass if the algorithm changed.
    EXPECT_EQ(0xcbf29ce484222325ull, OptionHash(L""));
    EXPECT_EQ(0xe71fa2190541574bull, OptionHash(L"abc"));
    EXPECT_EQ(0xf6f7a4369a808c3full, OptionHash(L"INSTRUCTION"));
    EXPECT_EQ(0x344eee1d88e06625ull, OptionHash(L"ЦП-617"));
}

TEST(OptionVar, ValueHashFollowsEveryChange)
{
    VOptionVar var = MakeChoiceVar();
    EXPECT_EQ(OptionHash(L"В пользовательскую папку"), var.GetValueHash());
    // Choices count from 0, so 2 selects the third one. The value hash has to change along with
    // the text, here and again on the reset.
    var.SetChoice(2);
    EXPECT_TRUE(var.ValueIs(L"Спрашивать при сохранении"));
    EXPECT_TRUE(var.ValueHashIs(OptionHash(L"Спрашивать при сохранении")));
    var.ResetToDefault();
    EXPECT_TRUE(var.ValueIs(L"В пользовательскую папку"));
    const VOptionVar copy = var;
    EXPECT_EQ(var.GetKeyHash(), copy.GetKeyHash());
    EXPECT_EQ(var.GetValueHash(), copy.GetValueHash());
}

TEST(OptionVar, TextOutsideTheChoicesGivesTheDefault)
{
    VOptionVar var = MakeChoiceVar();
    ASSERT_TRUE(var.SetValue(L"В произвольную папку"));
    EXPECT_EQ(1u, var.GetChoiceIndex());
    // Matching is exact: a different case, a leading space or an empty text is not a choice.
    for (const std::wstring text : {L"в произвольную папку", L" В произвольную папку", L""})
    {
        SCOPED_TRACE(WStringToUtf8(text));
        // Leaves the default first. Without this the second and third texts would start from the
        // default, and the check of the fallback would prove nothing.
        var.SetChoice(1);
        EXPECT_FALSE(var.SetValue(text));
        EXPECT_EQ(L"В пользовательскую папку", var.GetValue());
    }
}

TEST(OptionVar, FreeOptionTakesAnyText)
{
    VOptionVar var = MakeFreeVar(L"");
    EXPECT_EQ(L"", var.GetValue());
    // With no choices at all the index is still 0, so an index of 0 does not prove that a choice
    // exists.
    EXPECT_EQ(0u, var.GetChoiceIndex());
    EXPECT_TRUE(var.SetValue(L" 12,5 "));
    EXPECT_EQ(L" 12,5 ", var.GetValue());
}

TEST(OptionVar, ChoiceTextSplitsAtEverySeparator)
{
    // Adjacent separators produce an empty choice: "a;;b" gives "a", "" and "b" at the indexes 0
    // to 2, and index 3 throws.
    const VOptionVar var(VOptionKind::Text, L"K", L"a", L"s", L"t", L"a;;b");
    ASSERT_EQ(3u, var.GetChoiceCount());
    EXPECT_EQ(L"", var.GetChoice(1));
    EXPECT_EQ(L"b", var.GetChoice(2));
    EXPECT_THROW(var.GetChoice(3), std::out_of_range);
    // The default is not itself added to the choices: after two AddChoice calls the count is 2,
    // not 3. From then on "z" is refused and the value falls back to "x".
    VOptionVar chained(VOptionKind::Text, L"K", L"x", L"s", L"t");
    chained.AddChoice(L"x").AddChoice(L"y");
    EXPECT_EQ(2u, chained.GetChoiceCount());
    chained.SetValue(L"z");
    EXPECT_EQ(L"x", chained.GetValue());
    VOptionVar unlisted = MakeChoiceVar();
    EXPECT_THROW(unlisted.SetChoice(3), std::out_of_range);
}

TEST(OptionVar, YesAndNoAreExclusiveTests)
{
    // The third choice is neither yes nor no, so a false IsYes must not be read as a no.
    VOptionVar var(VOptionKind::Text, L"UPLOAD_PREVIEW", L"Да", L"s", L"t", L"Да;Нет;авто");
    EXPECT_TRUE(var.IsYes());
    EXPECT_FALSE(var.IsNo());
    var.SetValue(L"Нет");
    EXPECT_TRUE(var.IsNo());
    var.SetValue(L"авто");
    EXPECT_FALSE(var.IsYes());
    EXPECT_FALSE(var.IsNo());
}

TEST(OptionVar, ReadsWholeNumbers)
{
    struct Case
    {
        std::wstring text;
        double expected;
    };
    const std::vector<Case> cases = {
        {L"30", 30.0}, {L"-1.5", -1.5}, {L"+0.4", 0.4}, {L"1e3", 1000.0}, {L"5.", 5.0}, {L"inf", INFINITY},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.text));
        EXPECT_EQ(c.expected, MakeFreeVar(c.text).GetValue<double>());
    }
    // NaN is unequal even to itself, so it cannot stand in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(MakeFreeVar(L"nan").GetValue<double>()));
    EXPECT_EQ(-7, MakeFreeVar(L"-7").GetValue<std::int32_t>());
    // The largest 32-bit value, with an explicit plus sign; one more is refused in the next test.
    EXPECT_EQ(2147483647, MakeFreeVar(L"+2147483647").GetValue<std::int32_t>());
}

TEST(OptionVar, RefusesTextThatIsNoWholeNumber)
{
    // The whole text has to be a number: a decimal comma, a space on either side, a trailing
    // letter, a doubled sign and a digit outside ASCII are each refused.
    for (const std::wstring text : {L"", L"12,5", L" 12", L"12 ", L"1x", L"+-1", L"++1", L"٣"})
    {
        SCOPED_TRACE(WStringToUtf8(text));
        EXPECT_THROW(MakeFreeVar(text).GetValue<double>(), std::runtime_error);
    }
    // The first text is one above the 32-bit maximum. The other two would be read as a double but
    // are no integer notation.
    for (const std::wstring text : {L"2147483648", L"1.5", L"1e3"})
    {
        SCOPED_TRACE(WStringToUtf8(text));
        EXPECT_THROW(MakeFreeVar(text).GetValue<std::int32_t>(), std::runtime_error);
    }
    try
    {
        MakeFreeVar(L"12,5").GetValue<double>();
    }
    catch (const std::runtime_error& error)
    {
        const std::string text = error.what();
        // Position 0 means that the message starts with this text. GetValue names the option by
        // its title here, while GetFloat in the last test names it by its key.
        EXPECT_EQ(0u, text.find(WStringToString(L"Некорректное значение 12,5 параметра минимальный угол (мин.) ")))
            << text;
        EXPECT_NE(std::string::npos, text.find("VOptionVar.cpp:"));
    }
}

TEST(OptionVar, ReadsAFloatInTheClassicNotationOnly)
{
    // The three expected values are exact in binary, so they can be compared without a tolerance.
    EXPECT_EQ(1548.0f, MakeFreeVar(L"1548.0").GetFloat());
    EXPECT_EQ(-0.5f, MakeFreeVar(L"-0.5").GetFloat());
    EXPECT_EQ(2000.0f, MakeFreeVar(L"2e3").GetFloat());
    for (const std::wstring text : {L"1548,0", L"18e", L"18E", L"18e+", L"18-", L"", L"18 мм"})
    {
        SCOPED_TRACE(WStringToUtf8(text));
        try
        {
            MakeFreeVar(text).GetFloat();
            // Reached only when GetFloat returned, so a text that is wrongly accepted fails the
            // test instead of passing unnoticed.
            ADD_FAILURE() << "no error";
        }
        catch (const std::runtime_error& error)
        {
            // The key names the option, as in the option file.
            const std::string message = error.what();
            EXPECT_EQ(0u, message.find(WStringToString(L"Некорректное значение " + text + L" параметра MIN_CURVE_ANGLE ")))
                << message;
        }
    }
}
