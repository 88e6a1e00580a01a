#pragma once

// The steps by which the main window comes from the description of its database to a connection it can work with
// (the description itself and the first-run database in uilib/database/FirstRunDatabase.h): the connection with its
// warning about an obsolete server, the structure update offer with the backup and validation reminders, and the
// road filter.

#include <functional>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/VEditBaseDialog.h"

class VIBDatabase;
class wxConfigBase;
class wxWindow;

// Connects the database of the description with the account: a Firebird 2.1 server gets its warning box first,
// ending with the support site; a description without a server is opened through the embedded engine, no server
// asked. Errors of the connection layer go on.
void ConnectDescribedDatabase(wxWindow* parent, VIBDatabase& database, const VRegisteredDatabase& description,
                              const VApplicationDbAccount& account, const std::wstring& supportSite = SupportSite);

// On a connected database: the update offer for an older structure (on a Firebird 2.1 server the notice that
// refuses it, ending with the support site), then the backup and the validation reminders of the description's
// intervals. close and connect end and remake the caller's connection around the update dialog and the
// validation; their errors go on, as does a validation refused, after the connection is remade.
void OfferUpdateAndMaintenance(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                               const VRegisteredDatabase& description, const std::function<void()>& close,
                               const std::function<void()>& connect, const std::wstring& supportSite = SupportSite);

// Leaves the road name when ADM_ROAD holds a road of that name (asked with the name as a bound parameter), else
// makes it VDirectionTree::AllRoads ("Все дороги"). In a transaction of its own, rolled back on an error, which
// goes on.
void SettleRoadName(VIBDatabase& database, std::wstring& roadName);
// The names of ADM_ROAD in the order of the answer, in a transaction of its own.
std::vector<std::wstring> ReadRoadNames(VIBDatabase& database);
