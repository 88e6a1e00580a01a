/*
 * Stores the handlers of one window by command id and, beside them, two process-wide values, the
 * makers and the file information commands, each in a function-local static built on first use.
 */
#include "admin/mainframe/VAdminCommandRegistry.h"

#include <utility>

namespace
{
// Set on the GUI thread before the first window exists and only read afterwards.
std::vector<VAdminCommandsMaker>& Makers()
{
    static std::vector<VAdminCommandsMaker> makers;
    return makers;
}

VFileInfoCommands& FileInfoCommands()
{
    static VFileInfoCommands commands;
    return commands;
}
} // namespace

void VAdminCommandRegistry::Add(int id, VAdminCommandHandler handler)
{
    handlers[id] = std::move(handler);
}

const VAdminCommandHandler* VAdminCommandRegistry::Find(int id) const
{
    // The pointer leads into the map: adding other ids leaves it valid, while Add under the same
    // id changes the handler it points to.
    const auto found = handlers.find(id);
    return found == handlers.end() ? nullptr : &found->second;
}

void SetAdminCommandMakers(std::vector<VAdminCommandsMaker> makers)
{
    Makers() = std::move(makers);
}

const std::vector<VAdminCommandsMaker>& GetAdminCommandMakers()
{
    return Makers();
}

void RegisterFileInfoCommands(VFileInfoCommands commands)
{
    FileInfoCommands() = std::move(commands);
}

const VFileInfoCommands& GetFileInfoCommands()
{
    return FileInfoCommands();
}
