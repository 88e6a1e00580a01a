#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/threads/tests/VTestThread.h"
#include "c4flib/VMappedFile.h"

// The views of a file placed in one reserved range by their offsets, against views that are mappings of their own,
// which a process gets when it cannot have the range.

namespace
{
constexpr std::uint64_t MiB = 1024 * 1024;

std::uint8_t ByteAt(std::uint64_t offset, std::uint8_t seed)
{
    return static_cast<std::uint8_t>(((offset * 2654435761u) >> 11) + offset / 4093 + seed);
}

std::filesystem::path WriteFile(const TempFolder& folder, const std::string& name, std::uint64_t size,
                                std::uint8_t seed = 0)
{
    const std::filesystem::path path = folder.Path() / name;
    std::ofstream out(path, std::ios::binary);
    std::vector<char> piece(MiB);
    for (std::uint64_t at = 0; at < size; at += piece.size())
    {
        const std::uint64_t length = std::min<std::uint64_t>(piece.size(), size - at);
        for (std::uint64_t i = 0; i < length; ++i)
            piece[i] = static_cast<char>(ByteAt(at + i, seed));
        out.write(piece.data(), static_cast<std::streamsize>(length));
    }
    return path;
}

// The first offset in [offset, offset + length) whose byte the view shows wrong; none when all are right.
std::optional<std::uint64_t> WrongByte(const std::uint8_t* view, std::uint64_t offset, std::uint64_t length,
                                       std::uint8_t seed = 0)
{
    for (std::uint64_t i = 0; i < length; ++i)
        if (view[i] != ByteAt(offset + i, seed))
            return offset + i;
    return std::nullopt;
}

struct VStep
{
    enum VKind
    {
        Map,       // a view that must be had
        Refused,   // a view that must be refused
        Unmap,     // releases the view of the name
        CutOutside // another program cuts the file to offset bytes
    } kind;
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct VCase
{
    const char* title;
    std::uint64_t size;
    // The views held at once fit into three quarters of the file's size: a process with no more address space left
    // reads them too, through views of their own.
    bool fitWithoutRoom;
    std::vector<VStep> steps;
};

// Runs the steps and checks after each that every view held shows the file's bytes; the first fault found, or empty.
std::string RunSteps(const TempFolder& folder, const VCase& test)
{
    const std::filesystem::path path = WriteFile(folder, "views.bin", test.size);
    VMappedFile file;
    if (!file.Open(platform::ToWide(path), VFileOpenMode::Read))
        return "not opened";
    std::multimap<std::string, std::pair<std::uint8_t*, VStep>> held;
    for (std::size_t k = 0; k < test.steps.size(); ++k)
    {
        const VStep& step = test.steps[k];
        const std::string at = "step " + std::to_string(k) + " (" + step.name + "): ";
        switch (step.kind)
        {
        case VStep::Map:
        case VStep::Refused:
        {
            std::uint8_t* view = file.MapView(step.offset, static_cast<std::size_t>(step.length));
            if ((view != nullptr) != (step.kind == VStep::Map))
                return at + (view ? "had" : "refused");
            if (view)
                held.emplace(step.name, std::make_pair(view, step));
            break;
        }
        case VStep::Unmap:
        {
            const auto found = held.find(step.name);
            if (found == held.end() || !file.UnmapView(found->second.first))
                return at + "not released";
            held.erase(found);
            break;
        }
        case VStep::CutOutside:
            if (truncate(path.c_str(), static_cast<off_t>(step.offset)) != 0)
                return at + "not cut";
            break;
        }
        for (const auto& [name, view] : held)
            if (const auto wrong = WrongByte(view.first, view.second.offset, view.second.length))
                return at + "view " + name + " wrong at " + std::to_string(*wrong);
    }
    for (const auto& [name, view] : held)
        if (!file.UnmapView(view.first))
            return "view " + name + " not released at the end";
    return {};
}

// What a process that has less address space left than the file's size reads.
std::string RunStepsWithoutRoomForTheFile(const TempFolder& folder, const VCase& test)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0)
    {
        ::close(pipe[0]);
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const std::uint64_t room = test.size / 4 * 3;
        const rlimit limit{pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) + room, RLIM_INFINITY};
        std::string result = setrlimit(RLIMIT_AS, &limit) != 0 ? "no limit" : "";
        if (result.empty() &&
            mmap(nullptr, test.size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0) != MAP_FAILED)
            result = "room for the file left";
        if (result.empty())
            result = RunSteps(folder, test);
        const bool written = ::write(pipe[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        _exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    std::string result;
    char bytes[256];
    for (ssize_t n; (n = ::read(pipe[0], bytes, sizeof bytes)) > 0;)
        result.append(bytes, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended abnormally: " + result;
    return result;
}

// Whether the byte can be read, asked of a child process, which a page that is not mapped ends.
bool Readable(const std::uint8_t* byte)
{
    const pid_t child = fork();
    if (child == 0)
    {
        static_cast<void>(*static_cast<const volatile std::uint8_t*>(byte));
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::uint64_t FilePagesMapped()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssFile:", 0) == 0)
            return std::stoull(line.substr(8)) * 1024;
    return 0;
}
} // namespace

TEST(MappedFileViews, ShowTheFilesBytesPlacedInOneRangeOrMappedOnTheirOwn)
{
    using S = VStep;
    const std::uint64_t page = VMappedFile().GetGranularity();
    const std::vector<VCase> cases = {
        {"a small ride's header, scan and blocks",
         16863,
         false,
         {{S::Map, "header", 0, 1088},
          {S::Map, "scan", 0, 16863},
          {S::Unmap, "scan"},
          {S::Map, "b1", 0, 2024},
          {S::Map, "b2", 0, 3088},
          {S::Map, "b3", 3 * page, 4575},
          {S::Unmap, "b3"},
          {S::Map, "b4", 2 * page, 3849},
          {S::Map, "b5", 2 * page, 3996},
          {S::Unmap, "b1"},
          {S::Unmap, "b2"},
          {S::Unmap, "b4"},
          {S::Unmap, "header"},
          {S::Map, "again", 0, 16863}}},
        {"one range held twice, released once, while far more is read",
         40 * MiB,
         true,
         {{S::Map, "a", page, 2 * page},
          {S::Map, "a", page, 2 * page},
          {S::Unmap, "a"},
          {S::Map, "far", 8 * MiB, 20 * MiB},
          {S::Unmap, "far"},
          {S::Map, "farther", 20 * MiB, 20 * MiB - 5}}},
        {"a shorter view of an offset released before the longer one, while far more is read",
         40 * MiB,
         true,
         {{S::Map, "long", 0, 3 * page + 1},
          {S::Map, "short", 0, 100},
          {S::Unmap, "short"},
          {S::Map, "far", 8 * MiB, 20 * MiB},
          {S::Unmap, "far"},
          {S::Map, "farther", 20 * MiB, 20 * MiB},
          {S::Unmap, "long"},
          {S::Map, "start", 0, 4 * MiB}}},
        {"a shorter view of an offset, made first, released before the longer one, while far more is read",
         40 * MiB,
         true,
         {{S::Map, "short", 0, 100},
          {S::Map, "long", 0, 3 * page + 1},
          {S::Unmap, "short"},
          {S::Map, "far", 8 * MiB, 20 * MiB},
          {S::Unmap, "far"},
          {S::Map, "farther", 20 * MiB, 20 * MiB},
          {S::Unmap, "long"}}},
        {"the scan's windows over a large file, its header held",
         40 * MiB + 77,
         true,
         {{S::Map, "header", 0, 1088},
          {S::Map, "w1", 0, 16 * MiB + 1088},
          {S::Unmap, "w1"},
          {S::Map, "w2", 16 * MiB, 16 * MiB + 1088},
          {S::Unmap, "w2"},
          {S::Map, "w3", 32 * MiB, 8 * MiB + 77},
          {S::Map, "block", 31 * MiB, 2 * MiB},
          {S::Unmap, "w3"},
          {S::Map, "w1", 0, 16 * MiB + 1088}}},
        {"a file cut by another program",
         40 * MiB,
         true,
         {{S::Map, "part", 0, 8 * MiB},
          {S::Unmap, "part"},
          {S::Map, "head", 0, 100},
          {S::CutOutside, "cut", 5 * MiB + 10},
          {S::Refused, "part", 0, 8 * MiB},
          {S::Refused, "past", 6 * MiB, page},
          {S::Map, "left", 0, 5 * MiB + 10},
          {S::Map, "tail", 4 * MiB, MiB + 10}}},
    };
    for (const VCase& test : cases)
    {
        SCOPED_TRACE(test.title);
        TempFolder folder;
        EXPECT_EQ(RunSteps(folder, test), "");
        if (test.fitWithoutRoom)
        {
            EXPECT_EQ(RunStepsWithoutRoomForTheFile(folder, test), "");
        }
    }
}

// A view is valid until it is released, whatever happens to the file object's mapping meanwhile, and a file opened
// after it shows its own bytes.
TEST(MappedFileViews, AViewHeldAcrossACloseAndTheNextOpenShowsItsFile)
{
    TempFolder folder;
    const auto first = WriteFile(folder, "first.bin", 5 * 4096, 1);
    const auto second = WriteFile(folder, "second.bin", 7 * 4096, 2);
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(first), VFileOpenMode::Read));
    std::uint8_t* old = file.MapView(0, 5 * 4096);
    ASSERT_NE(old, nullptr);
    ASSERT_TRUE(file.Open(platform::ToWide(second), VFileOpenMode::Read));
    std::uint8_t* now = file.MapView(0, 7 * 4096);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(WrongByte(old, 0, 5 * 4096, 1), std::nullopt);
    EXPECT_EQ(WrongByte(now, 0, 7 * 4096, 2), std::nullopt);
    EXPECT_TRUE(file.UnmapView(old));
    EXPECT_EQ(WrongByte(now, 0, 7 * 4096, 2), std::nullopt);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(WrongByte(now, 0, 7 * 4096, 2), std::nullopt);
    EXPECT_TRUE(file.UnmapView(now));
}

// Two threads each read their own files through views, opened and closed again and again, at the same time.
TEST(MappedFileViews, FilesReadOnTwoThreadsAtOnceShowTheirOwnBytes)
{
    TempFolder folder;
    const std::uint64_t size = 9 * 4096 + 123;
    const std::filesystem::path paths[2] = {WriteFile(folder, "a.bin", size, 1), WriteFile(folder, "b.bin", size, 2)};
    std::string faults[2];
    const auto read = [&](int k)
    {
        const std::uint8_t seed = static_cast<std::uint8_t>(k + 1);
        for (int round = 0; round < 300 && faults[k].empty(); ++round)
        {
            VMappedFile file;
            if (!file.Open(platform::ToWide(paths[k]), VFileOpenMode::Read))
                faults[k] = "not opened";
            std::vector<std::pair<std::uint8_t*, std::uint64_t>> views;
            for (std::uint64_t offset = 0; offset < size && faults[k].empty(); offset += 2 * 4096)
            {
                const std::uint64_t length = std::min<std::uint64_t>(size - offset, 3 * 4096 + round);
                std::uint8_t* view = file.MapView(offset, static_cast<std::size_t>(length));
                if (!view || WrongByte(view, offset, length, seed))
                    faults[k] = "round " + std::to_string(round) + " offset " + std::to_string(offset);
                if (view)
                    views.emplace_back(view, length);
            }
            for (const auto& [view, length] : views)
                file.UnmapView(view);
        }
    };
    VTestThread other(read, 1);
    read(0);
    other.Join();
    EXPECT_EQ(faults[0], "");
    EXPECT_EQ(faults[1], "");
}

// A released view is gone, as a view of its own would be: of its pages, those that no view still held shows can be
// touched no more, so that the pages a process keeps mapped are those of the views it holds.
TEST(MappedFileViews, AReleasedViewsPagesAreGivenBackAtItsRelease)
{
    TempFolder folder;
    const std::uint64_t page = VMappedFile().GetGranularity();
    const auto path = WriteFile(folder, "released.bin", 8 * page);
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::Read));
    std::uint8_t* header = file.MapView(0, 1088);
    std::uint8_t* block = file.MapView(page, 2 * page);
    std::uint8_t* next = file.MapView(2 * page, 2 * page);
    ASSERT_TRUE(header && block && next);
    ASSERT_TRUE(file.UnmapView(block));
    EXPECT_FALSE(Readable(block));
    EXPECT_TRUE(Readable(block + page));
    EXPECT_TRUE(Readable(next + page));
    ASSERT_TRUE(file.UnmapView(next));
    EXPECT_FALSE(Readable(block + page));
    EXPECT_FALSE(Readable(next + page));
    EXPECT_TRUE(Readable(header));
    EXPECT_EQ(WrongByte(header, 0, 1088), std::nullopt);
    ASSERT_TRUE(file.UnmapView(header));
    EXPECT_FALSE(Readable(header));
}

