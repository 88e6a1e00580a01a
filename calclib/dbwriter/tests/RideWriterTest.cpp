// Gaps and way markers of a ride in the database, the run over several files, and "changed only" updates that
// rewrite exactly the kinds whose blocks in the file changed.

#include "calclib/dbwriter/RideWriter.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "calclib/dbwriter/RideDeletion.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "calclib/situation/VSidewayList.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <limits>

namespace
{
// Opens the ride for writing, lets the change happen and saves it.
template <class Change> void ChangeRide(const VFileName& file, Change change)
{
    VDataSet ride;
    ASSERT_TRUE(ride.Open(file.GetFullName(), VFileOpenMode::ReadWrite));
    change(ride);
    ASSERT_TRUE(ride.Save(L"")) << WStringToString(ride.GetLastError());
    ride.CloseFile();
}

// A ride file without the fault block of the decoding.
void RemoveFaultBlock(VDataSet& ride)
{
    ASSERT_TRUE(ride.HasBlock(PRM_CORRUPT_BLOCK));
    ASSERT_TRUE(ride.RemoveParameterBlock(PRM_CORRUPT_BLOCK));
}

// The dates of the ride file's blocks and of the database move by whole seconds: a change is dated later than the
// write before it once the clock's second has moved on.
bool WaitForTheNextSecond()
{
    const std::time_t written = std::time(nullptr);
    return WaitFor([written] { return std::time(nullptr) > written; }, std::chrono::seconds(5));
}

void RewriteOpMarks(VDataSet& ride)
{
    ASSERT_TRUE(ride.Load(PRM_OP_MARKS));
    ride.MarkChanged(PRM_OP_MARKS);
}

// The read-write transactions that a connection ends, committed or rolled back, counted by test triggers in a sequence
// (which no rollback undoes) while the object lives; made through the connection, which sees the triggers from then on.
class VReadWriteEnds
{
public:
    explicit VReadWriteEnds(VIBDatabase& connection) : connection(connection)
    {
        attachment = Read("select current_connection from rdb$database");
        Run("recreate sequence tg_read_write_ends");
        for (const char* end : {"commit", "rollback"})
            Run(std::string("create or alter trigger tg_read_write_end_") + end + " on transaction " + end +
                " as declare counted bigint; begin if (current_connection = " + std::to_string(attachment) +
                " and exists (select 1 from mon$transactions where mon$transaction_id = current_transaction and "
                "mon$read_only = 0)) then counted = gen_id(tg_read_write_ends, 1); end");
        start = Count();
    }
    VReadWriteEnds(const VReadWriteEnds&) = delete;
    VReadWriteEnds& operator=(const VReadWriteEnds&) = delete;
    ~VReadWriteEnds()
    {
        try
        {
            Run("drop trigger tg_read_write_end_commit");
            Run("drop trigger tg_read_write_end_rollback");
            Run("drop sequence tg_read_write_ends");
        }
        catch (...)
        {
            // The scratch database goes with the suite.
        }
    }

    // The read-write transactions of the connection ended since the object was made.
    std::int64_t Count() { return Read("select gen_id(tg_read_write_ends, 0) from rdb$database") - start; }

private:
    std::int64_t Read(const std::string& sql) { return ReadOnlyInteger(connection, sql); }
    // Through a transaction that each trigger counts once made: start counts them from after the last.
    void Run(const std::string& sql) { ExecuteCommitted(connection, sql); }

