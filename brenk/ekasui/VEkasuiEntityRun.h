#pragma once

// The run of one EKASUI entity file into its tables (ImportEkasuiEntity): the rows read, checked and stored
// one by one, or an update package's rows of a way in one group (VEkasuiEntityRunGroups.cpp). The inserts go to the
// server in blocks on the batch's sender while the next block is read (VIBNotedBatch), a group on its own while the
// next group is read: every step that reaches the database on the reading thread waits for the block on its way and
// ends the group on its way first (Flush, or Settle where no statement queued needs to run before it).

#include "brenk/ekasui/EkasuiEntityImport.h"

#include "baselib/strlib/Strings.h"
#include "brenk/ekasui/EkasuiDatedPeriods.h"
#include "brenk/ekasui/EkasuiImportStructure.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/VEkasuiRoadRows.h"
#include "brenk/ekasui/VEkasuiRowReader.h"
#include "brenk/ekasui/VEkasuiRowSavepoint.h"
#include "brenk/ekasui/VEkasuiStoredRows.h"
#include "brenk/ekasui/VEkasuiTarget.h"
#include "brenk/passport/PassportDate.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/RowMadeMeanwhile.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "brenk/passport/VImportHold.h"
#include "brenk/passport/VImportRun.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/VNstKmCacheDeferral.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

class VEkasuiEntityRun
{
public:
    VEkasuiEntityRun(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity);

    void Run();

private:
    // The inserts go to the server in blocks; what each sent one reports of its outcome.
    struct VPendingInsert : VIBRefusalText
    {
        VEkasuiRow row;
        std::uint32_t* counted;
        // A statement of a way's group (FlushGroup): its refusal undoes the group, which goes again row by row.
        bool grouped = false;
    };

    // An update row that waits for the other rows of its way: the deletes of the way's source ids and the rows'
    // inserts go to the server together under one savepoint (FlushGroup).
    struct VGroupedRow
    {
        VEkasuiRow row;
        VEkasuiTarget* target = nullptr;
        std::int32_t id = 0;
        // The values of the row's inserts; none for a row that deletes.
        std::vector<std::vector<VIBField>> inserts;
    };

    // The inserts that go to the server together while the next ones are read.
    static constexpr std::size_t SentBlock = VIBStatementBatch::kRows * 16;

    // The most rows in a group, and so the most source ids in one delete.
    static constexpr std::size_t GroupRows = 256;

    std::optional<std::wstring> Attribute(const std::wstring& name) const { return fields.Attribute(name); }

    std::wstring Text(const std::wstring& name) const { return fields.Text(name); }

    bool Open();

    bool Refused();

    // A table that must tell the roads' rows apart by the road column and lacks it in this database (one that
    // BringUpEkasuiImportStructure could not bring up): the file is not imported, since the rule of distance
    // sections would take the rows of another road's direction without sections for the file's.
    bool LacksRoadColumn();

    // Whether the table keeps the road of the package that stored its rows.
    static bool Marked(const std::string& table) { return IsEkasuiRoadColumnTable(table); }

    bool Sourced() const { return !entity.idAttribute.empty(); }

    // The insert of the target's table; the road is bound once.
    void Prepare(VEkasuiTarget& target);

    // The insert of the train-kind speeds; none when the entity has none.
    std::unique_ptr<VIBStatement> PrepareKindInsert();

    // The table of a row by the filter attribute; none when no table takes it.
    VEkasuiTarget* TargetOf(const std::optional<std::wstring>& kind);

    void Rows();

    // An update package's rows of the plain tables go in by way groups; a table of ways updated in place, the
    // points of a way and the train-kind speeds go row by row.
    bool Groups() const;

    // The row's inserts with the row's values bound (with the repeat column, one per repeat value).
    std::vector<std::vector<VIBField>> Bound(VEkasuiTarget& target, std::int64_t key, std::int32_t id,
                                             const std::vector<std::int32_t>& coded,
                                             const std::optional<std::int64_t>& stamp);

