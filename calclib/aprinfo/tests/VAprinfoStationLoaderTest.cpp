/*
 * Checks loading a station way from the test database into a container, found by station, park,
 * way and ride file. The fixture fixes the way, so most tests differ only in the file name and in
 * the rows they change beforehand. A load works out the coordinate range, then the kilometres from
 * a reference point and picket lengths, and adds speeds and profile marks. Whatever the outcome,
 * no transaction may stay open, and the container's message tells the reason for a refusal.
 */
#include "AprinfoDbFixture.h"

#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/VAprinfoStationLoader.h"

#include <vector>

class AprinfoStationWay : public AprinfoDb
{
protected:
    // Only the ride file varies, and db comes from the base fixture.
    bool Load(VAprinfo& aprinfo, const std::wstring& file)
    {
        return aprinfo.LoadStationWay(db, L"Купавна", L"230000", L"Парк А", L"3", file);
    }
};

TEST_F(AprinfoStationWay, LoadsTheRangeKilometresSpeedAndProfileMarks)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo, L"ride.s4f")) << WStringToString(aprinfo.message);
    EXPECT_TRUE(aprinfo.isLoaded);
    EXPECT_FALSE(aprinfo.error);
    EXPECT_EQ(aprinfo.message, L"");
    EXPECT_EQ(aprinfo.mode, L"Станционные пути");
    EXPECT_EQ(aprinfo.stName, L"Купавна");
    EXPECT_EQ(aprinfo.stCode, L"230000");
    EXPECT_EQ(aprinfo.parkName, L"Парк А");
    EXPECT_EQ(aprinfo.wayName, L"3");
    EXPECT_EQ(aprinfo.fileName, L"ride.s4f");
    EXPECT_DOUBLE_EQ(aprinfo.absCoordBase, 0);
    EXPECT_DOUBLE_EQ(aprinfo.absCoordEnd, 1000);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);

    // The reference point at 120 is km 5 m 30; km 4 has two pickets of 90 m.
    ASSERT_EQ(aprinfo.kmList.GetCount(), 2u);
    const VAprinfoKmRecord& km4 = aprinfo.kmList.GetItem(0);
    const VAprinfoKmRecord& km5 = aprinfo.kmList.GetItem(1);
    EXPECT_EQ(km4.km, 4);
    // Kilometre 5 begins 30 m before the reference point, at 120 - 30 = 90. Kilometre 4 is 8 * 100
    // + 2 * 90 = 980 m long and ends there, so it begins at 90 - 980 = -890.
    EXPECT_DOUBLE_EQ(km4.base, -890);
    EXPECT_DOUBLE_EQ(km4.end, 90);
    EXPECT_EQ(km4.pk.size(), 10u);
    EXPECT_EQ(km5.km, 5);
    EXPECT_DOUBLE_EQ(km5.base, 90);
    EXPECT_DOUBLE_EQ(km5.end, 1090);
    // The section is named after the kilometres that contain the ends of the range: 0 lies in
    // kilometre 4 and 1000 in kilometre 5.
    EXPECT_EQ(aprinfo.section.start.km, 4);
    EXPECT_EQ(aprinfo.section.end.km, 5);

    ASSERT_EQ(aprinfo.speedList.GetCount(), 1u);
    // The speed of the way is one value that is given to several train categories alike.
    EXPECT_EQ(aprinfo.speedList.GetItem(0).spd.GetSpeed(PassengerCategory), VSpeed(40));
    EXPECT_EQ(aprinfo.speedList.GetItem(0).spd.GetSpeed(EmptyFreightCategory), VSpeed(40));

    ASSERT_EQ(aprinfo.profList.GetCount(), 2u);
    EXPECT_DOUBLE_EQ(aprinfo.profList.GetItem(0).coord, 120);
    EXPECT_FLOAT_EQ(aprinfo.profList.GetItem(0).value, 13.25f);
    EXPECT_DOUBLE_EQ(aprinfo.profList.GetItem(1).coord, 1000);
}

TEST_F(AprinfoStationWay, ATrailRunningBackwardsWithoutMarksIsTurnedRound)
{
    VAprinfo aprinfo;
    ASSERT_TRUE(Load(aprinfo, L"back.s4f")) << WStringToString(aprinfo.message);
    // The range is stored in ascending order even for a ride that ran the other way.
    EXPECT_DOUBLE_EQ(aprinfo.absCoordBase, 100);
    EXPECT_DOUBLE_EQ(aprinfo.absCoordEnd, 500);
    // Without a reference point km 0 ends at the range's start; the numbers fall along the ride.
    ASSERT_EQ(aprinfo.kmList.GetCount(), 2u);
    EXPECT_EQ(aprinfo.kmList.GetItem(0).km, 0);
    EXPECT_DOUBLE_EQ(aprinfo.kmList.GetItem(0).end, 100);
    EXPECT_EQ(aprinfo.kmList.GetItem(1).km, -1);
    EXPECT_DOUBLE_EQ(aprinfo.kmList.GetItem(1).base, 100);
    EXPECT_EQ(aprinfo.profList.GetCount(), 0u);
    // This load succeeded, so a message that is not empty can be a mere warning. The return value
    // has to be used to tell success from failure.
    EXPECT_EQ(aprinfo.message, L"Число меток профиля для станционного пути меньше двух\n");
}

