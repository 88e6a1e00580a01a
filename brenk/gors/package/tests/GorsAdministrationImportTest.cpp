// The administrative structure import on the real server: units and boundaries from packages written by the
// passport test kit, read back with SQL, with the audit rows of what was refused.

#include "brenk/gors/package/GorsAdministrationImport.h"
#include "brenk/gors/package/tests/GorsTestDatabase.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"

#include <chrono>
#include <thread>

namespace
{
// Builds one PODR row. A null number, chief or parent leaves its attribute out, while an empty
// string writes it empty. The distinction matters: ПЧ 4 has no number at all, and ПЧУ 10 has an
// empty chief, which is read back as NULL.
VGorsRow Unit(const char* type, const char* id, const char* number, const char* climate, const char* parent = nullptr,
              const char* chief = nullptr)
{
    VGorsRow row{{"type", type}};
    if (number != nullptr)
        row.emplace_back("num", number);
    row.emplace_back("climate", climate);
    if (chief != nullptr)
        row.emplace_back("chief_name", chief);
    row.emplace_back("id", id);
    if (parent != nullptr)
        row.emplace_back("parent_id", parent);
    return row;
}

// Builds one PODRGR row. The way is fixed at "1" and the end at km 50 m 0, so cases differ in
// direction, unit and start. The start stays text so that a malformed metre such as "12.5" can be
// written.
VGorsRow Boundary(const char* direction, const char* type, const char* id, const char* beginKm,
                  const char* beginM = "0")
{
    return {{"up_nom", direction}, {"type", type},    {"put_nom", "1"}, {"begin_km", beginKm},
            {"begin_m", beginM},   {"end_km", "50"}, {"end_m", "0"},   {"id", id}};
}

// Sets up ways 11 and 21 and a second road, 900, whose rows act as witnesses. Structure() and
// Sections() flatten the tables into sorted strings, so that one comparison shows missing and
// surplus rows alike.
class GorsAdministrationImport : public GorsDbTest
{
protected:
    void SetUp() override
    {
        GorsDbTest::SetUp();
        AddWay(1, "100", 0, 11, "1");
        AddWay(2, "200", 1, 21, "1");
        // Another road keeps its structure whatever the import does.
        Exec("insert into adm_road (id, code, name, start_date) values (900, '2', 'Вторая', '2000-01-01')");
        // The case with nothing to write counts this NOD at its end: a total of 1 there means that
        // the import made none for road 1.
        Exec("insert into adm_nod (id, code, name, adm_road_id) values (90, '7', 'Другой', 900)");
        Exec("insert into adm_distantion (id, code, name, enu_dist_name_id, adm_road_id) values (901, 'Д', 'Д', 1, "
             "900)");
        Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (902, 21, '2000-01-01')");
        // Period 903 ends the day before 902 starts and never gets a section. It shows whether the
        // removal of emptied periods stays within the imported road.
        Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (903, 21, '1990-01-01')");
        Exec("update tpl_dist_section_period set end_date = '1999-12-31' where id = 903");
        // This section covers km 1 to 2 of way 21. A boundary of another distance on that way from
        // km 1 to 50 overlaps it, which is how the full import gets a refusal from the database.
        Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
             "end_m) values (902, 901, 1, 0, 2, 0)");
    }
    void TearDown() override
    {
        // The sections keep their units, and the distances their NODs, from going with the roads.
        for (const char* table : {"tpl_pdb_section", "tpl_pd_section", "tpl_pchu_section", "tpl_dist_section",
                                  "adm_distantion"})
            Exec(std::string("delete from ") + table);
        GorsDbTest::TearDown();
    }
    // One line per unit, its first letter giving the level: D distance, U ПЧУ, P ПД, B ПДБ. A
    // distance shows code, type, name, chief and NOD; a ПЧУ shows code, distance, chief and
    // climate. The coalesce calls are needed because joining text with NULL in SQL makes the whole
    // line NULL. Road 900's distance is kept out.
    std::vector<std::string> Structure()
    {
        return Rows("select 'D ' || d.code || ' ' || d.enu_dist_name_id || ' ' || d.name || ' ' || coalesce(d.fio, "
                    "'NULL') || ' ' || coalesce(n.code, 'NULL') from adm_distantion d join adm_road r on r.id = d.adm_road_id left "
                    "join adm_nod n on n.id = d.adm_nod_id where r.code = '1' union all select 'U ' || c.code || ' "
                    "' || d.code || ' ' || coalesce(c.fio, 'NULL') || ' ' || coalesce(c.enu_climate_id, 'NULL') from adm_pchu c join "
                    "adm_distantion d on d.id = c.adm_distantion_id where d.adm_road_id <> 900 union all select 'P "
                    "' || p.code || ' ' || c.code from adm_pd p join adm_pchu c on c.id = p.adm_pchu_id union all "
                    "select 'B ' || b.code || ' ' || p.code from adm_pdb b join adm_pd p on p.id = b.adm_pd_id "
                    "order by 1");
    }
    // Reads back where sections start, not where they end. Distances are not limited to road 1
    // here, so road 900's own section appears as "D Д 21 1" in a full listing.
    std::vector<std::string> Sections()
    {
        return Rows("select 'D ' || d.code || ' ' || p.adm_way_id || ' ' || s.start_km from tpl_dist_section s join "
                    "adm_distantion d on d.id = s.adm_distantion_id join tpl_dist_section_period p on p.id = "
                    "s.tpl_dist_section_period_id union all select 'U ' || c.code || ' ' || s.start_km from "
                    "tpl_pchu_section s join adm_pchu c on c.id = s.adm_pchu_id union all select 'P ' || s.start_km "
                    "from tpl_pd_section s union all select 'B ' || s.start_km from tpl_pdb_section s order by 1");
    }
};
} // namespace

