// The kilometre and artificial structure importers on the real server: packages written by the passport test kit,
// read back with SQL, with the audit rows of what they refused; the kilometre trigger on again whatever happens.

#include "brenk/gors/package/GorsAdministrationImport.h"
#include "brenk/gors/package/GorsKilometreImport.h"
#include "brenk/gors/package/GorsStructureImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDatabase.h"

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace
{
class GorsKilometreStructureImport : public GorsDbTest
{
protected:
    std::string Trigger()
    {
        return Rows("select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
                    "'TRG_AFTERINS_NON_STD_KM'")
            .at(0);
    }
};

VGorsRow Kilometre(const char* direction, const char* way, const char* km, const char* begin, const char* end)
{
    VGorsRow row{{"up_nom", direction}, {"put_nom", way}, {"km", km}};
    if (begin != nullptr)
        row.emplace_back("begin_m", begin);
    if (end != nullptr)
        row.emplace_back("end_m", end);
    return row;
}

VGorsRow Structure(const char* type, const char* beginKm, const char* endM, const char* way = "1")
{
    VGorsRow row{{"up_nom", "100"}, {"put_nom", way}};
    if (type != nullptr)
        row.emplace_back("type", type);
    if (beginKm != nullptr)
        row.emplace_back("begin_km", beginKm);
    row.emplace_back("begin_m", "100");
    row.emplace_back("end_km", "3");
    row.emplace_back("end_m", endM);
    return row;
}
} // namespace

