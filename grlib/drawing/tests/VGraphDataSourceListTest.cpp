// The data sources offered by the graph setup.

#include "grlib/drawing/VGraphDataSourceList.h"

#include "baselib/strlib/Strings.h"
#include "grlib/providers/NamedQueries.h"

#include <gtest/gtest.h>

namespace
{

// Checks the list that maps captions of graph data sources to expressions and back. Most tests
// read the list returned by GetGraphDataSourceList and look rows up by exact text or by position.
// The test that adds a row builds its own list, so the shared one stays as the other tests expect
// it. The last test takes the key out of each query expression and looks it up among the named
// queries, which ties the two tables together.
TEST(GraphDataSourceList, CaptionsFindTheirExpressionsExactly)
{
    const VGraphDataSourceList& list = GetGraphDataSourceList();
    struct Case
    {
        std::wstring caption;
        std::wstring expression;
    };
    // An empty expression marks a caption that must miss: a different first letter case, a missing
    // unit, or a Cyrillic letter where the row has a Latin one. Nothing is folded or trimmed
    // before comparing.
    const std::vector<Case> cases = {
        {L"Уровень [мм]", L"PARAMETER(LEVEL)"},
        {L"уровень [мм]", L""},
        {L"Уровень", L""},
        {L"Анп Аллегро с наклоном кузова", L"ANP_REAL(8)"},
        {L"Отметки стрелок", L"MARK(0x0F03)"},
        {L"Co по пикетам", L"TRAIL_QUERY(Co_PK)"},
        {L"Плети бесстыкового пути (правые) из БД", L"QUERY(LONG_RAILS_RIGHT)"},
        // Latin p in the caption: the Cyrillic spelling is another text.
        {L"Темпеpатуpа левого pельса [°C]", L"PARAMETER(TEMP_LEFT)"},
        {L"Температура левого рельса [°C]", L""},
        {L"Подвагонная камера (левая)", L"CAMERA_UNDERCARRIAGE_LEFT"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.caption));
        EXPECT_EQ(list.FindExpression(c.caption), c.expression);
    }
    // Comparing addresses proves that a miss returns the list's own not-found string by reference,
    // so a caller can tell a miss from a row whose expression is empty.
    EXPECT_EQ(&list.FindExpression(L"нет такого"), &list.GetNotFound());
}

TEST(GraphDataSourceList, ExpressionOfTwoRowsGivesTheFirstCaption)
{
    EXPECT_EQ(GetGraphDataSourceList().FindCaption(L"PARAMETER(PPR_ZAZOR_LEFT)"), L"Зазоp левого рельса (ППР) [мм]");
    // The reverse lookup is case-sensitive too, and a miss gives an empty caption.
    EXPECT_EQ(GetGraphDataSourceList().FindCaption(L"PARAMETER(level)"), L"");
}

TEST(GraphDataSourceList, RowsComeInTheirOrderWithTheAxleBoxAccelerationsBeforeTheCameras)
{
    const auto& rows = GetGraphDataSourceList().GetRows();
    // The fatal check stops the test before a shorter list is indexed out of range; the highest
    // index used below is 150.
    ASSERT_EQ(rows.size(), 152u);
    EXPECT_EQ(rows.front().caption, L"ШК (стандарт) [мм]");
    EXPECT_EQ(rows[50].expression, L"PARAMETER(TANGAGE)");
    EXPECT_EQ(rows[82].expression, L"SPALA_MARKER");
    EXPECT_EQ(rows[143].caption, L"Ступеньки горизонтальные правые [мм]");
    // Rows 144 to 149 are the axle box accelerations, and the two cameras follow as rows 150 and
    // 151, the end of the list.
    EXPECT_EQ(rows[144].expression, L"PARAMETER(USK_BUKS_X_LEFT)");
    EXPECT_EQ(rows[144].caption, L"Ускорения на буксе по оси X (левая нить) [м/c2]");
    EXPECT_EQ(rows[149].expression, L"PARAMETER(USK_BUKS_Z_RIGHT)");
    EXPECT_EQ(rows[150].caption, L"Подвагонная камера (левая)");
    EXPECT_EQ(rows.back().caption, L"Подвагонная камера (правая)");
}

TEST(GraphDataSourceList, AddedRowsGoAtTheEndDuplicatesIncluded)
{
    VGraphDataSourceList list;
    list.Add(L"PARAMETER(WIDTH)", L"ШК (стандарт) [мм]");
    // A new list already holds the 152 standard rows, so one addition makes 153, although the same
    // caption is present.
    ASSERT_EQ(list.GetRows().size(), 153u);
    EXPECT_EQ(list.GetRows().back().expression, L"PARAMETER(WIDTH)");
    // The search stops at the first match: the address is that of row 0, not of the equal row just
    // added.
    EXPECT_EQ(&list.FindExpression(L"ШК (стандарт) [мм]"), &list.GetRows().front().expression);
}

TEST(GraphDataSourceList, EveryOfferedQueryHasItsNamedStatement)
{
    int queries = 0;
    for (const VGraphDataSourceList::Row& row : GetGraphDataSourceList().GetRows())
        for (const std::wstring prefix : {L"QUERY(", L"TRAIL_QUERY("})
            if (row.expression.starts_with(prefix))
            {
                SCOPED_TRACE(WStringToUtf8(row.expression));
                ++queries;
                // Cuts the prefix and the closing bracket: QUERY(LONG_RAILS_RIGHT) has 23
                // characters, and 23 - 6 - 1 leaves the 16 of the key.
                const std::wstring key = row.expression.substr(prefix.size(), row.expression.size() - prefix.size() - 1);
                EXPECT_NE(GetNamedQuery(key).text, L"");
            }
    // The fixed count keeps the loop from passing when no row matches. A row counts once at most,
    // since TRAIL_QUERY( does not begin with QUERY(.
    EXPECT_EQ(queries, 22);
}

} // namespace
