#include "brenk/passport/VBpdPackageReader.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

VBpdPackageReader::VBpdPackageReader(const std::wstring& folder, const std::wstring& entity, VRowTest counts,
                                     std::vector<std::wstring> keyNames, const std::stop_token& stop)
    : folder(folder), entity(entity), keyNames(std::move(keyNames))
{
    // The attributes' names, as the files write them.
    for (std::wstring& name : this->keyNames)
        name = LowerCase(name);
    Check(counts, stop);
    Rewind();
}

std::wstring VBpdPackageReader::FileName(std::int32_t fileSuffix) const
{
    wchar_t number[16];
    std::swprintf(number, sizeof(number) / sizeof(number[0]), L"%02d", static_cast<int>(fileSuffix));
    return entity + L"." + number + L".xml";
}

std::wstring VBpdPackageReader::FilePath(std::int32_t fileSuffix) const
{
    // Each file of the package is found under its name on disk, whatever its letter case.
    const std::filesystem::path root = platform::ToPath(folder);
    const std::wstring name = FileName(fileSuffix);
    const auto found = FindPackageFile(root, name);
    return platform::ToWide(found ? *found : root / platform::ToPath(name));
}

bool VBpdPackageReader::OpenFile(std::int32_t fileSuffix)
{
    suffix = fileSuffix;
    return stream.Open(FilePath(fileSuffix));
}

void VBpdPackageReader::Check(VRowTest counts, const std::stop_token& stop)
{
    checking = true;
    readsFields = counts != nullptr;
    bool first = OpenFile(0) && ReadHeader();
    fileCount = first ? packageCount : 0;
    // The rows of each file, and those counted: a file found broken after some of its rows gives none of them.
    std::map<std::int32_t, std::pair<std::int32_t, std::int32_t>> rows;
    // Each key once: those of the files walked whole, and those that the file being walked brings first, in the
    // order of their first rows, taken once the file ends whole and forgotten when it is left out.
    std::set<std::vector<std::wstring>> known;
    std::vector<std::set<std::vector<std::wstring>>::iterator> fileKeys;
    std::int32_t keysFile = suffix;
    const auto endKeysFile = [&]
    {
        for (const auto& fileKey : fileKeys)
            if (leftOut.count(keysFile) == 0)
                keys.push_back(*fileKey);
            else
                known.erase(fileKey);
        fileKeys.clear();
        keysFile = suffix;
    };
    std::vector<std::wstring> key(keyNames.size());
    for (bool onRow = first; onRow; onRow = Next())
    {
        if (stop.stop_requested())
            throw std::runtime_error(WStringToString(L"Чтение пакета " + entity + L" прервано."));
        auto& [all, counted] = rows[suffix];
        ++all;
        if (counts != nullptr && !counts(*this))
            continue;
        ++counted;
        if (keyNames.empty())
            continue;
        for (std::size_t i = 0; i < keyNames.size(); ++i)
        {
            const std::wstring* value = stream.Attribute(keyNames[i]);
            key[i] = value != nullptr ? *value : std::wstring();
        }
        if (suffix != keysFile)
            endKeysFile();
        // A key met before costs no copy.
        if (known.find(key) == known.end())
            fileKeys.push_back(known.insert(key).first);
    }
    endKeysFile();
    // The first file broke off: the package is not loaded at all.
    if (first && leftOut.count(0) != 0)
        fileCount = 0;
    if (fileCount == 0)
        keys.clear();
    for (const auto& [file, count] : rows)
        if (fileCount > 0 && leftOut.count(file) == 0)
        {
            rowCount += count.first;
            countedRows += count.second;
        }
    checking = false;
    readsFields = true;
}

bool VBpdPackageReader::Rewind()
{
    failed = false;
    valid = fileCount > 0 && OpenFile(0) && ReadHeader();
    return valid;
}

bool VBpdPackageReader::ReadHeader()
{
    hasRow = false;
    row.clear();
    if (!EqualIgnoringCase(stream.Name(), L"objects"))
        return false;
    VXmlRow root;
    stream.ReadAttributes(root);
    auto text = [&root](const wchar_t* name)
    {
        const auto found = root.find(name);
        return found == root.end() ? std::wstring() : found->second;
    };
    version = text(L"version_bpd");
    roadCode = text(L"dor");
    const auto number = ParseWholeInt32(text(L"package_num"));
    const auto count = ParseWholeInt32(text(L"package_count"));
    if (!number || !count)
        return false;
    packageNumber = *number;
    packageCount = *count;
    if (!stream.NextElement(1) || !EqualIgnoringCase(stream.Name(), entity))
        return false;
    stream.ReadAttributes(row);
    hasRow = true;
    return true;
}

