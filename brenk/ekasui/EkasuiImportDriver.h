#pragma once

// The run of an EKASUI package import after the dialog: the database brought to what the importers need
// (EkasuiImportStructure.h), the package checks, the default kilometre length, then the checked slots of the entity
// list in their order on the import engine (VImportRun), each importer on a worker thread of its own that starts with a
// handshake, is followed on the progress window and is joined before the next one starts; after the kilometres' slot
// the index statistics, after the administrative structure's the absolute starts (a refusal of either shown, the run
// going on); at the end the summary box, its audit rows and the version stamp of the package. The checks and every
// importer read a copy of the package (folder or unpacked ZIP) taken before the checks (VPackageSnapshot).

#include "brenk/ekasui/EkasuiImporters.h"

#include <functional>
#include <vector>

class VEkasuiImportContext;
class wxWindow;

// Runs the importers of the checked slots (by line of the entity list). When the main window's transaction holds
// unsaved changes, confirmPendingChanges is asked first (the import commits that transaction): false leaves the
// import before anything is written. False when the import did not get past that question. Database errors of
// the driver's own statements before the importers run go on to the caller, and so does a package that cannot be
// copied (VSimpleException); once they have run, and when the checks refused the package, a refusal of the database
// (a full disk) is told in a box, with the summary when it keeps the summary from being stored.
bool RunEkasuiImport(wxWindow* parent, VEkasuiImportContext& context, const std::vector<bool>& checked,
                     const std::vector<VEkasuiImporter>& importers,
                     const std::function<bool()>& confirmPendingChanges);
