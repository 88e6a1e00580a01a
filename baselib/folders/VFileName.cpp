#include "baselib/folders/VFileName.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <system_error>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "baselib/folders/FreedesktopTrash.h"
#include "baselib/log/WriteLog.h"
#include "baselib/platform/PlatformPaths.h"
#include "baselib/platform/TreeRemoval.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/time/VDateTime.h"

namespace fs = std::filesystem;

namespace
{
constexpr std::int64_t SecondsPerDay = 86400;
constexpr std::int64_t OutdatedLogDays = 30;

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

bool IsForbiddenInName(wchar_t c)
{
    switch (c)
    {
    case L':':
    case L'*':
    case L'?':
    case L'"':
    case L'<':
    case L'>':
    case L'|':
    case L'/':
    case L'\\':
        return true;
    default:
        return false;
    }
}

std::wstring LowerAscii(std::wstring text)
{
    for (wchar_t& c : text)
    {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

std::int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::error_code LastError()
{
    return std::error_code(errno, std::generic_category());
}

// Last write time in seconds since 1970, following links.
std::int64_t LastWriteSeconds(const fs::path& path, std::error_code& error)
{
    struct stat info = {};
    if (::stat(path.c_str(), &info) != 0)
    {
        error = LastError();
        return -1;
    }
    error.clear();
    return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

// "*" matches any text; every other character stands for itself.
std::wregex MaskExpression(const std::wstring& mask)
{
    static const std::wstring Special = L".^$|()[]{}+?\\";
    std::wstring expression;
    for (const wchar_t c : mask)
    {
        if (c == L'*')
        {
            expression += L".*";
            continue;
        }
        if (Special.find(c) != std::wstring::npos)
            expression += L'\\';
        expression += c;
    }
    return std::wregex(expression, std::regex::ECMAScript);
}

// The folder to walk, or none: empty when the path is not a folder or is a link.
bool IsWalkableFolder(const fs::path& folder, std::error_code& error)
{
    const fs::file_status status = fs::symlink_status(folder, error);
    // A missing folder and a path through something that is not a folder are both "not found", no error.
    if (status.type() == fs::file_type::not_found)
        error.clear();
    if (error)
        return false;
    return fs::is_directory(status) && !fs::is_symlink(status);
}

// Whether the entry is a regular file, or a link to one.
bool IsListedFile(const VWalkedEntry& entry)
{
    struct stat target = {};
    return S_ISREG(entry.facts.st_mode) ||
           (S_ISLNK(entry.facts.st_mode) && ::stat(entry.path.c_str(), &target) == 0 && S_ISREG(target.st_mode));
}

// The files of the folder whose names match the mask and that accept takes, in the order of the walk; notes tells
// what of the folder could not be read (what was read before stays listed). A file that goes meanwhile is left out.
template <class Accept>
std::vector<VFileName> ListMatchingFiles(const std::wstring& folderText, const std::wstring& mask, std::wstring& notes,
                                         Accept accept)
{
    std::vector<VFileName> result;
    const fs::path folder(platform::ToPath(folderText));
    std::error_code error;
    if (!IsWalkableFolder(folder, error))
    {
        if (error)
            notes += L"Не удалось прочитать свойства " + folderText + L": " + StringToWString(error.message()) + L"\n";
        return result;
    }
    const std::wregex expression = MaskExpression(mask);
    for (const VWalkedEntry& entry : FolderEntries(folder, notes))
        if (IsListedFile(entry) && std::regex_match(StringToWString(entry.path.filename().string()), expression) &&
            accept(entry.path))
            result.emplace_back(StringToWString(entry.path.string()));
    return result;
}
} // namespace

VFileName::VFileName()
{
    SetUserProfileFolder();
}

VFileName::VFileName(const VFileName& folder, const std::wstring& name) : folders(folder.folders)
{
    if (!folder.name.empty())
        folders.push_back(folder.name);
    SetName(name);
}

VFileName::VFileName(const std::wstring& folderPath, const std::wstring& name)
{
    SetFolder(folderPath);
    SetName(name);
}

VFileName::VFileName(const std::wstring& folderPath, const std::wstring& baseName, const std::wstring& extension)
{
    SetFolder(folderPath);
    SetName(baseName + extension);
}

VFileName::VFileName(const std::wstring& fullName)
{
    SetFullName(fullName);
}

VFileName::VFileName(const wchar_t* fullName)
{
    SetFullName(fullName == nullptr ? std::wstring() : fullName);
}

const std::wstring& VFileName::GetSeparator()
{
    static const std::wstring separator = L"/";
    return separator;
}

std::wstring VFileName::SanitizeName(const std::wstring& name)
{
    std::wstring result = name;
    std::replace_if(result.begin(), result.end(), IsForbiddenInName, L'_');
    return result;
}

void VFileName::SanitizeFolders()
{
    for (std::size_t i = 0; i < folders.size(); ++i)
    {
        if (i == 0 && IsDriveSpec(folders[i]))
            continue;
        folders[i] = SanitizeName(folders[i]);
    }
}

void VFileName::SetFullName(const std::wstring& path)
{
    const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    if (last == path.rend())
    {
        folders.clear();
        SetName(path);
        return;
    }
    const std::size_t split = static_cast<std::size_t>(path.rend() - last) - 1;
    SetFolder(path.substr(0, split + 1));
    SetName(path.substr(split + 1));
}

void VFileName::SetFolder(const std::wstring& path)
{
    folders.clear();
    std::wstring component;
    for (const wchar_t c : path)
    {
        if (IsSeparator(c))
        {
            folders.push_back(component);
            component.clear();
        }
        else
        {
            component += c;
        }
    }
    folders.push_back(component);
    if (folders.back().empty())
        folders.pop_back();
    SanitizeFolders();
}

void VFileName::SetFolderText(const wchar_t* path)
{
    SetFolder(path == nullptr ? std::wstring() : path);
}

void VFileName::SetName(const std::wstring& newName)
{
    name = SanitizeName(newName);
}

void VFileName::SetExtension(const std::wstring& ext)
{
    const std::size_t dot = name.rfind(L'.');
    SetName(dot == std::wstring::npos ? name + ext : name.substr(0, dot) + ext);
}

void VFileName::SetUserProfileFolder()
{
    SetFolder(StringToWString(platform::UserProfileDir()));
    name.clear();
}

std::wstring VFileName::GetFullName() const
{
    return GetPath() + name;
}

std::wstring VFileName::GetPath() const
{
    std::wstring path;
    for (const std::wstring& folder : folders)
        path += folder + GetSeparator();
    return path;
}

std::wstring VFileName::GetFullNameWithoutExtension() const
{
    const std::wstring full = GetFullName();
    const std::size_t dot = full.rfind(L'.');
    return dot == std::wstring::npos ? full : full.substr(0, dot);
}

std::wstring VFileName::GetBaseName() const
{
    const std::wstring stem = GetFullNameWithoutExtension();
    const auto last = std::find_if(stem.rbegin(), stem.rend(), IsSeparator);
    return std::wstring(last.base(), stem.end());
}

bool VFileName::HasExtension(const std::wstring& ext) const
{
    const std::size_t dot = name.rfind(L'.');
    return dot != std::wstring::npos && LowerAscii(name.substr(dot)) == LowerAscii(ext);
}

bool VFileName::IsC4F() const
{
    return HasExtension(L".c4f");
}

bool VFileName::IsS4F() const
{
    return HasExtension(L".s4f");
}

bool VFileName::IsInm() const
{
    return HasExtension(L".inm");
}

bool VFileName::operator==(const VFileName& other) const
{
    return name == other.name && folders == other.folders;
}

bool VFileName::operator<(const VFileName& other) const
{
    return std::tie(folders, name) < std::tie(other.folders, other.name);
}

std::string VFileName::NativePath() const
{
    return WStringToString(GetFullName());
}

bool VFileName::Exists() const
{
    std::error_code error;
    return fs::exists(fs::path(NativePath()), error);
}

bool VFileName::CreateFolder() const
{
    return CreateFolders(GetFullName());
}

std::int64_t VFileName::GetFileSize() const
{
    const fs::path path(NativePath());
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return -1;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        throw fs::filesystem_error("file_size", path, error);
    return static_cast<std::int64_t>(size);
}

bool VFileName::GetFileTimes(FileTimes* times) const
{
    if (times == nullptr)
        NULL_POINTER_ERROR;
    const std::string path = NativePath();
    struct statx info = {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
    {
        *times = FileTimes{};
        return false;
    }
    std::error_code error;
    const bool regular = fs::is_regular_file(fs::symlink_status(fs::path(path), error));
    times->lastWriteTime = info.stx_mtime.tv_sec;
    times->size = regular ? static_cast<std::int64_t>(info.stx_size) : -1;
    times->creationTime = (info.stx_mask & STATX_BTIME) != 0 ? info.stx_btime.tv_sec : 0;
    return true;
}

bool VFileName::Remove() const
{
    const fs::path path(NativePath());
    std::error_code error;
    const bool removed = fs::remove(path, error);
    if (error)
        throw fs::filesystem_error("remove", path, error);
    return removed;
}

bool VFileName::MoveToRecycleBin() const
{
    const std::string path = NativePath();
    switch (platform::MoveToTrash(path))
    {
    case platform::VTrashResult::Moved:
        return true;
    case platform::VTrashResult::NoTrash:
        return ::unlink(path.c_str()) == 0;
    case platform::VTrashResult::Failed:
        break;
    }
    return false;
}

VFileName GetUserProfileFolder()
{
    return VFileName(StringToWString(platform::UserProfileDir()));
}

VFileName GetProgramFileName()
{
    return VFileName(StringToWString(platform::ProgramPath()));
}

bool IsDriveSpec(const std::wstring& text)
{
    return text.size() == 2 && ((text[0] >= L'A' && text[0] <= L'Z') || (text[0] >= L'a' && text[0] <= L'z')) &&
           text[1] == L':';
}

bool CreateFolders(const std::wstring& path)
{
    const fs::path folder(platform::ToPath(path));
    std::error_code error;
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

bool CreateFolders(const std::wstring& path, bool& made)
{
    fs::path folder(platform::ToPath(path));
    if (!folder.has_filename())
        folder = folder.parent_path();
    std::error_code error;
    if (folder.has_parent_path())
        fs::create_directories(folder.parent_path(), error);
    // The folder itself made exclusively: the one that makes it is told so, any other finds it there.
    made = ::mkdir(folder.c_str(), 0777) == 0;
    return fs::is_directory(folder, error);
}

std::wstring FormatBase36Unsigned(std::uint64_t number)
{
    static constexpr wchar_t Digits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    std::wstring text;
    for (; number > 0; number /= 36)
        text.insert(text.begin(), Digits[number % 36]);
    return text;
}

std::wstring FormatBase36(std::int64_t number)
{
    return number > 0 ? FormatBase36Unsigned(static_cast<std::uint64_t>(number)) : std::wstring();
}

std::wstring ToBase36String(std::int64_t number)
{
    return FormatBase36(number);
}

std::wstring MakeStampedFileName(const std::wstring& prefix, const std::wstring& extension)
{
    const VDateTime now = VDateTime::Now();
    wchar_t stamp[64];
    std::swprintf(stamp, std::size(stamp), L"[%04d%02d%02d.%02d%02d%02d.%d].", now.year, now.month, now.day, now.hour,
                  now.minute, now.second, static_cast<int>(::getpid()));
    return prefix + stamp + extension;
}

std::wstring FormatPartFileName(const std::wstring& prefix, const std::wstring& first, const std::wstring& second,
                                std::int64_t number, const std::wstring& extension)
{
    return prefix + (prefix.empty() ? L"" : L"_") + first + L"_" + second + L"_" + FormatBase36(number) + L"." +
           extension;
}

std::wstring FormatWorkName(const std::wstring& first, const std::wstring& second)
{
    const VDateTime now = VDateTime::Now();
    wchar_t stamp[64];
    std::swprintf(stamp, std::size(stamp), L"%04i.%02i.%02i %02i.%02i.%02i ", now.year, now.month, now.day, now.hour,
                  now.minute, now.second);
    return VFileName::SanitizeName(stamp + first + L"-" + second);
}

std::vector<VFileName> ListFolderFiles(const std::wstring& folder, const std::wstring& mask)
{
    std::wstring notes;
    std::vector<VFileName> files = ListMatchingFiles(folder, mask, notes, [](const fs::path&) { return true; });
    if (!notes.empty())
        WriteLog(LogLevelError, L"Не все файлы папки " + folder + L" перечислены:\n" + notes);
    return files;
}

std::vector<VFileName> ListFolderFilesFiltered(const std::wstring& folder, const std::wstring& mask, int days)
{
    const std::int64_t since = NowSeconds() - static_cast<std::int64_t>(days) * SecondsPerDay;
    std::wstring notes;
    std::vector<VFileName> files = ListMatchingFiles(folder, mask, notes,
                                                     [since](const fs::path& path)
                                                     {
                                                         std::error_code error;
                                                         const std::int64_t written = LastWriteSeconds(path, error);
                                                         // A file removed since the walk met it is no file of the
                                                         // folder.
                                                         if (error == std::errc::no_such_file_or_directory)
                                                             return false;
                                                         if (error)
                                                             throw fs::filesystem_error("last_write_time", path, error);
                                                         return written > since;
                                                     });
    if (!notes.empty())
        throw fs::filesystem_error(WStringToString(notes), platform::ToPath(folder),
                                   std::make_error_code(std::errc::io_error));
    return files;
}

std::vector<std::wstring> RemoveOldLogs(const VFileName& folder, const std::wstring& prefix)
{
    const std::int64_t outdated = NowSeconds() - OutdatedLogDays * SecondsPerDay;
    std::vector<std::wstring> removed;
    for (const VFileName& file : ListFolderFiles(folder.GetFullName(), prefix + L"*.log"))
    {
        const fs::path path(platform::ToPath(file.GetFullName()));
        std::error_code error;
        const std::int64_t written = LastWriteSeconds(path, error);
        // Another program starting at once clears the same old logs.
        if (error == std::errc::no_such_file_or_directory)
            continue;
        if (error)
            throw fs::filesystem_error("last_write_time", path, error);
        if (written < outdated && file.Remove())
            removed.push_back(file.GetFullName());
    }
    return removed;
}
