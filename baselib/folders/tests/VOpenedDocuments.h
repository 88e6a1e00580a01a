#pragma once

// What the desktop's openers were given while an object of this class lives. The object puts the recording stand-in
// of them (scripts/test-opener under the names xdg-open, x-www-browser, …) first on the PATH and in BROWSER, as
// scripts/test does for every test, so that a test run alone starts no real application either; the stand-in
// records into a file of this object and ends with the given code (a code other than 0 is an opener that found no
// application). The PATH, BROWSER and the record's file are given back when the object goes.

#include <filesystem>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"

class VOpenedDocuments
{
public:
    explicit VOpenedDocuments(int exitCode = 0);
    ~VOpenedDocuments();
    VOpenedDocuments(const VOpenedDocuments&) = delete;
    VOpenedDocuments& operator=(const VOpenedDocuments&) = delete;

    // Each call in its order: the name the opener was called by and its arguments, each after a tab.
    std::vector<std::string> Calls() const;
    // Whether xdg-open was given the path as its one argument.
    bool Opened(const std::filesystem::path& path) const;

private:
    TempFolder folder;
    // The environment's values before, and whether each was set.
    struct VSaved
    {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<VSaved> saved;
};
