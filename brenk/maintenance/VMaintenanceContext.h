#pragma once

// What the database commands need of the editor's main window, which fills it from its own members: the
// connection, its shared transaction, the current database description, the database list, the folders, and the
// window's own steps around a connection.

#include "dblib/dbfunc/VRegisteredDatabase.h"

#include <boost/shared_ptr.hpp>

#include <wx/string.h>

#include <functional>
#include <string>

class VIBDatabase;
class wxConfigBase;
struct VIBTransaction;

struct VMaintenanceContext
{
    boost::shared_ptr<VIBDatabase> database;
    // The window's shared transaction, which the table grids use (a repair starts it anew).
    VIBTransaction* transaction = nullptr;
    // The current database description; the creation replaces it, the settings change its limits.
    VRegisteredDatabase* description = nullptr;
    // The database list file ".databases" (the key "Database" and the numbered keys).
    wxConfigBase* databaseList = nullptr;
    // The folder of backups ("Backup_directory" of the settings).
    wxString backupFolder;
    // The maker's site that the Firebird 2.1 notices name ("SupportSite" of the settings).
    std::wstring supportSite;
    // The folder of create.sql and insert.sql (the sql folder beside the program).
    std::string sqlFolder;

    // Asks what to do with unsaved changes (the caption of the question given); false: the user cancelled, and
    // the command does nothing.
    std::function<bool(const std::wstring& caption)> confirmPendingChanges;
    // Connects to the current description, and leaves the database.
    std::function<void()> connectDatabase;
    std::function<void()> disconnectDatabase;
    // Reloads the root grids "Дороги", "Направления" and "Станции" (their detail grids follow).
    std::function<void()> reloadRootGrids;
};
