// The sample rides of a first run evaluated as the workstation evaluates them: their passport comes from the
// database of the test passport on the ride date (the first choice of "Оценка ГРК") and RedecodeRide runs with the
// default options. The first sample gives no fault of the track and every kilometre is scored; the second gives
// its defects at their places with their degrees; the ride's range reads the same by either passport.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "calclib/correction/RedecodeRide.h"
#include "calclib/correction/tests/RideAcceptanceFixture.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/RecordingCarRide.h"
#include "calclib/kmscore/tests/XlsxSheetReader.h"
#include "calclib/options/tests/DefaultOptions.h"
#include "dblib/dblib/VIBDatabase.h"

namespace fs = std::filesystem;
using namespace rideacceptance;

namespace
{
// The oversteps of the second sample at 120/80 km/h on straight track. The widening of 17 mm over 40 m centred at
// 2450 m is of degree 1 where its rounded value is 10 mm and more (from 2440.75 m) and of degree 2 from 17 mm (from
// 2448 m), each run from its first to its last point rounded half up, its value the rounded extreme; the pit of
// 20 mm over 10 m at 8599 m is of degree 2; the rich of 30 mm over 20 m at 9599 m is of degree 4 and leaves
// 60 km/h; the level bump of 25 mm over 20 m at 11599 m is a twist of degree 4 that leaves 60 km/h; the left joint
// of 6911 m, open 33 mm, leaves 40 km/h.
const std::vector<VExpectedOverstep> DefectOversteps = {
    {1, 1, 2441, 2448, 7, 1536, NoRestriction}, {1, 2, 2448, 2452, 4, 1537, NoRestriction},
    {1, 1, 2452, 2459, 7, 1536, NoRestriction}, {21, 0, 6911, 6911, 0, 33, 40},
    {5, 2, 8599, 8604, 5, 20, NoRestriction},   {13, 4, 9599, 9609, 20, 40, 60},
    {11, 4, 11599, 11609, 10, 25, 60},
};

// The test passport's own curve of R 500 m with 100 mm on km 10 is too sharp for its 120 km/h: an unbalanced
// acceleration of 1.6 m/s² that leaves 90 km/h on both rides.
const VExpectedOverstep CurveAcceleration = {56, 0, 10299, 10599, 300, 1.6, 90};

// The kilometre ratings: "О" without a fault, "Х" for the 7 points of the degree-2 pit, "Н" where a speed is
// restricted.
const std::vector<std::string> FirstRatings = {"О", "О", "О", "О", "О", "О", "О", "О", "О", "Н", "О", "О"};
const std::vector<std::string> SecondRatings = {"О", "О", "О", "О", "О", "Н", "О", "Х", "Н", "Н", "Н", "О"};

class SampleRides : public AprinfoDb
{
protected:
    void SetUp() override
    {
        AprinfoDb::SetUp();
        UseDefaultOptions();
    }
    void TearDown() override
    {
        for (const std::wstring& output : outputs)
            fs::remove_all(platform::ToPath(output));
        AprinfoDb::TearDown();
    }

    struct VEvaluation
    {
        std::vector<VBasicOverstepPtr> oversteps;
        VSheetRows kms;
    };

    // The sample written, opened with its passport from the database on its ride date, re-decoded and saved as the
    // workstation's command does it.
    VEvaluation Evaluate(const testkit::VSampleRide& sample)
    {
        const fs::path path = folder.Path() / sample.fileName;
        sample.ride.Write(path);
        VDataSet data;
        EXPECT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read)) << WStringToUtf8(data.GetLastError());
        EXPECT_TRUE(data.LoadAprinfoFromDB(db, VDateTime()));
        VAprinfo& aprinfo = data.GetAprinfo();
        EXPECT_EQ(aprinfo.message, L"");
        VEvaluation evaluation;
        std::vector<VKESPKmDataPtr> kms;
        std::vector<VPicture> images;
        std::wstring output, imageFolder;
        EXPECT_TRUE(RedecodeRide(true, false, false, data, aprinfo, nullptr, 0, UINT64_MAX, evaluation.oversteps, kms,
                                 images, output, imageFolder, {}));
        outputs.push_back(output);
        evaluation.kms = ReadFirstSheet(FindWorkbook(output, "_km.xlsx"));
        return evaluation;
    }

    TempFolder folder;
    std::vector<std::wstring> outputs;
};

