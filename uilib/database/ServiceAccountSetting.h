#pragma once

// The server administrator account with which the programs ask the service manager (the server's version before
// every connection, backups and validations). Every program sets it at start-up from its database descriptions
// (".databases"): the keys "ServiceUser" and "ServicePassword" when they are given; otherwise the account that the
// Firebird installation keeps in its SYSDBA.password file (ISC_USER, ISC_PASSWORD), where that file exists and can
// be read; otherwise SYSDBA without a password, which a server refuses (VServiceAccount). The password is never
// logged nor written back.

#include <string>

#include "dblib/dblib/VIBService.h"

class wxConfigBase;

// Where the Firebird 3 packages of the system keep the administrator's account.
inline constexpr const char* FIREBIRD_PASSWORD_FILE = "/etc/firebird/3.0/SYSDBA.password";

VServiceAccount ReadServiceAccount(const wxConfigBase& descriptions,
                                   const std::string& passwordFile = FIREBIRD_PASSWORD_FILE);
// Reads the account and makes it the service-manager account of the process.
void ApplyServiceAccount(const wxConfigBase& descriptions);
