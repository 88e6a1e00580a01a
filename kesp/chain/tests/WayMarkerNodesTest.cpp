// Way markers recognised in the frame records of a test-kit ride, the coordinate correction by them during the ride
// and the quality summary of the corrected coordinate.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/joints/VWayMarkerCorrection.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VSituation.h"
#include "kesp/chain/VCoordCorrector.h"
#include "kesp/chain/VCorrectionVerificator.h"
#include "kesp/chain/VMarkerDetector.h"
#include "kesp/chain/tests/RideFrames.h"

using testkit::VSyntheticRide;
using VMarkers = std::map<std::int32_t, std::int32_t>;

namespace
{
double Radians(double degrees, double minutes, double seconds)
{
    return (degrees + minutes / 60 + seconds / 3600) * std::numbers::pi / 180;
}

void SetGps(VKespParameter& frame, double latitude, double longitude)
{
    frame.GpsSlot(PRM_GPS_LATITUDE).value = latitude;
    frame.GpsSlot(PRM_GPS_LONGITUDE).value = longitude;
}

void SetOption(const wchar_t* key, const wchar_t* value)
{
    ASSERT_TRUE(VDetectOptions::Instance().GetVar(key).SetValue(value)) << key;
}

// A ride whose kilometre posts 100 to 109 stand every 1000 m (km 104 is 1100 m long) with an operator mark at each.
class WayMarkerNodes : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetDetectOptions();
        InstallRideSituation(frames);
    }
    void TearDown() override { ResetDetectOptions(); }

    RideFrames frames{VSyntheticRide(), {PRM_OP_MARKS}};
};
} // namespace

