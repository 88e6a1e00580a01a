/*
 * Pins the lookups between overstep type codes, their short names and their classifier codes. The
 * first test walks the tables themselves; the other two go through the lookup functions, which
 * answer an empty string or 0 when they have nothing to give. An entry added to either table
 * changes a size expected here.
 */
#include <gtest/gtest.h>

#include <cwctype>
#include <vector>

#include "calclib/params/OverstepTypes.h"

TEST(OverstepTypes, TablesHoldTheirEntries)
{
    EXPECT_EQ(OVERSTEP_TYPE_SHORT_NAMES.size(), 203u);
    EXPECT_EQ(OVERSTEP_TYPE_CLASSIFIER_CODES.size(), 53u);
    EXPECT_EQ(OVERSTEP_TYPE_SHORT_NAMES.begin()->first, 0u);
    for (const auto& [type, code] : OVERSTEP_TYPE_CLASSIFIER_CODES)
    {
        SCOPED_TRACE(type);
        EXPECT_TRUE(OVERSTEP_TYPE_SHORT_NAMES.contains(type));
        ASSERT_EQ(code.size(), 12u);
        for (wchar_t c : code)
        {
            EXPECT_TRUE(c >= L'0' && c <= L'9');
        }
    }
    EXPECT_EQ(OverstepTypeClassifierCode(77), OverstepTypeClassifierCode(82));
}

TEST(OverstepTypes, ShortNameLookups)
{
    struct Case
    {
        VOverstepTypeCode type;
        std::wstring name;
    };
    for (const Case& c : std::vector<Case>{{9999, L""},
                                           {0, L""},
                                           {35, L"резерв 35"},
                                           {10083, L"Доп.\u0041нп"},
                                           {20001, L"Pde"},
                                           {0x3000006, L"Пр.пр."}})
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(OverstepTypeShortName(c.type), c.name);
    }
    struct Reverse
    {
        std::wstring name;
        VOverstepTypeCode type;
    };
    // Names are matched exactly: one trailing space turns 106 into 0.
    for (const Reverse& c : std::vector<Reverse>{
             {L"Пр ис", 88}, {L"НПК.л", 106}, {L"Пу.л", 79}, {L"П", 11}, {L"Пр.лв.", 0x1000005}, {L"НПК.л ", 0}})
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(OverstepTypeByShortName(c.name), c.type);
    }
}

TEST(OverstepTypes, ClassifierCodeLookups)
{
    EXPECT_EQ(OverstepTypeClassifierCode(0x1000005), L"090008003013");
    EXPECT_EQ(OverstepTypeClassifierCode(5), L"090004012166");
    EXPECT_EQ(OverstepTypeClassifierCode(101), L"090004000316");
    EXPECT_EQ(OverstepTypeClassifierCode(10039), L"");
}
