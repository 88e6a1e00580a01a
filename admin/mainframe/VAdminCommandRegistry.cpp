#include "admin/mainframe/VAdminCommandRegistry.h"

#include <map>

namespace
{
// Filled on the GUI thread before the first window exists and only read afterwards.
std::map<int, VAdminCommandHandler>& Handlers()
{
    static std::map<int, VAdminCommandHandler> handlers;
    return handlers;
}

VFileInfoCommands& FileInfoCommands()
{
    static VFileInfoCommands commands;
    return commands;
}
} // namespace

void RegisterAdminCommand(int id, VAdminCommandHandler handler)
{
    Handlers()[id] = handler;
}

VAdminCommandHandler FindAdminCommand(int id)
{
    const auto found = Handlers().find(id);
    return found == Handlers().end() ? nullptr : found->second;
}

void RegisterFileInfoCommands(VFileInfoCommands commands)
{
    FileInfoCommands() = std::move(commands);
}

const VFileInfoCommands& GetFileInfoCommands()
{
    return FileInfoCommands();
}
