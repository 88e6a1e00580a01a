// The rows a ride gives the window: how close behind the car they come at speed, that the car, the re-decoding and
// the recovery evaluate alike, and what a car that stands is shown and keeps.

#include "kesp/control/tests/StandingCar.h"

#include <map>
#include <random>
#include <set>

using namespace std::chrono_literals;

namespace
{
// The rows of a ride as the window's lists get them: each overstep and kilometre row with how far the car was past
// the nearer end of its span when the row was there, m: the newest frame the measuring computer had sent, and the car
// the window showed.
struct VLiveRows
{
    std::vector<VKespMessageData> rows;
    std::vector<double> lags;
    std::vector<double> shownLags;
};

double MeanOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double MostOf(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

std::int64_t Milliseconds(const VDateTime& time)
{
    return time.ToTimeT() * 1000 + time.millisecond;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}
} // namespace

// The test kit's passport with its track objects and the defects of its sample ride, streamed by the measuring
// computer at 300 km/h (333 frames a second of 0.25 m) on loopback. How far past each overstep and kilometre row the
// newest frame sent was when the row reached the window's list is recorded with the test's result, mean and most,
// beside the same distances from the car the window showed; each overstep row reaches the window's list within 200 m
// of the car the window shows, within 100 m on the mean, and each kilometre row within 1 km. Where the newest frame
// and the shown car were when a row was made is read off their places sampled with the program's clock.
TEST_F(RideControlTest, TheRowsOfARideAt300KmHReachTheWindowCloseBehindTheCar)
{
    ride = PassportRide();
    const auto count = PassportRideFrames(ride);
    VTestMeasuringComputer computer(RideFramesAt300(ride, count, FrameVersion), {}, 1000.0 / 3.0);
    const auto control = MakeControl();
    const auto description = OnThePassport(Network(computer.Port()), ride);
    ASSERT_TRUE(control->StartRide(description));

    // The place of the newest frame sent and of the car the window shows, sampled with the program's clock as the
    // frames go, and the rows as the window's timer takes them, each stamped with the program's clock when it was
    // made.
    struct VSample
    {
        std::int64_t time;
        double sent;
        double shown;
    };
    std::vector<VSample> samples;
    std::vector<VKespMessageData> rows;
    const auto take = [&]
    {
        const double sent = ride.GetCoord(std::max<std::size_t>(computer.FramesSent(), 1) - 1);
        const std::int64_t now = Milliseconds(VDateTime::Now());
        const double shown =
            ride.GetStart() + control->liveValues.Read([](const VKespLiveValues& v) { return v.wayPassed; });
        samples.push_back({now, sent, shown});
        const auto messages = control->messages.Get();
        for (std::size_t i = rows.size(); i < messages.size(); ++i)
            rows.push_back(messages[i]);
    };
    // The samples are taken at every look of the wait, until the measuring computer has sent its last frame.
    ASSERT_TRUE(WaitFor(
        [&]
        {
            take();
            return computer.FramesSent() >= count;
        },
        300s, 2ms));
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
    take();
    Finish(*control, true);

    // Where a place was when the row was made: between its samples before and after it.
    const auto placeAt = [&](const VDateTime& time, double VSample::*place)
    {
        const std::int64_t t = Milliseconds(time);
        const auto after = std::lower_bound(samples.begin(), samples.end(), t,
                                            [](const VSample& sample, std::int64_t at) { return sample.time < at; });
        if (after == samples.end())
            return samples.back().*place;
        if (after == samples.begin() || after->time == t)
            return (*after).*place;
        const auto before = std::prev(after);
        return (*before).*place + ((*after).*place - (*before).*place) * static_cast<double>(t - before->time) /
                                      static_cast<double>(after->time - before->time);
    };
    VLiveRows oversteps;
    VLiveRows kilometres;
    for (const VKespMessageData& m : rows)
    {
        const double sent = placeAt(m.time, &VSample::sent);
        const double shown = placeAt(m.time, &VSample::shown);
        const auto past = [](double car, double a, double b)
        { return std::min(std::fabs(car - a), std::fabs(car - b)); };
        VLiveRows* into = m.kind == MESSAGE_OVERSTEP ? &oversteps : m.kind == MESSAGE_KM_RESULT ? &kilometres : nullptr;
        if (!into)
            continue;
        const double a = m.kind == MESSAGE_OVERSTEP ? m.overstep->GetStart() : m.kmData->GetAbsStart();
        const double b = m.kind == MESSAGE_OVERSTEP ? m.overstep->GetEnd() : m.kmData->GetAbsEnd();
        into->rows.push_back(m);
        into->lags.push_back(past(sent, a, b));
        into->shownLags.push_back(past(shown, a, b));
    }
    ASSERT_GT(oversteps.rows.size(), 10u);
    for (std::size_t i = 0; i < oversteps.rows.size(); ++i)
    {
        std::printf("overstep row %6.1f m behind the newest frame, %6.1f m behind the shown car: %s\n",
                    oversteps.lags[i], oversteps.shownLags[i],
                    WStringToUtf8(oversteps.rows[i].overstep->GetDescription()).c_str());
        EXPECT_LE(oversteps.shownLags[i], 200) << WStringToUtf8(oversteps.rows[i].overstep->GetDescription());
    }
    EXPECT_LE(MeanOf(oversteps.shownLags), 100);
    EXPECT_EQ(kilometres.rows.size(), 4u);
    for (std::size_t i = 0; i < kilometres.rows.size(); ++i)
    {
        std::printf("kilometre row %d %6.1f m behind the newest frame, %6.1f m behind the shown car\n",
                    kilometres.rows[i].kmData->km, kilometres.lags[i], kilometres.shownLags[i]);
        EXPECT_LE(kilometres.shownLags[i], 1000) << kilometres.rows[i].kmData->km;
    }
    const auto record = [&](const std::string& name, double metres)
    { RecordProperty(name, static_cast<int>(std::lround(metres))); };
    RecordProperty("overstep_rows", static_cast<int>(oversteps.rows.size()));
    record("overstep_lag_mean_m", MeanOf(oversteps.lags));
    record("overstep_lag_median_m", Percentile(oversteps.lags, 0.5));
    record("overstep_lag_p95_m", Percentile(oversteps.lags, 0.95));
    record("overstep_lag_max_m", MostOf(oversteps.lags));
    record("km_lag_mean_m", MeanOf(kilometres.lags));
    record("km_lag_max_m", MostOf(kilometres.lags));
    record("overstep_lag_behind_shown_car_mean_m", MeanOf(oversteps.shownLags));
    record("km_lag_behind_shown_car_mean_m", MeanOf(kilometres.shownLags));
    std::vector<double> shownBehind;
    for (const VSample& sample : samples)
        shownBehind.push_back(sample.sent - sample.shown);
    record("shown_car_behind_newest_frame_mean_m", MeanOf(shownBehind));
    std::printf("behind the newest frame sent: overstep rows %.1f m on the mean, %.1f m at most; kilometre rows %.1f m "
                "on the mean, %.1f m at most; the shown car %.1f m on the mean, %.1f m at most\n",
                MeanOf(oversteps.lags), MostOf(oversteps.lags), MeanOf(kilometres.lags), MostOf(kilometres.lags),
                MeanOf(shownBehind), MostOf(shownBehind));
}

namespace
{
// The passport ride as its measuring computer sends it, its front and back gauge channels apart from the standard
// one: a narrowing of 8 mm over 30 m that only the front channel reads, a widening of 20 mm over 30 m that only the
// back channel reads, a kilometre after it.
std::vector<VFrameBytes> TwoGaugeChannelFrames(const testkit::VSyntheticRide& ride, std::uint64_t count)
{
    std::vector<VFrameBytes> frames;
    frames.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
    {
        VKespImportedParameter record = RideFrameRecord(ride, i, FrameVersion);
        const double x = record.absCoord;
        if (x >= 2900 && x < 2930)
            record.widthFront.value -= 8;
        if (x >= 3600 && x < 3630)
            record.widthBack.value += 20;
        frames.push_back(EncodeMeasurementFrame(record, static_cast<float>(ride.GetStep())));
    }
    return frames;
}

// The oversteps that count and the kilometre scores, one a line; only those of the kilometres that end before the
// coordinate, and the oversteps that end there too.
struct VRideRows
{
    std::string oversteps;
    std::string kilometres;
};

VRideRows RowsBefore(const std::vector<VBasicOverstepPtr>& oversteps, const std::vector<VKESPKmDataPtr>& kms,
                     double before)
{
    VRideRows rows;
    double end = -1e300;
    for (const VKESPKmDataPtr& km : kms)
        if (std::max(km->GetAbsStart(), km->GetAbsEnd()) < before)
        {
            end = std::max({end, km->GetAbsStart(), km->GetAbsEnd()});
            rows.kilometres += "km " + std::to_string(km->km) + " rating " + std::to_string(km->GetKmRating()) +
                               " score " + std::to_string(km->GetKmScore()) + " curves " +
                               std::to_string(km->GetCurveScore()) + " extra " + std::to_string(km->GetExtraScore()) +
                               "\n";
        }
    std::vector<std::string> lines;
    for (const rideacceptance::VExpectedOverstep& o : rideacceptance::Counted(oversteps))
        if (std::max(o.start, o.end) <= end)
            lines.push_back(rideacceptance::Describe(o));
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        rows.oversteps += line + "\n";
    return rows;
}
} // namespace

// A ride on the test kit's passport streamed by the measuring computer on loopback, whose front and back gauge
// channels read other faults, is evaluated alike by the car, by the re-decoding of its ride file and by the recovery
// of the same ride killed 1 km before its end, under every gauge source, the shipped "авто" first: the same
// oversteps and kilometre scores, those of the kilometres the killed ride had finished for the recovery. The car
// runs forward, so "авто" reads the back channel: the widening, not the narrowing.
TEST_F(RideControlTest, TheCarTheRedecodingAndTheRecoveryOfAKilledRideEvaluateTheSameFramesAlike)
{
    // The test kit leaves the channels of a flat track at 0, which a ride file would otherwise leave out.
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    ride = PassportRide();
    const std::uint64_t count = PassportRideFrames(ride);
    const std::vector<VFrameBytes> frames = TwoGaugeChannelFrames(ride, count);
    const double killedAt = ride.GetCoord(count - 1) - 1000;
    for (const wchar_t* source : {L"авто", L"стандарт", L"спереди", L"сзади", L"ППР"})
    {
        SCOPED_TRACE(WStringToUtf8(source));
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(source);
        const std::filesystem::path run = folder.Path() / WStringToUtf8(source);
        const VRideDirectory killed(run / "killed", static_cast<std::uint32_t>(getpid()));
        std::vector<VKESPKmDataPtr> liveKms;
        {
            VTestMeasuringComputer computer(frames, {}, 4000);
            const auto control = MakeControl();
            ASSERT_TRUE(control->StartRide(OnThePassport(Network(computer.Port()), ride)));
            // The run is killed once its section holds the frames up to a kilometre before the ride's end: what it
            // has written so far is what a killed run leaves.
            const auto keptPast = static_cast<std::uint64_t>((killedAt - ride.GetStart()) / ride.GetStep());
            ASSERT_TRUE(WaitFor(
                [&]
                {
                    const std::optional<VSectionFrames> kept = Directory().ReadSectionFrames(0);
                    return kept && kept->kept >= keptPast;
                }));
            std::filesystem::create_directories(killed.TempSectionFolder(0).parent_path());
            std::filesystem::copy(Directory().TempSectionFolder(0), killed.TempSectionFolder(0),
                                  std::filesystem::copy_options::recursive);
            ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
            Finish(*control, true);
            for (const VKespMessageData& m : control->messages.Get())
                if (m.kind == MESSAGE_KM_RESULT)
                    liveKms.push_back(m.kmData);
        }
        ASSERT_EQ(liveKms.size(), 5u);
        const std::optional<VWrittenRideFile> written = WriteTheRideFile(run / "files");
        ASSERT_TRUE(written.has_value());

        // The re-decoding of the ride file, as the workstation makes it, over the a-priori data the file holds.
        VDataSet file;
        ASSERT_TRUE(file.Open(written->file.GetFullName(), VFileOpenMode::Read));
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring output;
        std::wstring imageFolder;
        const bool redecoded = RedecodeRide(true, false, false, file, file.GetFileAprinfo(), nullptr, 0, UINT64_MAX,
                                            oversteps, kms, images, output, imageFolder, {});
        std::filesystem::remove_all(platform::ToPath(output));
        RemoveRecalcFolder(imageFolder);
        file.CloseFile();
        ASSERT_TRUE(redecoded);

        // The recovery of the killed run's section at the next start.
        VFileName recoveredFile;
        std::uint32_t recoveredFrames = 0;
        std::wstring text;
        std::vector<VShortParameter> shortened;
        std::filesystem::create_directories(run / "recovered");
        ASSERT_TRUE(WriteFile(killed, 0, recoveredFile, platform::ToWide(run / "recovered"),
                              platform::ToWide(run / "recovered"), recoveredFrames, text, shortened))
            << WStringToUtf8(text);
        const VRecoveredRideResults recovered = EvaluateRecoveredRide(recoveredFile.GetFullName(), {}, nullptr);
        std::filesystem::remove_all(platform::ToPath(recovered.outputFolder));
        ASSERT_TRUE(recovered.evaluated);

        const double end = ride.GetCoord(count - 1) + 1;
        const VRideRows live = RowsBefore(rideacceptance::StoredOversteps(liveKms), liveKms, end);
        const VRideRows again = RowsBefore(oversteps, kms, end);
        EXPECT_FALSE(live.oversteps.empty());
        EXPECT_EQ(live.oversteps, again.oversteps);
        EXPECT_EQ(live.kilometres, again.kilometres);
        // The kilometres the killed run had finished 400 m before it was killed.
        const VRideRows liveBeforeKill = RowsBefore(rideacceptance::StoredOversteps(liveKms), liveKms, killedAt - 400);
        const VRideRows recoveredRows = RowsBefore(recovered.oversteps, recovered.kilometres, killedAt - 400);
        EXPECT_FALSE(liveBeforeKill.kilometres.empty());
        EXPECT_EQ(liveBeforeKill.oversteps, recoveredRows.oversteps);
        EXPECT_EQ(liveBeforeKill.kilometres, recoveredRows.kilometres);
        if (std::wstring(source) == L"авто")
        {
            // The back channel's widening, not the front channel's narrowing.
            const auto near = [&](double at)
            {
                const std::vector<VBasicOverstepPtr> kept = rideacceptance::StoredOversteps(liveKms);
                return std::count_if(kept.begin(), kept.end(),
                                     [&](const VBasicOverstepPtr& o)
                                     { return o->GetStart() < at + 40 && o->GetEnd() > at - 10; });
            };
            EXPECT_GT(near(3600), 0);
            EXPECT_EQ(near(2900), 0);
        }
    }
}

// A car that stands more than once with the link open, each time while no frame comes. On the test kit's passport:
// 200 m past the pit of kilometre 3 and 150 m into kilometre 4, 8 m past the pit and 10 m past the end of
// kilometre 4, or 3 m past the pit, inside kilometre 3 behind its narrowings (before the kilometre's row) and 3 m past
// the end of kilometre 4; streamed as the measuring computer sends it, over rails of 12.5 m and of 25 m from inside
// the first kilometre on, 3 m past the end of the first kilometre, 3 m past the pit and 3 m past the end of
// kilometre 3, each a few metres past a rail joint. Inside a curve of 2.2 km begun within the frames kept for a
// standing car, whose rows the chain holds to the ends of its kilometres: 3 m past the end of a kilometre, then 3 m
// past a pit and 3 m past a level fault inside the kilometre after it, whose rows wait for its end. Over the passport's
// whole way 2 m past the end of kilometre 11, where the frames kept begin just before the passport's curve. Inside
// and just past the pit and a level fault, where the frames end inside the waves of their rows. Inside a curve of
// 600 m and past its end. While it stands, every overstep row of what it has passed and the rows of the kilometres it
// has finished are shown, however close behind it they end (as at the end of a ride), but a curve's summary and
// facts, which come once the chain closes the curve, the rows that a curve's zero lines and whole evaluation place,
// which come once the car is past the curve, and the rows of waves its detectors' finders may still place elsewhere,
// which come once it is past their reach; the time they took after its last frame is recorded. The ride then goes on;
// its rows, its warnings and its ride file are those of the same ride without the stands, no row twice.
TEST_F(RideControlTest, ACarThatStandsGetsTheRowsBehindItWhileItStandsAndGoesOnAsIfItHadNotStood)
{
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    struct VStandRides
    {
        std::string name;
        testkit::VSyntheticRide ride;
        std::uint64_t count;
        // Over the passport's way, its zero lines written into the ride file.
        bool onPassport;
        // Whose ride file's frames and oversteps are compared; a ride over a curve whose straight before it has no
        // curvature at all, which the writer takes for an incomplete curve at the ride's start and refuses to mark
        // over the curve, has none.
        bool rideFile;
        // The stands of each ride, as the coordinates of the car's last frame, m; none for the ride that goes on.
        std::vector<std::vector<double>> rides;
        // The frame of the ride the stream begins with.
        std::uint64_t first = 0;
        // The rails the measuring computer's stream runs over, m; none when every frame carries a gap, as the ride
        // file gives them.
        double railLength = 0;
        // The ride's curves, m: the passport level rows of one come once the car is past its end, when the chain has
        // closed it and fitted its level zero line on the whole curve.
        std::vector<zel::interval<double>> curves = {};
    };
    std::vector<VStandRides> cases;
    // A curve of the test ride 1700 m from its start, of radius 1000 m and level 100 mm, its transitions 100 m long.
    const auto curveOf = [&](double circle)
    {
        testkit::VSyntheticCurve curve;
        curve.start = ride.GetStart() + 1700;
        curve.transitionIn = 100;
        curve.circle = circle;
        curve.transitionOut = 100;
        curve.radius = 1000;
        curve.level = 100;
        return curve;
    };
    testkit::VSyntheticRide passport = PassportRide();
    // Narrowings to 1510 under the gauge norm of 1530 of kilometre 3, behind a car that stands inside that
    // kilometre.
    for (const double at : {3100.0, 3200.0, 3350.0})
        passport.AddDefect({PRM_WIDTH, at, 20, -20});
    {
        // Inside and just past the pit (3497-3507 m), whose rising half alone, all the frames give inside its falling
        // half, would place its row 5 m back, and past a level fault, whose twist the frames ending inside it place
        // elsewhere: the car is shown no row the ride does not keep, and none twice.
        testkit::VSyntheticRide faults = PassportRide();
        faults.AddDefect({PRM_LEVEL, 4603, 10, 25});
        const std::uint64_t first = faults.GetFrame(1301);
        cases.push_back({"the passport stood on inside its faults",
                         faults,
                         PassportRideFrames(faults) - first,
                         true,
                         true,
                         {{}, {3503, 3504.5, 3506, 3507, 3540, 4607, 4608.5, 4610, 4611, 4612, 4720}},
                         first,
                         12.5});
    }
    // The pit's row ends at 3506 m.
    cases.push_back({"the passport",
                     passport,
                     PassportRideFrames(passport),
                     true,
                     true,
                     {{}, {3711, 4151}, {3514, 5010}, {3509, 3720, 5003}}});
    // As the measuring computer streams it, from 300 m into the first kilometre on, over rails with a joint 1 m
    // before the ends of kilometres 1 and 3 and 9 m before the car that stands 3 m past the pit, whose frames after
    // it the joint calculator holds for its phasing: 3 m past the end of the first kilometre, which the frames kept
    // measured in part, 3 m past the pit and 3 m past the end of kilometre 3.
    for (const double rail : {12.5, 25.0})
    {
        const std::uint64_t first = passport.GetFrame(1301);
        cases.push_back({"the passport on rails of " + std::to_string(rail) + " m",
                         passport,
                         PassportRideFrames(passport) - first,
                         true,
                         true,
                         {{}, {2004, 3509, 4004}},
                         first,
                         rail});
    }
    {
        // Over rails of 12.5 m, the car standing where a joint splits its frames: on the frame of the left rail's gap
        // just past the end of the first kilometre (the right rail's gap not yet sent), 0.5 m past a joint, 1 m past
        // the joint at the end of kilometre 2, twice 2 m apart past the pit, then many short stands past kilometre 3,
        // at joints and just past them.
        const std::uint64_t first = passport.GetFrame(1301);
        cases.push_back({"the passport stood on at its rail joints",
                         passport,
                         PassportRideFrames(passport) - first,
                         true,
                         true,
                         {{}, {2012.5, 2500.5, 3001, 3509, 3511, 4000.5, 4001, 4003, 4012.5, 4025.5, 4100}},
                         first,
                         12.5});
    }
    {
        // Over the passport's whole way: 2 m past the end of kilometre 11, 1.5 km past the passport's curve, whose
        // beginning lies just past the warm-up of the frames kept for the car. Their evaluation gives the curve's
        // rows at other places than the chain gave them: none of those may show.
        testkit::VSyntheticRide whole = PassportRide();
        cases.push_back({"the whole passport", whole, whole.GetFrame(12400), true, false, {{}, {12102}}});
    }
    {
        testkit::VSyntheticRide curved = ride;
        const testkit::VSyntheticCurve curve = curveOf(2000);
        curved.AddCurve(curve);
        // The pit's row ends at 3445 m, the level fault's at 3485 m.
        curved.AddDefect({PRM_PIT_LEFT, curved.GetStart() + 3440, 10, 20});
        curved.AddDefect({PRM_LEVEL, curved.GetStart() + 3480, 10, 25});
        const double at = curved.GetStart();
        cases.push_back({"a curve",
                         curved,
                         curved.GetFrame(at + 4200),
                         false,
                         false,
                         {{}, {at + 3003, at + 3448, at + 3488}},
                         0,
                         0,
                         {{curve.start, curve.start + 2200}}});
    }
    {
        // A curve of 600 m, inside it and 200 m past its end, where the chain has closed it and the frames kept
        // hold it whole.
        testkit::VSyntheticRide curved = ride;
        const testkit::VSyntheticCurve curve = curveOf(400);
        curved.AddCurve(curve);
        const double at = curved.GetStart();
        cases.push_back({"a short curve",
                         curved,
                         curved.GetFrame(at + 2800),
                         false,
                         false,
                         {{}, {at + 2100, at + 2500}},
                         0,
                         0,
                         {{curve.start, curve.start + 600}}});
    }

    for (const VStandRides& rides : cases)
    {
        SCOPED_TRACE(rides.name);
        WRITE_ZEROS::Mutable().SetValue(rides.onPassport ? 1 : 0);
        ride = rides.ride;
        const std::uint64_t count = rides.count;
        const std::vector<VFrameBytes> frames =
            rides.railLength > 0 ? RailJointFramesAt300(ride, rides.first, count, FrameVersion, rides.railLength)
            : rides.onPassport   ? RideFramesAt300(ride, count, FrameVersion)
                                 : Frames(count);
        // The coordinate of the frame sent last once the count is sent.
        const auto sentUpTo = [&](std::uint64_t sent) { return ride.GetCoord(rides.first + sent - 1); };
        std::deque<VKespMessageData> moving;
        std::vector<std::string> movingWarnings;
        // Whether the overstep is a row of a curve the car has not passed that the curve's zero lines or its whole
        // evaluation place: the passport level rows and those of the curve's evaluation at its end (unbalanced
        // accelerations, ramps, level limits). The frames kept for a standing car would give the curve's lines other
        // elements than the ride's (a passport level row of 299 m where the ride has 300 m), so these wait for the
        // chain to close the curve.
        const auto inOpenCurve = [&](const VBasicOverstep& overstep, double place)
        {
            static constexpr std::uint32_t CurveRows[] = {
                PASSPORT_LEVEL_TYPE, ANP_AVERAGE_TYPE, ANP_HORIZONTAL_TYPE, ANP_AVERAGE_GROUP_TYPE, PSI_TYPE, TAP_TYPE,
                TAP_MISMATCH_TYPE,   LEVEL_150_TYPE,   LEVEL_75_TYPE,       REVERSE_LEVEL_TYPE};
            return std::any_of(std::begin(CurveRows), std::end(CurveRows),
                               [&](std::uint32_t type) { return overstep.IsType(static_cast<int>(type)); }) &&
                   std::any_of(rides.curves.begin(), rides.curves.end(),
                               [&](const zel::interval<double>& curve)
                               { return overstep.GetStart() <= curve.right && curve.right >= place; });
        };
        // The rows of what the car standing at the place has passed: those of the ride without the stands that end
        // behind it, but a curve's summary and facts, which stand for the whole curve, and the passport level rows of
        // a curve it has not passed.
        const auto behind = [&](double place)
        {
            std::vector<std::string> rows;
            for (const VKespMessageData& m : moving)
                if ((m.kind == MESSAGE_OVERSTEP &&
                     std::max(m.overstep->GetStart(), m.overstep->GetEnd()) + WaveReach(*m.overstep) < place &&
                     !m.overstep->IsType(SUMMARY_CURVE_TYPE) && !m.overstep->IsType(CURVE_INFO_TYPE) &&
                     !inOpenCurve(*m.overstep, place)) ||
                    (m.kind == MESSAGE_KM_RESULT && m.kmData->GetAbsEnd() <= place))
                    rows.push_back(RowTexts({m}).front());
            return Sorted(rows);
        };
        std::vector<std::vector<std::string>> files;
        for (const std::vector<double>& places : rides.rides)
        {
            const bool standing = !places.empty();
            SCOPED_TRACE(standing ? "the car stands at " + std::to_string(std::lround(places.front()))
                                  : "the car goes on");
            std::vector<std::uint64_t> stands;
            for (const double place : places)
                stands.push_back(ride.GetFrame(place) + 1 - rides.first);
            const VLogCapture log;
            VTestMeasuringComputer computer(frames, {}, 0);
            if (standing)
                computer.Allow(stands.front());
            const auto control = MakeControl();
            const auto description = Network(computer.Port());
            // The section begins where the stream does.
            const VWayCoord start(1, static_cast<float>(ride.GetCoord(rides.first) - 1000));
            ASSERT_TRUE(control->StartRide(rides.onPassport ? OnThePassport(description, ride, start) : description));
            for (const std::uint64_t stand : stands)
            {
                SCOPED_TRACE(sentUpTo(stand));
                const std::size_t shownBefore = StandsShown(log);
                computer.Allow(stand);
                ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == stand; }));
                const auto stoodFrom = std::chrono::steady_clock::now();
                const std::vector<std::string> expected = behind(sentUpTo(stand));
                ASSERT_FALSE(expected.empty());
                // The rows it expects that have not been shown.
                const auto missing = [&]
                {
                    const std::vector<std::string> got = Sorted(RowTexts(control->messages.Get()));
                    std::vector<std::string> rows;
                    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                                        std::back_inserter(rows));
                    return rows;
                };
                // No frame comes while the car stands: the rows come through the stand alone. How long they took is the
                // figure of the result; a machine that is loaded, or a checking build whose chain runs behind the
                // frames, takes longer than the seconds the program needs on its own.
                EXPECT_TRUE(WaitFor([&] { return missing().empty() && StandsShown(log) > shownBefore; }, 90s))
                    << testing::PrintToString(missing()) << "\n"
                    << testing::PrintToString(StandLines(log));
                // Each pit, twist or lateral wave the car stands inside or has just passed is listed once, with its
                // type and side, within a few seconds of the stand, though the detector's finders may still move it.
                for (const VKespMessageData& m : moving)
                    if (m.kind == MESSAGE_OVERSTEP && WaveReach(*m.overstep) > 0 &&
                        std::min(m.overstep->GetStart(), m.overstep->GetEnd()) < sentUpTo(stand) &&
                        std::max(m.overstep->GetStart(), m.overstep->GetEnd()) + WaveReach(*m.overstep) >=
                            sentUpTo(stand))
                    {
                        EXPECT_TRUE(WaitFor([&] { return ListedNear(control->messages.Get(), *m.overstep) == 1; }, 90s))
                            << WStringToUtf8(m.overstep->GetDescription());
                    }
                EXPECT_EQ(computer.FramesSent(), stand);
                const auto waited =
                    std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stoodFrom);
                RecordProperty("rows_behind_the_car_standing_at_" + std::to_string(std::lround(sentUpTo(stand))) +
                                   "_ms",
                               static_cast<int>(waited.count()));
                std::printf("the rows behind the car standing at %.0f m were shown %lld ms after its last frame\n",
                            sentUpTo(stand), static_cast<long long>(waited.count()));
            }
            computer.Allow(count);
            ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
            Finish(*control, true);
            const auto messages = control->messages.Get();
            // The warnings of the ride: its findings that are no rows, the same whether or not it stood.
            const std::vector<std::string> warnings = Sorted(log.Texts(LogLevelWarn));
            if (standing)
            {
                EXPECT_EQ(Sorted(RowTexts(messages)), Sorted(RowTexts(moving)));
                EXPECT_EQ(warnings, movingWarnings);
            }
            else
            {
                moving = messages;
                movingWarnings = warnings;
            }
            if (!rides.rideFile)
                continue;
            const std::optional<VWrittenRideFile> written =
                WriteTheRideFile(folder.Path() / (rides.name + " " + std::to_string(files.size())));
            ASSERT_TRUE(written.has_value());
            files.push_back(RideFileContent(written->file.GetFullName()));
        }
        if (!rides.rideFile)
            continue;
        ASSERT_EQ(files[0].size(), count + 1);
        for (std::size_t f = 1; f < files.size(); ++f)
        {
            ASSERT_EQ(files[f].size(), count + 1) << f;
            for (std::size_t i = 0; i < files[0].size(); ++i)
                ASSERT_EQ(files[0][i], files[f][i]) << f << " " << i;
        }
    }
}

