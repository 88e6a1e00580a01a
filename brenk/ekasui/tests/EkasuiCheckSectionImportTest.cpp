/*
 * Runs the check section import against a test database and compares what it leaves there with
 * literal expected lines. The tests write a CTRLUCH package, run the importer, then read back the
 * section table and the audit table as text with fields joined by "|". The importer finds a
 * section's way by direction and way code, so the fixture adds two ways before each test. The
 * cases cover number parsing, the split between required and further statistics, and repeated full
 * packages followed by an update.
 */
#include "brenk/ekasui/EkasuiCheckSectionImport.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"

#include "baselib/strlib/Strings.h"

namespace
{
using Lines = std::vector<std::string>;

// The quote, semicolon and double dash would break an SQL literal if the text were spliced into a
// statement as it is; the tests expect it back unchanged.
const std::string Apostrophe = "О'Кей; --";
const std::string MainWay = "Главный №2";

// A check section with its required statistics; extra attributes after them.
VGorsRow CheckSection(const std::string& id, const std::string& direction, const std::string& way,
                      const std::string& beginKm, const std::string& beginM, const VGorsRow& extra = {},
                      const std::string& widthMean = "1520,5")
{
    // Decimal commas and a decimal point are mixed on purpose: "2,5" and "0.75" must both be read.
    // An attribute passed in extra is appended, not merged, so it should not repeat a name from
    // this list.
    VGorsRow row{{"SITEID", "1"},     {"UP_NOM", direction}, {"PUT_NOM", way},       {"CTRLUCHID", id},
                 {"BEGIN_KM", beginKm}, {"BEGIN_M", beginM}, {"END_KM", "100"},     {"END_M", "0"},
                 {"SH_MO", widthMean}, {"UR_MO", "2,5"},     {"SH_SKO", "1,25"},    {"UR_SKO", "0.75"}};
    row.insert(row.end(), extra.begin(), extra.end());
    return row;
}

// The inner joins drop a section whose period, way or direction is not linked, so a line here also
// proves the links. The casts fix the printed scale at three digits, and ordering by bpd_id keeps
// the lines in CTRLUCHID order.
const std::string Stored = "select d.code, w.code, t.bpd_id, t.start_km, cast(t.start_m as integer), "
                           "cast(t.avg_width as numeric(9, 3)), cast(t.avg_level as numeric(9, 3)), "
                           "cast(t.sko_width as numeric(9, 3)), cast(t.sko_level as numeric(9, 3)), t.rowstamp "
                           "from apr_check_sections t join apr_check_sections_period p on p.id = "
                           "t.apr_check_sections_period_id join adm_way w on w.id = p.adm_way_id join adm_direction d "
                           "on d.id = w.adm_direction_id order by t.bpd_id";
} // namespace

class EkasuiCheckSectionImport : public EkasuiDbTest
{
protected:
    // The ids 1 and 2 given here matter: the periods inserted by hand in the last test refer to
    // these ways.
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, Apostrophe, 0, 2, MainWay);
    }
};

// Required values are checked in order, and the first bad one drops the row, while a bad ROWSTAMP
// costs a warning and is stored as NULL. The sixth row has no UR_SKO at all, which counts as bad
// for a required statistic and is reported as NULL.
TEST_F(EkasuiCheckSectionImport, StoresTheRequiredStatisticsAndRejectsARowAtItsFirstBadOne)
{
    Write("CTRLUCH",
          {CheckSection("1", "11000", "1", "10", "0", {{"ROWSTAMP", "9000000000"}}, "1520,125"),
           CheckSection("2", Apostrophe, MainWay, "11", "5", {{"ROWSTAMP", "x"}}, "1.5e3"),
           // The first bad value ends the row: only the kilometre is reported.
           CheckSection("3", "11000", "1", "1,5", "0", {}, "abc"),
           CheckSection("4", "11000", "1", "12", "1.5"),
           CheckSection("5", "11000", "1", "13", "0", {}, "1520,5,0"),
           {{"SITEID", "1"}, {"UP_NOM", "11000"}, {"PUT_NOM", "1"}, {"CTRLUCHID", "6"}, {"BEGIN_KM", "14"},
            {"BEGIN_M", "0"}, {"END_KM", "15"}, {"END_M", "0"}, {"SH_MO", "1520"}, {"UR_MO", "1"}, {"SH_SKO", "1"},
            {"ROWSTAMP", "66"}}});
    Run(CheckSectionImporter);
    // 1520,125 comes back as 1520.130, so widths are kept to two decimals with the half rounded
    // up. 1.5e3 is accepted as 1500, and the first ROWSTAMP is too large for 32 bits.
    EXPECT_EQ(Rows(Stored), (Lines{"11000|1|1|10|0|1520.130|2.500|1.250|0.750|9000000000",
                                   Apostrophe + "|" + MainWay + "|2|11|5|1500.000|2.500|1.250|0.750|NULL"}));
    // An error in the kilometre or metre leaves both position columns NULL, even where the
    // kilometre 12 was readable; later errors carry the position, as in 13 and 0. Rows given no
    // ROWSTAMP are expected under 1000 plus their place in the package, so the third is 1003.
    EXPECT_EQ(Audit(),
              (Lines{"I|-1|NULL|NULL|NULL|Контрольные участки: полный импорт",
                     "W|-7|11|5|NULL|CTRLUCH: ROWSTAMP не является целым числом: x",
                     "E|-7|NULL|NULL|1003|Ошибочный начальный километр: 1,5 Направление-путь: 11000 - 1",
                     "E|-7|NULL|NULL|1004|Ошибочный начальный метр: 1.5 Направление-путь: 11000 - 1",
                     "E|-7|13|0|1005|Ошибочное МО ШК: 1520,5,0 Направление-путь: 11000 - 1",
                     "E|-7|14|0|66|Ошибочное СКО уровня: NULL Направление-путь: 11000 - 1",
                     "I|-1|NULL|NULL|NULL|Импортировано контрольных участков: 2 из 6"}));
}

