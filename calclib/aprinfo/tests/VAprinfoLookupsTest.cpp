/*
 * Fills a VAprinfo by hand and checks the answers it gives: the value at a coordinate, the records
 * in a range, and texts composed from them. Records cover half-open ranges, begin included and end
 * excluded, so neighbours share a border without both answering for it. Where no record fits, a
 * lookup returns a fallback of its own, such as a number or a phrase. The tests keep their lists
 * in ascending order of coordinate.
 */
#include "AprinfoTestRecords.h"
#include "calclib/aprinfo/VAprinfo.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <vector>

namespace
{

VAprinfoDistRecord Pch(double base, double end, const std::wstring& code, const std::wstring& version = L"")
{
    auto record = Range<VAprinfoDistRecord>(base, end);
    record.pchCode = code;
    record.pchName = L"Дистанция " + code;
    record.roadCode = 17;
    record.ekasuiVer = version;
    return record;
}

} // namespace

TEST(AprinfoLookups, ValueAtAPointOrTheDefault)
{
    VAprinfo a(1);
    a.pchList.Add(Pch(0, 1000, L"12"));
    a.pchList.Add(Pch(1000, 2000, L"13"));
    a.pchList.Add(Pch(3000, 4000, L"14"));
    a.holeList.Add(Index(0, 1000, 32));
    // Code 4 is needed beside the unknown code 7: a method that returned 180 for everything would
    // otherwise pass.
    a.railsType.Add(Range<VAprinfoRailRecord>(0, 100));
    a.railsType.GetItem(0).value = 7;
    a.railsType.Add(Range<VAprinfoRailRecord>(100, 200));
    a.railsType.GetItem(1).value = 4;

    EXPECT_EQ(a.GetPchFullName(1000), L"ПЧ-13"); // the end of one record is the begin of the next
    EXPECT_EQ(a.GetPchFullName(2500), L"ПЧ-0");  // a gap
    // The same gap gives "ПЧ-0" in one text and a phrase in the other, so there is no common mark
    // for a missing record; HasPchAt answers that question directly.
    EXPECT_EQ(a.GetDistanceName(2500), L"Выход за пределы направления");
    EXPECT_EQ(a.GetRoadCode(3500), L"17");
    EXPECT_FALSE(a.HasPchAt(4000));
    EXPECT_EQ(a.GetHoleAt(500), 32);
    EXPECT_EQ(a.GetHoleAt(1500), 36);
    // Nothing was added for the next four lookups, so they show the defaults.
    EXPECT_EQ(a.GetStraightWidthNorm(0), 1520);
    EXPECT_EQ(a.GetWayClass(0), -1);
    EXPECT_EQ(a.GetLineClassText(0), L"Не задан");
    EXPECT_EQ(a.GetLineSpecText(0), L"Не задана");
    EXPECT_DOUBLE_EQ(a.GetRailHeight(50), 180); // code 7 is not in the table
    EXPECT_DOUBLE_EQ(a.GetRailHeight(150), 152);
    EXPECT_DOUBLE_EQ(a.GetRailHeight(500), 180); // no record
    EXPECT_DOUBLE_EQ(a.GetRailsTypeValue(150), 3.0);
    EXPECT_DOUBLE_EQ(a.GetSleeperHeight(0), 50.0);
    EXPECT_EQ(a.GetSpalaOriginal(0), 2);

    auto area = Range<VAprinfoControlAreaRecord>(0, 100);
    area.isThere = 1;
    area.mo = 1.5f;
    area.sko = 0.5f;
    // Sections are looked up by key. Key 42 was not filled, and asking for it gives false and 0.
    a.checkSections[1].Add(area);
    EXPECT_TRUE(a.IsInCheckSection(1, 50));
    EXPECT_FLOAT_EQ(a.GetCheckSectionValue(1, 50), 1.5f);
    EXPECT_FLOAT_EQ(a.GetCheckSectionSko(1, 50), 0.5f);
    EXPECT_FALSE(a.IsInCheckSection(42, 50));
    EXPECT_EQ(a.GetCheckSectionValue(42, 50), 0);
}

