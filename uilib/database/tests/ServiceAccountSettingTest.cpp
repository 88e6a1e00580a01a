// The service-manager account the programs take from their database descriptions and the installation's file.

#include <gtest/gtest.h>

#include <fstream>

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include "baselib/folders/tests/TempFolder.h"
#include "uilib/database/ServiceAccountSetting.h"

// Feeds ReadServiceAccount a settings text and the path of a password file, and checks the user
// and the password apart, because each falls back by itself: a user named in the settings can go
// with a password read from the file.
TEST(ServiceAccountSetting, TheSettingsThenTheInstallationsFileThenNoPassword)
{
    TempFolder folder;
    const std::string file = (folder.Path() / "SYSDBA.password").string();
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // first read. The quotes around the password belong to the file's syntax and are absent from
    // the expected value.
    std::ofstream(file) << "# Password for firebird SYSDBA user\n\nISC_USER=sysdba\nISC_PASSWORD=\"из файла\"\n";
    struct Case
    {
        const char* settings;
        std::string passwordFile;
        const char* user;
        const char* password;
    };
    // The user expected when the settings give only a password: the default one, not the file's
    // sysdba.
    const VServiceAccount unset;
    for (const Case& c : {
             Case{"ServiceUser=ADMIN\nServicePassword=из настроек\n", file, "ADMIN", "из настроек"},
             Case{"ServicePassword=из настроек\n", file, unset.user.c_str(), "из настроек"},
             Case{"", file, "sysdba", "из файла"},
             Case{"ServiceUser=ADMIN\n", file, "ADMIN", "из файла"},
             Case{"", (folder.Path() / "missing").string(), "SYSDBA", ""},
             // A folder named like the file opens but refuses every read: nothing is taken from it.
             Case{"", folder.Path().string(), "SYSDBA", ""},
         })
    {
        SCOPED_TRACE(c.settings);
        wxStringInputStream text(wxString::FromUTF8(c.settings));
        const wxFileConfig descriptions(text);
        const VServiceAccount account = ReadServiceAccount(descriptions, c.passwordFile);
        EXPECT_EQ(account.user, c.user);
        EXPECT_EQ(account.password, c.password);
    }
}
