// What a car that stands is shown ahead of the ride's rows, and what its lists keep once it goes on: express rows
// close together, kilometres whose rows frames to come change, and faults whose rows the ride places elsewhere.

#include "kesp/control/tests/StandingCar.h"

#include <map>
#include <regex>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/types/VWayCoord.h"
#include "calclib/reports/VRideResultPages.h"

using namespace std::chrono_literals;

namespace
{
// The express rows the operator's lists show, in their order.
std::vector<std::string> ExpressTexts(const std::deque<VKespMessageData>& messages)
{
    std::vector<std::string> texts;
    for (const VBasicOverstepPtr& row : ListedOversteps(messages))
        if (row && IsExpress(*row))
            texts.push_back(WStringToUtf8(row->GetDescription()));
    return texts;
}

// How many express rows the operator's lists show within 10 m of the place.
std::size_t ExpressNear(const std::deque<VKespMessageData>& messages, double place)
{
    const std::vector<VBasicOverstepPtr> rows = ListedOversteps(messages);
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(),
                                                  [&](const VBasicOverstepPtr& row) {
                                                      return row && IsExpress(*row) &&
                                                             std::fabs(row->GetStart() - place) < 10;
                                                  }));
}

// The text of the section's result page of the suffix; empty for none.
std::string PageText(const std::deque<VKespMessageData>& messages, const wchar_t* suffix)
{
    if (messages.empty() || messages.front().kind != MESSAGE_SECTION_FOLDER)
        return {};
    for (const auto& entry : std::filesystem::directory_iterator(platform::ToPath(messages.front().text)))
        if (entry.path().filename().string().ends_with(WStringToUtf8(suffix)))
            return ReadFileBytes(entry.path());
    return {};
}

// The coordinate and type of each row of the section's geometry page, as its cells show them.
std::multiset<std::string> GeometryPageRows(const std::deque<VKespMessageData>& messages)
{
    std::multiset<std::string> rows;
    const std::string text = PageText(messages, RIDE_RESULT_PAGES[2].suffix);
    const std::regex row("<tr[^>]*><td[^>]*>([^<]*)</td><td[^>]*>[^<]*</td><td[^>]*>([^<]*)</td>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
        rows.insert((*it)[1].str() + " " + (*it)[2].str());
    return rows;
}

// How many rows the tables of the section's kilometre page have.
std::size_t KilometrePageRows(const std::deque<VKespMessageData>& messages)
{
    const std::string text = PageText(messages, RIDE_RESULT_PAGES[6].suffix);
    std::size_t rows = 0;
    for (std::size_t body = text.find("<tbody>"); body != std::string::npos; body = text.find("<tbody>", body + 1))
        for (std::size_t row = text.find("<tr", body); row != std::string::npos && row < text.find("</tbody>", body);
             row = text.find("<tr", row + 1))
            ++rows;
    return rows;
}

// The coordinate and type of each main overstep row the operator's lists show.
std::multiset<std::string> GeometryListRows(const std::deque<VKespMessageData>& messages)
{
    std::multiset<std::string> rows;
    for (const VBasicOverstepPtr& row : ListedOversteps(messages))
        if (row && row->GetGroup() == OVERSTEP_GROUP_MAIN)
            rows.insert(WStringToUtf8(KmPosText(row->GetWayCoord()) + L" " + row->GetTypeText()));
    return rows;
}
} // namespace

