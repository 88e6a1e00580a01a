/*
 * Checks what LoadDirectionWay puts into a VAprinfo when it reads one railway way from the
 * database behind db. The usual path is that a test adds its own rows with Exec, calls Load,
 * deletes the rows again and only then compares the filled lists with literal coordinates. An
 * ASSERT leaves the test at once, so the cleanup has to stand before it. The literals rest on a
 * way that runs from 1001 to 12599 and whose kilometre 5 is 1099 m long, so the following
 * kilometres begin at 6100, 7100 and so on. Two tests go below Load and call the query helper or
 * the kilometre loader directly.
 */
#include "AprinfoDbFixture.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoDbLoader.h"
#include "calclib/aprinfo/VAprinfoObjectLoaders.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
// The date lies inside the periods that the tests add, such as those opened on 2020-01-01 and the
// test runs from 2024-01-01 to 2024-06-01. Moving it out of them would change the expected lists.
const VDateTime RIDE_DATE(2024, 3, 1);
// The ride covers only a part of the way, which runs from km 1 m 1 to km 12 m 500. It serves to
// find the way; the expected lists still reach from 1001 to 12599, beyond both ends of the ride.
const VWaySection RIDE(VWayCoord(2, 0), VWayCoord(11, 0));

// Flattening a list lets one EXPECT_EQ check the number of records, their order, borders and
// values together. The value is stored as a 32-bit integer, so this suits only records with an
// integral member called value.
template <class R> std::vector<std::tuple<double, double, std::int32_t>> Values(const VAprinfoParameter<R>& list)
{
    std::vector<std::tuple<double, double, std::int32_t>> values;
    for (const R& record : list.GetRecords())
        values.emplace_back(record.base, record.end, record.value);
    return values;
}

// For records that carry no plain value, such as speeds and test runs: their borders are compared
// as a whole and their contents one by one afterwards.
template <class R> std::vector<std::pair<double, double>> Ranges(const VAprinfoParameter<R>& list)
{
    std::vector<std::pair<double, double>> ranges;
    for (const R& record : list.GetRecords())
        ranges.emplace_back(record.base, record.end);
    return ranges;
}

// Loaded lists may hold absent records that fill the gaps between stored objects; IsThere
// separates the two. The pointers refer to the list's own records, so the VAprinfo must stay alive
// and must not be loaded again while they are used.
template <class R> std::vector<const R*> Present(const VAprinfoParameter<R>& list)
{
    std::vector<const R*> present;
    for (const R& record : list.GetRecords())
        if (record.IsThere())
            present.push_back(&record);
    return present;
}
} // namespace

class AprinfoMainWay : public AprinfoDb
{
protected:
    // Fixes the direction code and the date, so that a test varies only the way and the ride. A
    // true result does not mean a load without errors: a station code that is not a number gives
    // true with aprinfo.error set.
    bool Load(VAprinfo& aprinfo, const std::wstring& way = L"1", const VWaySection& ride = RIDE)
    {
        return aprinfo.LoadDirectionWay(db, L"12345", way, ride, RIDE_DATE);
    }
};

TEST_F(AprinfoMainWay, LoadsTheHeaderAndTheKilometres)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo)) << WStringToString(aprinfo.message);
    EXPECT_TRUE(aprinfo.isLoaded);
    EXPECT_FALSE(aprinfo.error) << WStringToString(aprinfo.message);
    EXPECT_EQ(aprinfo.message, L"");
    // The mode text depends on a detection option, so the expectation is derived from the option's
    // present state instead of assuming one.
    const bool instruction436 = VDetectOptions::Instance().IsInstruction436();
    EXPECT_EQ(aprinfo.mode, instruction436 ? L"База данных ВЕЛТА (ЦДИ-436/р)" : L"База данных ВЕЛТА");
    EXPECT_EQ(aprinfo.dirCode, L"12345");
    EXPECT_EQ(aprinfo.dirName, L"Москва - Петушки");
    EXPECT_EQ(aprinfo.wayName, L"1");
    EXPECT_EQ(aprinfo.dirType, 0);
    EXPECT_EQ(aprinfo.section, VWaySection(VWayCoord(1, 1), VWayCoord(12, 500)));
    EXPECT_EQ(aprinfo.defaultKmLength, 1000);
    EXPECT_EQ(aprinfo.ekasuiWayCode, (std::map<std::wstring, std::wstring>{{L"17", L"900001"}}));
    // Every change of the passport records its time, so the last one is at least the one the test made.
    EXPECT_GE(aprinfo.dateComp.ToTimeT(), VDateTime(2023, 5, 6, 7, 8, 9).ToTimeT());
    // A successful load must also close the transaction it worked in; the tests of failing loads
    // check the same count.
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);

    // Twelve kilometres without gaps put kilometre n at index n - 1, so kms[4] below is kilometre
    // 5.
    ASSERT_EQ(aprinfo.kmList.GetCount(), 12u);
    const auto& kms = aprinfo.kmList.GetRecords();
    EXPECT_EQ(kms.front().km, 1);
    EXPECT_DOUBLE_EQ(kms.front().base, 1001);
    EXPECT_FLOAT_EQ(kms[4].len, 1099);
    // Kilometre 5 begins at 5001 and is 1099 m long, which puts kilometre 6 at 5001 + 1099 = 6100.
    // The later expected coordinates carry this shift.
    EXPECT_DOUBLE_EQ(kms[5].base, 6100);
    EXPECT_EQ(kms.back().km, 12);
    EXPECT_FLOAT_EQ(kms.back().len, 500);
    EXPECT_DOUBLE_EQ(aprinfo.absCoordBase, 1001);
    // Metre m of a kilometre lies at the kilometre's base plus m - 1. Kilometre 12 begins at
    // 12100, so its metre 500 is 12100 + 500 - 1 = 12599.
    EXPECT_DOUBLE_EQ(aprinfo.absCoordEnd, 12599);
    EXPECT_FALSE(kms[4].pk.empty());
}