    VIBDatabase& connection;
    std::int64_t attachment = 0;
    std::int64_t start = 0;
};

// Holds the connection's second read-only transaction at its commit until Open (the look at a ride's kinds, after the
// check that the ride is registered), so that another program can commit between the look and what follows it; the
// commits held so far are counted in a sequence that another connection reads. Made through the connection; a gate
// left closed holds a commit at most a minute.
class VLookGate
{
public:
    explicit VLookGate(VIBDatabase& connection) : connection(connection)
    {
        const std::int64_t attachment = ReadOnlyInteger(connection, "select current_connection from rdb$database");
        ExecuteCommitted(connection, "recreate sequence tg_look_commits");
        ExecuteCommitted(connection, "recreate sequence tg_look_gate");
        ExecuteCommitted(connection,
                         "create or alter trigger tg_look_gate on transaction commit as declare arrived bigint; "
                         "declare since timestamp; begin if (current_connection = " +
                             std::to_string(attachment) +
                             " and exists (select 1 from mon$transactions where mon$transaction_id = "
                             "current_transaction and mon$read_only = 1)) then begin arrived = "
                             "gen_id(tg_look_commits, 1); since = cast('NOW' as timestamp); while (arrived = 2 and "
                             "gen_id(tg_look_gate, 0) = 0 and datediff(second from since to cast('NOW' as "
                             "timestamp)) < 60) do arrived = arrived; end end");
    }
    VLookGate(const VLookGate&) = delete;
    VLookGate& operator=(const VLookGate&) = delete;
    ~VLookGate()
    {
        try
        {
            Open(connection);
            ExecuteCommitted(connection, "drop trigger tg_look_gate");
            ExecuteCommitted(connection, "drop sequence tg_look_commits");
            ExecuteCommitted(connection, "drop sequence tg_look_gate");
        }
        catch (...)
        {
            // The scratch database goes with the suite.
        }
    }

    // The read-only commits of the connection that reached the gate, as the other connection reads them.
    static std::int64_t Arrived(VIBDatabase& other)
    {
        return QueryInteger(other, "select gen_id(tg_look_commits, 0) from rdb$database");
    }
    // Lets the held commit go on, through the other connection.
    static void Open(VIBDatabase& other) { QueryInteger(other, "select gen_id(tg_look_gate, 1) from rdb$database"); }

private:
    VIBDatabase& connection;
};
} // namespace

