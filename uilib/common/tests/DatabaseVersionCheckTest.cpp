/*
 * Runs the database version check against a test database whose version table each test refills,
 * and records the message boxes it opens instead of leaving them on the screen. The fixture
 * supplies the table and the connection, and a recorder that lives around each call tells which
 * box, if any, that call opened. The last test needs no database and reads the support site from
 * settings held in memory.
 */
#include <gtest/gtest.h>

#include <string>

#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/sstream.h>

#include "dblib/dblib/tests/VIBTestDatabase.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
class DatabaseVersionCheck : public DbTest
{
protected:
    // Firebird's recreate drops a table of the same name first, so one left by an earlier run does
    // not make the creation fail.
    void CreateTables() override { Run({"recreate table srv_version (version integer, version_date timestamp)"}); }
    void SetVersion(int version)
    {
        Run({"delete from srv_version"});
        const std::string insert = "insert into srv_version (version) values (" + std::to_string(version) + ")";
        // The row with version 1 goes in beside the tested one, so a check that took the lowest
        // version would see 1 where 1395 is meant.
        Run({"insert into srv_version (version) values (1)", insert.c_str()});
    }
};

const wxString Text(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}
} // namespace

// Only 1000 with ReportToCaller gives true. False stands both for the matching 1395 and for a
// refused version, so the two differ only by the box: none for 1395, one for 999, 1394 and 1396.
TEST_F(DatabaseVersionCheck, EachVersionRangeWithItsBox)
{
    struct Case
    {
        int version;
        VUpgradableDatabase upgradable;
        bool result;
        const char* message; // null: no box
        const char* caption;
        long icon;
    };
    const Case cases[] = {
        {1395, VUpgradableDatabase::ShowBox, false, nullptr, nullptr, 0},
        {1395, VUpgradableDatabase::ReportToCaller, false, nullptr, nullptr, 0},
        {1000, VUpgradableDatabase::ReportToCaller, true, nullptr, nullptr, 0},
        {1394, VUpgradableDatabase::ShowBox, false, "Текущая база данных (версия 1394) устарела.\n",
         "Требуется обновление базы данных", wxICON_ERROR},
        {999, VUpgradableDatabase::ReportToCaller, false, "База данных устарела и не может быть использована", "Ошибка",
         wxICON_ERROR},
        {1396, VUpgradableDatabase::ReportToCaller, false,
         "Используемая база более новая, чем поддерживает программа.\nНеобходимо обновить программу.",
         "Требуется обновление программы", wxICON_WARNING},
    };
    EnsureWxStarted();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SetVersion(c.version);
        // A new recorder for each case starts with no dialogs, so a size of 1 below counts this
        // case's box alone.
        VModalDialogRecorder recorder;
        EXPECT_EQ(CheckDatabaseVersion(*db, c.upgradable), c.result);
        if (c.message == nullptr)
        {
            EXPECT_TRUE(recorder.GetDialogs().empty());
            continue;
        }
        ASSERT_EQ(recorder.GetDialogs().size(), 1u);
        EXPECT_EQ(recorder.GetDialogs()[0].message, Text(c.message));
        EXPECT_EQ(recorder.GetDialogs()[0].title, Text(c.caption));
        EXPECT_TRUE(recorder.GetDialogs()[0].style & c.icon);
    }
}

TEST_F(DatabaseVersionCheck, AnEmptyTableIsRefusedAndNoConnectionIsTold)
{
    EnsureWxStarted();
    // The table stays but has no row, and the expected box is the one that version 999 gets.
    Run({"delete from srv_version"});
    {
        VModalDialogRecorder recorder;
        EXPECT_FALSE(CheckDatabaseVersion(*db, VUpgradableDatabase::ReportToCaller));
        ASSERT_EQ(recorder.GetDialogs().size(), 1u);
        EXPECT_EQ(recorder.GetDialogs()[0].message, Text("База данных устарела и не может быть использована"));
    }
    VIBDatabase unconnected;
    VModalDialogRecorder recorder;
    EXPECT_FALSE(CheckDatabaseVersion(unconnected, VUpgradableDatabase::ReportToCaller));
    ASSERT_EQ(recorder.GetDialogs().size(), 1u);
    EXPECT_EQ(recorder.GetDialogs()[0].message, Text("Отсутствует соединение с базой версии 3"));
    EXPECT_EQ(recorder.GetDialogs()[0].title, Text("Ошибка"));
}

TEST(SupportSiteSetting, TheSettingNamesTheSiteAndItsDefaultStandsForAnAbsentOrEmptyOne)
{
    const struct
    {
        const char* file;
        std::wstring site;
    } cases[] = {{"SupportSite=https://пример.рф/инструкция\n", L"https://пример.рф/инструкция"},
                 {"SupportSite=\n", SupportSite},
                 {"log_debug=no\n", SupportSite}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // The settings are parsed from a string stream, so the test neither reads nor writes a
        // configuration file.
        wxStringInputStream text(wxString::FromUTF8(c.file));
        const wxFileConfig settings(text);
        EXPECT_EQ(ReadSupportSite(settings), c.site);
    }
}