// A car that stands inside a curve longer than the frames kept for a standing car, past a level defect and a pit by
// little more than the reach of their detectors, the link open: the frames kept begin inside the curve, and the rows
// they would give if the data ended there are not all those of the ride, so while it stands the rows it doubts are
// withheld (and logged), the rows behind it that it does not doubt are shown, and only rows that the ride gives; the
// ride goes on with the rows of the ride that did not stand.
TEST_F(RideControlTest, ACarThatStandsInACurveLongerThanTheFramesKeptShowsNoRowThatTheRideDoesNotGive)
{
    testkit::VSyntheticCurve curve;
    curve.start = ride.GetStart() + 300;
    curve.transitionIn = 100;
    curve.circle = 3200;
    curve.transitionOut = 100;
    curve.radius = 1000;
    curve.level = 100;
    ride.AddCurve(curve);
    ride.AddDefect({PRM_LEVEL, ride.GetStart() + 3480, 10, 25});
    ride.AddDefect({PRM_PIT_LEFT, ride.GetStart() + 3440, 10, 20});
    const std::uint64_t count = ride.GetFrame(ride.GetStart() + 4200);
    const std::uint64_t stand = ride.GetFrame(ride.GetStart() + 3595) + 1;
    std::deque<VKespMessageData> moving;
    for (const bool standing : {false, true})
    {
        SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
        VTestMeasuringComputer computer(Frames(count), {}, 0);
        computer.Allow(standing ? stand : count);
        const VLogCapture log;
        const auto control = MakeControl();
        ASSERT_TRUE(control->StartRide(Network(computer.Port())));
        if (standing)
        {
            // A row it differs on, or one it doubts, is withheld with its log line.
            const std::string line = WStringToUtf8(L"RideControl: Строка стоящего вагона ");
            const auto disagreed = [&]
            {
                const std::vector<std::string> texts = log.Texts(LogLevelDebug);
                return std::any_of(texts.begin(), texts.end(),
                                   [&](const std::string& text) { return text.starts_with(line); });
            };
            EXPECT_TRUE(WaitFor(disagreed, 90s));
            // The rows it does not doubt still come: the pit's and the level fault's, which end behind the car by
            // more than their reach.
            const double place = ride.GetCoord(stand - 1);
            std::vector<std::string> justBehind;
            for (const VKespMessageData& m : moving)
                if (m.kind == MESSAGE_OVERSTEP &&
                    std::max(m.overstep->GetStart(), m.overstep->GetEnd()) + WaveReach(*m.overstep) < place &&
                    std::max(m.overstep->GetStart(), m.overstep->GetEnd()) > place - 160)
                    justBehind.push_back(RowTexts({m}).front());
            EXPECT_EQ(justBehind.size(), 2u);
            justBehind = Sorted(justBehind);
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    const std::vector<std::string> got = Sorted(RowTexts(control->messages.Get()));
                    return std::includes(got.begin(), got.end(), justBehind.begin(), justBehind.end());
                },
                90s));
            EXPECT_EQ(computer.FramesSent(), stand);
            const std::vector<std::string> all = Sorted(RowTexts(moving));
            for (const std::string& row : Sorted(RowTexts(control->messages.Get())))
                EXPECT_TRUE(std::binary_search(all.begin(), all.end(), row)) << row;
            computer.Allow(count);
        }
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        const auto messages = control->messages.Get();
        if (standing)
            EXPECT_EQ(Sorted(RowTexts(messages)), Sorted(RowTexts(moving)));
        else
            moving = messages;
    }
}