TEST_F(DbWriter, GapsAndWayMarkersAreStoredWithTheirCounters)
{
    VSyntheticRide synthetic;
    synthetic.SetKilometres(1, std::vector<double>(9, 1000));
    synthetic.directionCode = 12345;
    synthetic.wayText = "1";
    const std::filesystem::path path = folder / "gaps.c4f";
    synthetic.Write(path);
    const VFileName file(StringToWString(path.string()));
    const std::wstring name = file.GetName();
    const auto left = static_cast<std::int64_t>(synthetic.GetJointFrames(-1).size());
    const auto right = static_cast<std::int64_t>(synthetic.GetJointFrames(1).size());
    const std::uint64_t firstLeft = synthetic.GetJointFrames(-1).front();
    // Magnetic gaps on the left rail, one of them in the first kilometre, and the left rail's temperature, not
    // measured at the first left joint.
    const std::vector<std::uint64_t> magnetic = {synthetic.GetFrame(500), synthetic.GetFrame(3000),
                                                 synthetic.GetFrame(6000)};
    ChangeRide(file,
               [&](VDataSet& change)
               {
                   VZazorList& gaps = change.GetZazorList(PRM_MAG_ZAZOR_LEFT);
                   for (const std::uint64_t frame : magnetic)
                       gaps.Add(VZazor(static_cast<std::int64_t>(frame), 4.5f, 0));
                   gaps.loaded = true;
                   change.MarkChanged(PRM_MAG_ZAZOR_LEFT);
                   VParameter& temperature = change.GetParameter(PRM_TEMP_LEFT);
                   ASSERT_TRUE(temperature.Create(change.GetFrameCount(), 1, 25.0f));
                   temperature.GetItem(firstLeft) = std::numeric_limits<float>::quiet_NaN();
                   change.MarkChanged(PRM_TEMP_LEFT);
               });

    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {5, 13}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(RowsOf("msr_zaz", name), left + right);
    EXPECT_EQ(Count("select count(*) from msr_zaz z join msr_trail r on z.msr_trail_id = r.id "
                    "join enu_side s on z.enu_side_id = s.id where r.filename = ? and s.s_name = 'Л'",
                    name),
              left);
    EXPECT_EQ(Column("zaz_count", name), left + right);
    EXPECT_NE(Column("extract(year from zaz_date)", name), -1);
    // The left rail carries its temperature except where it was not measured; the right rail has none.
    EXPECT_EQ(Count("select count(*) from msr_zaz z join msr_trail r on z.msr_trail_id = r.id "
                    "where r.filename = ? and z.temperature = 25",
                    name),
              left - 1);
    EXPECT_EQ(Count("select count(*) from msr_zaz z join msr_trail r on z.msr_trail_id = r.id "
                    "where r.filename = ? and z.temperature is null",
                    name),
              right + 1);
    EXPECT_EQ(RowsOf("msr_zaz_magn", name), 3);
    EXPECT_EQ(RowsOf("msr_exit_side_railway", name), 0);
    EXPECT_EQ(Count("select count(*) from msr_zaz_magn z join msr_trail r on z.msr_trail_id = r.id "
                    "join enu_side s on z.enu_side_id = s.id where r.filename = ? and s.s_name = 'Л' "
                    "and z.temperature = 25 and z.val = 4.5",
                    name),
              3);
    EXPECT_EQ(Count("select count(*) from msr_zaz z join msr_trail r on z.msr_trail_id = r.id where r.filename = ? "
                    "and abs(z.val - " +
                        std::to_string(synthetic.GetGap(-1, firstLeft)) +
                        ") < 0.001 and "
                        "abs(z.abscoord - " +
                        std::to_string(synthetic.GetCoord(firstLeft)) + ") < 0.001",
                    name),
              1);

    // Every marker of a type that corrects coordinates, and nothing else.
    auto ride = std::make_shared<VDataSet>();
    ASSERT_TRUE(ride->Open(file.GetFullName(), VFileOpenMode::Read));
    ASSERT_TRUE(ride->Load(PRM_WAY_MARKERS));
    std::int64_t enabled = 0;
    for (const VWayMarker& marker : ride->GetWayMarkerList().GetMarkers())
        enabled += IsWayMarkerTypeEnabled(marker.type) ? 1 : 0;
    ride->CloseFile();
    ASSERT_GT(enabled, 0);
    EXPECT_EQ(RowsOf("msr_way_marker", name), enabled);
    EXPECT_EQ(Column("marker_count", name), enabled);
    EXPECT_EQ(Count("select count(*) from msr_way_marker m join msr_trail r on m.msr_trail_id = r.id "
                    "where r.filename = ? and m.enu_marker_type_id is null",
                    name),
              0);

    // An exit to a side track over the first kilometre: its gaps are left out on the next entry.
    ChangeRide(file,
               [&](VDataSet& change)
               {
                   VSidewayList sideways;
                   sideways.loaded = true;
                   sideways.Add({synthetic.GetFrame(0), synthetic.GetFrame(999), SIDEWAY_EXIT});
                   sideways.Add({synthetic.GetFrame(2000), synthetic.GetFrame(2400), SIDEWAY_CURVE_HALF});
                   ASSERT_TRUE(sideways.Save(change, GetParameterDataType(PRM_SIDEWAYS)))
                       << WStringToString(sideways.message);
               });
    std::int64_t onExit = 0;
    for (const std::int32_t side : {-1, 1})
        for (const std::uint64_t frame : synthetic.GetJointFrames(side))
            onExit += frame <= synthetic.GetFrame(999) ? 1 : 0;
    ASSERT_GT(onExit, 0);
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {5}, written), L"");
    EXPECT_EQ(RowsOf("msr_zaz", name), left + right - onExit);
    EXPECT_EQ(Column("zaz_count", name), left + right - onExit);
    EXPECT_EQ(RowsOf("msr_zaz_magn", name), 2);
    // Only the exit is stored, with the GPS positions the ride has (no altitude).
    EXPECT_EQ(RowsOf("msr_exit_side_railway", name), 1);
    EXPECT_EQ(Count("select count(*) from msr_exit_side_railway e join msr_trail r on e.msr_trail_id = r.id "
                    "where r.filename = ? and e.start_abs = 0 and abs(e.end_abs - " +
                        std::to_string(synthetic.GetCoord(synthetic.GetFrame(999))) +
                        ") < 0.001 and e.latitude_start is not null and e.longitude_end is not null "
                        "and e.altitude_start is null and e.prog_version is not null",
                    name),
              1);

    // Deleting the gaps of the ride takes both gap tables.
    EXPECT_EQ(DeleteRideDataPartially(db, {file}, {5}, nullptr), L"");
    EXPECT_EQ(RowsOf("msr_zaz", name), 0);
    EXPECT_EQ(RowsOf("msr_zaz_magn", name), 0);
    EXPECT_EQ(Column("zaz_count", name), 0);
    EXPECT_EQ(RowsOf("msr_way_marker", name), enabled);

    // Deleting the ride leaves no row of it in any of these tables.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {5}, written), L"");
    ASSERT_EQ(DeleteRideRecord(db, file), L"");
    for (const char* table : {"msr_zaz", "msr_zaz_magn", "msr_way_marker", "msr_exit_side_railway"})
        EXPECT_EQ(Count(std::string("select count(*) from ") + table +
                            " where msr_trail_id not in (select id from msr_trail) and cast(? as varchar(8)) <> ''",
                        L"x"),
                  0)
            << table;
}

