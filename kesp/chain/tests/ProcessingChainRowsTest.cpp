// The on-board processing chain over whole test-kit rides fed frame by frame, against the re-decoding of the same
// ride files: the same oversteps and kilometre scores, live rows and a standing car's rows, the ride file at stop.

#include "calclib/overstep/VPitOverstep.h"
#include "kesp/chain/tests/ProcessingChainFixture.h"

namespace
{
// The oversteps that count, one a line, in text order: oversteps of one place come in either order.
std::string DescribeAll(const std::vector<VBasicOverstepPtr>& oversteps)
{
    std::vector<std::string> lines;
    for (const VExpectedOverstep& o : Counted(oversteps))
        lines.push_back(Describe(o));
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string DescribeKms(const std::vector<VKESPKmDataPtr>& kms)
{
    std::string text;
    for (const VKESPKmDataPtr& km : kms)
        text += "km " + std::to_string(km->km) + " rating " + std::to_string(km->GetKmRating()) + " score " +
                std::to_string(km->GetKmScore()) + " curves " + std::to_string(km->GetCurveScore()) + " extra " +
                std::to_string(km->GetExtraScore()) + "\n";
    return text;
}

double Most(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double Mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}


struct RideCase
{
    const char* name;
    std::function<void(VSyntheticRide&)> make;
};

const std::vector<RideCase> AcceptanceRides = {
    {"main ride",
     [](VSyntheticRide& ride)
     {
         SetCorrectCurves(ride);
         for (const testkit::VSyntheticDefect& defect : MainRideDefects)
             ride.AddDefect(defect);
     }},
    {"driven against the kilometres",
     [](VSyntheticRide& ride)
     {
         SetCorrectCurves(ride);
         ride.SetDrivenBackwards(true);
         ride.AddDefect({PRM_WIDTH, 1500, 40, 14});
         ride.AddDefect({PRM_WIDTH, 5600, 40, -10});
         ride.AddDefect({PRM_ZAZOR_LEFT, 1012, 1, 33});
         for (const double joint : {3010.0, 3035.0, 3060.0})
             ride.AddDefect({PRM_ZAZOR_LEFT, joint, 1, 0});
     }},
    {"station ride",
     [](VSyntheticRide& ride)
     {
         SetCorrectCurves(ride);
         ride.SetStationRide(12345, L"Сосновка", L"1");
         ride.AddDefect({PRM_WIDTH, 1500, 40, 14});
         ride.AddDefect({PRM_WIDTH, 3500, 40, 26});
     }},
    {"curves beyond their norms",
     [](VSyntheticRide& ride)
     {
         ride.ClearPassport();
         ride.SetKilometres(100, std::vector<double>(6, 1000));
         ride.AddCurve({1200, 100, 300, 100, 600, 30, 1});
         ride.AddSpeed({0, 2000, 120, 70});
         ride.AddCurve({2200, 84, 300, 84, 900, 140, -1});
         ride.AddSpeed({2000, 3000, 100, 70});
         ride.AddCurve({3300, 10, 300, 10, 800, 60, 1});
         ride.AddSpeed({3000, ride.GetLength(), 120, 80});
     }},
};
} // namespace

// With the shipped options (the gauge source "авто": the back channel of a car running forward, recorded for it), and
// with the test options and the standard gauge channel that the rides' expected oversteps
// are made for.
TEST_F(ProcessingChain, AcceptanceRidesFedFrameByFrameGiveTheOverstepsAndScoresOfTheRedecoding)
{
    for (const bool shipped : {true, false})
        for (const RideCase& c : AcceptanceRides)
        {
            SCOPED_TRACE(std::string(c.name) + (shipped ? ", shipped options" : ", standard gauge"));
            if (shipped)
                VDetectOptions::Instance().SetDefaults();
            else
            {
                UseDefaultOptions();
                VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
            }
            ride = VSyntheticRide();
            c.make(ride);
            // The back gauge channel, which "авто" reads for a car running forward.
            if (shipped)
                ride.AddChannel(PRM_WIDTH_BACK);
            WithoutPreChain();
            const VRun redecoded = Redecode();
            ASSERT_TRUE(redecoded.ok);
            ASSERT_FALSE(Counted(redecoded.oversteps).empty());

            const std::filesystem::path rides = folder.Path() / (std::string(c.name) + (shipped ? " shipped" : ""));
            const ChainRun run = RunChain(rides);
            EXPECT_TRUE(run.messages.empty()) << WStringToUtf8(run.messages.front());
            const std::vector<VBasicOverstepPtr> stored = StoredOversteps(run.kms);
            EXPECT_EQ(DescribeAll(stored), DescribeAll(redecoded.oversteps));
            // Ride control is given every one of them as it comes. (With a second gauge channel, the channel
            // correlation rows that the end of a ride driven against the kilometres gives at its last metre reach
            // ride control but no kilometre: they are left out of this count there.)
            if (!shipped || !ride.IsDrivenBackwards())
            {
                EXPECT_EQ(DescribeAll(stored), DescribeAll(run.oversteps));
            }
            EXPECT_EQ(DescribeKms(run.kms), DescribeKms(redecoded.kms));
            EXPECT_EQ(VRideDirectory(rides, getpid()).ListTempSections(true), std::vector<std::uint64_t>{0});
        }
}

namespace
{
// The test kit's ride with its defects, at 300 km/h: 333 frames a second at its step of 0.25 m, as the measuring
// computer gives them to the car at that speed.
void MakeFastRide(VSyntheticRide& ride, bool backwards)
{
    ride = VSyntheticRide();
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000, 1000, 1100, 1000, 1000, 1000, 1000, 1000});
    ride.AddCurve({2000, 100, 300, 100, 800, 120, 1});
    ride.AddCurve({6300, 100, 250, 100, 600, 120, -1});
    // The measured speed is 0.9 of the passenger speed.
    ride.AddSpeed({0, ride.GetLength(), 333, 80});
    ride.SetDrivenBackwards(backwards);
    for (const testkit::VSyntheticDefect& defect : MainRideDefects)
        ride.AddDefect(defect);
}