TEST_F(AprinfoStationWay, RefusedRidesLeaveNoTransactionAndTheirReason)
{
    struct Case
    {
        std::wstring file;
        std::wstring message;
        bool error;
    };
    // A ride that is missing or not unique is refused without raising the error flag. The last
    // name contains quotes and must be matched as plain text, giving the same answer as an unknown
    // ride.
    for (const Case& c : std::vector<Case>{{L"twice.s4f", L"Не уникальная запись о поездке", false},
                                           {L"none.s4f", L"Отсутствует информация о поездке", false},
                                           {L"x' or '1'='1", L"Отсутствует информация о поездке", false}})
    {
        SCOPED_TRACE(WStringToString(c.file));
        VAprinfo aprinfo;
        EXPECT_FALSE(Load(aprinfo, c.file));
        EXPECT_EQ(aprinfo.message, c.message);
        EXPECT_EQ(aprinfo.error, c.error);
        EXPECT_FALSE(aprinfo.isLoaded);
        EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
    }
    // Without a connection the load is refused with a message of its own, before any ride is
    // looked up.
    VIBDatabase unconnected;
    VAprinfo aprinfo;
    EXPECT_FALSE(aprinfo.LoadStationWay(unconnected, L"Купавна", L"230000", L"Парк А", L"3", L"ride.s4f"));
    EXPECT_EQ(aprinfo.message, L"Отсутствует соединение с БД");
}

TEST_F(AprinfoStationWay, AKilometreWhosePicketsAllHaveNoLengthEndsTheLoad)
{
    // All ten pickets are needed: any picket without a row would count as 100 m and give the
    // kilometre a length.
    for (int picket = 1; picket <= 10; ++picket)
        Exec("insert into stw_nst_picket (stw_way_id, km, piket, len) values (1, 6, " + std::to_string(picket) +
             ", 0)");
    // Kilometre 5 ends at 1090, so the ride and its last mark are moved to 1500 to make the load
    // reach kilometre 6.
    Exec("update stw_trail set end_abs = 1500 where id = 1");
    Exec("update stw_opmark set abscoord = 1500 where id = 2");
    VAprinfo aprinfo;
    const bool loaded = Load(aprinfo, L"ride.s4f");
    // The rows are put back before the checks, with the outcome kept in loaded, so that the other
    // tests find the data they expect.
    Exec("delete from stw_nst_picket where km = 6");
    Exec("update stw_trail set end_abs = 1000 where id = 1");
    Exec("update stw_opmark set abscoord = 1000 where id = 2");
    EXPECT_FALSE(loaded);
    // Unlike a missing ride, a kilometre of zero length counts as an error, and no kilometres are
    // left in the list, not even the valid ones before it.
    EXPECT_TRUE(aprinfo.error);
    EXPECT_EQ(aprinfo.message, L"Нулевая длина километра станционного пути");
    EXPECT_EQ(aprinfo.kmList.GetCount(), 0u);
    EXPECT_EQ(db.GetOpenTransactionCount(), 0u);
}

TEST_F(AprinfoStationWay, ALoadAfterAFailedOneStartsFromAnEmptyContainer)
{
    VAprinfo aprinfo;
    // What a failed load may leave behind: kilometres without the loaded flag.
    VAprinfoKmRecord left;
    left.km = 99;
    left.base = 0;
    left.end = 1000;
    left.len = 1000;
    aprinfo.kmList.Add(left);
    ASSERT_TRUE(Load(aprinfo, L"ride.s4f"));
    // Two kilometres and not three: the leftover kilometre 99 is dropped even though the loaded
    // flag was never set.
    ASSERT_EQ(aprinfo.kmList.GetCount(), 2u);
    EXPECT_EQ(aprinfo.kmList.GetItem(0).km, 4);
}

TEST_F(AprinfoStationWay, PicketsFillUpToTenOrToTheLastNonStandardOne)
{
    // The pickets are read within the caller's transaction. Nothing is written, so it can simply
    // be rolled back.
    VIBTransaction transaction;
    db.StartTransaction(transaction);
    const auto km4 = LoadStationPickets(db, transaction, 1, 4);
    const auto km5 = LoadStationPickets(db, transaction, 1, 5);
    db.Rollback(transaction);
    // Only pickets 3 and 4 have a length of their own, and the rest of the ten are filled in with
    // 100 m. Kilometre 5 has no such rows and gets ten full pickets.
    ASSERT_EQ(km4.size(), 10u);
    EXPECT_EQ(km4.at(3), 90);
    EXPECT_EQ(km4.at(4), 90);
    EXPECT_EQ(km4.at(5), 100);
    EXPECT_EQ(
        km5, (std::map<std::int32_t, std::int32_t>{
                 {1, 100}, {2, 100}, {3, 100}, {4, 100}, {5, 100}, {6, 100}, {7, 100}, {8, 100}, {9, 100}, {10, 100}}));
}
