#pragma once

// The import of track passport tables that the GORS passport database exports as CSV files (UTF-8, with or without
// the byte order mark that spreadsheets write, cells separated by ";" without quoting, the table's title in the
// first cell). A file that is not UTF-8 throughout, or whose last line has no line end and is no whole line of its
// table (a file cut off), is named at error level and nothing of it is taken: it deletes nothing. Each file is one
// table of a kind known by its title; direction, "Станция:" and "ПЧ-" lines give the direction, way and track distance
// of the data lines after them. The files are read first; the handler of each table kind turns its data lines into
// deletes of the covered track distances' rows, period entries and rows to insert. Then the periods are brought up to
// date, the deletes run and the rows go in, all in the caller's transaction, with what happens written to the program
// log. A track distance replaces its own rows only: no delete takes a stored row that starts or ends on another
// distance's section of the way (WayDistanceRecord::foreign), nor a kilometre that the two share, which only a row
// of it replaces; of such a kilometre in two distances' files the later file's row is stored, the other told as
// replaced by it. The files after the kilometres and structures are walked while the rows before them go to the server,
// as many as the block on its way leaves time for, their periods and deletes after; the log tells everything as a run
// that walks every file first. A track distance whose delete or row of a table the database refuses keeps its rows of
// that table (the non-standard and missing kilometres together), and so does each distance of the way whose delete
// would take one of those rows (a kilometre or a stretch that the two share): its refused row is told with the
// database's error and the other rows of the distances kept as not loaded.

#include "baselib/log/VLogHold.h"
#include "brenk/gors/csv/GorsCsvPeriods.h"
#include "brenk/gors/csv/GorsCsvRecords.h"
#include "brenk/passport/VImportWindowStop.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dbfunc/VWrittenTableStatistics.h"
#include "dblib/dblib/VIBField.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class VIBDatabase;
class VProgressInterface;
class wxWindow;
struct VIBTransaction;

using VCsvLine = std::vector<std::wstring>;

// Cell n of the line, counted from 1; the lines' lengths are checked by the handlers first.
inline const std::wstring& Cell(const VCsvLine& line, std::size_t n)
{
    return line.at(n - 1);
}

// Every cell followed by "; ".
std::wstring JoinFields(const VCsvLine& line);

// A column whose value is the id that a query finds: the way's period of the table valid today, a catalogue's entry
// by its code. The run finds each query's id once for its values, when the rows go in after the periods are brought
// up to date, and binds the id.
struct VLookedUpColumn
{
    std::string column;
    // The query of one id with its markers "?", which take the values in order.
    std::string query;
    std::vector<std::wstring> values;
    // Where there is one, the query of the ids of kWaysAtOnce values at once, one for each of its markers (of a query
    // with one marker, a way): the value, then the id, a row each; the run reads it for all its rows of the query.
    std::string every;
    // The period whose id the query finds, when it is a way's period of a table valid today: the run knows its id
    // from the period update then, and spells out the queries and the way's value only where it does not.
    std::optional<PeriodKey> period;
};

// A row with its looked-up columns (the period's set by VGorsCsvRun::AddCurrentPeriod).
struct VLookupRow : VDbRowWriter
{
    std::vector<VLookedUpColumn> lookups;

    void AddLookup(const std::string& column, const std::string& query, std::vector<std::wstring> values,
                   std::string every = {})
    {
        lookups.push_back({column, query, std::move(values), std::move(every), std::nullopt});
    }
};

// Where a row of the kilometre table lies: its way, kilometre and length (0: a missing kilometre, which has no
// metres) and its start metre.
struct VKmRowPlace
{
    std::int32_t wayId = 0;
    std::int32_t km = 0;
    std::int32_t length = 0;
    std::optional<std::int32_t> startM;
};