TEST_F(GorsKilometreStructureImport, KilometresGoIntoTheCurrentPeriodsWithTheTriggerOnAgain)
{
    AddWay(1, "100", 0, 11, "1");
    AddWay(2, "Д'4", 1, 12, "Путь'№1");
    AddWay(1, "100", 0, 13, "2");
    // Earlier kilometres in the current periods (their starts computed by the trigger): way 1's go before its new
    // ones (its rejected rows are of other kilometres), way 2 keeps its own, as its only row is rejected, and the
    // run says so. The imported ones get no start while it is off.
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (6, 13, '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (5, 90, 0, 1000)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (6, 91, 0, 1000)");
    WriteGorsRows(folder, "KM",
                  {Kilometre("100", "1", "5", "0", "1100"), Kilometre("Д'4", "Путь'№1", "7", "0", "1000"),
                   Kilometre("100", "2", "12a", "0", "1000"), Kilometre("100", "1", "12", "0,5", "1000"),
                   Kilometre("100", "1", "8", "0", nullptr), Kilometre("100", "1", "9", "500", "100"),
                   Kilometre("999", "1", "1", "0", "1000"), Kilometre("100", "1", "6", "0", "900")},
                  VGorsPackageOptions{3, "3.1", "1"});
    const VImportCounter& state = Run(GorsKilometreImporter());
    EXPECT_EQ(state.Look().total, 8u);
    EXPECT_EQ(state.Look().done, 8u);
    EXPECT_EQ(Trigger(), "0");
    EXPECT_EQ(Rows("select p.adm_way_id, k.km, k.start_m, k.end_m, k.len, k.abs_start from tpl_nst_km k join "
                   "tpl_nst_km_period p on p.id = k.tpl_nst_km_period_id order by p.adm_way_id, k.km"),
              (std::vector<std::string>{"11|5|0|1100|NULL|NULL", "11|6|0|900|NULL|NULL", "12|7|0|1000|NULL|NULL",
                                        "13|91|0|1000|NULL|91000"}));
    const auto audit = Audit();
    ASSERT_EQ(audit.size(), 7u);
    EXPECT_EQ(audit[0], "E|-7|Ошибочный номер километра: 12a");
    EXPECT_EQ(audit[1], "E|-7|Ошибочный начальный метр: 0,5");
    EXPECT_EQ(audit[2], "E|-7|Ошибочный конечный метр: NULL");
    EXPECT_EQ(audit[3].substr(0, 9), "E|-32766|");
    EXPECT_EQ(audit[4], "W|-27|Не удалось определить тип направления 999. Направление не загружено.");
    EXPECT_EQ(audit[5], "E|-7|Путь 2 направления 100: данные таблицы TPL_NST_KM не заменены, прежние сохранены");
    EXPECT_EQ(audit[6], "I|-1|Импортировано нестандартных километров: 3 из 8, не заменено из-за отказа проверки: 1 "
                        "(прежние данные сохранены)");
    // The rejected rows name their way; the refused insert carries its kilometre and metre.
    EXPECT_EQ(Rows("select code_bug, adm_way_id, km, m from srv_report where code_bug in (-7, -32766) order by id"),
              (std::vector<std::string>{"-7|13|NULL|NULL", "-7|11|NULL|NULL", "-7|11|NULL|NULL", "-32766|NULL|9|500",
                                        "-7|NULL|NULL|NULL"}));

    // An update package replaces the way's kilometres of its current period.
    context.importNumber = -2;
    WriteGorsRows(folder, "KM", {Kilometre("100", "1", "20", "0", "1200")});
    Run(GorsKilometreImporter());
    EXPECT_EQ(Rows("select p.adm_way_id, k.km from tpl_nst_km k join tpl_nst_km_period p on p.id = "
                   "k.tpl_nst_km_period_id order by p.adm_way_id, k.km"),
              (std::vector<std::string>{"11|20", "12|7", "13|91"}));
    EXPECT_EQ(Audit(), std::vector<std::string>{"I|-1|Импортировано нестандартных километров: 1 из 1"});
    EXPECT_EQ(Trigger(), "0");
}

TEST_F(GorsKilometreStructureImport, TheTriggerIsOnAgainWhenItsScopeIsLeftByAnError)
{
    AddWay(1, "100", 0, 11, "1");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    EXPECT_THROW(
        {
            VTriggerSwitchedOff trigger(*context.database, transaction, "TRG_AFTERINS_NON_STD_KM");
            EXPECT_EQ(Trigger(), "1");
            context.database->ExecuteImmediate(
                transaction, "insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (5, 1, 0, 900)");
            trigger.Restore();
            throw std::runtime_error("сбой");
        },
        std::runtime_error);
    EXPECT_EQ(Trigger(), "0");
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(Rows("select count(*) from tpl_nst_km"), std::vector<std::string>{"0"});
}

TEST_F(GorsKilometreStructureImport, StructuresGoIntoTheirTablesByType)
{
    AddWay(1, "100", 0, 11, "1");
    WriteGorsRows(folder, "ISSOEXT",
                  {Structure("0", "1", "0"), Structure("4", "2", "0"), Structure("3", "1", "0"),
                   Structure("5", "1", "0"), Structure("7", "1", "0"), Structure("03", "1", "0"),
                   Structure("", "1", "0"), Structure(nullptr, "1", "0"), Structure("3", "2", "12.5"),
                   Structure("1", "2", "12.5"), Structure("5", nullptr, "0"), Structure("2", "9", "0"),
                   Structure("0", "1", "0", "9")});
    const VImportCounter& state = Run(GorsStructureImporter());
    EXPECT_EQ(state.Look().done, 13u);
    EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, name, enu_bridge_type_id, enu_point_object_type_id from "
                   "bld_bridge_section order by start_km"),
              (std::vector<std::string>{"1|100|3|0|NULL|1|100", "2|100|3|0|NULL|1|100"}));
    EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, name, enu_point_object_type_id from bld_tunnel_section"),
              std::vector<std::string>{"1|100|3|0|NULL|100"});
    EXPECT_EQ(Rows("select start_km, start_m, end_km, end_m, '[' || name || ']', enu_side_id, "
                   "enu_point_object_type_id from apr_crossings"),
              std::vector<std::string>{"1|100|3|0|[]|0|41"});
    const auto audit = Audit();
    ASSERT_EQ(audit.size(), 10u);
    // The rows of a type outside the table count among the package's structures, each with its warning.
    const char* const unknownTypes[] = {"7", "03", "", "NULL"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(audit[i], std::string("W|-7|Неизвестный тип искусственного сооружения: ") + unknownTypes[i] +
                                ". Путь 1, направление 100. Сооружение не загружено.");
    EXPECT_EQ(audit[4], "E|-7|Ошибочный конечный метр: 12.5");
    EXPECT_EQ(audit[5], "E|-7|Ошибочный конечный метр: 12.5. Путь 1, направление 100. Данный мост не загружен.");
    EXPECT_EQ(audit[6],
              "E|-7|Ошибочный начальный километр: NULL. Путь 1, направление 100. Данный переезд не загружен.");
    EXPECT_EQ(audit[7].substr(0, 9), "E|-32766|");
    EXPECT_EQ(audit[8].rfind("E|-6|Не удалось определить период", 0), 0u) << audit[8];
    EXPECT_EQ(audit[9], "I|-1|Импортировано искусственных сооружений: 4 из 13");
    EXPECT_EQ(Rows("select km, m from srv_report where code_bug = -32766"), std::vector<std::string>{"9|100"});
}

