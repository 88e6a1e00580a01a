/*
 * Reads rides from a test database into VListTrails and into single VTrailDescription objects,
 * then compares the fields with the inserted rows. The fixture adds its rows before each test, and
 * a test names the local folders itself where they matter, before it reads. A list read takes the
 * kind of way, a folder string that it may fill in, and an optional progress display; it appends
 * to the items already there. A single read finds one ride by file name and overwrites the
 * description it is called on.
 */
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/VProgressInterface.h"
#include "calclib/aprinfo/tests/AprinfoDbFixture.h"
#include "uilib/lists/VListTrails.h"
#include "uilib/lists/VTrailDescription.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// What a read told its progress display.
class VProgressRecord : public VProgressInterface
{
public:
    // Keeps the maximum of each call, so a test sees both the row total and how often a range was
    // set.
    void SetRange(unsigned, unsigned maximum) override { ranges.push_back(maximum); }
    void SetPosition(unsigned, unsigned) override {}
    // Counts the calls and ignores the amount passed.
    void Step(unsigned) override { ++steps; }
    void SetMessage(unsigned, const std::wstring& text) override { messages.push_back(text); }
    void SetTitle(const std::wstring&) override {}
    // A read that asks is told to go on, so the recorded steps belong to a complete run.
    bool IsCancelled() override { return false; }
    void Update() override {}

    std::vector<std::wstring> messages;
    std::vector<unsigned> ranges;
    int steps = 0;
};

// Works on its own copy, which leaves the list's data as it was. Used where the order of the roads
// is not part of the check.
std::vector<std::wstring> Sorted(std::vector<std::wstring> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Two main-way rides: "older.c4f" on way 1 of the passport, which lies in the distances of two roads, with way
// markers, gap records with and without a picture and an acceleration record; "О'Нил.c4f", newer, on a way that
// lies in no distance. The station rides are those of the passport; "ride.s4f" gets two full curves and a
// transition curve.
class TrailList : public AprinfoDb
{
protected:
    // Each test adds its rows with their ids to a database of its own, made again from the template.
    void SetUp() override
    {
        // GoogleTest calls this once for the whole suite. The explicit call repeats it for each
        // test, as the fixed ids below would otherwise meet the rows of the test before.
        SetUpTestSuite();
        AprinfoDb::SetUp();
        // Parents come before the rows that refer to them: the road before its distance, way 2
        // before ride 11, the plan elements before their curves.
        for (const char* sql : {
                 "insert into adm_road (id, code, name) values (2, '18', 'Горьковская')",
                 "insert into adm_distantion (id, adm_road_id, code, name) values (2, 2, '22', 'Вторая')",
                 "insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                 "end_km, end_m) values (1, 2, 12, 500, 20, 0)",
                 "insert into adm_way (id, adm_direction_id, code) values (2, 1, '2')",
                 "insert into msr_trail (id, adm_way_id, filename, nvps, date_trail, start_km, start_m, "
                 "end_km, end_m, crv_count, crv_optics, pasp_count, prof_count, zaz_count, otst_count, stat_count, "
                 "jag_count, planspd_count, pr_ngr_count, enu_tsp_515_id, reference_file, enu_crv_instruction_id, "
                 "enu_type_of_trail_id) values (10, 1, 'older.c4f', 'ЦНИИ-4', '2024-01-01 08:00:00', 3, 100.5, "
                 "9, 0, 4, 1, 2, 1, 3, 7, 5, 9, 6, 8, 1, 1, 2, 1)",
                 "insert into msr_trail (id, adm_way_id, filename, nvps, date_trail, enu_type_of_trail_id) values "
                 "(11, 2, 'О''Нил.c4f', 'ЦНИИ-2', '2024-03-01 12:00:00', 0)",
                 "insert into msr_way_marker (msr_trail_id, abscoord) values (10, 1)",
                 "insert into msr_way_marker (msr_trail_id, abscoord) values (10, 2)",
                 "insert into msr_railgap (msr_trail_id, km, picture) values (10, 3, 'jpeg')",
                 "insert into msr_railgap (msr_trail_id, km) values (10, 4)",
                 "insert into msr_jag_uskor (msr_trail_id, abscoord) values (10, 5)",
                 "insert into stw_plan_elem (id, stw_trail_id, enu_elem_type_id) values (1, 1, 3)",
                 "insert into stw_plan_elem (id, stw_trail_id, enu_elem_type_id) values (2, 1, 1)",
                 "insert into stw_curve (stw_plan_elem_id) values (1)",
                 "insert into stw_curve (stw_plan_elem_id) values (1)",
                 "insert into stw_curve (stw_plan_elem_id) values (2)",
                 "update stw_trail set nvps = 'ЦНИИ-4', date_trail = '2024-05-06 07:08:09' where id = 1",
             })
            Exec(sql);
        // Only this ride gets a file on disk, so the folder lookup has one ride to find and one to
        // miss.
        std::ofstream(folder.Path() / "older.c4f") << "ride";
    }

    // Replaces the whole table, so the number of folders the database names is exactly the number
    // of paths passed. The reads depend on that number.
    void SetLocalFolders(const std::vector<std::wstring>& paths)
    {
        Exec("delete from srv_local_folder");
        for (const std::wstring& path : paths)
            Exec("insert into srv_local_folder (path) values ('" + WStringToString(path) + "')");
    }

    // The single-ride read takes its database by shared pointer, while the list read takes the
    // fixture's db, hence this further connection.
    boost::shared_ptr<VIBDatabase> Shared()
    {
        auto database = boost::make_shared<VIBDatabase>();
        Connect(*database);
        return database;
    }

    // Returns the first item with that file name. The reference points into the list's item and is
    // good only while that item lives.
    static const VTrailDescription& Named(const VListTrails& list, const std::wstring& name)
    {
        for (const auto& item : list.GetItems())
            if (item->File.GetName() == name)
                return *item;
        ADD_FAILURE() << "no ride " << WStringToString(name);
        // Lets the caller go on after the recorded failure with a default ride; static, because
        // the reference outlives the call.
        static const VTrailDescription none;
        return none;
    }

    // GoogleTest builds a new fixture object for each test, so the folder is new each time and
    // already exists when SetUp writes into it.
    TempFolder folder;
};
} // namespace

