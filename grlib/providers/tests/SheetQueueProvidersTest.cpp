// The queue providers of the ride graph sheets: oversteps as boxes of a band, events with the columns of the
// event strip.

#include <gtest/gtest.h>

#include <stdexcept>

#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/situation/tests/SituationTestSupport.h"
#include "grlib/providers/VKESPEventInfoData.h"
#include "grlib/providers/VKESPOverstepData.h"

namespace
{

// Feeds hand-made oversteps and plain events to the two sheet providers and checks the boxes and
// text columns they return. The helper builds an overstep whose length is the distance between its
// ends in either order, and whose restriction speeds equal the set speeds, so it restricts nothing
// until a test lowers them. The band turns oversteps into boxes, while the event list also sorts
// its entries and drops those marked as drawn, which shifts the indices of the rest.
boost::shared_ptr<VTestOverstep> Overstep(std::uint32_t type, std::size_t degree, double from, double to)
{
    auto overstep = MakeTestOverstep(from, to, 12, std::fabs(to - from));
    overstep->kind = type;
    overstep->degree = degree;
    overstep->speeds = VSpeeds(VSpeed(120), VSpeed(80));
    overstep->restrictionSpeeds = overstep->speeds;
    return overstep;
}

} // namespace

TEST(SheetOverstepBand, BoxesSpanTheOverstepAndRiseToItsDegree)
{
    VKESPOverstepData band;
    // An empty band throws for an index but answers 0 for its extremes.
    EXPECT_THROW(band.GetX(0), std::out_of_range);
    EXPECT_EQ(band.GetMinX(), 0);

    auto restricting = Overstep(5, 0, 1020, 1010); // recorded against the coordinates
    restricting->restrictionSpeeds = VSpeeds(VSpeed(60), VSpeed(60));
    auto excluded = Overstep(5, 2, 1100, 1104);
    excluded->Exclude(L"исключено");
    band.AddOverstep(restricting);
    band.AddOverstep(Overstep(5, 2, 1050, 1055));
    band.AddOverstep(excluded);

    ASSERT_EQ(band.GetCount(), 3u);
    // The overstep was given as 1020 to 1010; the box starts at the smaller coordinate and its
    // width is the positive distance, 10.
    EXPECT_EQ(band.GetX(0), 1010);
    EXPECT_EQ(band.GetSizeX(0), 10);
    // The degree is 0, yet the box is 4 high, because the restriction of 60/60 lies below the
    // speeds of 120/80. The second overstep has no such restriction and rises to its degree, 2.
    EXPECT_EQ(band.GetSizeY(0), 4);
    EXPECT_EQ(band.GetSizeY(1), 2);
    EXPECT_EQ(band.GetY(1), 0);
    EXPECT_EQ(band.GetFlags(1), 0u);
    EXPECT_EQ(band.GetFlags(2), 1u);
    EXPECT_EQ(band.GetMinX(), 1010);
    // The largest x is the start of the last box, not its end at 1104.
    EXPECT_EQ(band.GetMaxX(), 1100);
    EXPECT_THROW(band.GetSizeY(3), std::out_of_range);
    band.Clear();
    EXPECT_EQ(band.GetCount(), 0u);
}