// The totals of a run.
struct VGorsCsvTotals
{
    std::size_t rows = 0;
    std::size_t failures = 0;
    // The files of which nothing was taken, each with why ("Файл ...: ..."), as the log has them at error level.
    std::vector<std::wstring> filesNotRead;
    // What bringing up a database of an earlier release told (done, or refused and why), as the log has it; and
    // whether its records of the ways' changes are still the last release's (another program held the triggers).
    std::vector<std::wstring> structure;
    bool structureRefused = false;
    // The kilometre rows and entries that the checks of the lines dropped at their kilometres compared, each counted
    // at its visit: the work grows with the lines, never with their square.
    std::size_t kmRowsLookedAt = 0;
    // The track distance records that the lines' lookups and the kept kilometres' looks visited, each counted at its
    // visit: the work grows with the lines and the records of a way, never with the lines times all the records.
    std::size_t recordsLookedAt = 0;
    // The looked-up columns that the reads ahead of the rows' lookups visited, each counted at its visit: every row's
    // once, as its file is walked, and those gathered (a few, one for each query's values and period) at each read,
    // never every row's at each read.
    std::size_t lookupsLookedAt = 0;
};

// One import: its state while the files are walked, and the services of the table handlers.
class VGorsCsvRun
{
public:
    // The length that KmRowOfFile gives of a kilometre the file gave with two lengths.
    static constexpr std::int32_t kClashedKmLength = -1;
    VGorsCsvRun(VIBDatabase& database, VIBTransaction& transaction, VProgressInterface* progress);

    VGorsCsvTotals Run(const std::vector<std::wstring>& paths);

    // Today as "YYYY-MM-DD", the one date of every period subquery of the run.
    const std::string& Today() const { return today; }
    const std::wstring& Path() const { return *path; }
    // The kilometres that the records of the way keep (a kilometre that two distances share is one row of the way,
    // which the dropped line of either keeps), and whether they keep the kilometre: the way's records alone are
    // looked at.
    std::set<std::int32_t> KmsKeptOnWay(std::int32_t wayId);
    bool WayKeepsKm(std::int32_t wayId, std::int32_t km);

    // The context of the file being walked.
    std::wstring directionCode;
    std::wstring wayCode;
    std::wstring distanceCode;

    // The record of the context's codes; none (with MissingSectionText in the log) when the database has no such
    // track distance on the way. The line has passed its table's layout check then.
    WayDistanceRecord* FindRecord();
    // The line being walked is a whole line of its table (its layout checked), also when the table then drops it:
    // a last line without its line end is no line cut off.
    void TakeAsWholeLine() { wholeLine = true; }
    // When no length of the grid is known, the lengths of the way's non-standard kilometres valid today.
    void CompleteKmGrid(WayDistanceRecord& record);
    // A line of a length of the record's kilometres at the kilometre dropped with its message keeps the stored row
    // of a length there: unless a line of a length took the kilometre already (its row replaces the stored one), the
    // kilometre ranges of the record's deletes of the text go around it (taking the stored missing kilometre there
    // still), and the grid takes the stored length.
    void KeepStoredKm(WayDistanceRecord& record, std::int32_t km, const std::string& deleteText);
    // The description and length of the row that the file being walked gave the record's kilometre before (missing
    // with missing, of a length otherwise: the table holds one of each); none when it gave none; no description and
    // kClashedKmLength when it gave the kilometre with two lengths.
    std::optional<std::pair<std::wstring, std::int32_t>> KmRowOfFile(const WayDistanceRecord& record, std::int32_t km,
                                                                     bool missing);
    // Drops that row (which KmRowOfFile found): the file's later lines of the kilometre find it given with two
    // lengths. Both look by key, each look counted in kmRowsLookedAt.
    void DropKmRowOfFile(const WayDistanceRecord& record, std::int32_t km, bool missing);
    // The file path, the kind's text and the line's cells at error level.
    void LogUnknownFormat(const std::wstring& kindText, const VCsvLine& line) const;

