#pragma once

// The handlers of the GORS passport CSV table kinds: each takes one data line of a file of its kind with the file's
// context and registers the deletes, period entries and rows to insert that the line asks for.

#include "brenk/gors/VGorsCsvImport.h"

#include <vector>

using VGorsCsvHandler = void (*)(VGorsCsvRun& run, const VCsvLine& line);

struct VGorsCsvKind
{
    int key;
    // As it stands in the first cell of the file.
    const wchar_t* title;
    VGorsCsvHandler handler;
};

// The kinds by key; the kilometre kinds come first, as they fill the km grids that the later kinds place objects
// by.
const std::vector<VGorsCsvKind>& GorsCsvKinds();

// "Нестандартные километры", "Несуществующие километры", "Мосты и тоннели".
void ImportCsvNonStandardKm(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvMissingKm(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvStructures(VGorsCsvRun& run, const VCsvLine& line);
