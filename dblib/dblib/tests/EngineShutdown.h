#pragma once

// The embedded engine's end at the test program's exit.

#include <ibase.h>

#include <cstdlib>

// The engine's threads must end before the process does, or its exit may crash.
inline void ShutDownTheEngineAtExit()
{
    static const bool registered = std::atexit([] { fb_shutdown(0, fb_shutrsn_app_stopped); }) == 0;
    (void)registered;
}
