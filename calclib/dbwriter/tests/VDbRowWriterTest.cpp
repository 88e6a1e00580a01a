/*
 * Checks how a row of named columns becomes an insert, select or update with its bound fields,
 * without opening a database. Assign starts a row for a table, the Add methods collect columns,
 * and the Build methods give the text whose question marks match GetValues in order. Expressions
 * without parameters are written into the text instead. The helpers read the bound buffers
 * directly, so type, scale and bytes are checked as the client library would get them.
 */
#include "calclib/dbwriter/VDbRowWriter.h"

#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBClientText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Takes the length from sqllen, as the buffer need not end in a zero. This fits the fixed text
// type, whose bytes start right at sqldata; a varying text would have its length in front.
std::string BoundText(const VIBField& field)
{
    return std::string(field.Entry().sqldata, static_cast<size_t>(field.Entry().sqllen));
}

// A bound 64-bit integer as "digits e scale".
std::string BoundNumber(const VIBField& field)
{
    // Another type is reported by its number instead of being misread as an integer, so a failed
    // comparison shows what was bound.
    if (field.Entry().sqltype != SQL_INT64)
        return "type " + std::to_string(field.Entry().sqltype);
    std::int64_t value = 0;
    std::memcpy(&value, field.Entry().sqldata, sizeof(value));
    // The scale is a power of ten: 1234.5 kept with six decimals reads "1234500000e-6".
    return std::to_string(value) + "e" + std::to_string(field.Entry().sqlscale);
}

double BoundDouble(const VIBField& field)
{
    EXPECT_EQ(field.Entry().sqltype, SQL_DOUBLE);
    double value = 0;
    std::memcpy(&value, field.Entry().sqldata, sizeof(value));
    return value;
}
} // namespace

TEST(VDbRowWriter, AnIntegerIsBoundAsTheFieldOfItsLiteralAndTheTakenValuesLeaveTheRowEmpty)
{
    // Both ends of the 64-bit range are included, since the smallest value has no positive
    // counterpart and breaks code that negates first.
    for (const std::int64_t value : {std::int64_t{0}, std::int64_t{1}, std::int64_t{-3}, std::int64_t{1234567890123},
                                     std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()})
    {
        VDbRowWriter row;
        row.Assign("t");
        row.AddInt("a", value);
        // The field parsed from the decimal text is the reference: AddInt has to give the same
        // type, scale and length without going through text.
        const VIBField literal = MakeSqlNumberField(std::to_string(value));
        const XSQLVAR& bound = row.GetValues().at(0).Entry();
        EXPECT_EQ(bound.sqltype, literal.Entry().sqltype) << value;
        EXPECT_EQ(bound.sqlscale, literal.Entry().sqlscale) << value;
        EXPECT_EQ(bound.sqllen, literal.Entry().sqllen) << value;
        EXPECT_EQ(BoundNumber(row.GetValues()[0]), BoundNumber(literal)) << value;
        EXPECT_FALSE(row.GetValues()[0].IsNull()) << value;

        // Taking the values empties the row but keeps its table, so columns can be added again
        // without another Assign.
        const std::vector<VIBField> taken = row.TakeValues();
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(BoundNumber(taken[0]), std::to_string(value) + "e0");
        EXPECT_TRUE(row.IsEmpty());
        EXPECT_TRUE(row.GetValues().empty());
        EXPECT_EQ(row.GetTable(), "t");
    }
}

