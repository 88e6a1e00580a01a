/*
 * Holds the VIBDatabase object of the window and drives it from a description that ReadDescription
 * copies into plain fields. ReadDescription has to run first, since ConnectDescribed returns at
 * once while described is false. Connecting, checking the structure and settling the road then
 * follow each other, and CheckStructure passes Close and Connect on as callbacks, so that the
 * connection can be dropped and made again during an update.
 */
#include "admin/mainframe/VAdminDatabase.h"

#include <utility>

#include <wx/fileconf.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"
#include "dblib/dbfunc/VRegisteredDatabase.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/DatabaseOpening.h"

VAdminDatabase::VAdminDatabase(wxWindow& parent, std::function<void()> closeUsers)
    : parent(parent), closeUsers(std::move(closeUsers)), database(new VIBDatabase())
{
}

void VAdminDatabase::ReadDescription(wxFileConfig& settings)
{
    // An account the program's start has set stays; otherwise the workstation's setting gives it.
    if (GetApplicationDbAccount().password.empty())
        SetApplicationDbAccount(ReadApplicationAccount(settings));
    std::wstring text;
    // A first start that cannot make its database goes on without one, as a start with an empty description.
    ShowingErrors(&parent,
                  [&]
                  {
                      text = ReadOrCreateDatabaseDescription(
                          settings, GetApplicationDbAccount(),
                          WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()), FirstRunWindows(&parent));
                  });
    const VRegisteredDatabase description = ParseDatabaseString(text);
    name = description.name;
    server = description.server;
    path = description.path;
    ridesFolder = description.ridesFolder;
    backupInterval = description.backupWarnDays;
    validationInterval = description.checkWarnDays;
    described = !description.GetConnectionString().empty();
}

void VAdminDatabase::ConnectDescribed(std::wstring& roadName)
{
    if (!described)
        return;
    // One guard holds all three steps: when Connect throws, neither the structure check nor the
    // road is tried, and roadName keeps the caller's value.
    ShowingErrors(&parent,
                  [&]
                  {
                      Connect();
                      CheckStructure();
                      SettleRoadName(*database, roadName);
                  });
}

void VAdminDatabase::Connect()
{
    VRegisteredDatabase description;
    description.server = server;
    description.path = path;
    ConnectDescribedDatabase(&parent, *database, description, GetApplicationDbAccount());
}

void VAdminDatabase::CheckStructure()
{
    // Filled with the two day counts only; the other fields keep their defaults.
    VRegisteredDatabase description;
    description.backupWarnDays = backupInterval;
    description.checkWarnDays = validationInterval;
    OfferUpdateAndMaintenance(
        &parent, database, description, [this] { Close(); }, [this] { Connect(); });
}

void VAdminDatabase::Close()
{
    // In the main window this is CloseGraphWindows with force set, and it has to come before the
    // disconnect.
    closeUsers();
    ShowingErrors(&parent, [this] { database->Disconnect(); });
}
