#pragma once

// A suite database that lives in a file of the user's own and is opened through the client's embedded engine (a
// path with no host): no server needs to be set up or running for it.

#include "dblib/dblib/VIBDatabase.h"

#include <string>

// Creates the database file at path through the embedded engine with the default character set UTF8, owned by
// user (the engine checks no password, so none is given), and builds it from create.sql and insert.sql of sqlFolder,
// each script in a transaction of its own. The file is built beside path under a name of this process
// (VFileReplacement) and comes to path only when whole, so that a creation cut off (a kill, a power cut) never leaves a
// half-built database at path. An existing file is refused and left as it is, also one that comes to path while this
// one is built. When any step fails, the file made so far is removed; the error goes on (a VException, or
// std::runtime_error for a missing script).
void CreateEmbeddedDatabase(const std::string& path, const std::string& user, const std::string& sqlFolder);

// Connects the database of the server and path the way a description names it: by path alone through the embedded
// engine when the server is empty (the first-run database, registered without a server), else through that server.
// The embedded engine checks no password: it is given none; a server connection without one is refused
// (dblib/dblib/ServerPassword.h). A step that connects again passes the server and path of the connection it
// replaces, and so connects as that one did. Errors of the connection go on.
void ConnectServerOrEmbedded(VIBDatabase& database, const std::string& server, const std::string& path,
                             const std::string& user, const std::string& password,
                             VConnectLogging logging = VConnectLogging::Normal);
