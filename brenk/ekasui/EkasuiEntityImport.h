#pragma once

// The frame of every EKASUI entity importer, driven by the entity's settings: one entity file of the package
// folder into one table (or, by the rows' filter attribute, into several) under the current period of each way,
// under a period of the row's own dates, or under the way itself, in the transaction that the worker started for
// the importer, with an audit writer of its own. The opening checks the file, its root and first row and the road
// of its SITEID, counts the rows (a file that breaks off is refused whole) and tells a full import from an update
// package by the first row's ISDELETE. Each row is filtered by its kind and direction, its source id is read, an
// update row is filtered by its change date and either deleted or put in place of the stored rows of its id (the
// rows of a way together: one delete of their ids and their inserts under one savepoint; a refusal sends the way's
// rows again one by one); every value is parsed and checked before the way's period is looked up, so that a full
// import empties a way's period (or the way's rows) only once a valid row of that way has been read, and then once
// per way, table and run; rows that other tables refer to are updated in place where the file names them again
// instead (updatesInPlace). Every row stored carries the road of the file where its table has the road column
// (ekasui_road_id): a delete reaches only the rows that the file's road stored, and of the rows stored without it
// those on the road's directions off other roads' stretches; a file whose table lacks the road column in this
// database is not imported (EkasuiImportStructure.h). The rows go in through one prepared insert per table
// with every value bound (the train-kind speeds of a row through a second one, under the way's period of each
// kind), committed with retaining every few thousand attempts; each rejected row leaves an audit row that carries
// the row's own kilometre and metre. The end writes the count line, the summary and the stored version of the
// entity, and commits. What the database throws outside the guarded row steps leaves the frame with the
// transaction open: the worker (RunEkasuiImporter) rolls it back and reports it.

#include "brenk/ekasui/VEkasuiEntityContext.h"
#include "brenk/passport/PassportColumn.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

// A complaint about a row that does not reject it: an audit row of the row's way (at the position when given) and
// its program-log line (an error for VSrvKind::Error, else a warning).
struct VEkasuiNote
{
    VSrvKind kind = VSrvKind::Warning;
    int code = 0;
    std::wstring description;
    std::wstring logLine;
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
};

// The attributes of the row being read (none when missing).
using VEkasuiAttributes = std::function<std::optional<std::wstring>(const std::wstring&)>;

// A column that every valid row gets a value of, by its own rule over the row's attributes; the rule adds the
// notes of what it could not take (the messages quote the row's way key and ROWSTAMP).
struct VEkasuiCodedColumn
{
    std::string column;
    std::function<std::int32_t(const VEkasuiAttributes& attribute, const std::wstring& key,
                               const std::wstring& rowstamp, std::vector<VEkasuiNote>& notes)>
        read;
};

// A row that the pairing of a way's points gives: the values of the paired columns and the kilometre and metre
// that its audit rows carry.
struct VEkasuiPairedRow
{
    std::vector<VPassportValue> values;
    std::int32_t km = 0;
    std::int32_t m = 0;
};

struct VEkasuiPairing
{
    std::vector<VEkasuiPairedRow> rows;
    std::vector<VEkasuiNote> notes;
};

// What a full import holds from its mode line to its end (a trigger of its table switched off): made in the run's
// transaction right after the mode line, ended after the final commit or while an error leaves the frame.
class VEkasuiFullImportScope
{
public:
    virtual ~VEkasuiFullImportScope() = default;
    // After the last row, in the run's transaction, so that the final commit takes it with the rows.
    virtual void End() = 0;
};

// A speed of one train kind that a row may carry beside its own values: stored as a row of its own under the way's
// current period of the kind.
struct VEkasuiKindSpeed
{
    std::wstring attribute;
    // The period marker of the kind ("___SPEED_SAPSAN___").
    std::string marker;
    // The message of a way without a period of the kind: head, way, " направления ", direction, and in the program
    // log the tail.
    std::wstring periodHead;
    std::wstring periodTail;
    // The head of the program log's line of such a way, which says "на пути" where the message says "пути".
    std::wstring periodLogHead;
    // The label of a value that is no whole number.
    std::wstring label;
};