TEST_F(GorsAdministrationImport, AFullImportReplacesTheRoadsStructure)
{
    // The road's earlier structure, with a section in a period of its own.
    Exec("insert into adm_distantion (id, code, name, enu_dist_name_id, adm_road_id) values (801, 'Старая', 'С', 1, "
         "(select id from adm_road where code = '1'))");
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (802, 11, '1980-01-01')");
    Exec("update tpl_dist_section_period set end_date = '1981-01-01' where id = 802");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (802, 801, 1, 0, 2, 0)");
    // Rows 3 and 5 fail on climate, 6 on its lower-case type, x on its ID and 12 on its parent,
    // and the second ID 1 is dropped as a duplicate. ПЧУ 11 names a parent, 99, that the package
    // lacks; it passes reading and fails at writing, taking ПД 21 and then ПДБ 31 with it.
    WriteGorsRows(folder, "PODR",
                  {Unit("ИЧ", "1", "ИЧ-1", "3", nullptr, "Иванов И. И."), Unit("ПЧ", "2", "ПЧ'№2", "-1"),
                   Unit("ПЧ", "3", "7", "12a"), Unit("пч", "6", "8", "1"), Unit("ПЧУ", "10", "У1", "1", "2", ""),
                   Unit("ПЧУ", "11", "У2", "1", "99"), Unit("ПД", "20", "Д1", "1", "10"),
                   Unit("ПД", "21", "Д2", "1", "11"), Unit("ПДБ", "30", "Б1", "1", "20"),
                   Unit("ПДБ", "31", "Б2", "1", "21"), Unit("ИЧ", "1", "дубль", "1"), Unit("ПЧ", "4", nullptr, "1"),
                   Unit("ПЧ", "5", "9", "300"), Unit("ПЧ", "x", "10", "1"), Unit("ПЧУ", "12", "У3", "1", "п")},
                  VGorsPackageOptions{4, "3.1", "1"});
    // Three of the ten rows fall out at reading: the metre "12.5", direction 999 and type XX, the
    // last without an audit row. The other seven reach the writing step, among them those of the
    // absent ПЧ 99 and of ПЧУ 11, which is itself not stored.
    WriteGorsRows(folder, "PODRGR",
                  {Boundary("100", "ПЧ", "2", "1"), Boundary("100", "ПЧ", "2", "6"), Boundary("200", "ИЧ", "1", "1"),
                   Boundary("100", "ПЧУ", "10", "1"), Boundary("100", "ПД", "20", "1", "12.5"),
                   Boundary("100", "ПДБ", "30", "1"), Boundary("100", "ПЧУ", "11", "1"),
                   Boundary("100", "ПЧ", "99", "1"), Boundary("999", "ПЧ", "2", "1"), Boundary("100", "XX", "2", "1")});
    const VImportCounter& state = Run(GorsAdministrationImporter());
    EXPECT_TRUE(state.Finished());
    // Units kept: 3 distances, 2 ПЧУ, 2 ПД, 2 ПДБ; boundaries kept: 7.
    EXPECT_EQ(state.Look().total, 16u);
    // Done counts rows dealt with, not rows stored: it reaches 16 although 5 units and 4
    // boundaries end up in the tables.
    EXPECT_EQ(state.Look().done, 16u);
    // An ИЧ is stored as a distance of type 2 and a ПЧ as type 1, both under the name "Не
    // определено". The closing 8 is the code of the NOD they are attached to.
    EXPECT_EQ(Structure(), (std::vector<std::string>{"B Б1 Д1", "D ИЧ-1 2 Не определено Иванов И. И. 8",
                                                     "D ПЧ'№2 1 Не определено NULL 8", "P Д1 У1", "U У1 ПЧ'№2 NULL 1"}));
    // The ИЧ's boundary meets the section of the other road's distance in the same period: refused.
    EXPECT_EQ(Sections(), (std::vector<std::string>{"B 1", "D Д 21 1", "D ПЧ'№2 11 1", "D ПЧ'№2 11 6", "U У1 1"}));
    // The earlier structure's empty period went with it; the other road's periods stay, its empty one too.
    EXPECT_EQ(Rows("select id from tpl_dist_section_period where id >= 800 order by id"),
              (std::vector<std::string>{"902", "903"}));
    EXPECT_EQ(Rows("select n.code from adm_nod n join adm_road r on r.id = n.adm_road_id where r.code = '1'"),
              std::vector<std::string>{"8"});
    // The distance without a number and the ИЧ's boundary are refused by the database.
    const auto refused = Rows("select description from srv_report where code_bug = -32766 order by id");
    // Must stop the test on a mismatch, because both elements are indexed below and put into the
    // expected audit.
    ASSERT_EQ(refused.size(), 2u);
    // The wording comes from the database, so the check is limited to the table it names; the
    // audit comparison then reuses the text as read.
    EXPECT_NE(refused[0].find("ADM_DISTANTION"), std::string::npos);
    EXPECT_NE(refused[1].find("TPL_DIST_SECTION"), std::string::npos);
    // The order is part of the check: refusals while reading PODR and its totals, refusals while
    // reading PODRGR, then the writing of units from distance down to ПДБ, the boundaries, and the
    // counts. In the counts, ПЧ is 1 of 5 because refused rows 3, 4, 5 and x still belong to the
    // total. Its boundaries are 2 of 3, since the row of the unknown direction 999 is left out of
    // it.
    EXPECT_EQ(Audit(),
              (std::vector<std::string>{
                  "E|-7|Ошибочный номер климата: 12a",
                  "E|-18|Неизвестный тип единицы адм. структуры: пч",
                  "E|-7|Ошибочный номер климата: 300",
                  "E|-4|Ошибочный ID: x",
                  "E|-7|У ПЧУ некорректный PARENT_ID: п",
                  // A dropped duplicate ИЧ counts as an ИЧ of the package.
                  "D|-32768|В PODR.xml найдено: 2 ИЧ; 1 ПЧ; 2 ПЧУ; 2 ПД; 2 ПДБ.",
                  "E|-7|У ПД некорректный начальный метр: 12.5",
                  "W|-27|Не удалось определить тип направления 999. Направление не загружено.",
                  "E|-32766|" + refused[0],
                  "E|-11|Нет ПЧ ID99. ПЧУ №У2 не загружен.",
                  "D|-32768|dist.id = 99; PChU.id = 11",
                  "E|-11|Нет ПЧУ №11. ПД №Д2 не загружен.",
                  "D|-32768|dist.id = 99; PChU.id = 11; PD.id = 21",
                  "E|-11|Нет ПД №21. ПДБ №Б2 не загружен.",
                  "E|-32766|" + refused[1],
                  "E|-11|Дистанция отсутствует в базе (id = 99). Границы этой дистанции не загружены.",
                  "I|-1|Импортировано ИЧ: 1 из 2 (границ 0 из 1)",
                  "I|-1|Импортировано ПЧ: 1 из 5 (границ 2 из 3)",
                  "I|-1|Импортировано ПЧУ: 1 из 3 (границ 1 из 2)",
                  "I|-1|Импортировано ПД: 1 из 2 (границ 0 из 1)",
                  "I|-1|Импортировано ПДБ: 1 из 2 (границ 1 из 1)",
              }));
    EXPECT_EQ(WStringToUtf8(context.Summary()),
              " • Элементов адм. структуры:\n     • ИЧ: 1 из 2 (границ 0 из 1)\n     • ПЧ: 1 из 5 (границ 2 из 3)\n"
              "     • ПЧУ: 1 из 3 (границ 1 из 2)\n     • ПД: 1 из 2 (границ 0 из 1)\n     • ПДБ: 1 из 2 (границ 1 "
              "из 1)\n");
}