// Two widenings to 1551 mm 37.5, 50 and 75 m apart on the test kit's passport, streamed over rails of 12.5 and 25 m,
// each 5 m past a joint: the car stands between them, 3 m past the first, where the joint calculator still holds its
// frames, and then 3 and 3.5 m past the second. While it stands each widening it has passed is listed once; once the
// ride goes on, the express rows of its lists are those of the ride that did not stand, in the same order, none
// provisional and none twice: each shown ahead was shown provisional, and the ride's own row stood in its place, so
// that the result pages get the ride's rows.
TEST_F(RideControlTest, TwoExpressRowsOfOneKindCloseTogetherKeepTheirPlacesWhileTheCarStandsBetweenAndPastThem)
{
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    // Each widening 5 m past a joint.
    for (const auto& [apart, rail] : {std::pair(37.5, 12.5), std::pair(50.0, 25.0), std::pair(75.0, 25.0)})
    {
        SCOPED_TRACE(std::to_string(apart) + " m apart");
        ride = PassportRide();
        // Above the express threshold of 1548 mm from 4304 to 4306 m, and as far on; a rail joint at 4300 m.
        const double widenings[] = {4305, 4305 + apart};
        for (const double at : widenings)
            ride.AddDefect({PRM_WIDTH, at, 10, 31});
        const std::uint64_t first = ride.GetFrame(1301);
        const std::uint64_t count = ride.GetFrame(widenings[1] + 400) - first;
        const std::vector<VFrameBytes> frames = RailJointFramesAt300(ride, first, count, FrameVersion, rail);
        const std::vector<double> places = {widenings[0] + 4, widenings[1] + 4, widenings[1] + 4.5};
        std::vector<std::string> given;
        std::vector<std::string> all;
        for (const bool standing : {false, true})
        {
            SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
            const VWayCoord start(1, static_cast<float>(ride.GetCoord(first) - 1000));
            const std::deque<VKespMessageData> messages = RideStandingAt(
                *this, frames, first, start, standing ? places : std::vector<double>(),
                [&](const VKespRideControl& control, double place)
                {
                    for (const double at : widenings)
                    {
                        if (at + 2 >= place)
                            continue;
                        EXPECT_TRUE(WaitFor([&] { return ExpressNear(control.messages.Get(), at - 1) == 1; }))
                            << at << " " << testing::PrintToString(ExpressTexts(control.messages.Get()));
                    }
                });
            ASSERT_FALSE(messages.empty());
            // The rows the ride gives the result pages and the notices: its own, never one shown ahead.
            std::vector<std::string> own;
            std::size_t ahead = 0;
            for (const VKespMessageData& m : messages)
                if (m.kind == MESSAGE_OVERSTEP && m.overstep && IsExpress(*m.overstep))
                {
                    if (m.provisional)
                        ++ahead;
                    else
                        own.push_back(WStringToUtf8(m.overstep->GetDescription()));
                }
            EXPECT_EQ(GeometryPageRows(messages), GeometryListRows(messages));
            if (!standing)
            {
                given = ExpressTexts(messages);
                all = Sorted(RowTexts(messages));
            }
            else
            {
                EXPECT_EQ(ExpressTexts(messages), given);
                EXPECT_EQ(own, given);
                EXPECT_GT(ahead, 0u) << "no express row was shown ahead";
                EXPECT_EQ(Sorted(RowTexts(messages)), all);
            }
        }
        EXPECT_EQ(given.size(), 2u) << testing::PrintToString(given);
    }
}

// A pit across a kilometre post, which the frames ending a few metres past it place in the kilometre before and the
// ride in the one after: the car standing 3 m and then 4 m past the post is shown the kilometre before it with the
// pit, and once it goes on that kilometre's row in its place with the ride's score. Each kilometre is listed once
// all along, and the ride's lists end as those of the ride that did not stand, none provisional and the pit shown
// ahead gone from the kilometre before the post.
TEST_F(RideControlTest, AKilometreShownToAStandingCarIsReplacedInItsPlaceWhenItsScoreChanges)
{
    ride = ThreeKilometres();
    const double post = ride.GetStart() + 2000;
    ride.AddDefect({PRM_PIT_LEFT, post + 1, 10, 20});
    const std::uint64_t count = ride.GetFrame(post + 400);
    const std::vector<VFrameBytes> frames = Frames(count);
    const std::vector<double> places = {post + 3, post + 4};
    std::vector<std::string> given;
    std::vector<std::string> shownKilometres;
    for (const bool standing : {false, true})
    {
        SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
        const VLogCapture log;
        VTestMeasuringComputer computer(frames, {}, 0);
        computer.Allow(standing ? ride.GetFrame(places.front()) + 1 : count);
        const auto control = MakeControl(FreshRoot(tempRoot()));
        ASSERT_TRUE(control->StartRide(Network(computer.Port())));
        const auto once = [&]
        {
            for (const auto& [km, rows] : KilometresListed(control->messages.Get()))
                EXPECT_EQ(rows, 1u) << "km " << km;
        };
        for (const double place : standing ? places : std::vector<double>())
        {
            SCOPED_TRACE("the car stands at " + std::to_string(place));
            ASSERT_TRUE(StandAt(computer, log, ride.GetFrame(place) + 1));
            for (const std::string& row : RowTexts(control->messages.Get()))
                if (row.starts_with("km "))
                    shownKilometres.push_back(row);
            once();
        }
        computer.Allow(count);
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        ExpectTheListsOfTheRideWithoutTheStand(control->messages.Get(), standing, given);
    }
    EXPECT_FALSE(given.empty());
    // The stands were shown the kilometre before the post with the pit, which the ride does not give it.
    std::vector<std::string> stray;
    for (const std::string& row : shownKilometres)
        if (!std::binary_search(given.begin(), given.end(), row))
            stray.push_back(row);
    EXPECT_FALSE(stray.empty()) << testing::PrintToString(shownKilometres);
}