TEST(AprinfoLookups, StationTextWithTheRemainingDistance)
{
    VAprinfo a(1);
    auto station = Range<VAprinfoPntRecord>(0, 10000);
    // This flag brings the "Ст." prefix. The stretch below goes without it and has a second name
    // for direction 2.
    station.isThere = 1;
    station.name = L"Лужки";
    a.pntList.Add(station);
    auto stretch = Range<VAprinfoPntRecord>(10000, 20000);
    stretch.name = L"Лужки - Дубки";
    stretch.nameReverse = L"Дубки - Лужки";
    a.pntList.Add(stretch);
    struct Case
    {
        double x;
        std::int32_t direction;
        std::wstring text;
    };
    // The distance runs to the record's end in direction 1 and to its begin in direction 2, so
    // 12000 gives 8 km or 2.0 km. Above 5 km no decimals are written, above 1 km one, otherwise
    // two: 7.4 shows as 7. At 9875 the remaining 0.125 km becomes 0.12, and at 4500 the 5.5 km
    // becomes 6.
    for (const Case& c : std::vector<Case>{{6800, 1, L"Ст. Лужки [ещё 3.2 км]"},
                                           {2600, 1, L"Ст. Лужки [ещё 7 км]"},
                                           {9360, 1, L"Ст. Лужки [ещё 0.64 км]"},
                                           {3200, 2, L"Ст. Лужки [ещё 3.2 км]"},
                                           {12000, 2, L"Дубки - Лужки [ещё 2.0 км]"},
                                           {12000, 1, L"Лужки - Дубки [ещё 8 км]"},
                                           // Exact halves round to the even digit, as a stream writes them.
                                           {9875, 1, L"Ст. Лужки [ещё 0.12 км]"},
                                           {9625, 1, L"Ст. Лужки [ещё 0.38 км]"},
                                           {7750, 1, L"Ст. Лужки [ещё 2.2 км]"},
                                           {3500, 1, L"Ст. Лужки [ещё 6 км]"},
                                           {4500, 1, L"Ст. Лужки [ещё 6 км]"}})
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(a.GetStationText(c.x, c.direction, VDistanceText::Show), c.text);
    }
    EXPECT_EQ(a.GetStationText(500, 1, VDistanceText::Omit), L"Ст. Лужки");
    EXPECT_EQ(a.GetStationText(20000, 1, VDistanceText::Show), L"Выход за пределы направления");
}

// The distance is written with the digits of to_chars's fixed form, wherever the station ends: every quarter metre
// of a station (the halves of the last place among them), random places, and a station too long for a whole count.
TEST(AprinfoLookups, StationDistanceHasTheDigitsOfTheFixedForm)
{
    const auto expected = [](double kilometres)
    {
        // Both limits are strict: exactly 5 km still gets one decimal, and exactly 1 km gets two.
        const int decimals = kilometres > 5 ? 0 : (kilometres > 1 ? 1 : 2);
        // The largest double has 309 digits before the point in fixed form, so 400 characters
        // suffice and the error code can go unchecked.
        char digits[400];
        const char* end =
            std::to_chars(digits, digits + sizeof digits, kilometres, std::chars_format::fixed, decimals).ptr;
        return L"Ст. Лужки [ещё " + std::wstring(static_cast<const char*>(digits), end) + L" км]";
    };
    // A fixed seed makes the engine repeat its sequence, so a failure can be reproduced.
    std::mt19937_64 random(102);
    for (const double end : {20000.0, 12345.678, 5e12})
    {
        VAprinfo a(1);
        auto station = Range<VAprinfoPntRecord>(0, end);
        station.isThere = 1;
        station.name = L"Лужки";
        a.pntList.Add(station);
        std::vector<double> places;
        // Adding 0.25 is exact in binary, so the steps land on true halves: 19875 in the 20000 m
        // station leaves exactly 0.125 km.
        for (double x = 0; x < 20000 && x < end; x += 0.25)
            places.push_back(x);
        std::uniform_real_distribution<double> place(0, end);
        for (int i = 0; i < 20000; ++i)
            places.push_back(place(random));
        for (const double x : places)
        {
            const std::wstring text = a.GetStationText(x, 1, VDistanceText::Show);
            // FAIL leaves the test at the first mismatch, so a broken rule gives one report and
            // not tens of thousands.
            if (text != expected(std::fabs(end - x) / 1000))
                FAIL() << "at " << x << " of a station ending at " << end;
        }
    }
}