TEST_F(GorsAdministrationImport, APartialImportMergesIntoTheStructure)
{
    // The ПЧ that the database holds, with a section in the current period of way 1 and one in an ended period.
    Exec("insert into adm_distantion (id, code, name, fio, enu_dist_name_id, adm_road_id) values (801, 'ПЧ''№2', 'С', "
         "'Старый', 1, (select id from adm_road where code = '1'))");
    // Two periods of the same way: 802 is still open, and 803 is closed in 1981 by the update
    // below. A merge may replace sections in the first and must leave the second alone.
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (802, 11, '2000-01-01')");
    Exec("insert into tpl_dist_section_period (id, adm_way_id, start_date) values (803, 11, '1980-01-01')");
    Exec("update tpl_dist_section_period set end_date = '1981-01-01' where id = 803");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (802, 801, 30, 0, 31, 0)");
    Exec("insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         "end_m) values (803, 801, 40, 0, 41, 0)");
    // The number equals the stored code of distance 801, apostrophe included, and that match makes
    // this a merge. The new chief "Новый" is there to show that a matched unit is not overwritten.
    WriteGorsRows(folder, "PODR", {Unit("ПЧ", "2", "ПЧ'№2", "1", nullptr, "Новый"), Unit("ПЧУ", "10", "У1", "2", "2")});
    WriteGorsRows(folder, "PODRGR", {Boundary("100", "ПЧ", "2", "1"), Boundary("200", "ПЧ", "2", "5")});
    // Selects the merging import, and also leaves out the boundary on direction 200: way 21 gets
    // no section from it, and the ПЧ's boundaries are counted as 1 of 1, not 1 of 2.
    context.mode = VGorsImportMode::MainOnly;
    Run(GorsAdministrationImporter());
    // Distance 801 keeps its name, its chief and its missing NOD, while the new ПЧУ is hung under
    // it.
    EXPECT_EQ(Structure(), (std::vector<std::string>{"D ПЧ'№2 1 С Старый NULL", "U У1 ПЧ'№2 NULL 2"}));
    // In open period 802 the section from km 30 has given way to the package's from km 1; km 40 in
    // the ended period is untouched. The filter on 801 also proves that the distance kept its id.
    EXPECT_EQ(Rows("select p.id, s.start_km from tpl_dist_section s join tpl_dist_section_period p on p.id = "
                   "s.tpl_dist_section_period_id where s.adm_distantion_id = 801 order by 2"),
              (std::vector<std::string>{"802|1", "803|40"}));
    const auto audit = Audit();
    ASSERT_GE(audit.size(), 3u);
    // The audit closes with five count lines in the order ИЧ, ПЧ, ПЧУ, ПД, ПДБ, hence the offsets
    // from the end. ПЧ is 0 of 1 because the unit already existed, though its boundary was
    // written.
    EXPECT_EQ(audit[audit.size() - 4], "I|-1|Импортировано ПЧ: 0 из 1 (границ 1 из 1)");
    EXPECT_EQ(audit[audit.size() - 3], "I|-1|Импортировано ПЧУ: 1 из 1 (границ 0 из 0)");
}

