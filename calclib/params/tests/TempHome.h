#pragma once

// HOME pointed at an empty temp folder while it lives, so that the settings folder and its developer files
// (.debug, .kespdebug) are the test's own and never those of whoever runs the tests. The developer settings
// are read once per process: a test that relies on their defaults creates this before its first read.

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/tests/VScopedVariable.h"

class TempHome
{
public:
    TempHome() : home("HOME", folder.Path().string()) {}

    const TempFolder& Folder() const { return folder; }

private:
    TempFolder folder;
    VScopedVariable home;
};
