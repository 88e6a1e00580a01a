#include "baselib/settings/VDebugSetting.h"

#include <fstream>
#include <regex>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/Strings.h"

std::string DebugSettingsPath(VDebugFile file)
{
    const wchar_t* name = file == VDebugFile::KespDebug ? L".kespdebug" : L".debug";
    return WStringToString(VFileName(VDirectory::Instance().GetConfigDir(), name).GetFullName());
}

std::optional<std::string> FindDebugSettingLine(const std::string& path, const std::string& key)
{
    std::ifstream in(path);
    if (!in.is_open())
        return std::nullopt;
    const std::regex form(key + R"((\t|\s){0,}=(\t|\s){0,}.+)", std::regex::ECMAScript);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (std::regex_match(line, form))
            return line;
    }
    return std::nullopt;
}