    // The row joins the group of its way; a row of another way, a source id that the group has already (its
    // rows must follow the earlier row's) and a full group send the group first.
    void Group(const VEkasuiRow& row, VEkasuiTarget& target, std::int32_t id,
               std::vector<std::vector<VIBField>> inserts);

    // The group under one savepoint: the stored rows of its source ids deleted by one statement per table, then
    // the rows' inserts. A refusal of any undoes the group, and its rows go again one by one, each under a
    // savepoint of its own, so that the refused row alone keeps its stored rows and is reported. FlushGroup sends
    // the group and ends it; SendGroup ends the group before it and leaves it on its way while the next one is
    // read, to end when the run next waits for what it sent (Flush).
    void FlushGroup();
    void SendGroup();

    // The group on its way, once its outcomes are told: taken, its rows count (its savepoint went on the sender);
    // refused, it is undone and its rows go again one by one before the rows read since.
    void EndSentGroup();

    // The end of a group whose outcomes are told (EndEkasuiGroup), then a step commit that fell due.
    void EndGroup(const std::vector<VGroupedRow>& rows);

    // What was sent waited for and told, and the group on its way ended: every step that reaches the database on
    // the reading thread comes after it (Settle where no statement queued needs to run before the step).
    void Flush()
    {
        batch.Flush();
        EndSentGroup();
    }
    void Settle()
    {
        batch.Settle();
        EndSentGroup();
    }

    // The starts of the group's way in one pass. A refusal of the database refuses the group, as a refused row's
    // does: its rows go again one by one with the trigger keeping the starts, and the run goes on.
    void RecomputeKmStarts(VNstKmCacheDeferral& kmStarts, std::int64_t way);

    // The ADM_WAY id of the kilometre period that the group's rows found; none before a row of it found one.
    std::optional<std::int64_t> KilometreWay(const VGroupedRow& first);

    // A row of a refused group on its own: a deleting row deletes (a refusal reported), another takes the place of
    // its source id's stored rows under its savepoint.
    void ReplaceAlone(const VGroupedRow& grouped);

    // The stored row that the row names again takes the row's values and source id, keeping its id; false when
    // there is none, and the row is to be inserted.
    bool UpdateStored(const VEkasuiRow& row, const VEkasuiTarget& target, std::int64_t key, std::int32_t id,
                      const std::vector<std::int64_t>& same, const std::vector<std::int32_t>& coded,
                      const std::optional<std::int64_t>& stamp);

    void Declare(VIBStatement& insert, const VPassportColumn& column) const;

    // A date column's value is the server's day number.
    void Set(VIBStatement& insert, const VPassportColumn& column, const VPassportValue& value) const;

    void ReadCoded(const VEkasuiRow& row, std::vector<std::int32_t>& coded);

    void Note(const VEkasuiRow& row, const VEkasuiNote& note, const std::wstring& rowstamp = {});

    // The rows that the ways' points make, way by way: the way's current period is looked up (and emptied) at its
    // first row to insert; the count line counts the attempts.
    void Pair(VIBStatement& insert,
              std::map<std::pair<std::wstring, std::wstring>, std::vector<std::vector<VPassportValue>>>& points);

    // The row's train-kind speeds, each under the way's period of its kind; a full import replaces a way's period
    // of a kind with the first speed of the kind on the way that the database takes.
    void InsertKinds(VIBStatement& insert, const VEkasuiRow& row, const std::vector<VPassportValue>& values,
                     std::int32_t id, const std::optional<std::int64_t>& stamp, bool replaces);

    // A stored row that the import may not delete, of the row's source id or of its values of the match columns,
    // keeps the package's row out.
    bool KeepsStoredRow(const VEkasuiTarget& target, std::int32_t id, const std::vector<std::int64_t>& same) const;

    // The target's stored rows that the import may not delete, with their source ids, read once before the first
    // row.
    void ReadKept(VEkasuiTarget& target);