// Whether the overstep lies on a curve of the ride, its transitions included.
bool OnCurve(const VSyntheticRide& ride, const VBasicOverstep& overstep)
{
    const double from = std::min(overstep.GetStart(), overstep.GetEnd());
    const double to = std::max(overstep.GetStart(), overstep.GetEnd());
    for (const testkit::VSyntheticCurve& c : ride.GetCurves())
        if (to >= c.start && from <= c.start + c.transitionIn + c.circle + c.transitionOut)
            return true;
    return false;
}

std::vector<std::string> Descriptions(std::vector<VBasicOverstepPtr>::const_iterator first,
                                      std::vector<VBasicOverstepPtr>::const_iterator last)
{
    std::vector<std::string> lines;
    for (auto o = first; o != last; ++o)
        lines.push_back(WStringToUtf8((*o)->GetDescription()));
    std::sort(lines.begin(), lines.end());
    return lines;
}
} // namespace

// The frame chain holds the frames some 95 m behind the car, its stages' windows overlapping: the widest window
// of the means (35 m at this speed), over which the GPS time interpolation's window runs, then the switch
// stage's 60 m, over which the level weights' 50 m ahead run; a curve it holds until the curve ends. Beyond that,
// ride control gets each overstep off the curves within the detectors' own windows, at most 50 m, here the gauge
// episodes' 25 m, and so within 125 m of the car and within 100 m on the mean, and each kilometre within one
// kilometre of the car, in either direction of travel; what it got is what the stop stores. The lags are recorded
// with the test's result.
TEST_F(ProcessingChain, LiveRowsWaitOnlyForTheFramesTheirDetectorsNeed)
{
    for (const bool backwards : {false, true})
    {
        SCOPED_TRACE(backwards ? "driven against the kilometres" : "driven along the kilometres");
        MakeFastRide(ride, backwards);
        WithoutPreChain();
        ride.Write(path);
        const ChainRun run = RunChain(folder.Path() / (backwards ? "back" : "along"));
        ASSERT_GT(run.oversteps.size(), 10u);
        EXPECT_EQ(run.kms.size(), ride.GetKilometres().size());
        EXPECT_LE(Most(run.kmLags), 1000);
        std::vector<double> offCurve;
        for (std::size_t i = 0; i < run.oversteps.size(); ++i)
            if (!OnCurve(ride, *run.oversteps[i]))
            {
                const std::string what = WStringToUtf8(run.oversteps[i]->GetDescription());
                EXPECT_LE(run.overstepWaits[i], 50) << what;
                EXPECT_LE(run.overstepLags[i], 125) << what;
                offCurve.push_back(run.overstepLags[i]);
            }
        EXPECT_LE(Mean(offCurve), 100);
        const std::string direction = backwards ? "back_" : "along_";
        RecordProperty(direction + "overstep_lag_off_curves_mean_m", static_cast<int>(std::lround(Mean(offCurve))));
        RecordProperty(direction + "overstep_lag_off_curves_max_m", static_cast<int>(std::lround(Most(offCurve))));
        RecordProperty(direction + "overstep_lag_mean_m", static_cast<int>(std::lround(Mean(run.overstepLags))));
        RecordProperty(direction + "overstep_lag_max_m", static_cast<int>(std::lround(Most(run.overstepLags))));
        RecordProperty(direction + "km_lag_mean_m", static_cast<int>(std::lround(Mean(run.kmLags))));
        RecordProperty(direction + "km_lag_max_m", static_cast<int>(std::lround(Most(run.kmLags))));
        EXPECT_EQ(DescribeAll(StoredOversteps(run.kms)), DescribeAll(run.oversteps));
    }
}

