// The zstd payload of a data block: read as one-call decompression and a checksum after it read it, for every kind of
// zstd block and size, frames that lie or are damaged refused, and a read where no thread can be had.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zstd.h>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/threads/tests/VTestThread.h"
#include "c4flib/BlockCrc32.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/tests/DataBlockFixture.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
// A ride file of one zstd block of type 7 with the given frame as its payload, the given uncompressed length and
// checksum in its header.
void WriteZstdBlock(const std::filesystem::path& path, const std::string& frame, std::size_t length, std::uint32_t crc)
{
    std::string header = oracle::BlockHeader(7, static_cast<std::uint32_t>(frame.size()), 0xE0 | 0x800, 0, 0, 0, crc);
    oracle::PutU32(header, 84, static_cast<std::uint32_t>(length));
    header[92] = 1;
    oracle::WriteFile(path, oracle::FileHeader() + header + frame);
}

std::string Compressed(const std::string& bytes)
{
    std::string frame(ZSTD_compressBound(bytes.size()), '\0');
    frame.resize(ZSTD_compress(frame.data(), frame.size(), bytes.data(), bytes.size(), 3));
    return frame;
}

// Bytes of which some runs repeat and some are noise, so that their frame holds raw, RLE and compressed blocks.
std::string MixedBytes(std::size_t length)
{
    std::string bytes = Pattern(length);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < length; ++i)
    {
        state = state * 1103515245u + 12345u;
        if ((i / 70000) % 3 == 1)
            bytes[i] = static_cast<char>(state >> 24);
        else if ((i / 70000) % 3 == 2)
            bytes[i] = 'x';
    }
    return bytes;
}

// A frame decompressed in one call: its bytes, or the log line of a read that zstd refuses it.
struct VOneCall
{
    std::string bytes;
    std::wstring error;
};

VOneCall DecompressInOneCall(const std::string& frame, std::size_t length)
{
    VOneCall result{std::string(length, '\0'), L""};
    const std::size_t size = ZSTD_decompress(result.bytes.data(), length, frame.data(), frame.size());
    if (ZSTD_isError(size))
        result.error = L"Ошибка распаковки: " + StringToWString(ZSTD_getErrorName(size));
    return result;
}
} // namespace

// What any payload reads as, or what refuses it with which line, is what decompressing it in one call and summing it
// after gives: sizes about a MiB and of many MiB, frames cut short, damaged in the middle or followed by more, and
// checksums that fail in the first MiB, at the edges of one, in the middle and in the last byte.
TEST_F(DataBlock, AnyPayloadReadsAsTheOneCallReadsIt)
{
    constexpr std::size_t MiB = std::size_t{1} << 20;
    // A MiB of the block, whose edges the failing checksums are placed about.
    constexpr std::size_t Piece = MiB;
    struct Case
    {
        std::string name;
        std::size_t length;
        std::function<void(std::string& frame)> damageFrame;
        std::size_t flippedByte; // of the bytes whose checksum the header holds; npos for none
    };
    const auto none = [](std::string&) {};
    const std::size_t npos = std::string::npos;
    const std::vector<Case> cases{
        {"one byte short of summed beside", MiB - 1, none, npos},
        {"the least summed beside", MiB, none, npos},
        {"many pieces and a short last one", 3 * MiB + 12345, none, npos},
        {"checksum fails in the first byte", 3 * MiB + 12345, none, 0},
        {"checksum fails at the end of a piece", 3 * MiB + 12345, none, Piece - 1},
        {"checksum fails at the start of a piece", 3 * MiB + 12345, none, Piece},
        {"checksum fails in the middle", 3 * MiB + 12345, none, 3 * MiB / 2},
        {"checksum fails in the last piece", 3 * MiB + 12345, none, 3 * MiB + 300},
        {"checksum fails in the last byte", 3 * MiB + 12345, none, 3 * MiB + 12344},
        {"checksum fails below summed beside", MiB - 1, none, MiB / 2},
        {"frame cut in the middle", 3 * MiB, [](std::string& frame) { frame.resize(frame.size() / 2); }, npos},
        {"frame cut by one byte", 3 * MiB, [](std::string& frame) { frame.pop_back(); }, npos},
        {"frame damaged in the middle", 3 * MiB,
         [](std::string& frame)
         {
             for (std::size_t i = frame.size() / 2; i < frame.size() / 2 + 64; ++i)
                 frame[i] = static_cast<char>(0xFF);
         },
         npos},
        {"an empty frame after the frame", 2 * MiB, [](std::string& frame) { frame += Compressed(""); }, npos},
        {"bytes after the frame", 2 * MiB, [](std::string& frame) { frame += "abc"; }, npos},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = MixedBytes(c.length);
        std::string frame = Compressed(bytes);
        c.damageFrame(frame);
        std::string summed = bytes;
        if (c.flippedByte != npos)
            summed[c.flippedByte] ^= 0x10;
        const std::uint32_t crc = ComputeBlockCrc32(summed.data(), summed.size());
        file.Close();
        WriteZstdBlock(Path(), frame, c.length, crc);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);

        const VOneCall oneCall = DecompressInOneCall(frame, c.length);
        const bool summedMatches = ComputeBlockCrc32(oneCall.bytes.data(), oneCall.bytes.size()) == crc;
        const bool accepted = oneCall.error.empty() && summedMatches;
        // A line of its own before each read: the log writes a line repeated many times in a row only as a count.
        VLogStream(LogLevelInfo) << StringToWString(c.name);
        VLogCapture log;
        VDataBlock read;
        ASSERT_EQ(read.LoadByType(file, 7, VPayloadUse::Copy), accepted);
        if (accepted)
        {
            EXPECT_EQ(Bytes(read), oneCall.bytes);
            EXPECT_EQ(oneCall.bytes, bytes);
            continue;
        }
        EXPECT_FALSE(read.IsLoaded());
        EXPECT_EQ(read.GetData(), nullptr);
        EXPECT_EQ(log.Texts(), std::vector<std::wstring>{oneCall.error.empty()
                                                             ? L"Контрольная сумма блока не совпадает с записанной в "
                                                               L"заголовке [7]"
                                                             : oneCall.error});
    }
}

