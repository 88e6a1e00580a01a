// A file of many more rows than one block of inserts, on the server and in a first-run file of the embedded engine:
// its blocks go to the server while the next one is read, and the run ends as its rows would one by one — the rows
// that the database refuses, first, last and in the blocks on their way, each told at its place and in the order of
// the rows among the warnings of the rows read meanwhile, with commits falling due in the blocks, and the same file
// again changes nothing; an update's refusals at the ends of its groups, whole groups and groups one after another;
// and a connection that the server ends, or a stop, while the sender waits.

#include "brenk/ekasui/EkasuiEntityImporters.h"
#include "brenk/ekasui/tests/EkasuiTestDatabase.h"
#include "brenk/passport/SrvCodes.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/tests/VDatabaseKind.h"

#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"
#include "dblib/dblib/VIBDatabase.h"

#include <algorithm>
#include <map>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// The rows of a generated file and what a run of them one by one leaves.
struct VGeneratedFile
{
    std::vector<VGorsRow> rows;
    // The stored rows by source id, as PeriodRowsQuery gives them, and the audit rows other than the information ones,
    // "kind|code|km", in the order of the rows.
    Lines stored;
    Lines told;
    // The source ids of the refused rows (the inserts' last values), in their order.
    Lines refused;
    int accepted = 0;
};

// Bolt slots on two ways, a way's rows in runs; the rows at the metre 7 refused by the table's check (the first
// and the last row among them), and rows of a direction of unknown kind among them.
VGeneratedFile Generate(unsigned seed, int count)
{
    std::mt19937 random(seed);
    VGeneratedFile file;
    int km[2] = {1, 1};
    int way = 0;
    for (int i = 0; i < count; ++i)
    {
        if (random() % 40 == 0)
            way = 1 - way;
        const bool unknown = random() % 300 == 0;
        const bool refused = i == 0 || i == count - 1 || random() % 120 == 0;
        const std::string id = std::to_string(1000 + i);
        const std::string direction = unknown ? "99999" : way == 0 ? "11000" : "О'Кей";
        const std::string wayCode = way == 0 ? "1" : "Главный №2";
        const std::string begin = std::to_string(km[way]++);
        file.rows.push_back({{"SITEID", "1"},
                             {"UP_NOM", direction},
                             {"PUT_NOM", wayCode},
                             {"NAKLID", id},
                             {"BEGIN_KM", begin},
                             {"BEGIN_M", refused ? "7" : "0"},
                             {"END_KM", begin},
                             {"END_M", "500"},
                             {"TYPE", std::to_string(random() % 2)}});
        if (unknown)
            file.told.push_back("W|" + std::to_string(srv_code::DirectionUnknown) + "|NULL");
        else if (refused)
        {
            file.told.push_back("E|-32766|" + begin);
            file.refused.push_back(id);
        }
        else
        {
            file.stored.push_back(direction + "|" + wayCode + "|" + id);
            ++file.accepted;
        }
    }
    return file;
}

// A full import's rows on two ways (odd source ids on the first), then an update of them in runs of a way long
// enough for several groups: rows that change their row, delete it or name a source id again, and rows at the metre
// 7 that the table's check refuses, in groups whose next group is read while they are on their way. What the update
// leaves one row after another: the stored rows with their kilometres, "direction|way|id|km".
struct VGeneratedUpdate
{
    std::vector<VGorsRow> full;
    VGeneratedFile update;
};

// A bolt slot of the update's files: an odd source id on the first way, an even one on the second.
VGorsRow BoltslotRow(int id, int km, const std::string& metre, const VGorsRow& extra)
{
    const std::string directions[2] = {"11000", "О'Кей"};
    const std::string ways[2] = {"1", "Главный №2"};
    const int way = 1 - id % 2;
    VGorsRow written{{"SITEID", "1"},
                     {"UP_NOM", directions[way]},
                     {"PUT_NOM", ways[way]},
                     {"NAKLID", std::to_string(id)},
                     {"BEGIN_KM", std::to_string(km)},
                     {"BEGIN_M", metre},
                     {"END_KM", std::to_string(km)},
                     {"END_M", "500"},
                     {"TYPE", "0"}};
    written.insert(written.end(), extra.begin(), extra.end());
    return written;
}

const VGorsRow ChangedRow{{"ISDELETE", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}};
const VGorsRow DeletedRow{{"ISDELETE", "1"}, {"HRONODATE", "2024-02-01T00:00:00"}};

