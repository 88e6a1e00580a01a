/*
 * Kilometre records are filled by hand with oversteps, frames, bounds and speeds, and the queries
 * that count, sum and describe them are checked. Counting queries look at every stored overstep,
 * while amounts and the resulting speeds leave out excluded ones. Direction, time and number text
 * depend on the frames, so a record without frames has to give defaults instead of reading one.
 * The header text combines the record's speeds with answers from a situation.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "calclib/overstep/VKESPKmData.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
boost::shared_ptr<VTestOverstep> Overstep(int type, std::size_t degree, VSpeeds restriction, bool excluded)
{
    auto overstep = MakeTestOverstep(100, 110);
    overstep->kind = static_cast<std::uint32_t>(type);
    overstep->degree = degree;
    overstep->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    // An empty restriction stands for "not restricted": the overstep then gets its permitted
    // 120/80 again, and equal speeds are no restriction.
    overstep->restrictionSpeeds = restriction.IsEmpty() ? overstep->speeds : restriction;
    if (excluded)
        overstep->Exclude(L"Сбой аппаратуры");
    return overstep;
}

// Fixed answers apart from two switches, kmOnly and wayClass, which select the form of the header
// and whether the class appears in it.
struct VHeaderSituation : VKmHeaderSituation
{
    bool kmOnly = false;
    std::int32_t wayClass = 0;
    bool IsKmOnlyMode() const override { return kmOnly; }
    std::wstring GetDirectionName() const override { return L"Москва - Воронеж"; }
    std::wstring GetDirectionCode() const override { return L"10101"; }
    std::wstring GetWayName() const override { return L"1"; }
    std::int32_t GetWayClass(double) const override { return wayClass; }
    std::wstring GetAdminSectionString(double) const override { return L"ПЧ-12"; }
    std::wstring GetRepairProjectName() const override { return L"Проект"; }
    VDateTime GetRepairProjectDate() const override { return VDateTime::FromTimeT(86400 * 31); }
};
} // namespace

TEST(KmOverstepQueries, EmptyKmGivesZerosAndNoRestriction)
{
    const VKESPKmData km;
    EXPECT_EQ(km.GetOverstepCount(), 0u);
    EXPECT_EQ(km.GetAmountByDegree(2), 0);
    EXPECT_EQ(km.GetAmountByGroup(1), 0);
    EXPECT_EQ(km.CountRestrictingOversteps(), 0u);
    EXPECT_TRUE(km.GetRestrictionSpeeds().IsEmpty());
    EXPECT_EQ(km.GetDirection(), 0);
    EXPECT_EQ(km.GetFirstFrameField(), 0);
    EXPECT_EQ(km.GetKmNumberText(), L"");
    // Access by index is checked, so an empty record throws even for index 0, while the summary
    // queries above answer with zeros.
    EXPECT_THROW(km.GetOverstep(0), std::out_of_range);
    EXPECT_THROW(km.GetFrame(0), std::out_of_range);
}

TEST(KmOverstepQueries, ExcludedOverstepsCountButDoNotSum)
{
    VKESPKmData km;
    km.oversteps = {Overstep(5, 2, VSpeeds(VSpeed(60), VSpeed(50)), true),
                    Overstep(5, 2, VSpeeds(VSpeed(60), VSpeed(50)), false),
                    Overstep(11, 2, VSpeeds(VSpeed(40), VSpeed(-1)), false), Overstep(21, 3, VSpeeds(), false),
                    Overstep(5, 3, VSpeeds(VSpeed(15), VSpeed(15)), true)};
    // The group is the first argument and the degree the second, against the order in the name:
    // three of the oversteps are of group 1 and degree 2, and none is of degree 1.
    EXPECT_EQ(km.CountByDegreeAndGroup(1, 2), 3u);
    // Only type 21 keeps its permitted speeds; the two excluded oversteps are counted here.
    EXPECT_EQ(km.CountRestrictingOversteps(), 4u);
    // Three oversteps are of degree 2, one of them excluded, which leaves 2.
    EXPECT_EQ(km.GetAmountByDegree(2), 2);
    EXPECT_EQ(km.GetAmountByType(5, 2), 1);
    EXPECT_EQ(km.GetAmountByType(5, 3), 0);
    EXPECT_EQ(km.GetAmountByGroup(2), 1);
    EXPECT_EQ(km.GetAmountByGroupAndDegree(1, 2), 2);
    EXPECT_EQ(km.GetRestrictingAmountByType(5), 1);
    EXPECT_EQ(km.GetRestrictingAmountByType(21), 0);
    // The predicate is also given the excluded oversteps: three are of type 5, though the amount
    // of that type at degree 2 is 1.
    EXPECT_EQ(km.GetAmountIf([](const VBasicOverstepPtr& o) { return o->IsType(5); }), 3);
    // 60/50 and 40/unset: passenger 40, freight 50; the excluded 15/15 is left out.
    EXPECT_EQ(km.GetRestrictionSpeeds(), VSpeeds(VSpeed(40), VSpeed(50)));
    EXPECT_EQ(km.CopyOversteps().size(), 5u);
}

TEST(KmOverstepQueries, FramesGiveDirectionAndNumber)
{
    struct Case
    {
        double first, last;
        int direction;
        double minCoord;
    };
    const std::vector<Case> cases{{100, 900, 1, 100}, {900, 100, -1, 100}, {500, 500, 0, 500}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        VKESPKmData km;
        km.km = 712;
        // The two frames differ in field and time, so a query that read the last frame instead of
        // the first would show 0 instead of 3 and 86400.
        km.frames = {boost::shared_ptr<VKmFrameRecord>(new VKmFrameRecord{c.first, 3, 86400}),
                     boost::shared_ptr<VKmFrameRecord>(new VKmFrameRecord{c.last, 0, 0})};
        // The sign of last minus first: 900 - 100 gives 1, the reverse gives -1, and equal
        // coordinates give 0.
        EXPECT_EQ(km.GetDirection(), c.direction);
        EXPECT_EQ(km.GetMinFrameCoord(), c.minCoord);
        EXPECT_EQ(km.GetFirstFrameField(), 3);
        EXPECT_EQ(km.GetKmNumberText(), L"712");
        EXPECT_EQ(km.GetFirstFrameTime().FormatDot(VTimeKind::Seconds),
                  VDateTime::FromUnixSeconds(86400).FormatDot(VTimeKind::Seconds));
    }
}

// A km that received no frame (a ride that only touches it) answers from its own bounds.
TEST(KmOverstepQueries, AKmWithoutFramesReadsNoFrame)
{
    VKESPKmData km;
    km.km = 713;
    // The bounds descend on purpose: the lowest coordinate must be the smaller of the two, yet the
    // direction stays 0 because it is not derived from the bounds.
    km.absStart = 2000;
    km.absEnd = 1000;
    EXPECT_EQ(km.GetDirection(), 0);
    EXPECT_EQ(km.GetMinFrameCoord(), 1000);
    EXPECT_EQ(km.GetFirstFrameField(), 0);
    // The number 713 is set, but its text stays empty until there is a frame.
    EXPECT_EQ(km.GetKmNumberText(), L"");
    EXPECT_EQ(km.GetFirstFrameTime().FormatDot(VTimeKind::Seconds),
              VDateTime::FromUnixSeconds(0).FormatDot(VTimeKind::Seconds));
}

TEST(KmOverstepQueries, HeaderLine)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VKESPKmData km;
    km.speeds = VSpeeds(VSpeed(120), VSpeed(80));
    km.tempSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
    VHeaderSituation situation;
    situation.wayClass = 2;
    EXPECT_EQ(km.GetKmHeaderText(situation), L"Москва - Воронеж(10101) Путь:1 класс: 2 ПЧ-12 Уст: 120/80 Врем: 60/60");

    // Class 0 and empty temporary speeds drop out together with their labels, leaving no gap in
    // the line.
    situation.wayClass = 0;
    km.tempSpeeds = VSpeeds();
    EXPECT_EQ(km.GetKmHeaderText(situation), L"Москва - Воронеж(10101) Путь:1 ПЧ-12 Уст: 120/80");

    // In this mode the class, the section and the temporary speeds are left out although they are
    // set again here, and the permitted speeds appear under another label.
    situation.kmOnly = true;
    situation.wayClass = 2;
    km.tempSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
    EXPECT_EQ(km.GetKmHeaderText(situation), L"Москва - Воронеж(10101) Путь:1 Ремонт: Проект " +
                                                 situation.GetRepairProjectDate().FormatDotDate() + L" Планир: 120/80");
}

TEST(KmOverstepQueries, ExportSpeedTexts)
{
    EXPECT_EQ(FormatSpeedsForExport(VSpeeds(VSpeed(120), VSpeed(80))), L"120/80");
    // The slash after 120 stays, so an unset freight speed is still seen as an empty second field.
    EXPECT_EQ(FormatSpeedsForExport(VSpeeds(VSpeed(120), VSpeed(-1))), L"120/");
    VSpeeds fast(VSpeed(140), VSpeed(90));
    // Index 4 is written third and index 5 fifth. The fourth field has no speed, and its empty
    // place is kept so that 200 does not move up.
    fast.SetSpeed(4, VSpeed(250));
    fast.SetSpeed(5, VSpeed(200));
    EXPECT_EQ(FormatSpeedsForExport(fast), L"140/90/250//200");
}
