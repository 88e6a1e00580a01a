#pragma once

// The run of a GORS package import after the dialog: it numbers the import (downward from -1, below every GORS
// number of SRV_REPORT), writes the mode line and the default kilometre length, then runs the checked importers in their
// order on the import engine (VImportRun), each on a worker thread of its own that is joined before the next one
// starts, while it shows their progress; the ways, the kilometres and the administrative structure are each followed
// by the driver's work after them, whether they ran or not. An importer that ends early or breaks off by an error
// puts its reason into the summary, and the run goes on with the next one. At the end the summary is shown and
// written as an audit row, in a transaction of its own over the connection made again when the run lost its own; a
// refusal of the database there, or of the main window's commit after it, is told in a box (BeginTheSummary,
// AfterTheSummary), never escapes.

#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VGorsImportRun.h"

#include <functional>
#include <vector>

class wxWindow;

// The importers in the order in which they run; the import dialog lists their titles in this order.
const std::vector<const VGorsImporter*>& GorsImporters();

// Runs the importers whose entries are checked (by their index in GorsImporters) on the thread of the user
// interface. When the main window's transaction holds unsaved changes, confirmPendingChanges is asked first (the
// import commits that transaction at its end, so that the main window sees the new data): false leaves the import
// before anything is written. The importers read a copy of the package taken then (VPackageSnapshot). With
// "Очищать направления-пути перед импортом" every package of the copy is first read to its end: a file that is
// not whole, or a missing UP or WAY package, leaves the import before anything is cleared. False when the import
// did not run (the reason shown over the parent). Database errors of the driver's own statements before the first
// step (a connection lost among them) go on to the caller, with nothing of the run stored.
bool RunGorsImport(wxWindow* parent, VGorsImportContext& context, const std::vector<bool>& checked,
                   const std::function<bool()>& confirmPendingChanges);

// The context's direction and way tables from ADM_DIRECTION and ADM_WAY, in a transaction of its own: entries are
// only added, so a way that an audit writer entered earlier keeps its id.
void ReadGorsTables(VGorsImportContext& context);