TEST_F(EkasuiCheckSectionImport, AFurtherStatisticThatIsBadIsReportedAndStoredAsNullOneThatIsMissingIsNot)
{
    // "12,5" is refused for GAB_MO but accepted for SHGR_MO, as the first takes whole numbers. The
    // empty BOX_MO counts as absent and gets no audit row.
    Write("CTRLUCH", {CheckSection("1", "11000", "1", "10", "0",
                                   {{"GAB_MO", "12,5"}, {"SHGR_MO", "12,5"}, {"PODUKL_MO", "-0,0125"},
                                    {"R_PODUKL_SKO", "0,125"}, {"DKOL_SKO", "957"}, {"R_SHGR_SKO", "1,2,3"},
                                    {"BOX_MO", ""}}),
                      CheckSection("2", "11000", "1", "20", "0")});
    Run(CheckSectionImporter);
    // Four digits are printed for podukl_mo to show its rounding: -0,0125 becomes -0.0130, so
    // three decimals are kept and the half goes away from zero.
    EXPECT_EQ(Rows("select bpd_id, gab_mo, cast(shgr_mo as numeric(9, 3)), cast(podukl_mo as numeric(9, 4)), "
                   "cast(r_podukl_sko as numeric(9, 3)), dkol_sko, r_shgr_sko, box_mo, r_gab_sko, izn_ng_mo "
                   "from apr_check_sections order by bpd_id"),
              (Lines{"1|NULL|12.500|-0.0130|0.130|957|NULL|NULL|NULL|NULL",
                     "2|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"}));
    EXPECT_EQ(Rows("select type_bug, code_bug, km, m, description from srv_report where type_bug <> 'I' order by id"),
              (Lines{"E|-7|10|0|Ошибочное МО габарита приближения левой стороны: 12,5 Направление-путь: 11000 - 1",
                     "E|-7|10|0|Ошибочное СКО ширины головки рельса правой нити: 1,2,3 Направление-путь: 11000 - 1"}));
}

TEST_F(EkasuiCheckSectionImport, TheSameFullPackageAgainLeavesTheSameRowsAndAnUpdateReplacesItsIds)
{
    // A stale row of way 1's current period goes; way 2's row stays, its only row in the file being rejected.
    Exec("insert into apr_check_sections_period (id, adm_way_id, start_date) values (1, 1, '2020-01-01')");
    Exec("insert into apr_check_sections_period (id, adm_way_id, start_date) values (2, 2, '2020-01-01')");
    // The old sections get bpd_id 901 and 902, apart from the package's ids, so the result shows
    // which of them survived.
    for (const int period : {1, 2})
        Exec("insert into apr_check_sections (apr_check_sections_period_id, start_km, start_m, end_km, end_m, "
             "avg_width, avg_level, sko_width, sko_level, bpd_id) values (" +
             std::to_string(period) + ", 1, 0, 2, 0, 1520, 0, 0, 0, " + std::to_string(900 + period) + ")");
    Write("CTRLUCH", {CheckSection("1", "11000", "1", "10", "0"), CheckSection("2", "11000", "1", "20", "0"),
                      CheckSection("3", Apostrophe, MainWay, "x", "0")});
    // The period id is selected too, to show that new sections join the existing period 1 instead
    // of opening another.
    const std::string query = "select bpd_id, apr_check_sections_period_id, start_km from apr_check_sections "
                              "order by bpd_id";
    Run(CheckSectionImporter);
    const Lines first = Rows(query);
    EXPECT_EQ(first, (Lines{"1|1|10", "2|1|20", "902|2|1"}));
    Run(CheckSectionImporter);
    // An import that added rows without clearing the old ones would list ids 1 and 2 twice here.
    EXPECT_EQ(Rows(query), first);

    // The update moves section 1 from kilometre 20's neighbour at 10 to 30 and deletes section 2
    // through ISDELETE; 902, which it does not name, must stay.
    Write("CTRLUCH",
          {CheckSection("1", "11000", "1", "30", "0", {{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
           CheckSection("2", "11000", "1", "20", "0", {{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}})},
          "2024-02-02T00:00:00");
    Run(CheckSectionImporter);
    EXPECT_EQ(Rows(query), (Lines{"1|1|30", "902|2|1"}));
}
