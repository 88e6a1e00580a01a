// The statements made from the grid's templates: every placeholder a bound value, the template's own text kept.

#include "uilib/dbgrid/VGridStatement.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// A column's position here is the number in the "#n" forms, so '$NEW_#1' means T.NAME. T.NAME is
// also the beginning of T.NAME_FULL, which the case on name forms relies on.
const std::vector<std::wstring> Names = {L"T.ID", L"T.NAME", L"T.NAME_FULL", L"T.NOTE"};

// One template with the statement and values expected from it. The values stand in the order of
// the question marks in the statement, not in the order of the columns, and "what" is printed when
// the case fails.
struct Case
{
    const wchar_t* what;
    std::wstring text;
    std::wstring statement;
    std::vector<VGridValue> values;
};
} // namespace

TEST(GridStatement, PlaceholdersBecomeBoundValuesOfTheirRecords)
{
    // Records run parallel to Names. Columns 2 and 3 hold NULL and an empty text in the old record
    // and the reverse in the new one, so the cases can tell the two apart: an old empty text stays
    // empty, a new one is bound as NULL.
    const VGridRecord oldValues = {L"7", L"O'Brien", std::nullopt, L""};
    const VGridRecord newValues = {L"8", L"'; drop table T; --", L"", std::nullopt};
    const std::vector<Case> cases = {
        {L"insert: an empty new value is NULL, an apostrophe stays in its value",
         L"insert into T values ('$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3')", L"insert into T values (?, ?, ?, ?)",
         {L"8", L"'; drop table T; --", std::nullopt, std::nullopt}},
        {L"update: old values compared so that NULL finds NULL and an empty text an empty text",
         L"update T set NAME='$NEW_#1' where ID='$OLD_#0' and NAME_FULL = '$OLD_#2' and NOTE='$OLD_#3'",
         L"update T set NAME=? where ID IS NOT DISTINCT FROM ? and NAME_FULL IS NOT DISTINCT FROM ? and NOTE IS NOT "
         L"DISTINCT FROM ?",
         {L"'; drop table T; --", L"7", std::nullopt, L""}},
        {L"name forms: the longer name is not read as its prefix, also without apostrophes",
         L"delete from T where NAME_FULL = $OLD_T.NAME_FULL and NAME = '$OLD_T.NAME'",
         L"delete from T where NAME_FULL IS NOT DISTINCT FROM ? and NAME IS NOT DISTINCT FROM ?",
         {std::nullopt, L"O'Brien"}},
        {L"a placeholder inside a literal is cut out of it", L"update T set NOTE = 'id $OLD_#0: $NEW_#1' where 1=1",
         L"update T set NOTE = 'id ' || ? || ': ' || ? || '' where 1=1", {L"7", L"'; drop table T; --"}},
        {L"other comparisons and literals that look like placeholders stay as written",
         L"select * from T where ID <> '$OLD_#0' and NOTE = 'it''s $' and NAME = '$OLD_#9'",
         L"select * from T where ID <> ? and NOTE = 'it''s $' and NAME = '$OLD_#9'", {L"7"}},
    };
    for (const Case& c : cases)
    {
        const VGridStatement statement = BindGridTemplate(c.text, Names, &oldValues, &newValues);
        EXPECT_EQ(statement.text, c.statement) << c.what;
        EXPECT_EQ(statement.values, c.values) << c.what;
    }
}

TEST(GridStatement, FormsOfARecordThatIsNotGivenStayAsTheyStand)
{
    // With a null old record only the '$NEW_' form has a source. '$OLD_#1' keeps its apostrophes
    // and adds no value, so exactly one value is expected.
    const VGridRecord newValues = {L"1", L"a", L"b", L"c"};
    const VGridStatement statement =
        BindGridTemplate(L"insert into T values ('$NEW_#0', '$OLD_#1')", Names, nullptr, &newValues);
    EXPECT_EQ(statement.text, L"insert into T values (?, '$OLD_#1')");
    EXPECT_EQ(statement.values, std::vector<VGridValue>{L"1"});
}

TEST(GridStatement, ChoiceQueryFieldTenIsNotFieldOneAndAZero)
{
    // Eleven fields, f0 to f10, are the fewest for which %10 names a field. Read as %1 followed by
    // a zero, it would bind f1 instead of f10.
    std::vector<std::wstring> fields;
    for (int i = 0; i < 11; ++i)
        fields.push_back(L"f" + std::to_wstring(i));
    const VGridStatement statement =
        BindChoiceQuery(L"select NAME from T where A = '%1' and B = '%10' and C like '%0%'", fields);
    // In '%0%' only %0 is the placeholder. The literal is split around it into an empty text
    // before and the wildcard '%' after, joined with ||, and the last percent sign stays in the
    // statement.
    EXPECT_EQ(statement.text, L"select NAME from T where A = ? and B = ? and C like '' || ? || '%'");
    EXPECT_EQ(statement.values, (std::vector<VGridValue>{L"f1", L"f10", L"f0"}));
}

TEST(GridStatement, KeysAreBoundInTheOrderOfTheirPlaceholdersAndMustAllBeUsed)
{
    const VGridRecord oldValues = {L"7", L"a", L"b", L"c"};
    // The keys of the %s marks and the record's values share one list, filled from left to right:
    // the old ID first, then the two keys.
    const VGridStatement statement =
        BindGridTemplate({L"delete from T where ID='$OLD_#0' and P=(select id from R where code='%s' and n like '%s%')",
                          {L"O'Brien", L"x"}},
                         Names, &oldValues, nullptr);
    EXPECT_EQ(statement.text, L"delete from T where ID IS NOT DISTINCT FROM ? and P=(select id from R where code=? and "
                              L"n like '' || ? || '%')");
    EXPECT_EQ(statement.values, (std::vector<VGridValue>{L"7", L"O'Brien", L"x"}));
    // The number of keys must equal the number of %s marks: a key left over throws, and so does a
    // mark left without a key.
    EXPECT_THROW(BindGridTemplate({L"select * from T where A='%s'", {L"1", L"2"}}, Names, nullptr, nullptr),
                 std::invalid_argument);
    EXPECT_THROW(BindGridTemplate({L"select * from T where A='%s' and B='%s'", {L"1"}}, Names, nullptr, nullptr),
                 std::invalid_argument);
    EXPECT_EQ(BindChoiceQuery({L"select n from T where r='%s' and f='%0'", {L"5"}}, {L"f0"}).values,
              (std::vector<VGridValue>{L"5", L"f0"}));
}
