// The check of a GORS package's files on several threads at once: what it counts, notes and leaves out is what one walk
// over the files in their order finds, whatever file of the package is not whole and whichever thread checks it.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "brenk/passport/VBpdPackageReader.h"

namespace
{
using VKeys = std::vector<std::vector<std::wstring>>;

// The kinds of a further file of a package, as the folder holds it.
enum class VFileKind
{
    Whole,
    Missing,
    // Nothing in it: it does not open as XML.
    Empty,
    // A header and no row.
    WithoutRows,
    // Cut inside its rows.
    CutOff,
    // A package_num of another place.
    Stale,
};

// A row of a generated package: its way (from a small pool, so that files share ways) and whether the test counts
// it.
struct VRow
{
    int way;
    bool counted;
};

std::string FileName(int file)
{
    char name[32];
    std::snprintf(name, sizeof(name), "nakl.%02d.xml", file);
    return name;
}

std::string Header(int number, int count)
{
    return "<objects version_bpd='1' dor='1' package_count='" + std::to_string(count) + "' package_num='" +
           std::to_string(number) + "'>";
}

std::string Rows(const std::vector<VRow>& rows, int file)
{
    std::string text;
    for (std::size_t row = 0; row < rows.size(); ++row)
        text += "<nakl up_nom='1000' put_nom='путь " + std::to_string(rows[row].way) + "' type='" +
                (rows[row].counted ? "1" : "2") + "' id='" + std::to_string(file) + "." + std::to_string(row) + "'/>";
    return text;
}

std::vector<std::wstring> Key(int way)
{
    return {L"1000", L"путь " + std::to_wstring(way)};
}

bool CountsFirstType(const VBpdPackageReader& row)
{
    return row.GetAttribute(L"type") == L"1";
}
} // namespace

