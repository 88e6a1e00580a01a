#pragma once

// The menu commands of one main window: each command id with its handler, a member of one of the command classes
// the window owns. The command classes reach the window's parts through the context given to their constructors;
// those of the commands layer above the main window are made by the makers that layer registers once, before the
// first main window is made (the program's entry and the tests of the commands do). The menus show an item only
// when its command id has a handler here.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "admin/mainframe/VAdminCommandIds.h"
#include "admin/mainframe/VAdminRideLists.h"
#include "uilib/dialogs/VFileInfoDialog.h"

class VAdminDatabase;
class VAdminPaneLayout;
class VAdminSettings;
class VListModel;
class wxCommandEvent;
class wxFileConfig;
class wxFrame;

using VAdminCommandHandler = std::function<void(wxCommandEvent&)>;

class VAdminCommandRegistry
{
public:
    // Puts the handler under the command id, replacing one registered there before.
    void Add(int id, VAdminCommandHandler handler);
    // Puts the member handler of the command class under the command id; the class outlives the registry's use.
    template <class Commands> void Add(int id, Commands& commands, void (Commands::*handler)(wxCommandEvent&))
    {
        Add(id, [&commands, handler](wxCommandEvent& event) { (commands.*handler)(event); });
    }
    // The handler registered under the command id; null when none is.
    const VAdminCommandHandler* Find(int id) const;

private:
    std::map<int, VAdminCommandHandler> handlers;
};

// What the window itself does for its commands.
class VAdminFrameServices
{
public:
    // The database of the settings file ".databases" opened, and the road selector, the trees and the lists loaded
    // from it; the road name is in-out, the road really selected on return; errors are shown.
    virtual void OpenDatabase(std::wstring& roadName) = 0;
    // Every graph window of the program that is not closing already, forced or not; false when one stays open.
    virtual bool CloseGraphWindows(bool force) = 0;
    // The action run with the watcher of the settings folder kept from the window meanwhile, so that option files
    // saved meanwhile are not read back; the window has it again whatever way the action ends.
    virtual void WithoutOptionsWatcher(const std::function<void()>& action) = 0;

protected:
    ~VAdminFrameServices() = default;
};

// The graph description last chosen, by its name and group, which the window keeps in its settings.
struct VAdminGraphChoice
{
    std::wstring name;
    std::wstring group;
};

// The parts of the main window that its commands reach; the window owns them and outlives its commands.
struct VAdminCommandContext
{
    // The parent of the commands' dialogs, progress windows and boxes.
    wxFrame& window;
    VAdminFrameServices& services;
    VAdminDatabase& database;
    VAdminSettings& settings;
    VListModel& listModel;
    VAdminRideLists& lists;
    VAdminListControls controls;
    // Its kind is the one in use.
    const VAdminPaneLayout& layout;
    VAdminGraphChoice& graphChoice;
};

// A class of commands: it registers the handlers of its commands, which stay valid while it lives.
class VAdminCommands
{
public:
    virtual ~VAdminCommands() = default;
    virtual void Register(VAdminCommandRegistry& registry) = 0;
};

using VAdminCommandsMaker = std::function<std::unique_ptr<VAdminCommands>(const VAdminCommandContext&)>;

// The makers of the command classes of the layer above, replacing those set before.
void SetAdminCommandMakers(std::vector<VAdminCommandsMaker> makers);
// Those set; none before.
const std::vector<VAdminCommandsMaker>& GetAdminCommandMakers();

// The commands on one ride file that the file information dialog offers, as the commands layer defines them.
void RegisterFileInfoCommands(VFileInfoCommands commands);
// Those registered; none (their buttons disabled) before.
const VFileInfoCommands& GetFileInfoCommands();
