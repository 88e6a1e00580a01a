// The on-board processing chain over whole test-kit rides fed frame by frame, against the re-decoding of the same
// ride files: the same oversteps and the same kilometre scores, the ride directory of the section finalized.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/folders/tests/SaveCutAtByte.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/correction/VRunMark.h"
#include "calclib/correction/tests/AcceptanceRides.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/dataset/VDataSetExport.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/reports/VRideResultPages.h"
#include "calclib/situation/VCurveList.h"
#include "calclib/situation/VSidewayList.h"
#include "kesp/acquisition/DecodeMeasurementFrame.h"
#include "kesp/acquisition/VCoordBinder.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/acquisition/VMeasureCollector.h"
#include "kesp/acquisition/tests/VTestFrames.h"
#include "kesp/chain/EvaluateRecoveredRide.h"
#include "kesp/chain/VKespProcessingChain.h"
#include "kesp/chain/VMemoryMappedContainer.h"
#include "kesp/chain/VTempStorage.h"
#include "kesp/chain/WriteRideFile.h"

using namespace rideacceptance;
using testkit::VSyntheticRide;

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

struct ChainRun
{
    std::vector<VBasicOverstepPtr> oversteps;
    std::vector<VKESPKmDataPtr> kms;
    std::vector<std::wstring> messages;
    // For each overstep and kilometre as ride control got it, how far the car then stood past its end, m.
    std::vector<double> overstepLags;
    std::vector<double> kmLags;
    // For each overstep, its lag less how far the frame chain then was behind the car, m: what the overstep
    // waited for beyond the frames still in the chain.
    std::vector<double> overstepWaits;
    // How many of them ride control had when the car stood, and where it stood, m.
    std::size_t overstepsAtStand = 0;
    std::size_t kmsAtStand = 0;
    double standsAt = 0;
    // The newest frame out of the frame chain then, m.
    double chainOutAtStand = 0;
    // What the section would give if its data ended where the car stood.
    VKespProcessingChain::VSpeculation speculation;
};

