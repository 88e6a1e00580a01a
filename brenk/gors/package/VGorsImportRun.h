#pragma once

// The frame that every GORS importer shares. A run owns its transaction, its audit writer and its package reader;
// its opening steps check the entity's first file, the package and the road, and count the rows; its row steps
// filter by direction and import mode, find each way's current period and take the way (VGorsImportRunPeriods.cpp;
// again after each commit, VGorsImportRunTakes.cpp), queue their rows, which go by commit step through the statement
// batch (VGorsImportRunStep.cpp: the stored rows that a row replaces go only with a row that the database accepts, a
// stored row of its place is updated by its id) and report every rejected row; its end
// writes the count line into the audit trail and the context's summary. A commit step goes to the server in blocks
// through the noted batch (VIBNotedBatch), under the step's savepoint, while the row loop reads the step's next rows
// and, once the step is committed on the batch's sender, the next step's: the loop touches the database only once it
// has waited for the block on its way, and a member that writes or changes what the step's rows plan against takes
// the step's blocks sent so far back first (Settle), so that the step goes whole at its end as it would unsent. A
// step that the database refused any of goes back whole and runs as RunStep runs a refused step, so that the effects
// come in the order they would one by one. RunGorsImporter runs an importer under the guard that every worker thread
// of the import needs: whatever the importer throws is logged, written as an audit row and rolls its transaction
// back, and the finished flag is set on every way out.

#include "baselib/threads/VWorkerThread.h"
#include "brenk/gors/package/GorsStretch.h"
#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VGorsImporter.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "brenk/passport/VImportCounter.h"
#include "brenk/passport/VImportHold.h"
#include "brenk/passport/VPackageKeys.h"
#include "brenk/passport/VSrvReporter.h"
#include "brenk/passport/WaysLook.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBNotedBatch.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class VIBDataHandlerParameter;
class VIBStatement;

// What refused the row that was to replace stored rows.
enum class VKeptBy
{
    // A check of the row's values (a text for its column, a blank key).
    Check,
    Database,
    // The way held by another program after the run's first take of it: its rows from then on, or the delete of its
    // stored rows at the run's end, refused, told by the take.
    Busy,
};

class VGorsImportRun
{
public:
    // Starts the transaction and the audit writer; throws what the database throws. A stop asked for through the
    // token ends the run at its next row (StopIfAsked).
    VGorsImportRun(VGorsImportContext& context, VImportCounter& progress, const VGorsImporter& importer,
                   std::stop_token stop = {});
    // Waits for the block on its way to the server.
    ~VGorsImportRun();
    VGorsImportRun(const VGorsImportRun&) = delete;
    VGorsImportRun& operator=(const VGorsImportRun&) = delete;

    VGorsImportContext& Context() { return context; }
    // The run's transaction and reporter, once the step on its way to the server is written (Settle).
    VIBTransaction& Transaction()
    {
        Settle();
        return transaction;
    }
    VSrvReporter& Reporter()
    {
        Settle();
        return *reporter;
    }
    // The position that the reporter gives the audit rows of the rows that follow (VSrvReporter::SetRowPosition).
    void SetRowPosition(std::int32_t km, std::int32_t m) { reporter->SetRowPosition(km, m); }
    // For an importer that counts its total and its processed rows itself.
    VImportCounter& Progress() { return progress; }
    // The package's road in ADM_ROAD, after Open.
    std::int64_t RoadId() const { return roadId; }
    // The package after Open: its header and the current row.
    const VBpdPackageReader& Reader() const { return *reader; }

    // File, package and road checks and the count of the rows. False when the run ended early: its audit row is
    // committed and its reason is in the summary.
    bool Open();
    // Steps to the next row, which counts as processed when the importer counts it (VGorsImporter::counts); a stop
    // asked for ends the run first (StopIfAsked).
    bool NextRow();
    // When the stop was asked for (the program ends), throws: the run's guard drops the rows queued, waits for the
    // step on its way to the server and rolls back all that was not committed, so that no commit step stays half
    // written. For an importer that walks its rows itself, between two of them.
    void StopIfAsked() const;
    // Rows that the total counts beside the package's (the speeds of the train types of a speed section).
    void CountMore(std::int32_t rows) { progress.AddToTotal(static_cast<std::uint32_t>(rows)); }
    // An attribute of the current row (its name in any case); none when the row lacks it.
    std::optional<std::wstring> Attribute(const std::wstring& name) const;
    // The direction and way codes (UP_NOM, PUT_NOM) of the row; empty when missing.
    std::wstring DirectionCode() const;
    std::wstring WayCode() const;

