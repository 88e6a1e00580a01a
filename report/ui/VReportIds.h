#pragma once

// The names the report program's main window and its parts share: the window ids of the controls and the command
// ids of the menus (the program tests drive them by number), the selection pages, the ways modes and their panes.

#include <string>
#include <vector>

struct VReportIds
{
    enum Id
    {
        IdDateFrom = 1,
        IdDateTo = 2,
        IdDateLimit = 3,
        IdDirectionTree = 4,
        IdStationTree = 5,
        IdRepairList = 6,
        IdTemplateTree = 7,
        IdRoadTree = 8,
        IdTrailList = 9,
        IdRouteTree = 10,
        IdNotebook = 11,
        IdParameters = 12,
        IdStationTrailList = 13,
        IdConnectDatabase = 15,
        IdDisconnectDatabase = 16,
        IdShowNoTrails = 17,
        IdExit = 18,
        IdToggleLog = 19,
        IdReportOptions = 20,
        IdAbout = 21,
        // The route menu.
        IdImportRoute = 22,
        IdExportRoute = 23,
        IdCreateRoute = 24,
        IdRenameRoute = 25,
        IdDeleteRoute = 26,
        IdCreateSection = 27,
        IdEditSection = 28,
        IdDeleteSection = 29,
        IdTrailInfo = 30,
        IdUpdateTrails = 31,
        IdMainWays = 33,
        IdStationWays = 34,
        IdBuildReport = 35,
        IdBuildCheckedReports = 36,
    };

    // The selection pages by what they select; the notebook holds those built, in this order.
    enum Page
    {
        DirectionsPage = 0,
        RoadsPage = 1,
        RepairsPage = 2,
        RoutesPage = 3,
    };

    // The ways modes.
    static constexpr int NoMode = -1;
    static constexpr int MainWays = 0;
    static constexpr int StationWays = 1;

    // The panes of each mode.
    static const std::vector<std::wstring> MainWaysPanes;
    static const std::vector<std::wstring> StationWaysPanes;
};