    // Registers the delete of the rows that the record's lines replace, built at the first line of the record that
    // registers it: what names the delete (one name, one statement), so that the lines after the first build
    // nothing.
    void AddDelete(const WayDistanceRecord& record, const std::string& what,
                   const std::function<std::vector<VBoundStatement>()>& statements);
    // Registers, for a row whose place (a stretch, or a point as both its ends) is not wholly within one of the
    // record's sections, the delete of the stored rows at that place (PlaceStatements of a stretch): a row that the
    // same files stored before outside the sections is replaced, not met as a second one, and no stored row outside
    // the sections goes but where the import's own rows cover it whole (and it is no other distance's) or start, so
    // that a row of another distance reaching past the place or lying within it keeps its metres. A point within the
    // sections on another distance's stretch (a border) registers it too, as the section deletes spare the stored
    // point there (PointOnForeign). One delete a place and what names it.
    using VPlaceDeletes = std::function<std::vector<VBoundStatement>(const DistanceSection&)>;
    void AddDeleteAtRow(const WayDistanceRecord& record, const std::string& what, const DistanceSection& place,
                        const VPlaceDeletes& statements);
    // The deletes of the stored rows of the text's table ("delete from T where ... and ", the values head) that the
    // record's sections take (SectionsTake of the kind; the columns of a stretch prefix + "start_km" ..., of a point
    // prefix + "km" and prefix + "m"): SectionStatements of the spelled conditions where the record spells them
    // (SpellsConditions), otherwise the rows that bounded selects find (kSectionsARead sections each) and the
    // conditions choose, each by its id: the import changes no row before its deletes, so the rows read at its first
    // line stay. Where a select fails, the spelled statements, which tell the server's error when they run.
    std::vector<VBoundStatement> SectionDeletes(const WayDistanceRecord& record, const std::string& text,
                                                const std::vector<VIBField>& head, VSectionValues kind,
                                                const std::string& prefix = {}) const;
    // The deletes at a row's place: PlaceStatements, or WithinPlaceStatements without the row's start; the rows
    // within the place read by one select and chosen by PlaceTakes where the record does not spell its conditions.
    std::vector<VBoundStatement> PlaceDeletes(const WayDistanceRecord& record, const DistanceSection& place,
                                              const std::string& text, const std::vector<VIBField>& head,
                                              const std::string& prefix = {}, bool withStart = true) const;
    // The rows that the select of the id and the four columns of a stretch (or two of a point) finds, a NULL column
    // an unknown coordinate; none when the select fails.
    std::optional<std::vector<VStoredStretch>> ReadStretches(const std::string& sql,
                                                             const std::vector<VIBField>& params, bool point) const;
    void AddPeriod(const PeriodKey& key) { periods.insert(key); }
    void AddRow(VDbRowWriter row, std::wstring description);
    void AddRow(VLookupRow row, std::wstring description);
    // A row of the kilometre table with its place: the run gives it the cached start (ABS_START) that the
    // recomputation after the rows finds where the way's period holds only the run's kilometres, so that the
    // recomputation has nothing to write there (it still corrects every other start).
    void AddKmRow(VLookupRow row, std::wstring description, const VKmRowPlace& place);
    // The row's period column: the way's period of the table valid today, of the train type when one is given.
    void AddCurrentPeriod(VLookupRow& row, const std::string& column, const std::string& periodTable,
                          const WayDistanceRecord& record, const std::string& trainType = {}) const;
    // Whether the count query (the values bound) finds a row in the run's transaction.
    bool Holds(const std::string& sql, const std::vector<VIBField>& params) const;
    // The question's answer, asked once a run for the record and what names the question (the import changes no row
    // before its deletes, so the answer stays).
    bool HoldsOnce(const WayDistanceRecord& record, const std::string& what, const std::function<bool()>& ask);
    // Whether the way holds a repair project with an evaluation that starts on the day ("YYYY-MM-DD"); the days of
    // a way's evaluated projects are read at its first question, together with those of the structure's ways not read
    // yet (some dozens a query), as the import changes none before its inserts.
    bool HasEvaluatedProjectOn(std::int32_t wayId, const std::wstring& day);
    // A line whose row the database holds already and keeps (a project kept for its evaluation): counted as
    // written, nothing inserted.
    void AddKeptRow(const std::wstring& description);

private:
    struct VInsert
    {
        // The row's columns as the file gave them; once its statement is made, the row is emptied and the text and
        // values below hold it.
        VDbRowWriter row;
        std::wstring description;
        // The columns whose ids are looked up; emptied when their ids are bound into the values.
        std::vector<VLookedUpColumn> lookups;
        std::size_t unit = 0;
        const std::string* text = nullptr;
        std::vector<VIBField> values;
        // The place of a kilometre row.
        std::optional<VKmRowPlace> kmPlace;
        // A kilometre row of the file being walked dropped by a later line (DropKmRowOfFile): it goes once the file
        // is walked, so that the places of the file's other rows stay while it is.
        bool dropped = false;
    };
    // The unit of the record's rows of the table kind being walked; none before its first row or delete.
    std::optional<std::size_t> WalkedUnitOf(const WayDistanceRecord& record) const;
    // Whether the inserts hold a kilometre row of a length of the unit at the kilometre, found by key: the look
    // counts in kmRowsLookedAt the one place it visits.
    bool HoldsKmRowOfLength(std::size_t unit, std::int32_t km);
    std::tuple<std::size_t, std::int32_t, bool> KmRowKey(const WayDistanceRecord& record, std::int32_t km,
                                                         bool missing) const
    {
        return {static_cast<std::size_t>(&record - records.data()), km, missing};
    }
    // What a lookup's query found for its values: the one id, none, or several (or a failed query: the rows then
    // keep the query, and the server tells each row's fate).
    struct VFound
    {
        std::size_t count = 0;
        std::int64_t id = 0;
    };
    // The rows of a run once they are told, with their texts and what was found and refused for them: freed on a
    // worker (Run).
    struct VToldRows
    {
        std::vector<VInsert> inserts;
        std::set<std::string> insertTexts;
        std::map<std::pair<std::string, std::vector<std::wstring>>, VFound> found;
        std::vector<std::optional<std::wstring>> refusals;
        std::vector<std::optional<std::size_t>> replacedBy;
    };

