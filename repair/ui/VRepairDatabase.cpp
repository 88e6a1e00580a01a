/*
 * Connects the window to the database the descriptions name and reads from it the lists that the
 * window and its dialog offer. Open runs the steps in a fixed order: account, description text,
 * title, connection, offered update, road name, choice lists and, last, road names. The server
 * calls run inside ShowingErrors, so a failure appears as a box over the frame, and Open then
 * judges the result by the state of the connection. The choice lists share one read-only
 * transaction.
 */
#include "repair/ui/VRepairDatabase.h"

#include <algorithm>

#include <boost/format.hpp>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/database/DatabaseOpening.h"

namespace
{
// The directions and ways of the roads, one row per way of a distance period: the full direction name, the way
// code, the direction code.
constexpr const char* DirectionWaysQuery =
    "select cast(d.code || ' (' || d.name || ')' as varchar(128)) as dir_full_name, w.code, d.code "
    "from GET_WAY_ROAD_COORD_DATE_PERIOD c "
    "inner join ADM_WAY w on w.id=c.ADM_WAY_ID "
    "inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID "
    "inner join ADM_ROAD r on r.id=c.ADM_ROAD_ID ";
// Extends the condition of the last join, as the query has no where clause; its ? takes the one
// bound parameter.
constexpr const char* OneRoad = "and r.name=? ";
// Sorting by way code within a direction is what puts the ways of waysByDirection in order, since
// rows are appended as they come.
constexpr const char* DirectionWaysOrder = "order by d.code, w.code";
// The choices keep the enumerations' own order: rows without an order come in whatever order the server finds
// them, which changes once their records were deleted and written again.
constexpr const char* RepairTypesQuery = "select name from ENU_REPAIR_TYPE order by id";
constexpr const char* WayCategoriesQuery = "select name from ENU_WAYCAT order by id";
// A gradient of 0 leaves the bare name, while 9 gives the name followed by " (9)". The repair
// dialog finds the record by comparing the same expression with the chosen text, so both must
// change together.
constexpr const char* RulingGradientsQuery =
    "select name || (case uklon when 0 then '' else ' (' || cast(uklon as varchar(10))  || ')'end) from "
    "ENU_MANAGE_UKLON order by id";

// Takes the first column of each row; a query without rows gives an empty list.
std::vector<std::wstring> ReadTexts(VIBDatabase& database, VIBTransaction& transaction, const char* query)
{
    VIBDataHandlerParameter rows;
    database.QueryWithParams(transaction, query, {}, rows);
    std::vector<std::wstring> texts;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        texts.push_back(ReadText(rows, row, 0));
    return texts;
}

} // namespace

// The connection object is made once and shared by pointer; Open connects this same object, so
// those who hold the pointer need no new one.
VRepairDatabase::VRepairDatabase(wxFrame& frame) : frame(frame), database(new VIBDatabase()) {}

bool VRepairDatabase::Open(wxFileConfig& descriptions, const std::wstring& roadName)
{
    // An account the program's start has set stays; otherwise the descriptions give it.
    if (GetApplicationDbAccount().password.empty())
        SetApplicationDbAccount(ReadApplicationAccount(descriptions));
    std::wstring text;
    // A first start that cannot make its database goes on without one, as a start with an empty description.
    ShowingErrors(&frame,
                  [&]
                  {
                      text = ReadOrCreateDatabaseDescription(
                          descriptions, GetApplicationDbAccount(),
                          WStringToString(VDirectory::Instance().GetSqlDir().GetFullName()), FirstRunWindows(&frame));
                  });
    // Parsing stands outside ShowingErrors, so its exception leaves Open. The title is set before
    // connecting and names the database even when the connection then fails.
    current = ParseDatabaseString(text);
    frame.SetTitle(
        wxString((boost::wformat(L"Оценка ремонтов %s [%s]") % GetProgramVersionAndDate() % current.name).str()));

    selectedRoad = roadName;
    if (!current.GetConnectionString().empty())
        ShowingErrors(&frame,
                      [&]
                      {
                          // Connecting is a callable because the update step receives it together
                          // with a disconnecting one. It reads current through this, so a later
                          // call uses the description as it is at that time.
                          const auto connect = [this]
                          { ConnectDescribedDatabase(&frame, *database, current, GetApplicationDbAccount()); };
                          connect();
                          OfferUpdateAndMaintenance(
                              &frame, database, current, [this] { database->Disconnect(); }, connect);
                          // The road name is settled before the choice lists are read, because
                          // their query compares r.name with it.
                          SettleRoadName(*database, selectedRoad);
                          ReadChoiceLists(selectedRoad);
                      });
    // True means connected, not that everything was read: an error in the choice lists was shown
    // and the window still opens.
    if (!database->IsConnected())
        return false;
    ReadRoadNames();
    if (selectedRoad != AllRoads && std::find(roadNames.begin(), roadNames.end(), selectedRoad) == roadNames.end())
        selectedRoad = AllRoads;
    return true;
}

void VRepairDatabase::Close()
{
    ShowingErrors(&frame, [this] { database->Disconnect(); });
}

void VRepairDatabase::ReadChoiceLists(const std::wstring& roadName)
{
    VIBTransaction transaction;
    database->StartReadOnlyTransaction(transaction);
    // Ends the transaction on every way out, an exception included; nothing is committed, as the
    // function only reads.
    VIBTransactionGuard exit(*database, transaction);
    std::string query = DirectionWaysQuery;
    std::vector<VIBField> params;
    if (roadName != AllRoads)
    {
        query += OneRoad;
        params.push_back(MakeTextParam(roadName));
    }
    query += DirectionWaysOrder;
    VIBDataHandlerParameter rows;
    database->QueryWithParams(transaction, query.c_str(), params, rows);
    // The old lists are cleared only after the query has returned, so an exception from it leaves
    // them whole.
    choiceLists.waysByDirection.clear();
    choiceLists.directionNames.clear();
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        // Column 2 is the direction code and the key of both maps. Two rows of direction 10 with
        // ways 1 and 2 write its name twice and give the ways {1, 2}.
        const std::wstring direction = ReadText(rows, row, 2);
        choiceLists.directionNames[direction] = ReadText(rows, row, 0);
        choiceLists.waysByDirection[direction].push_back(ReadText(rows, row, 1));
    }
    choiceLists.repairTypes = ReadTexts(*database, transaction, RepairTypesQuery);
    choiceLists.wayCategories = ReadTexts(*database, transaction, WayCategoriesQuery);
    choiceLists.rulingGradients = ReadTexts(*database, transaction, RulingGradientsQuery);
}

void VRepairDatabase::ReadRoadNames()
{
    roadNames.clear();
    // The :: picks the free function; without it the name would mean this method. The list was
    // emptied first, so a failed read leaves it empty.
    ShowingErrors(&frame, [this] { roadNames = ::ReadRoadNames(*database); });
}

void VRepairDatabase::OnDatabaseInfo(wxCommandEvent&)
{
    ShowingErrors(&frame,
                  [this]
                  {
                      wxMessageBox(wxString(GetDatabaseInfoText(*database)), L"Информация о базе данных",
                                   wxOK | wxCENTRE, nullptr);
                  });
}