// The full import of count rows, and the kilometre it stores by source id.
std::map<int, int> WriteFull(VGeneratedUpdate& file, int count)
{
    std::map<int, int> stored;
    for (int id = 1; id <= count; ++id)
    {
        file.full.push_back(BoltslotRow(id, id, "0", {}));
        stored[id] = id;
    }
    return stored;
}

// An update row of the source id at the kilometre km: deleted, refused by the table's check or taken.
void AddUpdateRow(VGeneratedUpdate& file, std::map<int, int>& stored, int id, int km, bool deleted, bool refused)
{
    VGeneratedFile& update = file.update;
    if (deleted)
    {
        update.rows.push_back(BoltslotRow(id, km, "0", DeletedRow));
        stored.erase(id);
    }
    else if (refused)
    {
        update.rows.push_back(BoltslotRow(id, km, "7", ChangedRow));
        update.told.push_back("E|-32766|" + std::to_string(km));
        update.refused.push_back(std::to_string(id));
    }
    else
    {
        update.rows.push_back(BoltslotRow(id, km, "0", ChangedRow));
        stored[id] = km;
        ++update.accepted;
    }
}

// What the stored rows of the update are, "direction|way|id|km".
void ListStored(VGeneratedUpdate& file, const std::map<int, int>& stored)
{
    const std::string directions[2] = {"11000", "О'Кей"};
    const std::string ways[2] = {"1", "Главный №2"};
    for (const auto& [id, km] : stored)
        file.update.stored.push_back(directions[1 - id % 2] + "|" + ways[1 - id % 2] + "|" + std::to_string(id) + "|" +
                                     std::to_string(km));
}

VGeneratedUpdate GenerateUpdate(unsigned seed, int count)
{
    std::mt19937 random(seed);
    VGeneratedUpdate file;
    // The kilometre stored by source id; none once deleted.
    std::map<int, int> stored = WriteFull(file, count);
    for (int way = 0, i = 0; i < count; way = 1 - way)
        for (int run = 200 + static_cast<int>(random() % 500); run > 0 && i < count; --run, ++i)
        {
            const int id = 1 - way + 2 * static_cast<int>(random() % (count / 2));
            const unsigned kind = random() % 100;
            AddUpdateRow(file, stored, id, 10000 + i, kind < 8, kind >= 8 && kind < 11);
        }
    ListStored(file, stored);
    return file;
}

// The rows of a way that one group sends.
constexpr int GroupRows = 256;

// An update whose source ids each come once, so that a way's run is cut into groups of GroupRows rows, with the
// refused rows where a group begins and ends: its first row, its last, both, one inside, the whole group, groups
// refused one after another, and a group refused right after one that the database took, whose release is on the
// sender while the next group is read.
VGeneratedUpdate GeneratePlacedRefusals(unsigned seed, int count)
{
    std::mt19937 random(seed);
    VGeneratedUpdate file;
    std::map<int, int> stored = WriteFull(file, count);
    std::vector<int> ids[2];
    for (int id = 1; id <= count; ++id)
        ids[1 - id % 2].push_back(id);
    for (std::vector<int>& way : ids)
        std::shuffle(way.begin(), way.end(), random);
    enum Refused
    {
        None,
        First,
        Last,
        FirstAndLast,
        Inside,
        Whole
    };
    // The first groups: two refused whole one after another, then a taken one before one whose first row is refused.
    const Refused opening[] = {Whole, Whole, None, First, Last, None, FirstAndLast, Inside};
    int km = 10000;
    for (int way = 0, groups = 0; !ids[0].empty() || !ids[1].empty(); way = 1 - way)
        for (int run = 1 + static_cast<int>(random() % 3); run > 0 && !ids[way].empty(); --run, ++groups)
        {
            const int size = run == 1 ? 1 + static_cast<int>(random() % GroupRows) : GroupRows;
            const Refused refused =
                groups < 8 ? opening[groups] : static_cast<Refused>(random() % (static_cast<unsigned>(Whole) + 1));
            const int inside = static_cast<int>(random() % static_cast<unsigned>(size));
            for (int row = 0; row < size && !ids[way].empty(); ++row)
            {
                const int id = ids[way].back();
                ids[way].pop_back();
                const bool first = row == 0 && (refused == First || refused == FirstAndLast);
                const bool last = row == size - 1 && (refused == Last || refused == FirstAndLast);
                const bool refuses = refused == Whole || first || last || (refused == Inside && row == inside);
                AddUpdateRow(file, stored, id, km++, !refuses && random() % 12 == 0, refuses);
            }
        }
    ListStored(file, stored);
    return file;
}

