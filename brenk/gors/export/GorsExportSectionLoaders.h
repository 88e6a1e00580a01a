#pragma once

// The loaders of the GORS conversion for the sections of a way with a norm, a speed or a test run (the family of
// GorsExportLoaders.h). A row of the way that cannot be taken (a value that does not parse or look up) keeps the
// stored rows of its section, start and end equal: a bad value in the export deletes nothing.

#include "brenk/gors/export/VGorsExportLoader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// kv_uvn.xml into APR_NORMA_LEVEL: ID_NIT "-1" is the thread id 1, "1" is 3, anything else (missing too) is 2.
void LoadNormaLevel(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_nsk.xml into APR_NORMA_WIDTH: the norm id is the ENU_NORMA_WIDTH row of the NORMA value, null when none has it.
void LoadNormaWidth(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_vus.xml into APR_SPEED: VPAS, VGR and VPOR are the passenger, freight and empty-train speeds.
void LoadSpeeds(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);
// kv_pko.xml into APR_TESTRUN of the way itself (the table has no periods), with the machine type 2, 3 or 4 of the
// warning kind named "обкатка 2", "обкатка 3" or "обкатка 4" in kv_predupr_spr.xml (the first row of the code;
// blanks around and letter case aside), none otherwise. A section without a machine type is one without a type in
// the table, never one of another type. The dates are ISO dates (YYYY-MM-DD, a time after them aside).
void LoadTestRuns(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey);

// The rows of the way from the file into the data table under the owner (a period of the owner table, or the way
// itself with ADM_WAY), every column a match column. A row that cannot be taken keeps the stored rows whose place
// (its first placeColumns columns) equals its own. False when the file has no first row.
bool SyncGorsExportPlaces(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                          const std::wstring& path, const std::string& dataTable, const std::string& ownerTable,
                          std::int64_t ownerId, const std::vector<VGorsColumn>& columns, std::size_t placeColumns);
// SyncGorsExportPlaces of the file of the export folder, if it exists, under the way's current period of the data
// table's period table (its name with "_PERIOD").
void LoadGorsExportPlaces(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                          const std::wstring& file, const std::string& dataTable,
                          const std::vector<VGorsColumn>& columns, std::size_t placeColumns);
// Keeps the stored rows at the place of a row that could not be taken: the place columns (the first columns, by
// their names) read from the row; nothing when the place itself does not parse.
void KeepPlaceOfDropped(VGorsTableSync& sync, const VGorsExportRow& row, const std::vector<std::string>& placeNames,
                        const std::vector<VGorsColumn>& columns);
