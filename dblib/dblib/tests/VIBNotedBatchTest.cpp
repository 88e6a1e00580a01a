// The noted batch that sends its blocks on its worker thread while its caller goes on, against the batch that sends
// on the caller's thread: over statements drawn from a seed (inserts into two tables, some refused by the key, a
// second text of one table, deletes, flushes, blocks cut by the caller and commits among them) both tell the same
// outcomes with the same notes in the same order and store the same rows; what the sender throws comes out on the
// caller's thread, and what follows a block sent on its own runs only after a block that the database took whole.

#include "dblib/dblib/VIBNotedBatch.h"

#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/tests/StoredRows.h"
#include "dblib/dblib/tests/VIBTestDatabase.h"

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
class NotedBatch : public DbTransactionTest
{
public:
    std::string Count()
    {
        return Stored("select count(*) from noted_b").front();
    }

protected:
    void CreateTables() override
    {
        Run({"recreate table noted_a (id integer not null primary key, name varchar(12), kind integer)",
             "recreate table noted_b (id integer not null primary key, code varchar(4))"});
    }

    std::vector<std::string> Stored(const char* sql) { return StoredRows(*db, transaction, sql); }

    // The outcomes as "note:refused" (or ":taken"), each refusal with the rows of the table stored when it is told.
    VIBNotedBatch<int>::VDone Recording(std::vector<std::string>& told, const std::string& table)
    {
        return [this, &told, table](int& note, const std::exception_ptr& refusal)
        {
            told.push_back(std::to_string(note) + (refusal ? ":refused" : ":taken"));
            if (refusal)
                told.push_back(Stored(("select count(*) from " + table).c_str()).front());
        };
    }

    // The statements drawn from the seed through a batch of the block size (0: on the caller's thread), its blocks
    // ramped from the first size given (0: none): the outcomes as "note:refused", then the rows stored.
    std::vector<std::string> RunDrawn(unsigned seed, std::size_t block, std::size_t ramp = 0)
    {
        db->ExecuteImmediate(transaction, "delete from noted_a");
        db->ExecuteImmediate(transaction, "delete from noted_b");
        std::vector<std::string> told;
        VIBNotedBatch<int> batch(
            *db, transaction,
            [&told](int& note, const std::exception_ptr& refusal)
            { told.push_back(std::to_string(note) + (refusal ? ":refused" : ":taken")); },
            block);
        if (ramp != 0)
            batch.Ramp(ramp);
        std::mt19937 random(seed);
        for (int note = 0; note < 600; ++note)
        {
            const auto id = static_cast<std::int32_t>(random() % 150);
            switch (random() % 20)
            {
            case 0:
                batch.Add("delete from noted_a where id = ?", {MakeInt32Param(id)}, note);
                break;
            case 1:
                batch.Add("insert into noted_a (id, kind) values (?, ?)", {MakeInt32Param(id), MakeInt32Param(note)},
                          note);
                break;
            case 2:
                batch.Flush();
                break;
            case 3:
                batch.Commit([this] { db->CommitRetaining(transaction); });
                break;
            case 4:
                batch.SendQueued();
                break;
            default:
                if (random() % 3 == 0)
                    batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"б")},
                              note);
                else
                    batch.Add("insert into noted_a (id, name) values (?, ?)",
                              {MakeInt32Param(id), MakeTextParam(L"строка " + std::to_wstring(note))}, note);
            }
        }
        batch.Flush();
        for (const char* sql :
             {"select id, name, kind from noted_a order by id", "select id, code from noted_b order by id"})
        {
            const std::vector<std::string> rows = Stored(sql);
            told.insert(told.end(), rows.begin(), rows.end());
        }
        return told;
    }
};
} // namespace