// Runs of rows that the file refuses (an end kilometre that is no number), of the lengths about the rows whose audit
// rows go alone and about a block of the statement batch, among rows that go in, rows that the table's check refuses
// and rows of a direction of unknown kind, with commits falling due; some refused rows of a way that the way table
// names and the database lacks, whose audit rows the database refuses, and some whose text is longer than the audit
// column. refusedTexts: the descriptions of the file's refusals that are stored, in the order of the rows.
struct VRefusedRuns
{
    VGeneratedFile file;
    Lines refusedTexts;
};

VRefusedRuns GenerateRefusedRuns(unsigned seed, int count)
{
    std::mt19937 random(seed);
    const int lengths[] = {1, 7, 8, 9, 10, 63, 64, 65, 73, 200};
    VRefusedRuns generated;
    VGeneratedFile& file = generated.file;
    int km = 1;
    const auto add = [&](const std::string& direction, const std::string& wayCode, const std::string& metre,
                         const std::string& endKm)
    {
        const std::string begin = std::to_string(km++);
        const std::string id = std::to_string(1000 + static_cast<int>(file.rows.size()));
        file.rows.push_back({{"SITEID", "1"},
                             {"UP_NOM", direction},
                             {"PUT_NOM", wayCode},
                             {"NAKLID", id},
                             {"BEGIN_KM", begin},
                             {"BEGIN_M", metre},
                             {"END_KM", endKm.empty() ? begin : endKm},
                             {"END_M", "500"},
                             {"TYPE", "0"}});
        return std::pair{begin, id};
    };
    const auto other = [&](int way)
    {
        const std::string direction = way == 0 ? "11000" : "О'Кей";
        const std::string wayCode = way == 0 ? "1" : "Главный №2";
        const unsigned kind = random() % 10;
        if (kind == 0)
        {
            add("99999", "1", "0", {});
            file.told.push_back("W|" + std::to_string(srv_code::DirectionUnknown) + "|NULL");
        }
        else if (kind == 1)
        {
            const auto [begin, id] = add(direction, wayCode, "7", {});
            file.told.push_back("E|-32766|" + begin);
            file.refused.push_back(id);
        }
        else
        {
            const auto [begin, id] = add(direction, wayCode, "0", {});
            file.stored.push_back(direction + "|" + wayCode + "|" + id);
            ++file.accepted;
        }
    };
    while (static_cast<int>(file.rows.size()) < count)
    {
        for (int taken = static_cast<int>(random() % 4); taken >= 0; --taken)
            other(static_cast<int>(random() % 2));
        const int length = lengths[random() % std::size(lengths)];
        for (int i = 0; i < length; ++i)
        {
            // Now and then a row of another kind inside the run.
            if (random() % 25 == 0)
                other(static_cast<int>(random() % 2));
            const unsigned kind = random() % 12;
            const bool lost = kind == 0;
            const std::string text = kind == 1 ? std::string(1200, 'x') : "км" + std::to_string(i);
            const std::string direction = kind % 2 == 0 ? "11000" : "О'Кей";
            const std::string wayCode = lost ? "9" : kind % 2 == 0 ? "1" : "Главный №2";
            const auto [begin, id] = add(direction, wayCode, "0", text);
            if (lost)
                continue;
            file.told.push_back("E|" + std::to_string(srv_code::InvalidValue) + "|" + begin);
            const std::wstring message = L"Ошибочный конечный километр: " + Utf8ToWString(text) +
                                         L" Направление-путь: " + Utf8ToWString(direction + " - " + wayCode);
            generated.refusedTexts.push_back(WStringToUtf8(message.substr(0, 998)));
        }
    }
    return generated;
}
} // namespace

class EkasuiBlockImport : public EkasuiBothKindsDbTest
{
protected:
    void SetUp() override
    {
        EkasuiBothKindsDbTest::SetUp();
        context.filter = VEkasuiFilter::MainOnly;
        AddWay(1, "11000", 0, 1, "1");
        AddWay(2, "О'Кей", 0, 2, "Главный №2");
        Exec("alter table apr_boltslot add constraint tg_no_metre_7 check (start_m <> 7)");
    }

