#include "baselib/platform/FileReplacement.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string_view>
#include <thread>
#include <vector>

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/ProcessSpace.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"

namespace fs = std::filesystem;

namespace
{
class VTempFolder
{
public:
    VTempFolder()
    {
        std::string shape = TemporaryScratchPath("замена.", "-XXXXXX").string();
        path = ::mkdtemp(shape.data());
    }
    ~VTempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    const fs::path& Path() const { return path; }
    // The names in the folder besides the one given.
    std::vector<std::string> Others(const fs::path& file) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            if (entry.path() != file)
                names.push_back(entry.path().filename().string());
        return names;
    }

private:
    fs::path path;
};

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

bool Save(const fs::path& target, const std::string& text, std::wstring* refusal = nullptr)
{
    return ReplaceFile(
        target, [&](const fs::path& temporary) { return WriteText(temporary, text); }, refusal);
}

constexpr uid_t Nobody = 65534;
// A child's save of the target killed while at work, as a power cut or SIGKILL leaves it: the child's process id,
// 0 when it did not end so or left no beside-file.
pid_t KilledSave(const fs::path& target)
{
    const pid_t killed = ::fork();
    if (killed == 0)
    {
        ReplaceFile(target,
                    [](const fs::path& temporary)
                    {
                        WriteText(temporary, "обрезанное");
                        ::kill(::getpid(), SIGKILL);
                        return false;
                    });
        ::_exit(0);
    }
    int status = 0;
    const bool ended = ::waitpid(killed, &status, 0) == killed && WIFSIGNALED(status);
    return ended && fs::exists(TemporaryPathOf(target, killed)) ? killed : 0;
}
} // namespace

// Two savers of one file at once, two threads or two processes, each many times, the second through a linked
// folder: every save says it was done (or why not), and the file holds one saver's content whole after each.
TEST(FileReplacement, TwoSavesAtOnceLeaveOneWholeContent)
{
    constexpr int Rounds = 8;
    const std::string first(8 << 20, 'a');
    const std::string second(8 << 20, 'b');
    for (const bool processes : {false, true})
    {
        SCOPED_TRACE(processes ? "two processes" : "two threads");
        VTempFolder folder;
        const fs::path target = folder.Path() / "поездка.c4f";
        VTempFolder links;
        fs::create_directory_symlink(folder.Path(), links.Path() / "вход");
        ASSERT_TRUE(Save(target, first));
        std::atomic<int> otherFailures = 0;
        const auto other = [&]
        {
            int failures = 0;
            for (int round = 0; round < Rounds; ++round)
                failures += Save(links.Path() / "вход" / "поездка.c4f", second) ? 0 : 1;
            return failures;
        };
        VTestThread thread;
        pid_t child = 0;
        if (processes)
        {
            child = ::fork();
            if (child == 0)
                ::_exit(other());
        }
        else
            thread = VTestThread([&] { otherFailures = other(); });
        for (int round = 0; round < Rounds; ++round)
        {
            std::wstring refusal;
            EXPECT_TRUE(Save(target, first, &refusal)) << WStringToString(refusal);
            const std::string content = Read(target);
            EXPECT_TRUE(content == first || content == second) << content.size();
        }
        if (processes)
        {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            otherFailures = WIFEXITED(status) ? WEXITSTATUS(status) : Rounds;
        }
        else
            thread.Join();
        EXPECT_EQ(otherFailures, 0);
        const std::string content = Read(target);
        EXPECT_TRUE(content == first || content == second) << content.size();
        EXPECT_TRUE(folder.Others(target).empty());
    }
}

