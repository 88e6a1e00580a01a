#pragma once

// The users of the test server's security database, made and removed by the tests through the service manager as
// the service account.

#include <optional>
#include <string>

#include "dblib/dblib/DatabaseUsers.h"

void AddServerUser(const std::string& name, const std::string& password, bool admin);
void RemoveServerUser(const std::string& name);
// The user as the server lists it with the administrator flags; none when it is not listed.
std::optional<VListedUser> FindServerUser(const std::string& name);
