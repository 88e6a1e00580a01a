/*
 * Drives the control section overstep with short runs of points and checks the mean or deviation
 * it gets, the norm it picks and the verdict it words. Points builds the run, and Sections holds
 * the nominal values that the overstep asks of the situation. Option guards decide whether figures
 * join the text and whether a deviation type is shown. The last test holds the table of kinds
 * against the lookup functions.
 */
#include <gtest/gtest.h>

#include "baselib/strlib/VException.h"
#include "calclib/overstep/VControlSectionOverstep.h"
#include "calclib/overstep/tests/FamilyTestSupport.h"

namespace
{
VPointSequence Points(std::vector<double> values, std::vector<std::uint8_t> corrupt = {})
{
    // The value with index i lies at 100 + 10 * i metres and takes i as its dpp. Flags missing
    // from the shorter list count as 0, so {0, 1} marks just the second point.
    VPointSequence points;
    for (std::size_t i = 0; i < values.size(); ++i)
        points.push_back(FamilyPoint(100 + 10 * i, values[i], static_cast<std::int32_t>(i),
                                     i < corrupt.size() ? corrupt[i] : 0));
    return points;
}

VFamilySituation Sections()
{
    VFamilySituation situation;
    situation.checkSections = {{0, {50, 3}}, {1, {1520, 2.0}}, {2, {5.5, 4}}};
    return situation;
}
} // namespace

TEST(ControlSectionOverstep, MeanOfTheValidPointsAgainstTheNorm)
{
    VOptionGuard values(L"SHOW_CONTROL_SECTION_VALUES", L"Да");
    const VFamilySituation situation = Sections();
    // 1521.4 is the mean of the three valid points; the corrupt 1600 does not count.
    const VControlSectionOverstep mean(Points({1521, 1600, 1522.2, 1521}, {0, 1}), situation, 29, 31);
    EXPECT_EQ(mean.GetValue(), 1521.4);
    EXPECT_EQ(mean.GetNorma(), 1520);
    // Unlike the mean, the maximum takes in the corrupt point.
    EXPECT_EQ(mean.GetMaxValue(), 1600);
    EXPECT_EQ(mean.GetLength(), 30);
    EXPECT_EQ(mean.GetGroup(), 8);
    EXPECT_FALSE(mean.IsWithinNorm());
    EXPECT_EQ(mean.GetSeverityClass(), 4);
    EXPECT_EQ(mean.GetComments(), (std::vector<std::wstring>{L"не в норме!", L"(1521.4/1520)"}));
    EXPECT_TRUE(mean.GetSpeeds().IsEmpty());
    EXPECT_TRUE(mean.IsShown());
    EXPECT_FALSE(mean.IsShownInReport());
    const std::wstring description = L"12 км 345 м (110.00) МО шаблон не в норме! (1521.4/1520)      ";
    EXPECT_EQ(mean.GetDescription(), description);
    EXPECT_EQ(mean.GetDescriptionHash(), Fnv1a64(u"12 км 345 м (110.00) МО шаблон не в норме! (1521.4/1520)      "));
    ExpectRoundTrip(mean);

    // Both guards hold the same key, so this value wins until the end of the test, where the key
    // goes back to its default.
    VOptionGuard noValues(L"SHOW_CONTROL_SECTION_VALUES", L"Нет");
    // The mean 1520.8 is 0.8 off the norm and passes, while 1.4 off failed above.
    const VControlSectionOverstep within(Points({1520.6, 1521}), situation, 29, 31);
    EXPECT_EQ(within.GetTypeText(), L"МО шаблон в норме!");
    EXPECT_EQ(within.GetSeverityClass(), 3);
}