    // The frame's direction filter: the direction's kind from the context's table (an unknown code is reported
    // as a warning) and the import mode. False: skip the row.
    bool KeepsDirection(const std::wstring& directionCode);
    // The way's current period in the entity's period table, once per table, way and run; when the context asks for it,
    // the rows of the period in the data table are replaced (ReplaceStored) by the way's rows of the package, those
    // on the stretches of other roads kept: a stored row goes with the accepted row of its start or of some of its
    // metres, the others at Finish when a row of the way was accepted, but for those that meet the place of a row of
    // the way that a check or the database refused, before or after the accepted ones. The rows of a way that the
    // database lacks count as refused rows of no known place on every way of their direction. None: skip the row (the
    // first call reported why).
    std::optional<std::int64_t> Period(const VPeriodTable& table, const std::wstring& directionCode,
                                       const std::wstring& wayCode);
    // Period for every way that the package's rows name (VBpdPackageReader::Keys) of a direction that the filter
    // keeps, looked up before the rows while nothing is on its way to the server, so that the first row of a way
    // does not wait for the rows before it: the ways that the database has, whose current period the lookup finds
    // or makes; a lookup that tells none (two current periods, a failure) is told by the way's first row as its own
    // lookup would be, and a failure ends the lookups ahead. The ways' current periods, the look at the ways without
    // one, their new periods and their other roads (OtherRoads) go a few statements for many ways; where one of them
    // but the look is refused, each way does it itself, and a lost connection ends the run there (AheadUnlessLost); a
    // refused look ends the run with its error.
    void LookUpPeriods(const VPeriodTable& table);
    // The period's stored rows in the data table (when Period asked for their replacement) replaced by the next
    // insert, and no others: for an importer that inserts a row after the row loop has gone on.
    void ReplacingPeriod(const VPeriodTable& table, std::int64_t period);

    // The stored rows (a table with its alias t and a condition, "apr_waycat t where t.apr_waycat_period_id = ?",
    // with the values bound) that the rows of the key replace, once per key and run, go with the next insert: they
    // are deleted with the first of the key's rows that the database accepts, inside one savepoint with its insert,
    // so that a refused row leaves them as they were. When every row of the key was refused, Finish reports the
    // stored rows kept with the text given.
    void ReplaceStored(const std::string& key, const std::string& rows, const std::vector<VIBField>& values,
                       const std::wstring& kept);
    // A row of the way refused by a check of its values before its insert, at its place when the values read so
    // far give it (none: anywhere on the way): the stored rows of the way's period (when Period replaces them) that
    // meet that place stay unless a row of the way that the database accepts takes their start, and Finish counts
    // them among the rows kept.
    void RefuseRow(const VPeriodTable& table, const std::wstring& directionCode, const std::wstring& wayCode,
                   const std::optional<VGorsStretch>& at);
    // As RefuseRow, for the stored rows that the row was to replace as the importer asked for them (ReplaceStored)
    // since the row began.
    void RefuseReplacing(const std::optional<VGorsStretch>& at);
    // The condition (" and ..."; empty when no other road holds a stretch of the way) that keeps the table's rows
    // of the way that start on another road's stretch: a road's package replaces only its own stretch of a way, the
    // stretches as the distance sections of the way's latest distance period hold them, and the rows that it stored
    // itself on another road's stretch (Queue marks them with its road where the table keeps it), so that the same
    // package again replaces them instead of writing them twice. Its values are appended.
    std::string OffOtherRoads(const std::string& table, std::int64_t wayId, std::vector<VIBField>& values);
    // Whether the table keeps the road whose package stored a row (a database of the last release may lack it).
    bool KeepsRoad(const std::string& table) { return PlaceColumns(table).road; }
    // The road that a row of the way starting at the kilometre and metre is marked with in a table that keeps it:
    // the package's own on another road's stretch (so that OffOtherRoads gives it back to the same package again),
    // none on the package's road.
    std::optional<std::int64_t> RoadMarkAt(const std::string& table, std::int64_t wayId, std::int32_t km, double m);
    // The column of the road whose package stored a row, which the EKASUI imports keep too.
    static constexpr char RoadColumn[] = "ekasui_road_id";

    // A row of the package that starts on another road's stretch of its way (the distance sections of the way's
    // latest distance period) is stored beside that road's rows, which the run keeps: it is warned of, with the
    // road, in the log and the audit trail. The way's sections are read once per run. The row's period in the table
    // is found (Period).
    void WarnOnOtherRoad(const VPeriodTable& table, const std::wstring& directionCode, const std::wstring& wayCode,
                         std::int32_t km, std::int32_t m);

    // A line of the program log and an audit row for every further file of the package that the reader left out
    // (missing, broken off, of another number); the count goes into the summary's count line.
    void ReportLeftOutFiles(const VBpdPackageReader& package);

