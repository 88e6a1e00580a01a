#pragma once

// The editor's connection to the current database and the one shared transaction that every table grid and query
// of the editor runs in. Nothing done in the shared transaction is committed but by SaveChanges or by the user's
// answer to the question that comes before the editor leaves the database (ConfirmPendingChanges).

#include <functional>
#include <memory>

#include <boost/shared_ptr.hpp>

#include <wx/string.h>

#include "dblib/dbfunc/VRegisteredDatabase.h"

class VIBDatabase;
class wxConfigBase;
class wxWindow;
struct VIBTransaction;

class VBrenkSession
{
public:
    static constexpr const wchar_t* DisconnectCaption = L"Отключение БД";

    // parent owns the boxes; hideCellEditors closes the grids' editors so that what they hold reaches the
    // transaction before it ends; settings (the editor's ".brenk") name the support site of the Firebird 2.1
    // notices.
    VBrenkSession(wxWindow& parent, std::function<void()> hideCellEditors, const wxConfigBase& settings);
    ~VBrenkSession();
    VBrenkSession(const VBrenkSession&) = delete;
    VBrenkSession& operator=(const VBrenkSession&) = delete;

    const boost::shared_ptr<VIBDatabase>& GetDatabase() const { return database; }
    const std::shared_ptr<VIBTransaction>& GetTransaction() const { return transaction; }
    VRegisteredDatabase& GetCurrentDatabase() { return currentDatabase; }
    void SetCurrentDatabase(const VRegisteredDatabase& description) { currentDatabase = description; }

    // The shared transaction holds work not yet committed or rolled back.
    bool HasPendingChanges() const;
    // Asks what becomes of unsaved changes of the shared transaction before the editor leaves the database: Yes
    // commits, No rolls back, Cancel keeps everything. True when the caller may go on; without changes nothing
    // is asked.
    bool ConfirmPendingChanges(const wxString& caption);
    // Ends the shared transaction with a commit (the cell editors closed first) or a rollback; errors go on.
    void SaveChanges();
    void DiscardChanges();

    // Connects the current database as the application user; errors go on to the caller.
    void Connect();
    // Ends the shared transaction and disconnects. Unsaved changes are never committed unasked: with changes the
    // question of ConfirmPendingChanges comes first. A connection that the server ended or the network lost is given
    // up, and changes it held are told lost. False when the user kept them (Cancel) or the disconnect failed; errors
    // are shown and go no further.
    bool Disconnect();
    // The structure update offer, the backup and the validation reminders of a database just connected; errors of
    // the operations they run go on to the caller.
    void CheckConnected();
    // Disconnects, connects the current database as the server administrator and runs the work, then connects it
    // again as the application user, on every way out: a failure never leaves the editor attached as the
    // administrator. The work's or the reconnection's error goes on after that.
    void RunAsAdministrator(const std::function<void(VIBDatabase&)>& work);

private:
    // Disconnect of a connection that no longer responds.
    bool GiveUpLostConnection();

    wxWindow& parent;
    std::function<void()> hideCellEditors;
    const wxConfigBase& settings;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    VRegisteredDatabase currentDatabase;
};