// Kilometre 7 stored twice in the way's period, with a length and as missing: the row written last (the greater id)
// gives the kilometre its length, as in the database's coordinates. The rows are stored in the other order than their
// ids, so that the table's own order does not give the answer.
TEST_F(AprinfoMainWay, OfAKilometreStoredTwiceTheRowWrittenLastCounts)
{
    // The two texts hold the columns len, start_m and end_m of the row with the lower and of the
    // row with the higher id; length is what kilometre 7 must get.
    struct Case
    {
        const char* earlier;
        const char* later;
        float length;
    };
    // The same two rows swap their roles, so a loader that prefers the longer, the shorter or the
    // first row found fails in one of the two cases.
    const Case cases[] = {{"0, null, null", "1200, 1, 1201", 1200}, {"1200, 1, 1201", "0, null, null", 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.later);
        const std::string insert =
            "insert into tpl_nst_km (id, tpl_nst_km_period_id, km, len, start_m, end_m) values (";
        Exec(insert + "9002, 1, 7, " + test.later + ")");
        Exec(insert + "9001, 1, 7, " + test.earlier + ")");
        VAprinfo aprinfo;
        // The checks in this loop are EXPECTs, because an ASSERT would leave the test before the
        // delete and the two rows would remain for later loads.
        EXPECT_TRUE(Load(aprinfo)) << WStringToString(aprinfo.message);
        const auto& kms = aprinfo.kmList.GetRecords();
        const auto km =
            std::find_if(kms.begin(), kms.end(), [](const VAprinfoKmRecord& record) { return record.km == 7; });
        EXPECT_NE(km, kms.end());
        // EXPECT_NE lets the test go on after a failure, so the iterator is tested again before it
        // is dereferenced.
        if (km != kms.end())
            EXPECT_FLOAT_EQ(km->len, test.length);
        Exec("delete from tpl_nst_km where id in (9001, 9002)");
    }
}

// Kilometres of metres and no length, as a GORS package's KM.00.xml stores them, take the length 0, and the load
// tells them in one line whatever their number, each load once; a length that disagrees with its metres is told at its
// row.
TEST_F(AprinfoMainWay, KilometresWithoutALengthAreToldOnceALoad)
{
    const std::string insert = "insert into tpl_nst_km (id, tpl_nst_km_period_id, km, len, start_m, end_m) values (";
    // The metres 1 to 1001 would make 1000 m, yet the missing length counts as 0. The ids are 9000
    // plus the kilometre, which the delete by range at the end relies on.
    for (int km = 6; km <= 9; ++km)
        Exec(insert + std::to_string(9000 + km) + ", 1, " + std::to_string(km) + ", null, 1, 1001)");
    // The metres give 1101 - 1 = 1100 while the length says 900. The length is kept and the
    // disagreement goes to the error log, apart from the warning about missing lengths.
    Exec(insert + "9010, 1, 10, 900, 1, 1101)");
    // The second load shows that the count starts anew: both must report 4 kilometres, not 4 and
    // then 8 or nothing. The log capture is created inside the loop so that each load is judged by
    // its own lines.
    for (int load = 0; load < 2; ++load)
    {
        SCOPED_TRACE(load);
        VLogCapture log;
        VAprinfo aprinfo;
        EXPECT_TRUE(Load(aprinfo)) << WStringToString(aprinfo.message);
        std::vector<std::pair<std::int32_t, float>> lengths;
        for (const VAprinfoKmRecord& record : aprinfo.kmList.GetRecords())
            if (record.km >= 6 && record.km <= 10)
                lengths.emplace_back(record.km, record.len);
        EXPECT_EQ(lengths, (std::vector<std::pair<std::int32_t, float>>{{6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 900}}));
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{"км 10; start 1; end 1101; len 900"});
        EXPECT_EQ(log.Texts(LogLevelWarn),
                  std::vector<std::string>{"Нестандартные километры без длины, взята длина 0: 4 (первый км 6)"});
    }
    Exec("delete from tpl_nst_km where id between 9006 and 9010");
}

