#include "uilib/lists/VMenuActionRegistry.h"

#include "uilib/lists/VMenuActionFileInfo.h"

// The identifiers keep their places from the base: base + 1 to base + 3 belong to list actions that do nothing
// yet (the debug curve statements and the registration of rides from the list), which are not offered.
VMenuActionRegistry::VMenuActionRegistry(int baseId, VFileInfoCommands fileCommands)
{
    mainWayFiles.Set(baseId, std::make_shared<VMenuActionFileInfo>(std::move(fileCommands)));
    mainWayFiles.Set(baseId + 4, std::make_shared<VMenuActionDeleteTrails>());
    mainWayRides.Set(baseId + 5, std::make_shared<VMenuActionUpdateTrails>());
    mainWayRides.Set(baseId + 6, std::make_shared<VMenuActionDeleteTrails>());
}
