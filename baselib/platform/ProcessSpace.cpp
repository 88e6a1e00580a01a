/*
 * Builds the mark of this process's space from the boot id and the pid namespace, and sorts marks
 * read back against it. Both identities are read once and kept, so every mark made or compared in
 * one run uses the same values.
 */
#include "baselib/platform/ProcessSpace.h"

#include <sys/stat.h>

#include <fstream>

const std::string& ProcessSpace()
{
    static const std::string space = []
    {
        std::string boot;
        std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), boot);
        struct stat names
        {
        };
        if (boot.empty() || ::stat("/proc/self/ns/pid", &names) != 0)
            return std::string();
        return boot + ":" + std::to_string(names.st_dev) + ":" + std::to_string(names.st_ino);
    }();
    return space;
}

const std::string& MachineIdentity()
{
    static const std::string machine = []
    {
        std::string identity;
        std::getline(std::ifstream("/etc/machine-id"), identity);
        return identity;
    }();
    return machine;
}

std::string ProcessSpaceMark()
{
    return ProcessSpace().empty() ? std::string() : MachineIdentity() + "/" + ProcessSpace();
}

VProcessSpaceOf SpaceOfMark(std::string_view mark)
{
    const std::string& space = ProcessSpace();
    const std::string& machine = MachineIdentity();
    // The "/" is part of the prefix, so a machine identity that merely begins with this one does
    // not match.
    if (space.empty() || !mark.starts_with(machine + "/"))
        return VProcessSpaceOf::Elsewhere;
    const std::string_view ran = mark.substr(machine.size() + 1);
    if (ran == space)
        return VProcessSpaceOf::Here;
    // The boot identity is all before the space's first colon.
    const std::string_view boot = std::string_view(space).substr(0, space.find(':') + 1);
    // With the space "b1:4:7", a mark's "b1:4:9" is another namespace of this boot, Elsewhere,
    // while "b0:4:7" is EarlierBoot. Without a machine identity a different boot may be another
    // host's, so it stays Elsewhere.
    return !machine.empty() && !ran.starts_with(boot) ? VProcessSpaceOf::EarlierBoot : VProcessSpaceOf::Elsewhere;
}