// Reads one load from several sides: the administrative lists, the speeds, the stations and the
// gauge norms. The checks share one VAprinfo, so the count assertions come first to keep GetItem
// and the indexes within range.
TEST_F(AprinfoMainWay, LoadsTheAdministrativeListsSpeedsAndStations)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo)) << WStringToString(aprinfo.message);
    ASSERT_EQ(aprinfo.pchList.GetCount(), 1u);
    const VAprinfoDistRecord& pch = aprinfo.pchList.GetItem(0);
    EXPECT_EQ(std::make_pair(pch.base, pch.end), std::make_pair(1001.0, 12599.0));
    EXPECT_EQ(pch.pchCode, L"21");
    EXPECT_EQ(pch.nodCode, 3);
    EXPECT_EQ(pch.roadCode, 17);
    EXPECT_EQ(pch.pchName, L"Орехово-Зуевская");
    EXPECT_EQ(pch.distType, L"ПЧ");
    EXPECT_EQ(pch.roadName, L"Московская");
    // The road has versions "9" and "10": versions compare as numbers, not as texts.
    EXPECT_EQ(pch.ekasuiVer, L"10");

    ASSERT_EQ(aprinfo.divisionList.GetCount(), 1u);
    const VAprinfoDivisionRecord& division = aprinfo.divisionList.GetItem(0);
    EXPECT_EQ(division.pdbCode, L"7");
    EXPECT_EQ(division.pdbFio, L"Кузнецов К.К.");
    EXPECT_EQ(division.pdCode, L"5");
    EXPECT_EQ(division.pchuCode, L"2");
    EXPECT_EQ(division.pchCode, L"21");
    EXPECT_EQ(division.pchFio, L"Иванов И.И.");

    // The procedure gives the speeds in absolute coordinates of the same kilometres.
    EXPECT_EQ(Ranges(aprinfo.speedList),
              (std::vector<std::pair<double, double>>{{1000, 4000}, {4000, 6099}, {6099, 12599}}));
    EXPECT_EQ(aprinfo.speedList.GetItem(1).spd.GetSpeed(PassengerCategory), VSpeed(60));
    EXPECT_EQ(aprinfo.speedList.GetItem(2).spd.GetSpeed(FreightCategory), VSpeed(80));
    EXPECT_EQ(aprinfo.speedStatus, 1);

    const auto restrictions = Present(aprinfo.speedTmpList);
    std::vector<const VAprinfoTempSpeedRecord*> restricted;
    // The list covers the whole way, and the stretches without a restriction hold an empty speed.
    // Selecting by IsEmpty leaves the one real restriction.
    for (const auto& record : aprinfo.speedTmpList.GetRecords())
        if (!record.spd.IsEmpty())
            restricted.push_back(&record);
    ASSERT_EQ(restricted.size(), 1u);
    EXPECT_DOUBLE_EQ(restricted[0]->base, 10100);
    EXPECT_DOUBLE_EQ(restricted[0]->end, 10699);
    EXPECT_EQ(restricted[0]->spd.GetSpeed(PassengerCategory), VSpeed(25));
    // Speed 0 is a value of its own and differs from no speed at all: freight has 0 here, while
    // the empty freight category has none.
    EXPECT_EQ(restricted[0]->spd.GetSpeed(FreightCategory), VSpeed(0));
    EXPECT_FALSE(restricted[0]->spd.HasSpeed(EmptyFreightCategory));
    EXPECT_EQ(restricted[0]->reason_full, L"Ремонт пути");
    EXPECT_EQ(restricted[0]->reason_short, L"РП");
    // Although the restriction covers only 10100 to 10699, the list as a whole must reach from one
    // end of the way to the other.
    EXPECT_DOUBLE_EQ(aprinfo.speedTmpList.GetRecords().front().base, 1001);
    EXPECT_DOUBLE_EQ(aprinfo.speedTmpList.GetRecords().back().end, 12599);

    // One station gives three records: the stretch before it, the station and the stretch after
    // it. A stretch is named after its two neighbours, with question marks where no station is
    // known on that side.
    ASSERT_EQ(aprinfo.pntList.GetCount(), 3u);
    const auto& points = aprinfo.pntList.GetRecords();
    EXPECT_EQ(points[0].name, L"???? - Купавна");
    EXPECT_EQ(points[0].nameReverse, L"Купавна - ????");
    // The stretches between stations count as absent records, so IsThere tells a station from a
    // stretch.
    EXPECT_FALSE(points[0].IsThere());
    EXPECT_TRUE(points[1].IsThere());
    EXPECT_EQ(points[1].code, 230000);
    EXPECT_EQ(std::make_tuple(points[1].base, points[1].end, points[1].axis), std::make_tuple(7100.0, 8100.0, 7599.0));
    EXPECT_EQ(points[2].name, L"Купавна - ????");
    EXPECT_DOUBLE_EQ(points[2].end, 12599);

    // The sections are kept by type number. Reading them with at() makes a missing type fail the
    // test instead of creating an empty entry.
    ASSERT_EQ(aprinfo.checkSections.at(1).GetCount(), 1u);
    EXPECT_FLOAT_EQ(aprinfo.checkSections.at(1).GetItem(0).mo, 1521.5f);
    EXPECT_FLOAT_EQ(aprinfo.checkSections.at(1).GetItem(0).sko, 1.5f);
    ASSERT_EQ(aprinfo.checkSections.at(0).GetCount(), 1u);
    EXPECT_FLOAT_EQ(aprinfo.checkSections.at(0).GetItem(0).sko, 0);
    // A type without rows only gets the default record of the completion.
    EXPECT_TRUE(aprinfo.checkSections.at(2).IsDefault());

    // The norms leave no gap: each record ends where the next begins, and 1530 applies only to
    // kilometre 3.
    EXPECT_EQ(Values(aprinfo.nwidthStraightList), (std::vector<std::tuple<double, double, std::int32_t>>{
                                                      {1001, 3001, 1520}, {3001, 4001, 1530}, {4001, 12599, 1520}}));
}

