#include <gtest/gtest.h>

#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"

namespace
{

VSpeeds Make(std::initializer_list<std::pair<VSpeedCategory, std::int32_t>> entries)
{
    VSpeeds speeds;
    for (auto [category, speed] : entries)
        speeds.SetSpeed(category, speed);
    return speeds;
}

} // namespace

TEST(Speed, UnsetLosesInMinimumAndMaximum)
{
    EXPECT_EQ(MaxSpeed(80, -1), VSpeed(80));
    EXPECT_EQ(MaxSpeed(-1, 80), VSpeed(80));
    EXPECT_EQ(MaxSpeed(-1, -1), UnsetSpeed);
    EXPECT_EQ(MaxSpeed(60, 80), VSpeed(80));
    EXPECT_TRUE(SpeedLess(80, -1));
    EXPECT_TRUE(SpeedGreater(80, -1));
    EXPECT_FALSE(SpeedLess(-1, 80));
    EXPECT_FALSE(SpeedGreater(-1, 80));
    EXPECT_TRUE(IsSpeedAbove(80, -1));
    EXPECT_FALSE(IsSpeedAbove(80, 80));
    EXPECT_FALSE(IsSpeedAbove(-1, 10));
}

TEST(Speed, ReduceStopsAtZeroAndSkipsUnset)
{
    VSpeed speed = 5;
    EXPECT_TRUE(ReduceSpeed(speed, 10));
    EXPECT_EQ(speed.GetValue(), 0);
    VSpeed unset;
    EXPECT_FALSE(ReduceSpeed(unset, 10));
    EXPECT_EQ(unset, UnsetSpeed);
}

TEST(Speed, CategoryTablesFollowTheirCodes)
{
    EXPECT_EQ(SpeedCategoryText(0), L"пасс");
    EXPECT_EQ(SpeedCategoryText(13), L"эксперимент");
    EXPECT_EQ(SpeedCategoryText(14), L"");
    EXPECT_EQ(CategoryMask(9), 512);
    EXPECT_EQ(CategoryMask(10), 8192);
    EXPECT_EQ(CategoryMask(11), 1024);
    EXPECT_EQ(CategoryMask(13), 4096);
    EXPECT_EQ(CategoryMask(14), 0);
    EXPECT_EQ(CategoryFromCode(4), 4);
    EXPECT_EQ(CategoryFromCode(3), 0);
    EXPECT_EQ(CategoryFromCode(14), 0);
}

TEST(SpeedSet, MissingCategoryReadsAsTheSharedUnsetValue)
{
    VSpeeds speeds;
    EXPECT_EQ(&speeds.GetSpeed(3), &UnsetSpeed);
    speeds.SetSpeed(3, 70);
    speeds.SetSpeed(3, UnsetSpeed);
    EXPECT_TRUE(speeds.IsEmpty());
}

TEST(SpeedSet, MaximumIsUnsetWhenAnyEntryIs)
{
    EXPECT_EQ(Make({{0, 120}, {1, 80}}).GetMaxSpeed(), VSpeed(120));
    EXPECT_EQ(VSpeeds().GetMaxSpeed(), UnsetSpeed);
    VSpeeds withUnset(UnsetSpeed); // every category present with -1
    withUnset.SetSpeed(0, 120);
    EXPECT_EQ(withUnset.GetMaxSpeed(), UnsetSpeed);
    VSpeedCategory some[] = {1, 4};
    EXPECT_EQ(Make({{0, 120}, {1, 80}, {4, 200}}).GetMaxSpeedIn(some), VSpeed(200));
    EXPECT_EQ(Make({{0, 120}}).GetMaxSpeedIn(some), UnsetSpeed);
}

TEST(SpeedSet, PassFreightSpeedIsTheHigherOfTheTwo)
{
    EXPECT_EQ(Make({{0, 60}, {1, 80}}).GetPassFreightSpeed(), VSpeed(80));
    EXPECT_EQ(Make({{1, 80}}).GetPassFreightSpeed(), VSpeed(80));
    EXPECT_EQ(Make({{0, 60}}).GetPassFreightSpeed(), VSpeed(60));
    EXPECT_EQ(Make({{0, 60}, {1, 80}, {4, 200}}).GetMainSpeed(VMainSpeedKind::AllCategories), VSpeed(200));
}

