/*
 * Turns the points of a ride that lie in check sections into oversteps. One table pairs each
 * parameter with its section kind and norms; the search walks the ride once, frame by frame, and
 * lets each feed collect its own stretch. The accumulators hold the only state carried from frame
 * to frame, so a search changes the feeds passed to it.
 */
#include "calclib/signal/VControlSectionSearch.h"

#include "c4flib/paramdesc/parameters.h"

// The first feed reads its points under gaugeCode but is judged by the PRM_WIDTH norm, as are the
// four gauge feeds after it. From PRM_LEVEL on, the parameter supplies both code and norm.
std::vector<VControlSectionFeed> MakeControlSectionFeeds(std::int32_t gaugeCode)
{
    auto feed = [](std::int32_t kind, std::int32_t code, std::int32_t norm, std::int32_t first, std::int32_t second) {
        return VControlSectionFeed{kind, code, ControlSectionAccumulator(norm, first, second)};
    };
    return {feed(1, gaugeCode, PRM_WIDTH, 29, 44),
            feed(1, PRM_WIDTH, PRM_WIDTH, 10036, 10037),
            feed(1, PRM_PPR_WIDTH, PRM_WIDTH, 10016, 10019),
            feed(1, PRM_WIDTH_FRONT, PRM_WIDTH, 10017, 10020),
            feed(1, PRM_WIDTH_BACK, PRM_WIDTH, 10018, 10021),
            feed(0, PRM_LEVEL, PRM_LEVEL, 30, 45),
            feed(2, PRM_PPR_POD_LEFT, PRM_PPR_POD_LEFT, 10051, 10053),
            feed(3, PRM_PPR_POD_RIGHT, PRM_PPR_POD_RIGHT, 10052, 10054),
            feed(6, PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_LEFT, 10047, 10049),
            feed(7, PRM_PPR_IZN_EXT_RIGHT, PRM_PPR_IZN_EXT_RIGHT, 10048, 10050),
            feed(4, PRM_WEAR_LEFT, PRM_WEAR_LEFT, 10055, 10070),
            feed(4, PRM_PPR_IZN_LEFT, PRM_PPR_IZN_LEFT, 10057, 10072),
            feed(5, PRM_WEAR_RIGHT, PRM_WEAR_RIGHT, 10056, 10071),
            feed(5, PRM_PPR_IZN_RIGHT, PRM_PPR_IZN_RIGHT, 10058, 10073),
            feed(8, PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_LEFT, 10066, 10068),
            feed(9, PRM_BALLAST_ARM_RIGHT, PRM_BALLAST_ARM_RIGHT, 10067, 10069),
            feed(10, PRM_BALLAST_DEPTH_PERCENT, PRM_BALLAST_DEPTH_PERCENT, 10074, 10075)};
}

namespace
{
void Evaluate(VOverstepList& list, ControlSectionAccumulator& accumulator, const VOverstepSituation& situation)
{
    for (VBasicOverstepPtr& overstep : accumulator.Evaluate(situation))
        list.Add(std::move(overstep));
    // Without this the points of one section would be evaluated again with the next.
    accumulator.Clear();
}
} // namespace

bool LoadControlSectionOversteps(VOverstepList& list, std::vector<VControlSectionFeed>& feeds,
                                 const VControlSectionRide& ride, const VOverstepSituation& situation)
{
    if (list.loaded)
        return true;
    list.Clear();
    std::vector<VControlSectionFeed*> loaded;
    for (VControlSectionFeed& feed : feeds)
    {
        // Drops points left from an earlier use of the feeds, also for parameters that are not
        // loaded.
        feed.accumulator.Clear();
        // The pointers refer into feeds, which must not be resized during the search.
        if (ride.isLoaded(feed.parameterCode))
            loaded.push_back(&feed);
    }
    for (std::uint64_t i = 0; i < ride.count; ++i)
    {
        for (VControlSectionFeed* feed : loaded)
        {
            const VPoint point = ride.pointAt(feed->parameterCode, i);
            if (ride.inSection(feed->sectionKind, point.coord))
                feed->accumulator.Put(point);
            else if (feed->accumulator.HasPoints())
                Evaluate(list, feed->accumulator, situation);
        }
    }
    for (VControlSectionFeed* feed : loaded)
        if (feed->accumulator.HasPoints())
            Evaluate(list, feed->accumulator, situation);
    list.loaded = true;
    return true;
}