// The bridge values show how structures are laid over the way: 1 on the structure, 2 for the 500 m
// beside it and 0 elsewhere. The first bridge ends at 1200, so its zone runs to 1700; the second
// covers 3001 to 3150, so its zones are 2501 to 3001 and 3150 to 3650. The first bridge has no
// leading zone because it already covers the start of the way.
TEST_F(AprinfoMainWay, LoadsStructuresAndTrackComponents)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo)) << WStringToString(aprinfo.message);
    // The bridge that begins before the range is kept over its part inside it.
    EXPECT_EQ(Values(aprinfo.bridgeList), (std::vector<std::tuple<double, double, std::int32_t>>{{1001, 1200, 1},
                                                                                                 {1200, 1700, 2},
                                                                                                 {1700, 2501, 0},
                                                                                                 {2501, 3001, 2},
                                                                                                 {3001, 3150, 1},
                                                                                                 {3150, 3650, 2},
                                                                                                 {3650, 12599, 0}}));
    ASSERT_EQ(aprinfo.switchList.GetCount(), 1u);
    EXPECT_EQ(aprinfo.switchList.GetItem(0).uid, 7u);
    EXPECT_EQ(aprinfo.switchList.GetItem(0).num, L"3");
    EXPECT_DOUBLE_EQ(aprinfo.switchList.GetItem(0).o, 7199);

    // The left and right lists are loaded apart, and each must hold only the object of its own
    // side.
    const auto left = Present(aprinfo.wobLeftList);
    const auto right = Present(aprinfo.wobRightList);
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(left[0]->num, L"Л1");
    EXPECT_EQ(right[0]->num, L"П1");

    ASSERT_EQ(aprinfo.spalaList.GetCount(), 2u);
    // The record keeps the number as read next to the one used for calculation, and the two may
    // differ: here 3 and 2.
    EXPECT_EQ(aprinfo.spalaList.GetItem(0).value_original, 3);
    EXPECT_EQ(aprinfo.spalaList.GetItem(0).value, 2);
    EXPECT_DOUBLE_EQ(aprinfo.spalaList.GetItem(1).end, 12599);

    ASSERT_EQ(aprinfo.crossingList.GetCount(), 1u);
    EXPECT_DOUBLE_EQ(aprinfo.crossingList.GetItem(0).coord, 9209);
    EXPECT_EQ(aprinfo.crossingList.GetItem(0).side, -1);
    EXPECT_DOUBLE_EQ(aprinfo.crossingList.GetItem(0).len, 20);

    const auto repairs = Present(aprinfo.repairList);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(std::make_pair(repairs[0]->base, repairs[0]->end), std::make_pair(8100.0, 9100.0));
    EXPECT_EQ(repairs[0]->type_id, 1);
    EXPECT_EQ(repairs[0]->type_descr, L"Усиленный капитальный ремонт пути");
    // The single repair from 8100 to 9100 lies in the middle of the way, so one absent record
    // before it and one after it make three.
    EXPECT_EQ(aprinfo.repairList.GetCount(), 3u);
}

// The same curve is stored in each source, so only dataSource and the width tell which one was
// read. The automatic choice must end at the same source as the fourth option's expected name.
TEST_F(AprinfoMainWay, PassportCurvesComeFromTheChosenSource)
{
    struct Case
    {
        std::wstring option;
        std::wstring source;
    };
    for (const Case& c : std::vector<Case>{{L"кривые ВЕЛТА", L"кривые ВЕЛТА"},
                                           {L"кривые ДИ", L"кривые ДИ"},
                                           {L"кривые ЕКАСУИ", L"кривые ЕКАСУИ"},
                                           {L"автоматический выбор", L"кривые ЕКАСУИ"}})
    {
        SCOPED_TRACE(WStringToString(c.option));
        // The option has to be set before Load, because the passport is taken from the chosen
        // source during the load.
        UsePassport(c.option);
        VAprinfo aprinfo;
        ASSERT_TRUE(Load(aprinfo)) << WStringToString(aprinfo.message);
        EXPECT_EQ(aprinfo.crvPassport.dataSource, c.source);
        const auto curves = Present(aprinfo.crvPassport.curvePlanList);
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_NEAR(curves[0]->base, 10199, 1e-6);
        EXPECT_NEAR(curves[0]->end, 10699, 1e-6);
        EXPECT_EQ(curves[0]->orientation, 1);
        ASSERT_EQ(curves[0]->radius.size(), 1u);
        EXPECT_NEAR(curves[0]->radius[0].radius, 500, 1e-3);
        // The width is what differs between the sources: 1520 in this one and 1530 in the others.
        // It proves that the rows themselves, and not only the source name, follow the option.
        EXPECT_NEAR(curves[0]->radius[0].width, c.option == L"кривые ДИ" ? 1520 : 1530, 1e-3);
        // A curve of one radius has four labels. The second lies 100 m after the beginning, 10199
        // + 100 = 10299.
        ASSERT_EQ(curves[0]->label.size(), 4u);
        EXPECT_NEAR(curves[0]->label[1].coord, 10299, 1e-6);
        EXPECT_NEAR(curves[0]->label[1].value, 100, 1e-3);
        EXPECT_EQ(Present(aprinfo.crvPassport.curveLevelList).size(), 1u);
    }
    // With the passport switched off the load still succeeds and reports the option itself as its
    // source.
    UsePassport(L"нет");
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo));
    EXPECT_EQ(aprinfo.crvPassport.dataSource, L"нет");
}

