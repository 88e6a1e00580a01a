#include "brenk/passport/VBpdPackageReader.h"

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/VWorkerThread.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

VBpdPackageReader::VBpdPackageReader(const std::wstring& folder, const std::wstring& entity, VRowTest counts,
                                     std::vector<std::wstring> keyNames, const std::stop_token& stop, VRowTest apart)
    : folder(folder), entity(entity), keyNames(std::move(keyNames)), apart(apart)
{
    // The attributes' names, as the files write them.
    for (std::wstring& name : this->keyNames)
        name = LowerCase(name);
    Check(counts, stop);
    Rewind();
}

VBpdPackageReader::VBpdPackageReader(const VBpdPackageReader& checked, VRowTest counts)
    : folder(checked.folder), entity(checked.entity), fileCount(checked.fileCount), keyNames(checked.keyNames),
      apart(checked.apart), readsFields(counts != nullptr || apart != nullptr)
{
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

// What the check of one file found: its rows, those counted and the keys that they name, or why it is left out.
struct VBpdPackageReader::VFileCheck
{
    explicit VFileCheck(std::int32_t file) : file(file), keys(file) {}

    std::int32_t file;
    std::optional<VPackageFileFault> fault;
    std::wstring reason;
    // The package_num of the file's header, when the header was read as far.
    std::optional<std::int32_t> number;
    // A missing file that the next one does not follow either: the walk ends at it.
    bool endsWalk = false;
    std::int32_t rows = 0;
    std::int32_t counted = 0;
    VPackageKeys::VFileKeys keys;
};

// The further files handed out to the check's threads in the package's order: a thread takes the next one while it
// comes before the walk's end as far as it is known yet, so that every file up to the end is checked once.
struct VBpdPackageReader::VFileClaims
{
    explicit VFileClaims(std::int32_t fileCount) : end(fileCount) {}

    // Wide enough that threads taking past the largest file count never wrap round.
    std::atomic<std::int64_t> next{1};
    std::atomic<std::int64_t> end;

    std::optional<std::int32_t> Take()
    {
        const std::int64_t file = next++;
        if (file >= end.load())
            return std::nullopt;
        return static_cast<std::int32_t>(file);
    }
    // The walk ends at the file: no file after it is taken.
    void EndAt(std::int32_t file)
    {
        for (std::int64_t known = end.load(); file + 1 < known && !end.compare_exchange_weak(known, file + 1);)
        {
        }
    }
};

void VBpdPackageReader::Check(VRowTest counts, const std::stop_token& stop)
{
    readsFields = counts != nullptr || apart != nullptr;
    const bool first = OpenFile(0) && ReadHeader();
    fileCount = first ? packageCount : 0;
    if (fileCount <= 0)
    {
        readsFields = true;
        return;
    }
    VPackageKeys found;
    std::vector<VFileCheck> checks = CheckFiles(counts, found, stop);
    // The walk over the files in their order: the first one broken leaves the package unloaded, a further one left
    // out is logged, the files taken give their rows and keys.
    std::vector<VPackageKeys::VFileKeys*> taken;
    std::int32_t number = 0;
    walkEnd = fileCount;
    for (VFileCheck& check : checks)
    {
        if (check.number)
            number = *check.number;
        if (check.file == 0 && check.fault)
        {
            leftOut.insert(0);
            fileCount = 0;
            break;
        }
        if (check.fault)
        {
            NoteProblem(check.file, *check.fault, check.reason, number);
            if (!check.endsWalk)
                continue;
            walkEnd = check.file + 1;
            break;
        }
        rowCount += check.rows;
        countedRows += check.counted;
        taken.push_back(&check.keys);
    }
    keyRows.clear();
    keys = found.Take(taken, &keyRows);
    readsFields = true;
}

std::vector<VBpdPackageReader::VFileCheck> VBpdPackageReader::CheckFiles(VRowTest counts, VPackageKeys& found,
                                                                        const std::stop_token& stop)
{
    VFileClaims claims(fileCount);
    // The check's own stop: the caller's, or a thread's failure, which ends the others' work at their next row.
    std::stop_source ended;
    const std::stop_callback relay(stop, [&ended] { ended.request_stop(); });
    const std::size_t helperCount =
        static_cast<std::size_t>(std::min<std::int64_t>(fileCount - 1, static_cast<std::int64_t>(CheckThreads) - 1));
    std::vector<std::vector<VFileCheck>> done(helperCount + 1);
    std::vector<std::unique_ptr<VBpdPackageReader>> checkers;
    for (std::size_t i = 0; i <= helperCount; ++i)
        checkers.push_back(std::unique_ptr<VBpdPackageReader>(new VBpdPackageReader(*this, counts)));
    std::vector<VWorkerThread> helpers(helperCount);
    // The first failure of any thread, the one that stopped the others: what they throw then says only that.
    std::mutex failing;
    std::exception_ptr failure;
    const auto fail = [&](std::exception_ptr error)
    {
        {
            const std::lock_guard lock(failing);
            if (!failure)
                failure = std::move(error);
        }
        ended.request_stop();
    };
    try
    {
        for (std::size_t i = 0; i < helperCount; ++i)
        {
            const auto job = [&, i]
            {
                try
                {
                    checkers[i + 1]->CheckClaimed(claims, counts, found, done[i + 1], ended.get_token());
                }
                catch (...)
                {
                    fail(std::current_exception());
                }
            };
            try
            {
                helpers[i].Start(job);
            }
            catch (const std::system_error&)
            {
                // No thread to be had: the others take its share.
                break;
            }
        }
        // This reader stands on the first file's first row; a first file broken ends the walk at once.
        done[0].emplace_back(0);
        done[0].back().number = packageNumber;
        CheckRows(done[0].back(), counts, found, ended.get_token());
        if (done[0].back().fault)
            claims.EndAt(0);
        checkers[0]->CheckClaimed(claims, counts, found, done[0], ended.get_token());
    }
    catch (...)
    {
        fail(std::current_exception());
    }
    // Every helper has ended before the check goes on or fails.
    for (VWorkerThread& helper : helpers)
        if (std::exception_ptr error = helper.Wait())
            fail(std::move(error));
    if (failure)
        std::rethrow_exception(failure);
    std::vector<VFileCheck> checks;
    for (std::vector<VFileCheck>& threadChecks : done)
        std::move(threadChecks.begin(), threadChecks.end(), std::back_inserter(checks));
    std::sort(checks.begin(), checks.end(),
              [](const VFileCheck& a, const VFileCheck& b) { return a.file < b.file; });
    return checks;
}

void VBpdPackageReader::CheckClaimed(VFileClaims& claims, VRowTest counts, VPackageKeys& found,
                                     std::vector<VFileCheck>& done, const std::stop_token& stop)
{
    for (std::optional<std::int32_t> file = claims.Take(); file; file = claims.Take())
    {
        done.push_back(CheckFile(*file, counts, found, stop));
        if (done.back().endsWalk)
            claims.EndAt(*file);
    }
}

VBpdPackageReader::VFileCheck VBpdPackageReader::CheckFile(std::int32_t file, VRowTest counts, VPackageKeys& found,
                                                           const std::stop_token& stop)
{
    VFileCheck check(file);
    const std::wstring path = FilePath(file);
    const auto leftOutAs = [&](VPackageFileFault fault, std::wstring reason)
    {
        check.fault = fault;
        check.reason = std::move(reason);
        return std::move(check);
    };
    if (!OpenFile(file))
    {
        const bool exists = std::filesystem::exists(platform::ToPath(path));
        // The walk goes on past one missing file, not along a package count that no files follow.
        check.endsWalk = !exists && (file + 1 >= fileCount ||
                                     !std::filesystem::exists(platform::ToPath(FilePath(file + 1))));
        return leftOutAs(exists ? VPackageFileFault::Broken : VPackageFileFault::Missing, LoadFailure(path));
    }
    if (!ReadNumbers())
        return leftOutAs(VPackageFileFault::Broken, LoadFailure(path));
    check.number = packageNumber;
    if (!ReadFirstRow())
        return leftOutAs(VPackageFileFault::Broken, LoadFailure(path));
    if (packageNumber != file + 1)
        return leftOutAs(VPackageFileFault::Stale, L"Номер пакета " + std::to_wstring(packageNumber) + L" в файле " +
                                                       path + L" не следует за номером " + std::to_wstring(file) +
                                                       L" предыдущего файла");
    CheckRows(check, counts, found, stop);
    return check;
}

void VBpdPackageReader::CheckRows(VFileCheck& check, VRowTest counts, VPackageKeys& found,
                                  const std::stop_token& stop)
{
    std::vector<std::wstring> key(keyNames.size());
    for (bool onRow = true; onRow; onRow = NextInFile())
    {
        if (stop.stop_requested())
            throw std::runtime_error(WStringToString(L"Чтение пакета " + entity + L" прервано."));
        ++check.rows;
        if (counts != nullptr && !counts(*this))
            continue;
        ++check.counted;
        if (keyNames.empty())
            continue;
        for (std::size_t i = 0; i < keyNames.size(); ++i)
        {
            const std::wstring* value = stream.Attribute(keyNames[i]);
            key[i] = value != nullptr ? *value : std::wstring();
        }
        if (apart == nullptr || apart(*this))
        {
            found.Note(check.keys, key);
            continue;
        }
        key.emplace_back();
        found.Note(check.keys, key);
        key.pop_back();
    }
    if (!stream.Failed())
        return;
    check.fault = VPackageFileFault::Broken;
    check.reason = LoadFailure(FilePath(check.file));
    // A file that breaks off after some of its rows gives none of them, nor its keys.
    found.Drop(check.keys);
}

bool VBpdPackageReader::Rewind()
{
    failed = false;
    valid = fileCount > 0 && OpenFile(0) && ReadHeader();
    return valid;
}

bool VBpdPackageReader::ReadHeader()
{
    return ReadNumbers() && ReadFirstRow();
}

bool VBpdPackageReader::ReadNumbers()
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
    return true;
}