namespace
{
// A frame of the bytes made with the given level, window and frame checksum, as other writers of zstd make them.
std::string CompressedWith(const std::string& bytes, int level, int windowLog, bool frameChecksum)
{
    const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), &ZSTD_freeCCtx);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_compressionLevel, level);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_windowLog, windowLog);
    ZSTD_CCtx_setParameter(context.get(), ZSTD_c_checksumFlag, frameChecksum ? 1 : 0);
    std::string frame(ZSTD_compressBound(bytes.size()), '\0');
    const std::size_t size = ZSTD_compress2(context.get(), frame.data(), frame.size(), bytes.data(), bytes.size());
    frame.resize(ZSTD_isError(size) ? 0 : size);
    return frame;
}

// Bytes of one kind, from the generator: each kind gives zstd blocks of another shape.
std::string RandomBytes(const std::string& kind, std::size_t length, std::mt19937& random)
{
    std::string bytes(length, '\0');
    std::uniform_int_distribution<int> byte(0, 255);
    if (kind == "noise") // raw blocks
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>(byte(random)); });
    else if (kind == "sixteen symbols") // whole blocks of Huffman-coded literals, more than zstd keeps aside
        std::generate(bytes.begin(), bytes.end(), [&] { return static_cast<char>('a' + byte(random) % 16); });
    else if (kind == "runs of one byte and noise") // RLE blocks between raw ones
        for (std::size_t i = 0; i < length; ++i)
            bytes[i] = (i / 200000) % 2 == 0 ? 'r' : static_cast<char>(byte(random));
    else if (kind == "copies from far back") // matches that read the bytes already summed, with literals between
    {
        std::uniform_int_distribution<std::size_t> run(1, 300);
        for (std::size_t i = 0; i < length;)
        {
            const std::size_t n = std::min(run(random), length - i);
            if (i > 1000 && byte(random) < 160)
            {
                const std::size_t from = std::uniform_int_distribution<std::size_t>(0, i - 1)(random);
                for (std::size_t k = 0; k < n; ++k)
                    bytes[i + k] = bytes[from + k];
            }
            else
                for (std::size_t k = 0; k < n; ++k)
                    bytes[i + k] = static_cast<char>('A' + byte(random) % 40);
            i += n;
        }
    }
    else // "floats": a channel that changes slowly
        for (std::size_t i = 0; i + 4 <= length; i += 4)
        {
            const float value =
                std::sin(static_cast<float>(i) * 1e-5f) * 40.0f + 0.01f * static_cast<float>(byte(random));
            std::memcpy(&bytes[i], &value, sizeof value);
        }
    return bytes;
}

// The frame with its content size changed by delta: the size field of the frame header, wherever it lies.
std::string WithContentSizeMovedBy(std::string frame, long long delta)
{
    const auto descriptor = static_cast<std::uint8_t>(frame[4]);
    const bool singleSegment = (descriptor >> 5) & 1;
    const std::size_t at = 5 + (singleSegment ? 0 : 1) + std::array<std::size_t, 4>{0, 1, 2, 4}[descriptor & 3];
    const std::size_t bytes = std::array<std::size_t, 4>{singleSegment ? 1u : 0u, 2, 4, 8}[descriptor >> 6];
    std::uint64_t size = 0;
    std::memcpy(&size, &frame[at], bytes);
    size += static_cast<std::uint64_t>(delta);
    std::memcpy(&frame[at], &size, bytes);
    return frame;
}
} // namespace