TEST(VDbRowWriter, BoundColumnsKeepTheirOrderBeforeSortedLiterals)
{
    VDbRowWriter row;
    row.Assign("msr_uklon");
    row.AddInt("msr_trail_id", 15);
    row.AddDouble("abscoord", 1234.5, 6);
    EXPECT_EQ(row.BuildInsert(), "insert into msr_uklon (msr_trail_id, abscoord) values (?, ?);");
    ASSERT_EQ(row.GetValues().size(), 2u);
    EXPECT_EQ(BoundNumber(row.GetValues()[0]), "15e0");
    EXPECT_EQ(BoundNumber(row.GetValues()[1]), "1234500000e-6");

    row.Assign("t");
    row.AddInt("b", -3);
    row.AddWideString("z", L"x");
    row.AddExpression("A", "1");
    row.AddExpression("_c", "2");
    row.AddExpression("1d", "3");
    row.AddBool("y", 1);
    // Bound columns come first in the order they were added: b, z, y. The expressions follow in
    // byte order of their names, where the digit 1 precedes A and A precedes the underscore. The
    // numbering of the values therefore does not depend on the expressions.
    EXPECT_EQ(row.BuildInsert(), "insert into t (b, z, y, 1d, A, _c) values (?, ?, ?, (3), (1), (2));");
    ASSERT_EQ(row.GetValues().size(), 3u);
    EXPECT_EQ(BoundNumber(row.GetValues()[0]), "-3e0");
    EXPECT_EQ(BoundText(row.GetValues()[1]), "x");
    EXPECT_EQ(BoundNumber(row.GetValues()[2]), "1e0");
}

TEST(VDbRowWriter, FirstValueOfAColumnWins)
{
    VDbRowWriter row;
    row.Assign("t");
    EXPECT_TRUE(row.AddInt("a", 1));
    // A refused column is reported by false, not by an exception, and the 1 bound before stays.
    EXPECT_FALSE(row.AddExpression("a", "NULL"));
    EXPECT_FALSE(row.AddDouble("a", 1E40, 6)); // the duplicate test comes before the magnitude test
    EXPECT_FALSE(row.AddDate("a", VDateTime(2024, 2, 3, 4, 5, 6, 0)));
    VIBField blob;
    const ISC_QUAD id{1, 2};
    // The low bit added to the type marks the field as nullable; the row must keep it, as the last
    // check shows.
    blob.Assign(SQL_BLOB + 1, &id, sizeof(id));
    EXPECT_FALSE(row.AddParameter("a", blob));
    EXPECT_NE(blob.Entry().sqldata, nullptr); // the refused field keeps its buffers
    // An accepted field is moved into the row, so the caller's one is left without a buffer.
    EXPECT_TRUE(row.AddParameter("b", blob));
    EXPECT_EQ(blob.Entry().sqldata, nullptr);
    EXPECT_EQ(row.BuildInsert(), "insert into t (a, b) values (?, ?);");
    ASSERT_EQ(row.GetValues().size(), 2u);
    EXPECT_EQ(BoundNumber(row.GetValues()[0]), "1e0");
    EXPECT_EQ(row.GetValues()[1].Entry().sqltype, SQL_BLOB + 1);
}

TEST(VDbRowWriter, DoubleLimitsAndNonNumbers)
{
    VDbRowWriter row;
    row.Assign("t");
    EXPECT_TRUE(row.AddDouble("a", 1E30, 0));
    EXPECT_TRUE(row.AddDouble("b", -1E30, 2));
    // The limit itself is allowed, and the next double above 1E30 is the smallest one refused. The
    // same holds on the negative side.
    EXPECT_THROW(row.AddDouble("c", std::nextafter(1E30, 2E30), 6), VSimpleException);
    EXPECT_THROW(row.AddDouble("c", -std::nextafter(1E30, 2E30), 6), VSimpleException);
    EXPECT_THROW(row.AddDouble("c", std::numeric_limits<double>::quiet_NaN(), 6), VSimpleException);
    EXPECT_THROW(row.AddDouble("c", std::numeric_limits<double>::infinity(), 6), VSimpleException);
    // Not a number becomes the expression NULL instead of an error. As an expression it binds no
    // value and moves behind the bound columns, so d follows e in the insert.
    EXPECT_TRUE(row.AddDoubleOrNull("d", std::numeric_limits<double>::quiet_NaN(), 6));
    EXPECT_TRUE(row.AddDoubleOrNull("e", 0.1234565, 3));
    // The four refused calls must leave no trace of the column, or the insert would name it
    // without a value.
    EXPECT_FALSE(row.HasColumn("c"));
    EXPECT_EQ(row.BuildInsert(), "insert into t (a, b, e, d) values (?, ?, ?, (NULL));");
    ASSERT_EQ(row.GetValues().size(), 3u);
    // Digits beyond 64 bits, which the server does not take as a literal: bound as doubles.
    EXPECT_EQ(BoundDouble(row.GetValues()[0]), 1E30);
    EXPECT_EQ(BoundDouble(row.GetValues()[1]), -1E30);
    EXPECT_EQ(BoundNumber(row.GetValues()[2]), "123e-3");
    // The exception is caught by hand because its message and details are compared, including the
    // names of the field and the table.
    try
    {
        row.AddDouble("big", 1E31, 6);
        FAIL();
    }
    catch (const VException& error)
    {
        EXPECT_EQ(error.what(), L"Слишком большое значение");
        EXPECT_EQ(error.GetDetails(), L"Значение поля big таблицы t превышает по модулю 1E30");
    }
}