TEST_F(GorsKilometreStructureImport, AMissingFileIsNamedAndEndsTheRun)
{
    struct Case
    {
        const VGorsImporter& importer;
        std::function<void()> package;
        std::string audit;
    };
    const Case cases[] = {
        {GorsKilometreImporter(), [] {}, "E|-2|Файл KM.00.xml не существует."},
        {GorsStructureImporter(), [] {}, "E|-2|Файл ISSOEXT.00.xml не существует."},
        {GorsAdministrationImporter(), [this] { WriteGorsRows(folder, "PODRGR", {{{"up_nom", "1"}}}); },
         "E|-2|Файл PODR.00.xml не существует."},
        {GorsAdministrationImporter(), [this] { WriteGorsRows(folder, "PODR", {{{"type", "ПЧ"}}}); },
         "E|-2|Файл PODRGR.00.xml не существует."},
        {GorsAdministrationImporter(),
         [this]
         {
             WriteGorsRows(folder, "PODR", {{{"type", "ПЧ"}}});
             root.Write("пакет ГОРС/podrgr.00.xml", "<objects");
         },
         "E|-3|Файл PODRGR.00.xml не загружен"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.audit);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        test.package();
        --context.importNumber;
        const VImportCounter& state = Run(test.importer);
        EXPECT_TRUE(state.Finished());
        // Only the units' audit rows of a package read before can precede the early end.
        const auto audit = Audit();
        ASSERT_FALSE(audit.empty());
        EXPECT_EQ(audit.back(), test.audit);
        EXPECT_EQ(audit.size(), test.audit.find("-3|") == std::string::npos ? 1u : 3u);
        EXPECT_EQ(Trigger(), "0");
    }
}

TEST_F(GorsKilometreStructureImport, ASwitchOnThatFailsIsLoggedAndLeavesNoTransactionOpen)
{
    Exec("create trigger test_switched_off for tpl_nst_km active after insert as begin end");
    VIBTransaction transaction;
    context.database->StartTransaction(transaction);
    VLogCapture log;
    {
        VTriggerSwitchedOff trigger(*context.database, transaction, "TEST_SWITCHED_OFF");
        // Gone before the scope ends: switching it on again fails.
        Exec("drop trigger test_switched_off");
    }
    EXPECT_EQ(transaction.handle, 0u);
    EXPECT_EQ(context.database->GetOpenTransactionCount(), 0u);
    EXPECT_FALSE(log.Texts(1).empty());
}

TEST_F(GorsKilometreStructureImport, AKilometreListedAsMissingAtTheStartOfAnotherRoadsStretchStaysWithThatRoad)
{
    // Way 100 - 1 runs through road 1 up to km 5 and through road 2 from there on.
    AddWay(1, "100", 0, 11, "1");
    SplitWay11BetweenRoads1And2();
    // Road 2's kilometres: km 5 listed as missing (no metres), km 12 with its length; road 1's km 3.
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, len) values (5, 5, 0)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (5, 12, 0, 1100)");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (5, 3, 0, 900)");
    WriteGorsRows(folder, "KM", {Kilometre("100", "1", "2", "0", "1200")});
    Run(GorsKilometreImporter());
    EXPECT_EQ(Rows("select km, coalesce(end_m, 0) from tpl_nst_km order by km"),
              (std::vector<std::string>{"2|1200", "5|0", "12|1100"}));
    EXPECT_EQ(Audit(), std::vector<std::string>{"I|-1|Импортировано нестандартных километров: 1 из 1"});
}