// Payloads of every kind of zstd block (raw, RLE, literals larger than zstd's own literal buffer, which then lie in
// the output beyond the decoded bytes, matches from far back, tiny blocks of a small window, frame checksums) read
// as the one-call decompression reads them, each several times, and a checksum that fails at any byte refuses
// them; a frame whose content size lies is refused with the lines of the read that sums after it.
TEST_F(DataBlock, RandomPayloadsOfEveryBlockKindReadAsTheOneCallReadsThem)
{
    constexpr std::size_t MiB = std::size_t{1} << 20;
    struct Settings
    {
        int level;
        int windowLog; // 0 for the level's own
        bool frameChecksum;
    };
    const std::vector<Settings> settings{{1, 0, false}, {3, 10, false}, {9, 0, true}, {-5, 0, false}, {3, 17, true}};
    const std::vector<std::string> kinds{"noise", "sixteen symbols", "runs of one byte and noise",
                                         "copies from far back", "floats"};
    const std::wstring checksumLine = L"Контрольная сумма блока не совпадает с записанной в заголовке [7]";
    std::mt19937 random(20261231);
    std::uniform_int_distribution<std::size_t> size(MiB - 1, 3 * MiB);
    struct VRead
    {
        bool loaded;
        std::string bytes;
        std::vector<std::wstring> lines;
    };
    // Each read logs a line of its own first, so the log never folds two reads' checksum lines into a count.
    const auto readStored = [&](const std::string& frame, std::size_t length, std::uint32_t crc)
    {
        file.Close();
        WriteZstdBlock(Path(), frame, length, crc);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        VLogStream(LogLevelInfo) << L"Чтение с суммой " + std::to_wstring(crc);
        VLogCapture log;
        VDataBlock read;
        const bool loaded = read.LoadByType(file, 7, VPayloadUse::Copy);
        return VRead{loaded, loaded ? Bytes(read) : std::string{}, log.Texts()};
    };
    for (const std::string& kind : kinds)
        for (const Settings& s : settings)
        {
            const std::size_t length = s.level == 1 ? MiB + 1 : size(random);
            SCOPED_TRACE(kind + ", level " + std::to_string(s.level) + ", window " + std::to_string(s.windowLog) +
                         ", " + std::to_string(length) + " bytes");
            const std::string bytes = RandomBytes(kind, length, random);
            const std::string frame = CompressedWith(bytes, s.level, s.windowLog, s.frameChecksum);
            ASSERT_FALSE(frame.empty());
            const VOneCall oneCall = DecompressInOneCall(frame, length);
            ASSERT_EQ(oneCall.error, L"");
            ASSERT_EQ(oneCall.bytes, bytes);
            std::string flipped = bytes;
            flipped[std::uniform_int_distribution<std::size_t>(0, length - 1)(random)] ^= 0x01;
            const std::uint32_t right = ComputeBlockCrc32(bytes.data(), length);
            // A stored checksum of zero is not tested: the payload is read in one call.
            const std::uint32_t wrong = ComputeBlockCrc32(flipped.data(), length);
            for (const std::uint32_t crc : {right, right, right, std::uint32_t{0}, wrong})
            {
                const VRead read = readStored(frame, length, crc);
                ASSERT_EQ(read.loaded, crc != wrong);
                if (crc != wrong)
                    EXPECT_EQ(read.bytes, bytes);
                else
                    EXPECT_EQ(read.lines, std::vector<std::wstring>{checksumLine});
            }
            for (const long long delta : {-1LL, 1LL})
            {
                SCOPED_TRACE(delta);
                const std::string lying = WithContentSizeMovedBy(frame, delta);
                const std::size_t claimed = length + static_cast<std::size_t>(delta);
                std::vector<std::wstring> lines;
                // Without a checksum the payload is judged in one call, with its sum after it, as before.
                for (const std::uint32_t crc : {std::uint32_t{0}, right})
                {
                    const VRead read = readStored(lying, claimed, crc);
                    EXPECT_FALSE(read.loaded);
                    if (crc == 0)
                        lines = read.lines;
                    else
                        EXPECT_EQ(read.lines, lines);
                }
                EXPECT_FALSE(lines.empty());
            }
        }
}

