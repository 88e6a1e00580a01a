#pragma once

// What the desktop's openers were given while an object of this class lives. scripts/test puts a recording stand-in
// of them (scripts/test-opener: xdg-open, x-www-browser, …) first on the tests' PATH; here it records into a file of
// this object and ends with the given code (a code other than 0 is an opener that found no application).

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"

class VOpenedDocuments
{
public:
    explicit VOpenedDocuments(int exitCode = 0)
        : saved(std::getenv("TG_OPENED_LOG") ? std::getenv("TG_OPENED_LOG") : "")
    {
        ::setenv("TG_OPENED_LOG", (folder.Path() / "opened").c_str(), 1);
        ::setenv("TG_OPENER_EXIT", std::to_string(exitCode).c_str(), 1);
    }
    ~VOpenedDocuments()
    {
        ::unsetenv("TG_OPENER_EXIT");
        ::setenv("TG_OPENED_LOG", saved.c_str(), 1);
    }
    VOpenedDocuments(const VOpenedDocuments&) = delete;
    VOpenedDocuments& operator=(const VOpenedDocuments&) = delete;

    // Each call in its order: the name the opener was called by and its arguments, each after a tab.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        std::ifstream file(folder.Path() / "opened");
        for (std::string line; std::getline(file, line);)
            calls.push_back(line);
        return calls;
    }
    // Whether xdg-open was given the path as its one argument.
    bool Opened(const std::filesystem::path& path) const
    {
        for (const std::string& call : Calls())
            if (call == "xdg-open\t" + path.string())
                return true;
        return false;
    }

private:
    TempFolder folder;
    std::string saved;
};