TEST_F(GorsKilometreStructureImport, AKilometreOfTheWayReplacesItsStoredRowWhateverItsMetres)
{
    // A kilometre's row is one per kilometre and period: the package's row of the kilometre replaces the stored one
    // also when it starts at another metre; the way's row that the package no longer gives goes, unless a refused row
    // of its kilometre keeps it.
    AddWay(1, "100", 0, 11, "1");
    struct Case
    {
        const char* name;
        std::vector<VGorsRow> rows;
        std::vector<std::string> after;
        std::string info;
    };
    const Case cases[] = {
        {"a new start metre",
         {Kilometre("100", "1", "5", "1", "1001")},
         {"5|1|1001"},
         "I|-1|Импортировано нестандартных километров: 1 из 1"},
        {"a new start metre and a refused kilometre",
         {Kilometre("100", "1", "6", "x", "1000"), Kilometre("100", "1", "5", "1", "1001")},
         {"5|1|1001", "6|0|1000"},
         "I|-1|Импортировано нестандартных километров: 1 из 2, не заменено из-за отказа проверки: 1 (прежние данные "
         "сохранены)"},
        {"the same start metre",
         {Kilometre("100", "1", "5", "0", "1100")},
         {"5|0|1100"},
         "I|-1|Импортировано нестандартных километров: 1 из 1"},
    };
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Exec("delete from tpl_nst_km");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (5, 5, 0, 1000)");
        Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (5, 6, 0, 1000)");
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteGorsRows(folder, "KM", test.rows);
        --context.importNumber;
        Run(GorsKilometreImporter());
        EXPECT_EQ(Rows("select km, start_m, end_m from tpl_nst_km order by km"), test.after);
        EXPECT_EQ(Audit().back(), test.info);
    }
}

TEST_F(GorsKilometreStructureImport, AStopWhileAStepIsOnItsWayEndsTheRunAfterThatStepWithTheTriggerOnAgain)
{
    // The first commit step waits for a stored kilometre that the test holds while the row loop reads on and waits
    // for it with the second step's rows read; the stop comes then, the first step ends uncommitted, and the run ends
    // at its next row with the second step on its way to the server: that step is waited for, and the trigger's scope
    // rolls back both with the rows read after them.
    AddWay(1, "100", 0, 11, "1");
    Exec("insert into tpl_nst_km_period (id, adm_way_id, start_date) values (5, 11, '2000-01-01')");
    Exec("insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m) values (5, 5, 0, 1000)");
    std::vector<VGorsRow> rows;
    for (int km = 5; km < 30; ++km)
        rows.push_back(Kilometre("100", "1", std::to_string(km).c_str(), "0", km == 5 ? "1100" : "1000"));
    WriteGorsRows(folder, "KM", rows);
    context.clearData = true;
    context.commitCadence = 1;
    // The import over a connection of its own.
    context.database = ConnectAnother();
    VIBTransaction hold;
    database->StartTransaction(hold);
    database->ExecuteImmediate(hold, RowsLocked("tpl_nst_km", "km = 5").c_str());
    std::stop_source stop;
    progress = std::make_unique<VImportCounter>();
    VTestThread import([&] { RunGorsImporter(context, *progress, GorsKilometreImporter(), stop.get_token()); });
    const bool waited = WaitFor([this] { return AnotherConnectionRuns("tpl_nst_km"); });
    stop.request_stop();
    database->Rollback(hold);
    import.Join();
    context.database->Disconnect();
    ASSERT_TRUE(waited);
    EXPECT_EQ(Trigger(), "0");
    // Nothing of the steps on their way, nor of the rows read after them: the stored kilometre as it was.
    EXPECT_EQ(Rows("select km, end_m from tpl_nst_km order by km"), (std::vector<std::string>{"5|1000"}));
    const auto audit = Audit();
    ASSERT_FALSE(audit.empty());
    EXPECT_NE(audit.back().find(WStringToUtf8(ImportStoppedText)),
              std::string::npos)
        << audit.back();
}