// A process that may start no more threads (its user's limit reached) reads a large payload in one call and sums it
// after, as a small one: the same bytes accepted, and a failing checksum refused.
TEST_F(DataBlock, APayloadReadWhereNoThreadCanBeHadIsReadInOneCall)
{
    constexpr std::size_t Length = (std::size_t{3} << 20) + 7;
    std::mt19937 random(7);
    const std::string bytes = RandomBytes("copies from far back", Length, random);
    const std::string frame = Compressed(bytes);
    const std::uint32_t right = ComputeBlockCrc32(bytes.data(), Length);
    for (const std::uint32_t crc : {right, right ^ 1u})
    {
        SCOPED_TRACE(crc == right);
        file.Close();
        WriteZstdBlock(Path(), frame, Length, crc);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        const pid_t child = fork();
        if (child == 0)
        {
            // The user's count of processes and threads, held below the one it has. Root's count is not held:
            // as root the child becomes another user first.
            constexpr uid_t Nobody = 65534;
            const rlimit none{0, 0};
            if (setrlimit(RLIMIT_NPROC, &none) != 0 || (geteuid() == 0 && (setgid(Nobody) != 0 || setuid(Nobody) != 0)))
                _exit(2);
            try
            {
                std::thread([] {}).join();
                _exit(3);
            }
            catch (const std::system_error&)
            {
            }
            VDataBlock read;
            const bool loaded = read.LoadByType(file, 7, VPayloadUse::Copy);
            _exit(loaded == (crc == right) && (!loaded || Bytes(read) == bytes) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

// Each thread keeps its decompression context from block to block: a frame that zstd refuses in its middle, one cut
// short and one whose checksum fails leave it fit for the next, good, block, read on the one thread and on many at
// once, each thread ending (its context with it) and new ones starting while the others read.
TEST_F(DataBlock, AFrameRefusedMidwayLeavesTheThreadsContextForTheNextBlock)
{
    constexpr std::size_t Length = (std::size_t{2} << 20) + 5;
    const std::string bytes = MixedBytes(Length);
    const std::string frame = Compressed(bytes);
    const std::uint32_t right = ComputeBlockCrc32(bytes.data(), Length);
    struct Stored
    {
        std::string name;
        std::string frame;
        std::uint32_t crc;
        bool good;
    };
    // Bytes past the middle of the frame overwritten where zstd then refuses it (not every place does: a raw
    // block takes any bytes).
    std::string damaged;
    for (std::size_t at = frame.size() / 2; at + 64 < frame.size() && damaged.empty(); at += 509)
    {
        std::string tried = frame;
        std::fill(tried.begin() + static_cast<std::ptrdiff_t>(at), tried.begin() + static_cast<std::ptrdiff_t>(at) + 64,
                  static_cast<char>(0xFF));
        if (!DecompressInOneCall(tried, Length).error.empty())
            damaged = tried;
    }
    const std::vector<Stored> stored{
        {"good", frame, right, true},
        {"damaged in the middle", damaged, right, false},
        {"cut short", frame.substr(0, frame.size() * 2 / 3), right, false},
        {"wrong checksum", frame, right ^ 0x100u, false},
    };
    ASSERT_FALSE(damaged.empty());
    for (const Stored& s : stored)
        WriteZstdBlock(folder.Path() / (s.name + ".c4f"), s.frame, Length, s.crc);
    // Reads every file in the order of the seed, each after a damaged one at least once: the count of reads that
    // did not give what the file holds.
    const auto readAll = [&](unsigned seed)
    {
        std::mt19937 random(seed);
        std::vector<std::size_t> order;
        for (int round = 0; round < 3; ++round)
            for (std::size_t i = 1; i < stored.size(); ++i)
                order.insert(order.end(), {i, 0});
        std::shuffle(order.begin() + 2, order.end(), random);
        int wrong = 0;
        for (std::size_t i : order)
        {
            VBaseDataFile ride;
            ride.Open(platform::ToWide(folder.Path() / (stored[i].name + ".c4f")), VFileOpenMode::Read);
            VDataBlock read;
            const bool loaded = read.LoadByType(ride, 7, VPayloadUse::Copy);
            wrong += loaded != stored[i].good || (loaded && Bytes(read) != bytes);
        }
        return wrong;
    };
    const VLogCapture log;
    EXPECT_EQ(readAll(1), 0);
    std::atomic<int> wrong{0};
    for (unsigned generation = 0; generation < 3; ++generation)
    {
        std::vector<VTestThread> readers;
        for (unsigned t = 0; t < 8; ++t)
            readers.emplace_back([&, t] { wrong += readAll(100 * generation + t); });
        for (VTestThread& reader : readers)
            reader.Join();
    }
    EXPECT_EQ(wrong.load(), 0);
}