double Most(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double Mean(const std::vector<double>& values)
{
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// The frames of a test-kit ride in the order of travel as the car's measuring computer sends them, their path from
// the first one; each frame's front and back gauge channels are the ride's own, which may read other faults than the
// standard channel.
std::vector<VFrameBytes> CarFrames(const VSyntheticRide& ride)
{
    const std::uint64_t n = ride.GetFrameCount();
    const bool backwards = ride.IsDrivenBackwards();
    std::vector<VFrameBytes> frames;
    frames.reserve(n);
    const double first = ride.Value(PRM_ABS_COORD, backwards ? n - 1 : 0);
    for (std::uint64_t k = 0; k < n; ++k)
    {
        const std::uint64_t i = backwards ? n - 1 - k : k;
        VKespImportedParameter record = RideFrameRecord(ride, i, 9);
        record.wayPassed = std::fabs(record.absCoord - first);
        record.widthFront.value = static_cast<float>(ride.Value(PRM_WIDTH_FRONT, i));
        record.widthBack.value = static_cast<float>(ride.Value(PRM_WIDTH_BACK, i));
        frames.push_back(EncodeMeasurementFrame(record, static_cast<float>(ride.GetStep())));
    }
    return frames;
}

class ProcessingChain : public RideAcceptanceFixture
{
protected:
    void SetUp() override
    {
        RideAcceptanceFixture::SetUp();
        VKespConfig::Instance() = VKespConfig();
        VKespConfig::SetInitialized();
    }

    // The frames of a ride file have passed the joint phasing and the gap calculators already (the on-board
    // chain records them after its pre-chain), so they are compared without passing them again.
    static void WithoutPreChain()
    {
        for (const wchar_t* key :
             {L"JOINT_CALCULATOR", L"USE_MAG_ZAZOR_LEFT", L"USE_MAG_ZAZOR_RIGHT", L"USE_RAIL_LENGTH_LEFT",
              L"USE_RAIL_LENGTH_RIGHT", L"USE_BUTT_STRAP_LEFT", L"USE_BUTT_STRAP_RIGHT"})
            VDetectOptions::Instance().GetVar(key).SetValue(L"Нет");
    }

    // A ride of two kilometres without track objects, written to the fixture's ride file.
    void WriteTwoKilometreRide()
    {
        ride = VSyntheticRide();
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000});
        ride.AddSpeed({0, ride.GetLength(), 120, 80});
        ride.Write(path);
    }

    // The passport of a ride of one kilometre without track objects, into which the sections of the ride file
    // writer's tests are recorded.
    void OneKilometrePassport(VAprinfo& aprinfo)
    {
        ride = VSyntheticRide();
        ride.ClearPassport();
        ride.SetKilometres(100, {1000});
        ride.AddSpeed({0, ride.GetLength(), 120, 80});
        ride.FillAprinfo(aprinfo);
    }

    VKespRideDescr Description() const
    {
        VKespRideDescr description;
        description.rideTime = VDateTime::Now();
        description.route.emplace_back();
        return description;
    }

    struct CarRun
    {
        std::vector<VKESPKmDataPtr> kms;
        std::filesystem::path rideFile;
        // The ride file of the section a run killed killBefore metres before the end left, and the newest frame fed
        // to the chain then.
        std::wstring recoveredFile;
        double killedAt = 0;
    };

    // The ride's frames as the car's measuring computer sends them, through the collector and the binder into the
    // chain, and the ride file written at stop; with killBefore, the section as a run killed that far before the
    // end leaves it, written as the next start writes it.
    CarRun RunCar(const std::filesystem::path& rides, std::optional<double> killBefore = {})
    {
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());
        const std::vector<VFrameBytes> frames = CarFrames(ride);
        const VRideDirectory directory(rides, getpid());
        const VRideDirectory killed(rides / "killed", getpid());
        CarRun run;
        VStartPointConfirmation confirmation;
        const threads::flag stop;
        VKespRideDescr description = Description();
        {
            VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", directory);
            chain.Build(aprinfo, description, 0);
            VMeasureCollector collector(false);
            VCoordBinder binder(description.settings, confirmation, stop);
            const double first = ride.IsDrivenBackwards() ? ride.GetCoord(ride.GetFrameCount() - 1) : ride.GetCoord(0);
            const double last = ride.IsDrivenBackwards() ? ride.GetCoord(0) : ride.GetCoord(ride.GetFrameCount() - 1);
            binder.StartSection(aprinfo, 0, first, last, first < last ? 1 : -1, false, false);
            double car = first;
            const auto evaluate = [&]
            {
                for (; collector.HasData(); collector.Pop())
                    binder.Put(collector.Front());
                while (binder.GetReadyCount() > 0)
                {
                    const VKespParameter record = binder.TakeRecord();
                    chain.ProcessFrame(record);
                    car = record.absCoord;
                    for (const VKESPKmDataPtr& km : chain.TakeKmData())
                        run.kms.push_back(km);
                    chain.ClearResults();
                }
                if (killBefore && run.killedAt == 0 && std::fabs(last - car) < *killBefore)
                {
                    run.killedAt = car;
                    std::filesystem::create_directories(killed.TempSectionFolder(0).parent_path());
                    std::filesystem::copy(directory.TempSectionFolder(0), killed.TempSectionFolder(0),
                                          std::filesystem::copy_options::recursive);
                }
            };
            for (const VFrameBytes& frame : frames)
            {
                collector.Put(DecodeMeasurementFrame(VMeasurementFrame(frame)));
                while (collector.Release(false))
                    evaluate();
            }
            while (collector.Release(true))
                evaluate();
            chain.FinishRide();
            for (const VKESPKmDataPtr& km : chain.TakeKmData())
                run.kms.push_back(km);
            chain.FinalizeSections();
        }
        const std::filesystem::path files = rides / "files";
        std::filesystem::create_directories(files);
        const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(files), L"");
        EXPECT_EQ(written.size(), 1u);
        if (written.size() == 1)
            EXPECT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
        if (written.size() == 1 && written[0].written)
            run.rideFile = std::filesystem::path(WStringToUtf8(written[0].file.GetFullName()));
        if (killBefore)
        {
            VFileName file;
            std::uint32_t count = 0;
            std::wstring text;
            std::vector<VShortParameter> shortened;
            EXPECT_TRUE(
                WriteFile(killed, 0, file, platform::ToWide(files), platform::ToWide(files), count, text, shortened))
                << WStringToUtf8(text);
            run.recoveredFile = file.GetFullName();
        }
        return run;
    }

    // The ride file of the ride, its frames in the order of travel through one section; with standAfter set, the
    // car stands a while (the chain drains) once it has run so many frames, then goes on.
    ChainRun RunChain(const std::filesystem::path& rides, std::optional<std::uint64_t> standAfter = {})
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        EXPECT_TRUE(LoadRequiredParameters(data));
        LoadEvaluationParameters(data, true);
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());

        ChainRun run;
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", VRideDirectory(rides, getpid()),
                                   [&](const std::wstring& caption, const std::wstring& text)
                                   { run.messages.push_back(caption + L": " + text); });
        chain.Build(aprinfo, Description(), 0);
        double car = 0;
        // The newest frame out of the frame chain, as its rail gaps tell.
        std::optional<double> chainOut;
        // How far the car stands past the nearer end of a span: the one it passed last.
        const auto past = [&](double a, double b) { return std::min(std::fabs(car - a), std::fabs(car - b)); };
        const auto take = [&]
        {
            for (const VKespZazorValue& gap : chain.TakeZazorValues())
                chainOut = gap.coord;
            for (const VBasicOverstepPtr& o : chain.TakeOversteps())
            {
                run.oversteps.push_back(o);
                run.overstepLags.push_back(past(o->GetStart(), o->GetEnd()));
                run.overstepWaits.push_back(run.overstepLags.back() - (chainOut ? std::fabs(car - *chainOut) : 0.0));
            }
            for (const VKESPKmDataPtr& km : chain.TakeKmData())
            {
                run.kms.push_back(km);
                run.kmLags.push_back(past(km->GetAbsStart(), km->GetAbsEnd()));
            }
            chain.ClearResults();
        };
        const VFrameRecordSource records(data);
        const std::uint64_t n = data.GetFrameCount();
        const bool forward = static_cast<std::int8_t>(data.GetMoveDirection()) > 0;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            const VKespParameterPtr frame = records.Make(aprinfo, forward ? i : n - 1 - i);
            car = frame->absCoord;
            chain.ProcessFrame(*frame);
            take();
            if (standAfter && i + 1 == *standAfter)
            {
                chain.Drain();
                take();
                run.overstepsAtStand = run.oversteps.size();
                run.kmsAtStand = run.kms.size();
                run.standsAt = car;
                run.chainOutAtStand = chainOut.value_or(car);
                run.speculation = chain.Speculate();
            }
        }
        chain.FinishRide();
        take();
        chain.FinalizeSections();
        return run;
    }
};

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
                EXPECT_EQ(DescribeAll(stored), DescribeAll(run.oversteps));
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

// A ride of two sections over the kit's curves, whose straights read exactly 0 as a steady course may: the first
// section's curves are marked as curves and as models, not taken for incomplete curves at its ends that the model
// marking would refuse over the curves already marked, and the next section is written all the same.
TEST_F(ProcessingChain, CurvesAfterAStraightOfZeroAreMarkedInTheRideFileAndTheNextSectionIsWritten)
{
    VDetectOptions::Instance().GetVar(L"SAVE_MODEL_CURVES").SetValue(L"Да");
    ride = VSyntheticRide();
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(LoadRequiredParameters(data));
    LoadEvaluationParameters(data, true);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const VFrameRecordSource records(data);
    const std::filesystem::path rides = folder.Path() / "rides";
    const std::uint64_t ends[] = {ride.GetFrame(5000), data.GetFrameCount()};
    {
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", VRideDirectory(rides, getpid()));
        for (std::uint64_t section = 0, i = 0; section < 2; ++section)
        {
            chain.Build(aprinfo, Description(), 0);
            for (; i < ends[section]; ++i)
                chain.ProcessFrame(*records.Make(aprinfo, i));
            chain.FinishRide();
            chain.FinalizeSections();
        }
    }
    const VRideDirectory directory(rides, getpid());
    const std::filesystem::path files = folder.Path() / "files";
    std::filesystem::create_directories(files);
    const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(files), L"");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_TRUE(directory.ListTempSections(true).empty());
    for (std::size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_TRUE(written[i].written) << WStringToUtf8(written[i].text);
        VDataSet file;
        ASSERT_TRUE(file.Open(written[i].file.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD));
        EXPECT_EQ(file.GetFrameCount(), ends[i] - (i == 0 ? 0 : ends[0]));
        file.Load(PRM_SIDEWAYS);
        EXPECT_EQ(file.GetSidewayList().GetCount(), 0u);
    }
    // The chain's zero lines give the first section's curve, which both markings keep.
    VDataSet first;
    ASSERT_TRUE(first.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    for (const std::int32_t code : {PRM_CURVE_MARKS, PRM_MODEL_CURVES})
    {
        EXPECT_TRUE(first.Load(code)) << code;
        EXPECT_GT(first.GetCurveList(code).GetCount(), 0u) << code;
    }
}