TEST_F(NotedBatch, BlocksSentWhileTheCallerGoesOnEndAsTheStatementsSentOnItsThread)
{
    for (const unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        const std::vector<std::string> alone = RunDrawn(seed, 0);
        ASSERT_NE(std::count_if(alone.begin(), alone.end(),
                                [](const std::string& line) { return line.ends_with(":refused"); }),
                  0);
        for (const std::size_t block : {1u, 7u, 64u, 1024u})
        {
            SCOPED_TRACE(block);
            EXPECT_EQ(RunDrawn(seed, block), alone);
        }
        // Blocks that grow from one statement and from three up to the block size.
        for (const std::size_t ramp : {1u, 3u})
        {
            SCOPED_TRACE("ramped from " + std::to_string(ramp));
            EXPECT_EQ(RunDrawn(seed, 1024, ramp), alone);
        }
    }
}

// A batch of large blocks ramped from a few statements sends its first ones while its caller queues the rest: the
// first block goes at the ramp's size and the next at twice as many after it, so that the first block is told while
// the second is on its way, long before a whole block is queued; unramped, nothing goes before the flush.
TEST_F(NotedBatch, ARampedBatchSendsItsFirstStatementsBeforeAWholeBlockIsQueued)
{
    constexpr std::size_t Block = 1024;
    constexpr std::size_t Ramp = 4;
    for (const bool ramped : {false, true})
    {
        SCOPED_TRACE(ramped);
        db->ExecuteImmediate(transaction, "delete from noted_b");
        std::vector<std::string> told;
        VIBNotedBatch<int> batch(*db, transaction, Recording(told, "noted_b"), Block);
        if (ramped)
            batch.Ramp(Ramp);
        constexpr int Queued = static_cast<int>(Ramp * 3);
        for (int note = 0; note < Queued; ++note)
            batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(note), MakeTextParam(L"б")},
                      note);
        EXPECT_EQ(told.size(), ramped ? Ramp : 0u);
        EXPECT_EQ(batch.Overlapped(), ramped ? 1u : 0u);
        batch.Flush();
        EXPECT_EQ(told.size(), static_cast<std::size_t>(Queued));
        EXPECT_EQ(Count(), std::to_string(Queued) + "|");
    }
}

TEST_F(NotedBatch, WhatTheSenderThrowsComesOutOnTheCallersThreadAndTheBatchGoesOn)
{
    std::vector<int> told;
    VIBNotedBatch<int> batch(
        *db, transaction, [&told](int& note, const std::exception_ptr&) { told.push_back(note); }, 4);
    for (int note = 0; note < 6; ++note)
        batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(note), MakeTextParam(L"б")}, note);
    batch.Commit([] { throw std::runtime_error("the connection is lost"); });
    EXPECT_THROW(batch.Settle(), std::runtime_error);
    // The notes of the block that failed are dropped; the next statements are told.
    batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(10), MakeTextParam(L"б")}, 10);
    batch.Flush();
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3, 10}));
}

TEST_F(NotedBatch, ABlockWhoseSenderThrowsDropsOnlyItsNotesAndTheBlockHandedBehindItStaysQueuedAndGoesNext)
{
    // A block followed by a commit that loses the connection on the sender, and a block handed behind it: sent as
    // blocks of four fill, and as blocks of their own, the one that throws gone straight on to from a block before.
    struct VCase
    {
        std::size_t block;
        bool blockBefore;
        std::vector<int> told;
        std::string stored;
    };
    const VCase cases[] = {{4, false, {3, 4, 5, 6}, "7|"}, {100, true, {0, 1, 2, 6, 7, 8}, "9|"}};
    for (const VCase& c : cases)
    {
        SCOPED_TRACE(c.block);
        db->ExecuteImmediate(transaction, "delete from noted_b");
        std::vector<int> told;
        VIBNotedBatch<int> batch(
            *db, transaction, [&told](int& note, const std::exception_ptr&) { told.push_back(note); }, c.block);
        int note = 0;
        const auto insert = [&batch, &note](int count)
        {
            for (const int end = note + count; note < end; ++note)
                batch.Add("insert into noted_b (id, code) values (?, ?)",
                          {MakeInt32Param(note), MakeTextParam(L"б")}, note);
        };
        if (c.blockBefore)
        {
            insert(3);
            batch.SendQueued();
        }
        insert(3);
        batch.Commit([] { throw std::runtime_error("the connection is lost"); });
        insert(3);
        if (c.blockBefore)
            EXPECT_THROW(batch.SendQueued(), std::runtime_error);
        else
            EXPECT_THROW(insert(1), std::runtime_error);
        batch.Flush();
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(Stored("select count(*) from noted_b").front(), c.stored);
    }
}

