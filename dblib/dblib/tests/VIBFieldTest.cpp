/*
 * Exercises VIBField and VIBOutputBuffers on XSQLVAR entries filled by hand, with no connection to
 * a database. The helpers build a field from local values as a fetch would, and the tests read it
 * back as text, number or time, refuse unsupported types, and copy and move it. Failures are
 * compared as one string that joins a VException's text and its details. Pointer comparisons show
 * whether a buffer was handed over or duplicated.
 */
#include "dblib/dblib/VIBField.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBSqlda.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <clocale>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
class IBField : public ::testing::Test
{
protected:
    // setlocale returns null when the system lacks the locale, and a fatal failure here keeps the
    // test body from running.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

// A field as a fetch leaves it: the value's bytes, the type and scale, and an indicator.
template <class T> VIBField Fetched(short type, T value, short scale = 0, short indicator = 0)
{
    // The entry points at this function's own parameters, which end with the call, so the field
    // must have taken its own copy of the value and the indicator by the time it is returned.
    XSQLVAR entry{};
    entry.sqltype = type;
    entry.sqlscale = scale;
    entry.sqllen = sizeof(T);
    entry.sqldata = reinterpret_cast<char*>(&value);
    entry.sqlind = &indicator;
    return VIBField(entry);
}

VIBField FixedText(const std::string& text)
{
    XSQLVAR entry{};
    // A writable copy, because sqldata is a plain char pointer; the length set below counts bytes
    // without a terminator.
    std::string bytes = text;
    entry.sqltype = SQL_TEXT;
    entry.sqllen = static_cast<short>(bytes.size());
    entry.sqldata = bytes.data();
    return VIBField(entry);
}

// Only a VException becomes text; other exceptions pass through, and an action that throws nothing
// gives "no error", which matches no expected string.
std::string Details(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const VException& error)
    {
        return WStringToString(error.what()) + "|" + WStringToString(error.GetDetails());
    }
    return "no error";
}

const std::locale classic = std::locale::classic();
} // namespace

TEST_F(IBField, NullYieldsNeutralValuesOnlyWithTheNullableBit)
{
    // The low bit of the type marks a nullable field. The buffer still holds 17, so the zeros
    // below show that the indicator decides.
    const VIBField null = Fetched<ISC_LONG>(SQL_LONG + 1, 17, 0, -1);
    EXPECT_TRUE(null.IsNull());
    EXPECT_EQ(null.GetText(classic), L"");
    EXPECT_EQ(null.GetDouble(), 0);
    EXPECT_EQ(null.GetInt(), 0);
    // The null check comes before the type check: a non-null SQL_LONG makes ToDateTime throw.
    EXPECT_EQ(null.ToDateTime().tm_year, 0);
    // Same indicator, even type: -1 is ignored and 17 is read.
    const VIBField even = Fetched<ISC_LONG>(SQL_LONG, 17, 0, -1);
    EXPECT_FALSE(even.IsNull());
    EXPECT_EQ(even.GetInt(), 17);
}

TEST_F(IBField, NumbersAsTexts)
{
    struct Case
    {
        VIBField field;
        std::wstring text;
    };
    std::vector<Case> cases;
    cases.push_back({Fetched<ISC_LONG>(SQL_LONG, 12345, -2), L"123.45"});
    cases.push_back({Fetched<ISC_LONG>(SQL_LONG, 1200, -2), L"12.00"});
    // The whole part of -5 at scale -2 is 0, which has no sign of its own, so the minus must be
    // kept separately.
    cases.push_back({Fetched<ISC_LONG>(SQL_LONG, -5, -2), L"-0.05"});
    cases.push_back({Fetched<ISC_INT64>(SQL_INT64, -9000000000LL), L"-9000000000"});
    cases.push_back({Fetched<ISC_SHORT>(SQL_SHORT, 7), L"7"});
    cases.push_back({Fetched<double>(SQL_DOUBLE, 100), L"100"});
    // Doubles are rounded to six decimals, so the next case, 0.0000001, comes out as a bare 0 with
    // no exponent.
    cases.push_back({Fetched<double>(SQL_DOUBLE, 0.1234567), L"0.123457"});
    cases.push_back({Fetched<double>(SQL_DOUBLE, 0.0000001), L"0"});
    cases.push_back({Fetched<float>(SQL_FLOAT, 0.5f), L"0.5"});
    cases.push_back({Fetched<ISC_INT64>(SQL_BLOB, -2), L"BLOB(id=-2)"});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WStringToString(c.text));
        EXPECT_EQ(c.field.GetText(classic), c.text);
    }
    const VIBField scaled = Fetched<ISC_LONG>(SQL_LONG, 12345, -2);
    EXPECT_DOUBLE_EQ(scaled.GetDouble(), 123.45);
    // GetInt ignores the scale that GetDouble applies: the same field gives 12345 and 123.45.
    EXPECT_EQ(scaled.GetInt(), 12345);
    // Truncation is toward zero; rounding down would give -3.
    EXPECT_EQ(Fetched<double>(SQL_DOUBLE, -2.9).GetInt(), -2);
}

