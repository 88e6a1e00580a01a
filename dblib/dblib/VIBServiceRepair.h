#pragma once

// Repairing a damaged database through the service manager of the local server "127.0.0.1": the database is shut
// down, copied, mended, backed up into a temporary file and restored from it into a new database file. Paths are
// narrow texts, paths on the server's machine.

#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBService.h"

#include <string>

// Where the damaged database is copied before it is mended: "<name>.до исправления<extension>" beside it, or with
// " 2", " 3" ... after the name when that file exists.
std::string RepairCopyPath(const std::string& damagedPath);

// Repairs on an attached service manager under a progress window "Исправление БД" and gives the path of the copy
// of the damaged database made before it was mended. The damaged database is brought online again and the temporary
// file removed however the repair ends; errors are std::runtime_error with the server's text (a first restore that
// fails is retried once table by table, replacing what it left). The attachment stays open for the caller.
std::string ServiceRepairDatabase(VIBService& service, const std::string& damagedPath, const std::string& temporaryPath,
                                  const std::string& repairedPath, const VProgressFactory& createProgress);

// The editor's repair: attaches to the local server as the administrator (GetServiceAdminAccount), repairs and
// detaches on every path.
std::string RepairDatabase(const std::string& damagedPath, const std::string& temporaryPath,
                           const std::string& repairedPath, const VProgressFactory& createProgress);
