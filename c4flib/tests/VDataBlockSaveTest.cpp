// Saves of a ride file through its data blocks: two copies of a type mended, links, names, owners and permissions
// kept, a save of several blocks that counts only once committed, and a save cut by a full disk at any byte.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/platform/tests/RootTests.h"
#include "baselib/strlib/VException.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/DataBlockFixture.h"
#include "c4flib/tests/RideFileOracle.h"

TEST_F(DataBlock, RideFileHoldingTwoBlocksOfATypeIsReadFromTheNewestWholeOneAndMendedByItsNextSave)
{
    // What a save killed between writing a replacement and giving up the block it replaces leaves: two blocks
    // of one type, the newer last, whole or itself cut.
    struct Case
    {
        const char* name;
        std::size_t cutFromEnd;
        bool damageNewer;
        std::string expected;
    };
    const std::string older = Pattern(64);
    const std::string newer = Pattern(96).replace(0, 5, "newer");
    const std::vector<Case> cases{
        {"the newer one whole", 0, false, newer},
        {"the newer one with a payload byte changed", 0, true, older},
        {"the newer one cut inside its payload", 30, false, older},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string coords = Pattern(80);
        const auto block = [](std::uint32_t type, const std::string& payload)
        {
            return oracle::BlockHeader(type, static_cast<std::uint32_t>(payload.size()), 0xE0, 0, 0, 0,
                                       ComputeBlockCrc32(payload.data(), payload.size())) +
                   payload;
        };
        std::string bytes = oracle::FileHeader() + block(AbsCoordType, coords) + block(10, older) + block(10, newer);
        le::Store<std::uint32_t>(reinterpret_cast<std::uint8_t*>(bytes.data()) + VDataFileLayout::RideHeaderOffset +
                                     VRideHeaderLayout::StationCode,
                                 2000);
        if (c.damageNewer)
            bytes[bytes.size() - 10] ^= 0x5A;
        bytes.resize(bytes.size() - c.cutFromEnd);
        oracle::WriteFile(Path(), bytes);

        VLogCapture log;
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
            EXPECT_EQ(ride.FindBlock(10, 1), -1);
            VDataBlock read;
            ASSERT_TRUE(read.LoadByType(ride, 10, VPayloadUse::Copy));
            EXPECT_EQ(Bytes(read), c.expected);
        }
        EXPECT_FALSE(log.Texts(LogLevelWarn).empty());

        // The next save leaves the one block that was read, and nothing of the other.
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            VDataBlock other;
            MakeBlock(other, 12, Pattern(24), VBlockCompression::Plain);
            ASSERT_TRUE(other.Write(ride));
        }
        const std::string saved = oracle::ReadFile(Path());
        const std::vector<oracle::Block> blocks = oracle::Blocks(saved);
        ASSERT_EQ(blocks.size(), 3u);
        EXPECT_EQ(blocks[0].payload, coords);
        EXPECT_EQ(blocks[1].dataType, 10u);
        EXPECT_EQ(blocks[1].payload, c.expected);
        EXPECT_EQ(blocks[2].dataType, 12u);
        EXPECT_EQ(blocks[2].offset + 128 + 24, saved.size());
        for (const oracle::Block& written : blocks)
            EXPECT_EQ(written.marker, std::string("DATABLK", 8));
    }
}

TEST_F(DataBlock, ASaveKeepsTheFilesLinksNamesAndPermissions)
{
    struct Case
    {
        const char* name;
        bool symbolic;
    };
    for (const Case& c : {Case{"a link to the file", true}, Case{"a second name of the file", false}})
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder.Path() / "через ссылку.c4f");
        CreateFile();
        VDataBlock coords;
        MakeBlock(coords, AbsCoordType, Pattern(80), VBlockCompression::Plain);
        ASSERT_TRUE(coords.Write(file));
        file.Close();
        std::filesystem::permissions(Path(), std::filesystem::perms(0640));
        const std::filesystem::path other = folder.Path() / "через ссылку.c4f";
        if (c.symbolic)
            std::filesystem::create_symlink(Path(), other);
        else
            std::filesystem::create_hard_link(Path(), other);

        file.Open(platform::ToWide(other), VFileOpenMode::ReadWrite);
        VDataBlock replacement;
        MakeBlock(replacement, AbsCoordType, Pattern(96), VBlockCompression::Plain);
        ASSERT_TRUE(replacement.Write(file));
        file.Close();

        EXPECT_EQ(std::filesystem::is_symlink(other), c.symbolic);
        EXPECT_TRUE(std::filesystem::equivalent(Path(), other));
        EXPECT_EQ(std::filesystem::status(Path()).permissions(), std::filesystem::perms(0640));
        file.Open(platform::ToWide(other), VFileOpenMode::Read);
        VDataBlock read;
        ASSERT_TRUE(read.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
        EXPECT_EQ(Bytes(read), Pattern(96));
        EXPECT_EQ(file.GetBlockCount(), 1u);
        file.Close();
        std::filesystem::remove(other);
    }
}