    // A rejected row: the program log at error level (warning for kind 'W') and an audit row.
    void Reject(VSrvKind kind, int code, const std::wstring& message, const std::wstring& directionCode = {},
                const std::wstring& wayCode = {});
    // Binds a text of the row to a text column of the statement; a text longer than its column, or with a
    // character that the connection's code page lacks, is rejected with its audit row (false: skip the row).
    bool SetText(VIBStatement& statement, const std::string& column, const std::optional<std::wstring>& text,
                 const std::wstring& directionCode, const std::wstring& wayCode);
    // A row refused by what is given that was to replace stored rows: they stay, and Finish reports them with the
    // text given and counts them among the rows kept.
    void KeepStored(const std::wstring& kept, VKeptBy by);
    // A row that the database holds already as the package gives it: it counts as written, and the stored rows
    // that the row replaces go.
    void CountKept();
    // Deletes the rows of the table by their ids, in chunks of one statement prepared once.
    void DeleteByIds(const std::string& table, const std::vector<std::int64_t>& ids);
    // Executes the statement with the values set: a refusal is logged and reported; every attempt counts for the
    // stepwise commit. True when the row was written.
    bool Insert(VIBStatement& statement, const std::wstring& directionCode, const std::wstring& wayCode);
    // As Insert, for a row whose answer the importer does not wait for: it goes with the other rows of its commit
    // step, through the statement batch, the stored rows that the step's rows replace deleted by set (and those
    // that a refused row keeps in part cut, by id) before them, all under one savepoint; of a step that the
    // database refuses, the rows refused are learnt row by row, and the step runs again with their places known,
    // so that a refused row keeps what it was to replace as a check's refusal does and is reported with its values
    // and the row position that the reporter had when it was queued. The statement's values are copied: it may
    // take the next row's at once.
    void Queue(VIBStatement& statement, const std::wstring& directionCode, const std::wstring& wayCode);
    // As Insert, for a stored row updated by its key (the SQL with the values bound).
    bool Update(const std::string& sql, const std::vector<VIBField>& values, const std::wstring& directionCode,
                const std::wstring& wayCode);
    // The count line ("направлений: %d из %d" with the words given, and the stored rows kept because the database
    // or a check refused what was to replace them), the summary and the commit.
    void Finish(const std::wstring& countWords);
    // As Finish, for an importer that counts what it wrote against its own total.
    void Finish(const std::wstring& countWords, std::int32_t written, std::int32_t total);
    // Insert attempts of an importer that executes its statements itself, for the stepwise commit.
    void CountAttempts(int count);
    // Executes the statement; a refusal is logged and reported. True when the row was written; nothing counts.
    bool Execute(VIBStatement& statement, const std::wstring& directionCode, const std::wstring& wayCode);

    // Waits for the step on its way to the server and tells it (a step refused runs as RunStep runs it, and is
    // committed then), and takes back what the step being filled sent so far, whose rows stay queued and go whole
    // at its end; what failed on the batch's sender is thrown here. Every member that writes to the database waits
    // so; an importer that reaches the run's transaction through a reference it holds waits first itself.
    void Settle();

    // The step on its way to the server waited for and dropped with the rows queued, for a scope that rolls the
    // run's transaction back as an error leaves it; a failure of the step is logged. Never throws.
    void DropStep() noexcept;

    // The run ended by an error (the message of the worker's guard): the step on its way to the server waited
    // for and dropped, the transaction rolled back and the message written as an audit row in the transaction begun
    // anew. Throws what the database throws.
    void Break(const std::wstring& message);

private:
    // The columns of a row's place in a data table; no end columns for a table of points.
    struct VPlaceColumns
    {
        std::string startKm;
        std::string startM;
        std::string endKm;
        std::string endM;
        // Whether the table's rows have an id, by which a stored row is told from the run's own.
        bool id = false;
        // Whether a row's unique key is its kilometre alone (a non-standard kilometre, whatever its start metre),
        // not its start.
        bool keyedByKm = false;
        // Whether the table keeps the road whose package stored a row (a database of the last release may lack it).
        bool road = false;
    };
    // A stored row of a period, by its id and place.
    struct VStoredRow
    {
        std::int64_t id = 0;
        VGorsStretch at;
        bool gone = false;
    };
    // Stored rows that the rows of one key replace.
    struct VStoredRows
    {
        std::string rows;
        std::vector<VIBField> values;
        std::wstring kept;
        bool replaced = false;
        // What refused a row that was to replace them: of the refused rows the first one read (refusedRow, its
        // place among the rows walked), whichever of them a step learnt of first.
        std::optional<VKeptBy> refused{};
        std::int32_t refusedRow = 0;
        void Refused(VKeptBy by, std::int32_t row)
        {
            if (refused && refusedRow <= row)
                return;
            refused = by;
            refusedRow = row;
        }
        // A period's rows, one by one (the rows of a table whose rows have a place and an id): a stored row goes with
        // the accepted row that takes its start (its unique key) or some of its metres, the others at the end of the
        // run, when a row of the key was accepted, but for those that meet the place of a refused row, whatever the
        // order of the rows.
        bool tracked = false;
        std::string table{};
        VPlaceColumns columns{};
        std::vector<VStoredRow> storedRows{};
        // The stored rows by their key (StartKey), and how many of them have not gone.
        std::multimap<std::pair<std::int32_t, double>, std::size_t> byStart{};
        std::size_t left = 0;
        // The places of the key's refused rows; none: a refused row of no known place, which keeps every row.
        std::vector<std::optional<VGorsStretch>> refusedAt{};
        // The direction code of the period's way.
        std::wstring direction{};
        // By an insert's text, the stored rows' values of its columns, as one text a row (by their index), read
        // once: a row of the package that a stored row holds already is not written again.
        std::map<std::string, std::vector<std::string>> signatures{};
    };

