// The GORS conversion's loaders of switches and station boundaries on exports of the passport test kit, read back
// from the real server.

#include "brenk/gors/export/tests/GorsExportTestSupport.h"

#include "brenk/gors/export/GorsExportSwitchLoaders.h"

#include <algorithm>

namespace
{
bool Mentions(const std::vector<std::wstring>& lines, const std::wstring& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&part](const std::wstring& line) { return line.find(part) != std::wstring::npos; });
}

// The mark is read by a subselect, not a join, so a switch without a mark still gives a row, with
// NULL in the last column.
const char Switches[] =
    "select s.id, s.km, s.m, s.enu_side_id, s.enu_switch_dir_id, s.num, s.enu_point_object_type_id, "
    "(select mark from enu_cross_mark c where c.id = s.enu_cross_mark_id) from tpl_switch s join "
    "tpl_switch_period p on p.id = s.tpl_switch_period_id where p.adm_way_id = 90 order by s.id";

// The station is shown by its code, which tells apart two stations of the same name.
const char Sections[] = "select t.id, s.code, t.start_km, t.start_m, t.end_km, t.end_m, t.axis_km, t.axis_m, "
                        "t.enu_point_object_type_id from tpl_station_section t join adm_station s on s.id = "
                        "t.adm_station_id join tpl_station_section_period p on p.id = "
                        "t.tpl_station_section_period_id where p.adm_way_id = 90 order by t.id";

// Ids come from the server, so literal expectations leave them out; comparisons between runs use
// the full rows.
std::vector<std::string> WithoutIds(std::vector<std::string> rows)
{
    for (std::string& row : rows)
        row.erase(0, row.find('|') + 1);
    return rows;
}
} // namespace

// Adds to the base situation an empty station table and a builder of switch rows. Stations are
// looked up by name, so a test must see just those it inserts itself.
class GorsExportSwitchTest : public GorsExportTest
{
protected:
    void SetUp() override
    {
        // The base must come first: it sets up the database that the delete works on.
        GorsExportTest::SetUp();
        Exec("delete from adm_station");
    }

    static VGorsRow Switch(const std::string& km, const std::string& m, VGorsRow more)
    {
        VGorsRow row{{"KM", km}, {"M", m}};
        row.insert(row.end(), more.begin(), more.end());
        return WayRow(row);
    }
};

TEST_F(GorsExportSwitchTest, SwitchesTakeTheirSideDirectionAndFrogMark)
{
    // Puts the side and direction codes after the other attributes; both are texts, so that forms
    // such as "+2" and "02" can be tried.
    const auto codes = [](const char* side, const char* direction, VGorsRow more = {})
    {
        more.emplace_back("H_ID_OTB", side);
        more.emplace_back("H_ID_POSH", direction);
        return more;
    };
    // Side code 2 gives -1, 3 gives 1, and 1 or 0 gives 0; direction code 2 gives 1, and 1, 5 or
    // -2 gives -1. Both are read as numbers, so "+2" and "02" count as 2. TYPE is matched by
    // letter case: "Гр.пути" finds the mark "Обрыв", while "гр.пути" leaves it NULL.
    WriteGorsExport(folder / "kv_str.xml",
                    {Switch("1", "10", codes("2", "2", {{"NOM", "1"}, {"TYPE", "1/11"}})),
                     Switch("1", "20", codes("3", "1", {{"NOM", "№2'; --"}, {"TYPE", "Гр.пути"}})),
                     Switch("1", "30", codes("1", "5", {{"TYPE", "гр.пути"}})),
                     Switch("1", "40", codes("0", "+2")),
                     Switch("1", "50", codes("+2", "02")),
                     Switch("1", "60", codes("02", "-2")),
                     {{"PUTGL_ID", "8"}, {"KM", "1"}, {"M", "70"}}});
    Convert(LoadSwitches);
    const auto first = Rows(Switches);
    EXPECT_EQ(WithoutIds(first), (std::vector<std::string>{"1|10|-1|1|1|100|1/11", "1|20|1|-1|№2'; --|100|Обрыв",
                                                           "1|30|0|-1|NULL|100|NULL", "1|40|0|1|NULL|100|NULL",
                                                           "1|50|-1|1|NULL|100|NULL", "1|60|-1|-1|NULL|100|NULL"}));
    // The second run must keep the ids as well as the values.
    Convert(LoadSwitches);
    EXPECT_EQ(Rows(Switches), first);
}

