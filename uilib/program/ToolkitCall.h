#pragma once

// A call of the toolkit's own libraries (GTK, GDK, GLib), looked up in those the toolkit has loaded, so that the suite
// builds without their headers: null when the toolkit lacks it.

#include <dlfcn.h>

template <typename Call> Call ToolkitCall(const char* name)
{
    return reinterpret_cast<Call>(::dlsym(RTLD_DEFAULT, name));
}
