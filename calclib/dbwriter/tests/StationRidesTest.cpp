// Station rides in the database: registration with the operator marks, refusals, a mark the database refuses,
// deletion with the park's heights or of the record alone, and the heights of station objects from the ride's profile.

#include "calclib/dbwriter/StationRides.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/progress/tests/VQuietProgress.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/StationObjectHeights.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"

#include <algorithm>

namespace
{
// Each test writes a synthetic ride file, passes it to the station functions and then counts table
// rows, so the database is checked independently of what the functions return. Every ride written
// here has the same marks. Tests delete their rides and object rows at the end, because the next
// SetUp restarts the ids at 1000 and the hand-picked object ids are used again.
class StationRides : public DbWriter
{
protected:
    // Ids restart at 1000, so a condition such as id >= 1000 picks out the rows a test has written
    // and leaves the passport's rows aside.
    void SetUp() override
    {
        // A fatal assertion only returns from the function it stands in; the macro also stops this
        // SetUp when the base one fails, before any statement is run.
        ASSERT_NO_FATAL_FAILURE(DbWriter::SetUp());
        // The passport's rows took the first ids by hand.
        for (const char* table : {"stw_trail", "stw_opmark", "stw_point_to_object"})
            Exec(std::string("alter table ") + table + " alter id restart with 1000");
    }

    // A station ride on way 3 of park "Парк А" of station 230000 with the marks at its kilometre posts and three
    // more: a switch, a bridge that is also a switch (two rows), a kilometre post.
    VFileName WriteStationRide(const std::string& name, const std::wstring& park = L"Парк А")
    {
        // Three kilometres of 1000 m put the added marks at 500, 1500 and 2500 m, the middle of
        // kilometres 1, 2 and 3.
        VSyntheticRide ride;
        ride.ClearPassport();
        ride.SetKilometres(1, {1000, 1000, 1000});
        ride.SetStationRide(230000, L"Купавна", park);
        ride.wayText = "3";
        ride.AddOpMark({500, {4}});
        ride.AddOpMark({1500, {1, 4}});
        ride.AddOpMark({2500, {6}});
        const std::filesystem::path path = folder / name;
        ride.Write(path);
        // Predicts the rows in stw_opmark: one for each flag of 1 or more, and at least one for a
        // mark without such flags. The three added marks give 1 + 2 + 1 = 4, and the kilometre
        // post marks add theirs.
        markRows = 0;
        for (const testkit::VSyntheticOpMark& mark : ride.GetOpMarks())
            markRows += std::max<std::int64_t>(
                1, std::count_if(mark.flags.begin(), mark.flags.end(), [](std::size_t f) { return f >= 1; }));
        return VFileName(StringToWString(path.string()));
    }
    // Set anew by each WriteStationRide, so it describes the file written last; it also holds for
    // earlier files because their marks do not differ.
    std::int64_t markRows = 0;

    // The condition is pasted into the statement as SQL. Both joined tables have an id column, so
    // a condition on it has to name o or t. Marks whose ride is gone drop out of the join and need
    // a query of their own.
    std::int64_t Marks(const std::wstring& name, const std::string& condition = "1 = 1")
    {
        return Count("select count(*) from stw_opmark o join stw_trail t on o.stw_trail_id = t.id "
                     "where t.filename = ? and " +
                         condition,
                     name);
    }
    std::int64_t Rides(const std::wstring& name)
    {
        return Count("select count(*) from stw_trail where filename = ?", name);
    }
    // Counts over the whole table, not one ride. There is no file name to filter by, so the bound
    // value only fills the placeholder and the result depends on the condition alone.
    std::int64_t Heights(const std::string& condition)
    {
        return Count("select count(*) from stw_point_to_object where " + condition + " and cast(? as varchar(8)) <> ''",
                     L"x");
    }
};
} // namespace

