#pragma once

// The index statistics of the tables that an import writes, renewed as the import goes, so that the plans of its
// later statements see the sizes that its earlier steps gave the tables. After a step the connection's own inserts
// and deletes by table (the engine's counters of the connection, which its monitoring tables show too) tell which
// tables it wrote; a table written whose rows differ by much from the rows that its statistics saw (one over the
// selectivity of its most selective index: a table of a few rows that a step filled, one that a step emptied) gets
// the statistics of its indexes computed anew, each index by name, in one transaction of its own on the caller's
// connection, which also reads what the look needs where the import's own transaction does not (a step that wrote
// nothing asks for none; the counts of both kinds come in one request without a transaction, and the start reads them
// alone: a table is named by a look that finds it written, in the import's transaction where it has one); a look that
// reads only the relations new to it reads them in a read-only transaction, whose end costs no write of the server's
// disk; every other table and index of the database keeps its statistics. The connection's account needs the right to
// set the statistics (the owner, or the database administrator's role that the suite's application user attaches with).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

class VWrittenTableStatistics
{
public:
    // The counts of the connection's writes so far are where the import starts. The rows are counted in counting
    // (an import that writes in the caller's transaction, uncommitted), or else in a transaction of its own. Where the
    // counts cannot be read (a connection that failed), that is logged and nothing is ever renewed.
    // The tables of unplanned (upper case) are never renewed: written by the import, read by none of its plans (its
    // audit), whatever their size.
    explicit VWrittenTableStatistics(VIBDatabase& database, VIBTransaction* counting = nullptr,
                                     std::set<std::string> unplanned = {});

    // After a step: the tables whose size the writes since their statistics were taken changed by much have their
    // indexes' statistics renewed; their names (upper case), in order. A failure is written to the program log, and
    // the import goes on with the statistics it has (a table that the failed look found due, or failed to weigh, is
    // looked at again by the next, unless it was dropped meanwhile): never throws. The look waits for no lock: where
    // another transaction holds a due table's index statistics (another program's renewal, uncommitted), it takes
    // none, tells so in the debug log (no failure) and leaves the tables due for the next look.
    std::vector<std::string> RenewChanged() noexcept;
    // The same look at a writer's end, in the writer's own transaction just before its commit, which then takes the
    // statistics with its rows: the end of a step commits no work of its own (a look that finds a table due begins
    // only the read-only one that finds whether another holds its statistics), and the plans prepared after the
    // commit see the new statistics. A failure is undone alone, statement by statement, the
    // writer's transaction goes on, and the tables that the look found due stay due for the next look (RenewChanged
    // after the commit, whose transaction reads what others committed since the writer's began): then no names. The
    // caller looks again after the commit, which tells the failure if it meets one too (this one goes to the debug
    // log: another program's renewal of a table since the writer's snapshot began is no failure). The look waits for
    // no lock: a table whose index statistics another transaction holds (its renewal uncommitted) refuses it at once,
    // found by a read that waits for nothing before the writer's transaction meets the lock, so that the writer's last
    // rows are committed without a wait; the statistics left to the look after the commit.
    // The tables renewed count as renewed once the writer's commit holds (ConfirmCommitted); a commit that failed
    // leaves them due for the next look. Never throws.
    std::optional<std::vector<std::string>> RenewChangedBeforeCommit(VIBTransaction& ending) noexcept;
    // After the writer's commit: the tables that the look before it renewed count as renewed. Whether that look went
    // through (then it stands for the look after the commit); a later look of any kind forgets one unconfirmed.
    bool ConfirmCommitted() noexcept;
    // The tables written at all since their statistics were taken, for an import's fixed renewal point; throws what
    // the database throws. It waits for another program's renewal of a table (up to the lock wait), then takes it.
    std::vector<std::string> RenewWritten();
    // The tables (upper case) that the counting transaction found without a row at the import's start, before the
    // import wrote any: while the connection has only inserted into one since, none of it undone, it holds those
    // rows, and a look tells its change from them without reading the table whole to count it.
    void NoteEmptyAtStart(std::set<std::string> tables) { emptyAtStart = std::move(tables); }