    void TearDown() override
    {
        Exec("delete from apr_boltslot");
        Exec("alter table apr_boltslot drop constraint tg_no_metre_7");
        EkasuiDbTest::TearDown();
    }

    // The audit rows of the run other than the information ones, "kind|code|km".
    Lines Told()
    {
        Lines told;
        for (const std::string& line : Audit())
            if (!line.starts_with("I|"))
                told.push_back(line.substr(0, line.find('|', line.find('|', 2) + 1)));
        return told;
    }

    // What a run of the file's rows one by one tells: the audit rows, each refusal's holding the insert with the
    // refused row's own values, and the count of the rows taken.
    void ExpectToldAsRowByRow(const VGeneratedFile& file)
    {
        EXPECT_EQ(Told(), file.told);
        const Lines texts = Rows("select sql_string from srv_report where code_bug = -32766 order by id");
        ASSERT_EQ(texts.size(), file.refused.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            EXPECT_TRUE(texts[i].starts_with("INSERT INTO APR_BOLTSLOT(") &&
                        texts[i].find(", 7, ") != std::string::npos &&
                        texts[i].ends_with(", " + file.refused[i] + ")"))
                << texts[i];
        EXPECT_EQ(Audit().back(), "I|-1|NULL|NULL|NULL|Импортировано диаметров отверстий: " +
                                      std::to_string(file.accepted) + " из " + std::to_string(file.rows.size()));
    }
};

TEST_P(EkasuiBlockImport, AFileOfManyBlocksEndsAsItsRowsOneByOneAndTheSameFileAgainChangesNothing)
{
    for (const unsigned seed : {1u, 2u})
    {
        SCOPED_TRACE(seed);
        const VGeneratedFile file = Generate(seed, 3500);
        // A commit retaining falls due inside the blocks of the first seed's run, and only at the end of the second's.
        context.commitInterval = seed == 1 ? 700 : 10000;
        Write("NAKL", file.rows);
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run);
            Exec("delete from srv_report");
            Exec("delete from srv_ekasui");
            Run(BoltslotImporter);
            EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id")), file.stored);
            ExpectToldAsRowByRow(file);
        }
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
}

TEST_P(EkasuiBlockImport, AnUpdateOfManyGroupsEndsAsItsRowsOneByOneAndTheSameUpdateAgainChangesNothing)
{
    const VGeneratedUpdate updates[] = {GenerateUpdate(3, 1200), GenerateUpdate(4, 1200),
                                        GeneratePlacedRefusals(5, 2400), GeneratePlacedRefusals(6, 2400)};
    for (const VGeneratedUpdate& generated : updates)
    {
        SCOPED_TRACE(&generated - updates);
        const VGeneratedFile& file = generated.update;
        const std::string full = std::to_string(generated.full.size());
        Exec("delete from apr_boltslot");
        Exec("delete from srv_ekasui");
        Write("NAKL", generated.full);
        Run(BoltslotImporter);
        ASSERT_EQ(Rows("select count(*) from apr_boltslot"), Lines{full});
        Write("NAKL", file.rows, "2024-02-01T00:00:00");
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run);
            Exec("delete from srv_report");
            Run(BoltslotImporter);
            EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km")), file.stored);
            if (run == 0)
                ExpectToldAsRowByRow(file);
        }
    }
    EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
}

// The audit rows of rows that the file refuses one after another, sent alone or held and sent together, end as the
// rows one by one would leave them: each in its place among the other rows' audit rows, with its whole text up to
// the column's length, a refused one logged alone; and the same file again, and as an update, leaves the same.
TEST_P(EkasuiBlockImport, RunsOfRowsThatTheFileRefusesEndAsTheirRowsOneByOne)
{
    // A way that the database lacks: the audit rows of its rows are refused.
    context.ways[L"11000 - 9"] = 999999;
    for (const unsigned seed : {7u, 8u})
    {
        SCOPED_TRACE(seed);
        const VRefusedRuns generated = GenerateRefusedRuns(seed, 2500);
        context.commitInterval = seed == 7 ? 50 : 10000;
        Write("NAKL", generated.file.rows);
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run);
            Exec("delete from srv_report");
            Exec("delete from srv_ekasui");
            Run(BoltslotImporter);
            EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id")), generated.file.stored);
            ExpectToldAsRowByRow(generated.file);
            EXPECT_EQ(Rows("select description from srv_report where code_bug = " +
                           std::to_string(srv_code::InvalidValue) + " order by id"),
                      generated.refusedTexts);
        }
        // The same rows as an update, by way groups: each row that goes in takes the place of its own stored row.
        std::vector<VGorsRow> update = generated.file.rows;
        for (VGorsRow& row : update)
            row.insert(row.end(), ChangedRow.begin(), ChangedRow.end());
        Write("NAKL", update, "2024-02-01T00:00:00");
        Exec("delete from srv_report");
        Run(BoltslotImporter);
        ASSERT_TRUE(Audit().front().ends_with(": обновление")) << Audit().front();
        EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id")), generated.file.stored);
        ExpectToldAsRowByRow(generated.file);
        EXPECT_EQ(Rows("select description from srv_report where code_bug = " + std::to_string(srv_code::InvalidValue) +
                       " order by id"),
                  generated.refusedTexts);
        EXPECT_EQ(database->GetOpenTransactionCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EkasuiBlockImport, ::testing::Values(VDatabaseKind::Server, VDatabaseKind::Embedded));

