#pragma once
// What a car that stands is shown, as the operator's lists show it: the rows in their places, the stands the ride has
// shown, and the stand itself, the measuring computer sending no frame past the car.

#include "kesp/control/tests/RideControlFixture.h"

#include <map>
#include <set>

// The ride of the description over the passport's whole way from the start given on, its a-priori data with the way
// markers of the passport as the database gives them.
inline std::shared_ptr<VKespRideDescr> OnThePassport(std::shared_ptr<VKespRideDescr> description,
                                                     const testkit::VSyntheticRide& ride,
                                                     VWayCoord start = VWayCoord(1, 1))
{
    description->startPosition = start;
    description->route[0].start->position = start;
    description->route[0].end->position = VWayCoord(12, 500);
    VAprinfo& aprinfo = *description->route[0].aprinfo;
    aprinfo = VAprinfo();
    ride.FillAprinfo(aprinfo);
    CollectPassportMarkers(aprinfo.markers_passport, aprinfo);
    return description;
}

// How far (m) a car must be past the end of a wave's row (a pit, a twist, a lateral irregularity) before it is sure
// to be shown it while standing: the waves its detector's finders still hold could place it elsewhere, or a wave
// joining it replace it, until then. Closer, the row may be shown or not, but never another.
inline double WaveReach(const VBasicOverstep& overstep)
{
    if (overstep.IsType(PIT_LEFT_TYPE) || overstep.IsType(PIT_RIGHT_TYPE))
        return 30;
    if (overstep.IsType(DISTORTION_TYPE) || overstep.IsType(RICH_TYPE) || overstep.IsType(RICH_OTHER_RAIL_TYPE))
        return 100;
    return 0;
}

// Whether the overstep is one of the express detection's gauge rows.
inline bool IsExpress(const VBasicOverstep& overstep)
{
    return overstep.GetGroup() == OVERSTEP_GROUP_EXPRESS_GAUGE;
}

// The overstep and kilometre rows of the messages as the operator's lists show them, one text each, in the order
// they came: a row that stands in place of one shown before takes its place, a withdrawn row goes. Without
// provisional, the rows shown ahead that the frames to come may still change are left out: the wave rows the
// detector's finders may still move, the express rows and the kilometres, which hold them.
inline std::vector<std::string> RowTexts(const std::deque<VKespMessageData>& messages, bool provisional = true)
{
    // Each row by the address of its overstep or kilometre.
    std::vector<std::pair<const void*, std::string>> rows;
    std::set<const void*> moving;
    const auto show = [&](const void* shown, const void* row, std::string text)
    {
        const auto at =
            std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return shown && r.first == shown; });
        EXPECT_EQ(at != rows.end(), shown != nullptr);
        if (at == rows.end())
            rows.emplace_back(row, std::move(text));
        else if (row)
            *at = {row, std::move(text)};
        else
            rows.erase(at);
    };
    for (const VKespMessageData& m : messages)
        if (m.kind == MESSAGE_OVERSTEP)
        {
            if (m.provisional && m.overstep && (WaveReach(*m.overstep) > 0 || IsExpress(*m.overstep)))
                moving.insert(m.overstep.get());
            show(m.replaces.get(), m.overstep.get(), m.overstep ? WStringToUtf8(m.overstep->GetDescription()) : "");
        }
        else if (m.kind == MESSAGE_KM_RESULT)
        {
            if (m.provisional)
                moving.insert(m.kmData.get());
            show(m.replacesKm.get(), m.kmData.get(),
                 m.kmData
                     ? "km " + std::to_string(m.kmData->km) + " rating " + std::to_string(m.kmData->GetKmRating()) +
                           " score " + std::to_string(m.kmData->GetKmScore())
                     : "");
        }
    std::vector<std::string> texts;
    for (const auto& row : rows)
        if (provisional || !moving.contains(row.first))
            texts.push_back(row.second);
    return texts;
}

// The overstep rows the operator's lists show, in their order: a row that stands in place of one shown before takes
// its place, a withdrawn row goes.
inline std::vector<VBasicOverstepPtr> ListedOversteps(const std::deque<VKespMessageData>& messages)
{
    std::vector<VBasicOverstepPtr> rows;
    for (const VKespMessageData& m : messages)
        if (m.kind == MESSAGE_OVERSTEP)
        {
            const auto shown = std::find(rows.begin(), rows.end(), m.replaces);
            if (!m.replaces || shown == rows.end())
                rows.push_back(m.overstep);
            else if (m.overstep)
                *shown = m.overstep;
            else
                rows.erase(shown);
        }
    return rows;
}

// How many rows of the overstep's type and side the operator's lists show within 30 m of it.
inline std::size_t ListedNear(const std::deque<VKespMessageData>& messages, const VBasicOverstep& overstep)
{
    const std::vector<VBasicOverstepPtr> rows = ListedOversteps(messages);
    const auto near = [&](const VBasicOverstepPtr& row)
    {
        return row->GetTypeCode() == overstep.GetTypeCode() && row->GetSide() == overstep.GetSide() &&
               std::fabs(row->GetStart() - overstep.GetStart()) < 30;
    };
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), near));
}

inline std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}
// A ride of three kilometres from km 100 without a passport, at 120 km/h (80 km/h for freight): the track of the
// stands near a kilometre post.
inline testkit::VSyntheticRide ThreeKilometres()
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000});
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    return ride;
}

// Where the second of the two pits of TwoPits lies: 1418 m from the ride's start.
inline double TwoPitsSecond(const testkit::VSyntheticRide& ride)
{
    return ride.GetStart() + 1418;
}