// A ride file that cannot be created where it should goes to the fallback folder after a warning; when that
// refuses it too, the section keeps its measured data for a later write.
TEST_F(ProcessingChain, ASectionWhoseRideFileIsNotWrittenKeepsItsData)
{
    WriteTwoKilometreRide();
    // A folder below a plain file can never be made, whoever runs the test.
    const std::filesystem::path blocked = folder.Path() / "plain";
    std::ofstream(blocked) << "x";
    const std::filesystem::path fallback = folder.Path() / "fallback";
    std::filesystem::create_directories(fallback);
    struct Case
    {
        const char* name;
        std::filesystem::path fallback;
        bool written;
        std::vector<std::wstring> captions;
    };
    const std::vector<Case> cases = {
        {"fallback folder takes it", fallback, true, {L"Предупреждение"}},
        {"fallback folder refuses it too", blocked / "sub", false, {L"Предупреждение", L"Ошибка"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::filesystem::path rides = folder.Path() / c.name;
        RunChain(rides);
        const VRideDirectory directory(rides, getpid());
        std::vector<std::wstring> captions;
        const std::vector<VWrittenRideFile> written =
            WriteRideFiles(directory, platform::ToWide(blocked / "sub"), platform::ToWide(c.fallback),
                           [&](const std::wstring& caption, const std::wstring&) { captions.push_back(caption); });
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].written, c.written);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(directory.ListTempSections(true).size(), c.written ? 0u : 1u);
        if (c.written)
        {
            EXPECT_EQ(std::filesystem::path(WStringToUtf8(written[0].file.GetFullName())).parent_path(), fallback);
            VDataSet file;
            EXPECT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
        }
    }
}

// The rides folder runs full while the file is written: nothing is left under the ride's name, the section keeps
// its frames, and once there is room the next write makes the one file of the ride with every frame.
TEST_F(ProcessingChain, ARidesFolderThatRunsFullKeepsTheSectionAndLeavesNoFile)
{
    WriteTwoKilometreRide();
    const std::filesystem::path rides = folder.Path() / "sections";
    RunChain(rides);
    const VRideDirectory directory(rides, getpid());
    const std::filesystem::path target = folder.Path() / "Поездки";
    std::filesystem::create_directories(target);
    SmallFileSystem disk(64 * 1024, target);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const std::vector<VWrittenRideFile> refused =
        WriteRideFiles(directory, platform::ToWide(target), platform::ToWide(target));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0].written);
    EXPECT_TRUE(refused[0].text.starts_with(L"Файл поездки записан не полностью и удалён"))
        << WStringToUtf8(refused[0].text);
    EXPECT_TRUE(std::filesystem::is_empty(target));
    EXPECT_EQ(directory.ListTempSections(true).size(), 1u);

    disk.Unmount();
    const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(target), L"");
    ASSERT_EQ(written.size(), 1u);
    ASSERT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target), std::filesystem::directory_iterator()), 1);
    VDataSet file;
    ASSERT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD));
    EXPECT_EQ(file.GetHeaderFrameCount(), written[0].frameCount);
    EXPECT_EQ(file.GetAbsCoord().GetCount(), written[0].frameCount);
}

// A run killed while it writes the ride file leaves nothing under the ride's name and the section whole: the next
// start writes the one file of the ride, taking over what the killed run left beside its name.
TEST_F(ProcessingChain, ARunKilledWhileItWritesTheRideFileLeavesTheNextStartTheOneFileOfTheRide)
{
    WriteTwoKilometreRide();
    const std::filesystem::path rides = folder.Path() / "sections";
    RunChain(rides);
    const VRideDirectory directory(rides, getpid());
    const std::filesystem::path target = folder.Path() / "Поездки";
    std::filesystem::create_directories(target);
    const auto files = [&]
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(target))
            names.push_back(entry.path().filename().string());
        return names;
    };
    for (const rlim_t limit : std::vector<rlim_t>{2000, 60000})
    {
        SCOPED_TRACE(limit);
        EXPECT_EQ(SaveCutAtByte(limit, true,
                                [&]
                                {
                                    WriteRideFiles(directory, platform::ToWide(target), platform::ToWide(target));
                                    return true;
                                }),
                  -SIGXFSZ);
        const std::vector<std::string> left = files();
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left[0].ends_with(".part") && left[0].find(".c4f.") != std::string::npos) << left[0];
        EXPECT_EQ(directory.ListTempSections(true).size(), 1u);
    }
    const std::vector<VWrittenRideFile> written = WriteRideFiles(directory, platform::ToWide(target), L"");
    ASSERT_EQ(written.size(), 1u);
    ASSERT_TRUE(written[0].written) << WStringToUtf8(written[0].text);
    EXPECT_EQ(files(), std::vector<std::string>{platform::ToPath(written[0].file.GetFullName()).filename().string()});
    VDataSet file;
    ASSERT_TRUE(file.Open(written[0].file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD));
    EXPECT_EQ(file.GetAbsCoord().GetCount(), written[0].frameCount);
}