// The import over a connection of its own, of a file of 3,500 bolt slots whose second row the table's check refuses;
// its first statements wait on the sender for a row that the test holds (the insert of a bolt slot of another way,
// on a key of the table that the test adds and the import's first row shares: the import's way is held by none), and
// a step commit falls due in the first block, which the refused row holds back.
class EkasuiHeldBlock : public EkasuiDbTest
{
protected:
    void SetUp() override
    {
        EkasuiDbTest::SetUp();
        AddWay(1, "11000", 0, 1, "1");
        AddWay(1, "11000", 0, 2, "2");
        Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (900, 1, '2000-01-01')");
        Exec("insert into apr_boltslot_period (id, adm_way_id, start_date) values (901, 2, '2000-01-01')");
        Exec("alter table apr_boltslot add constraint tg_no_metre_7 check (start_m <> 7)");
        Exec("create unique index tg_held_start on apr_boltslot (start_km, start_m)");
        std::vector<VGorsRow> rows;
        for (int km = 1; km <= 3500; ++km)
            rows.push_back({{"SITEID", "1"},
                            {"UP_NOM", "11000"},
                            {"PUT_NOM", "1"},
                            {"NAKLID", std::to_string(km)},
                            {"BEGIN_KM", std::to_string(km)},
                            {"BEGIN_M", km == 2 ? "7" : "0"},
                            {"END_KM", std::to_string(km)},
                            {"END_M", "500"},
                            {"TYPE", "0"}});
        Write("NAKL", rows);
        context.database = ConnectAnother();
        context.commitInterval = 700;
        Hold();
    }

    void TearDown() override
    {
        if (hold.handle)
            database->Rollback(hold);
        // A set-up that the server refused stopped before the run's own connection was made.
        if (context.database && context.database->IsConnected())
            context.database->Disconnect();
        Exec("delete from apr_boltslot");
        Exec("drop index tg_held_start");
        Exec("alter table apr_boltslot drop constraint tg_no_metre_7");
        EkasuiDbTest::TearDown();
    }

    // The other way's row of the start of the file's first row, inserted and not committed: the run's statements
    // wait for it. Or the rows that the statement given holds.
    void Hold(const std::string& holding = "insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, "
                                           "end_km, end_m) values (901, 1, 0, 1, 500)")
    {
        database->StartTransaction(hold);
        database->ExecuteImmediate(hold, holding.c_str());
    }

    // Lets the held row go, for the run's statements to go on.
    void Release() { database->Rollback(hold); }

    // The importer on a thread of its own, as the program runs it; true once its statements wait on the sender for
    // the held row.
    bool StartWaiting(VTestThread& worker)
    {
        context.ResetForImporter();
        progress = std::make_unique<VImportCounter>();
        worker =
            VTestThread([this](std::stop_token stop) { RunEkasuiImporter(stop, context, *progress, BoltslotImporter); },
                        "the import");
        const bool started = WaitFor([this] { return context.Running(); });
        context.Go();
        return started && WaitFor([this] { return AnotherConnectionRuns("apr_boltslot"); });
    }

    VIBTransaction hold;
};

// The server ends the import's connection while the sender waits: the run breaks, nothing of it stays, and the
// importer's thread ends.
TEST_F(EkasuiHeldBlock, AConnectionEndedWhileTheSenderWaitsBreaksTheRunAndLeavesNothingOfIt)
{
    VTestThread import([this] { Run(BoltslotImporter); });
    const bool waited = WaitFor([this] { return AnotherConnectionRuns("apr_boltslot"); });
    Exec("delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0");
    Release();
    import.Join();
    ASSERT_TRUE(waited);
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), Lines{"0"});
    EXPECT_NE(WStringToUtf8(context.Summary()).find("Импорт прерван ошибкой"), std::string::npos)
        << WStringToUtf8(context.Summary());
    EXPECT_TRUE(progress->Finished());
}