TEST_F(StationRides, RideIsRegisteredWithItsMarksOnceAndDeleted)
{
    // The apostrophe would end a string literal if the name were pasted into a statement
    // unescaped, so this name also tests how it reaches the SQL.
    const VFileName file = WriteStationRide("O'Neil station.s4f");
    const std::wstring name = file.GetName();
    ASSERT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"");
    EXPECT_EQ(Rides(name), 1);
    EXPECT_EQ(Count("select count(*) from stw_trail where filename = ? and stw_way_id = 1 and nvps = 'ЦНИИ-4' "
                    "and date_trail = '2025-05-14 09:30:00' and start_abs = 0",
                    name),
              1);
    EXPECT_EQ(Marks(name), markRows);
    // The mark with flags 1 and 4 is expected as two rows, both under type 1, while flag 4 alone
    // at 500 m is type 4 and flag 6 at 2500 m is type 5.
    EXPECT_EQ(Marks(name, "enu_opmark_type_id = 1 and abscoord = 1500"), 2);
    EXPECT_EQ(Marks(name, "enu_opmark_type_id = 4 and abscoord = 500"), 1);
    EXPECT_EQ(Marks(name, "enu_opmark_type_id = 5 and abscoord = 2500"), 1);

    EXPECT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"Запись о поездке уже существует");
    EXPECT_EQ(Marks(name), markRows);

    // Deletion sets the park's heights back and removes the ride with its marks.
    Exec("insert into stw_point_to_object (id, stw_way_id, name, height) values (200, 1, 'Светофор Ч', 7.5)");
    EXPECT_EQ(DeleteStationRide(db, name), L"");
    EXPECT_EQ(Rides(name), 0);
    EXPECT_EQ(Heights("height is not null"), 0);
    // Looks for marks that point to no ride, which Marks cannot see once the ride's row is
    // deleted.
    EXPECT_EQ(Count("select count(*) from stw_opmark where stw_trail_id not in (select id from stw_trail) "
                    "and cast(? as varchar(8)) <> ''",
                    L"x"),
              0);
    Exec("delete from stw_point_to_object");
}

// The record alone: the ride goes with its marks, the name compared without trailing blanks, and the park's
// heights stay; a ride no longer there is no error.
TEST_F(StationRides, RecordDeletionKeepsTheHeights)
{
    const VFileName file = WriteStationRide("record.s4f");
    ASSERT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"");
    // Pads the stored name with two blanks, so it differs from the file's name when the deletion
    // looks for it.
    Exec("update stw_trail set filename = filename || '  ' where filename = 'record.s4f'");
    Exec("insert into stw_point_to_object (id, stw_way_id, name, height) values (200, 1, 'Светофор Ч', 7.5)");
    EXPECT_EQ(DeleteStationRideRecord(db, file), L"");
    // Trimmed, so that the padded row would still be counted if the deletion had missed it.
    EXPECT_EQ(Count("select count(*) from stw_trail where trim(filename) = ?", file.GetName()), 0);
    EXPECT_EQ(Count("select count(*) from stw_opmark where stw_trail_id not in (select id from stw_trail) "
                    "and cast(? as varchar(8)) <> ''",
                    L"x"),
              0);
    EXPECT_EQ(Heights("height = 7.5"), 1);
    // The ride is already gone here, and the answer is still an empty string.
    EXPECT_EQ(DeleteStationRideRecord(db, file), L"");
    Exec("delete from stw_point_to_object");
}

TEST_F(StationRides, RunListsTheFailedFilesAndWritesTheOthers)
{
    const VFileName good = WriteStationRide("good.s4f");
    const VFileName unknownPark = WriteStationRide("unknown park.s4f", L"Парк Я");
    // Registered beforehand, so the run below meets it as a duplicate. With the unknown park
    // second and the valid file last, the last file is stored only if the run goes on after both
    // failures.
    ASSERT_EQ(WriteStationRideToDatabase(db, good, nullptr), L"");
    const VFileName other = WriteStationRide("other.s4f");
    const std::wstring errors = WriteStationRidesToDatabase(db, {good, unknownPark, other}, {});
    // Each failed file adds its full path, a line break, its message and a blank line; the stored
    // file adds nothing.
    EXPECT_EQ(errors, good.GetFullName() + L"\nЗапись о поездке уже существует\n\n" + unknownPark.GetFullName() +
                          L"\nИнформация о станции '230000 - Купавна' или о парке 'Парк Я' отсутствует в базе\n\n");
    EXPECT_EQ(Rides(unknownPark.GetName()), 0);
    EXPECT_EQ(Rides(other.GetName()), 1);
    EXPECT_EQ(Marks(other.GetName()), markRows);
    EXPECT_EQ(DeleteStationRide(db, good.GetName()), L"");
    EXPECT_EQ(DeleteStationRide(db, other.GetName()), L"");
}

// The window of the run, whose cancel the user presses once the first file is written.
class VCancelAfterFirstFile : public VQuietProgress
{
public:
    // The flag latches: position 0 on bar 1 leaves it false, position 1 sets it, and no later call
    // on either bar clears it.
    void SetPosition(unsigned bar, unsigned value) override { cancelled = cancelled || (bar == 1 && value >= 1); }
    bool IsCancelled() override { return cancelled; }

private:
    bool cancelled = false;
};

