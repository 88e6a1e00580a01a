#pragma once

// The handlers of the menu commands that the commands layer above the main window defines. The menus show an item
// that carries no handler of its own only when one is registered under its command id, so the commands register
// theirs once, before the first main window is made (the program's entry and the tests of the commands do).

#include "admin/mainframe/VAdminMainFrame.h"
#include "uilib/dialogs/VFileInfoDialog.h"

using VAdminCommandHandler = void (VAdminMainFrame::*)(wxCommandEvent&);

// Puts the handler under the command id, replacing one registered there before.
void RegisterAdminCommand(int id, VAdminCommandHandler handler);

// The handler registered under the command id; null when none is.
VAdminCommandHandler FindAdminCommand(int id);

// The commands on one ride file that the file information dialog offers, as the commands layer defines them.
void RegisterFileInfoCommands(VFileInfoCommands commands);
// Those registered; none (their buttons disabled) before.
const VFileInfoCommands& GetFileInfoCommands();