    // A row to write: its statement's table, text and values, its way, the keys of the stored rows that it
    // replaces, and the reporter's row position when it came.
    struct VRowToWrite
    {
        std::string table;
        std::string text;
        std::vector<VIBField> values;
        std::wstring directionCode;
        std::wstring wayCode;
        std::vector<std::string> replacing;
        std::optional<std::pair<std::int32_t, std::int32_t>> position;
        // A queued row whose plan may wait for the end of the run (VRowPlan::deferred).
        bool deferrable = false;
        // Its place among the rows walked.
        std::int32_t walked = 0;
        // The key (in the cache of the run) of the period that its row's last lookup (Period) gave, whose way's take
        // the row goes under; none without one.
        const std::pair<std::string, std::wstring>* way = nullptr;
    };
    // What the plans of a step's rows marked before the rows ran, taken back when the database refused the step:
    // the stored rows gone, those cut to what the accepted rows leave (their places before), the keys replaced.
    struct VStepMarks
    {
        std::vector<std::pair<VStoredRows*, std::size_t>> gone;
        std::vector<std::tuple<VStoredRows*, std::size_t, VGorsStretch>> trimmed;
        std::vector<VStoredRows*> replaced;
        void Undo();
    };
    // What a row does to the stored rows when the database accepts it: the untracked keys' rows that go with it,
    // the tracked rows that it takes, and those that it cuts, to their new places: a stored row that a refused row
    // was to replace keeps the metres that the accepted row leaves, the refused row's among them. Held: the
    // accepted row lies within such a stored row, whose metres on both of its sides a refused row keeps, or has the
    // key of such a stored row of a point; it is not written, and the stored row stays whole. Same: the one stored row
    // that the row takes holds it already (its place and the values of the insert's columns); it stays for the row, and
    // nothing is written.
    struct VRowPlan
    {
        // The row lies within a stored row whose metres on both of its sides no row takes yet: what it does to that
        // row depends on every refused row of the run, so that it is planned and written at the end of the run
        // (Finish), whatever the commit steps; nothing of it is marked now.
        bool deferred = false;
        bool same = false;
        // The stored row of the row's place, updated by its id with the row's values.
        bool update = false;
        std::int64_t id = 0;
        std::optional<VGorsStretch> at;
        std::vector<VStoredRows*> due;
        std::vector<std::pair<VStoredRows*, std::size_t>> taken;
        std::vector<std::tuple<VStoredRows*, std::size_t, VGorsStretch>> trimmed;
        bool held = false;
    };
    // A statement with its values.
    using VSql = std::pair<std::string, std::vector<VIBField>>;
    // What a step sends, planned before it goes: the stored rows deleted by id and cut (their new places), then each
    // row's set deletes of the stored rows that it replaces before it and its statement; and what tells the step
    // once it is written: the rows held and those that the stored rows hold already, the rows updated by id, the
    // marks to take back when the database refuses it.
    struct VStepPlan
    {
        VStepMarks marks;
        std::map<std::string, std::vector<std::int64_t>> takenIds;
        std::vector<VSql> places;
        std::vector<std::vector<VSql>> deletesBefore;
        std::vector<VSql> statements;
        std::vector<bool> held;
        std::vector<bool> deferred;
        std::vector<bool> same;
        std::vector<std::optional<std::int64_t>> updated;
        std::size_t deleted = 0;
    };
    // A step sent through the noted batch: its rows and their plan.
    struct VStepInFlight
    {
        std::vector<VRowToWrite> rows;
        VStepPlan plan;
        // Of a step handed off with its commit: the ways taken again under its savepoint (takenInStep).
        std::vector<std::pair<std::string, std::wstring>> taken;
    };
    // The database's refusal of a row: its texts for the log and the audit row, and the statement with its values.
    struct VRowRefusal
    {
        std::wstring fullText;
        std::wstring details;
        std::string statement;
    };

