#pragma once

// The maintenance of the local database through the Firebird service manager: a backup into a file chosen by
// the user, a validation, and the record of the validation date. Backup and validation work only on a database
// of this computer (served by its server, or opened by path alone through the embedded engine) and throw
// std::runtime_error for any other.

#include <boost/shared_ptr.hpp>

#include <wx/datetime.h>
#include <wx/string.h>

#include <string>

class VIBDatabase;
class wxWindow;

enum class VValidationMode
{
    // The database is shut down for the validation and brought online afterwards.
    Offline,
    // Connections stay open while the database is validated.
    Online,
};

// True when the backup file was written, whether or not its record in the database succeeded (a failed record
// is shown apart, naming the file); false when the user cancelled or the backup failed (shown).
bool BackupDatabase(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const wxString& folder);
// True when the validation found no error; false when it found errors or did not run (shown).
bool ValidateDatabase(const boost::shared_ptr<VIBDatabase>& database, VValidationMode mode);
// Stamps today as the date of the last validation (databases above version 768); errors are shown.
void RecordValidationDate(const boost::shared_ptr<VIBDatabase>& database);

// The server address of the connection with "localhost" replaced by the local server address.
std::string ResolveLocalhostAddress(const VIBDatabase& database);
// Whether an address names this computer: "localhost", "127.0.0.1" or "::1", with or without a "/port".
bool IsLocalBackupAddress(const std::string& address);
// The validation attaches the service manager at 127.0.0.1 (the default port): only that address qualifies.
bool IsLocalValidationAddress(const std::string& address);
// "<database file name>[<version>_<yyyy-mm-dd>].fbk".
wxString ProposedBackupName(const std::string& databasePath, int version, const wxDateTime& day);