TEST(BpdPackageCheck, GeneratedPackagesGiveWhatOneWalkInTheFilesOrderFinds)
{
    // From each seed: a package of up to 8 written files of every kind, a package count that may ask for more files
    // than there are, rows in runs of ways drawn from a pool. The expected check is worked out file after file, as the
    // walk goes: the problems in their order with the number of the header read last, the rows and counted rows of the
    // files taken, their keys in the order of their first counted rows, the rows that Next gives.
    const VFileKind kinds[] = {VFileKind::Whole,       VFileKind::Whole,   VFileKind::Missing, VFileKind::Empty,
                               VFileKind::WithoutRows, VFileKind::CutOff, VFileKind::Stale};
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const int written = 2 + static_cast<int>(random() % 7);
        const int extra[] = {0, 0, 1, 2, 1000};
        const int count = written + extra[random() % 5];
        // The first file is whole but for a few seeds, which leave the package unloaded.
        std::vector<VFileKind> files(written);
        files[0] = seed % 9 == 0 ? VFileKind::CutOff : VFileKind::Whole;
        for (int file = 1; file < written; ++file)
            files[file] = kinds[random() % std::size(kinds)];
        TempFolder temp;
        std::vector<std::vector<VRow>> rows(written);
        for (int file = 0; file < written; ++file)
        {
            for (int run = 0, runs = 50 + static_cast<int>(random() % 300); run < runs; ++run)
                rows[file].insert(rows[file].end(), 1 + random() % 5,
                                  VRow{static_cast<int>(random() % 40), random() % 3 != 0});
            const std::string body = Rows(rows[file], file);
            switch (files[file])
            {
            case VFileKind::Whole:
                temp.Write(FileName(file), Header(file + 1, count) + body + "</objects>");
                break;
            case VFileKind::Missing:
                break;
            case VFileKind::Empty:
                temp.Write(FileName(file), "");
                break;
            case VFileKind::WithoutRows:
                temp.Write(FileName(file), Header(file + 1, count) + "</objects>");
                break;
            case VFileKind::CutOff:
                temp.Write(FileName(file), Header(file + 1, count) + body.substr(0, body.size() * 2 / 3));
                break;
            case VFileKind::Stale:
                temp.Write(FileName(file), Header(file + 10, count) + body + "</objects>");
                break;
            }
        }
        // The walk, file after file.
        struct VProblem
        {
            std::wstring file;
            VPackageFileFault fault;
            std::int32_t number;
        };
        std::vector<VProblem> problems;
        std::vector<int> taken;
        std::int32_t number = 1;
        const auto kindOf = [&](int file) { return file < written ? files[file] : VFileKind::Missing; };
        const bool valid = files[0] == VFileKind::Whole;
        for (int file = 0; valid && file < count; ++file)
        {
            const VFileKind kind = kindOf(file);
            if (kind == VFileKind::WithoutRows || kind == VFileKind::CutOff || kind == VFileKind::Whole)
                number = file + 1;
            if (kind == VFileKind::Stale)
                number = file + 10;
            if (kind == VFileKind::Whole)
            {
                taken.push_back(file);
                continue;
            }
            const bool missing = kind == VFileKind::Missing;
            problems.push_back({Utf8ToWString(FileName(file)),
                                missing                    ? VPackageFileFault::Missing
                                : kind == VFileKind::Stale ? VPackageFileFault::Stale
                                                           : VPackageFileFault::Broken,
                                number});
            if (missing && (file + 1 >= count || kindOf(file + 1) == VFileKind::Missing))
                break;
        }
        std::int32_t allRows = 0;
        std::int32_t countedRows = 0;
        VKeys keys;
        std::vector<std::wstring> ids;
        for (int file : taken)
            for (std::size_t row = 0; row < rows[file].size(); ++row)
            {
                ++allRows;
                ids.push_back(std::to_wstring(file) + L"." + std::to_wstring(row));
                if (!rows[file][row].counted)
                    continue;
                ++countedRows;
                if (std::find(keys.begin(), keys.end(), Key(rows[file][row].way)) == keys.end())
                    keys.push_back(Key(rows[file][row].way));
            }

        VLogCapture log;
        VBpdPackageReader reader(temp.Wide(), L"nakl", &CountsFirstType, {L"UP_NOM", L"PUT_NOM"});
        ASSERT_EQ(reader.IsValid(), valid);
        EXPECT_EQ(reader.GetRowCount(), valid ? allRows : 0);
        EXPECT_EQ(reader.GetCountedRows(), valid ? countedRows : 0);
        EXPECT_EQ(reader.Keys(), keys);
        // The reader logs nothing: its caller tells the problems at its own step.
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
        ASSERT_EQ(reader.Problems().size(), problems.size());
        for (std::size_t i = 0; i < problems.size(); ++i)
        {
            SCOPED_TRACE(WStringToString(problems[i].file));
            EXPECT_EQ(reader.Problems()[i].file, problems[i].file);
            EXPECT_EQ(reader.Problems()[i].fault, problems[i].fault);
            EXPECT_EQ(reader.Problems()[i].number, problems[i].number);
            const std::string reason = WStringToString(reader.Problems()[i].reason);
            EXPECT_NE(reason.find(WStringToString(problems[i].file)), std::string::npos) << reason;
        }
        std::vector<std::wstring> walked;
        for (bool onRow = reader.IsValid(); onRow && walked.size() <= ids.size(); onRow = reader.Next())
            walked.push_back(reader.GetAttribute(L"id").value_or(L""));
        EXPECT_EQ(walked, ids);
        EXPECT_FALSE(reader.BrokeOff());
    }
}

