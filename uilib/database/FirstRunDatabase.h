#pragma once

// The database of a first start, which every program of the suite opens the same way: on a computer whose
// descriptions (".databases") name no database yet, the embedded one is made in the working folder and registered,
// so that each program started first finds the database the others use.

#include <functional>
#include <memory>
#include <string>

#include "baselib/folders/VFileName.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "uilib/database/VEditBaseDialog.h"

class wxConfigBase;
class wxWindow;

// The application account: VELTA with the password of the key "ApplicationPassword" of the database descriptions
// (".databases"), sealed with the user's key (calclib/options/OptionSecrets.h) or, as an older file or a hand may
// have written it, in the clear. There is no default: without the key (or with a sealed text that does not open,
// logged) the password is empty, which the first-run database needs none of and a server connection refuses, saying
// where to set it (ConnectServerOrEmbedded) or, for a sealed text that did not open, that it could not be opened and
// why (SetApplicationPasswordUnopened of dblib/dblib/ServerPassword.h).
VApplicationDbAccount ReadApplicationAccount(const wxConfigBase& descriptions);
// Writes the application account's password sealed under "ApplicationPassword" and flushes the descriptions; a
// refused write or flush is a VSimpleException.
void StoreApplicationPassword(wxConfigBase& descriptions, const std::string& password);

// The data folder "data" of the working folder: the first-run database and its ride files.
VFileName DataFolder();
// The embedded database of a computer where the suite has none yet: "Локальная база данных", no server, the file
// "vornek3.fdb" in the data folder "data" of the working folder, which is also its ride-file folder; no backup or
// validation reminder, for both run through a server's service manager.
VRegisteredDatabase FirstRunDatabase();
// Tells the user of a file at the first-run path that was set aside: the text names the file and its new name.
using VSetAsideNotice = std::function<void(const std::wstring& text)>;
// The programs' way to tell it: a warning box "База данных первого запуска отложена" over the window (may be null).
VSetAsideNotice SetAsideBox(wxWindow* parent);
// Shows the user, while the first-run database is made, that it is: the text says so; what it returns is kept until
// the creation has ended, either way, and then released.
using VCreationNotice = std::function<std::shared_ptr<void>(const std::wstring& text)>;
// The programs' way to show it: a progress window with the text over the window (may be null) while the database is
// made. Its events run once, when it is shown; a signal that comes while the engine builds is taken once it has
// ended, when the program's end waits no longer for the window.
VCreationNotice CreationWindow(wxWindow* parent);
// What a first start tells its user, each part empty when nothing is to be told.
struct VFirstRunTell
{
    VSetAsideNotice setAside;
    VCreationNotice creating;
};
// The programs' way: the set-aside box and the creation window.
VFirstRunTell FirstRunWindows(wxWindow* parent);

// The description text of the key "Database". When there is none (the file absent or naming no database) the
// first-run database is made (unless its file is there from an earlier start) and registered under "Database"
// first, built from create.sql and insert.sql of the sql folder. A file there that holds no whole database (a copy
// cut short, a damaged header, or what an older start that built it in place left when cut off) may hold a user's
// data: it is set aside beside it (uilib/database/FirstRunSetAside.h), the log and tell given a text that names both
// files before the database is made anew; while it is made, the creation notice shows it. A data folder that cannot
// be made is named in the error; a failed creation registers nothing and goes on as its error.
std::wstring ReadOrCreateDatabaseDescription(wxConfigBase& descriptions, const VApplicationDbAccount& account,
                                             const std::string& sqlFolder, const VFirstRunTell& tell);