TEST_F(DbWriter, ChangedOnlyRewritesTheKindsWhoseBlocksChanged)
{
    const VFileName file = WriteRide("changed.c4f");
    const std::wstring name = file.GetName();
    // Not registered yet: every kind.
    EXPECT_EQ(GetDataKindsToUpdate(db, file), AllDataKinds());

    std::vector<VFileName> written;
    ASSERT_EQ(WriteRideToDatabase(db, {file}, false, false, AllDataKinds(), written, {}), L"");
    ASSERT_EQ(written.size(), 1u);
    const std::set<int> settled = GetDataKindsToUpdate(db, file);
    EXPECT_FALSE(settled.contains(4));
    EXPECT_FALSE(settled.contains(5));
    EXPECT_FALSE(settled.contains(13));
    // Nothing changed since the writing: no kind is written again.
    EXPECT_EQ(settled, std::set<int>());

    const std::int64_t gapIds = Count("select sum(z.id) from msr_zaz z join msr_trail r on z.msr_trail_id = r.id "
                                      "where r.filename = ?",
                                      name);
    const std::int64_t markIds = Count("select sum(m.id) from msr_opmark m join msr_trail r on m.msr_trail_id = r.id "
                                       "where r.filename = ?",
                                       name);
    ASSERT_GT(gapIds, 0);
    ASSERT_GT(markIds, 0);

    // The operator marks change a second later than they were written.
    ASSERT_TRUE(WaitForTheNextSecond());
    ChangeRide(file, RewriteOpMarks);
    std::set<int> expected = settled;
    expected.insert(4);
    expected.insert(13);
    EXPECT_EQ(GetDataKindsToUpdate(db, file), expected);

    written.clear();
    ASSERT_EQ(WriteRideToDatabase(db, {file}, false, true, {ChangedDataKinds}, written, {}), L"");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(LogHas(name + L": Данные, требующие обновления: "));
    EXPECT_TRUE(LogHas(L"Метки оператора и шпал, Маркеры"));
    // The gaps stayed as they were; the operator marks are new rows.
    EXPECT_EQ(
        Count("select sum(z.id) from msr_zaz z join msr_trail r on z.msr_trail_id = r.id where r.filename = ?", name),
        gapIds);
    EXPECT_NE(Count("select sum(m.id) from msr_opmark m join msr_trail r on m.msr_trail_id = r.id "
                    "where r.filename = ?",
                    name),
              markIds);
    EXPECT_EQ(RowsOf("msr_opmark", name), static_cast<std::int64_t>(marks));
    EXPECT_EQ(GetDataKindsToUpdate(db, file), settled);

    // New gaps: the gaps, the rail lengths and the joints they make are due.
    ASSERT_TRUE(WaitForTheNextSecond());
    ChangeRide(file,
               [](VDataSet& change)
               {
                   ASSERT_TRUE(change.Load(PRM_ZAZOR_LEFT));
                   change.MarkChanged(PRM_ZAZOR_LEFT);
               });
    EXPECT_EQ(GetDataKindsToUpdate(db, file), (std::set<int>{5, 6, 18}));
    written.clear();
    ASSERT_EQ(WriteRideToDatabase(db, {file}, false, true, {ChangedDataKinds}, written, {}), L"");
    EXPECT_EQ(GetDataKindsToUpdate(db, file), settled);
}

