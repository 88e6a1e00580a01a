#pragma once

// The packages of a GORS import's checked importers read whole ahead (VPackageReadAhead): the driver starts the
// reading once the package is copied (VPackageSnapshot); an importer's opening step takes its package's reader, read
// whole, instead of reading it itself.

#include "brenk/passport/VBpdPackageReader.h"
#include "brenk/passport/VPackageReadAhead.h"

#include <memory>
#include <stop_token>
#include <string>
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

// Finds the importer's first file in the folder (any letter case) and reads its package to its end, unless the stop is
// asked for meanwhile (VBpdPackageReader).
VGorsCheckedPackage CheckGorsPackage(const std::wstring& folder, const VGorsImporter& importer,
                                     const std::stop_token& stop = std::stop_token());

class VGorsPackageChecks
{
public:
    // Starts reading the packages of the importers of the context's folder; the context's importers take them
    // (context.packages) while these checks live.
    VGorsPackageChecks(VGorsImportContext& context, const std::vector<const VGorsImporter*>& importers);
    // The reading stops, the package that it reads given up.
    ~VGorsPackageChecks();
    VGorsPackageChecks(const VGorsPackageChecks&) = delete;
    VGorsPackageChecks& operator=(const VGorsPackageChecks&) = delete;

    // The importer's package once it is read (what the reading threw is thrown here); read here when it was not
    // started ahead or was taken already.
    VGorsCheckedPackage Take(const VGorsImporter& importer);

private:
    VGorsImportContext& context;
    VPackageReadAhead<const VGorsImporter*, VGorsCheckedPackage> packages;
};
