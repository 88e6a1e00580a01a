#pragma once

// The database of a first start, which every program of the suite opens the same way: on a computer whose
// descriptions (".databases") name no database yet, the embedded one is made in the working folder and registered,
// so that each program started first finds the database the others use.

#include <string>

#include "baselib/folders/VFileName.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "uilib/database/VEditBaseDialog.h"

class wxConfigBase;

// The application account: VELTA with the password of the key "ApplicationPassword" of the database descriptions
// (".databases"), or "TUVX7", the password the database editor gives the account on a server it prepares, when the
// key is absent. The default is never written into the file.
VApplicationDbAccount ReadApplicationAccount(const wxConfigBase& descriptions);

// The data folder "data" of the working folder: the first-run database and its ride files.
VFileName DataFolder();
// The embedded database of a computer where the suite has none yet: "Локальная база данных", no server, the file
// "vornek3.fdb" in the data folder "data" of the working folder, which is also its ride-file folder; no backup or
// validation reminder, for both run through a server's service manager.
VRegisteredDatabase FirstRunDatabase();
// The description text of the key "Database". When there is none (the file absent or naming no database) the
// first-run database is made (unless its file is there from an earlier start) and registered under "Database"
// first, built from create.sql and insert.sql of the sql folder. A file there that is half made (no database, or
// one without a structure version: left by an older start that built it in place and was cut off) is set aside
// beside it, its new name in the log, and the database made anew. A data folder that cannot be made is named in the
// error; a failed creation registers nothing and goes on as its error.
std::wstring ReadOrCreateDatabaseDescription(wxConfigBase& descriptions, const VApplicationDbAccount& account,
                                             const std::string& sqlFolder);