// A ride folder shared by several users: a save by one of them leaves another user's file that user's, with the
// right to write it, though the copy that compacts it cannot be given back to its owner.
TEST_F(DataBlock, ASaveByAnotherUserLeavesTheFileItsOwners)
{
    if (LacksRoot())
        GTEST_SKIP() << "only root can make a file of one user and run a save as another";
    constexpr uid_t Owner = 65533;
    constexpr uid_t Saver = 65534;
    std::string shape = TemporaryScratchPath("общие поездки.", "-XXXXXX").string();
    ASSERT_NE(mkdtemp(shape.data()), nullptr);
    const std::filesystem::path shared = shape;
    std::filesystem::permissions(shared, std::filesystem::perms::all);
    const std::filesystem::path ride = shared / "поездка.c4f";
    file.Open(platform::ToWide(ride), VFileOpenMode::Create);
    VDataBlock coords;
    MakeBlock(coords, AbsCoordType, Pattern(80), VBlockCompression::Plain);
    ASSERT_TRUE(coords.Write(file));
    file.Close();
    ASSERT_EQ(::chown(ride.c_str(), Owner, Owner), 0);
    std::filesystem::permissions(ride, std::filesystem::perms(0664));

    const pid_t child = fork();
    if (child == 0)
    {
        // The other user, not in the owner's group: the file is written through its mode for others.
        std::filesystem::permissions(ride, std::filesystem::perms(0666));
        if (setgid(Saver) != 0 || setuid(Saver) != 0)
            _exit(2);
        VBaseDataFile saved;
        saved.Open(platform::ToWide(ride), VFileOpenMode::ReadWrite);
        VDataBlock replacement;
        MakeBlock(replacement, AbsCoordType, Pattern(96), VBlockCompression::Plain);
        const bool written = replacement.Write(saved);
        saved.Close();
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat facts
    {
    };
    ASSERT_EQ(::stat(ride.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_uid, Owner);
    EXPECT_EQ(facts.st_gid, Owner);
    file.Open(platform::ToWide(ride), VFileOpenMode::Read);
    VDataBlock read;
    ASSERT_TRUE(read.LoadByType(file, AbsCoordType, VPayloadUse::Copy));
    EXPECT_EQ(Bytes(read), Pattern(96));
    file.Close();
    std::filesystem::remove_all(shared);
}

TEST_F(DataBlock, ASaveOfSeveralBlocksCountsOnlyOnceCommittedAndLeavesAFileOlderReadersRead)
{
    // A station ride of three blocks, as a file written before saves of several blocks.
    CreateFile();
    std::uint8_t header[VDataFileLayout::RideHeaderSize] = {};
    le::Store<std::uint32_t>(header + VRideHeaderLayout::StationCode, 2000);
    file.StoreUserHeader(header);
    for (std::int32_t type : {AbsCoordType, 10, 12})
    {
        VDataBlock block;
        MakeBlock(block, type, Pattern(80), VBlockCompression::Plain);
        ASSERT_TRUE(block.Write(file));
    }
    file.Close();
    const std::string stored = oracle::ReadFile(Path());

    // A save of two blocks and the ride header, in the production order; without its commit the process ends
    // there, as a kill ends it.
    const auto save = [this](bool commit)
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        ride.BeginSave();
        std::vector<std::uint8_t> changed(ride.GetUserHeader(), ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
        std::memcpy(changed.data() + VRideHeaderLayout::CarNumber, "saved", 5);
        ride.StoreUserHeader(changed.data());
        for (std::int32_t type : {10, 12})
        {
            VDataBlock block;
            MakeBlock(block, type, Pattern(160).replace(0, 3, "new"), VBlockCompression::Zstd);
            ASSERT_TRUE(block.Write(ride));
        }
        if (!commit)
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        ride.CommitSave();
    };
    // Live blocks as a reader that knows no save generation finds them: their markers.
    const auto liveBlocks = [](const std::string& bytes)
    {
        std::vector<oracle::Block> live;
        for (const oracle::Block& block : oracle::Blocks(bytes))
            if (block.marker == std::string("DATABLK", 8))
                live.push_back(block);
        return live;
    };

    {
        SCOPED_TRACE("a save whose process ends before its commit");
        const pid_t child = fork();
        if (child == 0)
        {
            save(false);
            _exit(1);
        }
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_GT(oracle::ReadFile(Path()).size(), stored.size());
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
            EXPECT_EQ(ride.GetBlockCount(), 3u);
            EXPECT_EQ(std::memcmp(ride.GetUserHeader(), stored.data() + VDataFileLayout::RideHeaderOffset,
                                  VDataFileLayout::RideHeaderSize),
                      0);
            for (std::int32_t type : {10, 12})
            {
                VDataBlock read;
                ASSERT_TRUE(read.LoadByType(ride, type, VPayloadUse::Copy));
                EXPECT_EQ(Bytes(read), Pattern(80));
            }
        }
        // The next save cuts off what the cut one left, and says so.
        VLogCapture log;
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            VDataBlock other;
            MakeBlock(other, 13, Pattern(24), VBlockCompression::Plain);
            ASSERT_TRUE(other.Write(ride));
        }
        EXPECT_FALSE(log.Texts(LogLevelWarn).empty());
        const std::string mended = oracle::ReadFile(Path());
        EXPECT_EQ(mended.size(), stored.size() + 128 + 24);
        // The file as it was, but for the commit record that its first save gave it.
        std::string expected = stored;
        expected.replace(32, 8, mended, 32, 8);
        EXPECT_EQ(mended.compare(0, stored.size(), expected), 0);
    }
    {
        SCOPED_TRACE("a save to its end");
        save(true);
        const std::string saved = oracle::ReadFile(Path());
        const std::vector<oracle::Block> live = liveBlocks(saved);
        ASSERT_EQ(live.size(), 4u);
        EXPECT_EQ(live[0].dataType, static_cast<std::uint32_t>(AbsCoordType));
        EXPECT_EQ(live[1].dataType, 13u);
        EXPECT_EQ(live[2].dataType, 10u);
        EXPECT_EQ(live[3].dataType, 12u);
        EXPECT_EQ(saved.compare(VDataFileLayout::RideHeaderOffset + VRideHeaderLayout::CarNumber, 5, "saved"), 0);
        EXPECT_NE(oracle::U32(saved, 32), 0u) << "the committed generation";
    }
    {
        SCOPED_TRACE("a save cut once committed, before its ride header was stored in place");
        // What it leaves: the header block of the committed generation, the stored header the earlier one.
        const std::string saved = oracle::ReadFile(Path());
        std::string header = saved.substr(VDataFileLayout::RideHeaderOffset, VDataFileLayout::RideHeaderSize);
        header.replace(VRideHeaderLayout::CarNumber, 5, "moved");
        std::string block = oracle::BlockHeader(0xC4F5EADE, VDataFileLayout::RideHeaderSize, 0, 0, 0, 0,
                                                ComputeBlockCrc32(header.data(), header.size()));
        oracle::PutU32(block, 24, oracle::U32(saved, 32));
        oracle::WriteFile(Path(), saved + block + header);
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
            EXPECT_EQ(ride.GetBlockCount(), 4u);
            EXPECT_EQ(std::memcmp(ride.GetUserHeader() + VRideHeaderLayout::CarNumber, "moved", 5), 0);
        }
        // The next save stores that header in place, says so, and gives its block up.
        VLogCapture log;
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            VDataBlock other;
            MakeBlock(other, 13, Pattern(32), VBlockCompression::Plain);
            ASSERT_TRUE(other.Write(ride));
        }
        EXPECT_FALSE(log.Texts(LogLevelWarn).empty());
        const std::string mended = oracle::ReadFile(Path());
        EXPECT_EQ(mended.compare(VDataFileLayout::RideHeaderOffset + VRideHeaderLayout::CarNumber, 5, "moved"), 0);
        for (const oracle::Block& live : liveBlocks(mended))
            EXPECT_NE(live.dataType, 0xC4F5EADEu);
        EXPECT_EQ(liveBlocks(mended).size(), 4u);
    }
}

