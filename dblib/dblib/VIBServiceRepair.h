#pragma once

// Repairing a damaged database through the service manager of this computer (the local server "127.0.0.1", or the
// embedded engine's own for the empty server): the database is shut down, backed up as it is into a safety copy,
// mended, backed up into a temporary file and restored from it into a new database file. Paths are narrow texts;
// the damaged and the restored database are paths on the server's machine, the safety copy and the temporary file
// files of this computer, which the server streams through the client.

#include "baselib/progress/VProgressInterface.h"
#include "dblib/dblib/VIBService.h"

#include <string>

// The safety copy of the damaged database, backed up before it is mended: "<name>.до исправления.fbk" in the folder
// of the temporary file, or with " 2", " 3" ... after the name when that file exists.
std::string RepairCopyPath(const std::string& damagedPath, const std::string& temporaryPath);

// Repairs on an attached service manager under a progress window "Исправление БД" and gives the path of the safety
// copy (a backup) of the damaged database made before it was mended; a damaged database that cannot be backed up is
// not mended. The damaged database is brought online again and the temporary
// file removed however the repair ends; errors are std::runtime_error with the server's text (a first restore that
// fails is retried once table by table, into a new file again: a database at the repaired path is never replaced). The attachment stays open for the caller.
std::string ServiceRepairDatabase(VIBService& service, const std::string& damagedPath, const std::string& temporaryPath,
                                  const std::string& repairedPath, const VProgressFactory& createProgress);

// The editor's repair: attaches to the server (LocalServiceServer) as the administrator (GetServiceAdminAccount),
// repairs and detaches on every path.
std::string RepairDatabase(const std::string& server, const std::string& damagedPath, const std::string& temporaryPath,
                           const std::string& repairedPath, const VProgressFactory& createProgress);
