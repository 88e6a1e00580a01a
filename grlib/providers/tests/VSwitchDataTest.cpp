/*
 * Checks how switch records become drawable points and sections. A test builds cards in the
 * fixture's deque and hands them to VSwitchData, which places a point at the frog, and to
 * VSwitchSectionsData, which covers the whole length of the switch. Both providers read the card
 * again at each call, so a position added to a card later shifts what they answer. The cards must
 * therefore stay alive and in place for as long as the providers are read.
 */
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "calclib/options/VDetectOptions.h"
#include "grlib/providers/VSwitchData.h"

namespace
{

// Options are reset and one of them set to "Нет" before a test builds its first card, so the tests
// do not depend on the order they run in.
class SwitchData : public testing::Test
{
protected:
    void SetUp() override
    {
        VDetectOptions::Instance().SetDefaults();
        ASSERT_TRUE(VDetectOptions::Instance().GetVar(L"SWITCH_SIDE_CORRECTION").SetValue(L"Нет"));
        VDetectOptions::SetInitialized();
    }

    // A switch point owned by the test, as the switch card and the sheets own theirs.
    const SwitchCardRecord& Add(std::int32_t dir, std::int32_t side, double o, const std::wstring& num,
                                const std::wstring& mark)
    {
        // The returned reference stays good while more cards are added, because growth at the end
        // of a deque does not move its elements.
        return cards.emplace_back(SwitchCardRecord::Init(VAprinfoSwitchRecord(dir, side, o, num, mark, 1)));
    }

    // A vector would move the cards when it grows and leave the references held by the tests and
    // providers dangling.
    std::deque<SwitchCardRecord> cards;
};

std::vector<std::wstring> Labels(const VDataProvider& provider)
{
    std::vector<std::wstring> labels;
    for (std::uint64_t i = 0; i < provider.GetCount(); ++i)
        labels.push_back(provider.GetLabel(i));
    return labels;
}

} // namespace

// The low part numbers the orientation by side first, then direction: (-1, -1) is 1, (-1, 1) is 2,
// (1, -1) is 3 and (1, 1) is 4. A zero in either gives 0. Bit 32 is independent of that and is set
// here for the marks ending in "п", even when the orientation is 0.
TEST_F(SwitchData, FlagsCarryOrientationAndListedFrogMark)
{
    struct Case
    {
        std::int32_t side;
        std::int32_t dir;
        const wchar_t* mark;
        std::uint64_t flags;
    };
    const std::uint64_t listed = std::uint64_t{1} << 32;
    for (const Case& c : std::vector<Case>{{-1, -1, L"1/11", 1},
                                           {-1, 1, L"1/11п", listed | 2},
                                           {1, -1, L"1/18п", listed | 3},
                                           {1, 1, L"1/22п", listed | 4},
                                           {1, 1, L"1/22", 4},
                                           {0, 1, L"1/11", 0},
                                           {-1, 0, L"1/18п", listed}})
    {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.dir << " " << c.mark);
        // New providers for each case keep the switch under test at index 0, although the cards
        // pile up in the fixture.
        VSwitchData switches;
        VSwitchSectionsData sections;
        // Add takes the direction before the side, the reverse of the order in Case.
        const SwitchCardRecord& card = Add(c.dir, c.side, 1000, L"7", c.mark);
        switches.AddSwitch(card);
        sections.AddSwitch(card);
        EXPECT_EQ(switches.GetFlags(0), c.flags);
        EXPECT_EQ(sections.GetFlags(0), c.flags);
        EXPECT_EQ(switches.GetLabel(0), L"7");
    }
}

