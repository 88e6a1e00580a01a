/*
 * Checks the import of switches from the STR file into the switch periods of their ways. Each test
 * writes a package, runs the importer and compares the stored rows with the audit or the log. A
 * full package replaces the contents of a period once a valid switch for it turns up, while an
 * update works switch by switch through the source id. Repeating a package must leave the same
 * rows, so several tests run the importer again on its own result.
 */
#include "brenk/ekasui/EkasuiSwitchImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"

namespace
{
using Lines = std::vector<std::string>;

// NOM and ROWSTAMP are left to extra, so a test can omit them. TYPE is fixed at 3, which the
// stored rows show as enu_cross_mark_id 3.
VGorsRow Switch(const std::string& id, const std::string& direction, const std::string& way, const std::string& otb,
                const std::string& posh, const std::string& km, const std::string& m, const VGorsRow& extra = {})
{
    VGorsRow row{{"SITEID", "1"}, {"UP_NOM", direction}, {"PUT_NOM", way}, {"STRID", id},   {"OTB", otb},
                 {"POSH", posh},  {"TYPE", "3"},         {"KM", km},       {"M", m},        {"ST_KOD", "77"}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

const std::string Stored = "select w.code, t.bpd_id, t.enu_side_id, t.enu_switch_dir_id, t.enu_point_object_type_id, "
                           "t.enu_cross_mark_id, t.km, cast(t.m as integer), t.num, t.rowstamp from tpl_switch t "
                           "join tpl_switch_period p on p.id = t.tpl_switch_period_id join adm_way w on w.id = "
                           "p.adm_way_id order by t.bpd_id";
} // namespace

class EkasuiSwitchImport : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(1, "11000", 0, 2, "Главный №2");
    }
};

// OTB gives the side: 1 and 5 become 0, 2 becomes -1 and 3 becomes 1. POSH gives the direction: 1
// becomes -1, 2 becomes 1 and 0 stays 0. The pair then selects the object type, so OTB 2 with POSH
// 1 is side -1, direction -1 and type 12, while the same OTB with POSH 2 is type 11. The
// undetermined position of switch 5 gives type 100 and a warning, but the switch is stored.
TEST_F(EkasuiSwitchImport, SwitchesTakeTheirSideDirectionAndDisplayTypeFromBranchAndPosition)
{
    const std::string text = "1'; --Стр";
    Write("STR", {Switch("1", "11000", "1", "1", "1", "10", "100", {{"NOM", "12"}, {"ROWSTAMP", "9000000000"}}),
                  Switch("2", "11000", "1", "2", "1", "10", "200", {{"NOM", "13"}}),
                  Switch("3", "11000", "1", "3", "2", "10", "300", {{"NOM", text}}),
                  Switch("4", "11000", "Главный №2", "2", "2", "11", "0"),
                  Switch("5", "11000", "Главный №2", "5", "0", "11", "50", {{"ROWSTAMP", "55"}}),
                  Switch("6", "11000", "Главный №2", "1", "1", "11", "12.5", {{"ROWSTAMP", "56"}}),
                  Switch("7", "11000", "Главный №2", "x", "1", "11", "60"),
                  // Longer than the column: refused as its value, not as a broken run.
                  Switch("8", "11000", "Главный №2", "1", "1", "11", "70", {{"NOM", "Стрелка №12345678"}})});
    VLogCapture log;
    Run(SwitchImporter);
    const Lines stored{"1|1|0|-1|10|3|10|100|12|9000000000",
                       "1|2|-1|-1|12|3|10|200|13|1002",
                       "1|3|1|1|13|3|10|300|" + text + "|1003",
                       "Главный №2|4|-1|1|11|3|11|0|NULL|1004",
                       "Главный №2|5|0|0|100|3|11|50|NULL|55"};
    EXPECT_EQ(Rows(Stored), stored);
    // Rows 6, 7 and 8 are refused, which leaves 5 of 8. Only the bad metre loses its coordinates;
    // the other two errors keep theirs. The metre 12.5 is written with a dot, whereas the station
    // boundary test stores 12,5 with a comma.
    EXPECT_EQ(Audit(), (Lines{"I|-1|NULL|NULL|NULL|Стрелки: полный импорт",
                              "W|-18|11|50|55|Положение стрелки не определено.",
                              "E|-7|NULL|NULL|56|Ошибочный метр: 12.5",
                              "E|-7|11|60|1007|Ошибочный признак отвода: x",
                              "E|-7|11|70|1008|Ошибочный номер: Стрелка №12345678",
                              "I|-1|NULL|NULL|NULL|Импортировано стрелок: 5 из 8"}));
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Положение стрелки не определено. Путь Главный №2, направление 11000."));
    EXPECT_TRUE(log.Has(LogLevelError, L"Ошибочный метр: 12.5. Путь Главный №2, направление 11000."));
    // A real SQL NULL also reads back as NULL in the lines above, so this comparison is needed to
    // show that the column holds the word itself.
    EXPECT_EQ(Rows("select bpd_id from tpl_switch where num = 'NULL' order by bpd_id"), (Lines{"4", "5"}))
        << "a switch without a number keeps the text";
    EXPECT_EQ(Rows("select ekasui_ver from srv_ekasui where entity = 'str'"), Lines{"2024-01-15T00:00:00"});

    Run(SwitchImporter);
    EXPECT_EQ(Rows(Stored), stored) << "the same full file again duplicates nothing";
}