    // An audit row of the row: its way and its own position (none when the row has no readable one).
    void Audit(const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message, const std::string& sql = {},
               const std::wstring& rowstamp = {});

    // A rejected value: the error line, the row's stamp in the debug line and the audit row.
    void Reject(const VEkasuiRow& row, VSrvKind kind, int code, const std::wstring& message,
                const std::wstring& logLine);

    // The warning of a direction of no known kind follows the outcomes of the rows before it.
    bool KeepsDirection(const VEkasuiRow& row)
    {
        if (const auto takes = context.Takes(row.direction, row.way))
            return *takes;
        Flush();
        return context.TakesDirection(row.direction, row.way, reporter);
    }

    // Deletes the stored rows of the source id from the target's table and from the tables that share the file's
    // source ids (and, with kinds, from the train-kind table); false when the database refused any (reported).
    bool DeleteById(const VEkasuiRow& row, const VEkasuiTarget& target, std::int32_t id, bool withKinds = true);

    // Deletes the stored train-kind speeds of the source id (none without a train-kind table); false when the
    // database refused (reported).
    bool DeleteKinds(const VEkasuiRow& row, std::int32_t id);

    // The ADM_WAY id of the row's way, as the run's way table or the database has it; none when neither does (a
    // deleting row makes no way).
    std::optional<std::int64_t> StoredWay(const VEkasuiRow& row);

    bool DeleteFrom(const VEkasuiRow& row, const std::string& tableWhere, const std::vector<VIBField>& params,
                    const std::wstring& prefix);

    // The period (or way) of the row in the keys.
    std::optional<std::int64_t> Key(const VEkasuiRow& row, VEkasuiKeys& keys);

    // The way's period, looked up (and made) once per way (and dates) and run; a full import empties it at the
    // first lookup. None: skip the row (the first lookup reported why).
    std::optional<std::int64_t> Period(const VEkasuiRow& row, VEkasuiKeys& keys);

    // The period (or none) that the run found for the key before: a way taken before a step commit since, whose rows
    // are to come, is taken again first, with the others to come (TakeAgain); one that another program took
    // meanwhile has none from then on, told at its first row after the commit.
    std::optional<std::int64_t> Cached(const VEkasuiRow& row, VEkasuiKeys& keys, const std::wstring& key);

    // The ways that the run took for periods before the last step commit let them go, and whose rows are still to
    // come (the row's own, and those whose last rows that write follow it in the file: a way whose rows to come are all
    // skipped, of another target's filter value or deletes, stays let go), taken again together: one look at them
    // all (LookAtWays), then the takes a table (TakeWaysForTheirPeriods), as at the file's start: where the file's
    // ways were taken ahead in the order of their ids (lockedAhead), all those to come go so first, with the take of
    // the first table due (or by themselves, TakenInOrder). A way that another program holds by then is refused for
    // its rows to come: its rows of the steps committed stay, and its stored rows that none of them replaced are kept.
    // A way that another run committed on after the transaction began, which it can never lock, is taken in the
    // transaction begun again (BeginAgain), with the ways that the step took before it (TakeBegunAgain).
    void TakeAgain(const VEkasuiRow& row);
    // The takes together of TakeAgain, the keys due by table, for the takes of their ways one by one; true in the look
    // given back where another run's commit since the transaction began refused one (VWaysLooked::conflicted). In a
    // transaction begun again (begunAgain), a key whose way's rows of its table another run wrote since this run began
    // them is refused instead (RefuseWritten): the other run's rows stand whole, never mixed with the rest of these.
    VWaysLooked TakeDueTogether(const VEkasuiRow& row,
                                std::vector<std::pair<VEkasuiKeys*, std::vector<std::wstring>>>& due,
                                bool begunAgain);
    // The step's rows written and committed, and the transaction begun anew, which sees what other runs committed
    // since, for a take again of the ways (TakeBegunAgain); false, nothing done, where a row's inserts hold the step.
    bool BeginAgain();
    // The ways to come taken again (TakeAgain) at the first row after a step commit that takes a way not met before,
    // where the file's ways were locked ahead: ahead of that way's own take, in the order of the ids.
    void LockAgainAfterACommit(const VEkasuiRow& row);
    // The way of the key taken again in the keys' table, after the grouped take.
    void TakeAgain(VEkasuiKeys& keys, const std::wstring& key);
    // The key's way refused for its rows to come, told so: its rows of the steps committed stay, and its stored rows
    // that no row of the run replaced are kept.
    void Refuse(VEkasuiKeys& keys, const std::wstring& key, const std::wstring& refusal);