// Stations А (0-1000 m), stage А - Б, Б (3000-4000 m), stage Б - В, В (6000-7000 m).
TEST(AprinfoLookups, StationRangeTextNamesTheStationsOfARideRange)
{
    VAprinfo a(1);
    a.absCoordEnd = 7000;
    const auto add = [&](double from, double to, bool station, const wchar_t* name) {
        auto point = Range<VAprinfoPntRecord>(from, to);
        // The flag separates stations from stages, whose names must not appear in a range text.
        point.isThere = station ? 1 : 0;
        point.name = name;
        a.pntList.Add(point);
    };
    // With no points at all the text is one space, not an empty string.
    EXPECT_EQ(a.GetStationRangeText(100, 200), L" ");
    add(0, 1000, true, L"А");
    // The single station serves as both ends, and its name is written once, without a dash.
    EXPECT_EQ(a.GetStationRangeText(100, 6500), L"А");
    add(1000, 3000, false, L"А - Б");
    add(3000, 4000, true, L"Б");
    add(4000, 6000, false, L"Б - В");
    add(6000, 7000, true, L"В");
    struct Case
    {
        double a;
        double b;
        std::wstring text;
    };
    // Argument order gives the direction, and a place on a stage is widened outwards. 5000 lies on
    // Б - В and means В both as the end of a ride from 2000 and as the start of one towards it.
    for (const Case& c : std::vector<Case>{{500, 6500, L"А - В"},
                                           // starts on a stage: the station before it, ends on one: the one after
                                           {2000, 5000, L"А - В"},
                                           {3500, 5000, L"Б - В"},
                                           // decreasing: the station after the stage, ends at the one before
                                           {5000, 2000, L"В - А"},
                                           {5000, 3500, L"В - Б"},
                                           {6500, 500, L"В - А"},
                                           // outside the points: the last one at or beyond the end, else the first
                                           {-100, 9000, L"А - В"},
                                           {9000, -100, L"В - А"}})
    {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(a.GetStationRangeText(c.a, c.b), c.text);
    }
}

TEST(AprinfoLookups, RangeQueries)
{
    VAprinfo a(1);
    a.absCoordBase = 0;
    a.absCoordEnd = 1000;
    a.wayCatList.Add(Index(0, 100, 3));
    a.wayCatList.Add(Index(100, 200, 2));
    a.wayCatList.Add(Index(200, 300, 1));
    // Records 3 and 2 both overlap the range and the answer is 2; a range without records gives 7.
    EXPECT_EQ(a.GetWayCategory(50, 200), 2); // the third only touches the range
    EXPECT_EQ(a.GetWayCategory(400, 500), 7);

    // Value 2 is a zone around a bridge, 1 the bridge itself and 0 neither, so the zero record is
    // left out of both queries.
    a.bridgeList.Add(Index(0, 100, 2));
    a.bridgeList.Add(Index(100, 200, 1));
    a.bridgeList.Add(Index(200, 300, 0));
    EXPECT_EQ(a.GetAllBridges(VStructureZones::Without).size(), 1u);
    EXPECT_EQ(a.GetAllBridges(VStructureZones::With).size(), 2u);

    // The window is 995 to 1005 with the upper border open, so a joint at 1005 is missed and one
    // at 995 is found. A miss gives a default VWayCoord.
    VAprinfoBasicLabel joint;
    joint.coord = 1005;
    a.insJointList.Add(joint);
    EXPECT_FALSE(a.HasInsulatedJointNear(1000, 5)); // x + d is the open end
    EXPECT_EQ(a.GetInsulatedJointNear(1000, 5), VWayCoord());
    joint.coord = 995;
    // Inserting at the front keeps the coordinates ascending, 995 before 1005.
    a.insJointList.GetRecords().insert(a.insJointList.GetRecords().begin(), joint);
    EXPECT_TRUE(a.HasInsulatedJointNear(1000, 5));
    EXPECT_EQ(a.GetInsulatedJointNear(1000, 5).m, 995);
    // The list holds two joints, but 1005 lies beyond absCoordEnd, which is 1000.
    EXPECT_EQ(a.GetAllInsulatedJoints().size(), 1u);

    // The loaded range includes its end, 1000: an interval with a closed begin there meets it, and
    // one with an open begin does not. The last interval is open at 0 and so misses the start.
    EXPECT_TRUE(a.IntersectsLoadedRange(zel::interval<double>(1000, 2000, true, true)));
    EXPECT_FALSE(a.IntersectsLoadedRange(zel::interval<double>(1000, 2000, false, true)));
    EXPECT_FALSE(a.IntersectsLoadedRange(zel::interval<double>(-10, 0, true, false)));
}