// A missing connection is told by the message and the false result while error stays false, unlike
// an unknown way, which sets error. Callers that look only at error would not notice it.
TEST_F(AprinfoMainWay, WithoutAConnectionNothingIsLoaded)
{
    VIBDatabase unconnected;
    VAprinfo aprinfo;
    EXPECT_FALSE(aprinfo.LoadDirectionWay(unconnected, L"12345", L"1", RIDE, RIDE_DATE));
    EXPECT_EQ(aprinfo.message, L"Отсутствует соединение с БД");
    EXPECT_FALSE(aprinfo.error);
    EXPECT_FALSE(aprinfo.isLoaded);
    EXPECT_EQ(aprinfo.kmList.GetCount(), 0u);
}

TEST_F(AprinfoMainWay, AnUnknownOrOnlyTouchingWayIsNotFoundAndLeavesNoTransaction)
{
    // The name only labels a failure; way and ride are what the load receives. In the touching
    // case the ride begins exactly where the way ends, at km 12 m 500, so they share a point but
    // no length.
    struct Case
    {
        const char* name;
        std::wstring way;
        VWaySection ride;
    };
    for (const Case& c : std::vector<Case>{{"unknown code", L"9", RIDE},
                                           // Codes come from outside: they are parameters, never SQL text.
                                           {"quoted code", L"1' or '1'='1", RIDE},
                                           {"touching only", L"1", VWaySection(VWayCoord(12, 500), VWayCoord(13, 0))}})
    {
        SCOPED_TRACE(c.name);
        VAprinfo aprinfo;
        EXPECT_FALSE(Load(aprinfo, c.way, c.ride));
        EXPECT_EQ(aprinfo.message, L"Направление/путь отсутствуют в базе");
        EXPECT_TRUE(aprinfo.error);
        EXPECT_FALSE(aprinfo.isLoaded);
        // The way is looked up in the database, so even this early return must leave no
        // transaction open.
        EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    }
}

// Swapping start and end gives km 11 to km 2. The search must order the two ends itself, or the
// overlap with the way would come out empty.
TEST_F(AprinfoMainWay, ASectionGivenEndFirstFindsTheSameWay)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo, L"1", VWaySection(RIDE.end, RIDE.start)));
    EXPECT_EQ(aprinfo.wayName, L"1");
}

// A second load into the same object must replace the lists, not append to them: the three station
// records stay three and do not become six.
TEST_F(AprinfoMainWay, ReloadingGivesTheSameListsOnce)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo));
    const std::size_t kms = aprinfo.kmList.GetCount();
    const std::size_t bridges = aprinfo.bridgeList.GetCount();
    ASSERT_TRUE(Load(aprinfo));
    EXPECT_EQ(aprinfo.kmList.GetCount(), kms);
    EXPECT_EQ(aprinfo.bridgeList.GetCount(), bridges);
    EXPECT_EQ(aprinfo.pntList.GetCount(), 3u);
}

// The two reference rides overlap in one tag, and each object must come from the newest ride that
// saw it. The tag is expected at 1510 from ride 902 instead of 1500 from ride 901, while the
// kilometre post at 3000.5 is taken from the older ride, the only reference ride that has it. The
// doubled quote in the first insert stores the name old'ride.gps, so a quote in a file name passes
// through the load as well.
TEST_F(AprinfoMainWay, WayMarkersComeFromTheNewestReferenceRideAndFromThePassport)
{
    // Two reference rides and one ordinary ride of the way; the RFID tag 0x1F was seen by both reference rides.
    Exec("insert into msr_trail (id, adm_way_id, filename, date_trail, reference_file) values "
         "(901, 1, 'old''ride.gps', '2023-01-01 10:00:00', 1)");
    Exec("insert into msr_trail (id, adm_way_id, filename, date_trail, reference_file) values "
         "(902, 1, 'new.gps', '2024-02-01 10:00:00', 1)");
    Exec("insert into msr_trail (id, adm_way_id, filename, date_trail, reference_file) values "
         "(903, 1, 'plain.gps', '2024-02-02 10:00:00', 0)");
    Exec("insert into msr_way_marker (msr_trail_id, enu_marker_type_id, abscoord, latitude, longitude, ident_object) "
         "values (901, 1, 3000.5, 0, 0, '4')");
    // The tag 0x1F is written as decimal 31 and given to both rides at different coordinates, so
    // the result shows which ride was used.
    Exec("insert into msr_way_marker (msr_trail_id, enu_marker_type_id, abscoord, latitude, longitude, ident_object) "
         "values (901, 5, 1500, 0, 0, '31')");
    Exec("insert into msr_way_marker (msr_trail_id, enu_marker_type_id, abscoord, latitude, longitude, ident_object) "
         "values (902, 5, 1510, 0, 0, '31')");
    // This marker belongs to the ordinary ride, the latest of all by date. If rides were chosen by
    // date alone it would appear at 2000 as a third marker.
    Exec("insert into msr_way_marker (msr_trail_id, enu_marker_type_id, abscoord, latitude, longitude, ident_object) "
         "values (903, 1, 2000, 0, 0, '3')");
    VDetectOptions::Instance().GetVar(L"COORDINATES_CORRECTION_RFID").SetValue(L"Да");

    VAprinfo aprinfo;
    const bool loaded = Load(aprinfo);
    Exec("delete from msr_trail where id in (901, 902, 903)");
    ASSERT_TRUE(loaded) << WStringToString(aprinfo.message);

    const auto& measured = aprinfo.markers.GetMarkers();
    ASSERT_TRUE(aprinfo.markers.IsLoaded());
    ASSERT_EQ(measured.size(), 2u);
    // The markers come in order of coordinate, not of ride: 1510 before 3000.5.
    EXPECT_EQ(measured[0].type, 5);
    EXPECT_DOUBLE_EQ(measured[0].abscoord, 1510); // the newer ride's
    EXPECT_EQ(measured[0].timestamp.ToTimeT(), VDateTime(2024, 2, 1, 10, 0, 0).ToTimeT());
    EXPECT_EQ(measured[1].type, 1);
    EXPECT_EQ(measured[1].id, 4);
    EXPECT_EQ(measured[1].source, L"факт");
    EXPECT_EQ(measured[1].index, -1);

    const auto& passport = aprinfo.markers_passport.GetMarkers();
    ASSERT_TRUE(aprinfo.markers_passport.IsLoaded());
    std::size_t posts = 0;
    for (const VWayMarker& marker : passport)
    {
        EXPECT_EQ(marker.source, L"паспорт");
        posts += marker.type == 1 ? 1 : 0;
    }
    // The passport gives one kilometre post for each loaded kilometre; markers of other types may
    // stand between them.
    EXPECT_EQ(posts, aprinfo.kmList.GetCount());
    for (std::size_t i = 1; i < passport.size(); ++i)
        EXPECT_LE(passport[i - 1].abscoord, passport[i].abscoord);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
}