// The oversteps that count without the results of the passport's check section, which the rides do not measure.
std::vector<VBasicOverstepPtr> WithoutCheckSection(const std::vector<VBasicOverstepPtr>& oversteps)
{
    std::vector<VBasicOverstepPtr> kept;
    std::copy_if(oversteps.begin(), oversteps.end(), std::back_inserter(kept),
                 [](const VBasicOverstepPtr& o) { return o->GetGroup() != OVERSTEP_GROUP_CONTROL_SECTION; });
    return kept;
}
} // namespace

TEST_F(SampleRides, WithTheDefaultOptionsTheyGiveTheOverstepsAndKilometreRatingsOfTheirDefects)
{
    const std::vector<testkit::VSampleRide> samples = testkit::SampleRides();
    ASSERT_EQ(samples.size(), 2u);
    struct Case
    {
        std::vector<VExpectedOverstep> oversteps;
        std::vector<std::string> ratings;
        std::string date;
    };
    std::vector<VExpectedOverstep> withDefects = DefectOversteps;
    withDefects.insert(withDefects.begin() + 6, CurveAcceleration);
    const Case cases[] = {{{CurveAcceleration}, FirstRatings, "14.05.2025"},
                          {withDefects, SecondRatings, "02.06.2025"}};
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        SCOPED_TRACE(samples[i].fileName);
        const VEvaluation evaluation = Evaluate(samples[i]);
        ExpectOversteps(WithoutCheckSection(evaluation.oversteps), cases[i].oversteps);
        // Nothing excluded, every record dated on the ride's day.
        for (const VBasicOverstepPtr& o : evaluation.oversteps)
        {
            EXPECT_FALSE(o->IsExcluded()) << Describe(Measured(*o));
            EXPECT_EQ(WStringToUtf8(o->GetTimeText()).substr(0, 10), cases[i].date) << Describe(Measured(*o));
        }
        // A heading and the kilometres 1 to 12, each rated, none of them "отказ ГРК".
        ASSERT_EQ(evaluation.kms.size(), 13u);
        for (std::size_t km = 1; km <= 12; ++km)
        {
            SCOPED_TRACE(km);
            const std::map<int, std::string>& row = evaluation.kms.at(static_cast<int>(km));
            EXPECT_EQ(row.at(0), std::to_string(km));
            EXPECT_EQ(row.at(8), cases[i].ratings[km - 1]);
            const auto comment = row.find(9);
            EXPECT_TRUE(comment == row.end() || comment->second.find("отказ ГРК") == std::string::npos)
                << comment->second;
        }
    }
}

TEST_F(SampleRides, TheirRangeReadsTheSameByTheFilePassportAndByTheDatabase)
{
    // The ride list reads the range of a ride with its own passport, the statements and the kilometre sheets with
    // that of the database: the way of the test passport from km 1 m 1 to km 12 m 500 by both.
    for (const testkit::VSampleRide& sample : testkit::SampleRides())
    {
        SCOPED_TRACE(sample.fileName);
        const fs::path path = folder.Path() / sample.fileName;
        sample.ride.Write(path);
        VDataSet data;
        ASSERT_TRUE(data.Open(platform::ToWide(path), VFileOpenMode::Read));
        const VWaySection byFile = data.GetRideBounds();
        data.LoadAprinfoOrUseFile(db, VDateTime());
        const VWaySection byDatabase = data.GetRideBounds();
        for (const VWaySection& bounds : {byFile, byDatabase})
        {
            EXPECT_EQ(KmPosText(bounds.start), L"1 км 1 м");
            EXPECT_EQ(KmPosText(bounds.end), L"12 км 500 м");
        }
        const VAprinfo& passport = data.GetAprinfo();
        EXPECT_DOUBLE_EQ(passport.absCoordBase, data.GetAbsCoord().GetItem(0));
        EXPECT_DOUBLE_EQ(passport.absCoordEnd, data.GetAbsCoord().GetLast());
        std::vector<std::int32_t> kms, fileKms;
        for (const VAprinfoKmRecord& km : passport.kmList.GetRecords())
            kms.push_back(km.km);
        for (const VAprinfoKmRecord& km : data.GetFileAprinfo().kmList.GetRecords())
            fileKms.push_back(km.km);
        EXPECT_EQ(kms, fileKms);
        EXPECT_EQ(kms.front(), 1);
        EXPECT_EQ(kms.back(), 12);
    }
}
