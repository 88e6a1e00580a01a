#pragma once

// Registers the handlers of the menu commands defined in this layer under their command ids, so that the main
// window's menus show and bind them. Called once before the first main window is made; a second call changes
// nothing.
void RegisterAdminCommands();
