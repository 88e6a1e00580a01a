/*
 * Runs three importers of the EKASUI package (kilometres of non-standard length, line classes and
 * level norms) against a real test database and compares what they leave behind. Each test writes
 * an XML entity from row builders, runs one importer over it and then reads back the stored rows,
 * the audit table and, where it matters, the stored version. The kilometre tests also follow a
 * database trigger that a full import switches off and an update leaves on, and the cached start
 * coordinates that depend on it. The fixture supplies the ways that the rows name, and a second
 * run over the first run's data shows whether an import can be repeated.
 */
#include "brenk/ekasui/EkasuiKmImport.h"
#include "brenk/ekasui/EkasuiLineClassImport.h"
#include "brenk/ekasui/EkasuiNormaLevelImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDatabase.h"


#include <stdexcept>
#include <stop_token>

namespace
{
using Lines = std::vector<std::string>;

// The apostrophe is deliberate: this code ends up in SQL texts and in the XML, so a value pasted
// in without quoting would break the statement.
const std::string Cyrillic = "О'Кей";
const std::string Main = "Главный №2";

// The extra attributes are appended after the fixed ones and replace none of them, so extra is for
// names that the builder does not set itself, such as ROWSTAMP, ISDELETE or HRONODATE. Numbers are
// passed as text so that a test can give a malformed one.
VGorsRow Km(const std::string& id, const std::string& direction, const std::string& way, const std::string& km,
            const std::string& length, const std::string& begin, const std::string& end, const VGorsRow& extra = {})
{
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", direction}, {"PUT_NOM", way},   {"KMID", id},
                 {"KM", km},      {"LENGTH", length},    {"BEGIN_M", begin}, {"END_M", end}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

VGorsRow LineClass(const std::string& id, const std::string& direction, const std::string& way,
                   const std::string& beginKm, const VGorsRow& codes)
{
    // The section lies within one kilometre, from metre 0 to 500. A bad beginKm such as "x"
    // therefore spoils both BEGIN_KM and END_KM.
    VGorsRow row{{"SITEID", "1"},       {"UP_NOM", direction}, {"PUT_NOM", way},    {"CLASS_LINEID", id},
                 {"BEGIN_KM", beginKm}, {"BEGIN_M", "0"},      {"END_KM", beginKm}, {"END_M", "500"}};
    row.insert(row.end(), codes.begin(), codes.end());
    return row;
}

// The default TYPE holds only while extra is left out. A call that passes its own extra must
// repeat TYPE to stay a level point, and passing {} gives a point with no TYPE at all.
VGorsRow Point(const std::string& way, const std::string& km, const std::string& m, const std::string& level,
               const VGorsRow& extra = {{"TYPE", "1"}})
{
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", way}, {"KM", km}, {"M", m}, {"UROV", level}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

// Firebird keeps 0 in rdb$trigger_inactive for an active trigger, so the tests expect "0" when the
// trigger is on.
const std::string TriggerState =
    "select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'TRG_AFTERINS_NON_STD_KM'";
} // namespace

class EkasuiKmClassLevelImport : public EkasuiDbTest
{
protected:
    // The ids 1 and 2 given here are the adm_way_id values that later queries and inserts name
    // directly. Way 2 has awkward text in both its direction and its own code, so each test that
    // uses it also exercises quoting and encoding.
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, Cyrillic, 0, 2, Main);
    }
    // Kept out of SetUp because the level norm tests need to choose how many of these rows the
    // road has: none, one or two. The road code '1' matches the SITEID of the row builders.
    void AddDefaultNod(const std::string& code = "1")
    {
        Exec("insert into adm_nod (adm_road_id, code, name) values ((select id from adm_road where code = '1'), " +
             Quoted(code) + ", 'По умолчанию')");
    }
};

