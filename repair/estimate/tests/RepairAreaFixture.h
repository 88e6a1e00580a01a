#pragma once

// A small repair of the test kit: three kilometres (100 to 102) with two curves in km 101, a ride before and a ride
// after the works written as real ride files, and the repair project over 100 km 100 m to 102 km 900 m. The
// series the kit does not record (PROFILE, JAGGY_PROFILE, JAGGY_PLAN) and the km statistics are given by hand, so
// that the figures of the evaluation follow from the rules alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VRepairProject.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/signal/VStatistics.h"
#include "repair/estimate/VRepairArea.h"

namespace repairtest
{
// The sharp curve (R 400, 60 mm: far too little elevation at 120 km/h) and the mild one (R 1500, 60 mm).
inline const testkit::VSyntheticCurve SHARP{1050, 50, 200, 50, 400, 60, 1};
inline const testkit::VSyntheticCurve MILD{1500, 50, 300, 50, 1500, 60, -1};

class RepairAreaFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        // The test kit records the standard gauge channel only.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        ride.ClearPassport();
        ride.SetKilometres(100, {1000, 1000, 1000});
        ride.AddCurve(SHARP);
        ride.AddCurve(MILD);
        ride.AddSpeed({0, ride.GetLength(), 120, 80});

        project.id = 7;
        project.repairTypeId = 1;
        project.section = VWaySection(VWayCoord(100, 100), VWayCoord(102, 900));
        // The sharp curve's circle starts at 1100 m; its design elevation is 50 mm. Nothing is designed near the
        // mild one.
        VRepairCurve design;
        design.firstTransitionEnd = 1105;
        design.elevation = 50;
        project.curves = {design};
        VRepairKmEstimate km101;
        km101.km = 101;
        km101.degree2 = 3;
        km101.degree3 = 1;
        km101.points = 40;
        km101.grkEstimate = 4;
        km101.permittedSpeed = VSpeed(100);
        project.kmEstimates = {km101};
        // Design heights (cm) at 200, 800 and 1600 m.
        project.projectMarks = {{VWayCoord(100, 200), 100}, {VWayCoord(100, 800), 400}, {VWayCoord(101, 600), 750}};
    }
    void TearDown() override { VDetectOptions::Instance().SetDefaults(); }

    // Writes the ride and loads it as the evaluation run does.
    std::shared_ptr<VDataSet> Load(const testkit::VSyntheticRide& written, const char* name)
    {
        const std::filesystem::path path = folder.Path() / name;
        written.Write(path);
        auto data = std::make_shared<VDataSet>();
        EXPECT_TRUE(data->Open(platform::ToWide(path), VFileOpenMode::Read)) << WStringToUtf8(data->GetLastError());
        // The passport as the evaluation run leaves it in the ride, with the project applied.
        written.FillAprinfo(data->GetAprinfo());
        for (std::int32_t code : {PRM_ABS_COORD, PRM_LEVEL, PRM_WIDTH})
            EXPECT_TRUE(data->Load(code)) << code << " " << WStringToUtf8(data->GetLastError());
        testkit::MarkPassportCurves(*data, written, written.GetCurves());
        // The profile rises 5 per mille everywhere; the irregularities are small but for one place each.
        SetSeries(*data, PRM_PROFILE, [](double x) { return static_cast<float>(x * 0.5); });
        SetSeries(*data, PRM_JAGGY_PROFILE, [](double x) { return x == 1500 ? -7.0f : 2.0f; });
        SetSeries(*data, PRM_JAGGY_PLAN, [](double x) { return x == 2500 ? 9.0f : 3.0f; });
        // Statistics of km 100, 101 and 103; km 102 has none.
        VStatList& kms = data->GetStatistics().kms;
        kms.loaded = true;
        for (auto [km, sssp] : {std::pair{100, 200.0f}, {101, 150.0f}, {103, 1000.0f}})
        {
            VStatData record;
            record.km = static_cast<std::int16_t>(km);
            record.start_way = VWayCoord(km, 0);
            record.end_way = VWayCoord(km, 1000);
            record.sssp = sssp;
            kms.records.push_back(record);
        }
        return data;
    }

    static void SetSeries(VDataSet& data, std::int32_t code, const std::function<float(double)>& value)
    {
        VParameter& series = data.GetParameter(code);
        const VAbsCoordData& coords = data.GetAbsCoord();
        series.Create(coords.GetCount(), 1, 0.0f);
        for (std::uint64_t i = 0; i < coords.GetCount(); ++i)
            series.GetItem(i) = value(coords.GetItem(i));
        series.ResetCaches();
        series.loaded = true;
        data.MarkChanged(code);
    }

    // The ride after the repair: a widening of 10 mm at 500 m and a narrowing of 10 mm centred on the area's end.
    testkit::VSyntheticRide After() const
    {
        testkit::VSyntheticRide after = ride;
        after.AddDefect({PRM_WIDTH, 500, 8, 10});
        after.AddDefect({PRM_WIDTH, 2900, 8, -10});
        return after;
    }

    // The ride before the repair has the same widening, which the area before does not look for.
    testkit::VSyntheticRide Before() const
    {
        testkit::VSyntheticRide before = ride;
        before.AddDefect({PRM_WIDTH, 500, 8, 10});
        return before;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    VRepairProject project;
};
} // namespace repairtest
