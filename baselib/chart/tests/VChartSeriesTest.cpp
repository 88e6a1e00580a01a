/*
 * Checks that a series stores what it is given and fills in what is left out, and that kind texts
 * are parsed in any case or refused with an error quoting them. Construction and parsing are
 * separate calls, so the tests cover them apart.
 */
#include "baselib/chart/VChartSeries.h"
#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <vector>

TEST(VChartSeries, OnlyAQueryGivesAGreenSquareWithoutLegend)
{
    const VChartSeries series(L"select x, y from t");
    EXPECT_EQ(series.query, L"select x, y from t");
    EXPECT_EQ(series.kind, L"SQUARE");
    EXPECT_EQ(series.legend, L"");
    EXPECT_EQ(series.colour, 0x00FF00FFu);
    EXPECT_EQ(series.fillColour, 0x00FF0050u);
    // The constructor does not check its kind, so this shows that the default text is one the
    // parser accepts.
    EXPECT_EQ(ParseChartKind(series.kind), VChartKind::Square);
}

TEST(VChartSeries, EachGivenValueLandsInItsOwnField)
{
    // Five distinct values, so that two arguments taken in each other's place show.
    const VChartSeries series(L"select 1", L"LINE", L"Износ", 0x11223344, 0x55667788);
    EXPECT_EQ(series.query, L"select 1");
    EXPECT_EQ(series.kind, L"LINE");
    EXPECT_EQ(series.legend, L"Износ");
    EXPECT_EQ(series.colour, 0x11223344u);
    EXPECT_EQ(series.fillColour, 0x55667788u);

    // The defaults apply to the arguments left out only.
    const VChartSeries withKind(L"q", L"STICK");
    EXPECT_EQ(withKind.kind, L"STICK");
    EXPECT_EQ(withKind.legend, L"");
    EXPECT_EQ(withKind.colour, 0x00FF00FFu);
    EXPECT_EQ(withKind.fillColour, 0x00FF0050u);
}

TEST(VChartSeries, KindsIgnoreCase)
{
    struct Case
    {
        std::wstring text;
        VChartKind kind;
    };
    const std::vector<Case> cases = {{L"line", VChartKind::Line},    {L"Line", VChartKind::Line},
                                     {L"LINE", VChartKind::Line},    {L"barChart", VChartKind::BarChart},
                                     {L"xtext", VChartKind::XText},  {L"Stick", VChartKind::Stick},
                                     {L"square", VChartKind::Square}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.text));
        EXPECT_EQ(ParseChartKind(c.text), c.kind);
    }
}

TEST(VChartSeries, UnknownKindIsRefused)
{
    // Set before the parse, because the message is narrowed when it is thrown and widened again in
    // the handler. The setting outlasts this test.
    std::setlocale(LC_ALL, "C.UTF-8");
    // The trailing space in "LINE " shows that texts are compared untrimmed.
    for (const std::wstring kind : {L"PIE", L"", L"LINE "})
    {
        SCOPED_TRACE(WStringToUtf8(kind));
        try
        {
            ParseChartKind(kind);
            // FAIL returns from the test, so the kinds after an accepted one are not tried.
            FAIL() << "an unknown kind was accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(StringToWString(error.what()), L"Тип графика " + kind + L" не поддерживается");
        }
    }
}