// A widening a few metres before a kilometre post on the test kit's passport, past the last rail joint before it,
// the car standing 1 and then 2 m past the post: the widening is listed once while the car stands, the ride's lists
// end as those of the ride that did not stand, and nothing listed is withdrawn.
TEST_F(RideControlTest, AnExpressRowJustBeforeAKilometrePostIsListedOnceWhileTheCarStandsPastThePost)
{
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    // The post of km 5.
    const double post = 5000;
    for (const double before : {3.0, 8.0})
    {
        SCOPED_TRACE(std::to_string(before) + " m before the post");
        ride = PassportRide();
        const double widening = post - before;
        ride.AddDefect({PRM_WIDTH, widening, 10, 31});
        // The first frame at km 3 m 300.
        const std::uint64_t first = ride.GetFrame(3300);
        const std::uint64_t count = ride.GetFrame(post + 400) - first;
        // Rails of 37.5 m, a joint 12.5 m before the post, so that the joint calculator still holds the widening's
        // frames.
        const std::vector<VFrameBytes> frames = RailJointFramesAt300(ride, first, count, FrameVersion, 37.5);
        const std::vector<double> places = {post + 1, post + 2};
        std::vector<std::string> given;
        for (const bool standing : {false, true})
        {
            SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
            const VWayCoord start(3, static_cast<float>(ride.GetCoord(first) - 3000));
            const std::deque<VKespMessageData> messages = RideStandingAt(
                *this, frames, first, start, standing ? places : std::vector<double>(),
                [&](const VKespRideControl& control, double)
                {
                    EXPECT_TRUE(WaitFor([&] { return ExpressNear(control.messages.Get(), widening) == 1; }))
                        << testing::PrintToString(ExpressTexts(control.messages.Get()));
                });
            ASSERT_FALSE(messages.empty());
            EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                    [](const VKespMessageData& m)
                                    { return m.kind == MESSAGE_OVERSTEP && !m.overstep && m.replaces; }),
                      0)
                << "a row listed was withdrawn";
            if (!standing)
                given = ExpressTexts(messages);
            else
                EXPECT_EQ(ExpressTexts(messages), given);
        }
        EXPECT_FALSE(given.empty());
    }
}

// A pit on the test kit's passport streamed over rails of 25 m, the car standing in turn just short of a metre past
// the pit's end, a metre past it, where the last metre of the frames the speculation cuts begins, and past that: the
// pit is listed at most once while the car stands, at once from a metre past its end on; the ride's lists end as
// those of the ride that did not stand, none provisional and nothing listed withdrawn.
TEST_F(RideControlTest, AStandAboutAMetrePastAPitOverRailJointsListsItOnceAndEndsAsTheRideWithoutTheStand)
{
    ride = PassportRide();
    ride.AddDefect({PRM_PIT_LEFT, 4500, 10, 20});
    const std::uint64_t first = ride.GetFrame(3300);
    const std::uint64_t count = ride.GetFrame(4900) - first;
    const std::vector<VFrameBytes> frames = RailJointFramesAt300(ride, first, count, FrameVersion, 25);
    const VWayCoord start(3, static_cast<float>(ride.GetCoord(first) - 3000));
    const std::deque<VKespMessageData> moving = RideStandingAt(*this, frames, first, start, {}, {});
    const std::vector<VBasicOverstepPtr> listed = ListedOversteps(moving);
    const auto pit = std::find_if(listed.begin(), listed.end(),
                                  [](const VBasicOverstepPtr& row) { return row && row->IsType(PIT_LEFT_TYPE); });
    ASSERT_NE(pit, listed.end());
    const double end = std::max((*pit)->GetStart(), (*pit)->GetEnd());
    const std::vector<double> places = {end + 0.75, end + 1, end + 1.25, end + 2};
    const std::deque<VKespMessageData> standing = RideStandingAt(
        *this, frames, first, start, places,
        [&](const VKespRideControl& control, double place)
        {
            const std::size_t shown = ListedNear(control.messages.Get(), **pit);
            EXPECT_LE(shown, 1u);
            if (place >= end + 1)
            {
                EXPECT_EQ(shown, 1u);
            }
        });
    EXPECT_EQ(std::count_if(standing.begin(), standing.end(),
                            [](const VKespMessageData& m)
                            { return m.kind == MESSAGE_OVERSTEP && !m.overstep && m.replaces; }),
              0)
        << "a row listed was withdrawn";
    EXPECT_EQ(GeometryListRows(standing), GeometryListRows(moving));
    EXPECT_EQ(ListedNear(standing, **pit), 1u);
}