bool VBpdPackageReader::ReadFirstRow()
{
    if (!stream.NextElement(1) || !EqualIgnoringCase(stream.Name(), entity))
        return false;
    stream.ReadAttributes(row);
    hasRow = true;
    return true;
}

void VBpdPackageReader::NoteProblem(std::int32_t fileSuffix, VPackageFileFault fault, const std::wstring& reason,
                                    std::int32_t number)
{
    leftOut.insert(fileSuffix);
    problems.push_back({FileName(fileSuffix), fault, reason, fileSuffix + 1, number});
}

bool VBpdPackageReader::OpenNextFile()
{
    hasRow = false;
    row.clear();
    for (std::int32_t next = suffix + 1; next < walkEnd; ++next)
    {
        if (leftOut.count(next) != 0)
            continue;
        // Read whole before, not whole now: the walk ends, and the caller learns it by Failed.
        if (!OpenFile(next) || !ReadHeader() || packageNumber != next + 1)
            return failed = true, false;
        return true;
    }
    return false;
}

bool VBpdPackageReader::NextInFile()
{
    if (!stream.NextElement(1))
        return false;
    if (readsFields)
        stream.ReadAttributes(row);
    return true;
}

bool VBpdPackageReader::Next()
{
    if (!hasRow)
        return false;
    if (NextInFile())
        return true;
    if (stream.Failed())
    {
        // Read whole before, broken now: the walk ends, and the caller learns it by Failed.
        failed = true;
        hasRow = false;
        row.clear();
        return false;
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