TEST_F(AprinfoMainWay, RangeListsTakeTheirColumnsAndFillTheRestOfTheWay)
{
    // A rail section over km 3 and one that only touches the end of the way; a traffic section over km 2.
    Exec("insert into enu_rails_type (id, name, s_name, type_of_rail, rail_head) "
         "values (901, 'Р50', 'Р50', 'р50', 70)");
    Exec("insert into apr_rails_sections_period (id, adm_way_id, start_date) values (901, 1, '2020-01-01')");
    // Kilometre 3 lies in the middle of the way, so the default rail type must fill both sides of
    // it: 1001 to 3001 and 4001 to 12599.
    Exec("insert into apr_rails_sections (apr_rails_sections_period_id, start_km, start_m, end_km, end_m, "
         "enu_rails_type_id) values (901, 3, 0, 4, 0, 901)");
    // This section starts at the way's last metre and has no length inside it. It must leave no
    // record, or the list would have four instead of three.
    Exec("insert into apr_rails_sections (apr_rails_sections_period_id, start_km, start_m, end_km, end_m, "
         "enu_rails_type_id) values (901, 12, 500, 12, 600, 901)");
    Exec("insert into apr_traffic_period (id, adm_way_id, start_date) values (901, 1, '2020-01-01')");
    Exec("insert into apr_traffic (apr_traffic_period_id, start_km, start_m, end_km, end_m, traffic) "
         "values (901, 2, 0, 3, 0, 12.5)");

    VAprinfo aprinfo;
    const bool loaded = Load(aprinfo);
    Exec("delete from apr_rails_sections_period where id = 901");
    Exec("delete from apr_traffic_period where id = 901");
    Exec("delete from enu_rails_type where id = 901");
    ASSERT_TRUE(loaded) << WStringToString(aprinfo.message);

    EXPECT_EQ(Values(aprinfo.railsType), (std::vector<std::tuple<double, double, std::int32_t>>{
                                             {1001, 3001, 2}, {3001, 4001, 901}, {4001, 12599, 2}}));
    const auto& rails = aprinfo.railsType.GetRecords();
    ASSERT_EQ(rails.size(), 3u);
    EXPECT_EQ(std::make_pair(rails[1].descr, rails[1].head), std::make_pair(std::wstring(L"р50"), 70));
    EXPECT_EQ(std::make_pair(rails[2].descr, rails[2].head), std::make_pair(std::wstring(L"р65"), 75));

    // Traffic is a fractional number in a member of its own, so the integer tuples of Values do
    // not fit; 12.5 would lose its half.
    std::vector<std::tuple<double, double, double>> traffic;
    for (const VAprinfoTrafficRecord& record : aprinfo.trafficList.GetRecords())
        traffic.emplace_back(record.base, record.end, record.traffic);
    EXPECT_EQ(traffic,
              (std::vector<std::tuple<double, double, double>>{{1001, 2001, 0}, {2001, 3001, 12.5}, {3001, 12599, 0}}));
}

