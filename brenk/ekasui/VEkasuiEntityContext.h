#pragma once

// What every EKASUI importer works on, as the driver hands it over: the unpacked package folder, the connection,
// the choices of the import dialog, the direction kinds and the way table of the run, and what an importer
// reports while it runs (its counts on the step's counter, which the run owns and hands over, and the summary). The
// import context of the driver (VEkasuiImportContext.h) is this context with the driver's own members; the entity
// importer frame needs no more than this. The plain members are written before an importer starts; while it
// runs, it alone writes the way table (one importer at a time).

#include "brenk/passport/VEkasuiKeptRows.h"
#include "brenk/passport/VImportCounter.h"
#include "brenk/passport/VImportSummary.h"
#include "brenk/passport/VPackageReadAhead.h"
#include "brenk/passport/VSrvReporter.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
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

class VIBDatabase;
struct VIBTransaction;

// Which rows an import takes, by their direction (the lines of the dialog's direction filter).
enum class VEkasuiFilter : int
{
    All = 0,
    // Main ways only (direction kind 0).
    MainOnly = 1,
    // Stations and parks only (direction kind above 0).
    StationOnly = 2,
    // The one chosen direction and way.
    OneWay = 3,
};

// The ADM_WAY id of a direction and way code in the importer's transaction, creating the way where the driver
// can; none when the way cannot be had (the resolver logs why).
using VEkasuiWayResolver =
    std::function<std::optional<std::int32_t>(VIBTransaction&, const std::wstring&, const std::wstring&)>;

// Whether a direction filter takes a direction and way: every one, the chosen one, or by the kind of the direction
// (main ways: kind 0, stations and parks: a kind above 0); none when the filter asks for the kind of a direction
// that the kinds lack.
std::optional<bool> EkasuiFilterTakes(VEkasuiFilter filter, const std::wstring& chosenDirection,
                                      const std::wstring& chosenWay, const std::map<std::wstring, std::int16_t>& kinds,
                                      const std::wstring& direction, const std::wstring& way);

// The number (from 1) of a way's last row that writes, of each value of the filter attribute (none where the row has
// none): a row of an update that deletes (ISDELETE "1") is left out, and so is a row whose value no target of the run
// takes, which the run skips.
using VEkasuiLastRows = std::map<std::optional<std::wstring>, std::uint32_t>;

// An entity file read to its end: its rows from the first one, the parser's message of a file that breaks off, and
// the ways that its rows name (direction and way codes), each once, in the order of their first rows, and each way's
// last rows that write; and, for a file that several importers of the run walk, its rows kept for them and how many of
// them are still to take the rows (each takes them instead of parsing the file again; the last one's take frees them
// once its run ends).
struct VEkasuiWholeFile
{
    std::uint32_t rows = 0;
    std::wstring error;
    std::vector<std::pair<std::wstring, std::wstring>> ways;
    std::map<std::pair<std::wstring, std::wstring>, VEkasuiLastRows> lastRows;
    std::shared_ptr<const VEkasuiKeptRows> kept;
    std::size_t keptFor = 0;
};

// An entity file by its name ("NAKL.xml", any letter case in the folder), its root, the name of its rows, the
// attribute of a row's way and the filter attribute of a row's target.
using VEkasuiFileKey = std::tuple<std::wstring, std::wstring, std::wstring, std::wstring, std::wstring>;
using VEkasuiFileReadAhead = VPackageReadAhead<VEkasuiFileKey, VEkasuiWholeFile>;

// The largest entity file on disk whose rows a run keeps for the importers that walk it, and the most that the rows
// kept take (UTF-8 values, 8 bytes a field); a larger file, or one whose rows take more, is read by each importer.
// The read's growing buffers may hold up to three times this for a moment: a workstation's memory bears that
// beside the programs it runs.
inline constexpr std::uintmax_t EkasuiKeptFileBound = std::uintmax_t{64} << 20;

