#include "dblib/dblib/EmbeddedEngineFile.h"

#include <firebird/Interface.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"

namespace
{
namespace fs = std::filesystem;

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The engine's configuration folder: the one FIREBIRD names (the user's own, once the engine is prepared), or the
// distribution's.
fs::path EngineRoot()
{
    const char* given = std::getenv("FIREBIRD");
    return given != nullptr && *given != '\0' ? fs::path(given) : fs::path(TG_FIREBIRD_ROOT);
}

// The folder $(this) stands for: that of the configuration file, or of the file its link names (the user's engine
// folder links the distribution's databases.conf).
fs::path ThisFolder(const fs::path& conf)
{
    std::error_code error;
    if (!fs::is_symlink(conf, error))
        return conf.parent_path();
    const fs::path target = fs::read_symlink(conf, error);
    if (error)
        return conf.parent_path();
    return (target.is_relative() ? conf.parent_path() / target : target).parent_path();
}

// The value of a macro of the engine's configuration files, none for a name it does not know.
std::optional<std::string> MacroValue(const std::string& name, const fs::path& conf)
{
    if (name == "root")
        return EngineRoot().string();
    if (name == "this")
        return ThisFolder(conf).string();
    Firebird::IConfigManager* manager = Firebird::fb_get_master_interface()->getConfigManager();
    if (name == "install")
        return manager->getInstallDirectory();
    struct Directory
    {
        const char* name;
        unsigned code;
    };
    static const Directory directories[] = {
        {"dir_conf", Firebird::IConfigManager::DIR_CONF},
        {"dir_secdb", Firebird::IConfigManager::DIR_SECDB},
        {"dir_plugins", Firebird::IConfigManager::DIR_PLUGINS},
        {"dir_udf", Firebird::IConfigManager::DIR_UDF},
        {"dir_sample", Firebird::IConfigManager::DIR_SAMPLE},
        {"dir_sampledb", Firebird::IConfigManager::DIR_SAMPLEDB},
        {"dir_intl", Firebird::IConfigManager::DIR_INTL},
        {"dir_msg", Firebird::IConfigManager::DIR_MSG},
    };
    std::string lower = name;
    for (char& letter : lower)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (const Directory& directory : directories)
        if (lower == directory.name)
        {
            const char* value = manager->getDirectory(directory.code);
            return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
    return std::nullopt;
}

// The value with its macros expanded; none when one is unknown.
std::optional<std::string> Expanded(const std::string& value, const fs::path& conf)
{
    std::string result;
    for (std::size_t at = 0; at < value.size();)
    {
        const std::size_t start = value.find("$(", at);
        if (start == std::string::npos)
        {
            result += value.substr(at);
            break;
        }
        const std::size_t end = value.find(')', start);
        if (end == std::string::npos)
            return std::nullopt;
        const std::optional<std::string> macro = MacroValue(value.substr(start + 2, end - start - 2), conf);
        if (!macro)
            return std::nullopt;
        result += value.substr(at, start - at) + *macro;
        at = end + 1;
    }
    return result;
}

// The files an include line of the configuration file names: its value with the macros expanded, a relative one
// against the folder of the file ($(this)), and a star in its last part matching any name there, in name order.
std::vector<fs::path> IncludedFiles(const std::string& value, const fs::path& conf)
{
    const std::optional<std::string> expanded = Expanded(value, conf);
    if (!expanded)
        return {};
    fs::path named(*expanded);
    if (named.is_relative())
        named = ThisFolder(conf) / named;
    const std::string pattern = named.filename().string();
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos)
        return {named};
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(named.parent_path(), error))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() + 1 >= pattern.size() && name.starts_with(pattern.substr(0, star)) &&
            name.ends_with(pattern.substr(star + 1)) && entry.is_regular_file(error))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The includes the engine follows, one within another, at most.
constexpr int kIncludeDepth = 16;

// The file the alias names in the configuration file: its lines "alias = file" outside the braces of a database's
// own settings, and those of the files its include lines name, where they stand, names compared exactly as the engine
// compares them on this system; none from a missing file. A file that is there but cannot be read to its end throws:
// an alias in its lines not read would send the engine to a file other than the one checked and claimed. A file met
// again (searched: those met so far) adds nothing, so files that include one another are each read once.
std::optional<std::string> AliasFile(const std::string& alias, const fs::path& conf, std::set<fs::path>& searched,
                                     int depth = 0)
{
    if (!searched.insert(conf.lexically_normal()).second)
        return std::nullopt;
    const std::optional<std::vector<std::string>> lines = ReadFileLines(conf);
    // Missing as the engine's open finds it: a link to a file no longer there is no file either; a file that cannot
    // even be looked at is not known to be missing.
    std::error_code error;
    if (!lines && fs::status(conf, error).type() == fs::file_type::not_found)
        return std::nullopt;
    if (!lines)
        throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл псевдонимов встроенного движка базы данных.",
                                L"Файл " + platform::ToWide(conf) +
                                    L" не прочитан до конца: база данных, которую он называет, не определена.");
    int braces = 0;
    for (std::string line : *lines)
    {
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty())
            continue;
        if (line.front() == '{' || line.front() == '}')
        {
            braces += line.front() == '{' ? 1 : -1;
            if (line.size() > 1 && line.back() == '}' && line.front() == '{')
                --braces;
            continue;
        }
        if (braces == 0 && depth < kIncludeDepth && line.starts_with("include") && line.size() > 7 &&
            (line[7] == ' ' || line[7] == '\t'))
        {
            for (const fs::path& included : IncludedFiles(Trimmed(line.substr(7)), conf))
                if (const std::optional<std::string> file = AliasFile(alias, included, searched, depth + 1))
                    return file;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (braces > 0 || equals == std::string::npos || Trimmed(line.substr(0, equals)) != alias)
            continue;
        std::string value = Trimmed(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::optional<std::string> file = Expanded(value, conf);
        if (file && fs::path(*file).is_absolute())
            return fs::path(*file).lexically_normal().string();
    }
    return std::nullopt;
}
} // namespace

std::string EmbeddedEngineFile(const std::string& name)
{
    const std::string trimmed = Trimmed(name);
    std::set<fs::path> searched;
    if (const std::optional<std::string> file = AliasFile(trimmed, EngineRoot() / "databases.conf", searched))
        return *file;
    std::error_code error;
    const fs::path absolute = fs::absolute(trimmed, error);
    return error ? trimmed : absolute.string();
}
