#include "baselib/settings/VDebugSetting.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <vector>

#include "baselib/folders/VDirectory.h"
#include "baselib/log/WriteLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"

namespace
{
// The white space of the settings form: space, tab, line feed, vertical tab, form feed, carriage return.
bool IsFormSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The whole line is the key, optional white space, "=", optional white space and at least one more
// character that is not a line break, that is the form key + "(\t|\s){0,}=(\t|\s){0,}.+". Matched by hand:
// the library's regular expressions recurse once per character and overflow the stack on a long line.
bool MatchesSettingForm(const std::string& line, const std::string& key)
{
    if (line.compare(0, key.size(), key) != 0)
        return false;
    std::size_t position = key.size();
    while (position < line.size() && IsFormSpace(line[position]))
        ++position;
    if (position == line.size() || line[position] != '=')
        return false;
    const std::string_view value = std::string_view(line).substr(position + 1);
    // The value part may hold a line break only inside the white space before its first character.
    const std::size_t lastBreak = value.find_last_of("\r\n");
    if (lastBreak == std::string_view::npos)
        return !value.empty();
    for (std::size_t i = 0; i < lastBreak; ++i)
    {
        if (!IsFormSpace(value[i]))
            return false;
    }
    return lastBreak + 1 < value.size();
}

// A settings file that is there and cannot be read is told once a process, not at each of its settings.
void TellUnread(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error)
        return;
    static std::mutex toldGuard;
    static std::set<std::string> told;
    const std::lock_guard lock(toldGuard);
    if (told.insert(path).second)
        WriteLog(LogLevelError, L"Не удалось прочитать файл настроек " + StringToWString(path) +
                                    L": все его настройки взяты по умолчанию");
}
} // namespace

std::string DebugSettingsPath(VDebugFile file)
{
    const wchar_t* name = file == VDebugFile::KespDebug ? L".kespdebug" : L".debug";
    return WStringToString(VFileName(VDirectory::Instance().GetConfigDir(), name).GetFullName());
}

std::optional<std::string> FindDebugSettingLine(const std::string& path, const std::string& key)
{
    // A file not read to its end sets nothing: every setting keeps its default, and the file is told once.
    const std::optional<std::vector<std::string>> lines = ReadFileLines(path);
    if (!lines)
    {
        TellUnread(path);
        return std::nullopt;
    }
    for (std::string line : *lines)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (MatchesSettingForm(line, key))
            return line;
    }
    return std::nullopt;
}
