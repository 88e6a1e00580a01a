// The on-board processing chain over whole test-kit rides fed frame by frame, against the re-decoding of the same
// ride files: the same oversteps and the same kilometre scores, the ride directory of the section finalized.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/correction/RideParameterLoads.h"
#include "calclib/correction/tests/AcceptanceRides.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/dataset/VFrameRecordSource.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/acquisition/VKespRideDescr.h"
#include "kesp/chain/VKespProcessingChain.h"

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
};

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
        for (const wchar_t* key : {L"JOINT_CALCULATOR", L"USE_MAG_ZAZOR_LEFT", L"USE_MAG_ZAZOR_RIGHT",
                                   L"USE_RAIL_LENGTH_LEFT", L"USE_RAIL_LENGTH_RIGHT", L"USE_BUTT_STRAP_LEFT",
                                   L"USE_BUTT_STRAP_RIGHT"})
            VDetectOptions::Instance().GetVar(key).SetValue(L"Нет");
    }

    VKespRideDescr Description() const
    {
        VKespRideDescr description;
        description.rideTime = VDateTime::Now();
        description.route.emplace_back();
        return description;
    }

    // The ride file written by the re-decoding, its frames in the order of travel through one section.
    ChainRun RunChain(const std::filesystem::path& rides)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(path.wstring(), VFileOpenMode::Read));
        EXPECT_TRUE(LoadRequiredParameters(data));
        LoadEvaluationParameters(data, true);
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());

        ChainRun run;
        VKespProcessingChain chain((folder.Path() / "temp").wstring(), L"сеть", VRideDirectory(rides, getpid()),
                                   [&](const std::wstring& caption, const std::wstring& text)
                                   { run.messages.push_back(caption + L": " + text); });
        chain.Build(aprinfo, Description(), 0);
        const auto take = [&]
        {
            for (const VBasicOverstepPtr& o : chain.TakeOversteps())
                run.oversteps.push_back(o);
            for (const VKESPKmDataPtr& km : chain.TakeKmData())
                run.kms.push_back(km);
            chain.ClearResults();
        };
        const VFrameRecordSource records(data);
        const std::uint64_t n = data.GetFrameCount();
        const bool forward = static_cast<std::int8_t>(data.GetMoveDirection()) > 0;
        for (std::uint64_t i = 0; i < n; ++i)
        {
            chain.ProcessFrame(*records.Make(aprinfo, forward ? i : n - 1 - i));
            take();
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

TEST_F(ProcessingChain, AcceptanceRidesFedFrameByFrameGiveTheOverstepsAndScoresOfTheRedecoding)
{
    for (const RideCase& c : AcceptanceRides)
    {
        SCOPED_TRACE(c.name);
        ride = VSyntheticRide();
        c.make(ride);
        WithoutPreChain();
        const VRun redecoded = Redecode();
        ASSERT_TRUE(redecoded.ok);
        ASSERT_FALSE(Counted(redecoded.oversteps).empty());

        const std::filesystem::path rides = folder.Path() / c.name;
        const ChainRun run = RunChain(rides);
        EXPECT_TRUE(run.messages.empty()) << WStringToUtf8(run.messages.front());
        std::vector<VBasicOverstepPtr> stored;
        for (const VKESPKmDataPtr& km : run.kms)
            for (const VBasicOverstepPtr& o : km->CopyOversteps())
                stored.push_back(o);
        EXPECT_EQ(DescribeAll(stored), DescribeAll(redecoded.oversteps));
        // Ride control is given every one of them as it comes.
        EXPECT_EQ(DescribeAll(stored), DescribeAll(run.oversteps));
        EXPECT_EQ(DescribeKms(run.kms), DescribeKms(redecoded.kms));
        EXPECT_EQ(VRideDirectory(rides, getpid()).ListTempSections(true), std::vector<std::uint64_t>{0});
    }
}