// A car that stands gets every overstep off the curves that the frames out of the chain close and every kilometre
// those frames have left 200 m behind (the 150 m over which the detectors' oversteps are put in the order of
// travel, and the 25 m a kilometre takes past its end), as the ride without the stand gives them; once it moves
// on, the ride ends with the same results.
TEST_F(ProcessingChain, AStandingCarGetsTheRowsOfThePathBehindIt)
{
    MakeFastRide(ride, false);
    WithoutPreChain();
    ride.Write(path);
    const ChainRun moving = RunChain(folder.Path() / "moving");
    // Behind the gauge widening of 1500 m, behind the kilometre post of 3000 m with the widening across it, and
    // behind the narrowing of 5600 m.
    for (const double standsAt : {1900.0, 3500.0, 5950.0})
    {
        SCOPED_TRACE(standsAt);
        const ChainRun standing =
            RunChain(folder.Path() / std::to_string(standsAt), static_cast<std::uint64_t>(standsAt / ride.GetStep()));
        const double out = standing.chainOutAtStand;
        std::vector<VBasicOverstepPtr> closed;
        for (const VBasicOverstepPtr& o : moving.oversteps)
            if (!OnCurve(ride, *o) && o->GetEnd() < out - 50)
                closed.push_back(o);
        ASSERT_FALSE(closed.empty());
        const std::vector<std::string> got =
            Descriptions(standing.oversteps.begin(),
                         standing.oversteps.begin() + static_cast<std::ptrdiff_t>(standing.overstepsAtStand));
        for (const std::string& line : Descriptions(closed.begin(), closed.end()))
            EXPECT_TRUE(std::binary_search(got.begin(), got.end(), line)) << line;
        std::size_t kmsLeft = 0;
        for (const VKESPKmDataPtr& km : moving.kms)
            kmsLeft += km->GetAbsEnd() < out - 200 ? 1 : 0;
        EXPECT_GT(kmsLeft, 0u);
        EXPECT_GE(standing.kmsAtStand, kmsLeft);
        EXPECT_EQ(DescribeAll(standing.oversteps), DescribeAll(moving.oversteps));
        EXPECT_EQ(DescribeKms(standing.kms), DescribeKms(moving.kms));
    }
}