// The user's cancel ends the run before its next file, the file begun keeping what it stored; the log says the run
// was cut short, and not that the program ends.
TEST_F(StationRides, TheUsersCancelEndsTheRunBeforeTheNextFileAndIsNotToldAsTheProgramsEnd)
{
    const VFileName first = WriteStationRide("first.s4f");
    const VFileName second = WriteStationRide("second.s4f");
    // Created before the run, so that it is there to catch the run's warnings.
    VLogCapture log;
    const std::wstring errors = WriteStationRidesToDatabase(
        db, {first, second}, [](int, const wchar_t*, VProgressCancel)
        { return std::unique_ptr<VProgressInterface>(std::make_unique<VCancelAfterFirstFile>()); });
    // A cancel is not reported as an error; only the log tells of it.
    EXPECT_EQ(errors, L"");
    EXPECT_EQ(Rides(first.GetName()), 1);
    EXPECT_EQ(Rides(second.GetName()), 0);
    for (const std::string& text : log.Texts(LogLevelWarn))
        EXPECT_EQ(text.find("завершением программы"), std::string::npos) << text;
    // Of two files one was written, which leaves 1 of 2 not begun.
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Занесение измерительных данных в БД прервано: не начато файлов 1 из 2"));
    EXPECT_EQ(DeleteStationRide(db, first.GetName()), L"");
}

TEST_F(StationRides, RefusedMarkLeavesNoRideAndKeepsTheHeights)
{
    const VFileName file = WriteStationRide("refused mark.s4f");
    Exec("insert into stw_point_to_object (id, stw_way_id, name, height) values (200, 1, 'Стрелка 5', 4.25)");
    // The ride has marks on both sides of the limit: those at 500 and 1500 m satisfy the check and
    // the one at 2500 m breaks it, so the whole ride must be undone for one mark.
    Exec("alter table stw_opmark add constraint chk_test_mark check (abscoord < 2000)");
    const std::wstring result = WriteStationRideToDatabase(db, file, nullptr);
    // Dropped before the expectations, since the other tests store marks at 2500 m too.
    Exec("alter table stw_opmark drop constraint chk_test_mark");
    EXPECT_NE(result.find(L"CHK_TEST_MARK"), std::wstring::npos);
    EXPECT_EQ(Rides(file.GetName()), 0);
    // Asks the mark table directly: marks left without their ride would not show in Marks.
    EXPECT_EQ(Count("select count(*) from stw_opmark where id >= 1000 and cast(? as varchar(8)) <> ''", L"x"), 0);
    EXPECT_EQ(Heights("height = 4.25"), 1);
    Exec("delete from stw_point_to_object");
}

TEST_F(StationRides, MissingHeightsComeFromTheProfileOverTheKnownOnes)
{
    const VFileName file = WriteStationRide("heights.s4f");
    const std::wstring name = file.GetName();
    {
        // A level track: the profile follows the known heights alone.
        VDataSet ride;
        ASSERT_TRUE(ride.Open(file.GetFullName(), VFileOpenMode::ReadWrite));
        // One zero gradient per frame; MarkChanged then has Save write the parameter to the file.
        ASSERT_TRUE(ride.GetParameter(PRM_GRADIENT).Create(ride.GetFrameCount(), 1, 0.0f));
        ride.MarkChanged(PRM_GRADIENT);
        ASSERT_TRUE(ride.Save(L"")) << WStringToString(ride.GetLastError());
        ride.CloseFile();
    }
    // An unregistered ride gives -1, which keeps it apart from a registered ride with a count of
    // 0.
    EXPECT_EQ(CountStationRideData(db, name, false), -1);
    EXPECT_EQ(SetStationObjectHeights(db, file), L"Запись о файле отсутствует в базе");
    // This test writes no file of that name; the refusal concerns the records in the database.
    EXPECT_EQ(SetStationObjectHeights(db, VFileName(StringToWString((folder / "twice.s4f").string()))),
              L"Запись о файле не уникальна в базе");
    ASSERT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"");
    // Kilometre and metre match the marks' coordinates: km 3, m 500 is (3 - 1) * 1000 + 500 = 2500
    // m. A and B have known heights, and C lies halfway between them with none.
    Exec("insert into stw_point_to_object (id, stw_way_id, km, m, name, height) values (101, 1, 1, 500, 'A', 10)");
    Exec("insert into stw_point_to_object (id, stw_way_id, km, m, name, height) values (102, 1, 3, 500, 'B', 12)");
    Exec("insert into stw_point_to_object (id, stw_way_id, km, m, name) values (103, 1, 2, 500, 'C')");
    Exec("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) "
         "select id, 101 from stw_opmark where abscoord = 500 and id >= 1000");
    Exec("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) "
         "select id, 102 from stw_opmark where abscoord = 2500 and id >= 1000");
    Exec("insert into stw_opmark_to_point (stw_opmark_id, stw_point_to_object_id) "
         "select id, 103 from stw_opmark where abscoord = 1500 and id >= 1000");
    // Both rows of the mark at 1500 m are linked to C.
    EXPECT_EQ(CountStationRideData(db, name, false), 4);
    // With true, only marks linked to an object that has a height count: one for A and one for B.
    // Once C gets its height, its two rows raise this to 4.
    EXPECT_EQ(CountStationRideData(db, name, true), 2);

    EXPECT_EQ(SetStationObjectHeights(db, file), L"");
    // On a level track a straight line from 10 to 12 would give 11 at the midpoint; the test asks
    // only for a value within the known heights.
    EXPECT_EQ(Heights("id = 103 and height between 10 and 12"), 1);
    EXPECT_EQ(Heights("id in (101, 102) and height in (10, 12)"), 2);
    EXPECT_EQ(CountStationRideData(db, name, true), 4);
    EXPECT_EQ(DeleteStationRide(db, name), L"");
    Exec("delete from stw_point_to_object");
}