class VEkasuiEntityContext
{
public:
    std::wstring folder;
    boost::shared_ptr<VIBDatabase> database;
    // "XML-UPDATE" (true) or "XML-FULL": stored in every audit row; the package's own rows tell each importer
    // which kind it reads.
    bool updateMode = false;
    // "Игнорировать даты при обновлении": update packages take every row whatever its change date.
    bool ignoreDates = false;
    std::int32_t importNumber = 0;
    VEkasuiFilter filter = VEkasuiFilter::All;
    std::wstring filterDirection;
    std::wstring filterWay;
    // ADM_DIRECTION.code to enu_dir_type_id, from the database and the package's UP.xml.
    std::map<std::wstring, std::int16_t> directionTypes;
    // The way cache of the run, shared with every audit writer.
    VWayTable ways;
    // The audit rows of the run that the database refused, counted by every audit writer.
    VSrvRefused auditRefused;
    // Set by the driver to its way resolution that creates missing directions and ways; unset, a way must be in
    // the database already.
    VEkasuiWayResolver resolveWay;
    // Set by the driver to its work at the end of an entity importer's rows, in the importer's transaction just before
    // the commit that ends them, which keeps what the work did (the index statistics of the tables that the step
    // changed by much, for the next step's plans); it never throws. Unset, the commit follows the rows.
    std::function<void(VIBTransaction&)> beforeLastCommit;
    // Set with it to the driver's work once that commit holds (a failed commit skips it); it never throws.
    std::function<void()> afterLastCommit;
    // Insert attempts between two commits that keep the transaction open.
    std::uint32_t commitInterval = 10000;
    // The package's files read whole, by the file as it was then (its path, size and time of change) and the filter
    // attribute of its rows' targets: the importers that read one file (the bolt slots and the long rails of
    // NAKL.xml) count its rows, gather its ways and parse its rows once.
    std::map<std::tuple<std::wstring, std::uintmax_t, std::int64_t, std::wstring>, VEkasuiWholeFile> wholeFileRows;
    // The entity files of the run that the driver reads to their ends while the run goes on, while it does (none:
    // each importer reads its own).
    VEkasuiFileReadAhead* readAhead = nullptr;
    // The tables (upper case) known in this run to have the road column of the road that stored each row.
    std::set<std::string> roadColumnTables;

    // The importer's side: the counter of its step (the park importer's phases 1..4 each with a total of its own).
    VImportCounter& Progress() const { return *progress; }
    // The importer's side, at each row: the program asked to end ends the importer's work there (StopImportIfAsked).
    void StopIfAsked() const;
    // " • " + line + a line break.
    void AppendSummary(const std::wstring& line);
    // Whether the dialog's filter takes the row's direction and way; a direction of unknown kind is not taken, and
    // the warning "Не удалось определить тип направления ..." goes to the log and to the reporter.
    bool TakesDirection(const std::wstring& direction, const std::wstring& way, VSrvReporter& reporter) const;
    // The same without the warning: none for a direction of unknown kind.
    std::optional<bool> Takes(const std::wstring& direction, const std::wstring& way) const;
    // "     • " + line + a line break: a line beneath the one before it.
    void AppendSummaryDetail(const std::wstring& line);
    // The ADM_ROAD id of the road code (FindEkasuiRoad), as the run last asked the database: the checks of the
    // package, the file that an importer opened and the versions it stores name the same road. A code that no road
    // has is asked again each time. Errors of the database go on.
    std::optional<std::int64_t> Road(VIBTransaction& transaction, const std::wstring& code);
    // The same, asked of the database again as an importer opens its file: a road that another program deleted
    // since refuses the file, never sends its rows to a road that is gone.
    std::optional<std::int64_t> RoadOfFile(VIBTransaction& transaction, const std::wstring& code);

    // The driver's side: the counter handed over for the work of one importer, none after it.
    void UseProgress(VImportCounter* counter) { progress = counter; }
    // The driver's side: the stop of the thread that runs the importer, none after it.
    void UseStop(std::stop_token token) { stop = std::move(token); }
    std::wstring Summary() const;

private:
    VImportCounter* progress = nullptr;
    std::stop_token stop;
    VImportSummary summary;
    std::map<std::wstring, std::int64_t> roads;
};
