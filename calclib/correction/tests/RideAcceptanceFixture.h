#pragma once

// What the acceptance tests of whole rides share: the expected overstep rows and their comparison with what a
// re-decoding gives, the workbooks of its output folder, and the fixture that writes a test-kit ride and re-decodes
// it as the repair estimate does.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "calclib/detectors/VKespMessageData.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "calclib/overstep/VCurveInfoOverstep.h"
#include "calclib/situation/VSituation.h"

namespace rideacceptance
{
// The greatest speed an overstep leaves where it does not restrict.
constexpr std::int32_t NoRestriction = -1;

struct VExpectedOverstep
{
    std::int32_t type;
    std::size_t degree;
    double start; // m
    double end;   // m
    double length; // m
    double value; // mm
    // The greatest speed of the restriction, km/h; NoRestriction when the overstep does not restrict.
    std::int32_t restriction;
};

inline std::string Describe(const VExpectedOverstep& o)
{
    std::ostringstream text;
    text << "type " << o.type << " degree " << o.degree << " " << o.start << "-" << o.end << " m, " << o.length
         << " m, value " << o.value << ", restriction " << o.restriction;
    return text.str();
}

inline VExpectedOverstep Measured(const VBasicOverstep& o)
{
    const std::int32_t restriction =
        o.HasRestriction() ? o.GetRestrictionSpeeds().GetMaxSpeed().GetValue() : NoRestriction;
    return {o.GetTypeCode(), o.GetDegree(), o.GetStart(), o.GetEnd(), o.GetLength(), o.GetValue(), restriction};
}

// The summary and information records that every marked curve gives; they are no fault of the track.
inline bool IsCurveRecord(const VBasicOverstep& o)
{
    return o.GetTypeCode() == SUMMARY_CURVE_TYPE || o.GetTypeCode() == CURVE_INFO_TYPE;
}

// The oversteps that count (not excluded, no curve records), in coordinate order.
inline std::vector<VExpectedOverstep> Counted(const std::vector<VBasicOverstepPtr>& oversteps)
{
    std::vector<VExpectedOverstep> measured;
    for (const VBasicOverstepPtr& o : oversteps)
        if (!o->IsExcluded() && !IsCurveRecord(*o))
            measured.push_back(Measured(*o));
    std::sort(measured.begin(), measured.end(),
              [](const VExpectedOverstep& a, const VExpectedOverstep& b) { return a.start < b.start; });
    return measured;
}

// The oversteps stored with the kilometres, which the parameter writer puts into the ride directory.
inline std::vector<VBasicOverstepPtr> StoredOversteps(const std::vector<VKESPKmDataPtr>& kms)
{
    std::vector<VBasicOverstepPtr> stored;
    for (const VKESPKmDataPtr& km : kms)
        for (const VBasicOverstepPtr& o : km->CopyOversteps())
            stored.push_back(o);
    return stored;
}

// The oversteps that count, in coordinate order, against the expected ones.
inline void ExpectOversteps(const std::vector<VBasicOverstepPtr>& oversteps,
                            const std::vector<VExpectedOverstep>& expected)
{
    std::string got, wanted;
    for (const VExpectedOverstep& o : Counted(oversteps))
        got += Describe(o) + "\n";
    for (const VExpectedOverstep& o : expected)
        wanted += Describe(o) + "\n";
    EXPECT_EQ(got, wanted);
}

// The workbook of the last run, by its base name: a folder of the same way and second also holds the files of
// another run that started within that second (of this test or of another test program); none when it is missing.
inline std::string FindWorkbook(const std::wstring& folder, const std::string& ending)
{
    const std::filesystem::path path =
        platform::ToPath(folder) / (WStringToUtf8(VSituation::Instance().GetOutputBaseName()) + ending);
    return std::filesystem::exists(path) ? path.string() : std::string();
}

// The standard passport of the test kit with correct curves: a right curve of R 800 m and a left one of R 600 m,
// both with 120 mm, where the unbalanced acceleration stays within 0.7 m/s² at the passenger speed (120 and
// 100 km/h: V²·(50000/R) / 650000 − 0.0061·h is 0.65 and 0.55 m/s²) and the level ramps of 100 m transitions,
// 1.2 mm/m, within the 1.4 mm/m of 120 km/h.
inline void SetCorrectCurves(testkit::VSyntheticRide& ride)
{
    ride.ClearPassport();
    ride.SetKilometres(100, {1000, 1000, 1000, 1000, 1100, 1000, 1000, 1000, 1000, 1000});
    ride.AddCurve({2000, 100, 300, 100, 800, 120, 1});
    ride.AddCurve({6300, 100, 250, 100, 600, 120, -1});
    ride.AddSpeed({0, 5000, 120, 80});
    ride.AddSpeed({5000, ride.GetLength(), 100, 70});
    ride.AddBridge({4200, 4260});
    ride.AddStation({7800, 8800, 8300, L"Сосновка", 12345});
    ride.AddSwitch({8200, -1, L"3"});
}

class RideAcceptanceFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        UseDefaultOptions();
        // The test kit records the standard gauge channel only.
        VDetectOptions::Instance().GetVar(L"WIDTH_SOURCE").SetValue(L"стандарт");
        path = folder.Path() / testkit::RideFileName;
    }
    void TearDown() override
    {
        VDetectOptions::Instance().SetDefaults();
        for (const std::wstring& output : outputs)
            std::filesystem::remove_all(std::filesystem::path(WStringToUtf8(output)));
    }

    struct VRun
    {
        bool ok = false;
        std::vector<VBasicOverstepPtr> oversteps;
        std::vector<VKESPKmDataPtr> kms;
        std::wstring outputFolder;
    };

    // Re-decodes the ride file as the repair estimate does, so that the kilometres come back too, and stores the
    // result into the file.
    VRun Redecode()
    {
        ride.Write(path);
        return RedecodeFile(path);
    }

    // The same over a ride file of the ride written elsewhere.
    VRun RedecodeFile(const std::filesystem::path& file)
    {
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(file), VFileOpenMode::Read)) << WStringToUtf8(data.GetLastError());
        VAprinfo aprinfo;
        ride.FillAprinfo(aprinfo);
        // The output folders are named to the second and removed after the test: each test has a way of its own,
        // so that the acceptance programs, which run side by side, never share one.
        aprinfo.wayName = Utf8ToWString(testing::UnitTest::GetInstance()->current_test_info()->name());
        VRun run;
        std::vector<VPicture> images;
        std::wstring imageFolder;
        run.ok = RedecodeRide(true, true, false, data, aprinfo, nullptr, 0, UINT64_MAX, run.oversteps, run.kms, images,
                              run.outputFolder, imageFolder, {});
        if (!run.outputFolder.empty())
            outputs.push_back(run.outputFolder);
        RemoveRecalcFolder(imageFolder);
        return run;
    }

    TempFolder folder;
    testkit::VSyntheticRide ride;
    std::filesystem::path path;
    std::vector<std::wstring> outputs;
};
} // namespace rideacceptance