    // The way of an update row that deletes the stored rows of its source id, taken for the keys' table first as for
    // the way's inserts, once a step: a way that another program holds keeps its rows, told once (false).
    bool TakeForDeletes(const VEkasuiRow& row, VEkasuiKeys& keys);
    // Whether the step holds the way for the keys' table already: its rows' take since the last step commit (of the
    // row's own way key, or of a dated table's way), which the delete's take would only repeat.
    bool HeldInTheStep(const VEkasuiRow& row, const VEkasuiKeys& keys, std::int64_t way) const;
    // A way not taken in the step yet (an update's delete, the first row of a way after a step commit) looked at and
    // taken for the keys' table before its own take, in the transaction begun again where another run's commit since
    // the transaction began refused it (TakeBegunAgain): the ways to come, which the commit let go, taken again first
    // (TakeAgain).
    void TakeWayTogether(const VEkasuiRow& row, VEkasuiKeys& keys, std::int64_t way);
    // A take at the row (take: its look given back, conflicted where another run's commit since the transaction began
    // refused it) made again in the transaction begun again while refused so (TakeBegunAgain), the ways to come, which
    // the commit let go, taken again first in each round (TakeDueTogether) and one by one after (TakeAgain). The last
    // take's look.
    VWaysLooked TakeBegunAgainAtARow(const VEkasuiRow& row, const std::function<VWaysLooked()>& take);
    // The way of a table of ways taken at its row for the keys' rows (TakeWayForImport), in the transaction begun again
    // where another run's commit since the transaction began refused it (TakeBegunAgainAtARow); false with the refusal
    // in words where it stands, or another program holds the way.
    bool TakeWayAtItsRow(const VEkasuiRow& row, VEkasuiKeys& keys, std::int64_t way, std::wstring& refusal);
    // The first take of a way that the run knows, at its first row after a step commit, as TakeWayTogether takes it.
    void TakeFirstAfterACommit(const VEkasuiRow& row, VEkasuiKeys& keys);

    // The audit row and the error line of a row's way without a period of the keys' table (with two current ones:
    // conflict).
    void TellNoPeriod(const VEkasuiRow& row, const VEkasuiKeys& keys, bool conflict);

    VPeriodLookup LookUp(const VEkasuiRow& row, const VEkasuiKeys& keys,
                         const std::optional<std::pair<ISC_DATE, ISC_DATE>>& dates);

    // Before the first row: the ways of the file that the filter takes and the database holds entered, their current
    // periods in each period table of the rows read in a few queries, and the ways that the rows take, for a new
    // period or for the rows of their one current period (all of them for periods of the rows' dates), looked at
    // together (LookAtWays), so that a way's first row asks the database only what its period's making needs. Where
    // the read of the periods fails while the connection holds, each way reads itself, and a lost connection goes on
    // (AheadUnlessLost); a look that the database refuses ends the run with its error.
    void LookAhead();