// A car that stands 3 and 3.5 m past a widening to 1551 mm, streamed over rails of 25 m as the measuring computer
// sends them: the joint calculator holds the frames since the joint before the widening for its phasing, and the
// express detection, fed after it, has not seen them. While it stands it is shown both rows of the widening, the
// express detection's and the main one, as the ride gives them; once it goes on, the ride's rows are those of the ride
// that did not stand, none twice.
TEST_F(RideControlTest, ACarStandingJustPastAWideningIsShownItsExpressRowOnce)
{
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    ride = PassportRide();
    // Above the express threshold of 1548 mm from 4304 to 4306 m; a rail joint at 4300 m.
    ride.AddDefect({PRM_WIDTH, 4305, 10, 31});
    const std::uint64_t first = ride.GetFrame(1301);
    const std::uint64_t count = PassportRideFrames(ride) - first;
    const std::vector<VFrameBytes> frames = RailJointFramesAt300(ride, first, count, FrameVersion, 25);
    std::deque<VKespMessageData> moving;
    // The rows of the widening in the ride that did not stand.
    const auto widening = [&]
    {
        std::vector<std::string> rows;
        for (const std::string& row : RowTexts(moving))
            if (row.find(" 1551 ") != std::string::npos)
                rows.push_back(row);
        return Sorted(rows);
    };
    for (const std::optional<double> place : {std::optional<double>(), std::optional(4309.0), std::optional(4309.5)})
    {
        SCOPED_TRACE(place ? "the car stands at " + std::to_string(*place) : "the car goes on");
        VTestMeasuringComputer computer(frames, {}, 0);
        const std::uint64_t stand = place ? ride.GetFrame(*place) + 1 - first : count;
        computer.Allow(stand);
        const auto control = MakeControl();
        const VWayCoord start(1, static_cast<float>(ride.GetCoord(first) - 1000));
        ASSERT_TRUE(control->StartRide(OnThePassport(Network(computer.Port()), ride, start)));
        if (place)
        {
            ASSERT_TRUE(WaitFor([&] { return computer.FramesSent() == stand; }));
            const std::vector<std::string> expected = widening();
            ASSERT_EQ(expected.size(), 2u);
            const auto got = [&] { return Sorted(RowTexts(control->messages.Get())); };
            EXPECT_TRUE(WaitFor(
                [&]
                {
                    const std::vector<std::string> rows = got();
                    return std::includes(rows.begin(), rows.end(), expected.begin(), expected.end());
                },
                90s))
                << testing::PrintToString(expected) << "\n"
                << testing::PrintToString(got());
            EXPECT_EQ(computer.FramesSent(), stand);
            computer.Allow(count);
        }
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        if (place)
            EXPECT_EQ(Sorted(RowTexts(control->messages.Get())), Sorted(RowTexts(moving)));
        else
            moving = control->messages.Get();
    }
}