// Released views of a large file do not pile up: the file read whole, a piece at a time, leaves about as few of its
// pages mapped as the one view held at a time.
TEST(MappedFileViews, ReadingALargeFileKeepsFewOfItsPagesMapped)
{
    TempFolder folder;
    const std::uint64_t size = 96 * MiB;
    const auto path = WriteFile(folder, "large.bin", size);
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::Read));
    const std::uint64_t before = FilePagesMapped();
    std::uint64_t sum = 0;
    for (std::uint64_t offset = 0; offset < size; offset += MiB)
    {
        std::uint8_t* view = file.MapView(offset, MiB);
        ASSERT_NE(view, nullptr);
        for (std::uint64_t i = 0; i < MiB; i += 4096)
            sum += view[i];
        ASSERT_TRUE(file.UnmapView(view));
    }
    EXPECT_GT(sum, 0u);
    EXPECT_LT(FilePagesMapped(), before + 8 * MiB);
}

// A file written, grown, cut, opened out and cut short through views that are released and made again, closed,
// replaced on disk by another file and opened again: every view shows the bytes the file holds, never those of a
// page of an earlier size or of the file that was replaced.
TEST(MappedFileViews, WritableFileChangedInEveryWayShowsItsBytes)
{
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "written.bin";
    const std::uint64_t page = VMappedFile().GetGranularity();
    std::mt19937 random(102);
    const auto below = [&](std::uint64_t n)
    { return n == 0 ? 0 : std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random); };
    std::vector<std::uint8_t> model;
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::Create));
    struct VHeld
    {
        std::uint8_t* view;
        std::uint64_t offset;
        std::uint64_t length;
    };
    std::vector<VHeld> held;
    const auto releaseAll = [&]
    {
        // In any order: the last made first, or the first.
        while (!held.empty())
        {
            const std::size_t k = below(held.size());
            ASSERT_TRUE(file.UnmapView(held[k].view));
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
        }
    };
    for (int step = 0; step < 1500; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::uint64_t size = model.size();
        switch (below(10))
        {
        case 0:
        case 1:
        case 2:
        case 3:
        {
            if (size == 0)
                break;
            // A view of up to a few pages, or now and then of much of the file; some of it written.
            const std::uint64_t offset = below(size) / page * page;
            const std::uint64_t most = size - offset;
            const std::uint64_t length = 1 + below(below(4) == 0 ? most : std::min(most, 5 * page));
            std::uint8_t* view = file.MapView(offset, static_cast<std::size_t>(length));
            ASSERT_NE(view, nullptr);
            const std::uint64_t from = below(length);
            const std::uint64_t count = below(std::min<std::uint64_t>(length - from, 3 * page) + 1);
            for (std::uint64_t i = from; i < from + count; ++i)
                view[i] = model[offset + i] = static_cast<std::uint8_t>(random());
            held.push_back({view, offset, length});
            if (held.size() > 4 || below(3) > 0)
            {
                const std::size_t k = below(held.size());
                ASSERT_TRUE(file.UnmapView(held[k].view));
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(k));
            }
            break;
        }
        case 4:
        {
            releaseAll();
            const std::uint64_t newSize = below(3 * MiB);
            ASSERT_TRUE(file.SetSize(newSize));
            model.resize(newSize, 0);
            break;
        }
        case 5:
        {
            releaseAll();
            const std::uint64_t at = below(size + 1);
            const std::uint64_t n = 1 + below(below(2) == 0 ? page : 600 * 1024);
            ASSERT_TRUE(file.InsertRange(at, n));
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), n, 0);
            break;
        }
        case 6:
        {
            releaseAll();
            if (size == 0)
                break;
            const std::uint64_t target = below(size);
            const std::uint64_t source = target + 1 + below(size - target);
            ASSERT_TRUE(file.CutRange(target, source));
            model.erase(model.begin() + static_cast<std::ptrdiff_t>(target),
                        model.begin() + static_cast<std::ptrdiff_t>(source));
            break;
        }
        case 7:
        {
            // Closed and opened again; now and then another file is renamed over it in between.
            releaseAll();
            ASSERT_TRUE(file.Close());
            if (below(2) == 0)
            {
                model.resize(below(2 * MiB));
                for (std::uint8_t& byte : model)
                    byte = static_cast<std::uint8_t>(random());
                const std::filesystem::path other = folder.Path() / "other.bin";
                std::ofstream(other, std::ios::binary)
                    .write(reinterpret_cast<const char*>(model.data()), static_cast<std::streamsize>(model.size()));
                std::filesystem::rename(other, path);
            }
            ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
            break;
        }
        default:
            break;
        }
        ASSERT_EQ(file.GetSize(), model.size());
        for (const VHeld& view : held)
            ASSERT_TRUE(std::equal(view.view, view.view + view.length,
                                   model.begin() + static_cast<std::ptrdiff_t>(view.offset)));
        if (model.empty() || below(4) > 0)
            continue;
        // The whole file through one view, after all that.
        std::uint8_t* whole = file.MapView(0, model.size());
        ASSERT_NE(whole, nullptr);
        ASSERT_TRUE(std::equal(model.begin(), model.end(), whole));
        ASSERT_TRUE(file.UnmapView(whole));
    }
    releaseAll();
    ASSERT_TRUE(file.Close());
}
