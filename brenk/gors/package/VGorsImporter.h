#pragma once

// The record of one GORS importer, as the driver runs it and the import dialog lists it.

#include <string>

class VBpdPackageReader;
class VGorsImportRun;

// One importer: its names and its own steps.
struct VGorsImporter
{
    // The name of the program log's start line (">>>GORS_ImportDir()").
    std::wstring function;
    // The entity: the audit rows' entity and, in capitals with ".00.xml", the package's first file.
    std::wstring entity;
    // The entry of the import dialog's list ("Направления").
    std::wstring title;
    // The driver's messages while it prepares and follows the importer.
    std::wstring preparing;
    std::wstring running;
    // After the opening steps: walks the rows and ends with Finish.
    void (*rows)(VGorsImportRun& run) = nullptr;
    // The rows that the total counts, when an importer takes only some rows of its package; all when none.
    bool (*counts)(const VBpdPackageReader& row) = nullptr;
    // The audit rows' entity when it is not the package's (two importers of one package, a package named apart
    // from its entity: "podr" for "adm", "issoext" for "isso").
    const wchar_t* auditEntity = nullptr;
    // Of the rows counted, those whose values the importer's own checks take, as far as the row alone tells (a
    // text's length for its column aside); all when none. The package's check notes the others apart, so that a
    // commit step, whose extent the run plans ahead, counts no insert of theirs.
    bool (*tries)(const VBpdPackageReader& row) = nullptr;
};
