#pragma once

// The context actions of the four ride lists of the main window, numbered from a base command identifier: the
// main-way file list, the main-way ride list, the station-way file list and the station-way ride list.

#include "uilib/dialogs/VFileInfoDialog.h"
#include "uilib/lists/VMenuActionMap.h"

class VMenuActionRegistry
{
public:
    // The main window's base; its actions take the identifiers from it on.
    static constexpr int BaseId = 10001;

    // The file information action runs its dialog with the workstation's commands on one file.
    explicit VMenuActionRegistry(int baseId = BaseId, VFileInfoCommands fileCommands = {});

    VMenuActionMap mainWayFiles;
    VMenuActionMap mainWayRides;
    VMenuActionMap stationFiles;
    VMenuActionMap stationRides;
};