    void ReadStructure();
    // The days of the evaluated projects of the ways, kWaysAtOnce ways a query.
    void ReadEvaluatedProjectDays(const std::vector<std::int64_t>& ways);
    // With repairs among the files ahead, the days of the evaluated projects of the ways that the files walked first
    // name, read before anything is written: a walk ahead that asked the server would wait for the block on its way
    // before it, and the server then for the walk. The import writes no evaluation, and keeps every project that has
    // one, so its writes change none of those days.
    void ReadProjectDaysAhead();
    // The lengths of the grid's kilometres from first to last that the database holds today, read by one query.
    void FillKmGridFromDatabase(WayDistanceRecord& record, std::int32_t first, std::int32_t last);
    struct VCsvFile
    {
        // The file's text (UTF-8, without its byte order mark) until it is walked, then its lines.
        std::string text;
        std::vector<VCsvLine> rows;
        std::wstring path;
        int kind = 0;
        // Whether the last line ends with its line feed.
        bool lastLineEnded = true;
    };
    // Whether the file read whole: its registrations are taken back when its last line, without a line end, is
    // no whole line of its table (neither taken nor past its table's layout check).
    bool WalkFile(const VCsvFile& file);
    // The file's text split into its lines, then walked as the file being walked, its kind's title in the window.
    void WalkOne(VCsvFile& file);
    // The file's text, checked to be UTF-8 throughout, or none (its reason named in the log and the totals) when it
    // cannot be read or decoded. Its lines are split when it is walked: those of a file walked ahead while the rows
    // before it go to the server.
    std::optional<VCsvFile> ReadFile(const std::wstring& file);
    void NotRead(const std::wstring& reason);
    // Brings the periods of the files walked first up to date, their ways taken in the order of the ids together with
    // the ways that the files ahead name: the updates of the files ahead (CatchUp, and RedoPeriodsAhead at a pass
    // after the first, when the first update's ways are still held) meet their ways taken, so that two imports whose
    // files name the same ways in other orders never hold each a way that the other waits for.
    void RunPeriodUpdates();
    // The ways that the files ahead name by their direction lines, read from their texts before they are walked.
    std::vector<std::int64_t> WaysNamedAhead() const;
    // Brings the keys' periods up to date (bar 0 a step a key when stepping); the ids of those valid today. While
    // the import's messages wait, each key's go in order among all the keys'. The ways to come are taken with the
    // keys' ways (UpdatePeriods).
    std::map<PeriodKey, std::int64_t> UpdatePeriodsOf(const std::set<PeriodKey>& keys, bool stepping,
                                                      const std::vector<std::int64_t>& waysToCome = {});
    // How many of the files (sorted by kind) are walked before anything is written: those whose walk reads what
    // the writes of a kind before them change (the structures place themselves on the kilometres' lengths that the
    // database holds), one at least, and the others of the last one's table kind. The rest are walked ahead, while
    // the rows before them go to the server; the repairs, which read the projects stored, come after every kind
    // that writes projects.
    static std::size_t WalkedFirst(const std::vector<VCsvFile>& files);
    // Walks the next file ahead, its messages written at once: they come before those that wait. The lines walked
    // are given back then, while the block before them is on its way, and not all at the run's end.
    void WalkAhead();
    // Walks the files ahead that are left, brings their periods up to date, reads their looked-up ids, drops and runs
    // their deletes; what the import's messages held goes to the log, in their order, once the next block is on its
    // way. Whether the database refused a delete (its unit now left). Nothing once nothing is ahead.
    bool CatchUp();
    // At a pass after the first: the periods that the first pass's files ahead made (taken back with the pass)
    // made again, and their new ids bound in the rows that have them; a period not made again (its failure told)
    // leaves the units of its rows.
    void RedoPeriodsAhead();
    // The segments of the messages held: a period key's, a delete text's, the lookups' queries, the rows' outcomes,
    // in the order they are told in.
    static std::string PeriodSegment(const PeriodKey& key);
    static std::string DeleteSegment(const std::string& text);
    static std::string LookupsSegment();
    static std::string RowsSegment();
    // The unit of the record (by index) in the table kind walked: the rows of a track distance in one table, the
    // non-standard and the missing kilometres together, as both replace rows of one kilometre table.
    std::size_t UnitOf(std::size_t record);
    // Gives each kilometre row its cached start as the one-pass recomputation computes it over the way's rows in
    // their order (by kilometre, then as written): the run's rows of the way, as if its period held no others.
    void GiveKmStarts();
    // The ways whose cached kilometre starts the recomputation after the rows is to correct: every way of the run's
    // kilometre periods, but where the table held no row before the run or the period update made the way's period
    // valid today: there the period holds only the run's rows, given the starts that the recomputation finds, unless
    // one of the way's rows was left (the others' starts count it) or, in a way whose period was made, a period
    // without an end holds rows (they take the lengths of the period over their start date, the new one among them).
    std::set<std::int32_t> WaysOfStartsToRecompute() const;
    // The deletes, then the inserts, under a savepoint: when the database refuses a row, every change goes back
    // and the pass runs again without the refused rows' units, which keep what they held; the failures.
    std::size_t RunReplacements();
    // Drops the deletes from tables that hold no row (their unit's rows go in all the same); from begin on, those
    // tables that no delete before begin took rows from are the ones found empty (none of the run's rows went into
    // them yet).
    void DropDeletesOfEmptyTables(std::size_t begin);
    // The stored rows (by table and id) that the unit's deletes take; none when they cannot be found.
    std::optional<std::set<std::pair<std::string, std::int64_t>>> RowsTakenBy(std::size_t unit);
    // Leaves every unit of a table kind and way whose deletes take a stored row that a unit left would replace
    // (a kilometre's or a point's at their border, a stretch from one into the other), and so on from each unit it
    // leaves, so that a refused row keeps all it was to replace and no other unit's delete takes it.
    void LeaveSharing();
    // Leaves every unit of the ways that another program held when the periods were brought up to date: none of
    // their rows goes, so that no statement waits for that program.
    void LeaveRefusedWays();
    // The deletes from begin on of the units not left (the first of a pass starts the bar); whether the database
    // refused one (its unit now left).
    bool RunDeletes(std::size_t begin);
    // One pass of the inserts of the units not left; whether the database refused a row (its unit now left).
    bool RunInserts();
    // The kilometre rows of a pass that a later row of another unit replaces (replacedBy): the last of one way,
    // kilometre and kind among the units not left.
    void FindKmRowsReplaced();
    // The row that replaces the row (by index) in the pass; none for the rows of the files walked ahead, which hold
    // no kilometre row.
    std::optional<std::size_t> ReplacerOf(std::size_t index) const;
    // The inserts begin to end (of one file) set up to go: their looked-up ids bound (a query of a value not found
    // yet waits for the blocks on their way), built, in the order they go to the server.
    std::vector<std::size_t> BatchOrder(std::size_t begin, std::size_t end);
    // The looked-up columns of the row (by index) as their queries found.
    void BindLookups(std::size_t index);
    // What the lookup's query finds for its values: read once, together with the other rows' values where it can be.
    const VFound& Find(const VLookedUpColumn& lookup);
    // The looked-up columns of the rows walked since the last gathering, each once, with the row (by index) that has
    // it first: a column of the same query and values (or period) as the same column of the row before's, as a file's
    // rows repeat their values, is passed over at a comparison, and one gathered before is not gathered again. The rows
    // of each file ahead are gathered once it is walked, while the block before it is on its way, so that the reads
    // ahead of the lookups (FindLookupsFrom) go over a few columns, not over every row's, while the server waits.
    void GatherLookups();
    // The ids that the looked-up columns of the rows from begin on need (but the periods that the period update
    // gave), read before the first block of those rows goes, beside the period update: the catalogues and periods
    // that they read are tables that the blocks never write, and a query sent among the blocks waits for the block on
    // its way while the rest of its piece, and so the server, waits for the query. The columns are those gathered
    // (GatherLookups): a column that a row before begin has too was read at that row's turn.
    void FindLookupsFrom(std::size_t begin);
    // The catalogues' ids that the lookups gathered of the rows from begin on need (those of a query of one row's
    // values, not found yet), read by one query of them all where there are several (a hundred at most a query), each
    // lookup's query a part of it: the catch-up reads them while the server waits. Where that query fails, each
    // lookup's own query runs (Find).
    void FindCataloguesTogether(std::size_t begin);
    // The catalogues' ids of the lookups read by that one query of theirs, where the server answers it.
    void FindCataloguesOf(const std::vector<const VLookedUpColumn*>& lookups);
    // The lookup with its queries and values, a period's spelled out from its key.
    VLookedUpColumn Spelled(const VLookedUpColumn& lookup) const;
    // What the lookup's query finds for the value of every row that has the lookup, read together the first time;
    // false when it has no such query or the query failed (a value it did not find then has no id).
    bool FindEvery(const VLookedUpColumn& lookup);
    // The lines of the file's rows (by its place among the files walked whole) in the log, in the file's order, each
    // refusal with its own text and each other row of a unit left as not loaded, once all are told.
    // With onlyFailed, only the rows not loaded (a file told before a later pass left one of its units).
    void LogInserts(std::size_t file, bool onlyFailed) const;
    // At each row: the window looked at when due; once it is cancelled (the program asked to end), the run ends
    // there with VImportStopped.
    void StopIfAsked();
    void Message(const std::wstring& text);
    // Bar 0 from 0 to the range.
    void StartBar(std::size_t range);
    void Step();