namespace
{
// A finalized section of n frames with the gauge 1500 + j, the PPR gauge 1520 + j and the speed 60 + j at frame j,
// the coordinate running by d from 500 m and the distance by 1 m from 0. each: called with every frame before it is
// written; beforeClose: before the section is finalized.
void RecordSection(const VRideDirectory& directory, const VAprinfo& aprinfo, std::uint64_t n, int d,
                   const std::function<void(VTempStorage&, VKespParameter&)>& each = {},
                   const std::function<void()>& beforeClose = {})
{
    VTempStorage storage(directory);
    storage.OpenSection(aprinfo, VSectionOpening{});
    for (std::uint64_t j = 0; j < n; ++j)
    {
        VKespParameter frame;
        frame.frameNumber = j;
        frame.absCoord = 500.0 + d * static_cast<double>(j);
        frame.wayPassed = static_cast<double>(j);
        frame.Slot(PRM_WIDTH).value = 1500.0f + static_cast<float>(j);
        frame.Slot(PRM_WIDTH).corrupt = false;
        frame.Slot(PRM_WIDTH).inCorrupt = false;
        frame.speed = 60.0f + static_cast<float>(j);
        frame.Slot(PRM_PPR_WIDTH).value = 1520.0f + static_cast<float>(j);
        if (each)
            each(storage, frame);
        storage.WriteFrame(frame);
    }
    if (beforeClose)
        beforeClose();
    storage.FinalizeAll();
}
} // namespace

// A key file that stopped early (its disk ran full) keeps its first frames in the ride file; the frames it lost
// are marked corrupt and the loss is named, whichever way the coordinate ran.
TEST_F(ProcessingChain, AKeyFileThatStoppedEarlyKeepsItsFramesAndNamesTheLoss)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 10;
    constexpr std::uint64_t kept = 4;
    for (const int d : {1, -1})
    {
        SCOPED_TRACE(d);
        const std::filesystem::path rides = folder.Path() / ("cut" + std::to_string(d));
        const VRideDirectory directory(rides, getpid());
        RecordSection(directory, aprinfo, n, d);
        std::filesystem::resize_file(directory.TempFilePath(0, L"width"), kept * sizeof(float));
        std::filesystem::create_directories(rides / "files");
        VFileName name;
        std::uint32_t frames = 0;
        std::wstring text;
        std::vector<VShortParameter> shortened;
        ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(rides / "files"), L"", frames, text, shortened))
            << WStringToUtf8(text);
        EXPECT_EQ(frames, n);
        ASSERT_EQ(shortened.size(), 1u);
        EXPECT_EQ(shortened[0].name, GetParameterDisplayName(PRM_WIDTH));
        EXPECT_EQ(shortened[0].frames, kept);
        EXPECT_NE(ShortParametersText(shortened).find(GetParameterDisplayName(PRM_WIDTH) + L": записано 4 из 10"),
                  std::wstring::npos);

        VDataSet file;
        ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_WIDTH));
        const VParameter& width = file.GetParameter(PRM_WIDTH);
        ASSERT_EQ(width.GetCount(), n);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            SCOPED_TRACE(i);
            // Element i of the file is recorded frame j.
            const std::uint64_t j = d > 0 ? i : n - 1 - i;
            EXPECT_EQ(width.IsCorrupt(i), j >= kept);
            if (j < kept)
            {
                EXPECT_EQ(width.GetItem(i), 1500.0f + static_cast<float>(j));
            }
        }
    }

    // The coordinate's own file stopped before the others: the ride file ends with it, and the loss of the frames
    // after it is named first.
    const VRideDirectory directory(folder.Path() / "cut1", getpid());
    std::filesystem::resize_file(directory.TempFilePath(0, L"absCoord"), 6 * sizeof(double));
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(folder.Path() / "cut1" / "files"), L"", frames, text,
                          shortened));
    EXPECT_EQ(frames, 6u);
    ASSERT_EQ(shortened.size(), 2u);
    EXPECT_EQ(ShortParametersText(shortened), L"Потеряны кадры параметров:\n" + GetParameterDisplayName(PRM_ABS_COORD) +
                                                  L": записано 6 из 10\n" + GetParameterDisplayName(PRM_WIDTH) +
                                                  L": записано 4 из 6");
}

