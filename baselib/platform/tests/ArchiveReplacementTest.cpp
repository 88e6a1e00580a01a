#include "baselib/platform/ArchiveReplacement.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <map>
#include <random>

#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/Strings.h"

namespace fs = std::filesystem;

namespace
{
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entries of the archive by name with their contents; none when it does not open as a whole archive. The file is
// opened once and read to its end before it is looked at: a save at that moment never mixes two files.
std::map<std::string, std::string> Entries(const fs::path& archive)
{
    std::map<std::string, std::string> entries;
    const std::string bytes = Read(archive);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* zip = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (zip == nullptr)
    {
        if (source != nullptr)
            zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        zip_stat_t facts;
        zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (file == nullptr || zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &facts) != 0)
            continue;
        std::string content(facts.size, '\0');
        if (zip_fread(file, content.data(), facts.size) == static_cast<zip_int64_t>(facts.size))
            entries[facts.name] = content;
        zip_fclose(file);
    }
    zip_discard(zip);
    return entries;
}

// Writes an archive of the entries at the target; the refusal, empty when it was placed.
std::wstring WriteArchive(const fs::path& target, const std::map<std::string, std::string>& entries)
{
    VArchiveReplacement archive(target);
    if (archive.Archive() == nullptr)
        return archive.Refusal();
    for (const auto& [name, content] : entries)
    {
        zip_source_t* source = zip_source_buffer(archive.Archive(), content.data(), content.size(), 0);
        if (zip_file_add(archive.Archive(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
            zip_source_free(source);
    }
    return archive.Place() ? std::wstring() : archive.Refusal();
}

// Text that does not compress: a full disk is met by the archive, not spared by the compression.
std::string Noise(std::size_t bytes, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(bytes, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    return text;
}

std::vector<std::string> NamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}
} // namespace

TEST(ArchiveReplacement, AnArchiveReplacesTheFileWholeKeepingItsMode)
{
    TempFolder folder;
    const fs::path target = folder.Path() / "пакет с пробелом.zip";
    ASSERT_EQ(WriteArchive(target, {{"old.txt", "old"}}), L"");
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    const std::map<std::string, std::string> entries = {{"a.csv", "1;2\n"}, {"папка/б.bin", Noise(100000, 1)}};
    ASSERT_EQ(WriteArchive(target, entries), L"");
    EXPECT_EQ(Entries(target), entries);
    struct stat facts
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 07777, 0600u);
    // Nothing beside it: libzip's temporary files never come to be.
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{target.filename().string()});
}

