// Saves that give blocks up: a save that deletes a block is whole or not at all, wherever it is killed, and the
// blocks it frees leave no bytes that the block scan cannot place.

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
constexpr std::int32_t AbsCoordType = 11;
constexpr std::int32_t HistoryType = 132;
constexpr std::int32_t RepairEstimateType = 266;
constexpr std::uint32_t SaveHeaderType = 0xC4F5EADE;

std::string Pattern(std::size_t length, char first = '\0')
{
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 31) % 7 + (i / 100) % 3 + first);
    return bytes;
}

bool WriteBlock(VBaseDataFile& file, std::int32_t type, const std::string& bytes)
{
    VDataBlock block;
    if (!block.Create(type, VElementType::UserDefined, bytes.size(), bytes.size(), 1, 3, VBlockLayout::Records,
                      VBlockCompression::Plain))
        return false;
    std::uint64_t position = 0;
    return block.WriteBytes(bytes.data(), bytes.size(), position) && block.Write(file);
}

// Runs the work in a child traced by this process and kills it (SIGKILL) at its stop-th stop on the way into or out
// of a system call, counted from its start; true when it was killed there, false when it ended before, the work
// having returned true.
bool KillAtSystemCallStop(int stop, const std::function<bool()>& work)
{
    const pid_t child = fork();
    if (child == 0)
    {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    for (int i = 0; i < stop && WIFSTOPPED(status); ++i)
    {
        EXPECT_EQ(ptrace(PTRACE_SYSCALL, child, nullptr, nullptr), 0);
        EXPECT_EQ(waitpid(child, &status, 0), child);
    }
    if (!WIFSTOPPED(status))
    {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return false;
    }
    kill(child, SIGKILL);
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return true;
}

bool CanTrace()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class DeletingSave : public ::testing::Test
{
protected:
    std::filesystem::path Path() const { return folder.Path() / "ride.c4f"; }

    // A station ride whose blocks of types 12 and 13 are given up by the saves here.
    std::string MakeRide()
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::Create);
        std::uint8_t header[VDataFileLayout::RideHeaderSize] = {};
        le::Store<std::uint32_t>(header + VRideHeaderLayout::StationCode, 2000);
        ride.StoreUserHeader(header);
        for (std::int32_t type : {AbsCoordType, 10, 12, 13})
            EXPECT_TRUE(WriteBlock(ride, type, Pattern(80)));
        EXPECT_TRUE(ride.Close());
        return oracle::ReadFile(Path());
    }

    TempFolder folder;
};

// What a reader finds of the ride: whether its header and block 10 are as a save gave them and which of the blocks
// 12 and 13 it lists.
struct VRideState
{
    bool headerSaved = false;
    bool block10Saved = false;
    bool has12 = false;
    bool has13 = false;
    auto operator<=>(const VRideState&) const = default;
};

VRideState ReadRide(const std::filesystem::path& path)
{
    VMainFile ride;
    ride.Open(platform::ToWide(path), VFileOpenMode::Read);
    VRideState state;
    state.headerSaved = std::memcmp(ride.GetUserHeader() + VRideHeaderLayout::CarNumber, "saved", 5) == 0;
    VDataBlock block;
    EXPECT_TRUE(block.LoadByType(ride, 10, VPayloadUse::Copy));
    state.block10Saved =
        std::string(reinterpret_cast<const char*>(block.GetData()), block.GetDataLength()) == Pattern(120, 'n');
    state.has12 = ride.FindBlock(12, 0) >= 0;
    state.has13 = ride.FindBlock(13, 0) >= 0;
    return state;
}
} // namespace

