/*
 * Feeds single attribute texts to ParsePassportValue under hand-built column descriptions and
 * compares each outcome as text. Column makes a description, the test then sets its length, range
 * or decimals where a case needs them, and Shown turns the returned optional variant into one
 * string. Refusals, NULLs, numbers and texts can therefore share one table of expectations.
 */
#include "brenk/passport/PassportColumn.h"

#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
VPassportColumn Column(VPassportValueKind kind, VIBParamKind nullability = IB_PARAM_REQUIRED)
{
    VPassportColumn column;
    column.column = "c";
    column.attribute = L"A";
    column.kind = kind;
    column.nullability = nullability;
    return column;
}

// The value as a text for the table below: "-" when refused, "NULL", numbers and texts as they are.
std::wstring Shown(const std::optional<VPassportValue>& value)
{
    // An empty optional is a refusal, while NULL is an accepted value holding monostate. This
    // check comes first because the lines below dereference the optional.
    if (!value)
        return L"-";
    if (std::holds_alternative<std::monostate>(*value))
        return L"NULL";
    if (const auto* number = std::get_if<std::int64_t>(&*value))
        return std::to_wstring(*number);
    // to_wstring writes six decimals, so 12,5 is expected as 12.500000.
    if (const auto* real = std::get_if<double>(&*value))
        return std::to_wstring(*real);
    // The quotes keep the text NULL, shown as 'NULL', apart from a null value.
    return L"'" + std::get<std::wstring>(*value) + L"'";
}
} // namespace

TEST(PassportColumn, ParseRulesRefuseWhatACarelessReadingLetsThrough)
{
    VPassportColumn text = Column(VPassportValueKind::Text, IB_PARAM_NULLABLE);
    // The 15 characters of "слишком длинный" exceed this; "Ω-путь" has six, so its refusal does
    // not come from the length.
    text.length = 10;
    VPassportColumn small = Column(VPassportValueKind::Integer);
    small.minimum = -32768;
    small.maximum = 32767;
    VPassportColumn scaled = Column(VPassportValueKind::Scaled);
    // With two decimals the limit falls on the value times 100: 21474836,47 gives 2147483647, the
    // largest signed 32-bit integer, and 21474836,48 is one past it.
    scaled.decimals = 2;
    const VPassportColumn integer = Column(VPassportValueKind::Integer);
    const VPassportColumn optionalInteger = Column(VPassportValueKind::Integer, IB_PARAM_NULLABLE);
    const VPassportColumn real = Column(VPassportValueKind::Real);

    struct Case
    {
        // A reference, so the columns above must outlive the table.
        const VPassportColumn& column;
        std::optional<std::wstring> text;
        std::wstring expected;
    };
    const Case cases[] = {
        {integer, L"-12", L"-12"},
        {integer, L"2147483647", L"2147483647"},
        {integer, L"2147483648", L"-"},
        {integer, L"12.5", L"-"},
        {integer, L"0x1A", L"-"},
        {integer, L"", L"-"},
        {integer, std::nullopt, L"-"},
        {integer, L"NULL", L"-"},
        {integer, L"١٢", L"-"},
        {optionalInteger, std::nullopt, L"NULL"},
        {optionalInteger, L"", L"NULL"},
        {small, L"32767", L"32767"},
        {small, L"40000", L"-"},
        {real, L"12,5", L"12.500000"},
        {real, L"-1.5e2", L"-150.000000"},
        {real, L"inf", L"-"},
        {real, L"-INF", L"-"},
        {real, L"nan", L"-"},
        {real, L"0x1p3", L"-"},
        {real, L"1e400", L"-"},
        {real, L"1,5,0", L"-"},
        {real, L".", L"-"},
        {real, L"12 ", L"-"},
        {real, L"пять", L"-"},
        {scaled, L"21474836,47", L"21474836.470000"},
        {scaled, L"21474836,48", L"-"},
        {scaled, L"-21474836.49", L"-"},
        {scaled, L"nan", L"-"},
        {text, L"О'Кей пут", L"'О'Кей пут'"},
        {text, L"Путь №1", L"'Путь №1'"},
        {text, L"слишком длинный", L"-"},
        {text, L"Ω-путь", L"-"},
        {text, L"Путь ?", L"'Путь ?'"},
        {text, std::nullopt, L"NULL"},
        {text, L"NULL", L"'NULL'"},
    };
    for (const Case& item : cases)
        EXPECT_EQ(Shown(ParsePassportValue(item.column, item.text)), item.expected)
            << (item.text ? WStringToUtf8(*item.text) : std::string("(missing)"));
}
