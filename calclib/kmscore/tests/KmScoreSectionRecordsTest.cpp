// Stored overstep records placed on the scoring sections of a ride, and the restrictions that under ЦП-617 stay at
// or above the passport speeds.

#include <gtest/gtest.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/kmscore/tests/KmTestSupport.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/situation/VSidewayList.h"

namespace
{
// The ride over [0, 3999] m of the km test passport (120/80 km/h there), with a side-track exit over [1600, 1700].
class KmScoreSectionRecords : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        coords.Create(4000, 0, 0);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            coords.GetItem(i) = static_cast<double>(i);
        sideways.Add(VSideway{1600, 1700, SIDEWAY_EXIT});
    }

    VKmScoreSections Built(std::int32_t instruction)
    {
        VKmScoreSections sections(passport, instruction);
        sections.Build(coords, passport, sideways);
        return sections;
    }

    // A stored record of a rich overstep at [from, to] with set speeds 120/80 and the restriction.
    VOverstepAnalysis Record(double from, double to, VSpeeds restriction = VSpeeds())
    {
        auto overstep = KmOverstep(13, 3, 12, restriction, from, to);
        overstep->wayCoord = VWayCoord(static_cast<std::int32_t>(100 + from / 1000), std::fmod(from, 1000));
        return VOverstepAnalysis(overstep);
    }

    VAprinfo passport = KmTestPassport();
    VAbsCoordData coords;
    VSidewayList sideways;
};

const VSpeeds Restricted{VSpeed(40), VSpeed(40)};
} // namespace

TEST_F(KmScoreSectionRecords, RecordsAreCopiedIntoTheirSectionAndScored)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VKmScoreSections sections = Built(INSTRUCTION_436);
    const VOverstepAnalysis restricting = Record(1343, 1347, Restricted);
    sections.AddOversteps(restricting);
    const VKmResultRow& row = sections.GetRow(1);
    ASSERT_EQ(row.kmData.oversteps.size(), 1u);
    // A copy of the record: the same overstep, not the same object.
    const auto& copy = dynamic_cast<const VOverstepAnalysis&>(*row.kmData.oversteps.front());
    EXPECT_NE(&copy, &restricting);
    EXPECT_EQ(copy.GetHash(), restricting.GetHash());
    EXPECT_EQ(copy.GetPenalty(), 12);
    EXPECT_FALSE(row.hasCorrectedOverstep);
    EXPECT_EQ(row.kmData.GetKmRating(), 2);
    ASSERT_EQ(row.notes.size(), 1u);
    EXPECT_EQ(row.notes.front().rfind(L"пк4 V=", 0), 0u) << row.notes.front();
    EXPECT_FALSE(row.restricted617);
}

TEST_F(KmScoreSectionRecords, CorrectedExcludedAndStrayRecords)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VKmScoreSections sections = Built(INSTRUCTION_436);
    // A deleted overstep: its current version is excluded; the section knows it was corrected, nothing is scored.
    VOverstepAnalysis deleted = Record(2100, 2104);
    deleted.SetCorrection(1, 4, 1);
    deleted.Exclude(L"Произведена коррекция");
    sections.AddOversteps(deleted);
    // A corrected version that stays scored.
    VOverstepAnalysis moved = Record(2200, 2204);
    moved.SetCorrection(4, 4, 1);
    sections.AddOversteps(moved);
    // On the side-track exit: counted there, not scored.
    sections.AddOversteps(Record(1650, 1654));
    const VKmResultRow& km102 = sections.GetRow(2);
    EXPECT_TRUE(km102.hasCorrectedOverstep);
    EXPECT_EQ(km102.kmData.oversteps.size(), 1u);
    EXPECT_EQ(km102.excludedOverstepCount, 0);
    const VKmResultRow& km101 = sections.GetRow(1);
    EXPECT_FALSE(km101.hasCorrectedOverstep);
    EXPECT_TRUE(km101.kmData.oversteps.empty());
    EXPECT_EQ(km101.excludedIntervalOverstepCount, 1);
    // Outside every section: a warning and nothing else.
    VLogCapture log;
    const VOverstepAnalysis stray = Record(5000, 5004);
    sections.AddOversteps(stray);
    EXPECT_TRUE(log.Has(LogLevelWarn, stray.GetDescription() + L": Отступление вне границ участков балльной оценки"));
    std::size_t scored = 0;
    for (std::size_t i = 0; i < sections.GetCount(); ++i)
        scored += sections.GetRow(i).kmData.oversteps.size();
    EXPECT_EQ(scored, 1u);
}

