/*
 * Feeds hand-made oversteps one by one to the nodes that gather them into groups or pair them into
 * combinations, then drains the nodes and checks what came out. A group node keeps a window of
 * accepted oversteps, a combination node keeps candidates that wait for a partner, and both give
 * up the members they have used. The instruction in force and the situation, with its speeds and
 * the empty train flag, decide what is accepted, so each test sets them before it feeds a node.
 * Output left unread is logged as an error when a node is destroyed.
 */
#include <gtest/gtest.h>

#include "baselib/log/tests/VLogCapture.h"

#include "calclib/overstep/VDistortionOverstep.h"
#include "calclib/overstep/VOverstepGroupDetector.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/overstep/VRichOverstep.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/overstep/tests/WaveTestSupport.h"

namespace
{
// A single overstep over [from, to] of the type, degree 2, at 120/80 unless told.
boost::shared_ptr<VTestOverstep> Single(std::uint32_t type, double from, double to, double value, double length = 3,
                                        std::size_t degree = 2, std::int32_t side = 0)
{
    // The length is passed on its own and need not equal to - from, so a test can probe a length
    // limit without moving the overstep.
    auto overstep = MakeTestOverstep(from, to, value, length);
    overstep->kind = type;
    overstep->degree = degree;
    overstep->side = side;
    // The restriction equals the permitted speeds, so a single overstep lowers nothing by itself.
    overstep->speeds = overstep->restrictionSpeeds = PF(120, 80);
    return overstep;
}

// Front only looks at the output and Pop removes it, so both are needed for the loop to end.
// Afterwards the node has no output, and a later HasData speaks of new results only.
std::vector<VBasicOverstepPtr> Drain(VDataOut<VBasicOverstepPtr>& node)
{
    std::vector<VBasicOverstepPtr> out;
    while (node.HasData())
    {
        out.push_back(node.Front());
        node.Pop();
    }
    return out;
}
} // namespace

TEST(OverstepGroupDetector, PitGroupFormsWhenTheWindowReachesTheCount)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // A window of 30 m, three members, and side -1 for the left. The side of a pit follows from
    // its type here, as Single leaves the side field at 0.
    VPitGroupDetector node(30, 3, -1, situation);
    node.Put(Single(PIT_LEFT_TYPE, 100, 101, 16));
    node.Put(Single(PIT_RIGHT_TYPE, 105, 106, 16)); // the other side
    node.Put(Single(PIT_LEFT_TYPE, 108, 109, 15));  // not above 15
    node.Put(Single(PIT_LEFT_TYPE, 110, 111, 16));
    EXPECT_FALSE(node.HasData());
    node.Put(Single(PIT_LEFT_TYPE, 127, 128, 17)); // the ends span 28 m
    const auto groups = Drain(node);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetTypeCode(), static_cast<int>(PIT_GROUP_TYPE));
    EXPECT_EQ(dynamic_cast<const VPitGroupOverstep&>(*groups[0]).GetMembers().size(), 3u);
    // The members are used up by the group, so the same pits cannot count towards a second one.
    EXPECT_EQ(node.GetWindowSize(), 0u);

    // 31 m between the first and the third: the first leaves the window, no group yet.
    node.Put(Single(PIT_LEFT_TYPE, 200, 201, 16));
    node.Put(Single(PIT_LEFT_TYPE, 210, 211, 16));
    node.Put(Single(PIT_LEFT_TYPE, 230, 231, 16));
    EXPECT_FALSE(node.HasData());
    // From 200 to 231 is 31 m, over the limit of 30, so only the pits at 210 and 230 remain. The
    // excluded pit at 215 would have made three within the window, but it is not taken.
    EXPECT_EQ(node.GetWindowSize(), 2u);
    auto excluded = Single(PIT_LEFT_TYPE, 215, 216, 16);
    excluded->Exclude(L"Сбой");
    node.Put(excluded);
    EXPECT_EQ(node.GetWindowSize(), 2u);
}

TEST(OverstepGroupDetector, AGroupWithoutRestrictionIsDiscarded)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    situation.speeds = PF(60, 60); // the cap at 60 lowers nothing
    VPitGroupDetector node(30, 3, 1, situation);
    for (double at : {100, 110, 120})
        node.Put(Single(PIT_RIGHT_TYPE, at, at + 1, 16));
    // The discarded group still empties the window, so its members do not join the next attempt
    // and the pit at 125 starts again from one.
    EXPECT_TRUE(node.IsEmpty());
    EXPECT_EQ(node.GetWindowSize(), 0u);
    node.Put(Single(PIT_RIGHT_TYPE, 125, 126, 16));
    EXPECT_EQ(node.GetWindowSize(), 1u);
}