// A stop while the first block waits on the sender ends the run at its next row, the commit held back is not made
// after it, nothing of the run stays and the stop is told.
TEST_F(EkasuiHeldBlock, AStopWhileABlockWithARefusedRowIsOnItsWayCommitsNothingOfIt)
{
    VTestThread worker;
    const bool waited = StartWaiting(worker);
    worker.RequestStop();
    Release();
    worker.Join();
    ASSERT_TRUE(waited);
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), Lines{"0"});
    EXPECT_NE(WStringToUtf8(context.Summary()).find(WStringToUtf8(ImportStoppedText)), std::string::npos)
        << WStringToUtf8(context.Summary());
    EXPECT_TRUE(progress->Finished());
}

// A stop, or the server ending the import's connection, while a group of an update waits on the sender with the next
// group read meanwhile (its savepoint's release on the sender after it): the run ends, nothing of the update stays
// (the stored rows are the full import's) and its end is told.
TEST_F(EkasuiHeldBlock, AnUpdateBrokenOffWhileAGroupIsOnItsWayKeepsNothingOfTheUpdate)
{
    Release();
    context.commitInterval = 100000;
    Run(BoltslotImporter);
    const Lines before = Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km"));
    ASSERT_EQ(before.size(), 3499u);
    std::vector<VGorsRow> rows;
    for (int id = 1; id <= 3500; id += 2)
        rows.push_back(BoltslotRow(id, 10000 + id, "0", ChangedRow));
    Write("NAKL", rows, "2024-02-01T00:00:00");
    for (const bool stops : {true, false})
    {
        SCOPED_TRACE(stops ? "stop" : "connection ended");
        if (!context.database->IsConnected())
            ConnectAnother(*context.database);
        // The stored row of the first group, which the update replaces.
        Hold(RowsLocked("apr_boltslot", "bpd_id = 1"));
        const std::size_t earlier = context.Summary().size();
        VTestThread worker;
        const bool waited = StartWaiting(worker);
        if (stops)
            worker.RequestStop();
        else
            Exec("delete from mon$attachments where mon$attachment_id <> current_connection and mon$system_flag = 0");
        Release();
        worker.Join();
        ASSERT_TRUE(waited);
        EXPECT_EQ(Rows(PeriodRowsQuery("apr_boltslot", "t.bpd_id, t.start_km")), before);
        const std::string told = stops ? WStringToUtf8(ImportStoppedText) : "Импорт прерван ошибкой";
        const std::string summary = WStringToUtf8(context.Summary().substr(earlier));
        EXPECT_NE(summary.find(told), std::string::npos) << summary;
        EXPECT_TRUE(progress->Finished());
    }
}

// After a step commit the next step's first rows go to the server while the rest of the step is read, as the file's
// first rows do: with a row held near the step's start (the commit falls after the 700th row) the step's first block
// of 64 rows waits on the server, and the reader waits with the next 128 read behind it, short of the 1,000th row (a
// step that sent its first rows only with the hundreds that the blocks of the step before had grown to would have
// read past them before its first statement reached the server). Once let go the run stores every row that the
// database takes.
TEST_F(EkasuiHeldBlock, TheStepAfterACommitSendsItsFirstRowsBeforeAWholeBlockOfThemIsRead)
{
    Release();
    Hold("insert into apr_boltslot (apr_boltslot_period_id, start_km, start_m, end_km, end_m) values (901, 720, 0, "
         "720, 500)");
    VTestThread worker;
    const bool started = StartWaiting(worker);
    const auto read = [this] { return progress->Look().done; };
    const bool waited = started && WaitFor([&] { return read() > 720 && AnotherConnectionRuns("apr_boltslot"); });
    const std::uint32_t readWhileHeld = read();
    Release();
    worker.Join();
    ASSERT_TRUE(waited);
    EXPECT_LT(readWhileHeld, 1000u);
    // The row of the metre refused by the check is the one left out.
    EXPECT_EQ(Rows("select count(*) from apr_boltslot"), Lines{"3499"});
    EXPECT_TRUE(progress->Finished());
}