    // The file's ways that the look found free taken ahead of the rows for the periods of each table of the rows, a
    // few dozen ways a statement (TakeWaysForTheirPeriods): those of one current period, for the rows written into
    // it, and in a full import those without one, whose periods are made then: a way's first row then asks nothing of
    // its take. A way that is not taken so is left to its first row, which tells why.
    // The ways of inOrder (those that the step takes for several tables, at their rows or of the rows' dates, or for
    // an update's deletes) are taken first, all in the order of their ids, in the statement of the first table of
    // periods (FirstTableOfPeriods), which takes its own ways so anyway: no statement of their own (TakenInOrder).
    void TakeAhead(const std::vector<VPeriodWay>& ways, const std::vector<std::int64_t>& inOrder);
    // The same for the periods of one table, the ways of inOrder taken with its own; the new ones made where making.
    void TakeAhead(const std::vector<VPeriodWay>& ways, VEkasuiKeys& keys, bool making,
                   const std::vector<std::int64_t>& inOrder);
    // The table of periods not of the rows' dates whose take goes first, which carries the ways taken in the order of
    // their ids; none where the rows have no such table.
    VEkasuiKeys* FirstTableOfPeriods();
    // After the ways of inOrder went with the take of a table (carried, its look given), or, without one, locked by
    // themselves on the look given (LockWaysInIdOrder): the tables of ways then find those taken so taken, their rows
    // asking nothing of the take. Whether another run's commit since the transaction began refused the take
    // (VWaysLooked::conflicted).
    bool TakenInOrder(const VWaysLooked& look, bool carried, const std::vector<std::int64_t>& inOrder);
    // The ways to take in the order of their ids that no table of periods carried (dueInOrder), taken ahead of the
    // step's first take of a way, at a row of keys: with that take where keys has periods (of the rows' dates), by
    // themselves for a table of ways.
    void TakeDueInOrder(VEkasuiKeys& keys);

    // The way of a table of ways, found (or made) once per way and run, and taken (TakeWayForImport) as a way is for
    // its periods, again after a step commit (Cached). None: skip the row (the first lookup reported why).
    std::optional<std::int64_t> Way(const VEkasuiRow& row, VEkasuiKeys& keys);

    // The kind of the take of a way for the keys' rows (none for a table of ways, whose rows go with the way itself),
    // and the words that tell a refusal.
    static VPeriodKind TakenKind(const VEkasuiKeys& keys);
    static std::wstring TakenWhat(const VEkasuiKeys& keys, const std::wstring& direction, const std::wstring& way);

    // Keeps the key's period (or way) for the run; a full import replaces its stored rows (those it may delete)
    // with the first of its rows that the database takes.
    // A period that the lookup made holds no stored rows to empty.
    std::optional<std::int64_t> Enter(const std::wstring& key, VEkasuiKeys& keys, std::optional<std::int64_t> id,
                                      bool made = false);

    // The stored rows of the period (or way) that a full import may delete, off other roads' stretches.
    void EmptyStored(const VEkasuiKeys& keys, std::int64_t id);

    // Before the inserts of a row that replaces stored rows (an update row that deletes those of its source id,
    // or the first row of a period whose stored rows wait for their replacement, which are deleted now): the
    // row's savepoint, after the outcomes of the rows sent before. False when the row replaces nothing.
    bool OpenRow(const VEkasuiKeys& keys, std::int64_t id, bool replaces);

    // After the inserts of a row that OpenRow guarded: false when the database refused one of them (the row's
    // deletes and inserts are undone, a period's stored rows wait on for their replacement). Then a step commit
    // that fell due meanwhile.
    bool CloseRow();

    // Enters the way into the way table: through the driver's resolution, else when the database holds it.
    bool ResolveWay(const VEkasuiRow& row);

    void Insert(VIBStatement& insert, const VEkasuiRow& row);

    // One insert attempt, sent with the next ones of its statement, then the periodic commit; the count (if any)
    // counts it once the database has taken it, a refusal is reported.
    void Execute(VIBStatement& insert, const VEkasuiRow& row, std::uint32_t* counted);

    // The outcome of an insert sent.
    void Inserted(const VPendingInsert& sent, const std::exception_ptr& refusal);

    // The periodic commit that keeps the transaction, after the inserts sent so far.
    void CountCommit();

