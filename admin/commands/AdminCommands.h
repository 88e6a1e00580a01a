#pragma once

// Sets the makers of the command classes of this layer, so that each main window makes them and its menus show and
// bind their commands. Called once before the first main window is made; a second call changes nothing.
void RegisterAdminCommands();
