// The texts of the joint state codes and the name functions of the joint model that must agree with them.

#include <gtest/gtest.h>

#include <algorithm>

#include "calclib/joints/JointValueTables.h"
#include "calclib/joints/VComplexJoint.h"

namespace
{
// Keeps only the codes, in table order, so one comparison of vectors checks both which entries a
// table has and how they are sorted.
std::vector<std::int32_t> Codes(const VJointValueTable& table)
{
    std::vector<std::int32_t> codes;
    for (const VJointValue& value : table)
        codes.push_back(value.code);
    return codes;
}
} // namespace

TEST(JointValueTables, ListsInTheirDisplayOrder)
{
    EXPECT_EQ(Codes(JointKindValues), (std::vector<std::int32_t>{-1, 1, 0, 2}));
    EXPECT_EQ(Codes(BallastSplashValues), (std::vector<std::int32_t>{0, 1, -1}));
    EXPECT_EQ(JointValueText(BallastSplashValues, -1), L"Длина выплеска равна или более 10 м");
    EXPECT_EQ(Codes(MissingBoltValues).front(), 1);
    EXPECT_EQ(Codes(BallastAmountValues).front(), 1);
    EXPECT_EQ(FasteningKindValues.size(), 21u);
    EXPECT_EQ(SleeperKindValues.size(), 17u);
    for (const VJointValueTable* table : {&FasteningKindValues, &SleeperKindValues})
        EXPECT_EQ(JointValueText(*table, 0), L"Некорректное значение");
    // The escape is an en dash: a text written with an ordinary hyphen would look much the same
    // and fail here.
    EXPECT_EQ(JointValueText(MissingBoltValues, 4).substr(0, 2), L"6\u2013");
    // The escape is the Latin K, which the eye cannot tell from the Cyrillic letter.
    EXPECT_EQ(JointValueText(FasteningKindValues, 1), L"\u004B2");
    EXPECT_NE(JointValueText(SleeperKindValues, 16).find(L'\u0451'), std::wstring::npos);
}

TEST(JointValueTables, TheJointModelNamesTheKindsAsTheTablesDo)
{
    struct Case
    {
        const VJointValueTable* table;
        std::wstring (*name)(std::int32_t);
    };
    for (const Case& c : std::vector<Case>{{&JointKindValues, GetJointKindName},
                                           {&JointBarKindValues, GetJointBarKindName},
                                           {&FasteningKindValues, GetFasteningTypeName},
                                           {&SleeperKindValues, GetSleeperTypeName}})
    {
        // The range runs past the known codes on purpose. The joint kinds have codes -1 to 2, so
        // for them -3, -2 and 3 to 25 check that both sides also agree on unknown codes.
        for (std::int32_t code = -3; code <= 25; ++code)
            EXPECT_EQ(c.name(code), JointValueText(*c.table, code)) << code;
        // Agreement alone would not show which text an unknown code gets, so it is pinned here.
        EXPECT_EQ(c.name(-100), L"Некорректное значение");
    }
}
