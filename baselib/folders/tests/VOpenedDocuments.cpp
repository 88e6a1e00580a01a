#include "baselib/folders/tests/VOpenedDocuments.h"

#include <cstdlib>
#include <fstream>

namespace
{
const char* const Openers[] = {"xdg-open", "x-www-browser", "sensible-browser", "www-browser", "run-mailcap"};
}

VOpenedDocuments::VOpenedDocuments(int exitCode)
{
    for (const char* name : {"PATH", "BROWSER", "TG_OPENED_LOG", "TG_OPENER_EXIT"})
    {
        const char* value = std::getenv(name);
        saved.push_back({name, value != nullptr, value ? value : ""});
    }
    const std::filesystem::path openers = folder.Path() / "openers";
    std::filesystem::create_directory(openers);
    for (const char* opener : Openers)
        std::filesystem::create_symlink(TG_TEST_OPENER, openers / opener);
    // saved[0] is PATH because the loop above names it first. If PATH was unset no colon is added,
    // since an empty entry would mean the current directory.
    const std::string path = saved[0].set ? openers.string() + ":" + saved[0].value : openers.string();
    ::setenv("PATH", path.c_str(), 1);
    ::setenv("BROWSER", (openers / "x-www-browser").c_str(), 1);
    ::setenv("TG_OPENED_LOG", (folder.Path() / "opened").c_str(), 1);
    ::setenv("TG_OPENER_EXIT", std::to_string(exitCode).c_str(), 1);
}

VOpenedDocuments::~VOpenedDocuments()
{
    for (const VSaved& variable : saved)
        if (variable.set)
            ::setenv(variable.name, variable.value.c_str(), 1);
        else
            ::unsetenv(variable.name);
}

std::vector<std::string> VOpenedDocuments::Calls() const
{
    std::vector<std::string> calls;
    std::ifstream file(folder.Path() / "opened");
    for (std::string line; std::getline(file, line);)
        calls.push_back(line);
    return calls;
}

bool VOpenedDocuments::Opened(const std::filesystem::path& path) const
{
    for (const std::string& call : Calls())
        if (call == "xdg-open\t" + path.string())
            return true;
    return false;
}
