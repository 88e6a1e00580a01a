/*
 * Checks the parameter description table from both directions: rows are read by code, and their
 * block type, key and display name are looked up again to see that they lead back to the same
 * code. Most tests read the process-wide table and compare it with values written out here. The
 * last two fill tables of their own, because the shared table is complete and const and so can't
 * show a rejected duplicate or a missing row.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{

// Written by hand and not derived from the table, so that a row gaining or losing its block type
// by mistake is noticed. A new code without a block must be entered here too, and the expected
// count in the test that uses this set raised with it.
std::set<std::int32_t> CodesWithoutBlock()
{
    std::set<std::int32_t> codes{0, 3, 6, 170, 173, 174, 176, 187, 188, 239, 255, 261, 262, 264, 265};
    for (std::int32_t c = 78; c <= 154; ++c)
        codes.insert(c);
    for (std::int32_t c = 178; c <= 184; ++c)
        codes.insert(c);
    for (std::int32_t c = 197; c <= 207; ++c)
        codes.insert(c);
    return codes;
}

} // namespace

TEST(ParameterTable, HoldsEveryCodeOnceWithoutGaps)
{
    const auto& rows = GetParameterDescriptions().GetRows();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(PARAMETER_CODE_COUNT));
    std::int32_t expected = 0;
    // The map iterates in ascending code order, so a running counter finds a gap: without code 5,
    // code 6 would meet the expected 5. Together with the size check this pins the codes to
    // exactly 0 to 265.
    for (const auto& [code, row] : rows)
    {
        EXPECT_EQ(code, expected);
        // The code is held twice, as map key and inside the row, and the two must agree.
        EXPECT_EQ(row.code, code);
        EXPECT_EQ(row.codeName.empty(), code == 0) << code;
        EXPECT_FALSE(row.displayName.empty()) << code;
        ++expected;
    }
}

TEST(ParameterTable, BlockTypesAreUniqueAndZeroExactlyForComputedCodes)
{
    const std::set<std::int32_t> withoutBlock = CodesWithoutBlock();
    // 15 single codes, 77 from 78 to 154, 7 from 178 to 184 and 11 from 197 to 207 make 110. A set
    // drops a code entered twice without a word; this count reveals it.
    ASSERT_EQ(withoutBlock.size(), 110u);
    std::set<std::int32_t> seenTypes;
    for (const auto& [code, row] : GetParameterDescriptions().GetRows())
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(row.dataType == 0, withoutBlock.contains(code));
        if (row.dataType != 0)
        {
            // The second member of insert's result is false when the type was already seen in a
            // lower code's row.
            EXPECT_TRUE(seenTypes.insert(row.dataType).second) << "shared block type " << row.dataType;
            EXPECT_LE(row.dataType, 300);
            EXPECT_EQ(GetParameterIdByDataType(row.dataType), code);
        }
    }
    EXPECT_EQ(GetParameterDataType(PRM_APRINFO), 10);
    EXPECT_EQ(GetParameterDataType(PRM_APRINFO_2), 229);
}

TEST(ParameterTable, SharedKeyAndNameResolveToTheLowerCode)
{
    EXPECT_EQ(GetParameterCodeName(PRM_CORRUPT_EXT_BLOCK), L"CORRUPT_EXT_BLOCK");
    EXPECT_EQ(GetParameterCodeName(PRM_HAND_CORRUPT_EXT_BLOCK), L"CORRUPT_EXT_BLOCK");
    EXPECT_EQ(GetParameterIdByCodeName(L"CORRUPT_EXT_BLOCK"), 157);
    EXPECT_EQ(GetParameterDisplayName(PRM_CONTROL_SECTION_OVERSTEP), L"Контрольные участки");
    // Codes 25 and 154 carry the same display name; the reverse index keeps the lowest code, so
    // 154 can't be reached by name.
    EXPECT_EQ(GetParameterIdByName(L"Контрольные участки"), 25);
    // Every other key and display name belongs to its own code.
    for (const auto& [code, row] : GetParameterDescriptions().GetRows())
    {
        SCOPED_TRACE(code);
        // 158 is left out because its key leads to 157.
        if (code != 158)
        {
            EXPECT_EQ(GetParameterIdByCodeName(row.codeName), code);
        }
        if (code != 154)
        {
            EXPECT_EQ(GetParameterIdByName(row.displayName), code);
        }
    }
}

TEST(ParameterTable, UnitsAndNamesAreExactlyAsStored)
{
    struct Case
    {
        std::int32_t code;
        std::wstring unit;
    };
    // The Latin and the Cyrillic letter look alike on screen but differ as characters, so both are
    // written as escapes. Typed directly, a mix-up between the two units would be invisible here.
    const std::wstring latinAcceleration = L"м/\u0063"
                                           L"2";
    const std::wstring cyrillicAcceleration = L"м/\u0441"
                                              L"2";
    const std::wstring celsius = L"\u00B0\u0043";
    std::vector<Case> cases{{PRM_USK_LINEAR, cyrillicAcceleration},
                            {PRM_GRADIENT, L"\u2030"},
                            {PRM_PPR_NAK_LEFT, L"рад*100"},
                            {PRM_WAY_COORD, L"км+м"},
                            {PRM_PROFILE, L"см"},
                            {PRM_TIMESTAMP, L"с"},
                            {PRM_APRINFO, L""}};
    // These twelve codes have the Latin letter, while PRM_USK_LINEAR (51) above has the Cyrillic
    // one. Unifying the spelling in the table would break this test.
    for (std::int32_t code : {49, 50, 180, 182, 191, 192, 193, 194, 195, 196, 197, 198})
        cases.push_back({code, latinAcceleration});
    for (std::int32_t code : {40, 41, 253, 254, 258, 259})
        cases.push_back({code, celsius});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetParameterUnit(c.code), c.unit);
    }
    // The left/right wording of these two is swapped in the stored names; files and reports rely on it.
    EXPECT_EQ(GetParameterDisplayName(PRM_KN_LEFT), L"Короткие неровности правые");
    EXPECT_EQ(GetParameterDisplayName(PRM_KN_RIGHT), L"Короткие неровности левые");
    EXPECT_EQ(GetParameterCodeName(PRM_ZAZOR_RIGHT_FROM_CONFIG), L"ZAZOR_RIGHT_FROM_CONFIG");
    EXPECT_EQ(GetParameterDataType(PRM_PPR_GRAPH), 285);
}

TEST(ParameterTable, UnknownInputFallsBackToRowZero)
{
    // PARAMETER_CODE_COUNT is 266, the first code past the end; -1 lies just before the start.
    for (std::int32_t code : {999, -1, PARAMETER_CODE_COUNT})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(GetParameterDataType(code), 0);
        EXPECT_EQ(GetParameterDisplayName(code), L"Неизвестный параметр");
        EXPECT_TRUE(GetParameterCodeName(code).empty());
        EXPECT_TRUE(GetParameterUnit(code).empty());
    }
    struct Case
    {
        std::int32_t dataType;
        std::int32_t code;
    };
    // Type 0 is shared by 110 rows, and the lowest of them is row 0. 258 lies inside the range of
    // block types but belongs to no row, and a negative type is simply not found.
    for (const Case& c : std::vector<Case>{{19, 16}, {20, 17}, {0, 0}, {258, 0}, {-5, 0}})
    {
        SCOPED_TRACE(c.dataType);
        EXPECT_EQ(GetParameterIdByDataType(c.dataType), c.code);
    }
    EXPECT_EQ(GetParameterIdByCodeName(L"ABS_COORD"), 4);
    // Matching neither folds case nor trims blanks: a lower-case key or one trailing space is
    // already an unknown text.
    EXPECT_EQ(GetParameterIdByCodeName(L"abs_coord"), 0);
    EXPECT_EQ(GetParameterIdByCodeName(L""), 0);
    EXPECT_EQ(GetParameterIdByCodeName(L"ABS_COORD "), 0);
    EXPECT_EQ(GetParameterIdByName(L"Контрольные участки "), 0);
}

TEST(ParameterTable, ReturnedTextsAreTheTableOwn)
{
    // The texts live as long as the process: each lookup hands out the field of the table's row itself,
    // the unknown-parameter row for a code without one.
    struct Case
    {
        std::int32_t code;
        std::int32_t row;
    };
    const auto& rows = GetParameterDescriptions().GetRows();
    for (const Case& c :
         std::vector<Case>{{PRM_ABS_COORD, PRM_ABS_COORD}, {PRM_SPEED, PRM_SPEED}, {999, PRM_NONE}, {-1, PRM_NONE}})
    {
        SCOPED_TRACE(c.code);
        const VParameterDescription& row = rows.at(c.row);
        // Addresses are compared, not texts. A lookup returning a reference to some equal copy
        // would pass a text comparison and fail here.
        EXPECT_EQ(&GetParameterDisplayName(c.code), &row.displayName);
        EXPECT_EQ(&GetParameterCodeName(c.code), &row.codeName);
        EXPECT_EQ(&GetParameterUnit(c.code), &row.unit);
    }
}

TEST(ParameterTable, FirstRowForACodeStays)
{
    VParameterDescriptionTable table;
    AddParameterDescription(table, 4, 11, L"ABS_COORD", L"Абсолютная координата", L"м");
    // The second row for code 4 must leave no trace in the reverse indexes either. If Add indexed
    // it before noticing the duplicate, type 99 and key OTHER would lead to code 4, whose row
    // holds neither.
    AddParameterDescription(table, 4, 99, L"OTHER", L"Другое", L"");
    EXPECT_EQ(table.GetRow(4).dataType, 11);
    EXPECT_EQ(table.GetRow(4).codeName, L"ABS_COORD");
    EXPECT_EQ(table.FindByDataType(99), 0);
    EXPECT_EQ(table.FindByCodeName(L"OTHER"), 0);
    // Without a row 0 of its own a table still answers the unknown parameter.
    EXPECT_EQ(table.GetRow(7).displayName, L"Неизвестный параметр");
}

TEST(ParameterTable, CheckNamesTheFirstMissingCode)
{
    EXPECT_NO_THROW(CheckParameterDescriptions(GetParameterDescriptions()));

    VParameterDescriptionTable partial;
    for (const auto& [code, row] : GetParameterDescriptions().GetRows())
    {
        // Row 0 is left out as well, to show that the check starts at code 1: the error has to
        // name 265, not 0.
        if (code != 265 && code != 0)
            partial.Add(row);
    }
    try
    {
        CheckParameterDescriptions(partial);
        // FAIL ends the test function at once, so the steps after the handler run only when the
        // exception was thrown.
        FAIL() << "no error for a missing code";
    }
    catch (const std::runtime_error& e)
    {
        const std::string text = e.what();
        // The message is in the local code page, like every location error.
        const std::string expected = WStringToString(L"Параметр 265 не имеет описания") + " parameters.cpp:";
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test. The line number after the colon stays open, so edits in parameters.cpp
        // don't break it.
        EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    }
    // With 265 added the check passes although row 0 is still absent.
    partial.Add(GetParameterDescriptions().GetRow(265));
    EXPECT_NO_THROW(CheckParameterDescriptions(partial));
}