// The server ends the batch's connection (another deletes its attachment) while statements are queued, on the
// caller's thread and with a sender that has a block on its way and one queued behind it: the batch ends with the
// connection's error, and once the connection is made anew the batch used again tells only its new statement, with
// its own note, and stores nothing of what was given up.
TEST_F(NotedBatch, AConnectionLostGivesUpTheNotesOfTheStatementsGivenUpSoThatABatchUsedAgainTellsItsOwn)
{
    for (const std::size_t block : {std::size_t{0}, std::size_t{4}})
    {
        SCOPED_TRACE(block);
        VIBDatabase lost;
        Connect(lost);
        VIBTransaction open;
        lost.StartTransaction(open);
        EndConnection(lost, open);
        std::vector<int> told;
        {
            VIBNotedBatch<int> batch(
                lost, open, [&told](int& note, const std::exception_ptr&) { told.push_back(note); }, block);
            const auto insert = [&batch](int note)
            {
                batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(note), MakeTextParam(L"б")},
                          note);
            };
            EXPECT_ANY_THROW({
                for (int note = 1; note <= 6; ++note)
                    insert(note);
                batch.Flush();
            });
            EXPECT_TRUE(lost.IsLost());
            lost.Disconnect();
            Connect(lost);
            lost.StartTransaction(open);
            insert(10);
            batch.Flush();
        }
        VIBDataHandlerParameter stored;
        lost.ExecuteQuery(open, "select list(id) from noted_b", stored);
        lost.Rollback(open);
        lost.Disconnect();
        EXPECT_EQ(told, std::vector<int>{10});
        EXPECT_EQ(stored.GetField(0, 0).GetText(std::locale::classic()), L"10");
    }
}

TEST_F(NotedBatch, ABlockIsToldWhileTheNextGoesUnlessTheDatabaseRefusedSomeOfIt)
{
    // Blocks of four inserts, some rows refused by the key at places drawn from the seed: a refusal's done finds
    // stored the rows of its block and of the blocks before it, none of the next, and every block refused nothing
    // of that has a next one is told while the next is on its way.
    constexpr std::size_t Block = 4;
    constexpr int Rows = 48;
    for (const unsigned seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE(seed);
        db->ExecuteImmediate(transaction, "delete from noted_b");
        std::mt19937 random(seed);
        std::vector<bool> refused(Rows);
        for (int note = 1; note < Rows; ++note)
            refused[note] = random() % 6 == 0;
        std::vector<std::string> told;
        std::vector<std::string> expected;
        VIBNotedBatch<int> batch(*db, transaction, Recording(told, "noted_b"), Block);
        for (int note = 0; note < Rows; ++note)
        {
            const int id = refused[note] ? 0 : note;
            batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"б")},
                      note);
            expected.push_back(std::to_string(note) + (refused[note] ? ":refused" : ":taken"));
            if (!refused[note])
                continue;
            const int end = (note / static_cast<int>(Block) + 1) * static_cast<int>(Block);
            expected.push_back(std::to_string(std::count(refused.begin(), refused.begin() + end, false)) + "|");
        }
        batch.Flush();
        EXPECT_EQ(told, expected);
        std::size_t overlapped = 0;
        for (std::size_t first = 0; first + Block < Rows; first += Block)
            overlapped += std::none_of(refused.begin() + first, refused.begin() + first + Block, [](bool r) { return r; });
        EXPECT_EQ(batch.Overlapped(), overlapped);
        EXPECT_GT(overlapped, 0u);
        // The sender went straight on only from a block refused nothing of: a refusal's done above found none of
        // the rows of the block queued behind its own.
        EXPECT_LE(batch.WentStraightOn(), overlapped);
    }
}

