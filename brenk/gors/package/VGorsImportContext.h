#pragma once

// What a GORS package import works on: the package folder, the editor's connection and its main window's
// transaction, the choices of the import dialog, and the tables that the driver fills between its steps (the
// directions and ways of the database). While an importer runs, it reads the context; it writes only the way
// table (through its audit writer, one importer at a time), the stored rows it kept and the summary.

#include "brenk/passport/VImportSummary.h"
#include "brenk/passport/VSrvReporter.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class VGorsPackageChecks;
class VIBDatabase;
struct VIBTransaction;

// Which directions and ways an import takes.
enum class VGorsImportMode : int
{
    All = 0,
    // Directions of main ways only (direction kind 0).
    MainOnly = 1,
    // Stations and yards only (every kind but 0 and -1).
    StationOnly = 2,
    // The one chosen direction.
    OneDirection = 3,
};

// The kinds of directions as ADM_DIRECTION.enu_dir_type_id holds them.
namespace gors_direction
{
inline constexpr std::int32_t Main = 0;
inline constexpr std::int32_t Station = 1;
inline constexpr std::int32_t Yard = 2;
inline constexpr std::int32_t Other = -1;
}

struct VGorsImportContext
{
    std::wstring folder;
    boost::shared_ptr<VIBDatabase> database;
    // The editor's main window's transaction (may be unstarted).
    std::shared_ptr<VIBTransaction> mainTransaction;

    // The longest time between two looks of the driver at a running importer.
    std::chrono::milliseconds pollWait{100};
    // Insert attempts between two commits of an importer.
    std::uint32_t commitCadence = 10000;

    // "Очищать направления-пути перед импортом": the package's directions and ways replace those in the database.
    bool clearDirectionsAndWays = false;
    // "Очищать данные перед импортом": the rows of a way's current period go before the way's new rows come.
    bool clearData = true;
    VGorsImportMode mode = VGorsImportMode::All;
    std::wstring chosenDirectionCode;
    std::wstring chosenWayCode;
    // The default kilometre length that the driver writes into SRV_OPTIONS.
    std::int32_t kilometreLength = 1000;

    // Filled by the driver from ADM_DIRECTION and ADM_WAY.
    std::map<std::wstring, std::wstring> directionNames;
    std::map<std::wstring, std::int32_t> directionTypes;
    VWayTable ways;
    // The audit rows of the run that the database refused, counted by every audit writer.
    VSrvRefused auditRefused;
    // The packages that the driver reads ahead while its first steps run, while it does (none: each importer reads
    // its own).
    VGorsPackageChecks* packages = nullptr;
    // The number of this import in SRV_REPORT.
    std::int32_t importNumber = 0;
    // The stored rows (of a way, a direction) that the run kept because the database refused every row that was to
    // replace them: a run that kept any is not done. The directions kept keep their ways too.
    std::int32_t keptStored = 0;
    // The refusals of rows with an error (a row refused by a check and reported counts twice), whether or not they
    // kept stored rows: a run with any is not done either.
    std::int32_t refusedRows = 0;
    std::set<std::wstring> keptDirections;
    // Under clearing, the stored ways of the package road ("direction - way" and id) of the directions that the
    // package gives whole but that it no longer gives: they go, with all that refers to them, only after the
    // question after the ways.
    std::vector<std::pair<std::wstring, std::int64_t>> waysNotGiven;
    // The question that names what goes with those ways; true deletes them. None: a box over the driver's parent
    // asks it.
    std::function<bool(const std::wstring& question)> confirmWayRemoval;

    // One line per importer, " • " and the importer's count line.
    void AppendSummary(const std::wstring& line) { summary.Append(line); }
    std::wstring Summary() const { return summary.Text(); }

private:
    VImportSummary summary;
};

// Whether the mode takes a row of a direction of this kind and code.
bool ModeKeeps(const VGorsImportContext& context, std::int32_t directionType, const std::wstring& directionCode);