TEST_F(EkasuiKmClassLevelImport, AFullKilometreImportWritesItsRowsWithTheTriggerOffAndSwitchesItOnAgain)
{
    context.commitInterval = 1;
    // One row for each outcome: 11 and 16 are good, 12a has a bad id, 13 a fractional length, 14 a
    // bad kilometre, and 15 a bad ROWSTAMP that costs only the stamp and not the row. Row 14 also
    // has a bad length, yet only its kilometre is reported.
    Write("KM", {Km("11", "11000", "1", "5", "1100", "1", "1100", {{"ROWSTAMP", "900"}}),
                 Km("12a", "11000", "1", "6", "900", "1", "900", {{"ROWSTAMP", "901"}}),
                 Km("13", "11000", "1", "7", "1000.5", "1", "1000", {{"ROWSTAMP", "902"}}),
                 Km("14", "11000", "1", "abc", "x", "1", "1000"),
                 Km("15", Cyrillic, Main, "3", "950", "1", "950", {{"ROWSTAMP", "abc"}}),
                 Km("16", "11000", "1", "8", "1000", "1", "1000")});
    // The coordinates are cast to integers so that the comparison does not depend on how fractions
    // are printed, and an empty abs_start is shown as -1. Ordering by the source id keeps the
    // lines in a fixed order.
    const std::string stored = "select d.code, w.code, t.km, t.len, cast(t.start_m as integer), "
                               "cast(t.end_m as integer), t.rowstamp, t.bpd_id, coalesce(t.abs_start, -1) "
                               "from tpl_nst_km t join tpl_nst_km_period p on p.id = t.tpl_nst_km_period_id "
                               "join adm_way w on w.id = p.adm_way_id join adm_direction d on d.id = "
                               "w.adm_direction_id order by t.bpd_id";
    Run(KmImporter);
    // The trigger did not fire for the rows (their cached starts stay empty for the driver's recomputation).
    const Lines rows{"11000|1|5|1100|1|1100|900|11|-1", Cyrillic + "|" + Main + "|3|950|1|950|NULL|15|-1",
                     "11000|1|8|1000|1|1000|1006|16|-1"};
    EXPECT_EQ(Rows(stored), rows);
    EXPECT_EQ(Rows(TriggerState), Lines{"0"});
    // The audit fields are type, code, kilometre, metre, ROWSTAMP and text. Rows written without a
    // ROWSTAMP appear with 1000 plus their position in the file: the fourth as 1004 here, the
    // sixth as 1006 among the stored rows.
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Нестандартные километры: полный импорт",
                              "E|-4|6|1|901|Ошибочный ID у записи с ROWSTAMP = 901",
                              // The value alone; the log line names the way and the kilometre not loaded.
                              "E|-7|7|1|902|Ошибочная длина километра: 1000.5",
                              "E|-7|NULL|NULL|1004|Ошибочный номер километра: abc",
                              "W|-7|3|1|NULL|KM: ROWSTAMP не является целым числом: abc",
                              "I|-1|NULL|NULL|NULL|Импортировано нестандартных километров: 3 из 6"}));
    // The version is stored although three of the six rows were refused: bad rows do not hold back
    // the package's version.
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'km'"), Lines{"2024-01-15T00:00:00"});

    Run(KmImporter);
    EXPECT_EQ(Rows(stored), rows) << "the same full file again duplicates nothing";
    EXPECT_EQ(Rows(TriggerState), Lines{"0"});
}

// A full import over a connection of its own, stopped while its first block of kilometres waits on the sender for
// a kilometre that the test holds (of another way, on a key of the table that the test adds and the import's first
// row shares: the import's way is held by none, for the import to take it and wait on the row): the sender is joined
// before the broken run is rolled back and the trigger goes on again, nothing of the run stays, the stop is told and
// the importer's thread ends; the same package again then takes every row.
TEST_F(EkasuiKmClassLevelImport, AFullImportStoppedWhileABlockIsOnItsWayLeavesNothingAndTheTriggerOn)
{
    // Way 1 gets its period in advance, and period 901 on way 2 gives the held row a parent that
    // has nothing to do with the import's way.
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (900, 1, '2000-01-01')");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (901, 2, '2000-01-01')");
    // Unique over km alone, so kilometre 1 of way 2 collides with kilometre 1 of way 1. An insert
    // that meets an uncommitted duplicate key has to wait for the other transaction, and that is
    // what stops the import at a known point.
    Exec("create unique index tg_held_km on tpl_nst_km (km)");
    std::vector<VGorsRow> rows;
    for (int km = 1; km <= 3500; ++km)
        rows.push_back(Km(std::to_string(km), "11000", "1", std::to_string(km), "1000", "1", "1000"));
    Write("KM", rows);
    // The import needs a connection of its own: the suite's connection holds the blocking row and
    // has to stay usable for the rollback while the import waits.
    context.database = ConnectAnother();
    VIBTransaction hold;
    database->StartTransaction(hold);
    database->ExecuteImmediate(hold, "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) "
                                     "values (901, 1, 1, 1000, 1000)");
    context.ResetForImporter();
    progress = std::make_unique<VImportCounter>();
    VTestThread worker([this](std::stop_token stop) { RunEkasuiImporter(stop, context, *progress, KmImporter); },
                       "the import");
    // The results of both waits are kept and asserted only after the cleanup. An assertion here
    // would leave the test with the thread running, the row held and the index in place.
    const bool started = WaitFor([this] { return context.Running(); });
    context.Go();
    const bool waited = started && WaitFor([this] { return AnotherConnectionRuns("tpl_nst_km"); });
    // The stop is requested while the row is still held. If the rollback came first, the blocked
    // insert could go through and the import could carry on before it saw the stop.
    worker.RequestStop();
    database->Rollback(hold);
    worker.Join();
    context.database->Disconnect();
    // Dropped before the first assertion that can end the test, so that a failure does not leave
    // the index to later tests.
    Exec("drop index tg_held_km");
    ASSERT_TRUE(waited);
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km"), Lines{"0"});
    EXPECT_EQ(Rows(TriggerState), Lines{"0"});
    EXPECT_NE(WStringToUtf8(context.Summary()).find(WStringToUtf8(ImportStoppedText)), std::string::npos)
        << WStringToUtf8(context.Summary());
    EXPECT_TRUE(progress->Finished());

    // The import's own connection has been disconnected, so the context goes back to the suite's
    // connection before it is used again.
    context.database = database;
    Run(KmImporter);
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km"), Lines{"3500"}) << "the same package again takes every row";
    EXPECT_EQ(Rows(TriggerState), Lines{"0"});
    // The kilometres go before the periods they refer to. This also clears periods 900 and 901,
    // which the test inserted itself.
    Exec("delete from tpl_nst_km");
    Exec("delete from tpl_nst_km_period");
}