TEST(AprinfoLookups, StructureRefillTakesAllOrTheNonZeroRecords)
{
    VAprinfo a(1);
    // Both lists get the same records, so the differing results below come from the query ranges.
    for (VAprinfoParameter<VAprinfoIndexRecord>* list : {&a.bridgeList, &a.tonnelList})
    {
        list->Add(Index(0, 100, 2));
        list->Add(Index(100, 200, 0));
        list->Add(Index(200, 300, 1));
        list->Add(Index(300, 400, 3));
    }
    const auto values = [](const std::vector<VAprinfoIndexRecord>& records)
    {
        std::vector<std::int32_t> result;
        for (const VAprinfoIndexRecord& record : records)
            result.push_back(record.value);
        return result;
    };
    // 50 to 350 cuts through the first and last records, and they still count. For 100 to 300
    // these two merely touch the limits and drop out. Leaving out zeros keeps the order of the
    // rest.
    EXPECT_EQ(values(a.GetBridges(50, 350, VStructureValues::All)), (std::vector<std::int32_t>{2, 0, 1, 3}));
    EXPECT_EQ(values(a.GetBridges(50, 350, VStructureValues::NonZero)), (std::vector<std::int32_t>{2, 1, 3}));
    EXPECT_EQ(values(a.GetTunnels(100, 300, VStructureValues::All)), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(values(a.GetTunnels(100, 300, VStructureValues::NonZero)), (std::vector<std::int32_t>{1}));
}

TEST(AprinfoLookups, TextsOfTheWay)
{
    VAprinfo a(1);
    // The dash and brackets are written even when the parts are empty.
    EXPECT_EQ(a.GetDirectionText(), L"- ()");
    a.dirCode = L"10101";
    a.wayName = L"1";
    a.dirName = L"Москва - Тверь";
    EXPECT_EQ(a.GetDirectionText(), L"10101-1 (Москва - Тверь)");

    EXPECT_EQ(a.GetEkasuiVersion(), L"");
    a.ekasuiWayCode[L"17"] = L"ABC";
    EXPECT_EQ(a.GetEkasuiCode(L"17"), L"ABC");
    EXPECT_EQ(a.GetEkasuiCode(L"18"), L"");
    // Versions compare as numbers: 10 is the newest, and 2.10 is newer than 2.9.
    a.pchList.Add(Pch(0, 1, L"1", L"2.1"));
    // The newest version stands between two older ones, so picking the first or last record would
    // fail. Compared as text, 2.9 would beat both 2.10 and 10.
    a.pchList.Add(Pch(1, 2, L"1", L"2.10"));
    a.pchList.Add(Pch(2, 3, L"1", L"2.9"));
    EXPECT_EQ(a.GetEkasuiVersion(), L"2.10");
    a.pchList.Add(Pch(3, 4, L"1", L"10"));
    EXPECT_EQ(a.GetEkasuiVersion(), L"10");
}