namespace
{
// An overstep a detector leaves over the coordinates from..to, m.
class PlacedOverstep : public VBasicOverstep
{
public:
    PlacedOverstep(double from, double to)
    {
        kind = 1;
        start = from;
        end = to;
        coord = (from + to) / 2;
        value = 1562;
        norma = 1520;
        length = std::abs(to - from);
        degree = 2;
    }
};

// The soft limit of the process on the size of a file it writes, given back at the end; a write past it is
// refused (EFBIG) instead of ending the process.
class FileSizeLimit
{
public:
    FileSizeLimit() : previous(std::signal(SIGXFSZ, SIG_IGN)) { ::getrlimit(RLIMIT_FSIZE, &original); }
    ~FileSizeLimit()
    {
        Lift();
        std::signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Set(rlim_t bytes) const
    {
        rlimit lowered = original;
        lowered.rlim_cur = bytes;
        return ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The room comes back.
    void Lift() const { ::setrlimit(RLIMIT_FSIZE, &original); }

private:
    void (*previous)(int);
    rlimit original{};
};

// Writes the ride file of section 0, recorded by RecordSection, into the folder and checks that each of its frames is
// a recorded one, in the order recorded: the coordinate and the speed of frame j, and its gauge unless marked corrupt.
// The frames of the file (0 when none was written) and the lines of the loss.
std::uint64_t ExpectRecordedFrames(const VRideDirectory& directory, const std::filesystem::path& files, int d,
                                   std::wstring& loss)
{
    std::filesystem::create_directories(files);
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    if (!WriteFile(directory, 0, name, platform::ToWide(files), L"", frames, text, shortened))
    {
        ADD_FAILURE() << WStringToUtf8(text);
        return 0;
    }
    loss = ShortParametersText(shortened);
    VDataSet file;
    if (!file.Open(name.GetFullName(), VFileOpenMode::Read) || !file.Load(PRM_ABS_COORD) || !file.Load(PRM_WIDTH) ||
        !file.Load(PRM_SPEED))
    {
        ADD_FAILURE() << WStringToUtf8(file.GetLastError());
        return 0;
    }
    EXPECT_EQ(file.GetAbsCoord().GetCount(), frames);
    EXPECT_EQ(file.GetHeaderFrameCount(), frames);
    std::uint64_t wrong = 0;
    for (std::uint64_t i = 0; i < frames && i < file.GetAbsCoord().GetCount(); ++i)
    {
        // Element i of the file is recorded frame j.
        const std::uint64_t j = d > 0 ? i : frames - 1 - i;
        const VParameter& width = file.GetParameter(PRM_WIDTH);
        const bool recorded = file.GetAbsCoord().GetItem(i) == 500.0 + d * static_cast<double>(j) &&
                              (width.IsCorrupt(i) || width.GetItem(i) == 1500.0f + static_cast<float>(j)) &&
                              file.GetParameter(PRM_SPEED).GetItem(i) == 60.0f + static_cast<float>(j);
        if (!recorded && wrong++ == 0)
            ADD_FAILURE() << "frame " << i << " of " << frames << ": " << file.GetAbsCoord().GetItem(i);
    }
    EXPECT_EQ(wrong, 0u);
    return frames;
}
} // namespace

// A write of the coordinates is taken in part and the rest refused as too big, and the limit goes before the section
// is closed: the recording of the section ends for good at the last frame that every file held whole, no file is
// written again, and the ride file holds recorded frames only, in the order recorded; the section counts the frames
// it lost.
TEST_F(ProcessingChain, AFileWhoseWriteFailedPartWayIsNotWrittenAgainWhenTheDiskHasRoomAtTheClose)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 8000;
    constexpr std::uint64_t whole = 5000;
    // 2 bytes past 5000 coordinates: the files of 8-byte elements fail inside an element, the others take every frame.
    const FileSizeLimit limit;
    for (const int d : {1, -1})
    {
        SCOPED_TRACE(d);
        const std::filesystem::path rides = folder.Path() / ("limit" + std::to_string(d));
        const VRideDirectory directory(rides, getpid());
        ASSERT_TRUE(limit.Set(whole * sizeof(double) + 2));
        RecordSection(directory, aprinfo, n, d, {}, [&] { limit.Lift(); });
        limit.Lift();
        for (const wchar_t* key : {L"absCoord", L"wayPassed"})
            EXPECT_EQ(std::filesystem::file_size(directory.TempFilePath(0, key)), whole * sizeof(double));
        std::wstring loss;
        EXPECT_EQ(ExpectRecordedFrames(directory, rides / "files", d, loss), whole);
        EXPECT_EQ(loss, L"") << "every key file ends at the same frame";
        const std::optional<VSectionFrames> counts = directory.ReadSectionFrames(0);
        ASSERT_TRUE(counts);
        EXPECT_EQ(counts->measured, n);
        EXPECT_EQ(counts->kept, whole);
    }
}

// The last frames of the section that the ride file drops take their oversteps and RFID tags with them; the tags of
// the kept frames stay, also when the distances the tags are placed by are what ends the ride, and the loss names
// them.
TEST_F(ProcessingChain, TheDroppedLastFramesTakeTheirOverstepsAndTagsAndTheKeptFramesKeepTheirs)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 20;
    constexpr std::uint64_t kept = 12;
    struct Case
    {
        const wchar_t* key;
        std::size_t elementSize;
        // The line of the loss before the dropped frames.
        std::wstring line;
    };
    const Case cases[] = {
        {L"speed", sizeof(float), GetParameterDisplayName(PRM_SPEED) + L": записано 12 из 20"},
        {L"wayPassed", sizeof(double), L"Пройденный путь: записано 12 из 20"},
    };
    for (const Case& c : cases)
        for (const int d : {1, -1})
        {
            SCOPED_TRACE(WStringToUtf8(c.key) + " " + std::to_string(d));
            const std::filesystem::path rides = folder.Path() / ("tail" + WStringToUtf8(c.key) + std::to_string(d));
            const VRideDirectory directory(rides, getpid());
            const auto at = [d](std::uint64_t j) { return 500.0 + d * static_cast<double>(j); };
            // A tag at frame 3, an overstep over frames 5 to 8, and in the dropped frames a tag at 15 and an
            // overstep over 14 to 16; each overstep is stored once the chain is past it.
            RecordSection(directory, aprinfo, n, d,
                          [&](VTempStorage& storage, VKespParameter& frame)
                          {
                              const std::uint64_t j = frame.frameNumber;
                              frame.rfidTag = j == 3 ? 71 : j == 15 ? 72 : 0;
                              if (j == 10)
                                  storage.WriteOverstep(boost::make_shared<PlacedOverstep>(at(5), at(8)));
                              if (j == 18)
                                  storage.WriteOverstep(boost::make_shared<PlacedOverstep>(at(14), at(16)));
                          });
            std::filesystem::resize_file(directory.TempFilePath(0, c.key), kept * c.elementSize);
            std::filesystem::create_directories(rides / "files");
            VFileName name;
            std::uint32_t frames = 0;
            std::wstring text;
            std::vector<VShortParameter> shortened;
            ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(rides / "files"), L"", frames, text, shortened))
                << WStringToUtf8(text);
            EXPECT_EQ(frames, kept);
            EXPECT_EQ(ShortParametersText(shortened),
                      L"Потеряны кадры параметров:\n" + c.line +
                          L"\nПоездка сохранена до кадра 12: отброшено последних кадров 8 из 20");

            VDataSet file;
            ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
            ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_RFID) && file.Load(PRM_OVRS3));
            const VSpalaMarkerList& tags = file.GetSpalaMarkerList();
            ASSERT_EQ(tags.GetCount(), 1u);
            EXPECT_EQ(tags.GetItem(0).index, d > 0 ? 3u : kept - 1 - 3);
            EXPECT_EQ(tags.GetItem(0).value, 71);
            const std::vector<VOverstepAnalysisPtr>& oversteps = file.GetOverstepCorrectionList().GetEntries();
            ASSERT_EQ(oversteps.size(), 1u);
            EXPECT_EQ(std::min(oversteps[0]->GetStart(), oversteps[0]->GetEnd()), std::min(at(5), at(8)));
        }
}