TEST_F(TrailList, MainWayRidesComeNewestFirstWithTheirRoadsAndCounts)
{
    // Exactly one folder is named, which is the condition for the read to adopt it.
    SetLocalFolders({folder.Wide()});
    VListTrails list;
    // Empty on entry, which asks the read to look the folder up; the path found comes back in the
    // same string.
    std::wstring localFolder;
    VProgressRecord progress;
    list.ReadFromDatabase(db, MainWayTrails, localFolder, &progress);
    EXPECT_EQ(localFolder, folder.Wide());

    ASSERT_EQ(list.GetCount(), 2u);
    // The ride of March comes before that of January, although its row was inserted second.
    const VTrailDescription& newer = *list.GetItems()[0];
    const VTrailDescription& older = *list.GetItems()[1];
    EXPECT_EQ(newer.File.GetName(), L"О'Нил.c4f");
    EXPECT_TRUE(newer.File.GetFolders().empty()) << "no such file in the local folder";
    EXPECT_TRUE(newer.Roads.empty()) << "its way lies in no distance";
    EXPECT_EQ(newer.WayCode, L"2");
    EXPECT_EQ(newer.Id, 11);

    // The file exists in the local folder, so the item carries the full path and not just the name
    // from the database.
    EXPECT_EQ(older.File.GetFullName(), platform::ToWide(folder.Path() / "older.c4f"));
    // The ride comes back once for each road, and the rows are merged into one item with both
    // codes.
    EXPECT_EQ(Sorted(older.Roads), (std::vector<std::wstring>{L"17", L"18"}));
    EXPECT_FALSE(older.IsStation);
    EXPECT_EQ(older.Id, 10);
    EXPECT_EQ(older.DirCode, L"12345");
    EXPECT_EQ(older.WayCode, L"1");
    EXPECT_EQ(older.Nvps, L"ЦНИИ-4");
    EXPECT_EQ(older.DateTrail.FormatIsoDate() + L" " + older.DateTrail.FormatTime(), L"2024-01-01 08:00:00");
    // The server stamps the registration time.
    EXPECT_FALSE(older.DateComp.IsNull());
    EXPECT_TRUE(older.DateComp.CompareGreater(older.DateTrail));
    EXPECT_EQ(older.Section, VWaySection({3, 100.5f}, {9, 0}));
    EXPECT_EQ(older.Section.size, 20);
    EXPECT_EQ(older.CrvCount, 4);
    EXPECT_TRUE(older.CrvOptics);
    EXPECT_EQ(older.PaspCount, 2);
    EXPECT_EQ(older.ProfCount, 1);
    // Comes from the column zaz_count and not from the gap table, which has two rows for this
    // ride.
    EXPECT_EQ(older.ZazCount, 3);
    EXPECT_EQ(older.OtstCount, 7);
    EXPECT_EQ(older.StatCount, 5);
    EXPECT_EQ(older.PlanSpdCount, 6);
    EXPECT_EQ(older.PrNgrCount, 8);
    EXPECT_EQ(older.Tsp515Id, 1);
    // Two marker rows give 2; the second road of the ride must not double the count.
    EXPECT_EQ(older.WayMarkerCount, 2);
    EXPECT_TRUE(older.ReferenceFile);
    EXPECT_EQ(older.DirTypeId, 0);
    EXPECT_EQ(older.CrvInstructionId, 2);
    EXPECT_EQ(older.TypeOfTrail, 1);
    // Of the two gap records only the one with a picture counts.
    EXPECT_EQ(older.RailGapPicCount, 1);
    // The number of acceleration rows, 1, and not the value 9 of the column jag_count.
    EXPECT_EQ(older.JagUskorCount, 1);

    // Three rows (the older ride once per road), two new items.
    EXPECT_EQ(progress.ranges, std::vector<unsigned>{3});
    EXPECT_EQ(progress.steps, 2);
    ASSERT_FALSE(progress.messages.empty());
    EXPECT_EQ(progress.messages.front(), L"Получение списка проездов из базы");
    // The total in the text counts rows, so it says 3 for two rides.
    EXPECT_EQ(progress.messages[1], L"Главные пути: проезд 1 из 3");
}

