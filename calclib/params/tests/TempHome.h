#pragma once

// HOME pointed at an empty temp folder while it lives, so that the settings folder and its developer files
// (.debug, .kespdebug) are the test's own and never those of whoever runs the tests. The developer settings
// are read once per process: a test that relies on their defaults creates this before its first read.

#include <cstdlib>
#include <optional>
#include <string>

#include "baselib/folders/tests/TempFolder.h"

class TempHome
{
public:
    TempHome()
    {
        if (const char* old = std::getenv("HOME"); old != nullptr)
            saved = old;
        setenv("HOME", folder.Path().c_str(), 1);
    }
    ~TempHome()
    {
        if (saved)
            setenv("HOME", saved->c_str(), 1);
        else
            unsetenv("HOME");
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const TempFolder& Folder() const { return folder; }

private:
    TempFolder folder;
    std::optional<std::string> saved;
};