// Generated rides, each from its seed: two curves of one side a few tens of metres apart, so that the frames kept
// for a car standing in the second begin in the first, a pit inside the second, a level fault and a widening
// anywhere; the car stands a few times at places drawn among the start of the first curve, inside it, its end and
// just past it, the second's transition, inside it, inside and just past the pit, past the level fault and past the
// widening. Each time it is shown the rows of what it has passed, every row shown is one the ride without the
// stands gives (same place, same text), and none is shown twice, but those shown ahead that frames to come may still
// change (the waves the detector's finders hold, and the kilometres holding them); at the end, each of those shown
// replaced in its place, the ride's rows are those of the ride without the stands, none twice.
TEST_F(RideControlTest, ACarStandingAnywhereIsShownOnlyRowsOfTheRideAndNoneTwice)
{
    const testkit::VSyntheticRide plain;
    for (std::uint64_t seed = 1; seed <= 10; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937_64 engine(seed);
        const auto below = [&](std::uint64_t n) { return static_cast<double>(engine() % n); };
        // The test kit's kilometres and speeds, its curves replaced by these (the passport's curves in order).
        ride = plain;
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000, 1000, 1000, 1100, 1000, 1000, 1000, 1000, 1000});
        ride.AddSpeed({0, ride.GetLength(), 120, 80});
        testkit::VSyntheticCurve first;
        first.start = ride.GetStart() + 150 + below(150);
        first.transitionIn = 60;
        first.circle = 150 + below(200);
        first.transitionOut = 60;
        first.radius = 900;
        first.level = 90;
        testkit::VSyntheticCurve second = first;
        second.start = first.End() + 10 + below(30);
        second.circle = 200 + below(200);
        second.radius = 700;
        second.level = 110;
        ride.AddCurve(first);
        ride.AddCurve(second);
        const double pit =
            second.start + second.transitionIn + 20 + below(static_cast<std::uint64_t>(second.circle) - 40);
        const double level = ride.GetStart() + 100 + below(1300);
        const double widening = ride.GetStart() + 100 + below(1300);
        ride.AddDefect({PRM_PIT_LEFT, pit, 10, 20});
        ride.AddDefect({PRM_LEVEL, level, 10, 25});
        ride.AddDefect({PRM_WIDTH, widening, 20, 14});
        // Inside the second curve always; three more places drawn among the others.
        std::vector<double> candidates = {first.start + 5,   first.start + first.transitionIn + first.circle / 2,
                                          first.End(),       first.End() + 3,
                                          second.start + 30, pit,
                                          pit + 8,           level + 10,
                                          widening + 15};
        std::vector<double> places = {second.start + second.transitionIn + second.circle / 2};
        for (int i = 0; i < 3; ++i)
        {
            const std::size_t pick = static_cast<std::size_t>(below(candidates.size()));
            places.push_back(candidates[pick]);
            candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end(), [](double a, double b) { return std::fabs(a - b) < 1; }),
                     places.end());
        const std::uint64_t count = ride.GetFrame(second.End() + 200);
        // A place drawn past the frames of the ride is none.
        places.erase(std::remove_if(places.begin(), places.end(),
                                    [&](double place) { return ride.GetFrame(place) + 1 >= count; }),
                     places.end());
        const std::vector<VFrameBytes> frames = Frames(count);

        std::map<std::string, std::size_t> given;
        for (const bool standing : {false, true})
        {
            SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
            const VLogCapture log;
            VTestMeasuringComputer computer(frames, {}, 0);
            computer.Allow(standing ? ride.GetFrame(places.front()) + 1 : count);
            const auto control = MakeControl();
            ASSERT_TRUE(control->StartRide(Network(computer.Port())));
            // The rows shown that the ride without the stands does not give, or gives fewer times.
            const auto strays = [&]
            {
                std::map<std::string, std::size_t> shown;
                std::vector<std::string> rows;
                for (const std::string& row : RowTexts(control->messages.Get(), false))
                    if (++shown[row] > given[row])
                        rows.push_back(row);
                return rows;
            };
            for (const double place : standing ? places : std::vector<double>())
            {
                SCOPED_TRACE("the car stands at " + std::to_string(place));
                const std::uint64_t stand = ride.GetFrame(place) + 1;
                ASSERT_TRUE(StandAt(computer, log, stand)) << testing::PrintToString(StandLines(log));
                EXPECT_EQ(strays(), std::vector<std::string>()) << testing::PrintToString(StandLines(log));
            }
            computer.Allow(count);
            ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
            Finish(*control, true);
            if (!standing)
            {
                for (const std::string& row : RowTexts(control->messages.Get()))
                    ++given[row];
                ASSERT_FALSE(given.empty());
                continue;
            }
            EXPECT_EQ(strays(), std::vector<std::string>());
            std::vector<std::string> all;
            for (const auto& [row, times] : given)
                all.insert(all.end(), times, row);
            EXPECT_EQ(Sorted(RowTexts(control->messages.Get())), all);
        }
    }
}