// The look at the kinds to update reads in read-only transactions: a ride whose row is whole costs no read-write
// transaction, and one whose counters are repaired writes them in one.
TEST_F(DbWriter, TheKindsToUpdateAreReadInReadOnlyTransactionsAndARepairWritesInOne)
{
    const VFileName file = WriteRide("read-only.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {4, 5}, written), L"");
    // The first look repairs the dates of the kinds not written.
    static_cast<void>(GetDataKindsToUpdate(db, file));
    VReadWriteEnds ends(*db);
    const std::set<int> settled = GetDataKindsToUpdate(db, file);
    EXPECT_EQ(ends.Count(), 0);
    EXPECT_EQ(GetDataKindsToUpdate(db, file), settled);
    EXPECT_EQ(ends.Count(), 0);

    Exec("update msr_trail set zaz_date = null, zaz_count = 0 where filename = 'read-only.c4f'");
    const std::int64_t repairs = ends.Count();
    EXPECT_EQ(GetDataKindsToUpdate(db, file), settled);
    EXPECT_EQ(ends.Count() - repairs, 1);
    EXPECT_EQ(Column("zaz_count", name), RowsOf("msr_zaz", name));
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and zaz_date is not null", name), 1);
}

// The repair is written after the look that read the row has ended: a writing of the kind that another program
// commits between them is newer than the repair, and its date and counter stay.
TEST_F(DbWriter, ARepairLeavesWhatAnotherProgramWroteSinceTheLook)
{
    const VFileName file = WriteRide("repair-meanwhile.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {4, 5}, written), L"");
    static_cast<void>(GetDataKindsToUpdate(db, file));
    Exec("update msr_trail set zaz_date = null, zaz_count = 0 where filename = 'repair-meanwhile.c4f'");
    VIBDatabase other;
    ConnectLike(other, *db);
    {
        VLookGate gate(*db);
        VTestThread look([&] { static_cast<void>(GetDataKindsToUpdate(db, file)); }, "the look at the kinds");
        ASSERT_TRUE(WaitFor([&] { return VLookGate::Arrived(other) >= 2; }));
        ExecuteCommitted(other, "update msr_trail set zaz_date = timestamp '2030-01-02 03:04:05', zaz_count = 77 "
                                "where filename = 'repair-meanwhile.c4f'");
        VLookGate::Open(other);
        ASSERT_TRUE(look.Join());
    }
    other.Disconnect();
    EXPECT_EQ(Column("zaz_count", name), 77);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and zaz_date = '2030-01-02 03:04:05'", name), 1);
    // The gate is gone with its sequences, for the tests after this one.
    EXPECT_EQ(QueryInteger(*db, "select count(*) from rdb$triggers where rdb$trigger_name = 'TG_LOOK_GATE'"), 0);
}

TEST_F(DbWriter, MissingCountersAreRepairedFromTheirTables)
{
    const VFileName file = WriteRide("repair.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {4, 5}, written), L"");
    Exec("update msr_trail set otst_date = null, otst_count = 7, zaz_date = null, zaz_count = 0 "
         "where filename = 'repair.c4f'");
    const std::set<int> kinds = GetDataKindsToUpdate(db, file);
    // No oversteps: one second before the ride's file date, count 0.
    EXPECT_EQ(Column("otst_count", name), 0);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and otst_date is not null", name), 1);
    // Gaps there: the latest of their dates and their number.
    EXPECT_EQ(Column("zaz_count", name), RowsOf("msr_zaz", name));
    EXPECT_EQ(Count("select count(*) from msr_trail r where r.filename = ? and abs(datediff(millisecond from "
                    "r.zaz_date to (select max(z.date_comp) from msr_zaz z where z.msr_trail_id = r.id))) < 1000",
                    name),
              1);
    EXPECT_TRUE(LogHas(name + L": Обновление счетчиков"));
    EXPECT_FALSE(kinds.contains(5));
}

TEST_F(DbWriter, RunOverFilesCountsAndReportsEachFile)
{
    const VFileName first = WriteRide("first.c4f");
    const VFileName second(StringToWString((folder / "second.c4f").string()));
    {
        std::ofstream broken(folder / "second.c4f");
        broken << "not a ride";
    }
    const VFileName third = WriteRide("third.c4f");
    std::vector<VFileName> written;
    EXPECT_EQ(WriteRideToDatabase(db, {first, second, third}, false, false, {4}, written, {}),
              L"2: second.c4f\nНе удалось открыть файл\n\n");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].GetName(), L"first.c4f");
    EXPECT_EQ(written[1].GetName(), L"third.c4f");

    // Changed only: the gaps were never written, the operator marks are current.
    written.clear();
    EXPECT_EQ(WriteRideToDatabase(db, {first}, false, true, {ChangedDataKinds}, written, {}), L"");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_GT(RowsOf("msr_zaz", first.GetName()), 0);
    // The kinds never written whose blocks the ride has; the rail lengths have no name of their own.
    EXPECT_TRUE(LogHas(L"first.c4f: Данные, требующие обновления: Статистика, Зазоры, ???, Маркеры, Комплексная "
                       L"оценка стыка, Контрольные участки"));

    // A file without its fault block is judged by its other blocks: what was never written is written.
    ChangeRide(third, RemoveFaultBlock);
    ASSERT_TRUE(GetDataKindsToUpdate(db, third).contains(5));
    written.clear();
    EXPECT_EQ(WriteRideToDatabase(db, {third}, false, true, {ChangedDataKinds}, written, {}), L"");
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ? and zaz_date is not null", third.GetName()), 1);
    EXPECT_EQ(GetDataKindsToUpdate(db, third), std::set<int>());

    // A cancel before the first file: nothing is touched and nothing reported.
    const VProgressFactory cancelled = [](int, const wchar_t*, VProgressCancel)
    { return std::make_unique<VRecordingProgress>(0); };
    written.clear();
    EXPECT_EQ(WriteRideToDatabase(db, {first, third}, false, true, {4}, written, cancelled), L"");
    EXPECT_TRUE(written.empty());

    EXPECT_EQ(GetDataKindName(6), L"???");
    EXPECT_EQ(GetDataKindName(17), L"Оценка по план.скоростям");
}

// The kinds of data that a test-kit ride does not hold (no full rail profile, no joint evaluation, no ballast
// channels) are told as information lines; the run has no error and writes no error line.
TEST_F(DbWriter, DataTheRideDoesNotHaveAreInformationLinesAndNoError)
{
    const VFileName file = WriteRide("every kind.c4f");
    const std::size_t before = GetProgramLog().GetVisibleCount();
    std::vector<VFileName> written;
    EXPECT_EQ(WriteRideToDatabase(db, {file}, false, false, AllDataKinds(), written, {}), L"");
    EXPECT_EQ(written.size(), 1u);
    const VProgramLog& log = GetProgramLog();
    for (std::size_t i = before; i < log.GetVisibleCount(); ++i)
        EXPECT_NE(log.GetVisibleRecord(i).GetLevel(), LogLevelError)
            << WStringToUtf8(log.GetVisibleRecord(i).GetText());
    for (const std::wstring& missing : {L"Не загружен параметр: " + GetParameterDisplayName(PRM_PPR_IZN_VERT_LEFT),
                                        L"Не загружен параметр: " + GetParameterDisplayName(PRM_REDUCED_WEAR_LEFT),
                                        L"Не загружен параметр: " + GetParameterDisplayName(PRM_COMPLEX_JOINTS),
                                        L"Не загружен параметр: " + GetParameterDisplayName(PRM_BALLAST_ARM_LEFT)})
        EXPECT_EQ(LogLevelOf(missing), LogLevelInfo) << WStringToUtf8(missing);
}

// "Отступления" and "Статистика" alone: both tables filled, no error; a row the database refuses is still an error
// of the run, and a red line.
TEST_F(DbWriter, OverstepsAndStatisticsAloneEndWithoutErrorAndARefusedRowIsOne)
{
    const VFileName file = WriteRide("oversteps and statistics.c4f");
    const std::wstring name = file.GetName();
    std::vector<VFileName> written;
    EXPECT_EQ(WriteRideToDatabase(db, {file}, false, false, {0, 3}, written, {}), L"");
    EXPECT_EQ(written.size(), 1u);
    EXPECT_GT(RowsOf("msr_count_oversteps", name), 0);
    const std::int64_t kms = RowsOf("msr_sssp_km", name);
    EXPECT_GT(kms, 0);

    Exec("alter table msr_sssp_km add constraint chk_test_stat_km check (km <> 5)");
    written.clear();
    const std::wstring result = WriteRideToDatabase(db, {file}, false, true, {0, 3}, written, {});
    Exec("alter table msr_sssp_km drop constraint chk_test_stat_km");
    EXPECT_EQ(result.rfind(L"1: " + name + L"\nЗанесение статистики: ", 0), 0u) << WStringToUtf8(result);
    EXPECT_NE(result.find(L"CHK_TEST_STAT_KM"), std::wstring::npos) << WStringToUtf8(result);
    EXPECT_TRUE(written.empty());
    EXPECT_EQ(LogLevelOf(L"CHK_TEST_STAT_KM"), LogLevelError);
    EXPECT_EQ(RowsOf("msr_sssp_km", name), kms) << "the refused step keeps the rows it had";
}
