#pragma once

// The database of every section of a route that the control source gave: the one the packet names by its
// identifier, else the one chosen in the settings, else section by section the first registered database that
// holds the section's direction-way over its kilometres; then the direction names of the sections. Every check
// opens a short-lived connection of its own as the application user of the ride's settings. Runs on the GUI thread.

#include "dblib/dbfunc/VRegisteredDatabase.h"

#include <string>
#include <vector>

class VIBDatabase;
class VKespConfig;
class VProgressInterface;
struct VKespRideDescr;
struct VRideSection;

// The databases "Database1", "Database2"... of the file, up to the first number that is missing. A malformed
// description throws "Ошибка разбора строки: ...".
std::vector<VRegisteredDatabase> ReadRegisteredDatabases(const std::wstring& databasesFile);

// The identifier is empty (none given), "default" (the current database) or the identifier of one database; the
// registered databases are those of the file. Everything found goes into the sections and the log; an attach
// that fails is the connection's exception and ends the choice.
void ChooseRouteDatabases(VKespRideDescr& description, const std::wstring& databaseId,
                          const std::wstring& databasesFile, VProgressInterface& progress);

// Whether the database opens and carries exactly the identifier; "Не удалось открыть базу ..." when it does not open.
bool DatabaseMatchesId(const VRegisteredDatabase& database, const std::wstring& databaseId,
                       const VKespConfig& settings);
// Whether the database opens and holds the section's direction-way.
bool DatabaseHasDirectionWay(const VRegisteredDatabase& database, const VRideSection& section,
                             const VKespConfig& settings);
// Whether the open connection holds a way of the section's direction code and way number whose range contains both
// whole kilometres of the section's way range; errors are logged and give false.
bool HasDirectionWay(VIBDatabase& connection, const VRideSection& section);