// The three kilometres with two left pits 18 m apart, the second at TwoPitsSecond: the stands that are shown a row
// ahead of the ride's.
inline testkit::VSyntheticRide TwoPits()
{
    testkit::VSyntheticRide ride = ThreeKilometres();
    const double second = TwoPitsSecond(ride);
    ride.AddDefect({PRM_PIT_LEFT, second - 18, 10, 20});
    ride.AddDefect({PRM_PIT_LEFT, second, 10, 20});
    return ride;
}

// The kilometre rows the operator's lists show, by their numbers.
inline std::map<std::int32_t, std::size_t> KilometresListed(const std::deque<VKespMessageData>& messages)
{
    std::vector<std::pair<const VKESPKmData*, std::int32_t>> rows;
    for (const VKespMessageData& m : messages)
    {
        if (m.kind != MESSAGE_KM_RESULT)
            continue;
        const auto shown = std::find_if(
            rows.begin(), rows.end(), [&](const auto& row) { return m.replacesKm && row.first == m.replacesKm.get(); });
        if (shown == rows.end())
            rows.emplace_back(m.kmData.get(), m.kmData ? m.kmData->km : 0);
        else if (m.kmData)
            *shown = {m.kmData.get(), m.kmData->km};
        else
            rows.erase(shown);
    }
    std::map<std::int32_t, std::size_t> listed;
    for (const auto& row : rows)
        ++listed[row.second];
    return listed;
}

// The lists a ride ended with: none provisional and each kilometre once, and the same rows as the ride that did not
// stand, whose rows the run without the stand keeps in given.
inline void ExpectTheListsOfTheRideWithoutTheStand(const std::deque<VKespMessageData>& messages, bool stood,
                                                   std::vector<std::string>& given)
{
    EXPECT_EQ(RowTexts(messages, false), RowTexts(messages)) << "a row is left provisional";
    for (const auto& [km, rows] : KilometresListed(messages))
        EXPECT_EQ(rows, 1u) << "km " << km;
    if (!stood)
        given = Sorted(RowTexts(messages));
    else
        EXPECT_EQ(Sorted(RowTexts(messages)), given);
}

// How many times the rows of what a standing car passed were shown to it.
inline std::size_t StandsShown(const VLogCapture& log)
{
    const std::string line = WStringToUtf8(L"RideControl: Стоящему вагону показаны строки пройденного");
    const std::vector<std::string> texts = log.Texts(LogLevelDebug);
    return static_cast<std::size_t>(std::count(texts.begin(), texts.end(), line));
}

// The log's lines of the rows a standing car was not shown: those it doubted or found to differ.
inline std::vector<std::string> StandLines(const VLogCapture& log)
{
    const std::string line = WStringToUtf8(L"RideControl: Строка стоящего вагона ");
    std::vector<std::string> lines;
    for (const std::string& text : log.Texts(LogLevelDebug))
        if (text.starts_with(line))
            lines.push_back(text);
    return lines;
}

// Lets the measuring computer send the frames up to the count and no more, and waits until it has sent them and the
// ride has shown the car standing at the last of them what it passed; false when either did not come.
inline bool StandAt(VTestMeasuringComputer& computer, const VLogCapture& log, std::uint64_t stand)
{
    const std::size_t shownBefore = StandsShown(log);
    computer.Allow(stand);
    return WaitFor([&] { return computer.FramesSent() == stand; }) &&
           WaitFor([&] { return StandsShown(log) > shownBefore; }, std::chrono::seconds(90));
}

// A temporary folder of its own for each ride: the chain's section folder is named for the way and the second, which
// two rides of a test may share, and a section's page is found by its suffix alone.
inline std::wstring FreshRoot(const std::filesystem::path& under)
{
    static int rides = 0;
    const std::filesystem::path root = under / ("поездка " + std::to_string(++rides));
    std::filesystem::create_directories(root);
    return platform::ToWide(root);
}

// The test's ride over the frames, the first of them the ride's frame first, from the start on the passport, in a
// temporary folder of its own: a car that stands at each of the places (m) in turn, where shown checks what it is
// shown, then goes on to the last frame; without places, a car that never stands. What the ride's lists end with once
// it has stopped, checked to leave no row provisional; nothing, with the failure reported, when the ride did not go
// through.
inline std::deque<VKespMessageData> RideStandingAt(
    RideControlTest& test, const std::vector<VFrameBytes>& frames, std::uint64_t first, VWayCoord start,
    const std::vector<double>& places, const std::function<void(const VKespRideControl& control, double place)>& shown)
{
    const testkit::VSyntheticRide& ride = test.ride;
    const std::uint64_t count = frames.size();
    const VLogCapture log;
    VTestMeasuringComputer computer(frames, {}, 0);
    computer.Allow(places.empty() ? count : ride.GetFrame(places.front()) + 1 - first);
    const auto control = test.MakeControl(FreshRoot(test.tempRoot()));
    if (!control->StartRide(OnThePassport(test.Network(computer.Port()), ride, start)))
    {
        ADD_FAILURE() << "the ride did not start";
        return {};
    }
    for (const double place : places)
    {
        SCOPED_TRACE("the car stands at " + std::to_string(place));
        if (!StandAt(computer, log, ride.GetFrame(place) + 1 - first))
        {
            ADD_FAILURE() << "the car was not shown standing";
            return {};
        }
        shown(*control, place);
    }
    computer.Allow(count);
    if (!WaitFor([&] { return RideControlTest::AllFramesTaken(*control, count); }))
    {
        ADD_FAILURE() << "the ride did not take every frame";
        return {};
    }
    test.Finish(*control, true);
    std::deque<VKespMessageData> messages = control->messages.Get();
    EXPECT_EQ(RowTexts(messages, false), RowTexts(messages)) << "a row is left provisional";
    return messages;
}