// A car that stands 400 m into a kilometre, 380 m past a widening of it and 1.3 km past one of the kilometre before:
// the chain has finished the kilometre before, whose row of the widening it has given, but it may still give the
// rows of the kilometre it is in until that kilometre ends, however far behind the car they lie; so the speculation
// takes only the first for one the chain has given, and leaves the second to be shown.
TEST_F(ProcessingChain, AStandingCarsSpeculationTakesOnlyTheRowsOfFinishedKilometresForGiven)
{
    ride = VSyntheticRide();
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000});
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.AddDefect({PRM_WIDTH, 300, 40, 14});
    ride.AddDefect({PRM_WIDTH, 1200, 40, 14});
    WithoutPreChain();
    ride.Write(path);
    const ChainRun run = RunChain(folder.Path() / "stands", static_cast<std::uint64_t>(1600 / ride.GetStep()));
    // The rows of the speculation that lie about the place.
    const auto near = [](const std::vector<VBasicOverstepPtr>& rows, double at)
    {
        return std::count_if(rows.begin(), rows.end(),
                             [&](const VBasicOverstepPtr& o)
                             { return std::fabs((o->GetStart() + o->GetEnd()) / 2 - at) < 30; });
    };
    const VKespProcessingChain::VSpeculatedRows& settled = run.speculation.settled;
    const VKespProcessingChain::VSpeculatedRows& ahead = run.speculation.ahead;
    EXPECT_GT(near(settled.oversteps, 300), 0);
    EXPECT_EQ(near(ahead.oversteps, 300), 0);
    EXPECT_EQ(near(settled.oversteps, 1200), 0);
    EXPECT_GT(near(ahead.oversteps, 1200), 0);
}

// A car that stops exactly a metre past the end of a pit, and 2 m past it: the speculation gives the pit's row at
// once, as the ride does, since only a row that reaches into the last metre of the frames is cut by their end.
TEST_F(ProcessingChain, AStopAMetrePastAPitsEndGivesItsRowAtOnce)
{
    ride = VSyntheticRide();
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000});
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.AddDefect({PRM_PIT_LEFT, 700, 10, 20});
    WithoutPreChain();
    ride.Write(path);
    const auto pitsOf = [](const std::vector<VBasicOverstepPtr>& rows)
    {
        std::vector<VBasicOverstepPtr> pits;
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(pits),
                     [](const VBasicOverstepPtr& o) { return o->IsType(PIT_LEFT_TYPE); });
        return pits;
    };
    const ChainRun moving = RunChain(folder.Path() / "moving");
    const std::vector<VBasicOverstepPtr> pits = pitsOf(moving.oversteps);
    ASSERT_EQ(pits.size(), 1u);
    const double pitEnd = std::max(pits[0]->GetStart(), pits[0]->GetEnd());
    for (const double past : {1.0, 2.0})
    {
        SCOPED_TRACE(past);
        const ChainRun standing = RunChain(folder.Path() / std::to_string(past), ride.GetFrame(pitEnd + past) + 1);
        ASSERT_DOUBLE_EQ(standing.standsAt, pitEnd + past);
        const VKespProcessingChain::VSpeculation& speculation = standing.speculation;
        std::vector<VBasicOverstepPtr> shown = speculation.provisional;
        for (const VKespProcessingChain::VSpeculatedRows* rows : {&speculation.settled, &speculation.ahead})
            shown.insert(shown.end(), rows->oversteps.begin(), rows->oversteps.end());
        const std::vector<VBasicOverstepPtr> given = pitsOf(shown);
        ASSERT_EQ(given.size(), 1u);
        EXPECT_DOUBLE_EQ(std::max(given[0]->GetStart(), given[0]->GetEnd()), pitEnd);
    }
}