TEST_F(WayMarkerNodes, AChangedGpsMinuteIsAMarkerWhenGpsCorrectionIsOn)
{
    const double longitude = Radians(37, 30, 15.6);
    // 37° 30' 15": the seconds of the longitude that the markers carry.
    const std::int32_t seconds = 37 * 3600 + 30 * 60 + 15;
    struct Case
    {
        const wchar_t* gps;
        double secondLatitude;
        double secondLongitude;
        VMarkers expected;
    };
    const std::vector<Case> cases = {
        {L"Да", Radians(56, 0, 0.1), longitude, {{6, seconds}, {8, seconds}}},
        {L"Нет", Radians(56, 0, 0.1), longitude, {}},
        {L"Да", Radians(55, 59, 59.95), longitude, {}},
        {L"Да", Radians(55, 59, 59.95), Radians(37, 31, 0.2), {{7, 37 * 3600 + 31 * 60}, {8, 37 * 3600 + 31 * 60}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.secondLatitude << " " << c.secondLongitude);
        SetOption(L"COORDINATES_CORRECTION_GPS", c.gps);
        const VKespParameterPtr first = frames.At(500);
        const VKespParameterPtr second = frames.At(500.25);
        SetGps(*first, Radians(55, 59, 59.9), longitude);
        SetGps(*second, c.secondLatitude, c.secondLongitude);
        VMarkerDetector detector;
        const StageRun run = Drive(detector, {first, second});
        ASSERT_EQ(run.outAfterPut, (std::vector<std::size_t>{1, 2}));
        EXPECT_TRUE(first->wayMarkers.empty());
        EXPECT_EQ(second->wayMarkers, c.expected);
    }
}

// The kilometre post at 3000 m (km 103) with the car's GPS position 150 m from the only passport point, or on it.
TEST_F(WayMarkerNodes, AKilometrePostIsIdentifiedByGpsOrByTheCoordinate)
{
    const double latitude = Radians(56, 10, 0);
    const double longitude = Radians(37, 0, 0);
    // 150 m north of the car: about 4.85 seconds of latitude.
    const double farLatitude = latitude + 150.0 / 6371000.0;
    struct Case
    {
        std::string name;
        const wchar_t* byGps;
        double labelLatitude;
        std::int32_t labelKm; // the km whose post lies nearest the passport point
        VMarkers expected;
        bool notFoundLogged;
    };
    const std::vector<Case> cases = {
        {"by GPS, found", L"Да", latitude, 106, {{1, 106}}, false},
        {"by GPS, not found", L"Да", farLatitude, 106, {}, true},
        {"automatic, not found: by coordinate", L"авто", farLatitude, 106, {{1, 103}}, true},
        {"by coordinate", L"Нет", latitude, 106, {{1, 103}}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstallRideSituation(frames,
                             [&](VAprinfo& aprinfo)
                             {
                                 VAprinfoGNSSLabel label;
                                 label.coord = 6000; // the post of km 106 stands at 6100 m, that of km 105 at 5100 m
                                 label.latitude = c.labelLatitude * 180 / std::numbers::pi;
                                 label.longitude = longitude * 180 / std::numbers::pi;
                                 aprinfo.gnssList.Add(label);
                             });
        SetOption(L"IDENTIFY_KM_BY_GPS", c.byGps);
        const VKespParameterPtr post = frames.At(3000);
        ASSERT_TRUE(post->opMark.flags[KM_POST_FLAG]);
        SetGps(*post, latitude, longitude);
        VLogCapture log;
        VMarkerDetector detector;
        Drive(detector, {post});
        EXPECT_EQ(post->wayMarkers, c.expected);
        EXPECT_EQ(log.Has(LogLevelDebug, L"Идентификация километра по GPS: координаты не найдены в базе"),
                  c.notFoundLogged);
        EXPECT_EQ(log.Has(LogLevelDebug, L"Идентификация километра по координате."),
                  c.expected.contains(1) && c.expected.at(1) == 103);
    }
}

TEST_F(WayMarkerNodes, AnRfidTagIsAMarkerWhenRfidCorrectionIsOn)
{
    SetOption(L"IDENTIFY_KM_BY_GPS", L"Нет");
    for (const wchar_t* rfid : {L"Да", L"Нет"})
    {
        SCOPED_TRACE(testing::Message() << (rfid[0] == L'Д' ? "on" : "off"));
        SetOption(L"COORDINATES_CORRECTION_RFID", rfid);
        const VKespParameterPtr post = frames.At(2000);
        ASSERT_TRUE(post->opMark.flags[KM_POST_FLAG]);
        post->rfidTag = 0x1234;
        VMarkerDetector detector;
        Drive(detector, {post});
        const VMarkers expected = rfid[0] == L'Д' ? VMarkers{{1, 102}, {5, 0x1234}} : VMarkers{{1, 102}};
        EXPECT_EQ(post->wayMarkers, expected);
    }
}

// A kilometre post with an RFID tag: both markers go to the correction, the post first, each bound to its passport
// marker.
TEST_F(WayMarkerNodes, TheMarkersOfARecordAreBoundInTypeOrder)
{
    SetOption(L"IDENTIFY_KM_BY_GPS", L"Нет");
    SetOption(L"COORDINATES_CORRECTION_RFID", L"Да");
    InstallRideSituation(frames,
                         [](VAprinfo& aprinfo)
                         {
                             VAprinfoRFID tag;
                             tag.coord = 2000.5;
                             tag.name = L"1234";
                             aprinfo.rfidList.Add(tag);
                         });
    const VKespParameterPtr post = frames.At(2000);
    post->rfidTag = 0x1234;
    VDataChain<VKespParameterPtr> chain;
    chain.AddProcessor(std::make_shared<VMarkerDetector>());
    chain.AddProcessor(std::make_shared<VCoordCorrector>());
    Drive(chain, {post});

    const VWayMarkerCorrection& correction = VWayMarkerCorrection::Instance();
    ASSERT_EQ(correction.GetBindingCount(), 2u);
    EXPECT_EQ(correction.GetBindingCode(0), L"КМ");
    EXPECT_EQ(correction.GetBindingCode(1), L"RFID");
    EXPECT_EQ(correction.GetBindingSource(0), L"паспорт");
    EXPECT_DOUBLE_EQ(correction.GetBinding(1).y, -0.5);
}

// Records of 1900 m to 2100 m measured 10 m too far: the kilometre post of 2000 m comes at 2010 m. Records wait for
// the first deviation and then all leave corrected; later ones leave corrected at their own put.
TEST_F(WayMarkerNodes, TheCoordinateIsCorrectedOnceAMarkerGivesADeviation)
{
    SetOption(L"IDENTIFY_KM_BY_GPS", L"Нет");
    std::vector<VKespParameterPtr> records = frames.Range(1900, 2100);
    std::vector<double> truth;
    for (const VKespParameterPtr& record : records)
    {
        truth.push_back(record->absCoord);
        record->absCoord += 10;
    }
    VLogCapture log;
    {
        VDataChain<VKespParameterPtr> chain;
        chain.AddProcessor(std::make_shared<VMarkerDetector>());
        chain.AddProcessor(std::make_shared<VCoordCorrector>());
        const StageRun run = Drive(chain, records);

        ASSERT_EQ(run.out.size(), records.size());
        const std::size_t post = frames.Ride().GetFrame(2000) - frames.Ride().GetFrame(1900);
        EXPECT_EQ(records[post]->wayMarkers, (VMarkers{{1, 102}}));
        EXPECT_EQ(run.outAfterPut[post - 1], 0u);
        for (std::size_t i = post; i < records.size(); ++i)
            ASSERT_EQ(run.outAfterPut[i], i + 1) << i;
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_NEAR(records[i]->absCoord, truth[i], 1e-9) << i;
    }
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Ошибка координаты: 0.000000 м/км"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Ошибка старта: 10.000000"));
    EXPECT_TRUE(log.Has(LogLevelInfo, L"Коэффициент поправки диаметра колеса: 1.000000"));
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
    // The corrector clears the correction when it goes.
    EXPECT_FALSE(VWayMarkerCorrection::Instance().HasDeviations());
}

