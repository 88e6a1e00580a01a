/*
 * One atomic, created at the first call and shared by every caller.
 */
#include "kesp/ui/SideTrackFlag.h"

std::atomic<bool>& SideTrackFlag()
{
    static std::atomic<bool> flag{false};
    return flag;
}