// Two pits of one side 18 m apart, both inside the reach of the detector's waves where the car stands 3 m past the
// second, and then 1 m and 2 m farther: at each stand the list shows both pits, neither shown ahead in the place of
// the other, and once the ride goes on it lists the ride's two rows, none provisional and none twice.
TEST_F(RideControlTest, TwoPitsOfOneSideCloseTogetherAreBothListedWhileTheCarStandsAndMovesOnAMetre)
{
    ride = ThreeKilometres();
    const double first = ride.GetStart() + 1400;
    const double second = first + 18;
    ride.AddDefect({PRM_PIT_LEFT, first, 10, 20});
    ride.AddDefect({PRM_PIT_LEFT, second, 10, 20});
    const std::uint64_t count = ride.GetFrame(second + 400);
    const std::vector<VFrameBytes> frames = Frames(count);
    // The pit rows the list shows, provisional ones too.
    const auto pits = [](const std::deque<VKespMessageData>& messages)
    {
        const std::vector<VBasicOverstepPtr> rows = ListedOversteps(messages);
        return std::count_if(rows.begin(), rows.end(),
                             [](const VBasicOverstepPtr& row) { return row && row->IsType(PIT_LEFT_TYPE); });
    };
    const VLogCapture log;
    VTestMeasuringComputer computer(frames, {}, 0);
    computer.Allow(ride.GetFrame(second + 3) + 1);
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    for (const double past : {3.0, 4.0, 5.0})
    {
        SCOPED_TRACE("the car stands " + std::to_string(past) + " m past the second pit");
        const std::uint64_t stand = ride.GetFrame(second + past) + 1;
        ASSERT_TRUE(StandAt(computer, log, stand));
        EXPECT_TRUE(WaitFor([&] { return pits(control->messages.Get()) == 2; }))
            << pits(control->messages.Get()) << " " << testing::PrintToString(RowTexts(control->messages.Get()));
    }
    computer.Allow(count);
    ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
    Finish(*control, true);
    const std::deque<VKespMessageData> messages = control->messages.Get();
    EXPECT_EQ(pits(messages), 2);
    EXPECT_EQ(RowTexts(messages, false), RowTexts(messages)) << "a row is left provisional";
}