// A tag keeps its frame whatever the precision of its record: the distance a tag is stored with (single precision)
// can lie a little before the distance of the first frame or past that of the last kept frame, and the tag is still
// on that frame. Each distance 1000.1 + 0.3 j is stored rounded: down at frame 0, up at frame 11.
TEST_F(ProcessingChain, TheTagsOfTheFirstAndTheLastKeptFrameKeepTheirFrames)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 20;
    constexpr std::uint64_t kept = 12;
    for (const int d : {1, -1})
    {
        SCOPED_TRACE(d);
        const std::filesystem::path rides = folder.Path() / ("precision" + std::to_string(d));
        const VRideDirectory directory(rides, getpid());
        RecordSection(directory, aprinfo, n, d,
                      [](VTempStorage&, VKespParameter& frame)
                      {
                          const std::uint64_t j = frame.frameNumber;
                          frame.wayPassed = 1000.1 + 0.3 * static_cast<double>(j);
                          frame.rfidTag = j == 0 ? 80 : j == 5 ? 85 : j == 11 ? 91 : j == 15 ? 95 : 0;
                      });
        std::filesystem::resize_file(directory.TempFilePath(0, L"speed"), kept * sizeof(float));
        std::filesystem::create_directories(rides / "files");
        VFileName name;
        std::uint32_t frames = 0;
        std::wstring text;
        std::vector<VShortParameter> shortened;
        ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(rides / "files"), L"", frames, text, shortened))
            << WStringToUtf8(text);
        ASSERT_EQ(frames, kept);
        VDataSet file;
        ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
        ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_RFID));
        std::vector<std::pair<std::uint64_t, std::int32_t>> tags;
        const VSpalaMarkerList& list = file.GetSpalaMarkerList();
        for (std::size_t i = 0; i < list.GetCount(); ++i)
            tags.emplace_back(list.GetItem(i).index, list.GetItem(i).value);
        const auto at = [d](std::uint64_t j) { return d > 0 ? j : kept - 1 - j; };
        std::vector<std::pair<std::uint64_t, std::int32_t>> expected = {{at(0), 80}, {at(5), 85}, {at(11), 91}};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tags, expected);
    }
}

// A parameter without corrupt marks (the speed, the mark words themselves, the PPR values when their mark words are
// lost) cannot say that a frame was not measured: the ride file ends at the last frame that every such parameter
// kept, and the dropped frames are named. A parameter with marks keeps its first frames, the rest marked; an empty
// file of one without marks leaves it out, and the ride stays whole. No value of the file is one that was not
// measured, unmarked.
TEST_F(ProcessingChain, AParameterWithoutCorruptMarksThatStoppedEarlyEndsTheRide)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 10;
    const auto name = [](std::int32_t code) { return GetParameterDisplayName(code); };
    const std::wstring dropped = L"\nПоездка сохранена до кадра ";
    // The parameters the section recorded, each with its value at frame 0 (frame j holds it + j).
    const std::pair<std::int32_t, float> measured[] = {{PRM_SPEED, 60}, {PRM_WIDTH, 1500}, {PRM_PPR_WIDTH, 1520}};
    struct Case
    {
        const char* name;
        std::vector<std::pair<const wchar_t*, std::uint64_t>> kept;
        std::uint64_t frames;
        // The lines of the loss after the heading; {key} stands for the path of the key's file.
        std::wstring loss;
        bool hasSpeed;
    };
    const Case cases[] = {
        {"speed short",
         {{L"speed", 7}, {L"width", 4}},
         7,
         name(PRM_SPEED) + L": записано 7 из 10\n" + name(PRM_WIDTH) + L": записано 4 из 10" + dropped +
             L"7: отброшено последних кадров 3 из 10",
         true},
        {"speed empty", {{L"speed", 0}}, n, name(PRM_SPEED) + L": файл {speed} пуст, записано 0 из 10", false},
        {"mark words short",
         {{L"corrupt", 6}, {L"width", 4}},
         6,
         name(PRM_CORRUPT_BLOCK) + L": записано 6 из 10\n" + name(PRM_WIDTH) + L": записано 4 из 10" + dropped +
             L"6: отброшено последних кадров 4 из 10",
         true},
        {"PPR mark words lost",
         {{L"corruptExt", 0}, {L"handCorruptExt", 0}, {L"pprWidth", 4}},
         4,
         name(PRM_CORRUPT_EXT_BLOCK) + L": файл {corruptExt} пуст, записано 0 из 10\n" +
             name(PRM_HAND_CORRUPT_EXT_BLOCK) + L": файл {handCorruptExt} пуст, записано 0 из 10\n" +
             name(PRM_PPR_WIDTH) + L": записано 4 из 10" + dropped + L"4: отброшено последних кадров 6 из 10",
         true},
    };
    for (const Case& c : cases)
        for (const int d : {1, -1})
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(d));
            const std::filesystem::path rides = folder.Path() / (std::string(c.name) + std::to_string(d));
            const VRideDirectory directory(rides, getpid());
            RecordSection(directory, aprinfo, n, d);
            std::wstring loss = c.loss;
            for (const auto& [key, frames] : c.kept)
            {
                const std::filesystem::path file = directory.TempFilePath(0, key);
                // Every key of the cases has elements of 4 bytes.
                std::filesystem::resize_file(file, frames * 4);
                const std::wstring mark = L"{" + std::wstring(key) + L"}";
                if (const std::size_t at = loss.find(mark); at != std::wstring::npos)
                    loss.replace(at, mark.size(), platform::ToWide(file));
            }
            std::filesystem::create_directories(rides / "files");
            VFileName written;
            std::uint32_t frames = 0;
            std::wstring text;
            std::vector<VShortParameter> shortened;
            ASSERT_TRUE(
                WriteFile(directory, 0, written, platform::ToWide(rides / "files"), L"", frames, text, shortened))
                << WStringToUtf8(text);
            EXPECT_EQ(frames, c.frames);
            EXPECT_EQ(ShortParametersText(shortened), L"Потеряны кадры параметров:\n" + loss);

            VDataSet file;
            ASSERT_TRUE(file.Open(written.GetFullName(), VFileOpenMode::Read));
            ASSERT_TRUE(file.Load(PRM_ABS_COORD));
            EXPECT_EQ(file.GetHeaderFrameCount(), c.frames);
            ASSERT_EQ(file.GetAbsCoord().GetCount(), c.frames);
            for (std::uint64_t i = 0; i < c.frames; ++i)
                // Element i of the file is recorded frame j: the first frames of the section.
                EXPECT_EQ(file.GetAbsCoord().GetItem(i), 500.0 + d * static_cast<double>(d > 0 ? i : c.frames - 1 - i));
            for (const auto& [code, first] : measured)
            {
                SCOPED_TRACE(WStringToUtf8(name(code)));
                const bool present = code != PRM_SPEED || c.hasSpeed;
                ASSERT_EQ(file.Load(code), present) << WStringToUtf8(file.GetLastError());
                if (!present)
                    continue;
                const VParameter& values = file.GetParameter(code);
                ASSERT_EQ(values.GetCount(), c.frames);
                for (std::uint64_t i = 0; i < c.frames; ++i)
                {
                    const std::uint64_t j = d > 0 ? i : c.frames - 1 - i;
                    if (!values.IsCorrupt(i))
                    {
                        EXPECT_EQ(values.GetItem(i), first + static_cast<float>(j)) << i;
                    }
                }
            }
        }
}