struct VEkasuiEntity
{
    // The entity file ("NAKL.xml", found whatever its letter case), its root ("NAKL_result") and the name of its
    // first row ("nakl"), both compared without regard to case.
    std::wstring file;
    std::wstring root;
    std::wstring row;
    // The entity of the audit rows and of the stored version ("nakl").
    std::wstring entity;
    // The head of the mode line ("Диаметр отверстий") and of the count line ("диаметров отверстий").
    std::wstring caption;
    std::wstring countNoun;
    // The message of a way without a current period: head, way, " направления ", direction, and in the program
    // log the tail. A table of ways (wayColumn): the audit row's head of a way that cannot be had, and the program
    // log's head before the way key.
    std::wstring periodHead;
    std::wstring periodTail;
    // The data table; its period table is the table with "_PERIOD", its period column the period table with
    // "_id".
    std::string table;
    // A table whose rows belong to their way without periods: this column takes the row's ADM_WAY id (found, or
    // made by the context's way resolution), and a full import empties the way's rows in place of its current
    // period.
    std::string wayColumn;
    // The rows of the entity by their filter attribute (none when the row has none); unset: every row.
    std::function<bool(const std::optional<std::wstring>&)> takes;
    std::wstring filterAttribute = L"TYPE";
    // One file into several tables: each row goes to the first target whose takes accepts it (a row that none
    // takes is skipped). A target gives its table, columns, takes and period texts; every other setting is this
    // entity's. Empty: the entity is its own one target.
    std::vector<VEkasuiEntity> targets;
    // The entities of the same file that take the rows this one leaves by the filter attribute, of the same source
    // ids and road column setting (NAKL's bolt slots and long-rail strings): an update row takes the place of its
    // source id's stored rows in their tables too, and a deleting row deletes them there too, so that a row whose
    // kind changed leaves no row of its former kind; a row that the database refuses keeps them.
    std::vector<const VEkasuiEntity& (*)()> sharesSourceIds;
    // The attribute of the way code.
    std::wstring wayAttribute = L"PUT_NOM";
    // Set: each row goes under the way's period of the row's own dates (the first ten characters of these two
    // attributes), found or made, in place of the way's current period.
    std::wstring periodStart;
    std::wstring periodEnd;
    // The rows of the table that an import may delete (an SQL condition on the table's own columns); empty: every
    // row. A stored row of a source id that must stay keeps the package's row of that id out: the row counts as
    // imported, as it is stored already.
    std::string replaceable;
    // The column that takes the ADM_ROAD id of the file's road in every row; empty: none.
    std::string roadColumn;
    // Rows that other tables refer to (a table of ways): the stored rows that the import may replace (of the
    // file's road alone, with a road column: another road's rows are never touched) are matched by the file's
    // rows, a matched one is updated in place, keeping its id, and the others are inserted; a full import
    // (unless keepsUnmatched) deletes, once the file is read, those stored rows of the ways it met that no row of
    // the file matched, in place of emptying each way before its first row.
    bool updatesInPlace = false;
    // The columns that name a stored row of the way again whether or not it carries a source id (a way's code by
    // its identifier, a repair by its day and start): a row of the file matches the first unmatched stored row of
    // its way with the same values of these columns, else the one of its source id. A stored row of the same
    // values that the import may not replace keeps the package's row out, as one of its source id does.
    std::vector<std::string> matchColumns;
    // A full import updates the rows it matches and inserts the others, but deletes no stored row that it does not
    // give (the codes of ways that another source loaded stay).
    bool keepsUnmatched = false;
    // The columns between the period column and rowstamp, bpd_id, in their order; a column without an attribute
    // takes the value of its own rule for every row.
    std::vector<VPassportColumn> columns;
    // Set up: of the valid row, after the columns, each with its notes.
    std::vector<VEkasuiCodedColumn> codedColumns;
    // A rejected value of a nullable column is reported and stored as NULL; the row goes on (its audit row a
    // warning when keptValueWarns).
    bool nullableKeepsRow = false;
    bool keptValueWarns = false;
    // Nullable columns whose missing attribute is a rejected value ("NULL"), reported as one; an empty one stays
    // none without a word.
    std::set<std::string> missingRejected;
    // The audit code of a rejected value (unset: InvalidValue).
    std::function<int(const VPassportColumn&, const std::optional<std::wstring>&)> rejectionCode;
    // A rejected value's audit row holds the label and value alone, its log line adds ". Путь ", the way,
    // ", направление ", the direction and "." (else both add " Направление-путь: " and the way key).
    bool wayAfterRejectedValue = false;
    // With it, the log line goes on with ", километр №" and this attribute's text for the other columns than its
    // own, then with ". " and the tail ("Данный мост не загружен.") instead of "."; the audit row holds the whole
    // log line when tailInAudit. A target's own words.
    std::wstring rejectedNumber;
    std::wstring rejectedTail;
    bool tailInAudit = false;
    // The audit row and log line of a file that does not load begin with the caption and ": ".
    bool captionedNotLoaded = false;
    // Columns of whole numbers that are the server's day numbers (ISC_DATE) of DATE columns.
    std::set<std::string> dateColumns;
    // The column whose rejected value is told in the program log alone (its label and the value), without an
    // audit row.
    std::string logOnlyColumn;
    // The attribute of the source id (bpd_id); empty: the rows have none, and neither rowstamp nor bpd_id is
    // stored.
    std::wstring idAttribute;
    // Whether the table keeps the ROWSTAMP of a sourced row (and one that is no whole number is warned about).
    bool stamped = true;
    // The head of the warning of a ROWSTAMP that is no whole number ("NAKL: ").
    std::wstring rowstampPrefix;
    // The attributes of the kilometre and metre that the row's audit rows carry.
    std::wstring positionKm;
    std::wstring positionM;
    // The position's metre may have decimals (a comma or a point), rounded to whole metres, halves away from zero.
    bool decimalPositionM = false;
    // Each row inserted once per value of this column (the first insert counts as imported); empty: one insert.
    std::string repeatColumn;
    std::vector<std::int32_t> repeatValues;
    // The code of the audit row of a way without a current period.
    int periodCode = srv_code::NoCurrentPeriod;
    // Not empty: an update package is refused with this audit row (VSrvKind::Debug) and changes nothing.
    std::wstring updateRefused;
    // A full import needs the road's default НОД ("По умолчанию"), once: without it the file is not imported.
    bool needsDefaultNod = false;
    // Rows that are points of their way: the valid rows' column values are gathered per way (ordered by direction
    // code, then way code), and once the file is read the way's points (in file order) become the rows of the
    // paired columns to insert; the count line counts inserted rows of attempted ones.
    std::function<VEkasuiPairing(const std::wstring& key, std::vector<std::vector<VPassportValue>>& points)> pairWay;
    std::vector<VPassportColumn> pairedColumns;
    // Made for a full import after its mode line and held to its end.
    std::function<std::unique_ptr<VEkasuiFullImportScope>(VEkasuiEntityContext&, VIBTransaction&)> fullImportScope;
    // The rows are kilometres: an update's group of a way inserts them with the cached kilometre starts deferred
    // and recomputes the way's starts in one pass before the group's savepoint is released, instead of the
    // trigger's pass over the period for every row.
    bool kmStarts = false;
    // The train-kind speeds of a row, in their order, into their table (with the section of the row's first four
    // columns, "speed", rowstamp and bpd_id), counted apart in the count line under their noun. Empty, "0" and a
    // missing attribute are no value. An update row's id is deleted from this table too.
    std::vector<VEkasuiKindSpeed> kindSpeeds;
    std::string kindTable;
    std::wstring kindCountNoun;
};