// A car standing exactly at a kilometre post with a pit 5 m before it, then a metre on: once the ride ends, its list
// is that of the same ride without the stands, none provisional and none twice.
TEST_F(RideControlTest, ACarStandingAtAKilometrePostEndsWithTheRowsOfTheRideWithoutTheStand)
{
    ride = ThreeKilometres();
    const double post = ride.GetStart() + 2000;
    ride.AddDefect({PRM_PIT_LEFT, post - 5, 10, 20});
    ride.AddDefect({PRM_LEVEL, post - 40, 10, 25});
    const std::uint64_t count = ride.GetFrame(post + 400);
    const std::vector<VFrameBytes> frames = Frames(count);
    std::vector<std::string> given;
    for (const bool standing : {false, true})
    {
        SCOPED_TRACE(standing ? "the car stands" : "the car goes on");
        const VLogCapture log;
        VTestMeasuringComputer computer(frames, {}, 0);
        computer.Allow(standing ? ride.GetFrame(post) : count);
        const auto control = MakeControl();
        ASSERT_TRUE(control->StartRide(Network(computer.Port())));
        for (const double place : standing ? std::vector<double>{post, post + 1} : std::vector<double>())
        {
            const std::uint64_t stand = ride.GetFrame(place) + (place == post ? 0 : 1);
            ASSERT_TRUE(StandAt(computer, log, stand));
        }
        computer.Allow(count);
        ASSERT_TRUE(WaitFor([&] { return AllFramesTaken(*control, count); }));
        Finish(*control, true);
        ExpectTheListsOfTheRideWithoutTheStand(control->messages.Get(), standing, given);
    }
    EXPECT_FALSE(given.empty());
}