TEST_F(AprinfoMainWay, TestRunsAndSubgradeDeformationsLieBetweenAbsentRecords)
{
    Exec("insert into apr_testrun (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_machine_type_id, speed1) values (901, 1, 3, 0, 4, 0, '2024-01-01', '2024-06-01', 2, 40)");
    // A stored speed of -1 means that none is given: the run is kept, but its speed must come out
    // empty.
    Exec("insert into apr_testrun (id, adm_way_id, start_km, start_m, end_km, end_m, start_date, end_date, "
         "enu_machine_type_id, speed1) values (902, 1, 8, 0, 9, 0, '2024-01-01', '2024-06-01', 1, -1)");
    Exec("insert into apr_deform_subgrade_period (id, adm_way_id, start_date) values (901, 1, '2020-01-01')");
    Exec("insert into apr_deform_subgrade (apr_deform_subgrade_period_id, start_km, start_m, end_km, end_m, comment) "
         "values (901, 6, 0, 7, 0, 'пучина')");

    VAprinfo aprinfo;
    const bool loaded = Load(aprinfo);
    Exec("delete from apr_testrun where id in (901, 902)");
    Exec("delete from apr_deform_subgrade_period where id = 901");
    ASSERT_TRUE(loaded) << WStringToString(aprinfo.message);

    // Two runs that do not touch give five records: absent, run, absent, run, absent. The first
    // run covers kilometre 3 and the second kilometre 8.
    EXPECT_EQ(Ranges(aprinfo.testrunList), (std::vector<std::pair<double, double>>{
                                               {1001, 3001}, {3001, 4001}, {4001, 8100}, {8100, 9100}, {9100, 12599}}));
    const auto runs = Present(aprinfo.testrunList);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->machine, 2);
    EXPECT_EQ(runs[0]->spd.GetSpeed(PassengerCategory), VSpeed(40));
    // The one stored speed applies to the other train categories too, so it is checked for two of
    // them.
    EXPECT_EQ(runs[0]->spd.GetSpeed(EmptyFreightCategory), VSpeed(40));
    EXPECT_EQ(runs[0]->date_end.ToTimeT(), VDateTime(2024, 6, 1).ToTimeT());
    EXPECT_EQ(runs[1]->machine, 1);
    EXPECT_TRUE(runs[1]->spd.IsEmpty());

    EXPECT_EQ(Ranges(aprinfo.subgradeList),
              (std::vector<std::pair<double, double>>{{1001, 6100}, {6100, 7100}, {7100, 12599}}));
    const auto deformations = Present(aprinfo.subgradeList);
    ASSERT_EQ(deformations.size(), 1u);
    EXPECT_EQ(deformations[0]->descr, L"пучина");
}

// A bad station code costs only the code: the load goes on, returns true, sets error and leaves 0
// in the record, and the station keeps its place in the list.
TEST_F(AprinfoMainWay, AStationCodeThatIsNotANumberIsALoadError)
{
    Exec("update adm_station set code = 'АБВ' where id = 1");
    VAprinfo aprinfo;
    bool loaded = false;
    // EXPECT_NO_THROW catches an exception and lets the test continue, so the stored code is
    // restored in any case. Starting loaded at false keeps the later check meaningful if the call
    // throws.
    EXPECT_NO_THROW(loaded = Load(aprinfo));
    Exec("update adm_station set code = '230000' where id = 1");
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(aprinfo.error);
    EXPECT_NE(aprinfo.message.find(L"Код станции \"АБВ\" (Купавна) не является числом"), std::wstring::npos)
        << WStringToString(aprinfo.message);
    ASSERT_EQ(aprinfo.pntList.GetCount(), 3u);
    EXPECT_EQ(aprinfo.pntList.GetItem(1).code, 0);
}

// The helper turns a database error into a message and an empty result instead of throwing. The
// transaction belongs to the caller, which is why the test starts it and rolls it back itself.
TEST_F(AprinfoMainWay, AFailedQueryIsReportedAndGivesNoRows)
{
    VAprinfo aprinfo;
    aprinfo.message.clear();
    VIBTransaction transaction;
    db.StartTransaction(transaction);
    const auto rows = RunAprinfoQuery(aprinfo, db, transaction, L"select x from no_such_table");
    db.Rollback(transaction);
    EXPECT_EQ(rows.GetRowCount(), 0u);
    EXPECT_TRUE(aprinfo.error);
    // rfind with position 0 can match only at the start, so the message must begin with the failed
    // query. It was cleared beforehand to make that hold.
    EXPECT_EQ(aprinfo.message.rfind(L"Ошибка БД: select x from no_such_table\n\n", 0), 0u)
        << WStringToString(aprinfo.message);
    EXPECT_EQ(aprinfo.message.back(), L'\n');
}

