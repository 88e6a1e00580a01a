/*
 * Checks a collector that keeps two views of the oversteps put into it: a list sorted by
 * coordinate and a queue of messages in order of arrival. Oversteps come singly or as the contents
 * of a kilometre, and reading the messages leaves the list as it was. The last test builds a
 * message directly and checks its time stamp and default fields.
 */
#include <gtest/gtest.h>

#include <vector>

#include "calclib/detectors/VOverstepCollector.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// The overstep reaches 1 m to each side of the coordinate, so At(300) runs from 299 to 301.
VBasicOverstepPtr At(double coord, double value = 0)
{
    return MakeTestOverstep(coord - 1, coord + 1, value, 2);
}

// Empties the message queue, so a second call returns only what was put in between.
std::vector<VKespMessageData> Messages(VOverstepCollector& collector)
{
    std::vector<VKespMessageData> out;
    while (collector.HasData())
    {
        out.push_back(collector.Front());
        collector.Pop();
    }
    return out;
}
} // namespace

TEST(OverstepCollector, KeepsCoordinateOrderAndAnnouncesInArrivalOrder)
{
    VOverstepCollector collector;
    // Sorted by coordinate these become indices 1, 3, 4 (all at 100), 2 (at 200) and 0 (at 300).
    // The comparisons are between pointers, so the collector must hand back the same objects, not
    // equal copies.
    const std::vector<VBasicOverstepPtr> arrivals{At(300), At(100), At(200), At(100, 5), At(100, 7)};
    for (const auto& overstep : arrivals)
        collector.Put(overstep);

    // Equal coordinates keep their arrival order: the list is the same on every run over a ride.
    EXPECT_EQ(collector.GetOversteps(),
              (std::vector<VBasicOverstepPtr>{arrivals[1], arrivals[3], arrivals[4], arrivals[2], arrivals[0]}));
    const auto messages = Messages(collector);
    ASSERT_EQ(messages.size(), arrivals.size());
    for (std::size_t i = 0; i < arrivals.size(); ++i)
    {
        EXPECT_EQ(messages[i].kind, MESSAGE_OVERSTEP);
        EXPECT_EQ(messages[i].overstep, arrivals[i]);
        EXPECT_FALSE(messages[i].kmData);
        EXPECT_FALSE(messages[i].time.IsNull());
        EXPECT_TRUE(messages[i].text.empty());
        EXPECT_EQ(messages[i].gapSide, 0);
        EXPECT_EQ(messages[i].gapWidth, -1);
    }
}

TEST(OverstepCollector, TakesTheOverstepsOfAKilometreInTheirOrder)
{
    VOverstepCollector collector;
    auto km = boost::shared_ptr<VKESPKmData>(new VKESPKmData());
    // A kilometre without oversteps leaves no trace, neither a message nor a list entry.
    collector.Put(km);
    EXPECT_TRUE(collector.IsEmpty());
    EXPECT_TRUE(collector.GetOversteps().empty());

    // The same object is filled and put again: the earlier empty Put must not make the collector
    // skip it. The coordinates fall, so message order (520, 510) and list order (510, 520) differ.
    km->oversteps = {At(520), At(510)};
    collector.Put(km);
    const auto messages = Messages(collector);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].overstep, km->oversteps[0]);
    EXPECT_EQ(messages[1].overstep, km->oversteps[1]);
    EXPECT_EQ(collector.GetOversteps(), (std::vector<VBasicOverstepPtr>{km->oversteps[1], km->oversteps[0]}));
}

TEST(KespMessage, AMessageMadeWithItsTextAndPlaceIsStampedNowWithTheDefaults)
{
    struct Case
    {
        std::int32_t kind;
        std::wstring text;
        VWayCoord at;
    };
    // Neither the kind nor the text is checked.
    const Case cases[] = {
        {MESSAGE_APRINFO_EVENT, L"Начало кривой", VWayCoord(104, 250.5f)},
        {MESSAGE_MARK, L"мост", VWayCoord(12, 0)},
        {MESSAGE_NONE, L"", VWayCoord(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The clock is read on both sides of the constructor, so the stamp must lie between the
        // two readings. The bounds are inclusive because all three may fall on the same tick.
        const double before = VDateTime::Now().ToSeconds();
        const VKespMessageData message(c.kind, c.text, c.at);
        const double after = VDateTime::Now().ToSeconds();
        EXPECT_EQ(message.kind, c.kind);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.wayCoord.km, c.at.km);
        EXPECT_EQ(message.wayCoord.m, c.at.m);
        EXPECT_FALSE(message.overstep);
        EXPECT_FALSE(message.kmData);
        EXPECT_GE(message.time.ToSeconds(), before);
        EXPECT_LE(message.time.ToSeconds(), after);
        // The constructor takes no gap data, so these fields show its defaults; the width starts
        // at -1, the others at 0.
        EXPECT_EQ(message.gapSide, 0);
        EXPECT_EQ(message.gapWidth, -1.0f);
        EXPECT_EQ(message.gapAbsCoord, 0);
        EXPECT_EQ(message.gapDpp, 0);
        EXPECT_EQ(message.gapExtra1, 0);
        EXPECT_EQ(message.gapExtra2, 0);
    }
}