    // The period that the lookup gave the way, for Period: cached, reported when there is none, its stored rows
    // asked for.
    std::optional<std::int64_t> TakePeriod(const VPeriodTable& table, const std::wstring& directionCode,
                                           const std::wstring& wayCode, const VPeriodLookup& lookup);
    // The way of the period (by its key in the cache) that a step before the last commit found, taken again as the
    // look (LookAgain) found it, the commit having let it go. False when another program took it since (the take
    // tells it): the way's period forgotten for the rest of the run, and its stored rows that no row written took
    // kept.
    bool TakeAgain(const std::pair<std::string, std::wstring>& key, const VWaysLooked& looked);
    // The look at the ways of those periods, in a few statements for them all (LookAtWays).
    VWaysLooked LookAgain(const std::vector<std::pair<std::string, std::wstring>>& keys);
    // The ways of those periods that the look found free taken for their periods in a few statements, table by
    // table (TakeWaysForTheirPeriods), so that TakeAgain takes each without a statement of its own.
    void TakeTogether(const std::vector<std::pair<std::string, std::wstring>>& keys, VWaysLooked& looked);
    // Before the queued rows go: the ways that rows queued since the last commit write into periods found before it
    // (pendingTakes), and at the first take after a commit every way of a period found before it whose rows come
    // within the step (by the runs of its rows that the package's keys give; a way that they do not place, every
    // step), not at each step before theirs, looked at and taken again together, in the order of their ids, right
    // behind the block on its way: two runs at once never hold each a way of one block that the other's later block
    // waits for. A way refused has its queued rows dropped and is told once, its
    // rows from there on refused without a word more; a way refused before its rows since the commit came is told at
    // its next row (TellRefusedAtItsRow), not at all where none comes.
    void TakePending();
    // The first counted row past the step that the current row begins: the step ends at the commit's count of insert
    // attempts, which the rows of a direction the mode drops, of a way unknown or refused or without a period, and
    // those that the importer's checks refuse (VGorsImporter::tries), make none of.
    std::int64_t StepEnd() const;
    // The ways whose rows make no insert attempt from here on: refused at a take, or without a period in every table
    // that their lookups (ahead or at a row) looked in.
    std::set<std::wstring> UntriedWays() const;
    // Whether the queued row is of a way that a take refused (refusedWays), whose rows go nowhere.
    bool OfRefusedWay(const VRowToWrite& row) const;
    // Tells the way of the key taken by another program, its rows of the table not loaded (and those written before
    // the commit that let it go kept, where some were).
    void TellBusy(const std::pair<std::string, std::wstring>& key);
    // At a row of a way that a take refused before any of its rows came: told now, once.
    void TellRefusedAtItsRow(const std::pair<std::string, std::wstring>& key);
    // The ways taken again under the step's savepoint, once it went back (Settle, TakeBack), which undid their takes:
    // they wait for their take again (pendingTakes), so that no row of theirs goes untaken.
    void PendTakenInStep();
    // The ways whose takes went back with the step's savepoint (TakeBack), the step's own (VStepInFlight::taken) among
    // them, taken again before its rows go again, as of before its commit where that was counted already: the step's
    // rows less those of the ways refused then. The ways of the rows read since wait for their take as they did.
    std::vector<VRowToWrite> TakeAgainForTheStep(VStepInFlight& step, bool counted);
    // The ways of the queued rows' periods found or taken before the last commit wait for their take again
    // (pendingTakes), as a later step's rows do: the rows held back to the run's end, queued again, and after a commit
    // inside a step (TakePending) its rows sent back to the queue and those queued since.
    void PendTakesOfQueued();
    // A take inside a step that met a row another run changed and committed after the transaction began (a later
    // take, a way's first lookup at its row): the step's blocks on their way go back to the queue, the rows written
    // since the commit are committed as a step's, and the ways of the queued rows wait for their take again
    // (PendTakesOfQueued), so that the transaction begun again sees that commit. False, nothing done, once the run is
    // asked to stop.
    bool CommitToTakeAgain();
    // Before the run's end deletes the stored rows that no row took: the ways of those of a period found before the
    // last commit taken again, so that a way that another program took since keeps them instead of the end waiting
    // for that program; begun again after a commit where another run's commit refused the take.
    void TakeWaysForTheEnd();
    // The keys of those ways: periods found before the last commit whose stored rows some row replaced and some are
    // left, none kept for a refused row of an unknown place.
    std::vector<std::pair<std::string, std::wstring>> WaysForTheEnd() const;
    // The key of a period's stored rows in its data table.
    static std::string PeriodKey(const VPeriodTable& table, std::int64_t period);
    // The key of the way's period in the cache of the run.
    static std::pair<std::string, std::wstring>
    PeriodCacheKey(const VPeriodTable& table, const std::wstring& directionCode, const std::wstring& wayCode);
    // An early end of the opening steps: audit row, commit, the reason into the summary.
    bool EndEarly(int code, const std::wstring& message, bool log);
    // One attempt more (or count) for the stepwise commit: a step due runs its queued rows first.
    void CommitStep(int count = 1);
    // The queued rows written: at once; when the database refuses that, the rows it refuses are learnt (Probe),
    // told and kept as a check's refusals are, and the others run at once again (row by row, should it refuse
    // again).
    void RunStep();
    // The rows and what they replace under one savepoint; false (and nothing changed) when the database refused
    // any of it. The rows held (PlanRow) are told once the step is written.
    bool RunStepAtOnce(const std::vector<VRowToWrite>& rows);
    // RunStepAtOnce in its three parts: the plan (the marks on the stored rows set), the statements sent under the
    // savepoint (false: the database refused some of it, and nothing changed), which reaches nothing but the
    // database, and the step told, or its marks taken back when it was refused (false).
    VStepPlan PlanStep(const std::vector<VRowToWrite>& rows);
    bool SendStep(const VStepPlan& plan);
    bool TellStep(const std::vector<VRowToWrite>& rows, VStepPlan& plan, bool sent);
    // Of a step that the database refused: the rows it refuses learnt (Probe), told and kept, the others written.
    void RunRefusedStep(const std::vector<VRowToWrite>& rows);
    // A block of the step being filled, planned and sent through the noted batch under the step's savepoint; the
    // loop reads on.
    void SendBlock();
    // The step's last rows planned and sent, and the step committed on the batch's sender; the loop reads on. A
    // step with rows held is told and committed at once, so that their warnings are committed with it.
    void HandOffStep();
    // The queued rows planned, marked and added to the step being filled, their statements to the batch.
    void StreamQueued();
    // Waits for the block on its way; the step handed off is told (a refused one runs again and is committed). The
    // step being filled stays sent: for a member that only reads the database.
    void Await();
    // The step being filled, once its blocks have landed: refused, it goes back whole and runs as RunStep runs a
    // refused step; else its savepoint goes and it is told.
    void EndStreamed(VStepInFlight& step, bool counted);
    // The rows of the table deleted by id through one statement prepared once, on the thread that calls it.
    void DeleteIds(const std::string& table, const std::vector<std::int64_t>& ids);
    static std::vector<VSql> DeleteStatements(const std::string& table, const std::vector<std::int64_t>& ids);
    // A step that the database refused any of taken back to its savepoint, its marks with it, and run as RunStep
    // runs a refused step.
    void TakeBack(VStepInFlight& step, bool counted);
    // The rows run one by one, as ExecuteRow runs them, and all of it taken back: the database's refusal of each.
    std::vector<std::optional<VRowRefusal>> Probe(const std::vector<VRowToWrite>& rows);
    // What the row does to the stored rows of its keys, as they stand now.
    VRowPlan PlanRow(const VRowToWrite& row);
    // The plan's marks on the stored rows, noted in the marks for their undoing.
    void Mark(const VRowPlan& plan, const VRowToWrite& row, VStepMarks& marks);
    // One row under its own savepoint with the stored rows that it replaces and cuts: exec runs its insert, text
    // gives its statement with the values for the audit row. Its marks go into marks when the database accepts it;
    // the refusal otherwise; held: the plan held it, and nothing ran.
    std::optional<VRowRefusal> TryRow(const VRowToWrite& row, const std::function<void()>& exec,
                                      const std::function<std::string()>& text, VStepMarks& marks, bool& held,
                                      bool& deferred);
    // As TryRow, its refusal or its hold told. True when it was written.
    bool ExecuteRow(const VRowToWrite& row, const std::function<void()>& exec,
                    const std::function<std::string()>& text);
    // ExecuteRow of the row's own text and values.
    bool ExecuteRowText(const VRowToWrite& row);
    // A row that the database refused: the stored rows that it was to replace stay for its place, and it is logged
    // and reported.
    void Refuse(const VRowToWrite& row, const VRowRefusal& refusal);
    // The warning of a row held (PlanRow) for a refused row beside it.
    void TellHeld(const VRowToWrite& row);
    // The new places of stored rows, written by their ids through one statement a table.
    void WritePlaces(const std::vector<std::tuple<VStoredRows*, std::size_t, VGorsStretch>>& trimmed);
    std::vector<VSql> PlaceStatements(const std::vector<std::tuple<VStoredRows*, std::size_t, VGorsStretch>>& trimmed);
    // The key's stored rows (when asked for) replaced by the next insert too.
    void Attach(const std::string& key);
    // The rows deferred to the end of the run planned and written, with every refused row of the run known.
    void WriteDeferred();
    // The step told last let go on the releaser, while the server runs what was sent.
    void ReleaseTold() noexcept;
    // The stored rows of the keys whose every row was refused, among the rows kept; the tracked rows that no
    // refused row keeps deleted.
    void CollectKeptStored();
    // A refused row of an unknown place among the tracked rows' refusals.
    void RefuseAnywhere(VStoredRows& rows, VKeptBy by = VKeptBy::Check) const;
    // The place columns of a data table, read once per run from the schema.
    const VPlaceColumns& PlaceColumns(const std::string& table);
    // A period key's stored rows read one by one, when its table has place columns and ids; of a period that the
    // run's lookup made (none), not read.
    void Track(VStoredRows& rows, const std::string& table, bool none);
    // The columns that an insert's text names, in the order of its values, read once per text.
    const std::vector<std::string>& InsertColumns(const std::string& text);
    // The update by id of a table's row with an insert's columns, and its values for the row of the plan.
    const std::string& UpdateText(const std::string& table, const std::string& text);
    static std::vector<VIBField> UpdateValues(const VRowToWrite& row, std::int64_t id);
    // The stored rows' values of the insert's columns (VStoredRows::signatures).
    const std::vector<std::string>& Signatures(VStoredRows& rows, const std::string& text);
    // The place of the row that the insert's values give; none when it lacks the place columns.
    std::optional<VGorsStretch> RowPlace(const VRowToWrite& row);
    // The stored rows (their indices) that an accepted row at the place takes with it, of those not gone: those of
    // its key, and those that share metres with it, so that no stored row stands beside a new one of its metres,
    // also between the commit steps of a run or after a run cut short.
    std::vector<std::size_t> ReplacedBy(const VStoredRows& rows, const VGorsStretch& at);
    // The key by which an accepted row takes the stored rows of its place: its start, or its kilometre alone.
    static std::pair<std::int32_t, double> StartKey(const VPlaceColumns& columns, const VGorsStretch& at);