void VBpdPackageReader::NoteProblem(std::int32_t fileSuffix, VPackageFileFault fault, const std::wstring& reason)
{
    VLogStream(LogLevelError) << reason;
    leftOut.insert(fileSuffix);
    problems.push_back({FileName(fileSuffix), fault, reason, fileSuffix + 1, packageNumber});
}

bool VBpdPackageReader::OpenNextFile()
{
    hasRow = false;
    row.clear();
    for (std::int32_t next = suffix + 1; next < fileCount; ++next)
    {
        if (leftOut.count(next) != 0)
            continue;
        const std::wstring path = FilePath(next);
        if (!OpenFile(next))
        {
            if (!checking)
                return failed = true, false;
            const bool exists = std::filesystem::exists(platform::ToPath(path));
            NoteProblem(next, exists ? VPackageFileFault::Broken : VPackageFileFault::Missing,
                        LoadFailure(path));
            // The walk goes on past one missing file, not along a package count that no files follow.
            if (!exists && (next + 1 >= fileCount || !std::filesystem::exists(platform::ToPath(FilePath(next + 1)))))
                return false;
            continue;
        }
        if (!ReadHeader())
        {
            if (!checking)
                return failed = true, false;
            NoteProblem(next, VPackageFileFault::Broken, LoadFailure(path));
            continue;
        }
        if (packageNumber != next + 1)
        {
            if (!checking)
                return failed = true, false;
            NoteProblem(next, VPackageFileFault::Stale,
                        L"Номер пакета " + std::to_wstring(packageNumber) + L" в файле " + path +
                            L" не следует за номером " + std::to_wstring(next) + L" предыдущего файла");
            continue;
        }
        return true;
    }
    return false;
}

bool VBpdPackageReader::Next()
{
    if (!hasRow)
        return false;
    if (stream.NextElement(1))
    {
        if (readsFields)
            stream.ReadAttributes(row);
        return true;
    }
    if (stream.Failed())
    {
        if (!checking)
        {
            // Read whole before, broken now: the walk ends, and the caller learns it by Failed.
            failed = true;
            hasRow = false;
            row.clear();
            return false;
        }
        if (suffix == 0)
        {
            // The first file is the package's: the reader is invalid, and the caller says so.
            leftOut.insert(0);
            hasRow = false;
            row.clear();
            return false;
        }
        NoteProblem(suffix, VPackageFileFault::Broken,
                    LoadFailure(FilePath(suffix)));
    }
    return OpenNextFile();
}

// What the log says of a file that did not load, with the parser's or the markup check's reason where there is one.
std::wstring VBpdPackageReader::LoadFailure(const std::wstring& path) const
{
    return L"Не удалось загрузить файл " + path + (stream.Error().empty() ? L"" : L" (" + stream.Error() + L")");
}

std::optional<std::wstring> VBpdPackageReader::GetAttribute(const std::wstring& name, VNameCase nameCase) const
{
    const auto found = row.find(nameCase == VNameCase::LowerCase ? LowerCase(name) : name);
    if (!hasRow || found == row.end())
        return std::nullopt;
    return found->second;
}

bool VBpdPackageReader::HasAttribute(const std::wstring& name, VNameCase nameCase) const
{
    return GetAttribute(name, nameCase).has_value();
}

std::optional<std::wstring> VBpdPackageReader::GetNumberText(const std::wstring& name, VNameCase nameCase) const
{
    auto value = GetAttribute(name, nameCase);
    if (value)
        *value = CommaToPoint(*value);
    return value;
}

std::vector<VPackageFileProblem> CheckPackageFolder(const std::wstring& folder)
{
    const std::wstring firstSuffix = L".00.xml";
    std::vector<std::wstring> entities;
    std::error_code error;
    for (std::filesystem::directory_iterator it(platform::ToPath(folder), error), end; !error && it != end;
         it.increment(error))
    {
        const std::wstring name = platform::ToWide(it->path().filename());
        if (LowerCase(name).ends_with(firstSuffix) && it->is_regular_file(error))
            entities.push_back(name.substr(0, name.size() - firstSuffix.size()));
    }
    std::sort(entities.begin(), entities.end());
    std::vector<VPackageFileProblem> problems;
    for (const std::wstring& entity : entities)
    {
        const VBpdPackageReader package(folder, entity);
        if (!package.IsValid())
            problems.push_back({entity + firstSuffix, VPackageFileFault::Broken, L"", 1, 0});
        problems.insert(problems.end(), package.Problems().begin(), package.Problems().end());
    }
    return problems;
}