TEST(SheetEventList, AnOverstepEventCarriesTheColumnsOfTheStrip)
{
    InstallDefaultDetectOptions();
    struct Case
    {
        const wchar_t* instruction;
        std::uint32_t type;
        std::size_t degree;
        bool exclude;
        bool framed;
        bool bold;
        bool faded;
        bool amountShown; // not excluded
    };
    // The looks vary separately: degree 3 makes the text bold under both instructions, types 23
    // and 10035 are framed even at low degrees, and exclusion fades the event. Exclusion also wins
    // over the degree: degree 4 is not bold once excluded.
    const std::vector<Case> cases = {
        {L"ЦДИ-436/р", 5, 2, false, false, false, false, true},   // severity class 3
        {L"ЦДИ-436/р", 5, 3, false, false, true, false, true},    // class 4
        {L"ЦДИ-436/р", 5, 2, true, false, false, true, false},    // class 0
        {L"ЦДИ-436/р", 23, 2, false, true, false, false, true},   // a framed type
        {L"ЦДИ-436/р", 10035, 0, false, true, false, false, true}, // framed
        {L"ЦП-617", 5, 3, false, false, true, false, true},
        {L"ЦП-617", 5, 2, false, false, false, false, true},
        {L"ЦП-617", 5, 4, true, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.degree << " " << c.exclude);
        // The instruction is set before the event is added, since it decides which text goes into
        // the amount column.
        VScopedDetectOption instruction(L"INSTRUCTION", c.instruction);
        auto overstep = Overstep(c.type, c.degree, 1000, 1010);
        if (c.exclude)
            overstep->Exclude(L"исключено");
        VKESPEventInfoData events;
        events.AddOverstepEvent(overstep);
        ASSERT_EQ(events.GetCount(), 1u);
        // The expected texts come from the overstep itself, so the test checks which text lands in
        // which column, not its wording.
        EXPECT_EQ(events.GetX(0), overstep->GetExactCoord());
        EXPECT_EQ(events.GetFlags(0), EVENT_OVERSTEP);
        EXPECT_EQ(events.GetPositionText(0), overstep->GetMeterText());
        EXPECT_EQ(events.GetOverstepText(0), overstep->GetTypeText());
        EXPECT_EQ(events.GetDegreeText(0), overstep->GetDegreeText());
        EXPECT_EQ(events.GetDeviationText(0), overstep->GetValueText());
        EXPECT_EQ(events.GetLengthText(0), overstep->GetLengthText());
        // The penalty column under ЦДИ-436/р, the empty column under ЦП-617, nothing for an excluded overstep.
        const bool cp617 = std::wstring(c.instruction) == L"ЦП-617";
        EXPECT_EQ(events.GetAmountText(0),
                  c.amountShown ? (cp617 ? overstep->GetEmptyText() : overstep->GetPenaltyText()) : L"");
        EXPECT_EQ(events.IsFramed(0), c.framed);
        EXPECT_EQ(events.IsBold(0), c.bold);
        EXPECT_EQ(events.IsFaded(0), c.faded);
        EXPECT_EQ(events.GetLabel(0), events.GetPositionText(0) + L" " + events.GetOverstepText(0));
    }
}

TEST(SheetEventList, SortIsStableAndDrawnEventsLeaveInOrder)
{
    VKESPEventInfoData events;
    EXPECT_EQ(events.GetX(0), 0); // an empty list answers 0
    events.AddEvent(20, L"20", L"b", EVENT_START);
    events.AddEvent(10, L"10", L"a", EVENT_START);
    events.AddEvent(20, L"20", L"c", EVENT_START);
    events.AddEvent(20, L"20", L"end", EVENT_END);
    EXPECT_THROW(events.GetX(4), std::out_of_range);
    events.Sort();
    std::vector<std::wstring> order;
    for (std::uint64_t i = 0; i < events.GetCount(); ++i)
        order.push_back(events.GetOverstepText(i));
    // Events are ordered by coordinate. At the shared 20 the end event moves ahead of the starts,
    // though it was added last, and the starts b and c keep the order they were added in.
    EXPECT_EQ(order, (std::vector<std::wstring>{L"a", L"end", L"b", L"c"}));
    EXPECT_TRUE(events.IsFramed(0));
    EXPECT_TRUE(events.GetRestrictionText(0).empty());

    events.MarkDrawn(0);
    // Marking moves nothing, so index 2 still means the sorted order, where it is b. Only
    // RemoveDrawn closes the gaps: end becomes 0 and c becomes 1.
    events.MarkDrawn(2);
    events.RemoveDrawn();
    ASSERT_EQ(events.GetCount(), 2u);
    EXPECT_EQ(events.GetOverstepText(0), L"end");
    EXPECT_EQ(events.GetOverstepText(1), L"c");
    EXPECT_FALSE(events.IsDrawn(0));
    // Two events remain, so index 2, valid before the removal, is now past the end.
    EXPECT_THROW(events.MarkDrawn(2), std::out_of_range);
}