    VGorsImportContext& context;
    VImportCounter& progress;
    const VGorsImporter& importer;
    std::stop_token stop;
    // The ways that the run began, kept until its end across its step commits: let go after its transaction ends.
    VImportHold hold;
    VIBTransaction transaction;
    // Rolls back what a run that did not reach its end left in its transaction.
    VIBTransactionGuard unfinished;
    std::unique_ptr<VSrvReporter> reporter;
    std::unique_ptr<VBpdPackageReader> reader;
    // Period table (and train type) and way key to period id; none for a way without a period.
    std::map<std::pair<std::string, std::wstring>, std::optional<std::int64_t>> periods;
    // The step commits of the run so far, and by the same key the period's table and way with the count at which the
    // period was found or its way taken last: a way taken before the last commit is taken again (TakeAgain).
    struct VTakenWay
    {
        VPeriodTable table;
        std::wstring directionCode;
        std::wstring wayCode;
        std::uint32_t commits = 0;
        // The way of the period, which the take takes: one that the way table lacks too.
        std::int64_t wayId = 0;
        // Whether a row of the way came (not only a lookup ahead that found the period), and whether one had come
        // before the commit after which the way waits for its take again (pendingTakes).
        bool rowCame = false;
        // The rows of the way that came, those held back to the run's end among them.
        std::uint32_t rowsCame = 0;
        bool rowsBefore = false;
    };
    std::uint32_t commits = 0;
    std::map<std::pair<std::string, std::wstring>, VTakenWay> takenAt;
    // The ways of periods found before a commit whose rows queued since wait for their take (TakePending), and the
    // ways that such a take refused, whose rows go nowhere for the rest of the run.
    std::vector<std::pair<std::string, std::wstring>> pendingTakes;
    // The ways taken again while the step's blocks were on their way, under its savepoint (PendTakenInStep).
    std::vector<std::pair<std::string, std::wstring>> takenInStep;
    std::set<std::wstring> refusedWays;
    // The ways refused before any of their rows came, until their first row tells them.
    std::set<std::pair<std::string, std::wstring>> refusedUntold;
    // The lookups ahead (LookUpPeriods) that found no period, by the same key, until the way's first row tells them.
    std::map<std::pair<std::string, std::wstring>, VPeriodLookup> lookedUpAhead;
    // The package's road in ADM_ROAD, after Open.
    std::int64_t roadId = 0;
    // The texts of the stored rows that KeepStored kept, by what refused their replacement.
    std::vector<std::pair<std::wstring, VKeptBy>> keptRows;
    // The stored rows by key, and the keys whose rows the next insert replaces.
    std::map<std::string, VStoredRows> stored;
    // The data tables and direction codes of the refused rows whose way was not told: every tracked period of the
    // direction's ways in the table counts a refused row of an unknown place.
    std::set<std::pair<std::string, std::wstring>> unknownWays;
    std::vector<std::string> replacing;
    // The way of the period that the current row's last lookup (Period) gave; 0: none, or one that cannot be told.
    std::int64_t rowWay = 0;
    // The key of that period in the cache of the run, which the rows queued next go with (VRowToWrite::way).
    const std::pair<std::string, std::wstring>* rowKey = nullptr;
    // The row queued or executed last, when it starts on another road's stretch of its way (rowWay) in a table that
    // keeps the road of its rows: that column is added with the package's road (true).
    bool MarkOnOtherRoad(VRowToWrite& row);
    // A stretch of another road on a way, and the other roads' stretches by way id.
    struct VOtherRoadStretch
    {
        std::int32_t startKm = 0;
        double startM = 0;
        std::int32_t endKm = 0;
        double endM = 0;
        std::wstring road;
    };
    // The stretches of other roads in a way's latest distance period, and that period (none without such a stretch).
    struct VOtherRoads
    {
        std::optional<std::int64_t> period;
        std::vector<VOtherRoadStretch> stretches;
    };
    std::map<std::int64_t, VOtherRoads> otherRoads;
    // The way's other roads, read once a run: no importer of the package writes the distance sections.
    const VOtherRoads& OtherRoads(std::int64_t wayId);
    // The other road's stretch of the way that a row starting at the kilometre and metre starts on: from the
    // stretch's start, up to before its end, as the stored rows that the run keeps. None: the package's road.
    const VOtherRoadStretch* OtherRoadAt(std::int64_t wayId, std::int32_t km, double m);
    // The other roads of the ways ahead, read in a few queries, as OtherRoads reads those of one way.
    void ReadOtherRoads(const std::vector<std::int64_t>& wayIds);
    // The rows of those queries (the stretch, its period and the way) into the ways' other roads.
    void AddOtherRoads(const VIBDataHandlerParameter& rows);
    // Data table to the columns of a row's place, and an insert's text to its columns in the order of its values.
    std::map<std::string, VPlaceColumns> placeColumns;
    std::map<std::string, std::vector<std::string>> insertColumns;
    // An insert's text to its update by id (UpdateText).
    std::map<std::string, std::string> updateTexts;
    // The rows of the package and those walked so far.
    std::int32_t packageRows = 0;
    std::int32_t walked = 0;
    // The rows walked that the importer counts, and the runs of each way's such rows among them (the package's keys),
    // by the way's name in context.ways: after a commit the ways whose rows come within the step are taken again at
    // once (TakePending), at the count of commits noted.
    std::int64_t countedWalked = 0;
    std::map<std::wstring, std::vector<VPackageKeys::VRowRun>> rowsOfWay;
    // The runs of the rows that the run tries to insert, by their first rows: those of the ways that the import mode
    // keeps and the suite knows (StepEnd).
    std::vector<std::pair<VPackageKeys::VRowRun, std::wstring>> attemptedRuns;
    std::uint32_t tookToComeAt = 0;
    std::int32_t inserted = 0;
    std::uint32_t attempts = 0;
    // The rows queued for the step, and what the batches learnt of their texts.
    std::vector<VRowToWrite> queued;
    // The rows whose plans wait for the end of the run (VRowPlan::deferred), in their order.
    std::vector<VRowToWrite> deferred;
    std::shared_ptr<VIBStatementBatch::VShapes> shapes = std::make_shared<VIBStatementBatch::VShapes>();
    // The refusals of rows with an error (a check, the database; a row may count twice): a run with any is not
    // done.
    std::int32_t refusedRows = 0;
    // The files of the packages left out, and the files of the packages.
    std::int32_t leftOutFiles = 0;
    std::int32_t packageFiles = 0;
    // The step handed off with its commit, told once it has landed; the step being filled, of its rows sent so far
    // under its savepoint, and whether it goes whole at its end (a member took its blocks back); whether the database
    // refused a statement of the step on its way (told on the loop's thread, read by the commit on the sender).
    VStepInFlight flight;
    bool inFlight = false;
    VStepInFlight streamed;
    // The step told last, let go on the releaser once the next block is on its way, or as the run's end is written,
    // so that the server does not wait while its rows are freed.
    VStepInFlight told;
    VWorkerThread releaser;
    // No block of the batch is on its way: the next one goes at the batch's smallest size, so that the server starts
    // on it soon.
    bool serverIdle = true;
    bool streaming = false;
    bool unstreamed = false;
    std::atomic<bool> stepRefused = false;
    // Last, so that its sender is joined before the members that its blocks and commits use go.
    VIBNotedBatch<char> batch;
};

// The audit text of a package file left out: "Файл CAT.01.xml не существует.", "Файл CAT.01.xml не загружен" and,
// for a file of another number, ": номер пакета 2 вместо 3" after it.
std::wstring PackageFileProblemText(const VPackageFileProblem& problem);

// Runs the importer on the calling thread under the guard, publishing its counts on the counter: never throws,
// always ends the counter's work. A stop asked for through the token ends the importer at its next row, with what
// it did not commit rolled back and the break written into the audit trail.
void RunGorsImporter(VGorsImportContext& context, VImportCounter& progress, const VGorsImporter& importer,
                     std::stop_token stop = {}) noexcept;