// The ride stopped by the operator, or ended by the program (as at SIGTERM), while a standing car is shown two pits
// ahead of the ride's rows: the section's geometry page has the rows the lists end with, each once, and none that was
// only shown ahead.
TEST_F(RideControlTest, ARideStoppedWhileTheCarIsShownRowsAheadGivesItsPagesTheRowsItsListsEndWith)
{
    ride = TwoPits();
    const double second = TwoPitsSecond(ride);
    const std::uint64_t count = ride.GetFrame(second + 400);
    const std::vector<VFrameBytes> frames = Frames(count);
    for (const bool operatorStop : {true, false})
    {
        SCOPED_TRACE(operatorStop ? "the operator stops the ride" : "the program ends");
        const VLogCapture log;
        VTestMeasuringComputer computer(frames, {}, 0);
        computer.Allow(ride.GetFrame(second + 3) + 1);
        const auto control = MakeControl(FreshRoot(tempRoot()));
        ASSERT_TRUE(control->StartRide(Network(computer.Port())));
        for (const double past : {3.0, 4.0})
            ASSERT_TRUE(StandAt(computer, log, ride.GetFrame(second + past) + 1));
        const std::deque<VKespMessageData> shown = control->messages.Get();
        ASSERT_TRUE(std::any_of(shown.begin(), shown.end(), [](const VKespMessageData& m) { return m.provisional; }))
            << "the stand showed no row ahead";
        if (operatorStop)
            Finish(*control, true);
        else
            control->StopRide();
        const std::deque<VKespMessageData> messages = control->messages.Get();
        const std::multiset<std::string> listed = GeometryListRows(messages);
        EXPECT_FALSE(listed.empty());
        EXPECT_EQ(GeometryPageRows(messages), listed);
    }
}

// A pit across a kilometre post, the car standing 3 m past the post shown the kilometre before it with the pit, which
// the ride does not give it, and then stopped: the kilometre page has a row for each kilometre the lists end with.
TEST_F(RideControlTest, ARideStoppedWhileTheCarIsShownAKilometreAheadGivesItsPageTheKilometresItsListEndsWith)
{
    ride = ThreeKilometres();
    const double post = ride.GetStart() + 2000;
    ride.AddDefect({PRM_PIT_LEFT, post + 1, 10, 20});
    const std::uint64_t count = ride.GetFrame(post + 400);
    const std::vector<VFrameBytes> frames = Frames(count);
    const VLogCapture log;
    VTestMeasuringComputer computer(frames, {}, 0);
    computer.Allow(ride.GetFrame(post + 3) + 1);
    const auto control = MakeControl(FreshRoot(tempRoot()));
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    ASSERT_TRUE(StandAt(computer, log, ride.GetFrame(post + 3) + 1));
    const std::deque<VKespMessageData> shown = control->messages.Get();
    ASSERT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const VKespMessageData& m) { return m.kind == MESSAGE_KM_RESULT && m.provisional; }))
        << "the stand showed no kilometre ahead";
    Finish(*control, true);
    const std::deque<VKespMessageData> messages = control->messages.Get();
    const std::map<std::int32_t, std::size_t> listed = KilometresListed(messages);
    std::size_t kilometres = 0;
    for (const auto& [km, rows] : listed)
    {
        EXPECT_EQ(rows, 1u) << "km " << km;
        kilometres += rows;
    }
    EXPECT_GT(kilometres, 1u);
    EXPECT_EQ(KilometrePageRows(messages), kilometres) << PageText(messages, RIDE_RESULT_PAGES[6].suffix);
}