TEST(ArchiveReplacement, AnArchiveWithoutEntriesIsAWholeEmptyArchive)
{
    TempFolder folder;
    const fs::path target = folder.Path() / "empty.zip";
    ASSERT_EQ(WriteArchive(target, {{"old.txt", "old"}}), L"");
    ASSERT_EQ(WriteArchive(target, {}), L"");
    int error = 0;
    zip_t* zip = zip_open(target.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    ASSERT_NE(zip, nullptr) << error;
    EXPECT_EQ(zip_get_num_entries(zip, 0), 0);
    zip_discard(zip);
}

// A link planted at the archive's name or at the name it is written at first: the file it leads to stays as it was.
TEST(ArchiveReplacement, APlantedLinkIsNotFollowed)
{
    for (const bool atTemporary : {false, true})
    {
        SCOPED_TRACE(atTemporary ? "at the temporary name" : "at the archive's name");
        TempFolder folder;
        const fs::path target = folder.Path() / "packet.zip";
        const fs::path victim = folder.Path() / "victim.txt";
        std::ofstream(victim) << "victim";
        const fs::path planted = atTemporary ? TemporaryPathOf(target) : target;
        fs::create_symlink(victim, planted);
        const std::map<std::string, std::string> entries = {{"x.txt", "x"}};
        ASSERT_EQ(WriteArchive(target, entries), L"");
        EXPECT_EQ(Read(victim), "victim");
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(Entries(target), entries);
        EXPECT_FALSE(fs::exists(fs::symlink_status(TemporaryPathOf(target))));
    }
}

TEST(ArchiveReplacement, AReadOnlyArchiveIsRefusedWithItsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes a read-only file";
    TempFolder folder;
    const fs::path target = folder.Path() / "packet.zip";
    ASSERT_EQ(WriteArchive(target, {{"old.txt", "old"}}), L"");
    fs::permissions(target, fs::perms::owner_read);
    const std::wstring refusal = WriteArchive(target, {{"new.txt", "new"}});
    EXPECT_NE(refusal.find(StringToWString(target.string())), std::wstring::npos) << WStringToString(refusal);
    EXPECT_EQ(Entries(target), (std::map<std::string, std::string>{{"old.txt", "old"}}));
}

// A disk that fills while the archive is written, on each kind of file system (ext2 has no fallocate): the old
// archive stays whole, nothing is left beside it, and the refusal names the archive and the full disk.
TEST(ArchiveReplacement, AFullDiskLeavesTheOldArchiveWhole)
{
    for (const VSmallDisk kind : {VSmallDisk::Memory, VSmallDisk::Ext4, VSmallDisk::Ext2})
    {
        SCOPED_TRACE(SmallDiskName(kind));
        SmallFileSystem disk(2 << 20, {}, kind);
        if (!disk.Mounted())
            GTEST_SKIP() << disk.SkipReason();
        const fs::path target = disk.Path() / "пакет.zip";
        const std::map<std::string, std::string> old = {{"old.bin", Noise(200000, 2)}};
        ASSERT_EQ(WriteArchive(target, old), L"");
        disk.Fill();
        ASSERT_TRUE(disk.Leave(100000));
        const std::wstring refusal = WriteArchive(target, {{"new.bin", Noise(400000, 3)}});
        EXPECT_NE(refusal.find(StringToWString(target.string())), std::wstring::npos) << WStringToString(refusal);
        EXPECT_NE(refusal.find(StringToWString(std::strerror(ENOSPC))), std::wstring::npos) << WStringToString(refusal);
        EXPECT_EQ(Entries(target), old);
        EXPECT_FALSE(fs::exists(fs::symlink_status(TemporaryPathOf(target))));
        disk.Unfill();
    }
}

// Two programs save one archive at once, again and again, while a third reads it: every read finds one of the two
// archives whole, and the last one saved stays, with nothing beside it.
TEST(ArchiveReplacement, TwoProgramsSavingOneArchiveAtOnceLeaveOneWhole)
{
    constexpr int Saves = 20;
    TempFolder folder;
    const fs::path target = folder.Path() / "общий архив.zip";
    const std::map<std::string, std::string> first = {{"a.txt", Noise(200000, 2)}};
    const std::map<std::string, std::string> second = {{"b.txt", Noise(300000, 3)}, {"c.txt", "c"}};
    ASSERT_EQ(WriteArchive(target, first), L"");
    std::vector<pid_t> savers;
    for (const auto* entries : {&first, &second})
    {
        const pid_t saver = ::fork();
        if (saver == 0)
        {
            bool saved = true;
            for (int i = 0; i < Saves; ++i)
                saved = WriteArchive(target, *entries).empty() && saved;
            ::_exit(saved ? 0 : 1);
        }
        savers.push_back(saver);
    }
    int whole = 0;
    int running = 2;
    while (running > 0)
    {
        const std::map<std::string, std::string> read = Entries(target);
        EXPECT_TRUE(read == first || read == second);
        whole += read == first || read == second;
        running = 0;
        for (pid_t& saver : savers)
        {
            int status = 0;
            if (saver > 0 && ::waitpid(saver, &status, WNOHANG) == saver)
            {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                saver = 0;
            }
            running += saver > 0;
        }
    }
    EXPECT_GT(whole, 0);
    const std::map<std::string, std::string> last = Entries(target);
    EXPECT_TRUE(last == first || last == second);
    EXPECT_EQ(NamesIn(folder.Path()), std::vector<std::string>{target.filename().string()});
}
