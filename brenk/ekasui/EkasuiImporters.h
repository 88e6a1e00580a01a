#pragma once

// The EKASUI importers as the driver runs them: one record per importer, in the order of the run, each on a line
// (slot) of the import dialog's entity list. An importer plugs into the import by adding its record to
// EkasuiImporters(). RunEkasuiImporter is the body of every importer's worker thread: the start handshake with the
// driver (the running flag, then the wait for the go or the stop), then the importer's work under the guard that
// every worker needs (whatever escapes is logged, written as an audit row -32765 in a transaction of its own, its
// transaction rolled back, the summary told), and the running flag cleared on every way out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

class VEkasuiImportContext;
struct VIBTransaction;

// The 27 lines of the import dialog's entity list, by slot.
const std::vector<std::wstring>& EkasuiEntityTitles();

struct VEkasuiImporter
{
    // The line of the entity list that runs it.
    std::size_t slot = 0;
    // The function name of the start line (">>>ImportBoltslot()").
    std::wstring name;
    // The entity of its audit rows ("nakl"), the one that its row of an importer broken off carries too.
    std::wstring entity;
    // Line 0 of the progress window before the thread starts.
    std::wstring preparing;
    // The start of the progress text while it runs, by park phase (the last one for any phase beyond); a single
    // entry for every importer but the park import.
    std::vector<std::wstring> progress;
    // The progress text is the prefix alone, without the percentage.
    bool fixedProgressText = false;
    // The work: on the worker thread, after the handshake, in the transaction started for it, which the importer
    // commits (or commits retaining and goes on) itself; a transaction still open when it returns is rolled back.
    std::function<void(VEkasuiImportContext&, VIBTransaction&)> run;
};

// The importers of the import, in the order in which they run.
const std::vector<VEkasuiImporter>& EkasuiImporters();

// The worker thread's body (its stop token from the std::jthread that the driver joins); never throws.
void RunEkasuiImporter(std::stop_token stop, VEkasuiImportContext& context, const VEkasuiImporter& importer) noexcept;
