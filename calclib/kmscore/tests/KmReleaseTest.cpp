// A kilometre leaves the evaluation network only with every overstep that belongs to it, however long the
// detectors could have held one back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/kmscore/VRideEvaluation.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/VPitOverstep.h"
#include "calclib/situation/tests/SituationTestSupport.h"

namespace
{
class VOverstepList : public VDataIn<VBasicOverstepPtr>
{
public:
    void Put(const VBasicOverstepPtr& overstep) override { oversteps.push_back(overstep); }
    std::vector<VBasicOverstepPtr> oversteps;
};

bool IsPit(const VBasicOverstepPtr& o)
{
    return o->GetTypeCode() == static_cast<int>(PIT_LEFT_TYPE);
}
} // namespace

// Pits of the left rail on a rail that is flat everywhere else: after the last one no further extremum comes, so
// its far flank ends no wave until the end of the ride, while the kilometres behind it are released two
// kilometres on. Each pit reaches its kilometre, and nothing is left over.
TEST(KmRelease, AnOverstepAfterWhichTheRailStaysFlatReachesItsKilometre)
{
    InstallDefaultDetectOptions();
    VCalcOptions::SetInitialized();
    VScopedDetectOption width(L"WIDTH_SOURCE", L"стандарт");
    testkit::VSyntheticRide ride;
    const std::vector<double> pits{1500, 3500};
    for (const double at : pits)
        ride.AddDefect({PRM_PIT_LEFT, at, 4, 30});
    TempFolder folder;
    const auto path = folder.Path() / "ride.c4f";
    ride.Write(path);
    VDataSet data;
    ASSERT_TRUE(data.Open(path.wstring(), VFileOpenMode::Read)) << data.GetLastError();
    for (std::int32_t code : testkit::VSyntheticRide::MeasuredCodes())
        data.Load(code);
    VAprinfo aprinfo;
    ride.FillAprinfo(aprinfo);
    VSituation::Install(aprinfo);

    VLogCapture log;
    VOverstepList tap;
    std::vector<VKESPKmDataPtr> kms;
    {
        VRideEvaluationSetup setup;
        setup.overstepTap = &tap;
        VRideEvaluation network(setup);
        for (std::uint64_t i = 0; i < data.GetFrameCount(); ++i)
        {
            network.Put(data.GetFrameRecord(aprinfo, i));
            for (; network.HasData(); network.Pop())
                kms.push_back(network.Front());
        }
        network.Flush();
        for (; !network.IsEmpty(); network.Pop())
            kms.push_back(network.Front());
    }
    ASSERT_EQ(kms.size(), ride.GetKilometres().size());
    std::size_t inKms = 0;
    for (const VKESPKmDataPtr& km : kms)
        inKms += km->CopyOversteps().size();
    EXPECT_EQ(inKms, tap.oversteps.size());
    // The two pits are alike, and so are their oversteps, each in its own kilometre.
    std::vector<std::ptrdiff_t> pitsFound;
    for (const double at : pits)
    {
        const auto found = kms.at(static_cast<std::size_t>(at / 1000))->CopyOversteps();
        pitsFound.push_back(std::count_if(found.begin(), found.end(), [at](const VBasicOverstepPtr& o)
                                          { return IsPit(o) && std::fabs(o->GetCoord() - at) < 5; }));
    }
    EXPECT_GT(pitsFound[0], 0);
    EXPECT_EQ(pitsFound[1], pitsFound[0]);
    for (const std::string& line : log.Texts(LogLevelError))
        EXPECT_EQ(line.find("Не обработано отступление"), std::string::npos) << line;
}