// The measuring computer drops the link as the car stops 3 m past a kilometre post, a pit across the post, once at a
// frame's end and once amid the next frame, and the car goes on over a new link: the ride's lists end as those of
// the ride that neither stood nor lost its link, none provisional and each kilometre once.
TEST_F(RideControlTest, ALinkLostAsTheCarStandsLeavesTheListsOfTheRideWithoutTheStand)
{
    ride = ThreeKilometres();
    const double post = ride.GetStart() + 2000;
    ride.AddDefect({PRM_PIT_LEFT, post + 1, 10, 20});
    const std::uint64_t count = ride.GetFrame(post + 400);
    const std::uint64_t stand = ride.GetFrame(post + 3) + 1;
    const std::vector<VFrameBytes> frames = Frames(count);
    std::vector<std::string> given;
    for (const std::optional<std::size_t> cut :
         {std::optional<std::size_t>(), std::optional<std::size_t>(0), std::optional<std::size_t>(100)})
    {
        SCOPED_TRACE(!cut ? "the car goes on" : "the link is lost " + std::to_string(*cut) + " bytes into a frame");
        const VLogCapture log;
        VTestMeasuringComputer computer(
            frames, cut ? std::vector<VSessionPlan>{{stand, *cut}} : std::vector<VSessionPlan>(), 0);
        computer.Allow(cut ? stand : count);
        const auto control = MakeControl(FreshRoot(tempRoot()));
        ASSERT_TRUE(control->StartRide(Network(computer.Port())));
        if (cut)
        {
            ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == stand; }));
            ASSERT_TRUE(WaitFor([&] { return StandsShown(log) > 0; }, 90s));
            ASSERT_TRUE(WaitFor([&] { return computer.Connections() > 1; }, 90s));
        }
        computer.Allow(count);
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        const std::deque<VKespMessageData> messages = control->messages.Get();
        ExpectTheListsOfTheRideWithoutTheStand(messages, cut.has_value(), given);
    }
    EXPECT_FALSE(given.empty());
}

// The car running against the kilometres, a pit across a kilometre post, standing 3 and then 4 m past the post: the
// lists end as those of the ride that did not stand, none provisional and each kilometre once, and the geometry page
// has the rows the lists end with.
TEST_F(RideControlTest, ACarRunningAgainstTheKilometresThatStandsPastAPostEndsWithTheRowsOfTheRideWithoutTheStand)
{
    ride = ThreeKilometres();
    const double post = ride.GetStart() + 2000;
    ride.AddDefect({PRM_PIT_LEFT, post - 11, 10, 20});
    // The frames from 1800 m past the post back to 400 m before it, the path growing as the coordinate falls.
    const std::uint64_t top = ride.GetFrame(post + 1800);
    const std::uint64_t count = top - ride.GetFrame(post - 400);
    const auto frame = [&](std::size_t i)
    {
        VKespImportedParameter record = RideFrameRecord(ride, top - i, FrameVersion);
        record.wayPassed = ride.GetCoord(top) - record.absCoord;
        return EncodeMeasurementFrame(record, static_cast<float>(ride.GetStep()));
    };
    const auto frameAt = [&](double place) { return top - ride.GetFrame(place) + 1; };
    std::vector<std::string> given;
    for (const bool standing : {false, true})
    {
        SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
        const VLogCapture log;
        VTestMeasuringComputer computer(count, frame, 0);
        computer.Allow(standing ? frameAt(post - 3) : count);
        const auto control = MakeControl(FreshRoot(tempRoot()));
        auto description = Network(computer.Port());
        description->kmDirection = -1;
        const VWayCoord start = description->route[0].aprinfo->GetWayCoord(ride.GetCoord(top));
        description->startPosition = start;
        description->route[0].start->position = start;
        description->route[0].end->position = VWayCoord(100, 0);
        ASSERT_TRUE(control->StartRide(description));
        for (const double place : standing ? std::vector<double>{post - 3, post - 4} : std::vector<double>())
            ASSERT_TRUE(StandAt(computer, log, frameAt(place)));
        if (standing)
        {
            const std::deque<VKespMessageData> shown = control->messages.Get();
            EXPECT_TRUE(
                std::any_of(shown.begin(), shown.end(), [](const VKespMessageData& m) { return m.provisional; }))
                << "the stands showed no row ahead: " << testing::PrintToString(RowTexts(shown));
        }
        computer.Allow(count);
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        const std::deque<VKespMessageData> messages = control->messages.Get();
        EXPECT_EQ(GeometryPageRows(messages), GeometryListRows(messages));
        ExpectTheListsOfTheRideWithoutTheStand(messages, standing, given);
    }
    EXPECT_FALSE(given.empty());
    EXPECT_TRUE(std::any_of(given.begin(), given.end(), [](const std::string& row) { return row.starts_with("km "); }))
        << testing::PrintToString(given);
}

