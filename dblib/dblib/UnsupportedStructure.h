#pragma once

// The refusal of a database file whose on-disk structure the engine does not work with (isc_wrong_ods): a database
// made by another version of Firebird, told in Russian with what to do.

#include <ibase.h>

#include <string>

// Throws, when the vector of a refused attach holds isc_wrong_ods, a VIBException that names the file, the structure
// found and the one the engine works with, and the way over (a backup by that version's gbak, restored by this one's);
// the engine's codes are kept. Returns when the vector holds no such error.
void ThrowIfUnsupportedStructure(const ISC_STATUS* status, const std::string& file);
