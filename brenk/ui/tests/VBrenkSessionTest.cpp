// The editor's connection to a database of a Firebird 2.1 server: the notice at the connection and the one that
// refuses the structure update name the support site of the editor's settings. The editor's disconnect after the
// server ended its connection.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/sstream.h>

#include "baselib/strlib/Strings.h"
#include "brenk/ui/VBrenkSession.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBService.h"
#include "dblib/dblib/tests/VFirebird21Server.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/common/tests/WxTestApp.h"
#include "uilib/database/tests/VSuiteDatabase.h"

namespace
{
// A database whose structure asks for the update (version 1394), reached through a Firebird 2.1 server.
class Firebird21Session : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureWxStarted();
        SetApplicationDbAccount({settings.user, settings.password});
        SetServiceAdminAccount({settings.user, settings.password});
        VIBDatabase admin;
        admin.Connect(settings.server.c_str(), scratch.Path().c_str(), settings.user.c_str(), settings.password.c_str(),
                      VConnectLogging::Quiet);
        for (const char* sql : {"create table srv_version (id integer, version integer, date_comp timestamp)",
                                "insert into srv_version values (1, 1394, current_timestamp)"})
        {
            VIBTransaction transaction;
            admin.StartTransaction(transaction);
            admin.ExecuteImmediate(transaction, sql);
            admin.Commit(transaction);
        }
        frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    }
    void TearDown() override { DestroyMadeWindow(frame); }

    // The boxes the session shows as it connects and checks the database, with the settings ".brenk" given.
    std::vector<VShownDialog> ConnectAndCheck(const std::string& brenk)
    {
        wxStringInputStream text(wxString::FromUTF8(brenk));
        const wxFileConfig editorSettings(text);
        const std::function<void()> noCellEditors = [] {};
        VBrenkSession session(*frame, noCellEditors, editorSettings);
        VRegisteredDatabase description;
        description.name = L"Старый сервер";
        description.server = StringToWString(firebird21.Address());
        description.path = StringToWString(scratch.Path());
        session.SetCurrentDatabase(description);
        VModalDialogRecorder boxes(wxID_OK);
        session.Connect();
        EXPECT_TRUE(session.GetDatabase()->IsConnected());
        session.CheckConnected();
        session.GetDatabase()->Disconnect();
        return boxes.GetDialogs();
    }

    const VTestDbSettings settings = VSuiteDatabase::Instance().Settings();
    const VScratchDatabase scratch{"brenk-firebird21"};
    const VFirebird21Server firebird21{settings.server};
    wxFrame* frame = nullptr;
};
} // namespace

TEST_F(Firebird21Session, TheConnectionAndUpdateNoticesEndWithTheSiteOfTheSettings)
{
    const struct
    {
        const char* brenk;
        std::wstring site;
    } cases[] = {{"SupportSite=https://пример.рф/инструкция\n", L"https://пример.рф/инструкция"},
                 {"log_debug=no\n", SupportSite}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.brenk);
        const std::vector<VShownDialog> shown = ConnectAndCheck(c.brenk);
        ASSERT_EQ(shown.size(), 2u);
        for (const VShownDialog& box : shown)
            EXPECT_EQ(box.title, wxString(L"Прекращение поддержки Firebird 2.1"));
        EXPECT_EQ(shown[0].message.utf8_string(), wxString(Firebird21Notice(c.site)).utf8_string());
        EXPECT_TRUE(shown[1].message.StartsWith(L"Обновление БД возможно только в Firebird 3!"))
            << shown[1].message.utf8_string();
        EXPECT_TRUE(shown[1].message.EndsWith(L"опубликованной на сайте " + c.site)) << shown[1].message.utf8_string();
    }
}

// The server ends the editor's connection (another deletes its attachment) while its transaction holds an edit: the
// disconnect gives the connection up and says that the edit was lost, not saved, whether the user would save it or
// not; the connection is made again, without the edit.
TEST(BrenkSessionLost, ADisconnectAfterTheServerEndedTheConnectionTellsTheEditsLostAndConnectsAgain)
{
    EnsureWxStarted();
    const VTestDbSettings& settings = VSuiteDatabase::Instance().Settings();
    SetApplicationDbAccount({settings.user, settings.password});
    VSuiteDatabase::Instance().Run({"delete from adm_road where code = 'L1'"});
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, L"Редактор БД");
    for (const int answer : {wxID_YES, wxID_NO})
    {
        SCOPED_TRACE(answer);
        const wxFileConfig editorSettings;
        VBrenkSession session(*frame, [] {}, editorSettings);
        VRegisteredDatabase description;
        description.name = L"Сервер";
        description.server = StringToWString(settings.server);
        description.path = StringToWString(VSuiteDatabase::Instance().Path());
        session.SetCurrentDatabase(description);
        session.Connect();
        VIBDatabase& database = *session.GetDatabase();
        VIBTransaction& transaction = *session.GetTransaction();
        database.StartTransaction(transaction);
        database.ExecuteImmediate(transaction, "insert into adm_road (code, name) values ('L1', 'Правка')");
        VIBDataHandlerParameter id;
        database.ExecuteQuery(transaction, "select current_connection from rdb$database", id);
        VSuiteDatabase::Instance().Run(
            {"delete from mon$attachments where mon$attachment_id = " + std::to_string(id.GetField(0, 0).GetInt())});
        VModalDialogRecorder boxes(answer);
        EXPECT_TRUE(session.Disconnect());
        EXPECT_FALSE(database.IsConnected());
        EXPECT_EQ(transaction.handle, 0u);
        ASSERT_FALSE(boxes.GetDialogs().empty());
        EXPECT_NE(boxes.GetDialogs().back().message.find(L"Несохранённые изменения потеряны"), wxString::npos)
            << boxes.GetDialogs().back().message;
        session.Connect();
        ASSERT_TRUE(database.IsConnected());
        VIBTransaction reading;
        database.StartTransaction(reading);
        VIBDataHandlerParameter count;
        database.ExecuteQuery(reading, "select count(*) from adm_road where code = 'L1'", count);
        database.Commit(reading);
        EXPECT_EQ(count.GetField(0, 0).GetInt(), 0);
        database.Disconnect();
    }
    frame->Destroy();
}
