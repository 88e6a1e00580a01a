#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/threads/tests/VTestThread.h"

namespace
{
// A file's bytes across the reader's pieces, a zero byte and line ends among them.
std::string SomeBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<char>((at * 7919u + at / 251u) % 256u);
    return bytes;
}
} // namespace

TEST(WholeFiles, AFileIsReadToItsEndWhateverItsSize)
{
    const TempFolder folder;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{300001}})
    {
        const std::string bytes = SomeBytes(size);
        const std::filesystem::path file = folder.Write("Файл с пробелом " + std::to_string(size), bytes);
        const std::optional<std::string> read = ReadWholeFile(file);
        ASSERT_TRUE(read.has_value()) << size;
        EXPECT_EQ(bytes, *read) << size;
    }
}

// A folder opens as a file but refuses every read (EISDIR), as a damaged disk or share refuses one part way: the
// reader tells it as not read, as a missing file, instead of throwing the stream buffer's error or giving the bytes
// read so far.
TEST(WholeFiles, AFileTheSystemRefusesToReadIsNotRead)
{
    const TempFolder folder;
    std::filesystem::create_directory(folder.Path() / "папка.csv");
    EXPECT_FALSE(ReadWholeFile(folder.Path() / "папка.csv").has_value());
    EXPECT_FALSE(ReadWholeFile(folder.Path() / "нет такого").has_value());
    EXPECT_FALSE(ReadFileLines(folder.Path() / "папка.csv").has_value());
    EXPECT_FALSE(ReadFileLines(folder.Path() / "нет такого").has_value());
    VFileLines lines(folder.Path() / "папка.csv");
    std::string line;
    EXPECT_TRUE(lines.IsOpen());
    EXPECT_FALSE(lines.Next(line));
    EXPECT_FALSE(lines.ReadToEnd());
}

// The lines of a file read to its end, the last one with or without its line end, a "\r" before "\n" kept.
TEST(WholeFiles, TheLinesOfAFileReadToItsEndAreItsWholeText)
{
    const TempFolder folder;
    const struct
    {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}}, {"один\r\nдва\n", {"один\r", "два"}}, {"\nпоследняя без конца", {"", "последняя без конца"}}};
    for (const auto& file : cases)
    {
        const std::optional<std::vector<std::string>> read =
            ReadFileLines(folder.Write("строки " + std::to_string(file.bytes.size()), file.bytes));
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(file.lines, *read);
    }
}

namespace
{
// True while the thread sleeps in a read of the descriptor: its state is 'S' and its system call is read on it.
// A hang-up before the reader's next read starts would read as the terminal's end, not as a refused read.
bool SleepsInRead(pid_t thread, int descriptor)
{
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(thread);
    std::ifstream stat(task / "stat");
    std::string fields;
    std::getline(stat, fields);
    const std::size_t nameEnd = fields.rfind(')');
    if (nameEnd == std::string::npos || fields.size() < nameEnd + 3 || fields[nameEnd + 2] != 'S')
        return false;
    std::ifstream call(task / "syscall");
    long number = -1;
    std::string firstArgument;
    call >> number >> firstArgument;
    return number == SYS_read && std::stol(firstArgument, nullptr, 16) == descriptor;
}

// The one descriptor other than the ones given open on the terminal's name: the reader's.
int ReaderDescriptor(const std::filesystem::path& name, int master, int watch)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    {
        std::error_code error;
        const int descriptor = std::stoi(entry.path().filename().string());
        if (descriptor != master && descriptor != watch && std::filesystem::read_symlink(entry, error) == name)
            return descriptor;
    }
    return -1;
}

// What the reader takes of a terminal given the text through its other end, that end closed once the reader has
// taken all of it and sleeps in its next read: the system refuses that read, as a damaged disk or share refuses one
// part way.
template <class T> T ReadOfAHungUpTerminal(const std::function<T(const std::filesystem::path&)>& read)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
    {
        ADD_FAILURE() << "no terminal";
        return T{};
    }
    const std::filesystem::path name = ::ptsname(master);
    const int watch = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    termios modes{};
    ::tcgetattr(watch, &modes);
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(watch, TCSANOW, &modes);
    const std::string text = "один\nдва\n";
    EXPECT_EQ(::write(master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    const pid_t reader = static_cast<pid_t>(::syscall(SYS_gettid));
    std::atomic<bool> readEnded{false};
    VTestThread closer(
        [&]
        {
            for (int waiting = 1; !readEnded; std::this_thread::yield())
            {
                if (::ioctl(watch, FIONREAD, &waiting) != 0)
                    break;
                const int descriptor = ReaderDescriptor(name, master, watch);
                if (waiting == 0 && descriptor >= 0 && SleepsInRead(reader, descriptor))
                    break;
            }
            ::close(master);
        });
    T taken = read(name);
    readEnded = true;
    closer.Join();
    ::close(watch);
    return taken;
}
} // namespace

// A read the system refuses after lines were given leaves the file not read to its end: nothing is taken of it.
TEST(WholeFiles, AFileWhoseReadIsRefusedPartWayIsNotRead)
{
    EXPECT_FALSE(ReadOfAHungUpTerminal<std::optional<std::vector<std::string>>>([](const std::filesystem::path& path)
                                                                                { return ReadFileLines(path); })
                     .has_value());
    EXPECT_FALSE(ReadOfAHungUpTerminal<std::optional<std::string>>([](const std::filesystem::path& path)
                                                                   { return ReadWholeFile(path); })
                     .has_value());
    const std::vector<std::string> given = ReadOfAHungUpTerminal<std::vector<std::string>>(
        [](const std::filesystem::path& path)
        {
            VFileLines file(path);
            std::vector<std::string> lines;
            for (std::string line; file.Next(line);)
                lines.push_back(line);
            EXPECT_TRUE(file.IsOpen());
            EXPECT_FALSE(file.ReadToEnd());
            return lines;
        });
    EXPECT_EQ(given, (std::vector<std::string>{"один", "два"})) << "the lines before the refused read were given";
}