TEST_F(DataBlock, BlocksOfAFileThatNoSaveCommittedCountWhateverAnotherWriterLeftInTheirBytes24To27)
{
    const auto expectBlocks = [this](const std::vector<std::int32_t>& types, std::size_t changedLength)
    {
        Reopen(VFileOpenMode::Read);
        ASSERT_EQ(file.GetBlockCount(), types.size());
        for (std::int32_t type : types)
        {
            VDataBlock read;
            ASSERT_TRUE(read.LoadByType(file, type, VPayloadUse::Copy)) << type;
            EXPECT_EQ(Bytes(read), Pattern(type == 12 ? 24 : type == 10 ? changedLength : 80));
        }
        file.Close();
    };
    const auto write = [](VBaseDataFile& ride, std::int32_t type, std::size_t length)
    {
        VDataBlock block;
        MakeBlock(block, type, Pattern(length), VBlockCompression::Plain);
        return block.Write(ride);
    };
    for (const std::uint32_t foreign : {0xFFFFFFFFu, 0x01020304u})
    {
        SCOPED_TRACE(foreign);
        CreateFile();
        for (std::int32_t type : {AbsCoordType, 10})
            ASSERT_TRUE(write(file, type, 80));
        file.Close();
        // Another writer's bytes where this container keeps the save generation of a block and the commit record of
        // the file.
        std::string bytes = oracle::ReadFile(Path());
        for (const oracle::Block& block : oracle::Blocks(bytes))
            oracle::PutU32(bytes, block.offset + 24, foreign);
        oracle::PutU32(bytes, 32, 0xDEADBEEF);
        oracle::PutU32(bytes, 36, 0x12345678);
        oracle::WriteFile(Path(), bytes);
        expectBlocks({AbsCoordType, 10}, 80);

        // Saves keep them.
        Reopen();
        ASSERT_TRUE(write(file, 12, 24));
        expectBlocks({AbsCoordType, 10, 12}, 80);
        Reopen();
        ASSERT_TRUE(write(file, 10, 120));
        expectBlocks({AbsCoordType, 10, 12}, 120);
    }
    // A save killed before its commit leaves the file as the save before left it.
    const pid_t child = fork();
    if (child == 0)
    {
        VBaseDataFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        ride.BeginSave();
        _exit(write(ride, 10, 160) ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expectBlocks({AbsCoordType, 10, 12}, 120);
}

TEST_F(DataBlock, ASaveCutByAFullDiskAtAnyByteLeavesEachBlockOldOrNewAndTheNextSaveWritesItWhole)
{
    // A station ride of three blocks, as a file written before saves of several blocks.
    const auto makeRide = [this](std::size_t length10)
    {
        CreateFile();
        std::uint8_t header[VDataFileLayout::RideHeaderSize] = {};
        le::Store<std::uint32_t>(header + VRideHeaderLayout::StationCode, 2000);
        file.StoreUserHeader(header);
        for (std::int32_t type : {AbsCoordType, 10, 12})
        {
            VDataBlock block;
            MakeBlock(block, type, Pattern(type == 10 ? length10 : 80), VBlockCompression::Plain);
            EXPECT_TRUE(block.Write(file));
        }
        file.Close();
        return oracle::ReadFile(Path());
    };
    const std::string made = makeRide(80);
    const std::vector<oracle::Block> blocks = oracle::Blocks(made);
    const auto blockBytes = [&](std::size_t i)
    { return made.substr(blocks.at(i).offset, 128 + blocks.at(i).storedLength); };
    oracle::WriteFile(Path(), made);
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        std::vector<std::uint8_t> bytes(ride.GetUserHeader(), ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
        std::memcpy(bytes.data() + VRideHeaderLayout::CarNumber, "first", 5);
        ride.StoreUserHeader(bytes.data());
    }
    const std::string savedOnce = oracle::ReadFile(Path());
    std::string freed = blockBytes(2);
    freed.replace(VBlockHeader::MarkerOffset, 8, reinterpret_cast<const char*>(VBlockHeader::FreeMarker()), 8);
    const std::vector<std::pair<std::string, std::string>> histories = {
        {"made before saves of several blocks", made},
        {"saved once and compacted", savedOnce},
        {"holding an older block of a type", makeRide(40) + blockBytes(1)},
        {"holding a free block", made + freed},
    };
    const std::string changed = Pattern(160).replace(0, 3, "new");

    // The production save of two blocks, and of the ride header when asked; a block that cannot be written leaves
    // the save going on, and the save reports what it could not write. 1 when a block or the commit failed.
    const auto save = [&](bool withHeader)
    {
        bool whole = true;
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
        ride.BeginSave();
        std::vector<std::uint8_t> bytes(ride.GetUserHeader(), ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
        if (withHeader)
            std::memcpy(bytes.data() + VRideHeaderLayout::CarNumber, "saved", 5);
        ride.StoreUserHeader(bytes.data());
        for (std::int32_t type : {10, 12})
        {
            VDataBlock block;
            MakeBlock(block, type, changed, VBlockCompression::Plain);
            whole = block.Write(ride) && whole;
        }
        try
        {
            ride.CommitSave();
        }
        catch (const VException&)
        {
            whole = false;
        }
        return whole ? 0 : 1;
    };
    // The file as a reader finds it: whether the ride header and each block are as after the save.
    const auto read = [this, &changed]()
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        EXPECT_EQ(ride.GetBlockCount(), 3u);
        std::vector<bool> asAfter{std::memcmp(ride.GetUserHeader() + VRideHeaderLayout::CarNumber, "saved", 5) == 0};
        for (std::int32_t type : {AbsCoordType, 10, 12})
        {
            VDataBlock block;
            EXPECT_TRUE(block.LoadByType(ride, type, VPayloadUse::Copy)) << type;
            const std::string bytes = Bytes(block);
            EXPECT_TRUE(bytes == Pattern(80) || (type != AbsCoordType && bytes == changed)) << type;
            if (type != AbsCoordType)
                asAfter.push_back(bytes == changed);
        }
        return asAfter;
    };
    const std::vector<bool> before(3, false), after(3, true);
    std::set<std::vector<bool>> partly;
    for (const auto& [history, stored] : histories)
    {
        SCOPED_TRACE(history);
        const std::size_t saved = stored.size() + 2 * (128 + changed.size()) + 128 + VDataFileLayout::RideHeaderSize;
        for (const bool withHeader : {true, false})
            for (const bool killed : {true, false})
                for (std::size_t limit = stored.size();
                     limit < saved - (withHeader ? 0 : 128 + VDataFileLayout::RideHeaderSize); limit += 64)
                {
                    SCOPED_TRACE(std::string(withHeader ? "with the ride header, " : "") +
                                 (killed ? "killed" : "failed") + " at byte " + std::to_string(limit));
                    oracle::WriteFile(Path(), stored);
                    const pid_t child = fork();
                    if (child == 0)
                    {
                        const rlimit noCore{0, 0};
                        setrlimit(RLIMIT_CORE, &noCore);
                        std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
                        const rlimit cut{limit, limit};
                        setrlimit(RLIMIT_FSIZE, &cut);
                        _exit(save(withHeader));
                    }
                    int status = 0;
                    ASSERT_EQ(waitpid(child, &status, 0), child);
                    // A reader leaves what the cut save left as it is.
                    const std::string cut = oracle::ReadFile(Path());
                    const std::vector<bool> state = read();
                    EXPECT_EQ(oracle::ReadFile(Path()), cut);
                    if (killed)
                    {
                        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
                        EXPECT_EQ(state, before);
                    }
                    else
                    {
                        // The blocks written before the disk filled count once committed, those that could not be
                        // written stay as they were; the header block, written last, does not fit either, and with
                        // it nothing counts.
                        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
                        if (withHeader)
                            EXPECT_EQ(state, before);
                        else
                            partly.insert(state);
                    }
                    // Room again: the next save writes it all and leaves nothing of the cut one.
                    ASSERT_EQ(save(true), 0);
                    EXPECT_EQ(read(), after);
                    EXPECT_LT(oracle::ReadFile(Path()).size(), saved);
                }
    }
    EXPECT_EQ(partly, (std::set<std::vector<bool>>{before, {false, true, false}}));
}