// A key file of 0 bytes (its stream failed at the first frame) is named as empty: a parameter's file in the lines of
// the loss, its frames all corrupt in the ride file; the coordinate's file in the reason no ride file is written.
TEST_F(ProcessingChain, AKeyFileOfNoBytesIsNamedAsEmpty)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    constexpr std::uint64_t n = 10;
    const VRideDirectory directory(folder.Path() / "пустой файл", getpid());
    RecordSection(directory, aprinfo, n, 1);
    const std::filesystem::path width = directory.TempFilePath(0, L"width");
    std::filesystem::resize_file(width, 0);
    const std::filesystem::path files = folder.Path() / "пустой файл" / "files";
    std::filesystem::create_directories(files);
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(files), L"", frames, text, shortened))
        << WStringToUtf8(text);
    EXPECT_EQ(frames, n);
    EXPECT_EQ(ShortParametersText(shortened), L"Потеряны кадры параметров:\n" + GetParameterDisplayName(PRM_WIDTH) +
                                                  L": файл " + platform::ToWide(width) + L" пуст, записано 0 из 10");
    VDataSet file;
    ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_WIDTH));
    const VParameter& gauge = file.GetParameter(PRM_WIDTH);
    ASSERT_EQ(gauge.GetCount(), n);
    for (std::uint64_t i = 0; i < n; ++i)
        EXPECT_TRUE(gauge.IsCorrupt(i)) << i;

    const std::filesystem::path coords = directory.TempFilePath(0, L"absCoord");
    std::filesystem::resize_file(coords, 0);
    EXPECT_FALSE(WriteFile(directory, 0, name, platform::ToWide(files), L"", frames, text, shortened));
    EXPECT_EQ(text, L"Файл " + platform::ToWide(coords) +
                        L" пуст. Отсутствует абсолютная координата. Файл не может быть сохранён");
}

// Every Build opens the next section: the output name of a section follows that section's start; a way the route
// does not have opens nothing more. Whatever SAVE_CORRECTED_COORDINATE says, every frame is recorded.
TEST_F(ProcessingChain, SectionsFollowTheBuildsAndEveryFrameIsRecordedWhereverTheWriterStands)
{
    ride = VSyntheticRide();
    ride.ClearPassport();
    ride.SetKilometres(100, {1000});
    ride.AddSpeed({0, ride.GetLength(), 120, 80});
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
    ASSERT_TRUE(LoadRequiredParameters(data));
    LoadEvaluationParameters(data, true);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    const VFrameRecordSource records(data);

    for (const wchar_t* position : {L"Нет", L"Да", L"Неизвестно"})
    {
        SCOPED_TRACE(WStringToUtf8(position));
        VDetectOptions::Instance().GetVar(L"SAVE_CORRECTED_COORDINATE").SetValue(position);
        const std::filesystem::path rides = folder.Path() / ("rides " + WStringToUtf8(position));
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть", VRideDirectory(rides, getpid()));
        const VKespRideDescr description = Description();
        for (std::uint64_t section = 0; section < 3; ++section)
        {
            const VDateTime start = chain.Build(aprinfo, description, 0);
            EXPECT_EQ(chain.GetSectionStartTime(section), start.ToTimeT());
            EXPECT_EQ(chain.MakeOutputName(section), MakeRideOutputName(aprinfo, start.ToTimeT()));
            for (std::uint64_t i = 0; i < 400; ++i)
                chain.ProcessFrame(*records.Make(aprinfo, section * 400 + i));
            chain.FinishRide();
            // The section's tables: the switch list beside its sheets, the zero lines in its folder.
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(WStringToUtf8(chain.TempFolder())) /
                                                WStringToUtf8(chain.MakeOutputName(section) + L"_switches.csv")));
            EXPECT_TRUE(
                std::filesystem::exists(VRideDirectory(rides, getpid()).TempFilePath(section, L"zeroLinePlan")));
            chain.FinalizeSections();
        }
        EXPECT_THROW(chain.Build(aprinfo, description, 1), std::out_of_range);

        const VRideDirectory directory(rides, getpid());
        ASSERT_EQ(directory.ListTempSections(true), (std::vector<std::uint64_t>{0, 1, 2}));
        for (std::uint64_t section = 0; section < 3; ++section)
        {
            VDoubleFileContainer coords;
            ASSERT_TRUE(coords.Open(directory.TempFilePath(section, L"absCoord")));
            ASSERT_EQ(coords.Count(), 400u);
            EXPECT_EQ(coords[0], data.GetAbsCoord().GetItem(section * 400));
        }
    }
}