TEST(OverstepGroupDetector, AcceptanceRules)
{
    VFixedSituation situation;
    {
        // The inner block ends this guard before the next instruction is set, so the two never
        // overlap.
        VInstructionGuard instruction(L"ЦП-617");
        // Under ЦП-617 the rich group takes any overstep of its side of degree 3, a pit included.
        EXPECT_TRUE(VRichGroupCondition::Accepts(*Single(PIT_LEFT_TYPE, 0, 1, 30, 3, 3, 1), 1, situation));
        EXPECT_FALSE(VRichGroupCondition::Accepts(*Single(RICH_TYPE, 0, 1, 30, 3, 4, 1), 1, situation));
        EXPECT_FALSE(VDistortionGroupCondition::Accepts(*Single(DISTORTION_TYPE, 0, 1, 17), 0, situation));
    }
    VInstructionGuard instruction(L"ЦДИ-436/р");
    // The three calls differ in one property each: length 19 is accepted and 20 is not, and the
    // same overstep on side 1 is refused by the node for side -1.
    EXPECT_TRUE(VRichGroupCondition::Accepts(*Single(RICH_TYPE, 0, 1, 26, 19, 2, -1), -1, situation));
    EXPECT_FALSE(VRichGroupCondition::Accepts(*Single(RICH_TYPE, 0, 1, 26, 20, 2, -1), -1, situation));
    EXPECT_FALSE(VRichGroupCondition::Accepts(*Single(RICH_TYPE, 0, 1, 26, 19, 2, 1), -1, situation));
    EXPECT_TRUE(VDistortionGroupCondition::Accepts(*Single(DISTORTION_TYPE, 0, 1, 17, 9), 0, situation));
    EXPECT_FALSE(VDistortionGroupCondition::Accepts(*Single(DISTORTION_TYPE, 0, 1, 17, 10), 0, situation));
    // The same pit of value 13 is refused here and accepted once the situation has an empty train.
    EXPECT_FALSE(V8PitGroupCondition::Accepts(*Single(PIT_LEFT_TYPE, 0, 1, 13), 0, situation));
    situation.emptyTrain = true;
    EXPECT_TRUE(V8PitGroupCondition::Accepts(*Single(PIT_LEFT_TYPE, 0, 1, 13), 0, situation));
    auto fast = Single(RICH_TYPE, 0, 1, 20, 3, 3);
    EXPECT_FALSE(VRichOrDistortionGroupCondition::Accepts(*fast, 0, situation));
    // Only the passenger speed changes, from 120 to 160, so the speed of the overstep itself
    // decides the acceptance.
    fast->speeds = PF(160, 80);
    EXPECT_TRUE(VRichOrDistortionGroupCondition::Accepts(*fast, 0, situation));
}

TEST(OverstepCombinationDetector, PairingDistanceBySpeed)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    struct Case
    {
        int speed;
        bool paired;
    };
    // The oversteps are identical in both cases and only the speed of the situation differs: a
    // distance of 15 m is close enough at 100 but too far at 80.
    for (const Case& c : {Case{100, true}, Case{80, false}})
    {
        SCOPED_TRACE(c.speed);
        VFixedSituation situation;
        situation.speeds = PF(c.speed, 60);
        VRichAndPitDetector node(situation);
        node.Put(Single(RICH_TYPE, 99.5, 100.5, 30, 12));
        node.Put(Single(PIT_LEFT_TYPE, 114.5, 115.5, 22)); // 15 m between the coordinates
        const auto combinations = Drain(node);
        ASSERT_EQ(combinations.size(), c.paired ? 1u : 0u);
        // A pair takes both members out of the buffer. Without a pair both stay and wait for a
        // later partner.
        EXPECT_EQ(node.GetCandidateCount(), c.paired ? 0u : 2u);
        if (c.paired)
        {
            EXPECT_EQ(combinations[0]->GetTypeCode(), static_cast<int>(RICH_AND_PIT_TYPE));
        }
    }
}

