#pragma once

// The EKASUI importers as the driver runs them: one record per importer, in the order of the run, each on a line
// (slot) of the import dialog's entity list. An importer plugs into the import by adding its record to
// EkasuiImporters(). RunEkasuiImporter is the body of every importer's worker thread: the start handshake with the
// driver (the running flag, then the wait for the go or the stop), then the importer's work, publishing its counts
// on the step's counter that the context hands over meanwhile, under the guard that
// every worker needs (whatever escapes is logged, written as an audit row -32765 in a transaction of its own, its
// transaction rolled back, the summary told), and the running flag cleared and the counter's work ended on every way
// out.

#include "brenk/ekasui/VEkasuiImporter.h"

#include <stop_token>
#include <string>
#include <vector>

class VEkasuiImportContext;
class VImportCounter;

// The 27 lines of the import dialog's entity list, by slot.
const std::vector<std::wstring>& EkasuiEntityTitles();

// The importers of the import, in the order in which they run.
const std::vector<VEkasuiImporter>& EkasuiImporters();

// The worker thread's body (its stop token from the std::jthread that the driver joins); never throws.
void RunEkasuiImporter(std::stop_token stop, VEkasuiImportContext& context, VImportCounter& progress,
                       const VEkasuiImporter& importer) noexcept;