// A private file stays private through a save, and a file of another owner (saved through sudo) stays that owner's.
TEST(FileReplacement, ASaveKeepsTheFilesModeAndOwner)
{
    for (const bool another : {false, true})
    {
        SCOPED_TRACE(another ? "another owner's" : "own");
        if (another && LacksRoot())
        {
            std::cout << "skipped: only root can save a file of another owner\n";
            continue;
        }
        VTempFolder folder;
        const fs::path target = folder.Path() / "пароли.txt";
        ASSERT_TRUE(WriteText(target, "прежнее"));
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        if (another)
        {
            ASSERT_EQ(::chown(target.c_str(), Nobody, Nobody), 0);
        }
        struct stat before
        {
        };
        ASSERT_EQ(::stat(target.c_str(), &before), 0);
        ASSERT_TRUE(Save(target, "новое"));
        struct stat after
        {
        };
        ASSERT_EQ(::stat(target.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0600u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
        EXPECT_EQ(Read(target), "новое");
    }
}

// What lies under a save's beside-name that the save cannot take away stops it with a text naming that file and why;
// what an ended process of another user left that cannot be taken away is named and lets the save go on.
TEST(FileReplacement, ALeftoverThatCannotBeClearedIsNamed)
{
    // A folder under the process's own beside-name.
    {
        VTempFolder folder;
        const fs::path target = folder.Path() / "отчёт.html";
        ASSERT_TRUE(WriteText(target, "прежнее"));
        fs::create_directories(TemporaryPathOf(target) / "внутри");
        std::wstring refusal;
        EXPECT_FALSE(Save(target, "новое", &refusal));
        EXPECT_NE(refusal.find(StringToWString(TemporaryPathOf(target).string())), std::wstring::npos)
            << WStringToString(refusal);
        EXPECT_NE(refusal.find(StringToWString(std::strerror(EISDIR))), std::wstring::npos) << WStringToString(refusal);
        EXPECT_EQ(Read(target), "прежнее");
    }
    if (LacksRoot())
    {
        std::cout << "skipped: only root can leave a file of another user\n";
        return;
    }
    // Root's leftovers in a shared folder (sticky, as /tmp is) that a user saving there may not remove: one under the
    // saver's own name, and one of a process that has ended.
    for (const bool ownName : {true, false})
    {
        SCOPED_TRACE(ownName ? "under the saver's name" : "of an ended process");
        VTempFolder folder;
        ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
        const fs::path target = folder.Path() / "поездка.txt";
        ASSERT_TRUE(WriteText(target, "прежнее"));
        ASSERT_EQ(::chown(target.c_str(), Nobody, Nobody), 0);
        int ready[2] = {};
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t saver = ::fork();
        if (saver == 0)
        {
            char go = 0;
            if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0 || ::read(ready[0], &go, 1) != 1)
                ::_exit(100);
            VFileReplacement replacement(target);
            const std::wstring told = replacement.Failed() ? replacement.Refusal() : replacement.Notes();
            const bool saved = !replacement.Failed() && WriteText(replacement.Beside(), "новое") && replacement.Place();
            const fs::path named = ownName ? TemporaryPathOf(target) : TemporaryPathOf(target, 4194305);
            const bool namesIt = told.find(StringToWString(named.string())) != std::wstring::npos &&
                                 told.find(StringToWString(std::strerror(EPERM))) != std::wstring::npos;
            ::_exit(!namesIt ? 1 : saved == ownName ? 2 : 0);
        }
        // A process id above the system's range (pid_max at most 4194304) belongs to no process.
        const fs::path leftover = ownName ? TemporaryPathOf(target, saver) : TemporaryPathOf(target, 4194305);
        ASSERT_TRUE(WriteText(leftover, "оставлено"));
        ASSERT_EQ(::write(ready[1], "g", 1), 1);
        int status = 0;
        ASSERT_EQ(::waitpid(saver, &status, 0), saver);
        ::close(ready[0]);
        ::close(ready[1]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(fs::exists(leftover));
        EXPECT_EQ(Read(target), ownName ? "прежнее" : "новое");
    }
}

// A refusal met at the file beside the target, made here or by the writer, names the target as the file not saved,
// the reason after it, and the target stays as it was: a folder under the beside-name that cannot be removed, no file
// written there, or a written entry that is no regular file.
TEST(FileReplacement, ARefusalAtTheFileBesideNamesTheFileNotSaved)
{
    struct Case
    {
        const char* what;
        bool writerMakes;
        std::function<void(const fs::path& beside)> before;
        std::function<void(const fs::path& beside)> writer;
    };
    const auto folderThere = [](const fs::path& beside) { fs::create_directories(beside / "внутри"); };
    const auto nothing = [](const fs::path&) {};
    const Case cases[] = {
        {"a folder under the beside-name", false, folderThere, nothing},
        {"a folder under the beside-name of a writer that makes its file", true, folderThere, nothing},
        {"nothing written", true, nothing, nothing},
        {"a pipe written", true, nothing, [](const fs::path& beside) { ::mkfifo(beside.c_str(), 0600); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VTempFolder folder;
        const fs::path target = folder.Path() / "отчёт за май.xlsx";
        ASSERT_TRUE(WriteText(target, "прежнее"));
        c.before(TemporaryPathOf(target));
        VFileReplacement replacement(target, VReplacementRules{.writerMakes = c.writerMakes});
        if (!replacement.Failed())
        {
            c.writer(replacement.Beside());
            EXPECT_FALSE(replacement.Place());
        }
        ASSERT_TRUE(replacement.Failed());
        const std::wstring refusal = replacement.Refusal();
        EXPECT_TRUE(refusal.starts_with(L"Файл " + StringToWString(target.string()) + L" не сохранён: "))
            << WStringToString(refusal);
        EXPECT_NE(refusal.find(StringToWString(TemporaryPathOf(target).string())), std::wstring::npos)
            << WStringToString(refusal);
        EXPECT_EQ(Read(target), "прежнее");
        std::error_code ignored;
        fs::remove_all(TemporaryPathOf(target), ignored);
    }
}

// A name up to the file-name limit saves, its beside-name shortened; two long names of one start do not meet.
TEST(FileReplacement, ANameUpToTheLimitSaves)
{
    VTempFolder folder;
    std::string cyrillic;
    for (int i = 0; i < 127; ++i)
        cyrillic += "ж";
    for (const std::size_t bytes : {250u, 251u, 254u, 255u})
    {
        SCOPED_TRACE(bytes);
        const std::string name = cyrillic.substr(0, bytes & ~1u) + std::string(bytes & 1u, 'a');
        ASSERT_EQ(name.size(), bytes);
        const fs::path target = folder.Path() / name;
        std::wstring refusal;
        EXPECT_TRUE(Save(target, name, &refusal)) << WStringToString(refusal);
        EXPECT_EQ(Read(target), name);
        EXPECT_LE(TemporaryPathOf(target).filename().string().size(), 255u);
    }
    EXPECT_NE(TemporaryPathOf(folder.Path() / (cyrillic.substr(0, 250) + "1")),
              TemporaryPathOf(folder.Path() / (cyrillic.substr(0, 250) + "2")));
}

// What a save killed in the middle left beside the file goes with the next save, in whichever process; the beside
// file of a save at work in a live process stays.
TEST(FileReplacement, ALeftoverOfAnEndedProcessIsClearedByTheNextSave)
{
    VTempFolder folder;
    const fs::path target = folder.Path() / "метки.txt";
    ASSERT_TRUE(WriteText(target, "прежнее"));
    const pid_t killed = KilledSave(target);
    ASSERT_NE(killed, 0);
    ASSERT_TRUE(fs::exists(TemporaryPathOf(target, killed)));
    ASSERT_EQ(Read(target), "прежнее");
    // A live process's save at work: the test's own parent runs, and its beside-name is another's.
    const fs::path live = TemporaryPathOf(target, ::getppid());
    ASSERT_TRUE(WriteText(live, "в работе"));
    ASSERT_TRUE(Save(target, "новое"));
    EXPECT_EQ(Read(target), "новое");
    EXPECT_FALSE(fs::exists(TemporaryPathOf(target, killed)));
    EXPECT_TRUE(fs::exists(live));
}

namespace
{
// A child waits on the pipe until the test closes its writing end, which the child closes first.
void WaitForGo(int go[2])
{
    ::close(go[1]);
    char signal = 0;
    [[maybe_unused]] const ssize_t read = ::read(go[0], &signal, 1);
}

// A child that began a save of the target and keeps it at work, its beside-file written, until told to go on; -1 when
// it could not be made. ready tells the test the beside-file is there.
pid_t SaverAtWork(const fs::path& target, int ready[2], int go[2])
{
    const pid_t saver = ::fork();
    if (saver != 0)
        return saver;
    VFileReplacement replacement(target);
    const bool written = !replacement.Failed() && WriteText(replacement.Beside(), "в работе");
    [[maybe_unused]] const ssize_t told = ::write(ready[1], written ? "y" : "n", 1);
    WaitForGo(go);
    ::_exit(written && replacement.Place() ? 0 : 1);
}

// A save whose process has ended while a live process holds its beside-file's descriptor, as one in another pid
// namespace sharing the folder would, whose process id names nothing here: the beside-file of the ended process, and
// the live holder's id, which ends once told to go on. A writer that took the descriptor over (handedOn) holds the
// file under a lock of its own, as a ride file's writer does, the save's lock gone.
std::pair<fs::path, pid_t> SaveOfAnEndedProcessHeld(const fs::path& target, int go[2], bool handedOn = false)
{
    int ready[2] = {};
    if (::pipe(ready) != 0)
        return {};
    const pid_t maker = ::fork();
    if (maker == 0)
    {
        VFileReplacement replacement(target);
        const bool locked = !handedOn || ::flock(replacement.ReleaseDescriptor(), LOCK_EX | LOCK_NB) == 0;
        const pid_t holder = replacement.Failed() || !locked ? -1 : ::fork();
        if (holder == 0)
        {
            WaitForGo(go);
            ::_exit(0);
        }
        [[maybe_unused]] const ssize_t told = ::write(ready[1], &holder, sizeof holder);
        ::_exit(0);
    }
    pid_t holder = -1;
    const bool told = ::read(ready[0], &holder, sizeof holder) == sizeof holder;
    ::close(ready[0]);
    ::close(ready[1]);
    ::waitpid(maker, nullptr, 0);
    return {TemporaryPathOf(target, maker), told ? holder : -1};
}
} // namespace

// A file named by the time (a ride, a report, an export) is never saved again: what a save of it killed in the middle
// left goes with the next save in its folder, of any name. A live process's save at work stays, under its own id or
// held under its lock by a live process whose id is not seen here; and so do the user's own files that only look alike.
TEST(FileReplacement, ASaveClearsTheLeftoversOfEndedSavesOfAnyNameInItsFolder)
{
    VTempFolder folder;
    const fs::path ride = folder.Path() / "2027.01.02 10.00.00 Поездка 1.c4f";
    const pid_t killed = KilledSave(ride);
    ASSERT_NE(killed, 0);
    const fs::path cut = TemporaryPathOf(ride, killed);
    ASSERT_TRUE(fs::exists(cut));

    int ready[2] = {};
    int go[2] = {};
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const fs::path report = folder.Path() / "отчёт 2.html";
    const pid_t saver = SaverAtWork(report, ready, go);
    ASSERT_GT(saver, 0);
    char written = 0;
    ASSERT_EQ(::read(ready[0], &written, 1), 1);
    ASSERT_EQ(written, 'y');
    const std::pair<fs::path, pid_t> ofEnded = SaveOfAnEndedProcessHeld(folder.Path() / "выгрузка 3.csv", go);
    const fs::path& held = ofEnded.first;
    const pid_t holder = ofEnded.second;
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(fs::exists(held));
    const std::vector<fs::path> alike = {folder.Path() / "заметки.2024.txt", folder.Path() / "загрузка.part",
                                         folder.Path() / "снимок.x12.part", folder.Path() / ".12.part"};
    for (const fs::path& file : alike)
        ASSERT_TRUE(WriteText(file, "пользователя"));
    // Another user's, of a save of theirs that ended: no leftover of this user's to sweep.
    const fs::path others = TemporaryPathOf(folder.Path() / "чужая поездка.c4f", 4194305);
    const bool otherUser = !LacksRoot();
    if (otherUser)
    {
        ASSERT_TRUE(WriteText(others, "другого пользователя"));
        ASSERT_EQ(::chown(others.c_str(), Nobody, Nobody), 0);
    }

    ASSERT_TRUE(Save(folder.Path() / "другое имя.txt", "новое"));
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_TRUE(fs::exists(TemporaryPathOf(report, saver)));
    EXPECT_TRUE(fs::exists(held));
    for (const fs::path& file : alike)
        EXPECT_EQ(Read(file), "пользователя") << file;
    EXPECT_EQ(fs::exists(others), otherUser);

    ::close(go[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read(report), "в работе");
    // The holder is no child of the test: its end is seen as its lock's, by the saves after it.
    EXPECT_TRUE(WaitFor([&] { return Save(folder.Path() / "другое имя.txt", "ещё") && !fs::exists(held); }));
    ::close(go[0]);
    ::close(ready[0]);
    ::close(ready[1]);
}

// A writer that took over its save's descriptor (a ride file's) holds the file under a lock of its own: a sweeper that
// cannot tell its process lives leaves it while the lock is held, and removes it once the lock is gone.
TEST(FileReplacement, ASaveWhoseWriterTookItsDescriptorStaysWhileItHoldsItsLock)
{
    VTempFolder folder;
    int go[2] = {};
    ASSERT_EQ(::pipe(go), 0);
    const std::pair<fs::path, pid_t> ofEnded = SaveOfAnEndedProcessHeld(folder.Path() / "поездка 5.c4f", go, true);
    const fs::path& held = ofEnded.first;
    ASSERT_GT(ofEnded.second, 0);
    ASSERT_TRUE(fs::exists(held));
    ASSERT_TRUE(Save(folder.Path() / "отчёт 6.html", "новое"));
    EXPECT_TRUE(fs::exists(held));
    ::close(go[1]);
    EXPECT_TRUE(WaitFor([&] { return Save(folder.Path() / "отчёт 6.html", "ещё") && !fs::exists(held); }));
    ::close(go[0]);
}

namespace
{
// Whether the file carries an extended attribute of the user's namespace.
bool HasUserAttribute(const fs::path& file)
{
    char names[4096] = {};
    const ssize_t length = ::listxattr(file.c_str(), names, sizeof names);
    for (ssize_t at = 0; at < length; at += static_cast<ssize_t>(std::strlen(names + at)) + 1)
        if (std::string_view(names + at).starts_with("user."))
            return true;
    return false;
}
} // namespace

// The user's own files whose names only look like a save's temporary names, of a process that has ended too, are no
// leftovers of a save: a save of another file in their folder leaves them, and clears what a killed save left. The
// saved file keeps no trace of its making.
TEST(FileReplacement, TheUsersFilesNamedLikeASavesTemporaryFilesStay)
{
    VTempFolder folder;
    const pid_t killed = KilledSave(folder.Path() / "поездка 1.c4f");
    ASSERT_NE(killed, 0);
    const fs::path cut = TemporaryPathOf(folder.Path() / "поездка 1.c4f", killed);
    ASSERT_TRUE(fs::exists(cut));
    const std::string ended = std::to_string(killed);
    const std::vector<fs::path> users = {
        folder.Path() / "отчёт.2024.part", folder.Path() / "x.1.part", folder.Path() / ("отчёт." + ended + ".part"),
        folder.Path() / ("x." + ended + ".part"), folder.Path() / ("черновик 2.txt." + ended + ".part")};
    for (const fs::path& file : users)
        ASSERT_TRUE(WriteText(file, "пользователя"));
    const fs::path saved = folder.Path() / "отчёт 3.html";
    ASSERT_TRUE(Save(saved, "новое"));
    EXPECT_FALSE(fs::exists(cut));
    for (const fs::path& file : users)
        EXPECT_EQ(Read(file), "пользователя") << file;
    EXPECT_FALSE(HasUserAttribute(saved));
}

// A save killed while its writing filled the disk, on each kind of file system: the next save of another file in its
// folder clears what it left and finds the room it took.
TEST(FileReplacement, ASaveKilledOnAFullDiskLeavesRoomForTheNextSaveInItsFolder)
{
    for (const VSmallDisk kind : {VSmallDisk::Memory, VSmallDisk::Ext4, VSmallDisk::Ext2})
    {
        SCOPED_TRACE(SmallDiskName(kind));
        SmallFileSystem disk(2 << 20, {}, kind);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.SkipReason();
        const fs::path ride = disk.Path() / "поездка 1.c4f";
        const pid_t killed = ::fork();
        if (killed == 0)
        {
            ReplaceFile(ride,
                        [](const fs::path& temporary)
                        {
                            std::ofstream out(temporary, std::ios::binary);
                            const std::string block(65536, 'x');
                            while (out.write(block.data(), static_cast<std::streamsize>(block.size())).flush())
                                ;
                            ::kill(::getpid(), SIGKILL);
                            return false;
                        });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(killed, &status, 0), killed);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(fs::exists(TemporaryPathOf(ride, killed)));
        const fs::path report = disk.Path() / "отчёт 2.html";
        const std::string text(500000, 'a');
        std::wstring refusal;
        EXPECT_TRUE(Save(report, text, &refusal)) << WStringToString(refusal);
        EXPECT_EQ(Read(report), text);
        EXPECT_FALSE(fs::exists(TemporaryPathOf(ride, killed)));
    }
}

// Where the save that left a beside-file ran decides whether its process id names a process here: a save at work on
// another host or in another pid namespace sharing the folder, on a share whose locks do not reach here, stays
// though no process here has its id; what a save of an earlier boot of this machine left (a power cut) goes though a
// live process has its id now; and the leftover of a save killed here goes.
TEST(FileReplacement, ALeftoverIsToldEndedByWhereItsSaveRan)
{
    VTempFolder folder;
    const fs::path ride = folder.Path() / "поездка 1.c4f";
    const pid_t killedHere = KilledSave(ride);
    ASSERT_NE(killedHere, 0);
    const fs::path here = TemporaryPathOf(ride, killedHere);
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const std::string space = ProcessSpace();
    const std::string boot = space.substr(0, space.find(':'));
    struct Case
    {
        const char* where;
        std::string mark;
        pid_t process;
        bool stays;
    };
    const Case cases[] = {
        {"another pid namespace", MachineIdentity() + "/" + space + "0", ended, true},
        {"another host", "0" + MachineIdentity() + "/" + space, ended, true},
        {"an earlier boot", MachineIdentity() + "/" + std::string(boot.size(), '0') + space.substr(boot.size()),
         ::getppid(), false},
    };
    std::vector<fs::path> leftovers;
    for (const Case& c : cases)
    {
        leftovers.push_back(TemporaryPathOf(folder.Path() / (std::string("поездка ") + c.where + ".c4f"), c.process));
        ASSERT_TRUE(WriteText(leftovers.back(), "обрезанное"));
        ASSERT_EQ(::setxattr(leftovers.back().c_str(), "user.tg.save", c.mark.data(), c.mark.size(), 0), 0);
    }
    ASSERT_TRUE(Save(folder.Path() / "отчёт 3.html", "новое"));
    EXPECT_FALSE(fs::exists(here));
    for (std::size_t i = 0; i < leftovers.size(); ++i)
        EXPECT_EQ(fs::exists(leftovers[i]), cases[i].stays) << cases[i].where;
}

// A folder the user may not write: a save there is refused with the file and why, and what an ended save left there
// stays as it is.
TEST(FileReplacement, ASaveInAReadOnlyFolderIsRefusedAndItsLeftoversStay)
{
    if (LacksRoot())
    {
        std::cout << "skipped: root ignores a folder's mode\n";
        return;
    }
    VTempFolder folder;
    ASSERT_EQ(::chown(folder.Path().c_str(), Nobody, Nobody), 0);
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const fs::path leftover = TemporaryPathOf(folder.Path() / "поездка 1.c4f", ended);
    const pid_t saver = ::fork();
    if (saver == 0)
    {
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0 || !WriteText(leftover, "оставлено") ||
            ::chmod(folder.Path().c_str(), 0555) != 0)
            ::_exit(100);
        const fs::path target = folder.Path() / "отчёт 2.txt";
        std::wstring refusal;
        const bool saved = Save(target, "новое", &refusal);
        const bool named = refusal.find(StringToWString(TemporaryPathOf(target).string())) != std::wstring::npos &&
                           refusal.find(StringToWString(std::strerror(EACCES))) != std::wstring::npos;
        ::_exit(saved ? 1 : !named ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Read(leftover), "оставлено");
}

// Programs that save into one folder at once, each files of its own: none sweeps another's save at work, and every
// save is placed whole.
TEST(FileReplacement, ProgramsSavingInOneFolderAtOnceKeepEachOthersSaves)
{
    constexpr int Programs = 4;
    constexpr int Rounds = 100;
    VTempFolder folder;
    std::vector<pid_t> programs;
    for (int p = 0; p < Programs; ++p)
    {
        const pid_t program = ::fork();
        if (program == 0)
        {
            for (int round = 0; round < Rounds; ++round)
            {
                const fs::path file = folder.Path() / ("поездка " + std::to_string(p) + " " + std::to_string(round));
                const std::string text(4096 + round, static_cast<char>('a' + p));
                if (!Save(file, text) || Read(file) != text)
                    ::_exit(1);
            }
            ::_exit(0);
        }
        programs.push_back(program);
    }
    for (const pid_t program : programs)
    {
        int status = 0;
        ASSERT_EQ(::waitpid(program, &status, 0), program);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), Programs * Rounds);
}

// A sweeper that cannot open a leftover (another user's, private) cannot tell whether a live process holds it under
// its lock: the one that named it may live in another pid namespace sharing the folder. It stays.
TEST(FileReplacement, ALeftoverTheSweeperCannotOpenStays)
{
    if (LacksRoot())
    {
        std::cout << "skipped: only root can leave a file of another user\n";
        return;
    }
    VTempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const fs::path held = folder.Path() / "занят.claim";
    const int handle = ::open(held.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(handle, 0);
    struct flock whole
    {
    };
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(handle, F_OFD_SETLK, &whole), 0);
    const pid_t sweeper = ::fork();
    if (sweeper == 0)
    {
        if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            ::_exit(100);
        RemoveLeftoversOfEndedProcesses(
            folder.Path(), [ended](std::string_view) { return ended; }, VLeftoverOwners::Any);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(sweeper, &status, 0), sweeper);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(fs::exists(held));
    ::close(handle);
}