TEST(ControlSectionOverstep, VerdictsByTypeCode)
{
    VOptionGuard values(L"SHOW_CONTROL_SECTION_VALUES", L"Нет");
    const VFamilySituation situation = Sections();
    struct Case
    {
        std::vector<double> values;
        std::int32_t typeCode, sectionType;
        double value;
        bool within;
    };
    // Two points deviate by half their distance, so {0, 4.6} gives 2.3. A lone point gives 0,
    // which is 100 per cent off the nominal 2.0 and fails. Type 10051 turns 650 into 6.5 before it
    // is judged.
    const std::vector<Case> cases{
        {{52}, 30, 29, 52, true},          {{54.1}, 30, 29, 54.1, false},
        // Deviations 2.3 and 2.4 against 2.0: 15 and 20 per cent.
        {{0, 4.6}, 44, 31, 2.3, true},     {{0, 4.8}, 44, 31, 2.4, false},
        {{7}, 44, 31, 0, false},           {{10, 16}, 45, 29, 3, true},
        {{650}, 10051, 68, 6.5, true},     {{700}, 10051, 68, 7, false},
        {{0, 10}, 10075, 137, 5, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.typeCode << " " << c.value);
        const VControlSectionOverstep section(Points(c.values), situation, c.typeCode, c.sectionType);
        EXPECT_DOUBLE_EQ(section.GetValue(), c.value);
        EXPECT_EQ(section.IsWithinNorm(), c.within);
        EXPECT_EQ(section.GetNormStatusText(), c.within ? L"в норме!" : L"не в норме!");
    }
    const VControlSectionOverstep gaugeRail(Points({3}), situation, 10055, 46);
    EXPECT_EQ(gaugeRail.GetValue(), 75.5);
}

TEST(ControlSectionOverstep, NoVerdictWithoutNormOrValidPoints)
{
    VOptionGuard values(L"SHOW_CONTROL_SECTION_VALUES", L"Нет");
    const VFamilySituation situation = Sections();
    // No nominal deviation for the section kind 6: no percentage of 0.
    const VControlSectionOverstep noNorm(Points({1, 5}), situation, 10049, 72);
    EXPECT_EQ(noNorm.GetNorma(), 0);
    EXPECT_TRUE(noNorm.IsWithinNorm());
    // With no valid point the value is 0, far from 1520, yet the verdict stays within the norm.
    const VControlSectionOverstep allCorrupt(Points({1, 5}, {1, 1}), situation, 29, 31);
    EXPECT_EQ(allCorrupt.GetValue(), 0);
    EXPECT_TRUE(allCorrupt.IsWithinNorm());
    EXPECT_EQ(allCorrupt.GetComments(), std::vector<std::wstring>{L"в норме!"});
}

TEST(ControlSectionOverstep, ShownTypesAndKinds)
{
    const VFamilySituation situation = Sections();
    const VControlSectionOverstep deviation(Points({0, 4.6}), situation, 44, 31);
    EXPECT_FALSE(deviation.IsShown());
    {
        // The option is read when IsShown is called, so an overstep built before the guard changes
        // its answer.
        VOptionGuard sko(L"SHOW_CONTROL_SECTION_SKO", L"Да");
        EXPECT_TRUE(deviation.IsShown());
    }
    EXPECT_THROW(VControlSectionOverstep(Points({1}), situation, 29, 30), VSimpleException);
    EXPECT_EQ(ControlSectionKindIndex(239), 1);
    EXPECT_EQ(ControlSectionKindIndex(137), 10);
    const std::vector<VControlSectionKind> kinds = MakeControlSectionKinds();
    ASSERT_EQ(kinds.size(), 17u);
    EXPECT_EQ(kinds[5].sectionType, 29);
    EXPECT_EQ(kinds[16].deviationTypeCode, 10075);
    // Every row must agree with the helpers: its mean code is accepted, its deviation code is
    // refused and its section type resolves to an index.
    for (const VControlSectionKind& kind : kinds)
    {
        EXPECT_TRUE(IsControlSectionMeanType(kind.meanTypeCode));
        EXPECT_FALSE(IsControlSectionMeanType(kind.deviationTypeCode));
        EXPECT_NO_THROW(ControlSectionKindIndex(kind.sectionType));
    }
}
