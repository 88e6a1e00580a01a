// The main-way writer's steps on both kinds of connection the programs make: the suite's database on the test
// server, and the first-run database, a file of the user's own opened through the embedded engine. The chosen steps
// lie between steps that are not chosen; a later step that fails or is cancelled leaves what the earlier ones stored.

#include "calclib/dbwriter/MainWayRideWriter.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "calclib/dbwriter/tests/CurvesWriterFixture.h"
#include "calclib/dbwriter/tests/DbWriterTestFixture.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"

#include <ibase.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <ostream>

namespace
{
enum class VConnectionKind
{
    Server,
    Embedded,
};

void PrintTo(VConnectionKind kind, std::ostream* out)
{
    *out << (kind == VConnectionKind::Server ? "server" : "embedded");
}

// A progress window that answers "cancelled" once its line 0 has shown a text that begins with the given one.
class VCancelAtMessage : public VRecordingProgress
{
public:
    explicit VCancelAtMessage(std::wstring start) : start(std::move(start)) {}
    bool IsCancelled() override
    {
        return std::any_of(messages.begin(), messages.end(),
                           [this](const std::wstring& message) { return message.starts_with(start); });
    }

private:
    std::wstring start;
};

class MainWaySteps : public DbWriter, public ::testing::WithParamInterface<VConnectionKind>
{
protected:
    void SetUp() override
    {
        DbWriter::SetUp();
        if (HasFatalFailure() || GetParam() == VConnectionKind::Server)
            return;
        // The engine's threads must end before the process does.
        static const bool registered = std::atexit([] { fb_shutdown(0, fb_shutrsn_app_stopped); }) == 0;
        (void)registered;
        const auto settings = VTestDbSettings::FromEnvironment();
        const std::string path = (folder / "первый запуск.fdb").string();
        CreateEmbeddedDatabase(path, settings.user, TG_SQL_DIR);
        db->Disconnect();
        db->ConnectEmbedded(path.c_str(), settings.user.c_str(), settings.password.c_str(), VConnectLogging::Quiet);
        VIBTransaction transaction;
        db->StartTransaction(transaction);
        db->RunSqlFile(transaction, TG_PASSPORT_SQL, VScriptErrors::Stop);
        db->Commit(transaction);
    }
};

// The operator marks (step 5), the gaps (step 6) and the way markers (step 12); steps 1 to 4, 7 to 11 and 13 to 21
// are not chosen.
const std::set<int> kKinds{4, 5, 13};

// Three curves 10 m apart give a transition speed on each straight between them. The database refuses the second
// one, once the step has replaced the ride's curves and written the first: the step is an error that names the
// refusal, and the ride keeps the curves, transition speeds and counter of the writing before, row by row.
TEST_P(MainWaySteps, ARefusedTransitionSpeedKeepsTheCurvesOfTheWritingBefore)
{
    VCalcOptions::Instance().SetDefaults();
    VCalcOptions::SetInitialized();
    const VFileName file = MarkRideCurves(
        WriteRide("сопряжение кривых.c4f"), L"",
        {{2000, 60, 300, 60, 800, 90, 1}, {2430, 60, 300, 60, 800, 90, -1}, {2860, 60, 300, 60, 800, 90, 1}});
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, {1}, written), L"");
    const std::string speeds = " from msr_spd_vspr s join msr_plan_elem e on s.msr_plan_elem_id = e.id join "
                               "msr_trail r on e.msr_trail_id = r.id where r.filename = ?";
    const std::string elements = " from msr_plan_elem e join msr_trail r on e.msr_trail_id = r.id where r.filename = ?";
    // The stored rows by their ids: a row written again has a new one.
    const auto ids = [&]
    {
        return std::vector<std::int64_t>{
            Count("select count(*)" + speeds, name), Count("select sum(s.id)" + speeds, name),
            Count("select count(*)" + elements, name), Count("select sum(e.id)" + elements, name),
            Count("select count(*) from msr_curve c join msr_plan_elem e on "
                  "c.msr_plan_elem_id = e.id join msr_trail r on e.msr_trail_id = r.id "
                  "where r.filename = ?",
                  name)};
    };
    const std::vector<std::int64_t> before = ids();
    ASSERT_EQ(before[0], 2);
    ASSERT_EQ(before[4], 3);
    const std::int64_t counter = Column("crv_count", name);
    ASSERT_EQ(counter, 3);
    const std::int64_t lastSpeed = Count("select max(s.id)" + speeds, name);

    Exec("create trigger tg_test_refuse_speed for msr_spd_vspr before insert as begin if ((select start_abs from "
         "msr_plan_elem where id = new.msr_plan_elem_id) > 2800) then new.msr_plan_elem_id = null; end");
    const std::wstring failed = WriteMainWayRideToDatabase(file, db, nullptr, true, {1}, written);
    Exec("drop trigger tg_test_refuse_speed");
    EXPECT_FALSE(written);
    EXPECT_EQ(failed.rfind(L"Занесение кривых: ", 0), 0u) << WStringToUtf8(failed);
    EXPECT_NE(failed.find(L"MSR_PLAN_ELEM_ID"), std::wstring::npos) << WStringToUtf8(failed);
    EXPECT_NE(failed.find(L"insert into msr_spd_vspr"), std::wstring::npos) << WStringToUtf8(failed);
    EXPECT_EQ(ids(), before);
    EXPECT_EQ(Column("crv_count", name), counter);

    // Once nothing refuses, both transition speeds are written anew.
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, {1}, written), L"");
    EXPECT_TRUE(written);
    EXPECT_EQ(Count("select count(*)" + speeds, name), 2);
    EXPECT_GT(Count("select min(s.id)" + speeds, name), lastSpeed);
}