    VIBDatabase& database;
    VIBTransaction& transaction;
    VProgressInterface* progress;
    // Bar 0's position in the phase, shown when the window is next told.
    unsigned barPosition = 0;
    // The window told and yielded to at most once a pause, its bar first; its cancel stops the run at its next row.
    VImportWindowStop window;
    // The day the run began, which every period of its rows is valid on, and its text "YYYY-MM-DD".
    std::chrono::year_month_day day;
    std::string today;
    const std::wstring* path = nullptr;
    std::vector<WayDistanceRecord> records;
    // The records (by index) by their direction, way and distance codes (the first of a key), and by way id.
    std::map<std::tuple<std::wstring, std::wstring, std::wstring>, std::size_t> recordsByKey;
    std::map<std::int32_t, std::vector<std::size_t>> recordsOfWays;
    std::size_t recordsLookedAt = 0;
    std::vector<VBoundStatement> deletes;
    // The tables of the deletes that held no row before the run wrote any.
    std::set<std::string> tablesFoundEmpty;
    // The deletes registered, by record (its index) and name.
    std::set<std::pair<std::size_t, std::string>> deleteNames;
    std::map<std::pair<std::size_t, std::string>, bool> answers;
    std::set<PeriodKey> periods;
    // The periods brought up to date before the first pass (the rest, of the files ahead, are made in it).
    std::set<PeriodKey> periodsBefore;
    // The files walked while the rows before them go, and how many of them are walked; the import's messages held
    // meanwhile (none once they are told). The files walked first, whose lines go with the first walk ahead.
    std::vector<VCsvFile*> ahead;
    std::vector<VCsvFile*> walkedFirst;
    std::size_t aheadWalked = 0;
    std::optional<VLogHold> hold;
    // Whether the files ahead were caught up with: the messages held go once the next block is on its way.
    bool caughtUp = false;
    // Where the files walked ahead and their deletes begin.
    std::size_t filesBefore = 0;
    std::size_t deletesAhead = 0;
    // The values of the rows that hold the id of a period made in a pass: the row (by index), the value, the period.
    struct VPeriodSlot
    {
        std::size_t insert = 0;
        std::size_t value = 0;
        const std::pair<const PeriodKey, std::int64_t>* period = nullptr;
    };
    std::vector<VPeriodSlot> periodSlots;
    // The periods made in the first pass that a later one could not make again.
    std::set<PeriodKey> periodsLost;
    // The ways that the period updates were refused, held by another program.
    std::set<std::int64_t> waysRefused;
    // The ids of the periods valid today that the period update found or made, and the keys of those it made.
    std::map<PeriodKey, std::int64_t> currentPeriods;
    std::set<PeriodKey> periodsMade;
    std::vector<VInsert> inserts;
    // The inserts whose looked-up columns are bound: those of the files sent so far.
    std::size_t boundEnd = 0;
    // Where the inserts of each file walked whole end, and its units' table kind.
    std::vector<std::size_t> fileEnds;
    // The lengths and the rows (by index among the inserts) of the kilometre rows of the file being walked, by record
    // (its index), kilometre and whether missing: a line that gives a kilometre again is found without a look over
    // the file's rows. A kilometre given with two lengths has kClashedKmLength and no row.
    struct VKmRowOfFile
    {
        std::int32_t length = 0;
        std::optional<std::size_t> insert;
    };
    std::map<std::tuple<std::size_t, std::int32_t, bool>, VKmRowOfFile> kmRowsOfFile;
    // How many kilometre rows the inserts hold by unit, kilometre and whether missing (the file's dropped rows
    // gone): KeepStoredKm finds a row that took the kilometre without a look over the inserts. The rows and entries
    // that its looks visited, each counted where it is compared.
    std::map<std::tuple<std::size_t, std::int32_t, bool>, std::size_t> kmRowsOfUnits;
    std::size_t kmRowsLookedAt = 0;
    std::vector<int> fileKinds;
    // The units by record (its index, none for a row without one) and table kind; those left as they were, and the
    // row being walked's record.
    std::map<std::pair<std::size_t, int>, std::size_t> units;
    std::vector<bool> left;
    // The units left because they share stored rows with a unit left, and the rows that units' deletes take.
    std::vector<bool> leftBeside;
    std::map<std::size_t, std::optional<std::set<std::pair<std::string, std::int64_t>>>> rowsTaken;
    std::size_t lineRecord = 0;
    // The records (by index) whose whole list of sections the log has.
    std::set<std::size_t> sectionsTold;
    int walkedKind = 0;
    // The inserts' texts, each once, the database's refusals of the inserts, the later rows that replace kilometre
    // rows in the pass (FindKmRowsReplaced), and the files told in the log.
    std::set<std::string> insertTexts;
    std::vector<std::optional<std::wstring>> refusals;
    std::vector<std::optional<std::size_t>> replacedBy;
    std::size_t logged = 0;
    std::size_t kept = 0;
    std::map<std::int32_t, std::set<std::wstring>> evaluatedProjectDays;
    std::map<std::pair<std::string, std::vector<std::wstring>>, VFound> found;
    // The queries of every value's ids looked at, and whether each read them all.
    std::map<std::string, bool> foundEvery;
    // The looked-up columns gathered (GatherLookups), each with the row that has it first; the rows gathered, and the
    // queries' values and the periods gathered.
    struct VGatheredLookup
    {
        std::size_t insert = 0;
        VLookedUpColumn lookup;
    };
    std::vector<VGatheredLookup> gathered;
    std::size_t gatheredEnd = 0;
    std::size_t lookupsLookedAt = 0;
    std::set<std::pair<std::string, std::vector<std::wstring>>> gatheredValues;
    std::set<PeriodKey> gatheredPeriods;
    // Whether the handler of the line being walked took it as a whole line of its table.
    bool wholeLine = false;
    std::vector<std::wstring> filesNotRead;
    // The index statistics of the tables that the import changes by much, renewed once its rows are in.
    VWrittenTableStatistics statistics{database, &transaction};
};

