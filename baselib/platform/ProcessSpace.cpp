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
