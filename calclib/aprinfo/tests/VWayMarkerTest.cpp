/*
 * Checks the way markers used to match positions: when two markers count as the same object, how
 * their ids, codes and descriptions are formed, and how a list collects them. Angles inside a
 * marker are in radians, while passport records hold degrees. Which marker types a list accepts
 * depends on shared detection options, so the fixture sets these anew before each test. A list
 * takes markers in whatever order they come, and finishing it sorts them by coordinate and marks
 * it as loaded.
 */
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VWayMarker.h"
#include "calclib/aprinfo/VWayMarkerCollectors.h"
#include "calclib/options/VDetectOptions.h"

#include "baselib/strlib/Strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// Pi / 180, the factor from degrees to radians.
constexpr double Deg = 0.017453292519943295;

VWayMarker Marker(std::int32_t type, double abscoord, std::int64_t id, double lat = 0, double lon = 0)
{
    VWayMarker marker;
    marker.type = type;
    marker.abscoord = abscoord;
    marker.id = id;
    marker.latitude = lat;
    marker.longitude = lon;
    return marker;
}

class WayMarkers : public ::testing::Test
{
protected:
    void SetUp() override { UseOptions(L"Нет", L"Нет"); }
    static void UseOptions(const std::wstring& rfid, const std::wstring& gps)
    {
        VDetectOptions& options = VDetectOptions::Instance();
        // The options are one shared object, so defaults come first to wipe what an earlier test
        // set; the two corrections are then set on top.
        options.SetDefaults();
        options.GetVar(L"COORDINATES_CORRECTION_RFID").SetValue(rfid);
        options.GetVar(L"COORDINATES_CORRECTION_GPS").SetValue(gps);
        VDetectOptions::SetInitialized();
    }
};
} // namespace

