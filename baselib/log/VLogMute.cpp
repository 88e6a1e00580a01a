/*
 * A count for each thread, so that nested mutes add up.
 */
#include "baselib/log/VLogMute.h"

namespace
{
thread_local int mutes = 0;
} // namespace

VLogMute::VLogMute()
{
    ++mutes;
}

VLogMute::~VLogMute()
{
    --mutes;
}

bool VLogMute::Muted()
{
    return mutes > 0;
}