    // A change of a table's size is much when it is at least this many rows and at least half the rows that its
    // statistics saw.
    static constexpr std::int64_t MuchRows = 1000;

private:
    // The connection's inserts and deletes of one table, and the rows it backed out there: the inserts that the
    // server undid (a block or a savepoint taken back, which the inserts still count) among them.
    struct VWrites
    {
        std::int64_t inserts = 0;
        std::int64_t deletes = 0;
        std::int64_t backouts = 0;
    };
    // The look's reads and statistics in ending where one is given (its writer commits them), or else in a transaction
    // of the look's own, committed; no names after a failure.
    std::optional<std::vector<std::string>> RenewChangedIn(VIBTransaction* ending) noexcept;
    std::vector<std::string> Renew(bool onlyMuch, VIBTransaction* ending);
    // The transaction of a look's reads: the counting one, or else ending, or else own begun (Begun).
    VIBTransaction& Reading(VIBTransaction* ending, VIBTransaction& own, bool mayTake);
    // The rows the connection inserted and deleted in the table since its statistics were last taken here (or since
    // the start): their sum is the most by which the connection can have changed its size.
    VWrites WrittenSinceRenewal(const std::string& table, const VWrites& writes);
    // The rows the connection inserted and deleted in the table since the start, its writes now being writes.
    VWrites WrittenSinceStart(const std::string& table, const VWrites& writes) const;
    // The connection's writes by relation id from the engine's counters of the connection, and the connection's id:
    // a connection made anew counts from nothing.
    std::map<std::int32_t, VWrites> ReadCounts();
    // The connection's writes by user table, of the tables written since the start; the relations new to the look
    // learned (LearnRelations), own begun where they need it.
    std::map<std::string, VWrites> ReadWrites(VIBTransaction* ending, VIBTransaction& own);
    // The written relations that the maps below do not hold yet, read into them in the counting transaction, or else
    // in ending, or else (or where their snapshot does not show them) in own: without a counting transaction, at the
    // first, every relation of the database.
    void LearnRelations(const std::set<std::int32_t>& written, VIBTransaction* ending, VIBTransaction& own);
    // The unknown relations read in reading (all: every relation of the database), and those it did not show.
    std::set<std::int32_t> LearnRelationsIn(VIBTransaction& reading, const std::set<std::int32_t>& unknown, bool all);
    // The rows that the statistics of each table saw: one over the selectivity of its most selective index (a unique
    // key's); none when they were never taken or the table was empty then. One query for all the tables, in the
    // look's reads (Reading).
    std::map<std::string, std::int64_t> StatisticsRows(const std::vector<std::string>& names, VIBTransaction* ending,
                                                       VIBTransaction& own);
    // Whether the table's rows differ by much from those that its statistics saw (statisticsRows), the connection's
    // writes to it now being writes. The rows are counted (a read of the whole table, in the look's reads) only where
    // the connection's writes since the last renewal could have made such a change and do not tell it alone: a table
    // whose statistics saw no rows and that the connection only inserted into since is taken as changed by what it
    // inserted, and a table found empty at the start (NoteEmptyAtStart) that the connection only inserted into since
    // holds what it inserted, unless it backed out a row of it since (an insert undone, which its inserts count).
    bool ChangedMuch(const std::string& table, const VWrites& writes, std::int64_t statisticsRows,
                     VIBTransaction* ending, VIBTransaction& own);
    // ChangedMuch; where it fails, the table's relation is forgotten, to be learnt again by the next look.
    bool Weighed(const std::string& table, const VWrites& writes, std::int64_t statisticsRows, VIBTransaction* ending,
                 VIBTransaction& own);
    // The statistics of the tables' indexes taken anew in ending where one is given, or else in own, which the caller
    // commits; own begun read-only (the relations' reads) is ended first (and begun again writable without ending).
    // In ending they are taken once no other transaction is found to hold them (RefuseHeldStatistics); own begun here
    // waits for another's hold where waits (the fixed renewal, which no later look stands in for), or else for
    // nothing, refused at once, as own begun by the look's reads is; a hold that own waited for and that was then
    // committed is taken over by the statement run once more. Either refusal throws the one kind that tells the
    // tables held by another, not failed.
    void TakeStatistics(const std::vector<std::string>& tables, VIBTransaction* ending, VIBTransaction& own,
                        bool waits);
    // Throws at once where another transaction holds the statistics of one of the tables' indexes (its renewal
    // uncommitted), which ending would wait for as long as for a row's lock with the writer's rows uncommitted: a read
    // of the rows that hold them in a read-only transaction of its own that takes no lock and waits for nothing
    // (StartReadOnlyLatestVersionTransaction), one statement a table prepared once a run and no read of the tables'
    // indexes, whose statistics are computed once, at the writer's commit.
    void RefuseHeldStatistics(const std::vector<std::string>& tables);

    VIBDatabase& database;
    VIBTransaction* counting;
    std::set<std::string> unplanned;
    // The writes by relation id counted at the start, on the connection of the start.
    std::map<std::int32_t, VWrites> atStart;
    // The writes by table counted at the last look, and whether they could be read at the start.
    std::map<std::string, VWrites> tables;
    // The writes by table counted when their statistics were last taken here, or at the start.
    std::map<std::string, VWrites> renewedAt;
    // The writes by table counted at the start, and the tables found empty then.
    std::map<std::string, VWrites> started;
    std::set<std::string> emptyAtStart;
    // The tables renewed in a writer's transaction, with their writes, until its commit holds (ConfirmCommitted).
    std::optional<std::map<std::string, VWrites>> unconfirmed;
    bool monitored = false;
    // The connection whose counts these are: a connection made anew counts from nothing.
    std::int64_t attachment = 0;
    // The user tables by relation id, and the ids of the other relations (the system tables).
    std::map<std::int32_t, std::string> userTables;
    std::set<std::int32_t> otherRelations;
    // The relation whose writes each table's counts above are: a table made anew under the name of one dropped
    // counts from its own start.
    std::map<std::string, std::int32_t> relationOf;
};