TEST_F(TrailList, TheLocalFolderIsAskedOnceAndOnlyWhenTheDatabaseNamesOne)
{
    // A folder the caller already has is used as it is.
    SetLocalFolders({folder.Wide()});
    // Not empty, so it wins over the folder in the database, even though that one holds the file.
    std::wstring localFolder = L"/no/such/folder";
    VListTrails list;
    list.ReadFromDatabase(db, MainWayTrails, localFolder, nullptr);
    EXPECT_EQ(localFolder, L"/no/such/folder");
    // Nothing is found under the given folder, and the item keeps the bare name.
    EXPECT_EQ(Named(list, L"older.c4f").File.GetFullName(), L"older.c4f");

    // With two folders there is no single choice: the string stays empty and no path is built,
    // although the first folder has the file.
    SetLocalFolders({folder.Wide(), L"/other"});
    // Needed before the second read, since a filled string would skip the lookup.
    localFolder.clear();
    VListTrails two;
    two.ReadFromDatabase(db, MainWayTrails, localFolder, nullptr);
    EXPECT_EQ(localFolder, L"");
    EXPECT_EQ(Named(two, L"older.c4f").File.GetFullName(), L"older.c4f");
}

TEST_F(TrailList, StationRidesCarryTheirMarksAndFullCurvesAndFollowTheItemsAlreadyListed)
{
    VListTrails list;
    std::wstring localFolder;
    list.ReadFromDatabase(db, MainWayTrails, localFolder, nullptr);
    ASSERT_EQ(list.GetCount(), 2u);
    VProgressRecord progress;
    list.ReadFromDatabase(db, StationWayTrails, localFolder, &progress);
    // A lower bound, because the station rides come from the template and this test relies on just
    // two of them by name.
    ASSERT_GE(list.GetCount(), 4u);
    EXPECT_EQ(list.GetItems()[0]->File.GetName(), L"О'Нил.c4f") << "items already listed stay";

    const VTrailDescription& ride = Named(list, L"ride.s4f");
    EXPECT_TRUE(ride.IsStation);
    EXPECT_EQ(ride.StCode, L"230000");
    EXPECT_EQ(ride.StName, L"Купавна");
    EXPECT_EQ(ride.Park, L"Парк А");
    EXPECT_EQ(ride.WayCode, L"3");
    EXPECT_EQ(ride.Nvps, L"ЦНИИ-4");
    EXPECT_EQ(ride.DateTrail.FormatTime(), L"07:08:09");
    EXPECT_EQ(ride.AttachToKnown, 2) << "two of its marks are bound to objects with a height";
    EXPECT_EQ(ride.AttachCount, 3);
    // Three curve rows belong to the ride: two on the element of type 3 and one on the element of
    // type 1, which is left out.
    EXPECT_EQ(ride.CrvCount, 2) << "full curves only";
    // The row has id 1 in stw_trail, but a station item does not take it over; the ride type
    // likewise stays at -1.
    EXPECT_EQ(ride.Id, 0);
    EXPECT_EQ(ride.TypeOfTrail, -1);

    // A ride without marks or curves is still listed, with zero counts.
    const VTrailDescription& back = Named(list, L"back.s4f");
    EXPECT_EQ(back.AttachToKnown, 0);
    EXPECT_EQ(back.AttachCount, 0);
    EXPECT_EQ(back.CrvCount, 0);
    // The total is taken from the recorded range, as the number of station rides is not fixed
    // here.
    EXPECT_NE(std::find(progress.messages.begin(), progress.messages.end(),
                        L"Станционные пути: проезд 1 из " + std::to_wstring(progress.ranges.at(0))),
              progress.messages.end());
    // The two main-way rides were there before this read, so they are subtracted from the count.
    EXPECT_EQ(progress.steps, static_cast<int>(list.GetCount()) - 2);

    // Another kind reads nothing and shows no row progress.
    VProgressRecord none;
    // The value 2 is neither of the two kinds used above. The opening message still appears, but
    // no step follows.
    list.ReadFromDatabase(db, 2, localFolder, &none);
    EXPECT_EQ(none.messages, std::vector<std::wstring>{L"Получение списка проездов из базы"});
    EXPECT_EQ(none.steps, 0);
}

