#pragma once

// A synthetic ride of 3 km, a frame every metre, opened as a data set, with the derived curvature and elevation
// series filled from the passport as the evaluation would compute them; and curves marked on it.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/situation/VCurve.h"
#include "calclib/situation/tests/SituationTestSupport.h"

inline VCurve MakeMarkedCurve(const std::vector<VCurveMark>& plan, const std::vector<VCurveMark>& level,
                              bool model = false)
{
    VCurve curve;
    curve.SetModel(model);
    for (const VCurveMark& mark : plan)
        curve.AddPlanMark(mark.index, mark.value);
    for (const VCurveMark& mark : level)
        curve.AddLevelMark(mark.index, mark.value);
    return curve;
}

// The curve on a ride of passenger 120 throughout and freight 80 before 1100 m and 90 after.
inline testkit::VSyntheticRide FreightChangeRide(const testkit::VSyntheticCurve& curve)
{
    testkit::VSyntheticRide ride;
    ride.ClearPassport();
    ride.SetStep(1.0);
    ride.SetKilometres(1, {1000, 1000, 1000});
    ride.AddCurve(curve);
    ride.AddSpeed({0, 1100, 120, 80});
    ride.AddSpeed({1100, 3000, 120, 90});
    return ride;
}

class CurveRide : public testing::Test
{
protected:
    // The passport curve: transitions of 50 m at 1000 m and 1250 m, a circle of R 500 (curvature 100) and
    // 100 mm between them; speeds 120/80 over the whole ride.
    static testkit::VSyntheticRide MakeRide()
    {
        testkit::VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetStep(1.0);
        ride.SetKilometres(1, {1000, 1000, 1000});
        ride.AddCurve({1000, 50, 200, 50, 500, 100, 1});
        ride.AddSpeed({0, 3000, 120, 80});
        return ride;
    }

    void SetUp() override { Open(MakeRide()); }

    void Open(const testkit::VSyntheticRide& synthetic)
    {
        InstallDefaultDetectOptions();
        ride = synthetic;
        const std::filesystem::path path = folder.Path() / ("ride" + std::to_string(++opened) + ".c4f");
        ride.Write(path);
        dataSet = std::make_unique<VDataSet>();
        ASSERT_TRUE(dataSet->Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet->GetLastError();
        ASSERT_TRUE(dataSet->Load(PRM_APRINFO)) << dataSet->GetLastError();
        ASSERT_TRUE(dataSet->Load(PRM_ABS_COORD));
        frames = dataSet->GetAbsCoord().GetCount();
        const auto curvature = [this](std::uint64_t i) { return ride.PassportCurvature(ride.GetCoord(i)); };
        const auto level = [this](std::uint64_t i) { return ride.PassportLevel(ride.GetCoord(i)); };
        for (std::int32_t code : {PRM_MID_CURV_FROM_KURS, PRM_AWMA_CURV})
            Fill(code, curvature);
        for (std::int32_t code : {PRM_MID_LEVEL, PRM_AWMA_LEVEL})
            Fill(code, level);
        // The low-speed series of ЦДИ-436/р differ from the others here, so a test can tell which one is read.
        Fill(PRM_AWMA_CURV_LOW, [&](std::uint64_t i) { return 0.5 * curvature(i); });
        Fill(PRM_AWMA_LEVEL_LOW, [&](std::uint64_t i) { return 0.5 * level(i); });
    }

    // Puts a series into the data set as if it had been computed.
    template <class F> void Fill(std::int32_t code, F value)
    {
        VParameter& series = dataSet->GetParameter(code);
        series.Create(frames, 1, 0.0f);
        for (std::uint64_t i = 0; i < frames; ++i)
            series.GetItem(i) = static_cast<float>(value(i));
        series.loaded = true;
        dataSet->MarkChanged(code);
    }

    // The passport curve marked exactly.
    static VCurve PassportCurve(bool model = false)
    {
        return MakeMarkedCurve({{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}},
                               {{1000, 0}, {1050, 100}, {1250, 100}, {1300, 0}}, model);
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::unique_ptr<VDataSet> dataSet;
    std::uint64_t frames = 0;
    int opened = 0;
};