// Runs the import of the files in the transaction (started when it is not) under a savepoint: an error that ends
// the run, or its stop (VImportStopped: the progress window cancelled as the program ends), takes back what it had
// changed and goes on to the caller. The progress window may be null.
VGorsCsvTotals ImportGorsPassportCsv(VIBDatabase& database, VIBTransaction& transaction,
                                     const std::vector<std::wstring>& paths, VProgressInterface* progress);

// The editor's command "Конвертировать из БД ГОР-С (таблицы CSV)": after the question about unsaved changes (true
// once they are saved or discarded) asks for the files ("Выберите файлы CSV") and imports them in the editor's
// transaction, whose changes the editor then saves or discards. An error that ends the run is shown over the
// parent, and the run's changes are taken back.
// The import of the files as the editor's command runs it after its file dialog: an error that ends the run is
// shown over the parent, and a box ends the command with the totals and the files of which nothing was taken; a run
// stopped as the program ends keeps nothing and its box says so (ImportStoppedText).
void RunGorsPassportCsvCommand(wxWindow* parent, VIBDatabase& database, VIBTransaction& transaction,
                               const std::vector<std::wstring>& paths);

void ImportGorsPassportCsvFiles(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                const std::shared_ptr<VIBTransaction>& mainTransaction,
                                const std::function<bool()>& confirmPendingChanges);
