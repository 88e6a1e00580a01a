#pragma once

// The steps by which the main window comes from the description of its database to a connection it can work with:
// the application account, the embedded database of a first start, the connection with its warning about an
// obsolete server, the structure update offer with the backup and validation reminders, and the road filter.

#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "uilib/database/VEditBaseDialog.h"

class VIBDatabase;
class wxConfigBase;
class wxWindow;

// The application account: VELTA with the password of the key "ApplicationPassword" of the database descriptions
// (".databases"), or "TUVX7", the password the database editor gives the account on a server it prepares, when the
// key is absent. The default is never written into the file.
VApplicationDbAccount ReadApplicationAccount(const wxConfigBase& descriptions);

// The embedded database of a computer where the suite has none yet: "Локальная база данных", no server, the file
// "vornek3.fdb" in the data folder "data" of the working folder, which is also its ride-file folder; no backup or
// validation reminder, for both run through a server's service manager.
VRegisteredDatabase FirstRunDatabase();
// The description text of the key "Database". When there is none (the file absent or naming no database) the
// first-run database is made (unless its file is there from an earlier start) and registered under "Database"
// first, built from create.sql and insert.sql of the sql folder. A failed creation registers nothing and goes on
// as its error.
std::wstring ReadOrCreateDatabaseDescription(wxConfigBase& descriptions, const VApplicationDbAccount& account,
                                             const std::string& sqlFolder);

// Connects the database of the description with the account: a Firebird 2.1 server gets its warning box first; a
// description without a server is opened through the embedded engine, no server asked. Errors of the connection
// layer go on.
void ConnectDescribedDatabase(wxWindow* parent, VIBDatabase& database, const VRegisteredDatabase& description,
                              const VApplicationDbAccount& account);

// On a connected database: the update offer for an older structure, then the backup and the validation reminders
// of the description's intervals. close and connect end and remake the caller's connection around the update
// dialog and the validation; their errors go on, as does a validation refused, after the connection is remade.
void OfferUpdateAndMaintenance(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                               const VRegisteredDatabase& description, const std::function<void()>& close,
                               const std::function<void()>& connect);

// Leaves the road name when ADM_ROAD holds a road of that name (asked with the name as a bound parameter), else
// makes it VDirectionTree::AllRoads ("Все дороги"). In a transaction of its own, rolled back on an error, which
// goes on.
void SettleRoadName(VIBDatabase& database, std::wstring& roadName);
// The names of ADM_ROAD in the order of the answer, in a transaction of its own.
std::vector<std::wstring> ReadRoadNames(VIBDatabase& database);
