#pragma once

// The handlers of the GORS passport CSV table kinds: each takes one data line of a file of its kind with the file's
// context and registers the deletes, period entries and rows to insert that the line asks for.

#include "brenk/gors/csv/VGorsCsvImport.h"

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

// "Кривые участки пути", "Раздельные пункты" (known, not written), "Установленные по приказу начальника дороги
// скорости движения".
void ImportCsvCurves(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvDividingPoints(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvOrderedSpeeds(VGorsCsvRun& run, const VCsvLine& line);

// "Стрелочные переводы", "Уравнительные приборы".
void ImportCsvSwitches(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvEqualizingDevices(VGorsCsvRun& run, const VCsvLine& line);

// "Участки пути с железобетонными шпалами", "Содержание прямых участков пути по шаблону", "Прямые участки пути с
// "возвышенной" нитью", "Прямые участки пути с левой рихтовочной нитью".
void ImportCsvCrossties(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvGaugeNorms(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvRaisedRails(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvLeftAlignments(VGorsCsvRun& run, const VCsvLine& line);

// "Контрольные участки", "Изостыки".
void ImportCsvCheckSections(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvInsulatedJoints(VGorsCsvRun& run, const VCsvLine& line);

// "Виды ремонта", "Стыковые скрепления", "Категория пути".
void ImportCsvRepairs(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvJointFastenings(VGorsCsvRun& run, const VCsvLine& line);
void ImportCsvWayCategories(VGorsCsvRun& run, const VCsvLine& line);