TEST_F(IBField, FixedTextIsTrimmedAndReadAsInteger)
{
    EXPECT_EQ(FixedText("abc       ").GetText(classic), L"abc");
    EXPECT_EQ(FixedText(WStringToCp1251(L"путь  ")).GetText(classic), L"путь");
    EXPECT_EQ(FixedText("42        ").GetInt(), 42);
    EXPECT_EQ(FixedText("-9223372036854775808").GetInt(), INT64_MIN);
    // Only trailing spaces are trimmed, so a leading one is an error and four spaces become an
    // empty text. 9223372036854775808 is one above the largest 64-bit value.
    for (const char* bad : {" 42", "    ", "4 2", "9223372036854775808", "1.5"})
    {
        SCOPED_TRACE(bad);
        EXPECT_THROW(FixedText(bad).GetInt(), boost::bad_lexical_cast);
    }
}

TEST_F(IBField, UnsupportedTypesAreRefused)
{
    // The details carry the raw type with its nullable bit, 520 + 1.
    EXPECT_EQ(Details([] { Fetched<ISC_INT64>(SQL_BLOB + 1, 1).GetInt(); }), "Тип данных не поддерживается.|[521]");
    EXPECT_EQ(Details([] { Fetched<ISC_INT64>(SQL_BLOB, 1).GetDouble(); }), "Тип данных не поддерживается.|");
    EXPECT_EQ(Details([] { Fetched<ISC_LONG>(SQL_LONG, 1).ToDateTime(); }), "Тип данных не поддерживается.|");
    EXPECT_EQ(Details([] { Fetched<ISC_INT64>(SQL_VARYING, 0).GetText(classic); }),
              "Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.|");
}

TEST_F(IBField, AssignBuildsValuesForParameters)
{
    VIBField blob;
    const ISC_INT64 id = 77;
    blob.Assign(SQL_BLOB + 1, &id, 0);
    EXPECT_EQ(blob.Entry().sqllen, 8);
    EXPECT_EQ(blob.GetType(), SQL_BLOB + 1);
    EXPECT_FALSE(blob.IsNull());

    VIBField text;
    text.Assign(SQL_TEXT, "abc", 0);
    EXPECT_EQ(text.Entry().sqllen, 3);
    // Compares two bytes beyond sqllen, so the buffer must hold zeros after the text.
    EXPECT_EQ(std::memcmp(text.Entry().sqldata, "abc\0\0", 5), 0);

    std::tm time{};
    // tm_year counts from 1900 and tm_mon from 0, so this is 5 January 2024.
    time.tm_year = 124;
    time.tm_mon = 0;
    time.tm_mday = 5;
    time.tm_hour = 8;
    VIBField stamp;
    stamp.Assign(SQL_TIMESTAMP, &time, 0);
    EXPECT_EQ(stamp.ToDateTime().tm_mday, 5);
    EXPECT_EQ(stamp.ToDateTime().tm_hour, 8);

    EXPECT_EQ(Details([&] { text.Assign(SQL_VARYING, "x", 0); }),
              "Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.|");
    EXPECT_EQ(Details([&] { text.Assign(SQL_VARYING + 1, "x", 0); }), "Тип данных не поддерживается.|");
    EXPECT_EQ(Details([&] { SqlValueSize(SQL_D_FLOAT, nullptr); }), "Тип данных не поддерживается.|SQL_D_FLOAT");
    EXPECT_EQ(Details([&] { SqlValueSize(SQL_ARRAY, nullptr); }), "Тип данных не поддерживается.|SQL_ARRAY");
}

