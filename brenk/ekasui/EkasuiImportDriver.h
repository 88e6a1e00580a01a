#pragma once

// The run of an EKASUI package import after the dialog: the package checks, the default kilometre length, then the
// checked slots of the entity list in their order, each importer on a worker thread of its own that the driver
// starts with a handshake, follows on the progress window and joins before the next one starts; between the
// slots the index statistics after the kilometres and the absolute starts after the administrative structure;
// at the end the summary box, its audit rows and the version stamp of the package.

#include "brenk/ekasui/EkasuiImporters.h"

#include <functional>
#include <vector>

class VEkasuiImportContext;
class wxWindow;

// Runs the importers of the checked slots (by line of the entity list). When the main window's transaction holds
// unsaved changes, confirmPendingChanges is asked first (the import commits that transaction): false leaves the
// import before anything is written. False when the import did not get past that question. Database errors of
// the driver's own statements go on to the caller.
bool RunEkasuiImport(wxWindow* parent, VEkasuiImportContext& context, const std::vector<bool>& checked,
                     const std::vector<VEkasuiImporter>& importers,
                     const std::function<bool()>& confirmPendingChanges);