TEST_F(NotedBatch, WhatDoneThrowsWhileTheNextBlockIsOnItsWayDropsOnlyTheRestOfItsBlock)
{
    std::vector<int> told;
    VIBNotedBatch<int> batch(
        *db, transaction,
        [&told](int& note, const std::exception_ptr&)
        {
            told.push_back(note);
            if (note == 1)
                throw std::runtime_error("stop");
        },
        4);
    for (int note = 0; note < 7; ++note)
        batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(note), MakeTextParam(L"б")}, note);
    // The eighth fills the second block, which goes before the first is told.
    EXPECT_THROW(batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(7), MakeTextParam(L"б")}, 7),
                 std::runtime_error);
    batch.Flush();
    EXPECT_EQ(told, (std::vector<int>{0, 1, 4, 5, 6, 7}));
    EXPECT_EQ(Stored("select count(*) from noted_b").front(), "8|");
}

TEST_F(NotedBatch, WhatFollowsABlockSentOnItsOwnRunsOnlyOnceTheDatabaseTookTheBlockWhole)
{
    // Three blocks sent on their own, each followed by a marker row; the second one's duplicate key refused: its
    // refusal is told before the third block goes, finding the first block's marker only, and its marker is never
    // stored. Then a block with a refusal ended by SendQueued, and an empty block, taken whole: its marker follows
    // the refusal told. On the caller's thread the same.
    for (const std::size_t block : {0u, 64u})
    {
        SCOPED_TRACE(block);
        db->ExecuteImmediate(transaction, "delete from noted_a");
        db->ExecuteImmediate(transaction, "delete from noted_b");
        std::vector<std::string> told;
        VIBNotedBatch<int> batch(*db, transaction, Recording(told, "noted_a"), block);
        const auto insert = [&batch](int id, int note) {
            batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"б")}, note);
        };
        const auto marker = [this](int id)
        {
            return [this, id]
            { db->ExecuteCachedWithParams(transaction, "insert into noted_a (id) values (?)", {MakeInt32Param(id)}); };
        };
        insert(1, 1);
        insert(2, 2);
        batch.SendThen(marker(1));
        insert(3, 3);
        insert(1, 4);
        batch.SendThen(marker(2));
        insert(4, 5);
        batch.SendThen(marker(3));
        insert(2, 6);
        batch.SendQueued();
        batch.SendThen(marker(4));
        batch.Flush();
        EXPECT_EQ(told, (std::vector<std::string>{"1:taken", "2:taken", "3:taken", "4:refused", "1|", "5:taken",
                                                  "6:refused", "2|"}));
        EXPECT_EQ(Stored("select id from noted_a order by id"), (std::vector<std::string>{"1|", "3|", "4|"}));
        EXPECT_EQ(Stored("select count(*) from noted_b").front(), "4|");
    }
}

TEST_F(NotedBatch, WhatWaitsBehindARefusedBlockGoesOnlyOnceTheRefusalIsTold)
{
    // The first block, sent on its own, has a refusal; the second waits behind it, then goes as SendThen, Commit or
    // a block of its own; the refusal's done sees the rows of the first block only, and what follows the second runs
    // after it.
    for (const int follow : {0, 1, 2})
    {
        SCOPED_TRACE(follow);
        db->ExecuteImmediate(transaction, "delete from noted_b");
        std::vector<std::string> told;
        VIBNotedBatch<int> batch(
            *db, transaction,
            [&](int& note, const std::exception_ptr& refusal)
            {
                told.push_back(std::to_string(note) + (refusal ? ":refused" : ":taken"));
                if (refusal)
                    told.push_back(Stored("select count(*) from noted_b").front());
            },
            100);
        const auto add = [&batch](int note, int id)
        { batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"б")}, note); };
        for (int note = 0; note < 6; ++note)
            add(note, note == 3 ? 0 : note);
        batch.SendQueued();
        for (int note = 6; note < 60; ++note)
            add(note, note);
        if (follow == 0)
            batch.SendThen([&] { told.push_back("then " + Stored("select count(*) from noted_b").front()); });
        else if (follow == 1)
            batch.Commit([&] { told.push_back("commit " + Stored("select count(*) from noted_b").front()); });
        else
            batch.SendQueued();
        batch.Flush();
        std::vector<std::string> expected = {"0:taken", "1:taken", "2:taken", "3:refused", "5|", "4:taken", "5:taken"};
        for (int note = 6; note < 60; ++note)
            expected.push_back(std::to_string(note) + ":taken");
        if (follow == 0)
            expected.insert(expected.begin() + 7, "then 59|");
        if (follow == 1)
            expected.insert(expected.begin() + 7, "commit 59|");
        EXPECT_EQ(told, expected);
        EXPECT_EQ(Stored("select count(*) from noted_b").front(), "59|");
    }
}