TEST_F(IBField, MovingHandsTheBuffersOver)
{
    VIBField source = FixedText("abc");
    const char* data = source.Entry().sqldata;
    VIBField target(std::move(source));
    EXPECT_EQ(target.Entry().sqldata, data);
    EXPECT_EQ(source.Entry().sqldata, nullptr);
    const VIBField copy(target);
    EXPECT_NE(copy.Entry().sqldata, data);
    EXPECT_EQ(copy.GetText(classic), L"abc");
}

TEST_F(IBField, ANullStaysNullWhereverTheFieldMovesAndItsEntryPointsAtItsOwnIndicator)
{
    VIBField source = Fetched<ISC_LONG>(SQL_LONG + 1, 17, 0, -1);
    VIBField moved(std::move(source));
    EXPECT_TRUE(moved.IsNull());
    // The moved-from field has lost its indicator, and without one a field is not null, whatever
    // its type.
    EXPECT_FALSE(source.IsNull());
    EXPECT_EQ(source.Entry().sqlind, nullptr);
    // Starts non-null with an indicator of its own, so the assignment has to replace that one too.
    VIBField assigned = Fetched<ISC_LONG>(SQL_LONG + 1, 5);
    assigned = std::move(moved);
    EXPECT_TRUE(assigned.IsNull());
    const VIBField copy(assigned);
    EXPECT_TRUE(copy.IsNull());
    EXPECT_NE(copy.Entry().sqlind, assigned.Entry().sqlind);
    // The values of a row grow in a vector, which moves them.
    std::vector<VIBField> row;
    for (int i = 0; i < 100; ++i)
        row.push_back(Fetched<ISC_LONG>(SQL_LONG + 1, i, 0, i % 3 == 0 ? -1 : 0));
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(row[i].IsNull(), i % 3 == 0) << i;
        // 1 stands for a missing indicator: it equals neither expected value, so the check fails
        // without dereferencing null.
        EXPECT_EQ(row[i].Entry().sqlind != nullptr ? *row[i].Entry().sqlind : 1, i % 3 == 0 ? -1 : 0) << i;
    }
}

TEST_F(IBField, OutputBuffersTurnVaryingIntoFixedTextKeepingTheNullableBit)
{
    VIBSqlda area(3);
    area->sqld = 3;
    area->sqlvar[0].sqltype = SQL_VARYING + 1;
    area->sqlvar[0].sqllen = 20;
    area->sqlvar[1].sqltype = SQL_LONG + 1;
    area->sqlvar[1].sqllen = 4;
    area->sqlvar[2].sqltype = SQL_VARYING;
    area->sqlvar[2].sqllen = 10;
    {
        // The inner scope ends the buffers before the area, so that the checks after it see what
        // their destructor leaves.
        VIBOutputBuffers buffers(area.Get());
        EXPECT_EQ(area->sqlvar[0].sqltype, SQL_TEXT + 1);
        EXPECT_NE(area->sqlvar[0].sqldata, nullptr);
        EXPECT_NE(area->sqlvar[0].sqlind, nullptr);
        EXPECT_NE(area->sqlvar[1].sqlind, nullptr);
        EXPECT_EQ(area->sqlvar[2].sqltype, SQL_TEXT);
        // A column without the nullable bit gets no indicator.
        EXPECT_EQ(area->sqlvar[2].sqlind, nullptr);
    }
    // The pointers are cleared with the buffers, so the area is not left pointing at released
    // memory.
    EXPECT_EQ(area->sqlvar[0].sqldata, nullptr);
    EXPECT_EQ(area->sqlvar[0].sqlind, nullptr);
    EXPECT_EQ(area->sqlvar[1].sqlind, nullptr);
}