TEST_F(EkasuiSwitchImport, AFullImportEmptiesOnlyThePeriodsOfWaysWithAValidSwitch)
{
    AddWay(1, "11000", 0, 3, "3");
    for (int way : {1, 2, 3})
    {
        // Period ids equal way ids, and the old switches are 901 to 903. After the import 901 has
        // given way to switch 2, while 902 and 903 remain.
        Exec("insert into tpl_switch_period (id, adm_way_id, start_date) values (" + std::to_string(way) + ", " +
             std::to_string(way) + ", '2020-01-01')");
        Exec("insert into tpl_switch (tpl_switch_period_id, km, m, bpd_id) values (" + std::to_string(way) +
             ", 1, 0, " + std::to_string(900 + way) + ")");
    }
    // Way 2's only switch is rejected, way 3 is not in the file, way 9 has no period: one report for its switches.
    Write("STR", {Switch("1", "11000", "Главный №2", "1", "1", "x", "0"),
                  Switch("2", "11000", "1", "1", "1", "5", "0"),
                  Switch("3", "11000", "9", "1", "1", "5", "0"),
                  Switch("4", "11000", "9", "1", "1", "6", "0")});
    Run(SwitchImporter);
    EXPECT_EQ(Rows("select bpd_id, tpl_switch_period_id from tpl_switch order by bpd_id"),
              (Lines{"2|1", "902|2", "903|3"}));
    EXPECT_EQ(Rows("select code_bug, description from srv_report where code_bug = -6"),
              Lines{"-6|Не удалось определить период стрелок пути 9 направления 11000"});
}

TEST_F(EkasuiSwitchImport, AnUpdatePackageReplacesAndDeletesSwitchesByTheirId)
{
    Write("STR", {Switch("1", "11000", "1", "1", "1", "5", "0"), Switch("2", "11000", "1", "1", "2", "6", "0")});
    Run(SwitchImporter);
    // Switch 1 changes branch, position and metre, switch 2 is deleted and switch 3 is new.
    // HRONODATE 2024-01-20 lies after the first package's version, 2024-01-15, and before this
    // one's, 2024-02-01.
    Write("STR",
          {Switch("1", "11000", "1", "3", "2", "5", "10", {{"ISDELETE", "0"}, {"HRONODATE", "2024-01-20T10:00:00"}}),
           Switch("2", "11000", "1", "1", "2", "6", "0", {{"ISDELETE", "1"}, {"HRONODATE", "2024-01-20T10:00:00"}}),
           Switch("3", "11000", "1", "1", "1", "7", "0", {{"ISDELETE", "0"}, {"HRONODATE", "2024-01-20T10:00:00"}})},
          "2024-02-01T00:00:00");
    const Lines stored{"1|1|1|1|13|3|5|10|NULL|1001", "1|3|0|-1|10|3|7|0|NULL|1003"};
    Run(SwitchImporter);
    EXPECT_EQ(Rows(Stored), stored);
    // The same update again (dates ignored): it adds nothing.
    context.ignoreDates = true;
    Run(SwitchImporter);
    EXPECT_EQ(Rows(Stored), stored);
}