// The ride ended by the operator while a standing car is shown two pits ahead of the ride's rows, a metre after an
// earlier stand: the section's end leaves none of its rows provisional in the list and none twice.
TEST_F(RideControlTest, ARideEndedWhileTheCarIsShownRowsAheadLeavesNoneProvisional)
{
    ride = TwoPits();
    const double second = TwoPitsSecond(ride);
    const std::uint64_t count = ride.GetFrame(second + 400);
    const std::vector<VFrameBytes> frames = Frames(count);
    const VLogCapture log;
    VTestMeasuringComputer computer(frames, {}, 0);
    computer.Allow(ride.GetFrame(second + 3) + 1);
    const auto control = MakeControl();
    ASSERT_TRUE(control->StartRide(Network(computer.Port())));
    for (const double past : {3.0, 4.0})
    {
        const std::uint64_t stand = ride.GetFrame(second + past) + 1;
        ASSERT_TRUE(StandAt(computer, log, stand));
    }
    Finish(*control, true);
    const std::deque<VKespMessageData> messages = control->messages.Get();
    std::set<const void*> provisional;
    for (const VKespMessageData& m : messages)
        if (m.provisional)
            provisional.insert(m.overstep ? static_cast<const void*>(m.overstep.get()) : m.kmData.get());
    ASSERT_FALSE(provisional.empty()) << "the stand showed no row ahead";
    const std::vector<std::string> texts = RowTexts(messages);
    EXPECT_EQ(RowTexts(messages, false), texts) << "a row is left provisional";
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), texts.size()) << "a row is listed twice";
}