namespace
{
// A stream drawn from the seed of inserts of one text, some refused by the key, ended by SendQueued, SendThen,
// Commit and Flush at random places, through a batch of the block size (0: on the caller's thread): the outcomes,
// then what followed each block (SendThen's taken, a commit) with the rows stored when it ran, then the rows. With a
// block size, each refusal's done finds the rows up to the end of its block stored, none of a later block.
std::vector<std::string> RunEnded(NotedBatch& test, VIBDatabase& db, VIBTransaction& transaction, unsigned seed,
                                  std::size_t block)
{
    db.ExecuteImmediate(transaction, "delete from noted_b");
    const auto count = [&test] { return test.Count(); };
    std::vector<std::string> told;
    std::vector<bool> taken;
    std::vector<std::pair<int, std::string>> refusals;
    std::vector<std::string> followed;
    VIBNotedBatch<int> batch(
        db, transaction,
        [&](int& note, const std::exception_ptr& refusal)
        {
            told.push_back(std::to_string(note) + (refusal ? ":refused" : ":taken"));
            taken.resize(std::max<std::size_t>(taken.size(), note + 1));
            taken[note] = !refusal;
            if (refusal)
                refusals.emplace_back(note, count());
        },
        block);
    std::mt19937 random(seed);
    int segment = 0;
    // The last note of each note's block.
    std::vector<int> blockEnd;
    for (int note = 0; note < 400; ++note)
    {
        const unsigned draw = random() % 10;
        if (draw < 6 && segment < 5)
        {
            const int id = random() % 6 == 0 ? static_cast<int>(random() % (note + 1)) : 1000 + note;
            batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"б")}, note);
            ++segment;
            continue;
        }
        const auto follow = [&followed, &count, note](const char* what)
        { followed.push_back(what + std::to_string(note) + " " + count()); };
        if (draw == 7)
            batch.SendThen([follow] { follow("then "); });
        else if (draw == 8)
            batch.Commit([follow] { follow("commit "); });
        else if (draw == 9)
            batch.Flush();
        else
            batch.SendQueued();
        blockEnd.resize(note, note - 1);
        segment = 0;
    }
    batch.Flush();
    blockEnd.resize(400, 399);
    for (int note = 398; note >= 0; --note)
        blockEnd[note] = std::min(blockEnd[note], blockEnd[note + 1]);
    if (block != 0)
    {
        for (const auto& [note, stored] : refusals)
            EXPECT_EQ(stored, std::to_string(std::count(taken.begin(), taken.begin() + blockEnd[note] + 1, true)) + "|")
                << note;
    }
    told.insert(told.end(), followed.begin(), followed.end());
    told.push_back(count());
    return told;
}
} // namespace

TEST_F(NotedBatch, StreamsEndedAtRandomPlacesEndAsOnTheCallersThread)
{
    for (const unsigned seed : {11u, 12u, 13u, 14u, 15u})
    {
        SCOPED_TRACE(seed);
        const std::vector<std::string> alone = RunEnded(*this, *db, transaction, seed, 0);
        ASSERT_NE(std::count_if(alone.begin(), alone.end(), [](const std::string& line) { return line.starts_with("then"); }), 0);
        ASSERT_NE(std::count_if(alone.begin(), alone.end(), [](const std::string& line) { return line.ends_with("refused"); }), 0);
        for (const std::size_t block : {1024u, 1u << 20})
        {
            SCOPED_TRACE(block);
            EXPECT_EQ(RunEnded(*this, *db, transaction, seed, block), alone);
        }
    }
}