// A save that deletes blocks, killed at every system call on its way (the commit record, each free mark and the
// syscalls between them included), leaves the ride as before the save or as after it; and the next save keeps it so:
// a block the killed save deleted stays deleted, and the file holds nothing of it once that save is done.
TEST_F(DeletingSave, KilledAtAnyStepLeavesTheRideAsBeforeOrAfterAndTheDeletionStays)
{
    if (!CanTrace())
        GTEST_SKIP() << "this process may not trace its children";
    struct Case
    {
        const char* what;
        bool header;
        bool block10;
        std::vector<std::int32_t> deleted;
    };
    const std::vector<Case> cases{
        {"a save that only deletes", false, false, {12}},
        {"a save that deletes two blocks", false, false, {12, 13}},
        {"a save of the header and a block that deletes one", true, true, {13}},
    };
    const std::string stored = MakeRide();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto save = [&]
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            ride.BeginSave();
            std::vector<std::uint8_t> header(ride.GetUserHeader(),
                                             ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
            if (c.header)
                std::memcpy(header.data() + VRideHeaderLayout::CarNumber, "saved", 5);
            ride.StoreUserHeader(header.data());
            if (c.block10 && !WriteBlock(ride, 10, Pattern(120, 'n')))
                return false;
            for (std::int32_t type : c.deleted)
                ride.DeleteBlock(static_cast<std::size_t>(ride.FindBlock(type, 0)));
            ride.CommitSave();
            return true;
        };
        const VRideState before{false, false, true, true};
        const VRideState after{c.header, c.block10, std::ranges::count(c.deleted, 12) == 0,
                               std::ranges::count(c.deleted, 13) == 0};
        bool sawBefore = false;
        bool sawAfterWithMarkerLeft = false;
        bool ended = false;
        for (int stop = 1; !ended && !HasFatalFailure(); ++stop)
        {
            SCOPED_TRACE("killed at system call stop " + std::to_string(stop));
            oracle::WriteFile(Path(), stored);
            ended = !KillAtSystemCallStop(stop, save);
            const std::string cut = oracle::ReadFile(Path());
            const VRideState state = ReadRide(Path());
            ASSERT_TRUE(state == before || state == after);
            EXPECT_EQ(oracle::ReadFile(Path()), cut) << "a reader leaves what the killed save left as it is";
            sawBefore = sawBefore || state == before;
            // The kill fell between the commit and the free mark of a deleted block.
            for (const oracle::Block& block : oracle::Blocks(cut))
                if ((block.dataType == 12 || block.dataType == 13) && state == after &&
                    block.marker == std::string("DATABLK", 8) && std::ranges::count(c.deleted, block.dataType) > 0)
                    sawAfterWithMarkerLeft = true;
            // A reader that knows no deletion record takes the last block of the header type for the ride header:
            // while a header block is left, it is that block.
            std::vector<std::uint32_t> headerTypeLengths;
            for (const oracle::Block& block : oracle::Blocks(cut))
                if (block.dataType == SaveHeaderType && block.marker == std::string("DATABLK", 8))
                    headerTypeLengths.push_back(block.storedLength);
            if (std::ranges::count(headerTypeLengths, VDataFileLayout::RideHeaderSize) > 0)
            {
                EXPECT_EQ(headerTypeLengths.back(), VDataFileLayout::RideHeaderSize);
            }

            // The next save, of another block, keeps what the killed one left, and frees what it deleted.
            {
                VMainFile ride;
                ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
                ASSERT_TRUE(WriteBlock(ride, 14, Pattern(24)));
            }
            EXPECT_EQ(ReadRide(Path()), state);
            for (const oracle::Block& block : oracle::Blocks(oracle::ReadFile(Path())))
            {
                EXPECT_EQ(block.marker, std::string("DATABLK", 8)) << "a block of type " << block.dataType;
                EXPECT_NE(block.dataType, SaveHeaderType);
            }
        }
        EXPECT_TRUE(sawBefore);
        EXPECT_TRUE(sawAfterWithMarkerLeft) << "no kill fell between the commit and a free mark";
    }
}