TEST(OverstepCombinationDetector, TheNewerCandidatePairsFirst)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    VRichAndDistortionDetector node(situation);
    const auto older = Single(RICH_TYPE, 100, 101, 30, 12);
    const auto newer = Single(RICH_TYPE, 104, 105, 30, 12);
    node.Put(older);
    node.Put(newer);
    node.Put(Single(PIT_LEFT_TYPE, 106, 107, 30)); // no partner family here
    node.Put(Single(DISTORTION_TYPE, 106, 107, 17, 5));
    auto combinations = Drain(node);
    ASSERT_EQ(combinations.size(), 1u);
    EXPECT_EQ(dynamic_cast<const VRichAndDistortionCombination&>(*combinations[0]).GetRich(), newer);
    // This distortion lies before the previous one, yet it still pairs: the older rich was left in
    // the buffer when the newer one was used.
    node.Put(Single(DISTORTION_TYPE, 102, 103, 17, 5));
    combinations = Drain(node);
    ASSERT_EQ(combinations.size(), 1u);
    EXPECT_EQ(dynamic_cast<const VRichAndDistortionCombination&>(*combinations[0]).GetRich(), older);
    // Left: the pit only.
    EXPECT_EQ(node.GetCandidateCount(), 1u);
}

TEST(OverstepCombinationDetector, CP617NeedsOverlapAndDegrees)
{
    VInstructionGuard instruction(L"ЦП-617");
    VFixedSituation situation;
    VRichAndPitDetector node(situation);
    node.Put(Single(RICH_TYPE, 100, 110, 30, 10, 3));
    // Each pit fails one condition: the first lies beyond the end of the rich at 110, the next
    // overlaps it but has degree 2. Only the last one meets both, and the rich must still be
    // waiting for it.
    node.Put(Single(PIT_LEFT_TYPE, 111, 112, 22, 3, 3)); // no overlap
    EXPECT_FALSE(node.HasData());
    node.Put(Single(PIT_LEFT_TYPE, 108, 109, 22, 3, 2)); // degree 2
    EXPECT_FALSE(node.HasData());
    node.Put(Single(PIT_LEFT_TYPE, 108, 109, 22, 3, 3));
    EXPECT_EQ(Drain(node).size(), 1u);
}

TEST(OverstepCombinationDetector, CandidateBufferIsTrimmedAndFlushed)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    VRichAndPitDetector node(situation);
    // 100 km of unpaired riches every 10 m: the buffer holds only those within reach of the newest one.
    for (int i = 0; i < 10000; ++i)
        node.Put(Single(RICH_TYPE, i * 10.0, i * 10.0 + 1, 30, 12));
    // With one rich every 10 m, the reach divided by 10 gives those behind the newest, and the 1
    // adds the newest itself. The lower bound below shows that the buffer is not simply emptied.
    EXPECT_LE(node.GetCandidateCount(), static_cast<std::size_t>(COMBINATION_CANDIDATE_REACH / 10) + 1);
    EXPECT_GT(node.GetCandidateCount(), 10u);
    // A rich far behind the newest overstep has left the buffer and pairs no more.
    node.Put(Single(PIT_LEFT_TYPE, 50, 51, 22));
    EXPECT_FALSE(node.HasData());
    // Flush drops the candidates that found no partner and produces no output for them.
    node.Flush();
    EXPECT_EQ(node.GetCandidateCount(), 0u);
    EXPECT_TRUE(node.IsEmpty());
}

TEST(OverstepGroupDetector, ParallelGroupCollectsByMember)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    VDataParallel<VBasicOverstepPtr, VBasicOverstepPtr> parallel;
    // Each processor receives every overstep and keeps its own state, so a pit used by a
    // combination is still free to join a group.
    parallel.AddProcessor(std::make_shared<VRichAndPitDetector>(situation));
    parallel.AddProcessor(std::make_shared<VPitGroupDetector>(30, 3, -1, situation));
    parallel.Put(Single(PIT_LEFT_TYPE, 100, 101, 22));
    parallel.Put(Single(PIT_LEFT_TYPE, 105, 106, 22));
    parallel.Put(Single(RICH_TYPE, 107, 108, 30, 12)); // pairs with the newer pit
    parallel.Put(Single(PIT_LEFT_TYPE, 109, 110, 22)); // makes the group of three pits
    const auto out = Drain(parallel);
    // The pit at 105 appears in both results. The combination comes first because its last member
    // arrived before the third pit.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->GetTypeCode(), static_cast<int>(RICH_AND_PIT_TYPE));
    EXPECT_EQ(out[1]->GetTypeCode(), static_cast<int>(PIT_GROUP_TYPE));
    parallel.Clear();
    parallel.Flush();
    EXPECT_TRUE(parallel.IsEmpty());
}