TEST(SpeedSet, FourSpeedConstructorFillsFastFreightAndHighSpeed)
{
    VSpeeds speeds(160, 90, UnsetSpeed, 200);
    VSpeeds expected = Make({{0, 160}, {1, 90}, {11, 120}, {12, 140}, {13, 200}});
    for (VSpeedCategory category = 4; category <= 10; ++category)
        expected.SetSpeed(category, 200);
    EXPECT_EQ(speeds, expected);
    EXPECT_EQ(VSpeeds(100, 90, UnsetSpeed, UnsetSpeed), Make({{0, 100}, {1, 90}, {11, 100}, {12, 100}}));
}

TEST(SpeedSet, Texts)
{
    struct Case
    {
        VSpeeds speeds;
        std::wstring text;
        std::wstring shortText;
        std::wstring longText;
    };
    std::vector<Case> cases = {
        {Make({{0, 120}, {1, 80}}), L"120/80", L"120/80", L"120/80"},
        {Make({{0, 160}, {1, 90}, {4, 250}}), L"сапс250/160/90", L"сапс250/160/90", L"160/90/Сапсан(250)"},
        {Make({{0, 120}, {1, 80}, {3, 70}}), L"120/80/cр.70", L"120/80", L"120/80/Средн.(70)"},
        {Make({{1, 80}}), L"-/80", L"-/80", L"-/80"},
        {Make({{0, 120}, {1, 80}, {11, 120}}), L"/гр120(120)120/80", L"120/-/120/80", L"120/80/Груз. до 120(120)"},
        {Make({{0, 120}, {1, 80}, {2, 60}, {12, 140}}), L"/гр140(140)120/80/60", L"120/140/-/80",
         L"120/80/60/Груз. до 140(140)"},
        {Make({{0, 200}, {1, 80}, {5, 160}, {13, 100}}), L"стр160/эксп.100/200/80", L"стр160/эксп.100/200/80",
         L"200/80/Cтриж(160)/Эксперимент(100)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.text));
        EXPECT_EQ(c.speeds.ToText(), c.text);
        EXPECT_EQ(c.speeds.ToShortText(), c.shortText);
        EXPECT_EQ(c.speeds.ToLongText(), c.longText);
    }
}

TEST(SpeedSet, PackAndUnpackRoundTrip)
{
    VSpeeds speeds = Make({{0, 120}, {1, 80}, {10, 200}});
    std::array<std::uint16_t, VSpeeds::PackedWords> words{};
    ASSERT_EQ(speeds.Pack(words), 5u);
    EXPECT_EQ(std::vector<std::uint16_t>(words.begin(), words.begin() + 6),
              (std::vector<std::uint16_t>{8195, 0, 120, 80, 200, 0}));
    VSpeeds restored = Make({{3, 70}});
    EXPECT_EQ(restored.Unpack(words), 5u);
    EXPECT_EQ(restored, speeds);

    std::array<std::uint16_t, VSpeeds::PackedWords> full{};
    EXPECT_EQ(VSpeeds(100).Pack(full), 16u);
}

TEST(SpeedSet, UnpackSkipsNegativeWordsAndRejectsShortInput)
{
    std::uint16_t words[] = {3, 0, 0xFFFF, 60};
    VSpeeds speeds;
    EXPECT_EQ(speeds.Unpack(words), 4u);
    EXPECT_EQ(speeds, Make({{1, 60}}));

    std::uint16_t truncated[] = {7, 0, 50, 60};
    EXPECT_THROW(speeds.Unpack(truncated), std::runtime_error);
    EXPECT_TRUE(speeds.IsEmpty());
    std::array<std::uint16_t, 3> small{};
    EXPECT_THROW(Make({{0, 1}, {1, 2}}).Pack(small), std::runtime_error);
}

TEST(SpeedSet, CombineTakesTheLowerSetSpeed)
{
    VSpeeds a = Make({{0, 120}, {1, 80}});
    VSpeeds b = Make({{0, 100}, {2, 60}});
    EXPECT_EQ(CombineSpeedSets(a, b), Make({{0, 100}, {1, 80}, {2, 60}}));
    EXPECT_EQ(MergeSpeedSets(a, b, Make({{1, 40}})), Make({{0, 100}, {1, 40}, {2, 60}}));
    EXPECT_EQ(VSpeeds::LowerWhere(a, Make({{0, 100}, {1, 90}, {2, 10}})), Make({{0, 100}}));
}

TEST(SpeedSet, DiffersAndAnyLower)
{
    VSpeeds a = Make({{0, 120}, {1, 80}});
    EXPECT_FALSE(VSpeeds::Differs(a, Make({{0, 120}, {1, 80}})));
    EXPECT_TRUE(VSpeeds::Differs(a, Make({{0, 120}})));
    EXPECT_TRUE(VSpeeds::Differs(a, Make({{0, 120}, {1, 70}})));
    EXPECT_TRUE(VSpeeds::AnyLower(a, Make({{0, 130}, {1, 90}})));
    EXPECT_TRUE(VSpeeds::AnyLower(a, Make({{0, 120}})));
    EXPECT_FALSE(VSpeeds::AnyLower(a, Make({{0, 120}, {1, 80}})));
}

TEST(SpeedSet, ReduceAndLimit)
{
    VSpeeds all = Make({{0, 120}, {1, 80}, {2, 60}});
    all.ReduceAll(30);
    EXPECT_EQ(all, Make({{0, 90}, {1, 80}, {2, 60}}));

    VSpeeds freight = Make({{1, 80}, {2, 60}});
    freight.ReduceCategory(1, 30);
    EXPECT_EQ(freight, Make({{1, 50}, {2, 50}}));
    freight.ReduceCategory(0, 30);
    EXPECT_EQ(freight, Make({{1, 50}, {2, 50}}));

    VSpeeds limited = Make({{0, 120}, {1, 80}});
    EXPECT_FALSE(limited.LimitAll(120));
    EXPECT_TRUE(limited.LimitAll(100));
    EXPECT_EQ(limited, Make({{0, 100}, {1, 80}}));
    EXPECT_TRUE(limited.LimitAll(UnsetSpeed));
    EXPECT_EQ(limited, Make({{0, 0}, {1, 0}}));

    VSpeeds category = Make({{0, 120}});
    EXPECT_FALSE(category.LimitCategory(1, 50));
    EXPECT_FALSE(category.LimitCategory(0, 120));
    EXPECT_TRUE(category.LimitCategory(0, UnsetSpeed));
    EXPECT_EQ(category.GetSpeed(0), VSpeed(120));
    EXPECT_TRUE(category.LimitCategory(0, 70));
    EXPECT_EQ(category.GetSpeed(0), VSpeed(70));
}

TEST(SpeedBand, ClosedBandHoldsItsEndsAndNoUnsetSpeed)
{
    constexpr VSpeedBand band(61, 120);
    EXPECT_FALSE(band.Contains(60));
    EXPECT_TRUE(band.Contains(61));
    EXPECT_TRUE(band.Contains(120));
    EXPECT_FALSE(band.Contains(121));
    EXPECT_FALSE(band.Contains(UnsetSpeed));

    const VSpeedBand open(61, false, 120, false);
    EXPECT_FALSE(open.Contains(61));
    EXPECT_TRUE(open.Contains(62));
    EXPECT_FALSE(open.Contains(120));
    // An unset upper bound lies above every set speed, so only an unset speed reaches it.
    const VSpeedBand upward(200, true, UnsetSpeed, true);
    EXPECT_TRUE(upward.Contains(5000));
    EXPECT_TRUE(upward.Contains(UnsetSpeed));
}

TEST(SpeedBand, AbsentBandHoldsNothing)
{
    for (VSpeed speed : {VSpeed(-1), VSpeed(0), VSpeed(120), VSpeed(300)})
        EXPECT_FALSE(AbsentSpeedBand.Contains(speed)) << speed.GetValue();
}