TEST_F(TrailList, OneRideIsReadAgainByItsFileName)
{
    const auto database = Shared();
    VTrailDescription quoted;
    // Old content that the read has to clear; otherwise it would look like a road of this ride.
    quoted.Roads = {L"stale"};
    // The ride is found by the name without the folder, and the apostrophe in it must reach the
    // query intact.
    quoted.ReadFromDatabase(VFileName(L"/rides/О'Нил.c4f"), database, MainWayTrails);
    EXPECT_EQ(quoted.File.GetFullName(), L"/rides/О'Нил.c4f") << "the given path, no folder lookup";
    EXPECT_EQ(quoted.Id, 11);
    EXPECT_EQ(quoted.Nvps, L"ЦНИИ-2");
    EXPECT_EQ(quoted.WayCode, L"2");
    EXPECT_TRUE(quoted.Roads.empty());

    VTrailDescription older;
    older.ReadFromDatabase(VFileName(L"older.c4f"), database, MainWayTrails);
    EXPECT_EQ(older.Id, 10);
    EXPECT_EQ(older.OtstCount, 7);
    EXPECT_EQ(older.WayMarkerCount, 2);
    EXPECT_EQ(older.RailGapPicCount, 1);
    EXPECT_EQ(Sorted(older.Roads), (std::vector<std::wstring>{L"17", L"18"}));

    VTrailDescription station;
    station.ReadFromDatabase(VFileName(L"ride.s4f"), database, StationWayTrails);
    EXPECT_TRUE(station.IsStation);
    EXPECT_EQ(station.StName, L"Купавна");
    EXPECT_EQ(station.WayCode, L"3");
    EXPECT_EQ(station.AttachToKnown, 2);
    EXPECT_EQ(station.AttachCount, 3);
    EXPECT_EQ(station.CrvCount, 2);

    VTrailDescription other;
    // A value no ride here has, so that the 0 below shows a reset and not a field left alone.
    other.Id = 99;
    other.ReadFromDatabase(VFileName(L"older.c4f"), database, 2);
    EXPECT_EQ(other.Id, 0);
    // The path passed in is not kept either when the kind matches nothing.
    EXPECT_EQ(other.File, VFileName()) << "the default path";
}