TEST(OverstepGroupDetector, RemoveShortOversteps)
{
    VOverstepMembers sequence{Single(PIT_LEFT_TYPE, 0, 1, 10, 2, 1), Single(PIT_LEFT_TYPE, 2, 3, 10, 5, 1),
                              Single(PIT_LEFT_TYPE, 4, 5, 10, 2, 2), Single(PIT_LEFT_TYPE, 6, 7, 10, 1, 1)};
    const VOverstepMembers kept{sequence[1], sequence[2]};
    // Like std::remove, the function moves the kept members to the front and returns the new end,
    // so the caller has to erase the rest. Only degree 1 below length 3 goes: the second stays for
    // its length 5, the third for its degree 2.
    sequence.erase(RemoveShortOversteps(sequence, 1, 3), sequence.end());
    EXPECT_EQ(sequence, kept);
}

TEST(OverstepGroupDetector, NodesByTheChannelsAndTheInstruction)
{
    VFixedSituation situation;
    situation.emptyTrain = true;
    situation.speeds = VSpeeds(VSpeed(120), VSpeed(80), VSpeed(90));
    // The pits stand 5 m apart, so eight of them reach from 100 to 136. Draining at the end
    // returns only the type codes in their order of output.
    const auto feedPits = [&](VOverstepParallel& parallel, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto pit = Single(PIT_LEFT_TYPE, 100 + i * 5, 101 + i * 5, 16, 3, 3);
            pit->speeds = situation.speeds;
            parallel.Put(pit);
        }
        std::vector<int> types;
        for (const VBasicOverstepPtr& overstep : Drain(parallel))
            types.push_back(overstep->GetTypeCode());
        return types;
    };
    {
        VInstructionGuard instruction(L"ЦДИ-436/р");
        const auto parallel = MakeGroupAndCombinationNodes(situation);
        // Three-pit groups of the left node; no 8-pit group under ЦДИ-436/р.
        EXPECT_EQ(feedPits(*parallel, 8), (std::vector<int>{74, 74}));
    }
    {
        VInstructionGuard instruction(L"ЦП-617");
        const auto parallel = MakeGroupAndCombinationNodes(situation);
        // The same eight pits now form one group of type 87 and no groups of three.
        EXPECT_EQ(feedPits(*parallel, 8), std::vector<int>{87});
        VDetectOptions::Instance().GetVar(L"USE_PIT_RIGHT").SetValue(L"Нет");
        const auto leftOnly = MakeGroupAndCombinationNodes(situation);
        // The option is reset before the pits are fed, so the nodes were chosen when they were
        // built. Resetting before the check also keeps the shared options unchanged for other
        // tests.
        VDetectOptions::Instance().GetVar(L"USE_PIT_RIGHT").ResetToDefault();
        EXPECT_TRUE(feedPits(*leftOnly, 8).empty());
    }
}

TEST(OverstepGroupDetector, UnreadOutputIsReportedWhenANodeEnds)
{
    VInstructionGuard instruction(L"ЦДИ-436/р");
    VFixedSituation situation;
    // The capture has to be alive before the nodes, since the message appears when they are
    // destroyed at the end of their block.
    VLogCapture log;
    {
        // Nodes that end without output log nothing, which shows that the messages below come from
        // unread results and not from every destruction.
        VPitGroupDetector drained(30, 3, -1, situation);
        VRichAndPitDetector empty(situation);
    }
    EXPECT_FALSE(log.Has(LogLevelError, L"VGroupDetector: Необработанные данные..."));
    {
        VPitGroupDetector node(30, 3, -1, situation);
        for (double at : {100, 110, 120})
            node.Put(Single(PIT_LEFT_TYPE, at, at + 1, 16));
        ASSERT_TRUE(node.HasData());
        VRichAndPitDetector pairs(situation);
        pairs.Put(Single(RICH_TYPE, 100, 101, 30, 12));
        pairs.Put(Single(PIT_LEFT_TYPE, 102, 103, 22));
        ASSERT_TRUE(pairs.HasData());
    }
    EXPECT_TRUE(log.Has(LogLevelError, L"VGroupDetector: Необработанные данные..."));
    // Each family of nodes reports under its own name, so the log shows which kind lost its
    // output.
    EXPECT_TRUE(log.Has(LogLevelError, L"VOverstepCombinationDetector: Необработанные данные..."));
}
