#pragma once

// The database of the main window: its description read from the settings file ".databases" (the first-run
// database made when there is none), the connection with the application's account, the offer to update its
// structure and the reminders of its backup and validation. Every failure is shown to the user, never thrown.

#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

class VIBDatabase;
class wxFileConfig;
class wxWindow;

class VAdminDatabase
{
public:
    // The window is the parent of the error boxes and dialogs; closeUsers closes, for good, the windows that hold
    // transactions of the database, before it disconnects.
    VAdminDatabase(wxWindow& parent, std::function<void()> closeUsers);

    // Reads the description that the settings give; the account there unless the program's start has set one.
    void ReadDescription(wxFileConfig& settings);
    // Connects to the described database, offers the update of its structure and settles the road name (in-out:
    // the road really selected on return); nothing without a description.
    void ConnectDescribed(std::wstring& roadName);
    void Connect();
    void CheckStructure();
    void Close();

    const boost::shared_ptr<VIBDatabase>& Get() const { return database; }
    const std::wstring& GetName() const { return name; }
    // The ride-file folder of the database; a reload of the ride lists reads it from the database when the
    // description gives none.
    const std::wstring& GetRidesFolder() const { return ridesFolder; }
    std::wstring& GetRidesFolder() { return ridesFolder; }

private:
    wxWindow& parent;
    std::function<void()> closeUsers;
    boost::shared_ptr<VIBDatabase> database;
    std::wstring name;
    std::wstring server;
    std::wstring path;
    std::wstring ridesFolder;
    // Days.
    int backupInterval = 2147483647;
    int validationInterval = 2147483647;
    bool described = false;
};