TEST_F(GorsAdministrationImport, AFullImportWithNothingToWriteDeletesNothing)
{
    Exec("insert into adm_distantion (id, code, name, enu_dist_name_id, adm_road_id) values (801, 'Старая', 'С', 1, "
         "(select id from adm_road where code = '1'))");
    // Neither unit survives reading, one for its ID and one for climate 1000, and the boundary
    // names an unknown direction. The total is therefore 0, and a full import must not clear the
    // road when it has nothing to put in its place.
    WriteGorsRows(folder, "PODR", {Unit("ПЧ", "x", "1", "1"), Unit("ПЧ", "2", "1", "1000")});
    WriteGorsRows(folder, "PODRGR", {Boundary("999", "ПЧ", "2", "1")});
    const VImportCounter& state = Run(GorsAdministrationImporter());
    EXPECT_TRUE(state.Finished());
    EXPECT_EQ(state.Look().total, 0u);
    EXPECT_EQ(Structure(), std::vector<std::string>{"D Старая 1 С NULL NULL"});
    EXPECT_EQ(Rows("select count(*) from adm_nod"), std::vector<std::string>{"1"});
}

TEST_F(GorsAdministrationImport, AChiefsNameTooLongIsRefusedAloneAndNumbersMayHaveBlanksAndASign)
{
    // Two hundred letters against a limit of 150. The name alone is dropped: the distance is
    // stored with a NULL chief, and its ПЧУ and boundary are not held back.
    std::string longName;
    for (int i = 0; i < 200; ++i)
        longName += "Ж";
    WriteGorsRows(folder, "PODR", {Unit("ПЧ", "2", "ПЧ-2", " +3", nullptr, longName.c_str()),
                                   Unit("ПЧУ", "10", "У1", "+1", " 2", "Петров")});
    WriteGorsRows(folder, "PODRGR", {Boundary("100", "ПЧ", "2", "1")});
    Run(GorsAdministrationImporter());
    EXPECT_EQ(Structure(), (std::vector<std::string>{"D ПЧ-2 1 Не определено NULL 8", "U У1 ПЧ-2 Петров 1"}));
    // This single error row also shows that " +3", "+1" and the parent " 2" were read as numbers
    // without complaint.
    EXPECT_EQ(Rows("select description from srv_report where type_bug = 'E' order by id"),
              std::vector<std::string>{"Имя руководителя длиннее 150 знаков: " + longName});
}