// The section of the ride becomes a ride file at stop with the frames in rising coordinate, whatever the direction
// of travel, and the section goes; the re-decoding of that file gives what the chain gave during the ride, the
// joint phasing of the pre-chain included.
TEST_F(ProcessingChain, TheRideFileWrittenAtStopHoldsTheRideAndRedecodesToTheChainsResults)
{
    // The test kit leaves the channels of a flat track at 0, which a ride file of the chain would otherwise leave
    // out as carrying nothing.
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    for (const bool backwards : {false, true})
    {
        SCOPED_TRACE(backwards ? "driven against the kilometres" : "driven along the kilometres");
        VDetectOptions::Instance().SetDefaults();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        ride = VSyntheticRide();
        SetCorrectCurves(ride);
        ride.SetDrivenBackwards(backwards);
        for (const testkit::VSyntheticDefect& defect : MainRideDefects)
            ride.AddDefect(defect);
        ride.Write(path);

        const std::filesystem::path rides = folder.Path() / (backwards ? "back" : "along");
        const ChainRun run = RunChain(rides);
        const VRideDirectory directory(rides, getpid());
        const std::filesystem::path files = folder.Path() / (backwards ? "files-back" : "files-along");
        std::filesystem::create_directories(files);
        const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(files), L"");
        ASSERT_EQ(written.size(), 1u);
        ASSERT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
        EXPECT_TRUE(directory.ListTempSections(false).empty());
        EXPECT_NE(written[0].text.find(L"\"system\": \"1\""), std::wstring::npos) << WStringToUtf8(written[0].text);

        VDataSet original;
        ASSERT_TRUE(original.Open(platform::ToWide(path), VFileOpenMode::Read));
        ASSERT_TRUE(original.Load(PRM_ABS_COORD) && original.Load(PRM_WIDTH));
        VDataSet file;
        ASSERT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_WIDTH));
        const std::uint64_t n = original.GetFrameCount();
        ASSERT_EQ(file.GetFrameCount(), n);
        EXPECT_EQ(written[0].frameCount, n);
        EXPECT_EQ(static_cast<std::int8_t>(file.GetMoveDirection()), backwards ? -1 : 1);
        EXPECT_LT(file.GetAbsCoord().GetItem(0), file.GetAbsCoord().GetLast());
        for (std::uint64_t i = 0; i < n; i += 97)
        {
            ASSERT_EQ(file.GetAbsCoord().GetItem(i), original.GetAbsCoord().GetItem(i)) << i;
            ASSERT_EQ(file.GetParameter(PRM_WIDTH).GetItem(i), original.GetParameter(PRM_WIDTH).GetItem(i)) << i;
        }
        ASSERT_TRUE(file.Load(PRM_OVRS3));
        EXPECT_EQ(file.GetOverstepCorrectionList().GetCount(), StoredOversteps(run.kms).size());
        file.CloseFile();

        const VRun redecoded = RedecodeFile(std::filesystem::path(WStringToUtf8(written[0].file.GetFullName())));
        ASSERT_TRUE(redecoded.ok);
        EXPECT_EQ(DescribeAll(StoredOversteps(run.kms)), DescribeAll(redecoded.oversteps));
        EXPECT_EQ(DescribeKms(run.kms), DescribeKms(redecoded.kms));
    }
}

namespace
{
// The oversteps that count and the kilometre scores of the kilometres that end before the coordinate (all when
// none is given), and of the oversteps that end there too.
std::string RowsOfKilometresBefore(const std::vector<VBasicOverstepPtr>& oversteps,
                                   const std::vector<VKESPKmDataPtr>& kms, double before = 1e300)
{
    std::vector<VKESPKmDataPtr> finished;
    double end = -1e300;
    for (const VKESPKmDataPtr& km : kms)
        if (std::max(km->GetAbsStart(), km->GetAbsEnd()) < before)
        {
            finished.push_back(km);
            end = std::max({end, km->GetAbsStart(), km->GetAbsEnd()});
        }
    std::vector<VBasicOverstepPtr> within;
    for (const VBasicOverstepPtr& o : oversteps)
        if (std::max(o->GetStart(), o->GetEnd()) <= end)
            within.push_back(o);
    return DescribeAll(within) + DescribeKms(finished);
}
} // namespace