TEST_P(MainWaySteps, ALaterStepsFailureOrCancelKeepsWhatTheEarlierStepsStored)
{
    const VFileName file = WriteRide("шаги поездки.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, kKinds, written), L"");
    EXPECT_TRUE(written);
    const auto opmarks = static_cast<std::int64_t>(marks);
    const std::int64_t gaps = RowsOf("msr_zaz", name);
    const std::int64_t markers = RowsOf("msr_way_marker", name);
    ASSERT_GT(gaps, 0);
    ASSERT_GT(markers, 0);
    EXPECT_EQ(RowsOf("msr_opmark", name), opmarks);
    EXPECT_EQ(Column("zaz_count", name), gaps);
    EXPECT_EQ(Column("marker_count", name), markers);

    // The way markers cannot be stored now: the marks and gaps of this run stay stored, the markers keep the rows
    // they had.
    Exec("delete from msr_opmark");
    Exec("delete from msr_zaz");
    Exec("update msr_way_marker set ident_object = -1");
    Exec("alter table msr_way_marker add constraint chk_test_marker check (ident_object < 0)");
    const std::wstring failed = WriteMainWayRideToDatabase(file, db, nullptr, true, kKinds, written);
    Exec("alter table msr_way_marker drop constraint chk_test_marker");
    EXPECT_FALSE(written);
    EXPECT_EQ(failed.rfind(L"Занесение маркеров: insert into msr_way_marker", 0), 0u) << WStringToUtf8(failed);
    EXPECT_EQ(RowsOf("msr_opmark", name), opmarks);
    EXPECT_EQ(RowsOf("msr_zaz", name), gaps);
    EXPECT_EQ(Count("select count(*) from msr_way_marker m join msr_trail r on m.msr_trail_id = r.id "
                    "where r.filename = ? and m.ident_object = -1",
                    name),
              markers);

    // Cancelled in the gaps: the marks before them stay stored, the gaps keep their rows.
    Exec("delete from msr_opmark");
    VCancelAtMessage cancel(L"Загрузка оптических зазоров");
    EXPECT_EQ(WriteMainWayRideToDatabase(file, db, &cancel, true, kKinds, written), OperationCanceledMarker);
    EXPECT_FALSE(written);
    EXPECT_EQ(RowsOf("msr_opmark", name), opmarks);
    EXPECT_EQ(RowsOf("msr_zaz", name), gaps);
}

// The first step shares its transaction with the ride's registration: a refused first step undoes its own rows
// only, and the later steps store theirs on the registered ride.
TEST_P(MainWaySteps, AFailedFirstStepKeepsTheRegistrationOfANewRide)
{
    const VFileName file = WriteRide("первая поездка.c4f");
    const std::wstring name = file.GetName();
    bool written = true;
    Exec("alter table msr_count_oversteps add constraint chk_test_km check (km <> 5)");
    const std::wstring failed = WriteMainWayRideToDatabase(file, db, nullptr, false, {0, 4}, written);
    Exec("alter table msr_count_oversteps drop constraint chk_test_km");
    EXPECT_FALSE(written);
    EXPECT_EQ(failed.rfind(L"Занесение отступлений: insert into msr_count_oversteps", 0), 0u) << WStringToUtf8(failed);
    EXPECT_EQ(failed.find(L"Занесение меток оператора"), std::wstring::npos) << WStringToUtf8(failed);
    EXPECT_EQ(Count("select count(*) from msr_trail where filename = ?", name), 1);
    EXPECT_EQ(RowsOf("msr_count_oversteps", name), 0);
    EXPECT_EQ(Column("otst_count", name), 0);
    EXPECT_EQ(RowsOf("msr_opmark", name), static_cast<std::int64_t>(marks));
    EXPECT_EQ(Column("opmark_count", name), static_cast<std::int64_t>(marks));
}

// One row that the database refuses amid a step's rows, once the step has deleted the ride's old rows and written
// part of the new ones: the step keeps its old rows and its counter, the refusal is told under the step's name, and
// the steps before and after it store theirs. The gaps go to the server several at a time, the markers one by one.
TEST_P(MainWaySteps, ARowRefusedAmidAStepsRowsKeepsTheStepsOldRows)
{
    struct VCase
    {
        const char* table;
        const char* counter;
        std::wstring told;
    };
    const VCase cases[] = {{"msr_zaz", "zaz_count", L"Занесение зазоров: insert into msr_zaz"},
                           {"msr_way_marker", "marker_count", L"Занесение маркеров: insert into msr_way_marker"}};
    const VFileName file = WriteRide("отказ в строке.c4f");
    const std::wstring name = file.GetName();
    bool written = false;
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, false, kKinds, written), L"");
    const auto opmarks = static_cast<std::int64_t>(marks);
    for (const VCase& c : cases)
    {
        SCOPED_TRACE(c.table);
        const std::string ofRide =
            std::string(" from ") + c.table + " t join msr_trail r on t.msr_trail_id = r.id where r.filename = ?";
        // The stored rows by their ids: a row written again has a new one.
        const auto ids = [&]
        {
            return std::vector<std::int64_t>{Count("select count(*)" + ofRide, name),
                                             Count("select sum(t.id)" + ofRide, name),
                                             Count("select max(t.id)" + ofRide, name)};
        };
        const std::vector<std::int64_t> before = ids();
        const std::int64_t counter = Column(c.counter, name);
        ASSERT_EQ(counter, before[0]);
        // The trigger refuses the row at the middle place of the ride's rows, whichever side it is of.
        const VIBDataHandlerParameter places = QueryByName("select distinct t.abscoord" + ofRide + " order by 1", name);
        ASSERT_GE(places.GetRowCount(), 3u);
        const std::size_t middle = places.GetRowCount() / 2;
        const auto between = [&places](std::size_t row)
        { return FormatSqlDouble((places.GetField(row, 0).GetDouble() + places.GetField(row + 1, 0).GetDouble()) / 2, 6); };
        Exec("delete from msr_opmark");
        Exec(std::string("create trigger tg_test_refuse_one for ") + c.table +
             " before insert as begin if (new.abscoord > " + between(middle - 1) + " and new.abscoord < " +
             between(middle) + ") then new.msr_trail_id = null; end");
        const std::wstring failed = WriteMainWayRideToDatabase(file, db, nullptr, true, kKinds, written);
        Exec("drop trigger tg_test_refuse_one");
        EXPECT_FALSE(written);
        EXPECT_EQ(failed.rfind(c.told, 0), 0u) << WStringToUtf8(failed);
        EXPECT_NE(failed.find(L"MSR_TRAIL_ID"), std::wstring::npos) << WStringToUtf8(failed);
        EXPECT_EQ(ids(), before);
        EXPECT_EQ(Column(c.counter, name), counter);
        EXPECT_EQ(RowsOf("msr_opmark", name), opmarks);
        EXPECT_EQ(Column("opmark_count", name), opmarks);
    }
    // Each step of the ride again once nothing refuses: the rows written anew.
    const std::int64_t gaps = Count("select max(t.id) from msr_zaz t join msr_trail r on t.msr_trail_id = r.id "
                                    "where r.filename = ?",
                                    name);
    ASSERT_EQ(WriteMainWayRideToDatabase(file, db, nullptr, true, kKinds, written), L"");
    EXPECT_GT(Count("select min(t.id) from msr_zaz t join msr_trail r on t.msr_trail_id = r.id where r.filename = ?",
                    name),
              gaps);
}

INSTANTIATE_TEST_SUITE_P(BothConnections, MainWaySteps,
                         ::testing::Values(VConnectionKind::Server, VConnectionKind::Embedded));
} // namespace