TEST(AprinfoKilometres, AWayNumberedAgainstTheDirectionOfTravelGetsItsKilometres)
{
    // Without a connection the non-standard kilometre query fails and the default kilometres stay.
    VIBDatabase unconnected;
    VIBTransaction transaction;
    VAprinfo aprinfo;
    // LoadKilometres works from the section and the default length, so both are set by hand here.
    // The start lies at the higher kilometre, which makes the numbers fall along the way.
    aprinfo.section = VWaySection(VWayCoord(12, 250), VWayCoord(10, 300));
    aprinfo.defaultKmLength = 1000;
    aprinfo.message.clear();
    const VAprinfoLoadContext context{aprinfo, unconnected, transaction, 1, L"2024-03-01"};
    aprinfo_load::LoadKilometres(context);
    EXPECT_TRUE(aprinfo.error);
    ASSERT_EQ(aprinfo.kmList.GetCount(), 3u);
    EXPECT_EQ(aprinfo.kmList.GetItem(0).km, 12);
    EXPECT_EQ(aprinfo.kmList.GetItem(2).km, 10);
    // The sign of a length tells the direction of the numbering, while the absolute coordinates
    // still grow from absCoordBase to absCoordEnd.
    EXPECT_FLOAT_EQ(aprinfo.kmList.GetItem(1).len, -1000);
    EXPECT_EQ(aprinfo.GetKmDirection(), -1);
    EXPECT_LT(aprinfo.absCoordBase, aprinfo.absCoordEnd);
    EXPECT_EQ(aprinfo.GetWayCoord(aprinfo.absCoordBase + 100).km, 12);
    // Kilometre 12 is travelled from metre 250 down to 0, kilometre 11 in full and kilometre 10
    // from 1000 down to 300: 250 + 1000 + 700 = 1950 m.
    EXPECT_NEAR(aprinfo.absCoordEnd - aprinfo.absCoordBase, 250 + 1000 + 700, 1e-6);
}

// The added curve runs from km 0 m 900 to km 1 m 300, across the start of the way. It must be kept
// at its full length, in plan and in level, so its base lies below absCoordBase.
TEST_F(AprinfoMainWay, TheFirstCurveMayBeginBeforeTheLoadedRange)
{
    Exec("insert into apr_curve (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, crv_end_km, "
         "crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) values (2, 1, -1, 0, 0, 900, 1, 300, 0, 900, 1, "
         "300)");
    VAprinfo aprinfo;
    const bool loaded = Load(aprinfo);
    Exec("delete from apr_curve where id = 2");
    ASSERT_TRUE(loaded);
    const auto curves = Present(aprinfo.crvPassport.curvePlanList);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_LT(curves[0]->base, aprinfo.absCoordBase);
    EXPECT_EQ(curves[0]->orientation, -1);
    EXPECT_EQ(Present(aprinfo.crvPassport.curveLevelList).size(), 2u);
}

TEST_F(AprinfoMainWay, AFailureReadingARowRollsTheLoadBack)
{
    // A bolt-hole norm that is not a number cannot be read as one.
    Exec("insert into enu_norma_diameter (id, name, norma) values (9, 'неверная', 'abc')");
    Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (1, 1, '2020-01-01')");
    Exec("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m, enu_norma_diameter_id) "
         "values (1, 2, 0, 3, 0, 9)");
    VAprinfo aprinfo;
    // Unlike a bad station code, this failure ends the load with an exception. EXPECT_ANY_THROW
    // absorbs it, so the two deletes below still run, and the message, the flags and the
    // transaction can be checked afterwards.
    EXPECT_ANY_THROW(Load(aprinfo));
    Exec("delete from apr_boltslot_period where id = 1");
    Exec("delete from enu_norma_diameter where id = 9");
    EXPECT_TRUE(aprinfo.error);
    EXPECT_FALSE(aprinfo.isLoaded);
    EXPECT_NE(aprinfo.message.find(L"Ошибка при загрузке априорных данных"), std::wstring::npos);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
}

TEST_F(AprinfoMainWay, ZeroLineRowsCloseTogetherFormOneCompoundCurve)
{
    // A row without exit transition followed 5 m later by another, and a row of radius 0.5 that is no curve.
    Exec("insert into apr_zline_plan (id, apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
         "crv_len_1, crv_len_2, radius, width, wear, enu_side_id) values (101, 1, 11, 100, 11, 300, 50, 0, 600, 1520, "
         "0, -1)");
    Exec("insert into apr_zline_plan (id, apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
         "crv_len_1, crv_len_2, radius, width, wear, enu_side_id) values (102, 1, 11, 305, 11, 500, 50, 50, 800, 1520, "
         "0, -1)");
    Exec("insert into apr_zline_plan (id, apr_zline_period_id, crv_start_km, crv_start_m, crv_end_km, crv_end_m, "
         "crv_len_1, crv_len_2, radius, width, wear, enu_side_id) values (103, 1, 11, 700, 11, 800, 10, 10, 0.5, 1520, "
         "0, 1)");
    // The zero-line rows reach the passport through this source, so it is chosen before the load.
    UsePassport(L"кривые ДИ");
    VAprinfo aprinfo;
    const bool loaded = Load(aprinfo);
    Exec("delete from apr_zline_plan where id > 100");
    ASSERT_TRUE(loaded);
    const auto curves = Present(aprinfo.crvPassport.curvePlanList);
    // The first curve is the one already stored at km 10; rows 101 and 102 together make the
    // second, and row 103 adds none.
    ASSERT_EQ(curves.size(), 2u);
    const VAprinfoPlanCurve& compound = *curves[1];
    // The compound curve takes its id from its first row and spans both: 11100 + 100 - 1 = 11199
    // to 11100 + 500 - 1 = 11599.
    EXPECT_EQ(compound.id, 101);
    EXPECT_EQ(compound.orientation, -1);
    ASSERT_EQ(compound.radius.size(), 2u);
    EXPECT_DOUBLE_EQ(compound.radius[1].radius, 800);
    EXPECT_NEAR(compound.base, 11199, 1e-6);
    EXPECT_NEAR(compound.end, 11599, 1e-6);
    // One radius has four labels and the second radius adds two, which gives six.
    EXPECT_EQ(compound.label.size(), 6u);
}
