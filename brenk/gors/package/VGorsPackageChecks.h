#pragma once

// The packages of an import's checked importers read whole ahead: the driver starts the reading once the package is
// copied (VPackageSnapshot), and one thread of its own reads each importer's package to its end, in the order of the
// steps, while the driver's first steps run; an importer's opening step takes its package's reader, read whole,
// instead of reading it itself. The copy does not change while the import runs, so that what was read ahead is what
// the importer walks, and nothing of a package is written before it was read to its end.

#include "brenk/passport/VBpdPackageReader.h"

#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct VGorsImportContext;
struct VGorsImporter;

// An importer's package as its opening step finds it: the name of its first file and its reader read whole, or no
// reader when that file is missing.
struct VGorsCheckedPackage
{
    std::wstring firstFile;
    std::unique_ptr<VBpdPackageReader> reader;
};

// Finds the importer's first file in the folder (any letter case) and reads its package to its end.
VGorsCheckedPackage CheckGorsPackage(const std::wstring& folder, const VGorsImporter& importer);

class VGorsPackageChecks
{
public:
    // Starts reading the packages of the importers of the context's folder; the context's importers take them
    // (context.packages) while these checks live.
    VGorsPackageChecks(VGorsImportContext& context, const std::vector<const VGorsImporter*>& importers);
    // Asks the thread to stop after the package it reads and waits for it.
    ~VGorsPackageChecks();
    VGorsPackageChecks(const VGorsPackageChecks&) = delete;
    VGorsPackageChecks& operator=(const VGorsPackageChecks&) = delete;

    // The importer's package once it is read (what the reading threw is thrown here); read here when it was not
    // started ahead or was taken already.
    VGorsCheckedPackage Take(const VGorsImporter& importer);

private:
    VGorsImportContext& context;
    std::map<const VGorsImporter*, std::future<VGorsCheckedPackage>> packages;
    // Declared last: it ends before the packages that it fills go.
    std::jthread reading;
};
