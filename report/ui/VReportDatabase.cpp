/*
 * Keeps one VIBDatabase object for the window's whole life and connects or disconnects it as
 * databases change. Open and ChooseAndConnect both pass a description string to Connect, which
 * parses it into current, connects, checks the server and database version and then sets the
 * title. They differ afterwards: ChooseAndConnect runs the load callback, while Open leaves
 * loading to its caller. Errors of the user-facing steps go through ShowingErrors; the bare
 * Disconnect lets them reach its caller.
 */
#include "report/ui/VReportDatabase.h"

#include <boost/format.hpp>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/progress/VProgressInterface.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/DatabaseVersionCheck.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/DatabaseOpening.h"
#include "uilib/database/FirstRunDatabase.h"
#include "uilib/database/ServiceAccountSetting.h"
#include "uilib/database/VEditBaseDialog.h"
#include "uilib/database/VOpenBaseDialog.h"
#include "uilib/program/SettingsFile.h"

VReportDatabase::VReportDatabase(wxFrame& frame, const wxFileConfig& settings, Loader load)
    : frame(frame), settings(settings), load(std::move(load)), descriptions(OpenSettingsFile(L".databases")),
      database(new VIBDatabase())
{
    ApplyServiceAccount(*descriptions);
}

// Defined here because the header only declares wxFileConfig, and destroying descriptions needs
// the complete type.
VReportDatabase::~VReportDatabase() = default;

bool VReportDatabase::IsConnected() const
{
    return database->IsConnected();
}

void VReportDatabase::Open()
{
    // An account the program's start has set stays; otherwise the descriptions give it.
    if (GetApplicationDbAccount().password.empty())
        SetApplicationDbAccount(ReadApplicationAccount(*descriptions));
    std::wstring text;
    // A first start that cannot make its database goes on without one, as a start with an empty description.
    ShowingErrors(&frame,
                  [&]
                  {
                      text = ReadOrCreateDatabaseDescription(
                          *descriptions, GetApplicationDbAccount(),
                          WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()), FirstRunWindows(&frame));
                  });
    // The text is still empty when the step above threw, and then no connecting is tried;
    // IsConnected tells the caller how it ended.
    if (!text.empty())
        ShowingErrors(&frame, [&] { Connect(text); });
}

void VReportDatabase::ChooseAndConnect()
{
    VOpenBaseDialog dialog(&frame, true, descriptions.get());
    if (dialog.ShowModal() != wxID_OPEN)
        return;
    ShowingErrors(&frame,
                  [this]
                  {
                      // The choice is read back from the "Database" entry of descriptions, which
                      // the dialog was given. If Connect throws, load is skipped.
                      Connect(descriptions->Read(L"Database").ToStdWstring());
                      const std::unique_ptr<VProgressInterface> progress(
                          CreateProgressWindow(1, L"Открытие базы данных", false));
                      load(progress.get());
                  });
}

void VReportDatabase::Connect(const std::wstring& description)
{
    current = ParseDatabaseString(description);
    ConnectDescribedDatabase(&frame, *database, current, GetApplicationDbAccount());
    CheckFirebirdForUpdate();
    // A throw in the connecting or in the version check leaves the title as it was.
    frame.SetTitle(
        wxString((boost::wformat(L"Отчетные формы %s [%s]") % GetProgramVersionAndDate() % current.name).str()));
}

void VReportDatabase::DisconnectShowingErrors()
{
    ShowingErrors(&frame,
                  [this]
                  {
                      Disconnect();
                      frame.SetTitle(
                          wxString((boost::wformat(L"Отчетные формы %s") % GetProgramVersionAndDate()).str()));
                  });
}

void VReportDatabase::Disconnect()
{
    database->Disconnect();
}

void VReportDatabase::CheckFirebirdForUpdate()
{
    // The embedded engine of a description without a server is no Firebird 2.1.
    std::wstring server = current.server;
    if (server == L"localhost")
        server = L"127.0.0.1";
    if (!server.empty() && CheckServerVersion(WStringToString(server)) == 2)
    {
        wxMessageBox(L"Обновление БД возможно только в Firebird 3!\n\nПоддержка Firebird 2.1 скоро будет прекращена.\n"
                     L"Все используемые БД необходимо конвертировать в формат Firebird 3\nв соответствии с "
                     L"инструкцией, опубликованной на сайте " +
                         ReadSupportSite(settings),
                     L"Прекращение поддержки Firebird 2.1", wxOK | wxICON_WARNING, &frame);
        // The connection stays open; what is left out is the check of the database version.
        return;
    }
    CheckDatabaseVersion(*database, VUpgradableDatabase::ShowBox);
}