// The caller's statements of the transaction while blocks are on their way, with none of the batch's own waits
// between: each finds the database as the blocks sent before it left it.
TEST_F(NotedBatch, TheCallersStatementsWaitForTheBlocksOnTheirWay)
{
    std::vector<std::string> told;
    VIBNotedBatch<int> batch(
        *db, transaction, [&told](int& note, const std::exception_ptr& refusal)
        { told.push_back(std::to_string(note) + (refusal ? ":refused" : ":taken")); },
        std::numeric_limits<std::size_t>::max());
    const auto add = [&batch](std::int32_t from, std::int32_t to)
    {
        for (std::int32_t id = from; id < to; ++id)
            batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"б")}, id);
    };
    add(0, 3000);
    batch.SendQueued();
    EXPECT_EQ(Count(), "3000|");
    // A block handed to the sender behind the one on its way, and a commit that follows it there.
    add(3000, 6000);
    batch.SendQueued();
    add(6000, 9000);
    batch.Commit([this] { db->CommitRetaining(transaction); });
    VIBDataHandlerParameter rows;
    db->QueryCachedWithParams(transaction, "select count(*) from noted_b where id >= ?", {MakeInt32Param(0)}, rows);
    EXPECT_EQ(rows.GetField(0, 0).GetInt(), 9000);
    EXPECT_FALSE(transaction.executed) << "the commit that followed the blocks ran before the query";
    batch.Flush();
    EXPECT_EQ(told.size(), 9000u);
    EXPECT_EQ(std::count(told.begin(), told.end(), "8999:taken"), 1);
}

// Two batches with a sender on one transaction, in flight together and ended in the order they were made: every
// statement of both is taken, and the transaction answers once both are gone (no writer left behind).
TEST_F(NotedBatch, TwoBatchesWithASenderOnOneTransactionEndInAnyOrder)
{
    std::vector<std::string> told;
    const auto noting = [&told](int& note, const std::exception_ptr& refusal)
    { told.push_back(std::to_string(note) + (refusal ? ":refused" : ":taken")); };
    const std::size_t unbounded = std::numeric_limits<std::size_t>::max();
    auto first = std::make_unique<VIBNotedBatch<int>>(*db, transaction, noting, unbounded);
    auto second = std::make_unique<VIBNotedBatch<int>>(*db, transaction, noting, unbounded);
    for (std::int32_t id = 0; id < 4000; ++id)
        (id % 2 == 0 ? first : second)
            ->Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"в")}, id);
    first->SendQueued();
    second->SendQueued();
    first->Flush();
    first.reset();
    second->Flush();
    second.reset();
    EXPECT_EQ(told.size(), 4000u);
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const std::string& outcome) { return outcome.ends_with(":taken"); }),
              4000);
    EXPECT_EQ(Count(), "4000|");
}

// The record given a new value while a block is on its way (as after a lost connection): the block ends first, on
// the handle it began with.
TEST_F(NotedBatch, ARecordGivenANewValueWaitsForTheBlockOnItsWay)
{
    std::vector<std::string> told;
    VIBNotedBatch<int> batch(
        *db, transaction, [&told](int& note, const std::exception_ptr& refusal)
        { told.push_back(std::to_string(note) + (refusal ? ":refused" : ":taken")); },
        std::numeric_limits<std::size_t>::max());
    for (std::int32_t id = 0; id < 3000; ++id)
        batch.Add("insert into noted_b (id, code) values (?, ?)", {MakeInt32Param(id), MakeTextParam(L"г")}, id);
    batch.SendQueued();
    // The record as it was, through which the end of the block is waited for before the handle comes back.
    const VIBTransaction began = transaction;
    transaction = VIBTransaction();
    EXPECT_EQ(transaction.handle, 0u);
    AwaitWriterOf(began);
    transaction.handle = began.handle;
    batch.Flush();
    EXPECT_EQ(std::count(told.begin(), told.end(), "2999:taken"), 1);
    EXPECT_EQ(std::count_if(told.begin(), told.end(),
                            [](const std::string& outcome) { return outcome.ends_with(":taken"); }),
              3000);
    EXPECT_EQ(Count(), "3000|");
}