// The commits of the rides' rows are refused: each file of the run is an error with the server's own text, after
// the error of the file before it, and none is stored.
TEST_F(StationRides, RunTellsEachRefusedCommitAndGoesOn)
{
    const VFileName good = WriteStationRide("registered.s4f");
    ASSERT_EQ(WriteStationRideToDatabase(db, good, nullptr), L"");
    const VFileName first = WriteStationRide("first refused.s4f");
    const VFileName second = WriteStationRide("second refused.s4f");
    std::wstring errors;
    {
        // Commits are refused only while this object lives, so the deletion at the end of the test
        // works again.
        VRefusedCommits refused(*db, "stw_trail");
        errors = WriteStationRidesToDatabase(db, {good, first, second}, {});
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    }
    const std::wstring told =
        good.GetFullName() + L"\nЗапись о поездке уже существует\n\n" + first.GetFullName() + L"\n";
    // A match at position 0 means the text begins with the duplicate's complete error and the path
    // of the first refused file.
    EXPECT_EQ(errors.rfind(told, 0), 0u) << WStringToString(errors);
    const std::size_t secondAt = errors.find(L"\n\n" + second.GetFullName() + L"\n");
    ASSERT_NE(secondAt, std::wstring::npos) << WStringToString(errors);
    // The piece between the two paths is the first file's own error, so the server's text found
    // here cannot come from the second file.
    EXPECT_NE(errors.substr(told.size(), secondAt - told.size()).find(L"TEST_COMMIT_REFUSED"), std::wstring::npos)
        << WStringToString(errors);
    EXPECT_NE(errors.find(L"TEST_COMMIT_REFUSED", secondAt), std::wstring::npos) << WStringToString(errors);
    EXPECT_TRUE(errors.ends_with(L"\n\n")) << WStringToString(errors);
    EXPECT_EQ(Rides(first.GetName()), 0);
    EXPECT_EQ(Rides(second.GetName()), 0);
    EXPECT_EQ(DeleteStationRide(db, good.GetName()), L"");
}

TEST_F(StationRides, RefusedCommitsLeaveNoTransactionOpenAndNothingChanged)
{
    const VFileName file = WriteStationRide("refused commit.s4f");
    const std::wstring name = file.GetName();
    ASSERT_EQ(WriteStationRideToDatabase(db, file, nullptr), L"");
    const VFileName other = WriteStationRide("refused registration.s4f");
    {
        VRefusedCommits refused(*db);
        // With commits refused even a count fails, and gives the same -1 as an unregistered ride.
        EXPECT_EQ(CountStationRideData(db, name, false), -1);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        // The functions tell a refused commit differently: setting heights and registering a
        // single ride throw, while DeleteStationRide returns a text with the failed statement. The
        // run over several files turns it into text for each file.
        EXPECT_THROW(SetStationObjectHeights(db, file), std::runtime_error);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        EXPECT_NE(DeleteStationRide(db, name).find(L"delete from stw_trail where filename = ?"), std::wstring::npos);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        EXPECT_THROW(WriteStationRideToDatabase(db, other, nullptr), std::runtime_error);
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
    }
    // Counted after the refusal has ended: the deletion that failed must have left both the ride
    // and its marks.
    EXPECT_EQ(Rides(name), 1);
    EXPECT_EQ(Marks(name), static_cast<std::int64_t>(markRows));
    EXPECT_EQ(Rides(other.GetName()), 0);
    EXPECT_EQ(DeleteStationRide(db, name), L"");
}