TEST(VDbRowWriter, NumberFieldIsTheLiteralsExactNumber)
{
    // The digits without the point become the integer and the count of decimals the scale.
    // Negative zero loses its sign but keeps its scale. The last case uses the smallest 64-bit
    // integer, whose digits fit only with the minus.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0e0"},
        {"-0.000000", "0e-6"},
        {"-12.50", "-1250e-2"},
        {"1234.500000", "1234500000e-6"},
        {"9223372036854775807", "9223372036854775807e0"},
        {"-9223372036854.775807", "-9223372036854775807e-6"},
        {"-922337203685477580.8", "-9223372036854775808e-1"},
    };
    for (const auto& [literal, number] : cases)
        EXPECT_EQ(BoundNumber(MakeSqlNumberField(literal)), number) << literal;
    // The same digits without the minus are one above the largest 64-bit integer, so the field
    // falls back to a double. The next literal also exceeds the range once its point is dropped.
    EXPECT_EQ(BoundDouble(MakeSqlNumberField("9223372036854775808")), 9223372036854775808.0);
    EXPECT_EQ(BoundDouble(MakeSqlNumberField("-99999999999999999.99")), -99999999999999999.99);
}

TEST(VDbRowWriter, DoublesHaveTheDigitsOfPrintfInTheCLocale)
{
    // The cases include exact ties, which go to the even digit: 2.5 gives 2, 3.5 gives 4 and 0.125
    // gives 0.12. 4.35 is stored slightly below its decimal value and gives 4.3. A negative count
    // of decimals is treated as 0.
    const std::pair<double, int> cases[] = {
        {0.0, 6},       {-0.0, 6},      {1.0 / 3, 6},   {2.5, 0},      {3.5, 0},      {0.125, 2},
        {-1234.5678, 3}, {1E30, 6},     {-1E30, 1},     {1E-7, 6},     {5E-7, 6},     {123456789.987654321, 6},
        {0.1 + 0.2, 17}, {1520.0, -1},  {4.35, 1},      {-0.0000005, 6},
    };
    for (const auto& [value, decimals] : cases)
    {
        char expected[512];
        // printf takes its decimal separator from the numeric locale, which no test here changes,
        // so the expected text has a point.
        std::snprintf(expected, sizeof(expected), "%.*f", decimals < 0 ? 0 : decimals, value);
        EXPECT_EQ(FormatSqlDouble(value, decimals), expected) << value << " " << decimals;
    }
}

TEST(VDbRowWriter, TextsAreBoundNeverQuoted)
{
    // The locale belongs to the whole process, so only the character category is changed and the
    // end of the test puts it back.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    VDbRowWriter row;
    row.Assign("msr_trail");
    row.AddWideString("filename", L"O'Brien'; drop table msr_trail; --");
    // An empty text is still a bound column, with a length of zero; it is neither left out nor
    // written as an expression.
    row.AddString("fio", "");
    row.AddWideString("nvps", L"Вагон");
    const std::string insert = row.BuildInsert();
    EXPECT_EQ(insert, "insert into msr_trail (filename, fio, nvps) values (?, ?, ?);");
    EXPECT_EQ(BoundText(row.GetValues()[0]), "O'Brien'; drop table msr_trail; --");
    EXPECT_EQ(BoundText(row.GetValues()[1]), "");
    EXPECT_EQ(BoundText(row.GetValues()[2]), WStringToClient(L"Вагон"));
    std::setlocale(LC_CTYPE, "C");
}

