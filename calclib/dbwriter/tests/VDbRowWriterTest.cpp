#include "calclib/dbwriter/VDbRowWriter.h"

#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"
#include "dblib/dblib/VIBClientText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace
{
std::string BoundText(const VIBField& field)
{
    return std::string(field.Entry().sqldata, static_cast<size_t>(field.Entry().sqllen));
}
} // namespace

TEST(VDbRowWriter, LiteralColumnsAreSortedByNameAfterBoundOnes)
{
    VDbRowWriter row;
    row.Assign("msr_uklon");
    row.AddInt("msr_trail_id", 15);
    row.AddDouble("abscoord", 1234.5, 6);
    EXPECT_EQ(row.BuildInsert(), "insert into msr_uklon (abscoord, msr_trail_id) values ((1234.500000), (15));");

    row.Assign("t");
    row.AddInt("b", -3);
    row.AddWideString("z", L"x");
    row.AddInt("A", 1);
    row.AddInt("_c", 2);
    row.AddInt("1d", 3);
    row.AddWideString("y", L"w");
    EXPECT_EQ(row.BuildInsert(), "insert into t (z, y, 1d, A, _c, b) values (?, ?, (3), (1), (2), (-3));");
    ASSERT_EQ(row.GetValues().size(), 2u);
    EXPECT_EQ(BoundText(row.GetValues()[0]), "x");
    EXPECT_EQ(BoundText(row.GetValues()[1]), "w");
}

TEST(VDbRowWriter, FirstValueOfAColumnWins)
{
    VDbRowWriter row;
    row.Assign("t");
    EXPECT_TRUE(row.AddInt("a", 1));
    EXPECT_FALSE(row.AddExpression("a", "NULL"));
    EXPECT_FALSE(row.AddDouble("a", 1E40, 6)); // the duplicate test comes before the magnitude test
    VIBField blob;
    const ISC_QUAD id{1, 2};
    blob.Assign(SQL_BLOB + 1, &id, sizeof(id));
    EXPECT_FALSE(row.AddParameter("a", blob));
    EXPECT_NE(blob.Entry().sqldata, nullptr); // the refused field keeps its buffers
    EXPECT_TRUE(row.AddParameter("b", blob));
    EXPECT_EQ(blob.Entry().sqldata, nullptr);
    EXPECT_EQ(row.BuildInsert(), "insert into t (b, a) values (?, (1));");
}

TEST(VDbRowWriter, DoubleLimitsAndNonNumbers)
{
    VDbRowWriter row;
    row.Assign("t");
    EXPECT_TRUE(row.AddDouble("a", 1E30, 0));
    EXPECT_TRUE(row.AddDouble("b", -1E30, 2));
    EXPECT_THROW(row.AddDouble("c", std::nextafter(1E30, 2E30), 6), VSimpleException);
    EXPECT_THROW(row.AddDouble("c", -std::nextafter(1E30, 2E30), 6), VSimpleException);
    EXPECT_THROW(row.AddDouble("c", std::numeric_limits<double>::quiet_NaN(), 6), VSimpleException);
    EXPECT_THROW(row.AddDouble("c", std::numeric_limits<double>::infinity(), 6), VSimpleException);
    EXPECT_TRUE(row.AddDoubleOrNull("d", std::numeric_limits<double>::quiet_NaN(), 6));
    EXPECT_TRUE(row.AddDoubleOrNull("e", 0.1234565, 3));
    EXPECT_FALSE(row.HasColumn("c"));
    EXPECT_EQ(row.BuildInsert(), "insert into t (a, b, d, e) values ((1000000000000000019884624838656), "
                                 "(-1000000000000000019884624838656.00), (NULL), (0.123));");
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

TEST(VDbRowWriter, TextsAreBoundNeverQuoted)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    VDbRowWriter row;
    row.Assign("msr_trail");
    row.AddWideString("filename", L"O'Brien'; drop table msr_trail; --");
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
    row.AddExpression("otst_date", "NULL");
    row.AddDate("date_trail", VDateTime(2024, 2, 3, 4, 5, 6, 700));
    row.AddBoundExpression("adm_way_id", "select id from adm_way where code = ?", {L"1"});
    EXPECT_EQ(row.BuildSelect("id"), "select id from msr_trail where filename = ? and adm_way_id = (select id from "
                                     "adm_way where code = ?) and date_trail = ('2024-02-03 04:05:06') and "
                                     "start_km = (5);");
    EXPECT_EQ(row.GetValues().size(), 2u);
    EXPECT_EQ(row.BuildUpdate("id = 3"),
              "update msr_trail set filename = ?, adm_way_id = (select id from adm_way where code = ?), "
              "date_trail = ('2024-02-03 04:05:06'), otst_date = (NULL), start_km = (5) where id = 3;");

    row.Assign("msr_trail");
    EXPECT_FALSE(row.HasColumn("filename"));
    VIBField blob;
    const ISC_QUAD id{1, 2};
    blob.Assign(SQL_BLOB + 1, &id, sizeof(id));
    row.AddParameter("picture", blob);
    EXPECT_EQ(row.BuildUpdate("id = 1"), "update msr_trail set picture = ? where id = 1;");
    EXPECT_EQ(row.GetValues().size(), 1u);
}