TEST_F(KmScoreSectionRecords, Cp617MarksRestrictionsThatStayAtThePassportSpeeds)
{
    VInstructionGuard instruction(L"ЦП-617");
    struct Case
    {
        std::int32_t instruction;
        VSpeeds own;
        VSpeeds restriction;
        bool restricted617;
        // The a-priori speeds the overstep got when it was placed; the passport's 120/80 unless a case says.
        VSpeeds aprinfo = VSpeeds(VSpeed(120), VSpeed(80));
    };
    const Case cases[] = {
        // The overstep's own set speeds lie above the passport's 120/80; it restricts them only down to the
        // passport speeds.
        {INSTRUCTION_CP617, VSpeeds(VSpeed(140), VSpeed(90)), VSpeeds(VSpeed(120), VSpeed(80)), true},
        // Its restriction lies below the passport speeds.
        {INSTRUCTION_CP617, VSpeeds(VSpeed(140), VSpeed(90)), Restricted, false},
        {INSTRUCTION_CP617, VSpeeds(VSpeed(120), VSpeed(80)), VSpeeds(VSpeed(100), VSpeed(80)), false},
        // Its own a-priori speeds count, not the installed passport's: below its 140/90 it restricts.
        {INSTRUCTION_CP617, VSpeeds(VSpeed(140), VSpeed(90)), VSpeeds(VSpeed(120), VSpeed(80)), false,
         VSpeeds(VSpeed(140), VSpeed(90))},
        // Under ЦДИ-436/р the flag is never set.
        {INSTRUCTION_436, VSpeeds(VSpeed(140), VSpeed(90)), VSpeeds(VSpeed(120), VSpeed(80)), false},
    };
    for (const Case& c : cases)
    {
        VKmScoreSections sections = Built(c.instruction);
        auto overstep = KmOverstep(13, 3, 0, c.restriction, 1343, 1347);
        overstep->speeds = c.own;
        overstep->aprinfoSpeeds = c.aprinfo;
        overstep->wayCoord = VWayCoord(101, 343);
        sections.AddOverstep(overstep);
        const VKmResultRow& row = sections.GetRow(1);
        EXPECT_EQ(row.restricted617, c.restricted617) << c.instruction << " " << c.restriction.ToText();
        EXPECT_EQ(row.notes.size(), 1u);
    }
}

TEST_F(KmScoreSectionRecords, RideOfAnEarlierInstructionIsScoredByTheCounter)
{
    // A ride decoded under ЦП-515 keeps that instruction in its records; its sections are scored by the counter.
    VInstructionGuard instruction(L"ЦДИ-436/р");
    for (const auto& [code, score, rating] :
         {std::tuple{INSTRUCTION_CP515, 500, 2}, std::tuple{INSTRUCTION_436, 12, 2}})
    {
        VKmScoreSections sections = Built(code);
        sections.AddOversteps(Record(1343, 1347, Restricted));
        sections.AddOversteps(Record(2343, 2347));
        const VKmResultRow& row = sections.GetRow(1);
        EXPECT_EQ(row.kmData.GetInstruction(), code);
        EXPECT_EQ(row.kmData.GetKmScore(), score) << code;
        EXPECT_EQ(row.kmData.GetKmRating(), rating) << code;
        // Km 102: one degree-3 rich overstep, no restriction.
        EXPECT_EQ(sections.GetRow(2).kmData.GetKmRating(), code == INSTRUCTION_CP515 ? 3 : 4) << code;
    }
}