TEST_F(EkasuiKmClassLevelImport, AnUpdateOfKilometresLeavesTheTriggerOn)
{
    Write("KM", {Km("1", "11000", "1", "5", "1100", "1", "1100"), Km("2", "11000", "1", "9", "900", "1", "900")});
    Run(KmImporter);
    // The second package is newer than the version stored by the first, and its rows carry
    // ISDELETE and HRONODATE, which makes it an update: 0 replaces kilometre 5 and 1 removes
    // kilometre 9.
    Write("KM",
          {Km("1", "11000", "1", "5", "1200", "1", "1200", {{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
           Km("2", "11000", "1", "9", "900", "1", "900", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}})},
          "2024-02-01T00:00:00");
    Run(KmImporter);
    // The trigger gave the updated kilometre its cached start.
    EXPECT_EQ(Rows("select bpd_id, len, cast(abs_start as integer) from tpl_nst_km"), Lines{"1|1200|5001"});
    EXPECT_EQ(Rows(TriggerState), Lines{"0"});
    // Each run writes an opening and a closing line with code -1. The first import takes indexes 0
    // and 1, so index 2 is the opening line of the update.
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id").at(2),
              "Нестандартные километры: обновление");
}

TEST_F(EkasuiKmClassLevelImport, AnUpdateLeavesEveryKilometreOfItsWayWithItsStart)
{
    Write("KM", {Km("1", "11000", "1", "5", "1000", "0", "1000"), Km("2", "11000", "1", "6", "1100", "0", "1100"),
                 Km("3", "11000", "1", "7", "1000", "0", "1000"), Km("4", "11000", "1", "8", "1000", "0", "1000")});
    Run(KmImporter);
    // The full import leaves the starts empty, so the test fills them itself to have correct
    // values that the update could make wrong.
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    const std::string starts = "select km, len, cast(abs_start as integer) from tpl_nst_km order by km";
    // Kilometre 6 is 1100 long, so kilometre 7 starts at 6000 + 1100 = 7100 and kilometre 8 at
    // 8100.
    ASSERT_EQ(Rows(starts), (Lines{"5|1000|5000", "6|1100|6000", "7|1000|7100", "8|1000|8100"}));
    const VGorsRow updated{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    Write("KM", {Km("2", "11000", "1", "6", "1200", "0", "1200", updated)}, "2024-02-01T00:00:00");
    Run(KmImporter);
    // The kilometres after the longer one move with it, within the update's own run.
    EXPECT_EQ(Rows(starts), (Lines{"5|1000|5000", "6|1200|6000", "7|1000|7200", "8|1000|8200"}));

    // A row that the database refuses sends its way's rows again one by one, the trigger keeping the starts:
    // the later kilometres of the replaced one are left to be computed again.
    Exec("alter table tpl_nst_km add constraint tg_no_len_900 check (len <> 900)");
    const VGorsRow later{{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01T00:00:00"}};
    // The row of length 900 breaks the constraint just added, while the row of length 1300 is
    // valid. Both are on one way, so the refusal of one decides how the other is written.
    Write(
        "KM",
        {Km("2", "11000", "1", "6", "1300", "0", "1300", later), Km("4", "11000", "1", "8", "900", "0", "900", later)},
        "2024-03-01T00:00:00");
    Run(KmImporter);
    // Kilometre 6 takes its new length and keeps its start. The refused kilometre 8 keeps its old
    // length of 1000, but its start is cleared with that of kilometre 7, because 7100 plus any
    // older shift no longer fits a kilometre 6 of 1300.
    EXPECT_EQ(Rows(starts), (Lines{"5|1000|5000", "6|1300|6000", "7|1000|NULL", "8|1000|NULL"}));
}

TEST_F(EkasuiKmClassLevelImport, AnUpdateWhoseStartsTheDatabaseRefusesStillTakesItsKilometres)
{
    Write("KM", {Km("1", "11000", "1", "5", "1000", "0", "1000"), Km("2", "11000", "1", "6", "1100", "0", "1100"),
                 Km("3", "11000", "1", "7", "1000", "0", "1000")});
    Run(KmImporter);
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    // The start that the longer kilometre 6 gives kilometre 7 is refused; the trigger only clears it.
    Exec("alter table tpl_nst_km add constraint tg_start_below_7150 check (abs_start is null or abs_start < 7150)");
    // With kilometre 6 at 1200, kilometre 7 would start at 6000 + 1200 = 7200, above the limit of
    // 7150. The row in the file breaks no constraint; only the derived start does.
    Write("KM",
          {Km("2", "11000", "1", "6", "1200", "0", "1200", {{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}})},
          "2024-02-01T00:00:00");
    Run(KmImporter);
    EXPECT_EQ(Rows("select km, len, cast(abs_start as integer) from tpl_nst_km order by km"),
              (Lines{"5|1000|5000", "6|1200|6000", "7|1000|NULL"}));
    // An empty start can be computed again later, so the refusal appears as neither an error nor a
    // warning in the audit.
    EXPECT_EQ(Rows("select type_bug, description from srv_report where type_bug <> 'I'"), Lines{});
    EXPECT_EQ(Rows("select description from srv_report order by id desc rows 1"),
              Lines{"Импортировано нестандартных километров: 1 из 1"});
}

TEST_F(EkasuiKmClassLevelImport, AKilometreMovedToAnotherWayLeavesNoStartOfEitherWayWrong)
{
    // Here the id and the code differ: way id 3 has the code "2". The rows name the way "2", while
    // the query on the result shows 3.
    AddWay(1, "11000", 0, 3, "2");
    Write("KM", {Km("1", "11000", "1", "5", "1000", "0", "1000"), Km("2", "11000", "1", "6", "1100", "0", "1100"),
                 Km("3", "11000", "1", "7", "1000", "0", "1000"), Km("4", "11000", "2", "5", "1300", "0", "1300"),
                 Km("5", "11000", "2", "8", "1000", "0", "1000")});
    Run(KmImporter);
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    // Kilometre 6 of way 1 becomes kilometre 6 of way 2, whose kilometre 5 goes.
    const VGorsRow changed{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
    // Kilometre 6 keeps its source id 2 and changes only its way, so the import has to find the
    // stored row by id and not by the way named in the file.
    Write("KM",
          {Km("2", "11000", "2", "6", "1100", "0", "1100", changed),
           Km("4", "11000", "2", "5", "1300", "0", "1300", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}})},
          "2024-02-01T00:00:00");
    Run(KmImporter);
    // Puts the cached start next to the one that the database computes afresh. The left join keeps
    // a kilometre in the result even when the function returns no row for it.
    const std::string starts = "select p.adm_way_id, n.km, coalesce(cast(n.abs_start as integer), -1), cast(b.abscoord "
                               "as integer) from tpl_nst_km n join tpl_nst_km_period p on p.id = "
                               "n.tpl_nst_km_period_id left join get_abscoord_base(p.adm_way_id, n.km, n.start_m, "
                               "p.start_date) b on 1 = 1 order by p.adm_way_id, n.km";
    // A cached start is the computed one or none (-1); the way of the group has every one.
    const Lines moved{"1|5|5000|5000", "1|7|-1|7000", "3|6|6000|6000", "3|8|8100|8100"};
    // On way 3, kilometre 6 is 100 longer than standard and the absent kilometre 7 counts as 1000,
    // so kilometre 8 starts at 8100. On way 1, kilometre 7 falls back to 7000 once the long
    // kilometre has left; its cached 7100 would be wrong, so it is empty.
    EXPECT_EQ(Rows(starts), moved);
    Run(KmImporter);
    EXPECT_EQ(Rows(starts), moved) << "the same update again changes nothing";
}

// A kill while an update recomputes its way's starts: nothing of the killed run stays, and the rerun leaves every
// kilometre of the way with its start.
TEST_F(EkasuiKmClassLevelImport, AKillInsideTheRecomputedStartsLeavesTheOldRowsAndTheRerunTheirStarts)
{
    Write("KM", {Km("1", "11000", "1", "5", "1000", "0", "1000"), Km("2", "11000", "1", "6", "1100", "0", "1100"),
                 Km("3", "11000", "1", "7", "1000", "0", "1000")});
    Run(KmImporter);
    // A period of the way that ended long ago, its kilometre without a cached start.
    Exec("insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (1, '1990-01-01', '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len, start_m, end_m) select id, 3, 1000, 0, 1000 from "
         "tpl_nst_km_period where start_date = '1990-01-01'");
    Exec("execute procedure recalc_nst_km_abs_start(null)");
    // The recomputation just called covers the old period as well, so its start is emptied again.
    // Only then does the update's own recomputation have to write kilometre 3, which is the event
    // the trigger below waits for.
    Exec("update tpl_nst_km set abs_start = null where km = 3");
    const std::string starts = "select km, len, cast(abs_start as integer) from tpl_nst_km order by km";
    const Lines before{"3|1000|NULL", "5|1000|5000", "6|1100|6000", "7|1000|7100"};
    ASSERT_EQ(Rows(starts), before);
    Write("KM",
          {Km("2", "11000", "1", "6", "1200", "0", "1200", {{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}})},
          "2024-02-01T00:00:00");

    // The start of the old period's kilometre, which only the recomputation of the way writes, waits for a row that
    // this test holds; there the run is killed.
    Exec("insert into srv_options (default_km_length) values (1000)");
    // The trigger reacts only when kilometre 3 receives a start, so the writes to kilometres 5, 6
    // and 7 pass it freely. Its update changes no value; it exists to wait for the row lock held
    // by the test.
    Exec("create trigger tg_wait_in_recomputation for tpl_nst_km after update as begin if (new.km = 3 and "
         "new.abs_start is not null) then update srv_options set default_km_length = default_km_length; end");
    // The first argument takes the lock, the second runs the import over a connection of its own,
    // and the last tells when that connection has reached the recomputation. The result is
    // asserted because a run that never got there would prove nothing about a kill at that point.
    const bool blocked = RunKilledWhileHolding(
        "update srv_options set default_km_length = default_km_length",
        [&](const boost::shared_ptr<VIBDatabase>& own)
        {
            context.database = own;
            Run(KmImporter);
        },
        [&] { return AnotherConnectionRuns("recalc_nst_km_abs_start"); });
    ASSERT_TRUE(blocked) << "the update reached the recomputation";
    EXPECT_EQ(Rows(starts), before);

    Run(KmImporter);
    // Kilometre 3 now has its start of 3000, which shows that the recomputation covers the ended
    // period of the way too. The helper trigger still exists, but nobody holds its row any more.
    EXPECT_EQ(Rows(starts), (Lines{"3|1000|3000", "5|1000|5000", "6|1200|6000", "7|1000|7200"}));
}

TEST_F(EkasuiKmClassLevelImport, AKilometreImportBrokenOffSwitchesTheTriggerOnAgain)
{
    Write("KM", {Km("1", "11000", "1", "5", "1100", "1", "1100"), Km("2", "11000", "7", "6", "900", "1", "900")});
    // The way of the second row is unknown; its resolution fails with a database error.
    context.resolveWay = [](VIBTransaction&, const std::wstring&, const std::wstring&) -> std::optional<std::int32_t>
    { throw std::runtime_error("нет связи с сервером"); };
    Run(KmImporter);
    // The run ended through an exception after a full import had begun, so the trigger has to come
    // back on along the failure path and not only after a normal end.
    EXPECT_EQ(Rows(TriggerState), Lines{"0"});
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km"), Lines{"0"}) << "the broken-off run is rolled back";
    EXPECT_EQ(Rows("select code_bug, description from srv_report where code_bug = -32765"),
              Lines{"-32765|Импорт прерван ошибкой: нет связи с сервером"});
}

TEST_F(EkasuiKmClassLevelImport, LineClassesAreCodedAndAFullImportReplacesTheWaysRows)
{
    const std::string text = "'; -- Путь";
    struct Case
    {
        VGorsRow codes;
        std::string stored;
        Lines audit;
    };
    // An empty CLASS falls back to CLASS_NOM, but a CLASS of "0" does not: the fifth case stores 0
    // despite a CLASS_NOM of 2. Classes 1 to 5 are accepted here and 6 becomes 0. A GROUP_CODE
    // that is present but empty gives only a warning, while the fourth case, with no GROUP_CODE at
    // all, gives an error.
    const Case cases[] = {
        {{{"CLASS", "3"}, {"GROUP_CODE", "П"}}, "3|3", {}},
        {{{"CLASS", ""}, {"CLASS_NOM", "4"}, {"GROUP_CODE", "c"}}, "4|2", {}},
        {{{"CLASS", "6"}, {"GROUP_CODE", "С"}},
         "0|0",
         {"E|-18|Ошибочный класс линии: 6 Направление-путь: 11000 - 1", "E|-18|Ошибочная группа линии"}},
        {{{"CLASS", "x"}},
         "0|0",
         {"E|-7|Ошибочный класс линии: x Направление-путь: 11000 - 1",
          "E|-18|Ошибочный класс линии: x Направление-путь: 11000 - 1", "E|-18|Ошибочная группа линии"}},
        {{{"CLASS", "0"}, {"CLASS_NOM", "2"}, {"GROUP_CODE", "в"}},
         "0|1",
         {"E|-18|Ошибочный класс линии: 0 Направление-путь: 11000 - 1"}},
        {{{"CLASS", "5"}, {"GROUP_CODE", ""}}, "5|0", {"W|-22|Пустая группа линии"}},
        {{{"GROUP_CODE", "М"}}, "0|7", {"W|-22|Пустой класс линии"}},
        {{{"CLASS", "1"}, {"GROUP_CODE", "ПП"}}, "1|0", {"E|-18|Ошибочная группа линии"}},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.stored);
        Exec("delete from srv_report");
        Write("CLASS_LINE", {LineClass("7", "11000", "1", "1", item.codes)});
        Run(LineClassImporter);
        // Bad codes never cost the row: it is stored with 0 in place of what could not be coded.
        // As each pass is a full import of the same way, its row replaces the one before and a
        // single line is left.
        EXPECT_EQ(Rows("select enu_lineclass_id, enu_special_lines_id from apr_lineclass"), Lines{item.stored});
        EXPECT_EQ(Rows("select type_bug, code_bug, description from srv_report where code_bug <> -1 and "
                       "adm_way_id = 1 and km = 1 and m = 0 order by id"),
                  item.audit);
    }

    Exec("delete from srv_report");
    // A stored row of way 2 that the file does not contain. The full import must remove it because
    // the file has rows for way 2, so id 99 is missing from the expected lines.
    Exec("insert into apr_lineclass (adm_way_id, start_km, start_m, end_km, end_m, bpd_id) values (2, 40, 0, 41, 0, "
         "99)");
    // Two rows go in. Rows 3 and 4 share one unknown way, whose name would end a string and start
    // a comment if pasted into SQL, and row 5 has a bad kilometre.
    Write("CLASS_LINE",
          {LineClass("1", "11000", "1", "1", {{"CLASS", "2"}, {"GROUP_CODE", "Т"}}),
           LineClass("2", Cyrillic, Main, "2", {{"CLASS", "1"}, {"GROUP_CODE", "Т"}}),
           LineClass("3", "11000", text, "3", {{"CLASS", "1"}}), LineClass("4", "11000", text, "4", {{"CLASS", "1"}}),
           LineClass("5", "11000", "1", "x", {{"CLASS", "1"}})});
    const std::string stored = "select adm_way_id, start_km, enu_lineclass_id, enu_special_lines_id, bpd_id "
                               "from apr_lineclass order by bpd_id";
    Run(LineClassImporter);
    const Lines rows{"1|1|2|6|1", "2|2|1|6|2"};
    EXPECT_EQ(Rows(stored), rows);
    Run(LineClassImporter);
    EXPECT_EQ(Rows(stored), rows) << "the same full file again duplicates nothing";
    // The unknown way is reported once in each run although two rows name it, while both of them
    // count among the three not loaded: 2 of 5.
    EXPECT_EQ(
        Rows("select code_bug, description from srv_report where code_bug in (-17, -1) order by id"),
        (Lines{"-1|Класс линии: полный импорт", "-17|Не удалось определить ID пути " + text + " направления 11000",
               "-1|Импортировано классов линий: 2 из 5", "-1|Класс линии: полный импорт",
               "-17|Не удалось определить ID пути " + text + " направления 11000",
               "-1|Импортировано классов линий: 2 из 5"}));
}

TEST_F(EkasuiKmClassLevelImport, AnUpdateOfLineClassesDeletesAndReplacesByTheSourceId)
{
    Write("CLASS_LINE",
          {LineClass("1", "11000", "1", "1", {{"CLASS", "2"}}), LineClass("2", "11000", "1", "2", {{"CLASS", "2"}}),
           LineClass("3", Cyrillic, Main, "3", {{"CLASS", "2"}})});
    Run(LineClassImporter);
    // Row 3 is to be deleted under another direction, way and kilometre than it was stored with,
    // so only its source id can match. Row 2 is absent from the update and has to stay as it is.
    Write("CLASS_LINE",
          {LineClass("1", "11000", "1", "1", {{"CLASS", "4"}, {"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00"}}),
           LineClass("3", "11000", "1", "9", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00"}})},
          "2024-02-01T00:00:00");
    Run(LineClassImporter);
    EXPECT_EQ(Rows("select bpd_id, adm_way_id, start_km, enu_lineclass_id from apr_lineclass order by bpd_id"),
              (Lines{"1|1|1|4", "2|1|2|2"}));
}

TEST_F(EkasuiKmClassLevelImport, LevelNormsArePairedFromTheSortedPointsOfEachWay)
{
    AddDefaultNod();
    // The ways get ids equal to their codes, so way 8 in the norms and adm_way_id 8 in the audit
    // mean the same way. Way 2 comes from SetUp and has no points.
    for (int way = 3; way <= 9; ++way)
        AddWay(1, "11000", 0, way, std::to_string(way));
    // Way 9 has two current periods.
    Exec("insert into apr_norma_level_period (adm_way_id, start_date) values (9, '2020-01-01')");
    Exec("insert into apr_norma_level_period (adm_way_id, start_date) values (9, '2021-01-01')");
    // A norm joins two neighbouring points of the same non-zero level, in order of place. When the
    // second point differs, both are used up: on way 4 the 6 at kilometre 1 meets -6 at kilometre
    // 2, and the next norm starts only at kilometre 3. Zeros open nothing, which is why the two on
    // way 1 give neither a norm nor a warning.
    Write("PLAN",
          {// 6, 6, 0, 0; a point of another kind between them is passed over.
           Point("1", "1", "0", "6"), Point("1", "1", "50", "-6", {{"TYPE", "01"}}), Point("1", "1", "60", "0", {}),
           Point("1", "1", "100", "6"), Point("1", "2", "0", "0"), Point("1", "3", "0", "0"),
           // 6, 0, 6, 6 and a bad level.
           Point("3", "1", "0", "6"), Point("3", "2", "0", "0", {{"TYPE", "1"}, {"ROWSTAMP", "77"}}),
           Point("3", "3", "0", "6"), Point("3", "4", "0", "6"),
           Point("3", "5", "0", "x", {{"TYPE", "1"}, {"ROWSTAMP", "78"}}),
           // 6, -6, -6, -6.
           Point("4", "1", "0", "6"), Point("4", "2", "0", "-6"), Point("4", "3", "0", "-6"),
           Point("4", "4", "0", "-6"),
           // Five times 6: the fifth stays open.
           Point("5", "1", "0", "6"), Point("5", "2", "0", "6"), Point("5", "3", "0", "6"), Point("5", "4", "0", "6"),
           Point("5", "5", "0", "6"),
           // Two points, and three: each way gets its norm.
           Point("6", "1", "0", "6"), Point("6", "1", "700", "6"), Point("7", "1", "0", "-6"),
           Point("7", "2", "0", "-6"), Point("7", "3", "0", "0"),
           // Listed out of order; rounded levels: -5.5 is -6, 6.5 is 7 (passed over), 5,6 is 6.
           Point("8", "2", "0", "5,6"), Point("8", "1", "100", "-5.5"), Point("8", "1", "900", "-6"),
           Point("8", "1", "950", "6.5"), Point("8", "3", "0", "6"),
           // Two points at one place: the database refuses the norm.
           Point("8", "7", "0", "6"), Point("8", "7", "0", "6"), Point("9", "1", "0", "6"), Point("9", "2", "0", "6")});
    const std::string stored =
        "select w.code, t.enu_norma_level_id, t.start_km, cast(t.start_m as integer), t.end_km, "
        "cast(t.end_m as integer) from apr_norma_level t join apr_norma_level_period p on p.id = "
        "t.apr_norma_level_period_id join adm_way w on w.id = p.adm_way_id order by w.id, t.start_km, t.start_m";
    Run(NormaLevelImporter);
    // The fields are way, level id, then start and end as kilometre and metre. Level 6 is stored
    // as id 3 and level -6 as id 2. The fifth point of way 5 adds no line, and way 9 adds none
    // because its period is ambiguous.
    const Lines norms{"1|3|1|0|1|100", "3|3|3|0|4|0", "4|2|3|0|4|0",     "5|3|1|0|2|0", "5|3|3|0|4|0",
                      "6|3|1|0|1|700", "7|2|1|0|2|0", "8|2|1|100|1|900", "8|3|2|0|3|0"};
    EXPECT_EQ(Rows(stored), norms);
    // The two warnings belong to ways 3 and 4 and name the place of the point that did not match,
    // kilometre 2 metre 0, not that of the point left open.
    EXPECT_EQ(Rows("select type_bug, code_bug, km, m, rowstamp, description from srv_report where code_bug not in "
                   "(-1, -32766) order by id"),
              (Lines{"E|-7|5|0|78|Ошибочное значение уровня: x Направление-путь: 11000 - 3",
                     "W|-16|2|0|NULL|Нет конечной точки нормы уровня", "W|-16|2|0|NULL|Нет конечной точки нормы уровня",
                     "E|-6|NULL|NULL|NULL|Не удалось определить период норм уровня пути 9 направления 11000 "
                     "(несколько текущих периодов)"}));
    EXPECT_EQ(Rows("select adm_way_id, km, m from srv_report where code_bug = -32766"), Lines{"8|7|0"});
    // The tenth norm is the one at kilometre 7 of way 8 that the database refused. The pair on way
    // 9 is not counted, as no period was found for it.
    EXPECT_EQ(Rows("select description from srv_report where code_bug = -1 order by id"),
              (Lines{"Нормы уровня: полный импорт", "Импортировано норм уровня: 9 из 10"}));
    // Progress counts every point in the file, including those of another type, the unreadable one
    // and those that open no norm.
    EXPECT_EQ(progress->Look().done, 34u);

    Run(NormaLevelImporter);
    EXPECT_EQ(Rows(stored), norms) << "the same full file again duplicates nothing";
}

TEST_F(EkasuiKmClassLevelImport, LevelNormsNeedTheRoadsOneDefaultNod)
{
    // These two points would form one norm on a road with a single default row, so an empty table
    // is due to the missing or doubled row.
    const std::vector<VGorsRow> points{Point("1", "1", "0", "6"), Point("1", "1", "100", "6")};
    // The order matters: the rows are added and never removed, so the pass with none has to come
    // before the pass with two.
    for (const int nods : {0, 2})
    {
        SCOPED_TRACE(nods);
        Exec("delete from srv_report");
        for (int i = 0; i < nods; ++i)
            AddDefaultNod(std::to_string(i + 1));
        Write("PLAN", points);
        Run(NormaLevelImporter);
        EXPECT_EQ(Rows("select count(*) from apr_norma_level"), Lines{"0"});
        // The error is the only audit line: the run is refused before it writes the opening line
        // that other imports begin with. Two candidates give the same text as none.
        EXPECT_EQ(Rows("select type_bug, code_bug, description from srv_report order by id"),
                  Lines{"E|-9|НОД отсутствует в БД ВЕЛТА"});
    }
}

TEST_F(EkasuiKmClassLevelImport, AnUpdateOfLevelNormsIsRefusedAndChangesNothing)
{
    // An older stored version gives the test something to lose: a refused update must not replace
    // it with the version of the package.
    Exec("insert into srv_ekasui (adm_road_id, entity, ekasui_ver) select id, 'plan_nl', '2023-01-01T00:00:00' "
         "from adm_road where code = '1'");
    // Both points have level 6 and would pair into a norm in a full import, so the empty table
    // shows the refusal and not a lack of matching points.
    Write("PLAN", {Point("1", "1", "0", "6", {{"TYPE", "1"}, {"ISDELETE", "0"}}), Point("1", "2", "0", "6")});
    Run(NormaLevelImporter);
    EXPECT_EQ(Rows("select count(*) from apr_norma_level"), Lines{"0"});
    EXPECT_EQ(Rows("select type_bug, code_bug, description from srv_report order by id"),
              (Lines{"I|-1|Нормы уровня: обновление", "D|-32768|Обновление норм уровня пока не поддерживается"}));
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'plan_nl'"), Lines{"2023-01-01T00:00:00"});
}
