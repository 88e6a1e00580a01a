/*
 * Exercises VMappedFile on real files in temporary folders: mapping views, changing the size,
 * inserting and cutting ranges, and sharing a name between readers, writers and creations. Range
 * edits go through CheckEditedFile, which makes the same change to a plain string and compares it
 * with the bytes on disk. The creation tests watch the target name, the temporary file beside it
 * (found with TemporaryPathOf) and the moment of Close together. Where a killed process or another
 * user is needed, a forked child does the work and reports by exit status while the parent checks
 * the disk. Tests that need root or a small disk skip themselves when they cannot have it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SmallFileSystem.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VMappedFile.h"

namespace
{
// Gives bytes whose position can be told from their value, so that a misplaced piece shows in a
// comparison. The 7 steps through all 26 letters and i / 251 shifts the sequence by one more
// letter every 251 bytes: index 1 gives 'h', index 251 gives 'q' where the plain step would give
// 'p'. The sequence repeats only after 3263 bytes, so data moved by a wrong 4096 bytes does not
// match. No byte is zero, which keeps zero-filled gaps distinct.
std::string Pattern(std::size_t length)
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// The granularity can be asked of an object with no file open, so tests can build their sizes from
// it before they open anything.
std::uint64_t PageSize()
{
    return VMappedFile().GetGranularity();
}

// Opens a file of size pattern bytes for writing and edits it; checks the size it then reports, and the bytes it
// leaves on disk against the pattern changed by change.
template <typename Edit, typename Change>
void CheckEditedFile(std::uint64_t size, std::uint64_t sizeAfter, Edit edit, Change change)
{
    // The ASSERT macros below return from this helper only, not from the test that calls it;
    // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop there too.
    TempFolder folder;
    const std::string before = Pattern(static_cast<std::size_t>(size));
    const auto path = folder.Write("f.bin", before);
    {
        // The file object lives in this inner block so that it is destroyed, and the file let go,
        // before the bytes are read back by name.
        VMappedFile file;
        ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        ASSERT_TRUE(edit(file));
        EXPECT_EQ(file.GetSize(), sizeAfter);
    }
    std::string expected = before;
    change(expected);
    EXPECT_EQ(ReadFileBytes(path), expected);
}
} // namespace

TEST(MappedFile, CreatedFileIsEmptyAndUnmappedUntilItsSizeIsSet)
{
    TempFolder folder;
    const auto path = folder.Path() / "new.c4f";
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::Create));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetSize(), 0u);
    // No byte exists yet, so even a one-byte view at offset 0 is refused; a size has to be set
    // before the first view.
    EXPECT_EQ(file.MapView(0, 1), nullptr);

    ASSERT_TRUE(file.SetSize(1088));
    std::uint8_t* view = file.MapView(0, 1088);
    ASSERT_NE(view, nullptr);
    // All 1088 bytes count as zero, so growth must hand out cleared bytes and callers may leave
    // parts of a new file unwritten.
    EXPECT_EQ(std::count(view, view + 1088, 0), 1088);
    EXPECT_TRUE(file.UnmapView(view));
    EXPECT_TRUE(file.Close());
    // The size is taken by name only after Close, because a creation appears under its name no
    // earlier.
    EXPECT_EQ(std::filesystem::file_size(path), 1088u);
}

TEST(MappedFile, OpeningAMissingFileFailsWithTheSystemError)
{
    TempFolder folder;
    for (VFileOpenMode mode : {VFileOpenMode::Read, VFileOpenMode::ReadWrite})
    {
        VMappedFile file;
        EXPECT_FALSE(file.Open(platform::ToWide(folder.Path() / "missing.c4f"), mode));
        EXPECT_FALSE(file.IsOpen());
        // The error is the plain errno value, kept in the object after the failed Open so that it
        // can be turned into text afterwards.
        EXPECT_EQ(file.GetLastError(), static_cast<std::uint32_t>(ENOENT));
        EXPECT_FALSE(VMappedFile::SystemErrorText(file.GetLastError()).empty());
    }
}

TEST(MappedFile, AlignDownIsTheGranularityBoundaryStrictlyBelow)
{
    VMappedFile file;
    const std::uint64_t g = file.GetGranularity();
    // Zero has no boundary below it and must stay 0 instead of wrapping round to a huge unsigned
    // value.
    EXPECT_EQ(file.AlignDown(0), 0u);
    EXPECT_EQ(file.AlignDown(1), 0u);
    // An exact multiple drops a whole step, unlike the usual rounding down. With a granularity of
    // 4096, 4096 gives 0, 4097 gives 4096 and 8192 gives 4096.
    EXPECT_EQ(file.AlignDown(g), 0u);
    EXPECT_EQ(file.AlignDown(g + 1), g);
    EXPECT_EQ(file.AlignDown(2 * g), g);
    EXPECT_EQ(file.AlignDown(2 * g + 5), 2 * g);
}

TEST(MappedFile, ViewsOutsideTheFileOrOffTheGranularityFail)
{
    TempFolder folder;
    const auto path = folder.Write("f.bin", Pattern(100));
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::Read));
    // One byte past the end is enough to fail: the 100-byte file allows lengths up to 100 from
    // offset 0, and the request is not shortened to fit.
    EXPECT_EQ(file.MapView(0, 101), nullptr);
    // This range lies inside the file, so only its offset, which is no multiple of the
    // granularity, can be the reason for the refusal.
    EXPECT_EQ(file.MapView(1, 10), nullptr);
    std::uint8_t* view = file.MapView(0, 100);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(std::memcmp(view, Pattern(100).data(), 100), 0);
    EXPECT_TRUE(file.UnmapView(view));
    // A view can be released once; the second call with the same pointer must report failure
    // instead of unmapping whatever may be at that address by then.
    EXPECT_FALSE(file.UnmapView(view));
}

TEST(MappedFile, InsertRangeOpensAZeroGapAndKeepsTheTail)
{
    // Tails of several pages and of several 64 KiB move pieces.
    const std::uint64_t g = PageSize();
    const std::uint64_t piece = 64 * 1024;
    struct Case
    {
        const char* name;
        std::uint64_t size;
        std::uint64_t position;
        std::uint64_t n;
    };
    // With a granularity of 4096, the small gap case has 12411 bytes and moves a tail of 12361 up
    // by only 100. Source and destination overlap, so the move has to start from the end or it
    // would overwrite bytes not yet copied. In the case of the gap larger than the granularity,
    // 8201 bytes grow to 16394 and the 4108-byte tail moves from 4093 to 12286, clear of its old
    // place.
    const std::vector<Case> cases = {
        {"at the end only grows", 3 * g + 17, 3 * g + 17, 300},
        {"small gap moves the tail in small pieces", 3 * g + 123, 50, 100},
        {"gap larger than the granularity", 2 * g + 9, g - 3, 2 * g + 1},
        {"long tail, large gap", 3 * piece + 11, 5, piece + 7},
        {"long tail, small gap", 2 * piece + 300, piece - 1, 64},
        {"at the start", g + 1, 0, 128},
        {"into an empty file", 0, 0, 1088},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // std::string::insert serves as the reference: the gap must read as zeros, so pattern
        // bytes left behind by the moved tail make the comparison fail.
        ASSERT_NO_FATAL_FAILURE(CheckEditedFile(
            c.size, c.size + c.n, [&c](VMappedFile& file) { return file.InsertRange(c.position, c.n); },
            [&c](std::string& expected) {
                expected.insert(static_cast<std::size_t>(c.position), std::string(static_cast<std::size_t>(c.n), '\0'));
            }));
    }
}

TEST(MappedFile, CutRangeRemovesTheRangeAndMovesTheTailDown)
{
    // Tails of several pages and of several 64 KiB move pieces.
    const std::uint64_t g = PageSize();
    const std::uint64_t piece = 64 * 1024;
    struct Case
    {
        // The name only labels a failure through SCOPED_TRACE; the bytes from target up to, but
        // not including, source are the ones removed.
        const char* name;
        std::uint64_t size;
        std::uint64_t target;
        std::uint64_t source;
    };
    // With a granularity of 4096, the short range case drops 200 of 12365 bytes, so the tail moves
    // down onto itself and must be copied from its front. The long range case drops 12189 of 16387
    // bytes and leaves 100 + 4098 = 4198. When source equals the size there is no tail to move and
    // the cut is a mere truncation.
    const std::vector<Case> cases = {
        {"source at the end cuts the file", 2 * g + 40, g + 5, 2 * g + 40},
        {"short range, overlapping pieces", 3 * g + 77, 1088, 1088 + 200},
        {"long range", 4 * g + 3, 100, 3 * g + 1},
        {"long tail, short range", 3 * piece + 5, 1088, 1088 + 300},
        {"long tail, long range", 4 * piece + 1, 7, 2 * piece + 9},
        {"from the start", g + 10, 0, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(CheckEditedFile(
            c.size, c.size - (c.source - c.target),
            [&c](VMappedFile& file) { return file.CutRange(c.target, c.source); },
            [&c](std::string& expected)
            { expected.erase(static_cast<std::size_t>(c.target), static_cast<std::size_t>(c.source - c.target)); }));
    }
}

TEST(MappedFile, CutRangeRefusesAnEmptyOrOutsideRange)
{
    TempFolder folder;
    const auto path = folder.Write("f.bin", Pattern(5000));
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    // The capture is set up before the first refused call, since it has to be in place when the
    // message is logged.
    VLogCapture log;
    EXPECT_FALSE(file.CutRange(100, 100));
    EXPECT_TRUE(log.Has(L"Delete block: Target >= Source || Source > FileSize"));
    // A reversed range has to be caught before source - target is formed, as the unsigned
    // difference would wrap. The call after it ends one byte past the 5000-byte file, which is the
    // smallest overrun.
    EXPECT_FALSE(file.CutRange(200, 100));
    EXPECT_FALSE(file.CutRange(100, 5001));
    EXPECT_EQ(file.GetSize(), 5000u);
    file.Close();
    EXPECT_EQ(ReadFileBytes(path), Pattern(5000));
}

TEST(MappedFile, SizeChangesWaitUntilEveryViewIsReleased)
{
    TempFolder folder;
    const auto path = folder.Write("f.bin", Pattern(5000));
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    std::uint8_t* view = file.MapView(0, 100);
    ASSERT_NE(view, nullptr);
    // The view covers only the first 100 bytes, yet any live view blocks the change of size. The
    // same call succeeds once the view is released, so callers must unmap before they resize.
    EXPECT_FALSE(file.SetSize(10));
    EXPECT_TRUE(file.UnmapView(view));
    EXPECT_TRUE(file.SetSize(10));
    EXPECT_EQ(file.GetSize(), 10u);
}

TEST(MappedFile, AWriterHoldsTheFileExclusively)
{
    TempFolder folder;
    const auto path = folder.Write("f.bin", Pattern(3000));
    VMappedFile writer;
    ASSERT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
    // The second object lives in the same process as the writer and must still be refused. Locks
    // owned by a process rather than by an open file would let it in, so the hold has to belong to
    // each open.
    for (VFileOpenMode mode : {VFileOpenMode::Read, VFileOpenMode::ReadWrite, VFileOpenMode::Create})
    {
        VMappedFile second;
        EXPECT_FALSE(second.Open(platform::ToWide(path), mode));
        EXPECT_NE(second.GetLastError(), 0u);
    }
    writer.Close();
    // Refused creation left the file as it was.
    EXPECT_EQ(ReadFileBytes(path), Pattern(3000));

    VMappedFile reader1;
    VMappedFile reader2;
    EXPECT_TRUE(reader1.Open(platform::ToWide(path), VFileOpenMode::Read));
    EXPECT_TRUE(reader2.Open(platform::ToWide(path), VFileOpenMode::Read));
    // Both readers are still open here: readers share the file with each other, and together they
    // keep a writer out.
    VMappedFile blockedWriter;
    EXPECT_FALSE(blockedWriter.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
}

TEST(MappedFile, CreateReplacesAnExistingFile)
{
    TempFolder folder;
    const auto path = folder.Write("f.bin", Pattern(3000));
    VMappedFile file;
    // No size is set after this Open, so the close leaves an empty file where 3000 bytes stood;
    // creation keeps nothing of the old content.
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::Create));
    EXPECT_EQ(file.GetSize(), 0u);
    file.Close();
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

// A creation writes beside the file it replaces, by its name or through a link to it: until the creation closes,
// the old file reads as it was and no other creation, writer or reader gets the name; the close puts the new file
// in its place whole and keeps the link.
TEST(MappedFile, ACreationHoldsTheNameAndKeepsTheOldFileUntilItsClose)
{
    // Four combinations run. In the one that is new and through a link, the link points at a name
    // that does not exist yet, and the creation must still make the file at the link's target.
    for (const bool existing : {true, false})
        for (const bool throughLink : {false, true})
        {
            SCOPED_TRACE(std::string(existing ? "over a file" : "new") + (throughLink ? " through a link" : ""));
            TempFolder folder;
            const auto path = folder.Path() / "Поездка 1.c4f";
            if (existing)
                folder.Write("Поездка 1.c4f", Pattern(3000));
            const auto name = throughLink ? folder.Path() / "ссылка.c4f" : path;
            // The link holds the bare file name, which is resolved in the link's own folder.
            if (throughLink)
                std::filesystem::create_symlink(path.filename(), name);
            VMappedFile creator;
            ASSERT_TRUE(creator.Open(platform::ToWide(name), VFileOpenMode::Create));
            ASSERT_TRUE(creator.SetSize(10));
            // These opens use the real path even when the creation came in through the link, so
            // the hold must be on the file the link leads to and not on the name that was given.
            for (VFileOpenMode mode : {VFileOpenMode::Read, VFileOpenMode::ReadWrite, VFileOpenMode::Create})
            {
                VMappedFile second;
                EXPECT_FALSE(second.Open(platform::ToWide(path), mode)) << static_cast<int>(mode);
            }
            EXPECT_EQ(std::filesystem::exists(path), existing);
            if (existing)
            {
                EXPECT_EQ(ReadFileBytes(path), Pattern(3000));
            }
            ASSERT_TRUE(creator.Close());
            // Ten zero bytes and nothing after them: the 3000 old bytes are replaced as a whole,
            // not overwritten in part.
            EXPECT_EQ(ReadFileBytes(path), std::string(10, '\0'));
            EXPECT_EQ(std::filesystem::is_symlink(name), throughLink);
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Поездка 1.c4f.part"));
        }
}

// What lies under a creation's temporary name that no creation left there is taken away unopened, never written
// through: a link to the file the creation replaces or to another file, a second name of another file, a pipe.
TEST(MappedFile, ACreationNeverWritesThroughWhatLiesUnderItsTemporaryName)
{
    // Each value is a different thing to plant under the temporary name before the creation
    // starts. The pipe also checks that it is not opened, since opening a pipe for writing
    // normally waits until somebody reads it.
    enum class VLeftover
    {
        LinkToTheFile,
        LinkToAnother,
        SecondNameOfAnother,
        DanglingLink,
        Pipe,
    };
    for (const VLeftover leftover : {VLeftover::LinkToTheFile, VLeftover::LinkToAnother, VLeftover::SecondNameOfAnother,
                                     VLeftover::DanglingLink, VLeftover::Pipe})
    {
        SCOPED_TRACE(static_cast<int>(leftover));
        TempFolder folder;
        // The two files differ in length, 3000 and 2000 bytes, so a write or a truncation that
        // reaches either of them shows in the comparisons below.
        const auto path = folder.Write("Поездка 1.c4f", Pattern(3000));
        const auto other = folder.Write("другая.c4f", Pattern(2000));
        // Without a second argument the path is the one a creation in this process uses, so
        // whatever is planted here lies exactly in the creation's way.
        const auto part = TemporaryPathOf(path);
        if (leftover == VLeftover::LinkToTheFile)
            std::filesystem::create_symlink(path.filename(), part);
        else if (leftover == VLeftover::LinkToAnother)
            std::filesystem::create_symlink(other, part);
        else if (leftover == VLeftover::SecondNameOfAnother)
            std::filesystem::create_hard_link(other, part);
        else if (leftover == VLeftover::DanglingLink)
            std::filesystem::create_symlink(folder.Path() / "нет", part);
        else
            ASSERT_EQ(::mkfifo(part.c_str(), 0644), 0);
        VMappedFile creator;
        ASSERT_TRUE(creator.Open(platform::ToWide(path), VFileOpenMode::Create));
        ASSERT_TRUE(creator.SetSize(10));
        // If the creation had followed the link to this file, the old content would be lost
        // already, before the close.
        EXPECT_EQ(ReadFileBytes(path), Pattern(3000));
        ASSERT_TRUE(creator.Close());
        EXPECT_EQ(ReadFileBytes(path), std::string(10, '\0'));
        // Had the planted link itself been renamed into place, the ride's name would now be a
        // symlink.
        EXPECT_FALSE(std::filesystem::is_symlink(path));
        EXPECT_EQ(ReadFileBytes(other), Pattern(2000));
        // Opening the dangling link for creation would have made its target, so the missing file
        // shows that the link was not followed.
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "нет"));
    }
}

// A writer of the file clears what a killed creation of it left beside it, and keeps the temporary file of a creation
// at work (one begun before the file was there).
TEST(MappedFile, AWriterClearsAKilledCreationsTemporaryFile)
{
    for (const bool killed : {true, false})
    {
        SCOPED_TRACE(killed ? "killed" : "at work");
        TempFolder folder;
        const auto path = folder.Path() / "Поездка 1.c4f";
        auto part = TemporaryPathOf(path);
        // Declared outside the branches so that the creation at work stays open until the writer
        // has come and gone.
        VMappedFile creator;
        if (killed)
        {
            folder.Write("Поездка 1.c4f", Pattern(3000));
            const pid_t child = fork();
            // The temporary name depends on the process id, so the parent has to work out the
            // child's path from the id that fork returned.
            part = TemporaryPathOf(path, child);
            if (child == 0)
            {
                VMappedFile cut;
                // _exit runs no destructors, so the creation ends without Close and leaves its
                // temporary file, as a killed process would. Status 9 means that both Open and
                // SetSize succeeded.
                _exit(cut.Open(platform::ToWide(path), VFileOpenMode::Create) && cut.SetSize(10) ? 9 : 1);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_EQ(WEXITSTATUS(status), 9);
        }
        else
        {
            ASSERT_TRUE(creator.Open(platform::ToWide(path), VFileOpenMode::Create));
            // The file is put there by plain means after the creation began, which gives the
            // writer below something to open while the creation still runs.
            folder.Write("Поездка 1.c4f", Pattern(3000));
        }
        ASSERT_TRUE(std::filesystem::exists(part));
        VMappedFile reader;
        ASSERT_TRUE(reader.Open(platform::ToWide(path), VFileOpenMode::Read));
        reader.Close();
        EXPECT_TRUE(std::filesystem::exists(part)) << "a reader changes nothing";
        VMappedFile writer;
        ASSERT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::ReadWrite));
        // Both cases have a temporary file beside the ride; the writer must tell them apart by
        // whether the creation is still at work, and remove only the abandoned one.
        EXPECT_EQ(std::filesystem::exists(part), !killed);
        writer.Close();
        if (!killed)
        {
            EXPECT_TRUE(creator.Close());
        }
    }
}

// A ride name up to the file-name limit is created, however long the name beside it would be.
TEST(MappedFile, ARideOfANameUpToTheLimitIsCreated)
{
    // Each letter takes two bytes in UTF-8, so the string has 252 bytes, and the even cut lengths
    // below never split a letter.
    std::string cyrillic;
    for (int i = 0; i < 126; ++i)
        cyrillic += "п";
    // The names come to 250, 254 and 255 bytes. 255 is the usual limit for one file name, so a
    // temporary name made by adding a suffix to the longest of them would not fit.
    for (const std::string& name :
         {cyrillic.substr(0, 246) + ".c4f", cyrillic.substr(0, 250) + ".c4f", cyrillic.substr(0, 251 - 1) + "1.c4f"})
    {
        SCOPED_TRACE(name.size());
        TempFolder folder;
        const auto path = folder.Write(name, Pattern(3000));
        VMappedFile creator;
        ASSERT_TRUE(creator.Open(platform::ToWide(path), VFileOpenMode::Create))
            << WStringToString(creator.GetLastErrorText());
        ASSERT_TRUE(creator.SetSize(10));
        ASSERT_TRUE(creator.Close()) << WStringToString(creator.GetLastErrorText());
        EXPECT_EQ(ReadFileBytes(path), std::string(10, '\0'));
        // Counting the entries of the folder finds a leftover under whatever shortened name the
        // creation used.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    }
}

// What a creation cannot take away from under its temporary name stops it with a text that names the ride not saved,
// that file and why.
TEST(MappedFile, ACreationStoppedByALeftoverNamesIt)
{
    TempFolder folder;
    const auto path = folder.Write("Поездка 1.c4f", Pattern(3000));
    // A folder with something in it cannot be removed like a single file, so the temporary name
    // stays taken and Open has to give up.
    std::filesystem::create_directories(TemporaryPathOf(path) / "внутри");
    VMappedFile creator;
    EXPECT_FALSE(creator.Open(platform::ToWide(path), VFileOpenMode::Create));
    const std::wstring text = creator.GetLastErrorText();
    EXPECT_NE(text.find(L"Файл " + platform::ToWide(path) + L" не сохранён: "), std::wstring::npos)
        << WStringToString(text);
    EXPECT_NE(text.find(platform::ToWide(TemporaryPathOf(path))), std::wstring::npos) << WStringToString(text);
    EXPECT_NE(text.find(StringToWString(std::strerror(EISDIR))), std::wstring::npos) << WStringToString(text);
    EXPECT_EQ(ReadFileBytes(path), Pattern(3000));
    // Opening for writing works in the ride itself and does not need the temporary name, so the
    // leftover that stopped the creation does not stop it.
    VMappedFile writer;
    EXPECT_TRUE(writer.Open(platform::ToWide(path), VFileOpenMode::ReadWrite)) << "the ride itself stays usable";
}

// A name that is no regular file (a pipe, a folder) is refused by a creation and stays as it was, with nothing beside.
TEST(MappedFile, ACreationRefusesANameThatIsNoFile)
{
    for (const bool pipe : {true, false})
    {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        TempFolder folder;
        const auto path = folder.Path() / "Поездка 1.c4f";
        if (pipe)
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        else
            std::filesystem::create_directory(path);
        VMappedFile creator;
        EXPECT_FALSE(creator.Open(platform::ToWide(path), VFileOpenMode::Create));
        // The type under the name is checked in both directions: a pipe must still be a pipe and a
        // folder a folder, not replaced by a regular file.
        EXPECT_EQ(std::filesystem::is_fifo(path), pipe);
        EXPECT_EQ(std::filesystem::is_directory(path), !pipe);
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Поездка 1.c4f.part"));
    }
}

// A ride folder shared by several users: a file created over another user's stays that user's, with its mode; a user
// who could not give it back leaves it as it was.
TEST(MappedFile, AFileCreatedOverAnotherUsersStaysItsOwners)
{
    if (LacksRoot())
        GTEST_SKIP() << "only root can make a file of one user and create over it as another";
    constexpr uid_t Owner = 65533;
    constexpr uid_t Creator = 65534;
    for (const bool mayGiveBack : {true, false})
    {
        SCOPED_TRACE(mayGiveBack ? "root" : "another user");
        // mkdtemp replaces the X characters in place, so it needs a writable string, and the
        // folder's path can be taken only after the call.
        std::string shape = TemporaryScratchPath("общие поездки.", "-XXXXXX").string();
        ASSERT_NE(mkdtemp(shape.data()), nullptr);
        const std::filesystem::path shared = shape;
        // mkdtemp makes a folder for its owner alone; opening it to all lets the other user create
        // files beside the ride.
        std::filesystem::permissions(shared, std::filesystem::perms::all);
        const std::filesystem::path ride = shared / "поездка.c4f";
        {
            std::ofstream out(ride, std::ios::binary);
            out << Pattern(3000);
        }
        ASSERT_EQ(::chown(ride.c_str(), Owner, Owner), 0);
        // With 0646 anyone may write the ride, so the other user's creation cannot be refused for
        // lack of access to the file, only because the new file could not be given back to its
        // owner. The unusual mode also shows whether it was carried over.
        std::filesystem::permissions(ride, std::filesystem::perms(0646));
        // Giving up root cannot be undone in a process, so it happens in a child; the parent stays
        // root to check and clean up.
        const pid_t child = fork();
        if (child == 0)
        {
            // The group goes first, since after setuid the process no longer has the right to
            // change it. Status 2 keeps a failed setup apart from a refused creation, which is 1.
            if (!mayGiveBack && (setgid(Creator) != 0 || setuid(Creator) != 0))
                _exit(2);
            VMappedFile creator;
            const bool created =
                creator.Open(platform::ToWide(ride), VFileOpenMode::Create) && creator.SetSize(10) && creator.Close();
            _exit(created ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), mayGiveBack ? 0 : 1);
        struct stat facts
        {
        };
        ASSERT_EQ(::stat(ride.c_str(), &facts), 0);
        EXPECT_EQ(facts.st_uid, Owner);
        EXPECT_EQ(facts.st_gid, Owner);
        // The mask drops the file-type bits and leaves the permissions together with the setuid,
        // setgid and sticky bits.
        EXPECT_EQ(facts.st_mode & 07777, 0646u);
        EXPECT_EQ(ReadFileBytes(ride), mayGiveBack ? std::string(10, '\0') : Pattern(3000));
        EXPECT_FALSE(std::filesystem::exists(shared / "поездка.c4f.part"));
        std::filesystem::remove_all(shared);
    }
}

// What a creation through sudo that was killed left beside a ride (root's file) stops no later creation of the user:
// it goes when the user may remove it, and when not (a shared folder that keeps each user's files, as /tmp does) the
// creation is refused with a text that names it and why, not the ride, only if the leftover has the creation's own
// name; another one's stays without stopping it.
TEST(MappedFile, AKilledCreationOfAnotherUserStopsNoLaterOne)
{
    if (LacksRoot())
        GTEST_SKIP() << "only root can leave a file of another user";
    constexpr uid_t User = 65534;
    // sharedFolder decides whether the user may remove root's leftover, creationsOwnName whether
    // it lies on the very path the creation needs, and created is the expected outcome. Only both
    // together stop the creation.
    struct VCase
    {
        const char* name;
        bool sharedFolder;
        bool creationsOwnName;
        bool created;
    };
    for (const VCase& c : {VCase{"the user's folder", false, false, true}, VCase{"a shared folder", true, false, true},
                           VCase{"a shared folder, under the creation's name", true, true, false}})
    {
        SCOPED_TRACE(c.name);
        std::string shape = TemporaryScratchPath("поездки.", "-XXXXXX").string();
        ASSERT_NE(mkdtemp(shape.data()), nullptr);
        const std::filesystem::path folder = shape;
        // The sticky bit in 01777 lets a file be removed only by its owner, the folder's owner or
        // root, and the folder stays root's. In the other case the user owns the folder and may
        // remove files in it whoever owns them.
        if (c.sharedFolder)
            ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        else
            ASSERT_EQ(::chown(folder.c_str(), User, User), 0);
        const std::filesystem::path ride = folder / "поездка.c4f";
        {
            std::ofstream out(ride, std::ios::binary);
            out << Pattern(3000);
        }
        ASSERT_EQ(::chown(ride.c_str(), User, User), 0);
        // The leftover's name may need the child's process id, known only after fork, so the child
        // waits on this pipe until the file has been planted.
        int ready[2] = {};
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0)
        {
            char go = 0;
            // The read blocks until the parent sends its byte. Status 100 marks a failed setup and
            // cannot be mistaken for a result of the creation.
            if (setgid(User) != 0 || setuid(User) != 0 || ::read(ready[0], &go, 1) != 1)
                _exit(100);
            VMappedFile creator;
            const bool created =
                creator.Open(platform::ToWide(ride), VFileOpenMode::Create) && creator.SetSize(10) && creator.Close();
            const std::wstring text = creator.GetLastErrorText();
            // The text must hold both the temporary path of this child's own creation and the
            // system's words for EPERM, the error for a removal the sticky bit forbids.
            const bool named = text.find(platform::ToWide(TemporaryPathOf(ride))) != std::wstring::npos &&
                               text.find(StringToWString(std::strerror(EPERM))) != std::wstring::npos;
            // 0 means created, 1 refused with the right text, 2 refused with some other text; the
            // parent accepts 1 only where a refusal is expected.
            _exit(created ? 0 : named ? 1 : 2);
        }
        // A process id above the system's range (pid_max at most 4194304) belongs to no process that runs.
        const std::filesystem::path leftover = TemporaryPathOf(ride, c.creationsOwnName ? child : 4194305);
        {
            // The parent is still root when it writes this, which makes the leftover another
            // user's file from the child's point of view.
            std::ofstream out(leftover, std::ios::binary);
            out << "MultiData000 of a killed creation";
        }
        ASSERT_EQ(::write(ready[1], "g", 1), 1);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ::close(ready[0]);
        ::close(ready[1]);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.created ? 0 : 1);
        EXPECT_EQ(ReadFileBytes(ride), c.created ? std::string(10, '\0') : Pattern(3000));
        // In the shared folder the leftover outlasts even the creation that succeeds; in the
        // user's own folder the creation clears it away.
        EXPECT_EQ(std::filesystem::exists(leftover), c.sharedFolder);
        std::filesystem::remove_all(folder);
    }
}

TEST(MappedFile, AFullDiskRefusesTheGrowthAndKeepsWhatWasWritten)
{
    // Declared before the file object, so it is destroyed after it and the file is closed while
    // the small disk is still there.
    SmallFileSystem disk(64 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.SkipReason();
    const auto path = disk.Path() / "ride.c4f";
    VMappedFile file;
    ASSERT_TRUE(file.Open(platform::ToWide(path), VFileOpenMode::Create));
    // Every size that was granted is written whole through a view: a page without its block would end the
    // process with a signal here.
    const std::uint64_t step = 3 * PageSize() + 100;
    std::uint64_t granted = 0;
    while (file.SetSize(granted + step))
    {
        // The view starts at 0 and not at granted, because granted is generally no multiple of the
        // granularity and such an offset would be refused.
        std::uint8_t* view = file.MapView(0, static_cast<std::size_t>(granted + step));
        ASSERT_NE(view, nullptr);
        std::memset(view + granted, 'x', static_cast<std::size_t>(step));
        // The view has to go before the next round, since SetSize fails while one is live and the
        // loop would then end for the wrong reason.
        ASSERT_TRUE(file.UnmapView(view));
        granted += step;
        // Stops the loop at 1 MiB, in case the growth is never refused.
        ASSERT_LT(granted, 1024u * 1024u) << "the small disk never ran full";
    }
    EXPECT_EQ(file.GetLastError(), static_cast<std::uint32_t>(ENOSPC));
    // granted counts successful steps only, so a refused growth must leave the size exactly where
    // the last success put it.
    EXPECT_EQ(file.GetSize(), granted);
    EXPECT_FALSE(file.InsertRange(0, step));
    EXPECT_EQ(file.GetSize(), granted);
    file.Close();
    // Every byte is still 'x', so neither the refused SetSize nor the refused InsertRange left
    // zeros or a shortened file behind.
    EXPECT_EQ(ReadFileBytes(path), std::string(static_cast<std::size_t>(granted), 'x'));
}