TEST(VDbRowWriter, LimitTextsCutsWholeCharacters)
{
    VDbRowWriter row;
    row.Assign("t");
    row.AddWideString("a", L"Комментарий");
    row.AddWideString("b", L"short");
    // Limits count characters, not bytes: four Cyrillic letters remain, though they take eight
    // bytes in UTF-8. A text shorter than its limit is unchanged.
    row.LimitTexts({{"a", 4}, {"b", 10}});
    EXPECT_EQ(BoundText(row.GetValues()[0]), WStringToClient(L"Комм"));
    EXPECT_EQ(BoundText(row.GetValues()[1]), "short");
}

TEST(VDbRowWriter, SelectAndUpdateConditions)
{
    VDbRowWriter row;
    row.Assign("msr_trail");
    row.AddWideString("filename", L"f");
    row.AddInt("start_km", 5);
    // A comparison with NULL is never true in SQL, so this column is absent from the select's
    // conditions below. The update still sets it, after the bound columns.
    row.AddExpression("otst_date", "NULL");
    row.AddDate("date_trail", VDateTime(2024, 2, 3, 4, 5, 6, 700));
    // The expression brings its own parameter, so the column keeps its place among the bound ones
    // and its text is the fourth value.
    row.AddBoundExpression("adm_way_id", "select id from adm_way where code = ?", {L"1"});
    EXPECT_EQ(row.BuildSelect("id"), "select id from msr_trail where filename = ? and start_km = ? and "
                                     "date_trail = ? and adm_way_id = (select id from adm_way where code = ?);");
    ASSERT_EQ(row.GetValues().size(), 4u);
    // The 700 milliseconds are dropped: the date is bound as text down to the second.
    EXPECT_EQ(BoundText(row.GetValues()[2]), "2024-02-03 04:05:06");
    EXPECT_EQ(BoundText(row.GetValues()[3]), "1");
    EXPECT_EQ(row.BuildUpdate("id = 3"),
              "update msr_trail set filename = ?, start_km = ?, date_trail = ?, adm_way_id = (select id from "
              "adm_way where code = ?), otst_date = (NULL) where id = 3;");

    // Assigning the same table again still starts an empty row.
    row.Assign("msr_trail");
    EXPECT_FALSE(row.HasColumn("filename"));
    VIBField blob;
    const ISC_QUAD id{1, 2};
    blob.Assign(SQL_BLOB + 1, &id, sizeof(id));
    row.AddParameter("picture", blob);
    EXPECT_EQ(row.BuildUpdate("id = 1"), "update msr_trail set picture = ? where id = 1;");
    EXPECT_EQ(row.GetValues().size(), 1u);
}

// The lists of a row's columns have room for most rows at once, also for the row after one whose values were taken
// out (which leaves the values' list without room): its values never move while its first eight columns come in.
TEST(VDbRowWriter, TheRowAfterTakenValuesGetsRoomForItsColumnsAtOnce)
{
    VDbRowWriter row;
    row.Assign("t");
    for (const char* column : {"a", "b"})
        row.AddInt(column, 1);
    const std::vector<VIBField> taken = row.TakeValues();
    row.AddInt("c0", 0);
    // The address is taken after the first column is in. Growing the list later would move the
    // fields to another buffer, so an equal address after eight columns shows that the room was
    // there from the start.
    const VIBField* first = row.GetValues().data();
    for (int column = 1; column < 8; ++column)
        row.AddInt("c" + std::to_string(column), column);
    EXPECT_EQ(row.GetValues().data(), first);
    EXPECT_EQ(row.BuildInsert(), "insert into t (c0, c1, c2, c3, c4, c5, c6, c7) values (?, ?, ?, ?, ?, ?, ?, ?);");
}