// Without any marker on the records nothing is corrected and no summary is written. Around the first of the
// passport's markers (its kilometre posts and curve ends) the records wait, never spanning more than the hold
// distance; where none is within reach, and everywhere once the ride has left the reach of the first one without a
// deviation, every record leaves at its own put.
TEST_F(WayMarkerNodes, ARideWithoutMarkersStreamsUncorrected)
{
    const std::vector<VKespParameterPtr> records = frames.Range(200, 2900);
    std::vector<double> coordinates;
    for (const VKespParameterPtr& record : records)
        coordinates.push_back(record->absCoord);
    VLogCapture log;
    {
        VCoordCorrector corrector;
        const StageRun run = Drive(corrector, records);
        ASSERT_EQ(run.out.size(), records.size());
        const VAprinfo& aprinfo = VSituation::CheckedInstance().GetAprinfo();
        const auto withinReach = [&](double x)
        {
            const auto& markers = aprinfo.markers_passport.GetMarkers();
            return std::any_of(markers.begin(), markers.end(), [&](const VWayMarker& marker)
                               { return std::fabs(marker.abscoord - x) <= VCoordCorrector::HoldDistance; });
        };
        std::size_t waited = 0;
        std::size_t streamed = 0;
        std::size_t nearLaterMarkers = 0;
        bool leftFirst = false;
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            leftFirst = leftFirst || (waited > 0 && !withinReach(coordinates[i]));
            if (leftFirst)
            {
                nearLaterMarkers += withinReach(coordinates[i]) ? 1 : 0;
                ASSERT_EQ(run.outAfterPut[i], i + 1) << i;
            }
            ASSERT_EQ(run.out[i], records[i]);
            ASSERT_EQ(records[i]->absCoord, coordinates[i]);
            const std::size_t released = run.outAfterPut[i];
            ASSERT_LE(released, i + 1);
            if (released <= i)
            {
                ++waited;
                ASSERT_LE(coordinates[i] - coordinates[released], VCoordCorrector::HoldDistance) << i;
            }
            if (!withinReach(coordinates[i]))
            {
                ++streamed;
                ASSERT_EQ(released, i + 1) << i;
            }
        }
        EXPECT_GT(waited, 0u) << "records wait near the first marker";
        EXPECT_GT(streamed, 0u) << "and stream away from it";
        EXPECT_GT(nearLaterMarkers, 0u) << "and near the later ones";
    }
    EXPECT_TRUE(log.Texts(LogLevelInfo).empty());
    EXPECT_TRUE(log.Texts(LogLevelError).empty());
}

TEST_F(WayMarkerNodes, TheVerificatorReportsFramesOutOfOrderAndTheSteps)
{
    const std::vector<VKespParameterPtr> records = frames.Range(100, 100.5);
    ASSERT_EQ(records.size(), 3u);
    records[1]->absCoord = 100.5;
    records[2]->absCoord = 100.3;
    VLogCapture log;
    {
        VCorrectionVerificator verificator;
        const StageRun run = Drive(verificator, records);
        EXPECT_EQ(run.outAfterPut, (std::vector<std::size_t>{1, 2, 3}));
        EXPECT_EQ(verificator.GetStepCount(), 2u);
        EXPECT_DOUBLE_EQ(verificator.GetMaxStep(), 0.5);
        EXPECT_NEAR(verificator.GetMinStep(), -0.2, 1e-12);
        EXPECT_NEAR(verificator.GetStepSum(), 0.3, 1e-12);
        EXPECT_EQ(verificator.GetCurvatureCorrelation().count, 3u);
    }
    EXPECT_EQ(log.Texts(LogLevelError),
              std::vector<std::string>{"Нарушен порядок кадров в точке с координатой 100.500000 м"});
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Оценка качества привязки координат."));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Максимальный шаг координаты: 0.500000"));
    EXPECT_TRUE(log.Has(LogLevelDebug, L"Средний шаг координаты: 0.150000"));
}