TEST_F(SwitchData, PositionAndExtentFollowTheCorrection)
{
    // "1/11п": 2.765 m before the switch point, 28.048 m from it to the frog, 8.83 m beyond.
    const SwitchCardRecord& forward = Add(1, -1, 1000, L"1", L"1/11п");
    const SwitchCardRecord& backward = Add(-1, 1, 2000, L"2", L"1/11п");
    VSwitchData switches;
    VSwitchSectionsData sections;
    for (const SwitchCardRecord* card : {&forward, &backward})
    {
        switches.AddSwitch(*card);
        sections.AddSwitch(*card);
    }
    // The frog lies along the switch's direction: 1000 + 28.048 for the forward one, 2000 - 28.048
    // for the backward one.
    EXPECT_NEAR(switches.GetX(0), 1028.048, 1e-9);
    EXPECT_NEAR(switches.GetX(1), 1971.952, 1e-9);
    EXPECT_EQ(switches.GetSizeX(0), 0);
    // The forward section starts at 1000 - 2.765 and is 2.765 + 28.048 + 8.83 = 39.643 long. The
    // backward one is mirrored and starts at its far end, 2000 - 28.048 - 8.83 = 1963.122.
    EXPECT_NEAR(sections.GetX(0), 997.235, 1e-9);
    EXPECT_NEAR(sections.GetSizeX(0), 39.643, 1e-9);
    EXPECT_NEAR(sections.GetX(1), 1963.122, 1e-9);
    EXPECT_NEAR(sections.GetSizeX(1), 39.643, 1e-9);

    // A switch-point report 3 m past the passport point moves both, read at the next call.
    cards.front().positions.push_back(SwitchPosition{SWITCH_POINT_KIND, 1003, -1, 0});
    EXPECT_NEAR(switches.GetX(0), 1031.048, 1e-9);
    EXPECT_NEAR(sections.GetX(0), 1000.235, 1e-9);
    EXPECT_NEAR(sections.GetSizeX(0), 39.643, 1e-9);
    EXPECT_DOUBLE_EQ(switches.GetMinX(), switches.GetX(0));
    EXPECT_DOUBLE_EQ(switches.GetMaxX(), switches.GetX(1));
}

TEST_F(SwitchData, UnknownDirectionUsesThePassportRange)
{
    // Added directly because Add returns a const reference and the passport range has to be
    // written into the card.
    SwitchCardRecord& card =
        cards.emplace_back(SwitchCardRecord::Init(VAprinfoSwitchRecord(0, 1, 500, L"3", L"1/11", 1)));
    card.base = 490;
    card.end = 530;
    VSwitchSectionsData sections;
    sections.AddSwitch(card);
    card.positions.push_back(SwitchPosition{SWITCH_POINT_KIND, 502, 1, 0});
    // Without a direction the section runs from base to end, 490 to 530. The report at 502 does
    // not shift it, unlike for a switch of known direction.
    EXPECT_DOUBLE_EQ(sections.GetX(0), 490);
    EXPECT_DOUBLE_EQ(sections.GetSizeX(0), 40);
}

TEST_F(SwitchData, AddedInOrderOfTheSwitchPoint)
{
    VSwitchData switches;
    // The label joins the position with the number of cards already held, so it records the order
    // of adding: 300/0, 100/1, 400/2, 200/3, 200/4. The two switches at 200 must keep that order
    // after sorting.
    for (double o : {300.0, 100.0, 400.0, 200.0, 200.0})
        switches.AddSwitch(
            Add(1, -1, o, std::to_wstring(static_cast<int>(o)) + L"/" + std::to_wstring(cards.size()), L"1/11"));
    EXPECT_EQ(Labels(switches), (std::vector<std::wstring>{L"100/1", L"200/3", L"200/4", L"300/0", L"400/2"}));

    // The first index out of range, 5 here.
    const std::uint64_t past = switches.GetCount();
    EXPECT_THROW(switches.GetX(past), std::out_of_range);
    EXPECT_THROW(switches.GetY(past), std::out_of_range);
    EXPECT_THROW(switches.GetFlags(past), std::out_of_range);
    EXPECT_THROW(switches.GetLabel(past), std::out_of_range);

    switches.Clear();
    EXPECT_EQ(switches.GetCount(), 0u);
    EXPECT_EQ(switches.GetMinX(), 0);
}