    // A step commit would release the savepoint of a row, or the take of its way, between its inserts: one that falls
    // due meanwhile waits for the row's close, or for the row's last insert (VRowInserts).
    void CommitDue();
    // After a step commit: the step's ways to take again, their looks cleared.
    void Committed();

    // Holds a step commit that falls due while the inserts of one row go (the two rails of a long-rail string, the
    // row's own and its train-kind speeds), so that the way's take that the row found covers all of them; the commit
    // is made before the next row.
    class VRowInserts
    {
    public:
        explicit VRowInserts(VEkasuiEntityRun& run) : run(run) { ++run.rowsInserting; }
        ~VRowInserts() { --run.rowsInserting; }
        VRowInserts(const VRowInserts&) = delete;
        VRowInserts& operator=(const VRowInserts&) = delete;

    private:
        VEkasuiEntityRun& run;
    };

    void Finish();

    VEkasuiEntityContext& context;
    const VEkasuiEntity& entity;
    VIBTransaction& transaction;
    // The ways that the run began, kept until its end across its step commits.
    VImportHold hold;
    // A full import's scope: before the batch, so that a run broken off while a block is on its way ends it (its
    // rollback) only once the sender is joined; and before the audit writer, whose rows still held go into the
    // transaction before the scope undoes it.
    std::unique_ptr<VEkasuiFullImportScope> scope;
    VSrvReporter reporter;
    std::vector<VEkasuiTarget> targets;
    std::vector<VEkasuiKeys> kinds;
    // The tables of the entities that share the file's source ids (VEkasuiEntity::sharesSourceIds).
    std::vector<VEkasuiKeys> sharing;
    VEkasuiEntityFile opened;
    VEkasuiXmlReader* reader = nullptr;
    bool update = false;
    std::uint32_t imported = 0;
    std::uint32_t kindValues = 0;
    std::uint32_t kindImported = 0;
    std::uint32_t commits = 0;
    bool commitDue = false;
    // The rows whose inserts are going (VRowInserts).
    int rowsInserting = 0;
    // The ways taken for deletes, with the step commits made when each was taken, and those told held.
    std::map<std::int64_t, std::uint32_t> deleteTakes;
    std::set<std::int64_t> deletesRefused;
    // The step commits made, and the number (from 1) of the file's row being read.
    std::uint32_t stepCommits = 0;
    std::uint32_t rowNumber = 0;
    // Before the batch too: what runs on its sender after a group (the savepoint's release, unless the group was
    // refused) finds them while a run broken off joins the sender.
    VEkasuiRowSavepoint rowSavepoint;
    bool groupRefused = false;
    VIBNotedBatch<VPendingInsert> batch;
    std::vector<VGroupedRow> group;
    std::set<std::pair<const VEkasuiTarget*, std::int32_t>> groupIds;
    // The group on its way, and the rows of the group sent last that the database took.
    std::optional<std::vector<VGroupedRow>> sent;
    std::uint32_t groupImported = 0;
    // The file's road, set once it is open, and the stored rows of a table updated in place of the road.
    VEkasuiRoadRows road;
    VEkasuiStoredRows stored;
    VEkasuiRowReader fields;
    // What LookAhead found of the ways, until a step commit: the work after it looks again.
    VWaysLooked looked;
    // The file's ways that LookAhead took in the order of their ids (TakeAhead), which the step after each commit
    // takes again so where their rows are to come: none where the file's takes go in that order of themselves.
    std::vector<VPeriodWay> lockedAhead;
    // The ways of the step to take in the order of their ids at its first take of a way (TakeDueInOrder).
    std::vector<std::int64_t> dueInOrder;
    // A table of ways alone, whose look ahead (LookAhead) waits for the first take of a way.
    bool waysAheadDue = false;
    // The step commits made when the ways locked ahead were locked last.
    std::uint32_t lockedAt = 0;
    // The transactions that the step commits committed, for a take in a transaction begun again (TakeDueTogether).
    VRunTransactions committedIn;
};
