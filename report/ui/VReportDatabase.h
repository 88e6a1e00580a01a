#pragma once

// The database of the report program's main window: the descriptions ".databases", the connection of the described
// database opened at start (made at a first start), another one chosen through "Подключить БД...", the connection
// closed through "Отключить БД" and at the end, and the window's title, which names the database connected.

#include <functional>
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "dblib/dbfunc/VRegisteredDatabase.h"

class VIBDatabase;
class VProgressInterface;
class wxFileConfig;
class wxFrame;

class VReportDatabase
{
public:
    // Loads what the window shows from the database just connected; the progress may be null.
    using Loader = std::function<void(VProgressInterface* progress)>;

    // Reads the descriptions and takes the service account of them; the settings give the support site that the
    // notice of a Firebird 2.1 server names.
    VReportDatabase(wxFrame& frame, const wxFileConfig& settings, Loader load);
    ~VReportDatabase();
    VReportDatabase(const VReportDatabase&) = delete;
    VReportDatabase& operator=(const VReportDatabase&) = delete;

    // The described database, connected; an error is shown and the window goes on without a database.
    void Open();
    // "Подключить БД...": the database the user chooses, connected and loaded.
    void ChooseAndConnect();
    // "Отключить БД"; an error is shown.
    void DisconnectShowingErrors();
    void Disconnect();

    const boost::shared_ptr<VIBDatabase>& Get() const { return database; }
    // The local folder of the rides of the database connected, which reading its rides takes.
    std::wstring& GetRidesFolder() { return current.ridesFolder; }
    bool IsConnected() const;

private:
    void Connect(const std::wstring& description);
    // The notice of a Firebird 2.1 server, else the check of the database version.
    void CheckFirebirdForUpdate();

    wxFrame& frame;
    const wxFileConfig& settings;
    Loader load;
    std::unique_ptr<wxFileConfig> descriptions;
    boost::shared_ptr<VIBDatabase> database;
    VRegisteredDatabase current;
};