class VEkasuiXmlReader;
class VSrvReporter;

// An entity file through the frame's opening: its reader at the first row, the road of its SITEID with the road's
// ADM_ROAD id, the kind of package, the stored version that filters an update and the count of its rows.
struct VEkasuiEntityFile
{
    std::unique_ptr<VEkasuiXmlReader> reader;
    std::wstring road;
    std::int64_t roadId = 0;
    bool update = false;
    std::wstring threshold;
    std::uint32_t total = 0;
    // "Файл NAKL.xml не загружен." (with the entity's caption when it has one).
    std::wstring notLoaded;
    // The ways that the file's rows name, in the order of their first rows, and each way's last rows that write
    // (VEkasuiWholeFile).
    std::vector<std::pair<std::wstring, std::wstring>> ways;
    std::map<std::pair<std::wstring, std::wstring>, VEkasuiLastRows> lastRows;
};

// The entity file of the folder read to its end from its first row; the parser's message of a file that does not
// open, breaks off or is missing. A stop asked for meanwhile (the run's end) ends the read at its next row with a
// std::runtime_error. With keptFor, the rows of a file read whole are kept for that many importers of the run when
// the file is no larger than keptBound bytes on disk and its rows kept take no more (else each importer reads the
// file itself).
VEkasuiWholeFile ReadEkasuiFileWhole(const std::wstring& folder, const VEkasuiFileKey& file,
                                     const std::stop_token& stop = std::stop_token(), std::size_t keptFor = 0,
                                     std::uintmax_t keptBound = EkasuiKeptFileBound);

// "Файл NAKL.xml не существует." when the package folder lacks the entity's file (its name found whatever its
// letter case).
std::optional<std::wstring> EkasuiFileMissing(const std::wstring& folder, const VEkasuiEntity& entity);
// The absence of an importer's file told: the error line and its audit row (a missing file).
void ReportEkasuiFileMissing(VSrvReporter& reporter, const std::wstring& missing);

// The frame's opening of the entity's file (the checks, the row count, the mode line); none after the error line and
// audit row of why it cannot be imported.
std::optional<VEkasuiEntityFile> OpenEkasuiEntityFile(VEkasuiEntityContext& context, VIBTransaction& transaction,
                                                      VSrvReporter& reporter, const VEkasuiEntity& entity);
// After the rows: a second read of the file that broke off all the same (a read error) throws its not-loaded
// text, so that the worker rolls back what the run had not committed and names the file.
void ExpectReadWhole(const VEkasuiEntityFile& file);
// The frame's end: the count line of the imported rows (with more counts after it) in the audit trail, the log
// and the summary, and the file's version stored for the entity.
void FinishEkasuiEntityFile(VEkasuiEntityContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                            const VEkasuiEntity& entity, const VEkasuiEntityFile& file, std::uint32_t imported,
                            const std::wstring& more = {});

// Imports the entity's file of the context's package in the transaction, which it commits at its end. Throws what
// the database throws outside the row steps.
void ImportEkasuiEntity(VEkasuiEntityContext& context, VIBTransaction& transaction, const VEkasuiEntity& entity);

// The tables whose rows the entity's run gives the road in the road column (EkasuiRoadColumns.h) and deletes by it:
// its targets' (or its own) where the entity has no road column of its own, its kind table's and those of the
// entities whose source ids it shares, in the letter case of their settings.
std::vector<std::string> EkasuiEntityMarkedTables(const VEkasuiEntity& entity);