TEST_F(WayMarkers, SamenessByType)
{
    // 1.0 degree of latitude is about 111 km; 1e-6 rad about 6.4 m.
    const double lat = 55 * Deg, lon = 37 * Deg;
    // The percentages are taken against the mean of the two ids: 150 / 1075 is 14 % and 250 / 1125
    // is 22 %. Two ids of 0 count as equal although their mean is 0.
    struct Case
    {
        VWayMarker a, b;
        bool same;
    } cases[] = {
        {Marker(1, 0, 42), Marker(1, 5000, 42), true},     // posts by number only
        {Marker(1, 0, 42), Marker(1, 0, 43), false},
        {Marker(1, 0, 42), Marker(5, 0, 42), false},       // different types
        {Marker(5, 10, 0xABC), Marker(5, 900, 0xABC), true},
        {Marker(2, 1000, 1000), Marker(2, 1099, 1150), true},  // 14 % and 99 m
        {Marker(2, 1000, 1000), Marker(2, 1100, 1000), false}, // 100 m is too far
        {Marker(2, 1000, 1000), Marker(2, 1000, 1250), false}, // 22 %
        {Marker(3, 1000, 1000), Marker(3, 1000, -1000), false}, // opposite directions
        {Marker(3, 1000, 0), Marker(3, 1000, 0), true},
        {Marker(4, 0, 0), Marker(4, 0, 0), false},          // switches never
        {Marker(9, 0, 0), Marker(9, 0, 0), false},
        {Marker(8, 0, 7, lat, lon), Marker(8, 0, 7, lat + 1e-6, lon), true},
        {Marker(8, 0, 7, lat, lon), Marker(8, 0, 7, lat + 1e-5, lon), false}, // about 64 m
        {Marker(8, 0, 7, lat, lon), Marker(8, 0, 8, lat, lon), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.IsSame(c.b), c.same) << WStringToString(c.a.GetDescription()) << " / "
                                            << WStringToString(c.b.GetDescription());
}

TEST_F(WayMarkers, CodesDescriptionsAndIdentities)
{
    EXPECT_EQ(Cp1251ToWString(Marker(1, 0, 0).GetTypeCode()), L"КМ");
    EXPECT_EQ(Marker(1, 0, 0).GetTypeCode().size(), 2u); // one byte a letter
    EXPECT_EQ(Marker(7, 0, 0).GetTypeCode(), "LONG");
    EXPECT_EQ(Marker(4, 0, 0).GetTypeCode(), "");
    EXPECT_EQ(Marker(8, 0, 0).GetLabelName(), L"ГНСС");
    // The id is printed in hexadecimal, 42 as 0x2a, and the coordinate is rounded to whole metres,
    // 41999.6 to 42000.
    EXPECT_EQ(Marker(1, 41999.6, 42).GetDescription(), L"км столб 0x2a с координатой 42000 м");
    EXPECT_EQ(Marker(4, 10, 1).GetDescription(), L"стрелка");
    EXPECT_EQ(Marker(6, 0, 255, 0.5 * Deg, 1 * Deg).GetDescription(),
              L"Широта 0xff с координатой 0 м [0.500000 1.000000]");
    EXPECT_EQ(Marker(0, 0, 0).GetDescription(), L"");

    // The angle is scaled by 10000 and rounded with halves away from zero: 1234.5 becomes 1235,
    // and the negative angle mirrors it.
    EXPECT_EQ(AngleToMarkerId(0.12345), 1235);
    EXPECT_EQ(AngleToMarkerId(-0.12345), -1235);
    // 55°30'15.9" and 37°00'01.5" (signs do not count; seconds are truncated).
    const double lat = (55 + 30 / 60.0 + 15.9 / 3600) * Deg, lon = -(37 + 1.5 / 3600) * Deg;
    // Whole seconds of latitude fill the upper 32 bits and those of longitude the lower ones:
    // 199815 and 133201 here.
    EXPECT_EQ(GnssMarkerId(lat, lon), (std::int64_t{55 * 3600 + 30 * 60 + 15} << 32) | (37 * 3600 + 1));
    // A damaged position from the file: an angle beyond a turn counts within the turn, a value that is not a
    // finite angle as 0.
    EXPECT_EQ(GnssMarkerId(lat + 2 * std::numbers::pi, lon), GnssMarkerId(lat, lon));
    EXPECT_LT(GnssMarkerId(1e286, lon) >> 32, 360 * 3600);
    // 1e308 is finite in radians but leaves the range of a double once turned into degrees, so it
    // counts as 0, just like the NaN.
    EXPECT_EQ(GnssMarkerId(1e308, std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(GnssMarkerId(std::numeric_limits<double>::infinity(), lon), 37 * 3600 + 1);
}

TEST_F(WayMarkers, AddUniqueKeepsTheFirstOfAnObjectAndOnlyEnabledTypes)
{
    VWayMarkerList list;
    // Of the two posts numbered 3 the first one, at 3000, stays. Types 5 and 8 are switched off by
    // the options and type 4 is not collected, which leaves the post and the type 2 marker.
    list.AddUnique(Marker(1, 3000, 3));
    list.AddUnique(Marker(1, 3010, 3));
    list.AddUnique(Marker(5, 100, 1));
    list.AddUnique(Marker(8, 200, 1));
    list.AddUnique(Marker(4, 300, 1));
    list.AddUnique(Marker(2, 50, 10));
    EXPECT_FALSE(list.IsLoaded());
    list.Finish();
    ASSERT_EQ(list.GetMarkers().size(), 2u);
    EXPECT_EQ(list.GetMarkers()[0].type, 2);
    EXPECT_DOUBLE_EQ(list.GetMarkers()[1].abscoord, 3000);
    EXPECT_TRUE(list.IsLoaded());

    // The options are consulted on each add, so the same two markers that were dropped above are
    // now taken, even after Finish.
    UseOptions(L"Да", L"Да");
    list.AddUnique(Marker(5, 100, 1));
    list.AddUnique(Marker(8, 200, 1));
    EXPECT_EQ(list.GetMarkers().size(), 4u);
}

TEST_F(WayMarkers, PassportMarkersFromKilometresCurvesTagsAndGnssMarks)
{
    UseOptions(L"Да", L"Да");
    VAprinfo aprinfo(1);
    for (int km = 1; km <= 3; ++km)
    {
        VAprinfoKmRecord record;
        record.base = (km - 1) * 1000.0;
        record.end = km * 1000.0;
        record.km = km;
        record.len = 1000;
        aprinfo.kmList.Add(record);
    }
    VAprinfoPlanCurve curve;
    curve.base = 1200;
    curve.end = 1800;
    curve.isThere = 1;
    // The angle is turned into radians before the id is made: -10 degrees is -0.1745, which gives
    // -1745 for both curve markers.
    curve.angle = -10; // degrees, to the right
    aprinfo.crvPassport.curvePlanList.Add(curve);
    VAprinfoRFID tag;
    tag.coord = 2500;
    // The tag name is read as a hexadecimal number, so 1F becomes 31.
    tag.name = L"1F";
    aprinfo.rfidList.Add(tag);
    VAprinfoGNSSLabel mark;
    mark.coord = 700;
    mark.latitude = 55.5;
    mark.longitude = 37.25;
    aprinfo.gnssList.Add(mark);

    VWayMarkerList list;
    ASSERT_TRUE(CollectPassportMarkers(list, aprinfo));
    ASSERT_TRUE(list.IsLoaded());
    const auto& markers = list.GetMarkers();
    ASSERT_EQ(markers.size(), 7u);
    // Sorted by coordinate: each kilometre gives a marker at its base, the curve one at either
    // end, the tag and the GNSS mark one each, 3 + 2 + 1 + 1 = 7.
    const std::int32_t types[] = {1, 8, 1, 2, 3, 1, 5};
    const double coords[] = {0, 700, 1000, 1200, 1800, 2000, 2500};
    for (std::size_t i = 0; i < markers.size(); ++i)
    {
        EXPECT_EQ(markers[i].type, types[i]) << i;
        EXPECT_DOUBLE_EQ(markers[i].abscoord, coords[i]) << i;
        EXPECT_EQ(markers[i].source, L"паспорт");
        EXPECT_EQ(markers[i].index, -1);
    }
    EXPECT_EQ(markers[2].id, 2);
    EXPECT_EQ(markers[3].id, AngleToMarkerId(-10 * Deg));
    EXPECT_EQ(markers[3].id, markers[4].id);
    EXPECT_EQ(markers[6].id, 0x1F);
    EXPECT_NEAR(markers[1].latitude, 55.5 * Deg, 1e-12);
    EXPECT_EQ(markers[1].id, GnssMarkerId(55.5 * Deg, 37.25 * Deg));
}