// The chain fed as the car feeds it, from the frames of its measuring computer through the collector and the binder,
// gives the oversteps and kilometre scores of the re-decoding of the ride file it writes, and of the recovery of the
// section a run killed 2 km before the end leaves (those of the kilometres finished 400 m before), under every gauge
// source, the shipped "авто" first. The ride's front and back gauge channels read other faults than its standard
// one, and the car runs forward: "авто" reads the back channel.
TEST_F(ProcessingChain, TheCarsChainTheRedecodingOfItsFileAndTheRecoveryAgreeUnderEveryGaugeSource)
{
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    // Straight track: the gauge alone differs between the sources.
    ride = VSyntheticRide();
    ride.ClearPassport();
    ride.SetKilometres(100, std::vector<double>(6, 1000));
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    for (const testkit::VSyntheticDefect& defect : MainRideDefects)
        if (defect.at < 5900)
            ride.AddDefect(defect);
    ride.AddChannel(PRM_WIDTH_FRONT);
    ride.AddChannel(PRM_WIDTH_BACK);
    // A narrowing only the front channel reads and a widening only the back channel reads.
    ride.AddDefect({PRM_WIDTH_FRONT, 2500, 30, -8});
    ride.AddDefect({PRM_WIDTH_BACK, 4000, 30, 20});
    for (const wchar_t* source : {L"авто", L"стандарт", L"спереди", L"сзади", L"ППР"})
    {
        SCOPED_TRACE(WStringToUtf8(source));
        VDetectOptions::Instance().SetDefaults();
        WithoutPreChain();
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(source);
        const std::filesystem::path run = folder.Path() / WStringToUtf8(source);
        const CarRun car = RunCar(run, 2000);
        ASSERT_FALSE(car.kms.empty());

        const VRun redecoded = RedecodeFile(car.rideFile);
        ASSERT_TRUE(redecoded.ok);
        EXPECT_EQ(RowsOfKilometresBefore(StoredOversteps(car.kms), car.kms),
                  RowsOfKilometresBefore(redecoded.oversteps, redecoded.kms));
        const VRecoveredRideResults recovered = EvaluateRecoveredRide(car.recoveredFile, {}, nullptr);
        outputs.push_back(recovered.outputFolder);
        ASSERT_TRUE(recovered.evaluated);
        const std::string recoveredRows =
            RowsOfKilometresBefore(recovered.oversteps, recovered.kilometres, car.killedAt - 400);
        EXPECT_NE(recoveredRows.find("km 102"), std::string::npos);
        EXPECT_EQ(RowsOfKilometresBefore(StoredOversteps(car.kms), car.kms, car.killedAt - 400), recoveredRows);
        if (std::wstring(source) == L"авто")
        {
            const std::string rows = DescribeAll(StoredOversteps(car.kms));
            EXPECT_NE(rows.find(" 4000-"), std::string::npos) << rows;
            EXPECT_EQ(rows.find(" 2500-"), std::string::npos) << rows;
        }
    }
}

// The acceptance rides of a main track fed as the car feeds them, through the collector and the binder, with the
// shipped options: a ride against the kilometres and the kit's curved track give the oversteps and kilometre scores
// of the re-decoding of the ride file the chain writes, the level norms of the curves' zero lines among them.
TEST_F(ProcessingChain, TheAcceptanceRidesFedAsTheCarFeedsThemGiveTheRowsOfTheRedecodingOfTheirFile)
{
    WRITE_ZEROS::Mutable().SetValue(1);
    const std::shared_ptr<void> restore(nullptr, [](void*) { WRITE_ZEROS::Mutable().SetValue(0); });
    for (const RideCase& c : AcceptanceRides)
    {
        // The car records a station track under a station description, which the run here does not give.
        if (std::string(c.name) == "station ride")
            continue;
        SCOPED_TRACE(c.name);
        VDetectOptions::Instance().SetDefaults();
        WithoutPreChain();
        ride = VSyntheticRide();
        c.make(ride);
        ride.AddChannel(PRM_WIDTH_BACK);
        const CarRun car = RunCar(folder.Path() / (std::string(c.name) + " car"));
        ASSERT_FALSE(car.kms.empty());
        ASSERT_FALSE(car.rideFile.empty());
        const VRun redecoded = RedecodeFile(car.rideFile);
        ASSERT_TRUE(redecoded.ok);
        EXPECT_EQ(RowsOfKilometresBefore(StoredOversteps(car.kms), car.kms),
                  RowsOfKilometresBefore(redecoded.oversteps, redecoded.kms));
    }
}