TEST_F(GorsAdministrationImport, AFullImportCutShortInsideItsWritesLeavesTheRoadsEarlierStructure)
{
    Exec("insert into adm_distantion (id, code, name, enu_dist_name_id, adm_road_id) values (801, 'Старая', 'С', 1, "
         "(select id from adm_road where code = '1'))");
    // Number 8 is the one that the other connection will be holding, so the import gets stuck on
    // this unit after its writes have begun.
    WriteGorsRows(folder, "PODR", {Unit("ПЧ", "2", "7", "1"), Unit("ПЧ", "3", "8", "1")},
                  VGorsPackageOptions{4, "3.1", "1"});
    WriteGorsRows(folder, "PODRGR", {Boundary("100", "ПЧ", "2", "1")});
    // Taken before the import starts, on the connection that the import will use, so that its
    // statements can be found in the monitoring tables from outside.
    const std::string importing = Rows("select current_connection from rdb$database").at(0);

    // Another connection holds distance 8 of the road, not yet committed: the import waits for it inside its
    // writes, where a kill would end it.
    const VTestDbSettings settings = VTestDbSettings::FromEnvironment();
    VIBDatabase other;
    other.Connect(database->GetServer().c_str(), database->GetPath().c_str(), settings.user.c_str(),
                  settings.password.c_str(), VConnectLogging::Quiet);
    VIBTransaction holding;
    other.StartTransaction(holding);
    other.ExecuteImmediate(holding, "insert into adm_distantion (code, name, enu_dist_name_id, adm_road_id) select "
                                    "'8', 'Чужой', 1, id from adm_road where code = '1'");
    // Counts through the second connection, in a fresh transaction on each call. Firebird freezes
    // its monitoring tables at their first reading in a transaction, so polling inside one
    // transaction would keep returning the first answer.
    const auto seen = [&](const std::string& sql)
    {
        VIBTransaction looking;
        other.StartTransaction(looking);
        VIBDataHandlerParameter rows;
        other.ExecuteQuery(looking, sql.c_str(), rows);
        const std::int64_t count = rows.GetField(0, 0).GetInt();
        other.Commit(looking);
        return count;
    };
    // The import needs a thread of its own: it blocks until the holding transaction ends, and this
    // thread is the one that ends it. Until the join, this thread keeps to the other connection.
    VTestThread import([this] { Run(GorsAdministrationImporter()); });
    bool waits = false;
    // Polls for at most 60 seconds until the import's connection has an active statement naming
    // adm_distantion. The attachment condition matters, since the polling query contains that name
    // too and would otherwise find itself.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !waits && std::chrono::steady_clock::now() < until;)
        waits = seen("select count(*) from mon$statements where mon$attachment_id = " + importing +
                     " and mon$state = 1 and mon$sql_text containing 'adm_distantion'") != 0;
    // What the others see of the road while the import is inside its writes.
    const std::int64_t earlier = seen("select count(*) from adm_distantion where id = 801");
    // Has to precede the join, which would otherwise wait for an import that is waiting for this
    // transaction. It runs whether or not the wait was seen.
    other.Rollback(holding);
    import.Join();
    other.Disconnect();
    // Checked only after the join and the disconnect: a failed ASSERT leaves the test at once, and
    // earlier it would have left the thread running and the row held.
    ASSERT_TRUE(waits);
    // The earlier distance is still visible from outside while the import is writing, so its
    // removal has not been committed on its own.
    EXPECT_EQ(earlier, 1);
    // Once released, the import completes the replacement: "Старая" is gone, and the 8 is the
    // package's, the other connection's row having been rolled back.
    EXPECT_EQ(Rows("select d.code from adm_distantion d join adm_road r on r.id = d.adm_road_id where r.code = '1' "
                   "order by 1"),
              (std::vector<std::string>{"7", "8"}));
}