// A pit and a level fault on the three kilometres, the car standing inside the pit's row and a metre past its end,
// and 3, 4 and 10 m past the level row's end, then going on: at each stand it is shown a row of the fault's type,
// once, within the seconds of the stand; at every message the lists take, the fault is listed once at most, and the
// ride's own row of it stands in the place of the row the standing car was shown last, rather than that row being
// withdrawn and the ride's put after the rows listed since; the lists end as those of the ride that did not stand.
TEST_F(RideControlTest, TheRowOfAFaultShownToAStandingCarGivesItsPlaceToTheRideRowOfTheFault)
{
    struct VFault
    {
        const char* name;
        testkit::VSyntheticDefect defect;
        std::uint32_t type;
        // Where the car stands, m past the end of the fault's row in the ride that did not stand.
        std::vector<double> past;
    };
    const double at = ThreeKilometres().GetStart() + 1400;
    const VFault faults[] = {{"a pit", {PRM_PIT_LEFT, at, 10, 20}, PIT_LEFT_TYPE, {-2, -0.5, 1}},
                             {"a level fault", {PRM_LEVEL, at, 60, 40}, LEVEL_TYPE, {3, 4, 10}}};
    for (const VFault& fault : faults)
    {
        SCOPED_TRACE(fault.name);
        ride = ThreeKilometres();
        ride.AddDefect(fault.defect);
        const std::uint64_t count = ride.GetFrame(at + 400);
        const std::vector<VFrameBytes> frames = Frames(count);
        const auto listed = [&](const std::deque<VKespMessageData>& messages)
        {
            std::vector<VBasicOverstepPtr> rows;
            for (const VBasicOverstepPtr& row : ListedOversteps(messages))
                if (row && row->IsType(static_cast<int>(fault.type)))
                    rows.push_back(row);
            return rows;
        };
        std::vector<std::string> given;
        // Where the fault's row ends in the ride that did not stand.
        double rowEnd = 0;
        for (const bool standing : {false, true})
        {
            SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
            const VLogCapture log;
            VTestMeasuringComputer computer(frames, {}, 0);
            computer.Allow(standing ? ride.GetFrame(rowEnd + fault.past.front()) + 1 : count);
            const auto control = MakeControl();
            ASSERT_TRUE(control->StartRide(Network(computer.Port())));
            VBasicOverstepPtr shownLast;
            for (const double past : standing ? fault.past : std::vector<double>())
            {
                SCOPED_TRACE("the car stands " + std::to_string(past) + " m past the row's end");
                ASSERT_TRUE(StandAt(computer, log, ride.GetFrame(rowEnd + past) + 1));
                ASSERT_TRUE(WaitFor([&] { return listed(control->messages.Get()).size() == 1; }))
                    << testing::PrintToString(RowTexts(control->messages.Get()));
                shownLast = listed(control->messages.Get()).front();
            }
            computer.Allow(count);
            ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
            Finish(*control, true);
            const std::deque<VKespMessageData> messages = control->messages.Get();
            std::deque<VKespMessageData> taken;
            std::size_t most = 0;
            for (const VKespMessageData& m : messages)
            {
                taken.push_back(m);
                most = std::max(most, listed(taken).size());
            }
            EXPECT_EQ(most, 1u) << "the fault was listed twice";
            ASSERT_EQ(listed(messages).size(), 1u);
            rowEnd = std::max(listed(messages).front()->GetStart(), listed(messages).front()->GetEnd());
            if (standing)
            {
                const auto own = std::find_if(messages.begin(), messages.end(),
                                              [&](const VKespMessageData& m)
                                              {
                                                  return m.kind == MESSAGE_OVERSTEP && !m.provisional && m.overstep &&
                                                         m.overstep->IsType(static_cast<int>(fault.type));
                                              });
                ASSERT_NE(own, messages.end());
                EXPECT_EQ(own->replaces, shownLast) << "the row shown to the standing car did not give its place";
            }
            ExpectTheListsOfTheRideWithoutTheStand(messages, standing, given);
        }
    }
}