TEST_F(GorsExportSwitchTest, ASwitchWithoutItsCodesIsPassedOverWithALineAndItsStoredSwitchStays)
{
    WriteGorsExport(folder / "kv_str.xml", {Switch("2", "10", {{"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}}),
                                            Switch("2", "20", {{"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}}),
                                            Switch("2", "30", {{"H_ID_OTB", "2"}, {"H_ID_POSH", "2"}})});
    Convert(LoadSwitches);
    const auto stored = Rows(Switches);
    ASSERT_EQ(stored.size(), 3u);
    // Switch 10 lacks its side code and switch 20 has a direction that is no whole number, so both
    // are refused. Switch 30 has left the export, and switch 40 is new.
    WriteGorsExport(folder / "kv_str.xml", {Switch("2", "10", {{"H_ID_POSH", "2"}}),
                                            Switch("2", "20", {{"H_ID_OTB", "2"}, {"H_ID_POSH", "1,5"}}),
                                            Switch("2", "40", {{"H_ID_OTB", "3"}, {"H_ID_POSH", "2"}})});
    const auto lines = Convert(LoadSwitches);
    // A missing attribute is logged as NULL, together with the key of the way.
    EXPECT_TRUE(Mentions(lines, L"Ошибочное значение H_ID_OTB: NULL Направление-путь: " + WayKey));
    EXPECT_TRUE(Mentions(lines, L"Ошибочное значение H_ID_POSH: 1,5"));
    const auto after = Rows(Switches);
    // Still three, because switch 30 goes and switch 40 comes; the count alone would not show
    // this, so the rows are compared with their ids below.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 2),
              (std::vector<std::string>{stored[0], stored[1]}));
    EXPECT_EQ(WithoutIds({after[2]}), std::vector<std::string>{"2|40|1|1|NULL|100|NULL"});
}

TEST_F(GorsExportSwitchTest, StationsRunFromTheirFirstToTheirLastSwitchAndAreFoundOnTheWaysDirection)
{
    // Two stations of the name: the one with a section on the other way of the direction is the way's.
    AddWay(90, Direction, 0, 91, "2");
    // The doubled apostrophe is SQL quoting; the stored name is Ясная'; -- and equals the NAME in
    // kv_stan.xml.
    Exec("insert into adm_station (id, code, name) values (901, 'чужая', 'Ясная''; --')");
    Exec("insert into adm_station (id, code, name) values (902, 'своя', 'Ясная''; --')");
    Exec("insert into adm_station (id, code, name) values (903, 'одна', 'Одна')");
    Exec("insert into adm_station (id, code, name) values (904, 'без стрелок', 'Пустая')");
    Exec("insert into tpl_station_section_period (id, adm_way_id, start_date, end_date) values (91, 91, "
         "'2000-01-01', '9999-12-31')");
    // This section on way 91 is what makes station 902 the choice over 901, which has the same
    // name but no section on the direction.
    Exec("insert into tpl_station_section (tpl_station_section_period_id, adm_station_id, start_km, start_m, end_km, "
         "end_m) values (91, 902, 1, 0, 2, 0)");
    const auto station = [](const std::string& code, const std::string& id, const std::string& km) {
        return WayRow({{"ST_KOD", code}, {"STAN_ID", id}, {"KM", km}, {"M", "500"}});
    };
    // к9 has no entry in kv_stan.xml and so no name to look up; no section is expected for it. The
    // last row belongs to another way and would otherwise repeat к1.
    WriteGorsExport(folder / "kv_stankm.xml", {station("к1", "1", "12"),
                                               station("к2", "2", "20"),
                                               station("к3", "3", "30"),
                                               station("к9", "9", "40"),
                                               {{"PUTGL_ID", "8"}, {"ST_KOD", "к1"}, {"STAN_ID", "1"}}});
    WriteGorsExport(folder / "kv_stan.xml", {{{"ST_KOD", "к1"}, {"STAN_ID", "1"}, {"NAME", "Ясная'; --"}},
                                             {{"ST_KOD", "к2"}, {"STAN_ID", "2"}, {"NAME", "Одна"}},
                                             {{"ST_KOD", "к3"}, {"STAN_ID", "3"}, {"NAME", "Пустая"}}});
    // Takes the way as an argument instead of using WayRow, since switches of other ways matter
    // here.
    const auto switchOf = [](const std::string& station, const std::string& km, const std::string& m,
                             const std::string& way) {
        return VGorsRow{{"PUTGL_ID", way}, {"STAN_ID", station}, {"KM", km}, {"M", m}};
    };
    // The switches of a station count on every way; those of station 3 have no whole kilometre.
    WriteGorsExport(folder / "kv_str.xml", {switchOf("1", "12", "950", GorsWayId), switchOf("1", "12", "300", "8"),
                                            switchOf("1", "13", "40", GorsWayId), switchOf("2", "20", "0", "8"),
                                            switchOf("2", "21", "5", "8"), switchOf("3", "3,5", "0", GorsWayId)});
    const auto lines = Convert(LoadStationSections);
    const auto first = Rows(Sections);
    // Station 1 has switches at 12 km 950, 12 km 300 and 13 km 40, so it runs from 12|300 to
    // 13|40: kilometre and metre are compared together, as the smallest metre, 40, belongs to the
    // last switch. The axis 12|500 comes from kv_stankm.xml. Station 2 gets its bounds from
    // switches of way 8 alone.
    EXPECT_EQ(WithoutIds(first), (std::vector<std::string>{"своя|12|300|13|40|12|500|35", "одна|20|0|21|5|20|500|35"}));
    EXPECT_TRUE(Mentions(lines, L"Ошибочная координата в БД ГОР-С: km=\"3,5\"; m=\"0\"; st_kod=\"к3\"."));
    // The refused coordinate was the station's sole switch, so it also counts as having none, and
    // both lines are logged.
    EXPECT_TRUE(Mentions(lines, L"Не удалось определить границы станции \"Пустая\": нет стрелок в БД ГОР-С."));
    Convert(LoadStationSections);
    EXPECT_EQ(Rows(Sections), first);

    // A station that loses its switches, or whose name is no longer found, keeps its stored section.
    WriteGorsExport(folder / "kv_stan.xml", {{{"ST_KOD", "к1"}, {"STAN_ID", "1"}, {"NAME", "Ясная'; --"}},
                                             {{"ST_KOD", "к2"}, {"STAN_ID", "2"}, {"NAME", "Другая"}}});
    // Station 1 now has no switch. Station 2 keeps one, so the unknown name is what stops it.
    WriteGorsExport(folder / "kv_str.xml", {switchOf("2", "20", "0", "8")});
    const auto dropped = Convert(LoadStationSections);
    EXPECT_TRUE(Mentions(dropped, L"Станция \"Другая\" на направлении \"" + WayKey + L"\" не существует в БД ВЕЛТА."));
    // Equal ids show that the stored sections were left alone, not removed and made again.
    EXPECT_EQ(Rows(Sections), first);
}
