#pragma once

// The tests of ways that another program holds or takes while a GORS package's run takes them, on the server and in a
// file of the embedded engine: the run on a thread of its own, stepped through by hooks at rows of the package, and
// the editor a second connection.

#include "brenk/gors/package/tests/GorsPeriodKeysFixture.h"

#include "baselib/log/tests/VLogCapture.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "brenk/testkit/PassportTestData.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class GorsHeldWays : public GorsPeriodKeys
{
protected:
    void ExpectsTheRowHeldBackRefusedWithoutAWait();
    // Way 2 (12 of direction "100") beside way 1, each with a period of the rail braces current since 2000 whose id
    // is the way's, and the run's commit cadence.
    void TwoWaysOfCurrentBracePeriods(int commitCadence);
    // The same in the period table given.
    void TwoWaysOfCurrentPeriods(const std::string& periodTable, int commitCadence);
    // Over the current database, the editor's unsaved edit holding way 11's record of changes (a rails brace period of
    // the way's, saved before) in unsaved, and the import's transaction begun: the editor's connection.
    boost::shared_ptr<VIBDatabase> HoldWayElevensRecordInTheEditor(VIBTransaction& unsaved, VIBTransaction& import);
    struct VEditorRun
    {
        bool ended = false;
        bool held = false;
    };
    // The importer's run on a thread of its own while the editor's edit takes the ways of the ids as the run steps to
    // that row (RowHook), each of the attempts waiting at most the seconds given for the step's commit that lets the
    // ways go (one begun before it landed meets the commit's rows and begins again): whether the run ended within a
    // minute and whether the editor took the ways, which it lets go after.
    VEditorRun RunWhileTheEditorTakes(const VGorsImporter& importer, const std::vector<std::string>& wayIds,
                                      const wchar_t* rowWay, const wchar_t* rowKm, int wait, int attempts);
    // As RunWhileTheEditorTakes, the editor trying its edit beside the run from that row on, again and again without
    // a wait, until it holds the way: it takes the way at the first moment that the run leaves it free. atRow, when
    // given, is done on the run's thread at that row before the editor begins.
    VEditorRun RunWhileTheEditorLiesInWait(const VGorsImporter& importer, const std::string& wayId,
                                           const wchar_t* rowWay, const wchar_t* rowKm,
                                           const std::function<void()>& atRow = {});

    // What is done on the run's thread as the run steps to a row of the package (way number, kilometre: the row's
    // start, or its kilometre in a package of points).
    struct VHookAt
    {
        const wchar_t* way;
        const wchar_t* km;
        std::function<void()> act;
    };
    // The importer's run on a thread of its own, each hook's act done on the run's thread as it steps to the hook's
    // row: whether it ended within a minute; stop ends what the test does beside the run (and checks what it holds
    // while the run is over or given up) before the run is waited for to its end.
    bool RunWithTheHooks(const VGorsImporter& importer, std::vector<VHookAt> hooks, const std::function<void()>& stop);
    // The importer's run (RunWithTheHooks, its counts with the hooks) while another run takes way 2 (id 12) and commits
    // there just before the row of the way and kilometre: whether that commit went through, none where the run never
    // reached the row; whether the run ended within its bound.
    bool RunWithACommitOnWay2(VGorsImporter importer, const wchar_t* way, const wchar_t* km,
                              std::optional<bool>& committed);
    // The importer's run (RunWithTheHooks) while another run takes way 2 (id 12) and commits there just before that
    // way's row of kilometre 2: the commit finds the way taken, the ways' rows (as the query gives them, way by way)
    // are those expected, and neither way 1 nor way 2 is told busy.
    void ExpectWay2TakenBeforeItsRow(VGorsImporter importer, const std::string& rowsOfWays,
                                     const std::vector<std::string>& expected);

private:
    // RunWithTheHooks with one hook.
    bool RunWithTheHook(const VGorsImporter& importer, const wchar_t* rowWay, const wchar_t* rowKm,
                        std::function<void()> act, const std::function<void()>& stop);
};

// Rails brace rows of direction 100, a kilometre each, in the order given: (way number, kilometre).
std::vector<VGorsRow> BracesOfWays(std::initializer_list<std::pair<const char*, int>> kilometres);

// What the test does on the run's own thread as the run steps to a row of the package: the importer's count of its
// rows, which the package's check calls first for every row, the walk next.
struct VRowHook
{
    std::wstring way;
    std::wstring km;
    std::function<void()> act;
    std::atomic<int> seen = 0;
};
// The hooks of the run under way.
extern std::vector<std::unique_ptr<VRowHook>> rowHooks;

// The count of the package's rows that runs the hooks: the importer's count, which the package's check calls first for
// every row, the walk next.
bool CountsWithHooks(const VBpdPackageReader& row);

// The lines of the log at the level that name the way of direction 100.
std::vector<std::string> ToldOfWay(const VLogCapture& log, int level, const std::string& way);
// The error lines of the log that tell the way of direction 100 held by another program.
std::vector<std::string> ToldBusy(const VLogCapture& log, const std::string& way);