// The repair estimate saved into its ride again and again, the way its evaluations write it: a large block behind the
// history block, replaced by each save. The scans of the saves and the reads after them place every byte of the file.
TEST_F(DeletingSave, ABlockReplacedBehindTheHistoryLeavesAFileTheScanReadsWithoutAWarning)
{
    {
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::Create);
        std::uint8_t header[VDataFileLayout::RideHeaderSize] = {};
        le::Store<std::uint32_t>(header + VRideHeaderLayout::StationCode, 2000);
        ride.StoreUserHeader(header);
        ASSERT_TRUE(WriteBlock(ride, AbsCoordType, Pattern(1 << 20)));
        ASSERT_TRUE(WriteBlock(ride, HistoryType, Pattern(114)));
        ASSERT_TRUE(ride.Close());
    }
    VLogCapture log;
    for (int evaluation = 0; evaluation < 4; ++evaluation)
    {
        SCOPED_TRACE("evaluation " + std::to_string(evaluation + 1));
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            ride.BeginSave();
            std::vector<std::uint8_t> header(ride.GetUserHeader(),
                                             ride.GetUserHeader() + VDataFileLayout::RideHeaderSize);
            header[VRideHeaderLayout::CarNumber] = static_cast<std::uint8_t>('a' + evaluation);
            ride.StoreUserHeader(header.data());
            ASSERT_TRUE(WriteBlock(ride, RepairEstimateType, Pattern(193223, static_cast<char>(evaluation))));
            ride.CommitSave();
            EXPECT_EQ(log.Texts(LogLevelWarn), std::vector<std::string>{});
            EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
        }
        VMainFile ride;
        ride.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        VDataBlock estimate;
        ASSERT_TRUE(estimate.LoadByType(ride, RepairEstimateType, VPayloadUse::Copy));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(estimate.GetData()), estimate.GetDataLength()),
                  Pattern(193223, static_cast<char>(evaluation)));
        EXPECT_EQ(log.Texts(LogLevelWarn), std::vector<std::string>{});
        EXPECT_EQ(log.Texts(LogLevelError), std::vector<std::string>{});
    }
}

// A deletion record as the oracle writes it from the byte table, committed: the block it names is deleted; damaged,
// it is told and names nothing. Either way the next save gives it up.
TEST_F(DeletingSave, ACommittedDeletionRecordDeletesTheBlocksItNamesUnlessItIsDamaged)
{
    const std::string stored = MakeRide();
    std::size_t offset12 = 0;
    for (const oracle::Block& block : oracle::Blocks(stored))
        if (block.dataType == 12)
            offset12 = block.offset;
    std::string payload = "DELS";
    payload += std::string(12, '\0');
    oracle::PutU32(payload, 4, 1);
    oracle::PutU32(payload, 8, static_cast<std::uint32_t>(offset12));
    std::string record = oracle::BlockHeader(SaveHeaderType, static_cast<std::uint32_t>(payload.size()), 0, 0, 0, 0,
                                             ComputeBlockCrc32(payload.data(), payload.size()));
    oracle::PutU32(record, 24, 1);
    std::string committed = stored;
    oracle::PutU32(committed, 32, 1);
    oracle::PutU32(committed, 36, 0x56534643);
    for (const bool damaged : {false, true})
    {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        std::string bytes = committed + record + payload;
        if (damaged)
            bytes.back() ^= 0x01;
        oracle::WriteFile(Path(), bytes);
        VLogCapture log;
        EXPECT_EQ(ReadRide(Path()).has12, damaged);
        EXPECT_EQ(!log.Texts(LogLevelWarn).empty(), damaged);
        {
            VMainFile ride;
            ride.Open(platform::ToWide(Path()), VFileOpenMode::ReadWrite);
            ASSERT_TRUE(WriteBlock(ride, 14, Pattern(24)));
        }
        EXPECT_EQ(ReadRide(Path()).has12, damaged);
        for (const oracle::Block& block : oracle::Blocks(oracle::ReadFile(Path())))
            EXPECT_NE(block.dataType, SaveHeaderType);
    }
}