// A chain without section nodes (never built, or its Build failed) refuses frames with an error message and ends
// nothing.
TEST_F(ProcessingChain, AChainWithoutASectionRefusesFramesWithAnError)
{
    std::vector<std::wstring> captions;
    VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть",
                               VRideDirectory(folder.Path() / "rides", getpid()),
                               [&](const std::wstring& caption, const std::wstring&) { captions.push_back(caption); });
    chain.ProcessFrame(VKespParameter());
    EXPECT_EQ(captions, std::vector<std::wstring>{L"Ошибка"});
    EXPECT_TRUE(chain.TakeOversteps().empty());
    EXPECT_TRUE(chain.TakeKmData().empty());
    EXPECT_TRUE(chain.TakeZazorValues().empty());
    chain.FinishRide();
    chain.FinalizeSections();
}

// A section recorded with falling coordinate comes out in rising coordinate: every array reversed, the gradient
// negated, the side-way runs and the RFID tags placed on the frames of the file's order, the direction -1.
TEST_F(ProcessingChain, ASectionRecordedWithFallingCoordinateIsWrittenReversed)
{
    VAprinfo aprinfo;
    OneKilometrePassport(aprinfo);
    const VRideDirectory directory(folder.Path() / "rides", getpid());
    // Frame j at 900 - j metres, "sideway" 0 0 1 1 1 0 0 1 1 and a tag read at the first frame.
    const std::vector<std::uint8_t> sideway = {0, 0, 1, 1, 1, 0, 0, 1, 1};
    const std::uint64_t n = sideway.size();
    {
        VTempStorage storage(directory);
        storage.OpenSection(aprinfo, VSectionOpening{});
        for (std::uint64_t j = 0; j < n; ++j)
        {
            VKespParameter frame;
            frame.frameNumber = j;
            frame.absCoord = 900.0 - static_cast<double>(j);
            frame.wayPassed = static_cast<double>(j);
            frame.sideway = sideway[j];
            frame.rfidTag = j == 0 ? 77 : 0;
            frame.Slot(PRM_GRADIENT).value = static_cast<float>(j + 1);
            storage.WriteFrame(frame);
        }
    }
    std::filesystem::create_directories(folder.Path() / "files");
    VFileName name;
    std::uint32_t frames = 0;
    std::wstring text;
    std::vector<VShortParameter> shortened;
    ASSERT_TRUE(WriteFile(directory, 0, name, platform::ToWide(folder.Path() / "files"), L"", frames, text, shortened))
        << WStringToUtf8(text);
    EXPECT_EQ(frames, n);

    VDataSet file;
    ASSERT_TRUE(file.Open(name.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(file.Load(PRM_ABS_COORD) && file.Load(PRM_GRADIENT) && file.Load(PRM_SIDEWAYS) && file.Load(PRM_RFID));
    EXPECT_EQ(static_cast<std::int8_t>(file.GetMoveDirection()), -1);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(file.GetAbsCoord().GetItem(i), 900.0 - static_cast<double>(n - 1 - i));
        EXPECT_EQ(file.GetParameter(PRM_GRADIENT).GetItem(i), -static_cast<float>(n - i));
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> runs;
    for (const VSideway& run : file.GetSidewayList().GetEntries())
        runs.emplace_back(run.start, run.end);
    // Reversed: 1 1 0 0 1 1 1 0 0.
    EXPECT_EQ(runs, (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}, {4, 7}}));
    ASSERT_EQ(file.GetSpalaMarkerList().GetCount(), 1u);
    EXPECT_EQ(file.GetSpalaMarkerList().GetItem(0).index, n - 1);
    EXPECT_EQ(file.GetSpalaMarkerList().GetItem(0).value, 77);
    file.CloseFile();

    // Sections that start within one second have one name: the second file takes the next second's name
    // instead of replacing the first.
    VFileName again;
    ASSERT_TRUE(
        WriteFile(directory, 0, again, platform::ToWide(folder.Path() / "files"), L"", frames, text, shortened));
    EXPECT_NE(again.GetFullName(), name.GetFullName());
    EXPECT_TRUE(std::filesystem::exists(WStringToUtf8(name.GetFullName())));
}

// A ride killed amid a section, whose pages grow under their own names beside its sheets: its section's output
// folder stays marked as that of a run at work while the ride lives, and once it is gone the next run clears the
// page the ride never closed and keeps the one it closed.
TEST_F(ProcessingChain, TheNextRunClearsThePagesThatARideKilledAmidASectionLeftUnclosed)
{
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::filesystem::path ready = folder.Path() / "ready";
    const pid_t child = fork();
    if (child == 0)
    {
        VKespProcessingChain chain(platform::ToWide(folder.Path() / "temp"), L"сеть",
                                   VRideDirectory(folder.Path() / "rides", getpid()));
        chain.Build(aprinfo, Description(), 0);
        VKespMessageData mark;
        mark.kind = MESSAGE_MARK;
        mark.text = L"Пикет";
        for (const wchar_t* name : {L"закрытая", L"открытая"})
            WriteRideResultPage(mark, chain.TempFolder(), name, nullptr);
        WriteRideResultPages(chain.TempFolder(), L"закрытая");
        std::ofstream(ready) << WStringToUtf8(chain.TempFolder());
        for (;;)
            pause();
    }
    ASSERT_GT(child, 0);
    const bool prepared =
        WaitFor([&] { return std::filesystem::exists(ready) && std::filesystem::file_size(ready) > 0; });
    std::ifstream in(ready);
    const std::string section((std::istreambuf_iterator<char>(in)), {});
    const std::filesystem::path output = platform::ToPath(Utf8ToWString(section));
    const std::filesystem::path open = output / "открытая_marks.html";
    const std::filesystem::path closed = output / "закрытая_marks.html";
    if (prepared)
    {
        ClearKilledRun(platform::ToWide(output));
        EXPECT_TRUE(std::filesystem::exists(open)) << "the ride at work keeps its page";
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(prepared);

    ClearKilledRun(platform::ToWide(output));
    EXPECT_FALSE(std::filesystem::exists(open));
    EXPECT_TRUE(std::filesystem::exists(closed));
    for (const auto& entry : std::filesystem::directory_iterator(output))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".run.")) << entry.path();
}