TEST(BpdPackageCheck, ALaterFileIsCheckedWhileAnEarlierOneIsStillOnItsWay)
{
    // The second and third files are pipes that the test feeds: the check opens the third one while the second has
    // not given a byte yet, and the third breaks off. Its rows and its own way are left out, the way that it shares
    // with the second kept.
    TempFolder temp;
    temp.Write(FileName(0), Header(1, 3) + Rows({{1, true}, {2, true}}, 0) + "</objects>");
    for (int file : {1, 2})
        ASSERT_EQ(::mkfifo((temp.Path() / FileName(file)).c_str(), 0600), 0) << std::strerror(errno);
    const std::string second = Header(2, 3) + Rows({{3, true}, {4, true}}, 1) + "</objects>";
    const std::string third = Header(3, 3) + Rows({{4, true}, {5, true}}, 2) + "<nakl up_nom='1000' put";
    VLogCapture log;
    auto checked = std::async(std::launch::async,
                              [&temp]
                              {
                                  return std::make_unique<VBpdPackageReader>(
                                      temp.Wide(), L"nakl", nullptr, std::vector<std::wstring>{L"UP_NOM", L"PUT_NOM"});
                              });
    const auto feed = [&temp](int file, const std::string& text, int flags)
    {
        const int pipe = ::open((temp.Path() / FileName(file)).c_str(), O_WRONLY | flags);
        if (pipe < 0)
            return false;
        for (std::size_t sent = 0; sent < text.size();)
        {
            const ssize_t wrote = ::write(pipe, text.data() + sent, text.size() - sent);
            if (wrote < 0 && errno == EAGAIN)
                continue;
            if (wrote <= 0)
                break;
            sent += static_cast<std::size_t>(wrote);
        }
        ::close(pipe);
        return true;
    };
    // The third file has a reader once the check opens it: till then a writer that does not wait is refused.
    bool thirdFirst = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!thirdFirst && std::chrono::steady_clock::now() < deadline)
    {
        thirdFirst = feed(2, third, O_NONBLOCK);
        if (!thirdFirst)
            std::this_thread::yield();
    }
    EXPECT_TRUE(thirdFirst) << "the third file was not opened before the second gave its rows";
    // A check that reads one file after another gets its files in their order.
    ASSERT_TRUE(feed(1, second, 0));
    if (!thirdFirst)
    {
        ASSERT_TRUE(feed(2, third, 0));
    }
    const std::unique_ptr<VBpdPackageReader> reader = checked.get();
    ASSERT_TRUE(reader->IsValid());
    EXPECT_EQ(reader->GetRowCount(), 4);
    EXPECT_EQ(reader->Keys(), (VKeys{Key(1), Key(2), Key(3), Key(4)}));
    ASSERT_EQ(reader->Problems().size(), 1u);
    EXPECT_EQ(reader->Problems()[0].file, L"nakl.02.xml");
    EXPECT_EQ(reader->Problems()[0].fault, VPackageFileFault::Broken);
    EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
}

namespace
{
// Set once the test of a row of the third file has failed.
std::atomic<bool> thirdFileFailed{false};

// Fails at the third file's first row; on the first file's first row waits (a while at most) for that failure, so
// that the first file is still being checked when another thread fails.
bool FailsInTheThirdFile(const VBpdPackageReader& row)
{
    const std::wstring id = row.GetAttribute(L"id").value_or(L"");
    if (id == L"2.0")
    {
        thirdFileFailed = true;
        throw std::logic_error("третий файл");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (id == L"0.0" && !thirdFileFailed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return true;
}
} // namespace

TEST(BpdPackageCheck, AFailureOnAnyThreadIsTheOneTheCheckGives)
{
    // The thread checking the third file fails while the caller's thread is in the first one: the check fails with
    // that failure, not with the stop that it made the other threads take.
    // The first file long enough that the other thread's stop meets the caller's thread among its rows.
    TempFolder temp;
    for (int file = 0; file < 3; ++file)
        temp.Write(FileName(file), Header(file + 1, 3) +
                                       Rows(std::vector<VRow>(file == 0 ? 50000 : 100, VRow{file, true}), file) +
                                       "</objects>");
    thirdFileFailed = false;
    try
    {
        VBpdPackageReader reader(temp.Wide(), L"nakl", &FailsInTheThirdFile);
        ADD_FAILURE() << "the check went through";
    }
    catch (const std::logic_error& error)
    {
        EXPECT_STREQ(error.what(), "третий файл");
    }
    catch (const std::exception& error)
    {
        ADD_FAILURE() << "the check failed with " << error.what();
    }
}
