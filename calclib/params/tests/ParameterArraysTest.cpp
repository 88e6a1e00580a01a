/*
 * Checks how typed value arrays and texts go into the blocks of a ride file and come back, and
 * what a refused load leaves behind. The fixture opens a fresh file for each test; WriteBlock can
 * store a header that does not fit its payload, and ChangeFileAndReopen alters the raw bytes on
 * disk. After that the file is open for reading only, so blocks have to be written before the
 * damage is done. Loading an array that is already loaded keeps its values, so Unload comes before
 * a second load that is meant to read the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VBlockHeader.h"
#include "c4flib/VDataBlock.h"
#include "calclib/params/VParameter.h"
#include "calclib/params/VTextParameter.h"
#include "calclib/params/tests/TempHome.h"

namespace
{

// The first data type used for blocks; tests that need several blocks count up from it, so that a
// load by type cannot meet the block of another case.
constexpr std::int32_t CHANNEL_TYPE = 104;

// A record list whose records carry a flag byte, as the rail gaps do.
struct VFlaggedRecord
{
    std::uint8_t flag = 0;
};

// The smallest list that the flag functions of the base class can work on: they see the records
// only through GetCount and GetItem. Because at() throws for a bad index, a flag call past the end
// that got through to the vector unguarded would fail the test with an exception.
class VFlaggedList : public VParameterProto<VFlaggedRecord>
{
public:
    std::uint64_t GetCount() const override { return records.size(); }
    VFlaggedRecord& GetItem(std::uint64_t i) override { return records.at(i); }
    const VFlaggedRecord& GetItem(std::uint64_t i) const override { return records.at(i); }

    std::vector<VFlaggedRecord> records;
};

// A ride file in a temp folder, written block by block as the measuring system would.
class ParameterArrays : public ::testing::Test
{
protected:
    void SetUp() override { file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create); }

    // The payload length comes from the bytes, while the record count and size are taken as given.
    // A test can so claim 3 records of 4 bytes over a payload of 8 bytes. A failed assertion
    // leaves this function only, not the test that called it.
    void WriteBlock(std::int32_t dataType, std::int32_t elementType, const std::string& bytes,
                    std::uint64_t recordCount, std::uint64_t recordSize)
    {
        VDataBlock block;
        ASSERT_TRUE(block.Create(dataType, elementType, bytes.size(), recordCount, recordSize, 0, VBlockLayout::Records,
                                 VBlockCompression::Plain));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.WriteBytes(bytes.data(), bytes.size(), position));
        ASSERT_TRUE(block.Write(file));
    }

    // Changes the bytes of the closed ride file, as damage would, and opens it to read.
    template <class Change> void ChangeFileAndReopen(Change change)
    {
        // The file is closed before its bytes are read and replaced through separate streams,
        // which know nothing of what the open object may still hold.
        file.Close();
        const std::filesystem::path path = folder.Path() / "ride.c4f";
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The changes index into the header without a check of their own, so a file that ends
        // before the first payload has to stop here.
        ASSERT_GT(bytes.size(), FirstPayload);
        change(bytes);
        // The stream is a temporary: it is destroyed at the end of this statement, which flushes
        // and closes it before the file is opened again on the next line.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        file.Open(platform::ToWide(path), VFileOpenMode::Read);
    }
    // A checksum that the first block's payload no longer matches.
    void DamageChecksumAndReopen()
    {
        // The exclusive or flips one bit, so the byte at 1088 + 76 = 1164 is certain to differ
        // from the one written. A fixed value put there could happen to equal it.
        ChangeFileAndReopen([](std::string& bytes) { bytes[FirstHeader + 76] ^= 0x01; });
    }
    // Both offsets hold for the first block of a file only, and the tests that use them write a
    // single block. The header takes 128 bytes, so the payload starts at 1088 + 128 = 1216.
    static constexpr std::size_t FirstHeader = 1088;
    static constexpr std::size_t FirstPayload = FirstHeader + 128;

    // Copies the values as they lie in memory, in the byte order of the machine, so T has to be a
    // plain number type.
    template <class T> static std::string Bytes(const std::vector<T>& values)
    {
        return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
    }

    // The order of these two members matters: they are destroyed in reverse, so the file is gone
    // before the folder that contains it.
    TempFolder folder;
    VBaseDataFile file;
};

} // namespace

TEST_F(ParameterArrays, CreateGivesALoadedArrayWithAClearMask)
{
    VParameter p;
    EXPECT_FALSE(p.loaded);
    EXPECT_EQ(p.message, L"Загрузка не производилась");
    ASSERT_TRUE(p.Create(3, 0, 2.5f));
    EXPECT_EQ(p.GetValues(), (VParameterValues<float>{2.5f, 2.5f, 2.5f}));
    EXPECT_EQ(p.GetMask()->size(), 3u);
    EXPECT_FALSE(p.IsCorrupt(2));
    // With three bits in the mask, index 3 is the first one refused, for the mask and for the
    // values alike.
    EXPECT_THROW(p.IsCorrupt(3), std::out_of_range);
    EXPECT_THROW(p.GetItem(3), std::out_of_range);
    EXPECT_TRUE(p.loaded);
    EXPECT_TRUE(p.message.empty());
    // An array of no values still counts as loaded, so loaded and a non-zero count are separate
    // questions.
    ASSERT_TRUE(p.Create(0, 0, 1.0f));
    EXPECT_TRUE(p.loaded);
    EXPECT_EQ(p.GetCount(), 0u);
    // A mask of no bits marks nothing and refuses nothing.
    p.SetCorrupt(7, true);
    EXPECT_FALSE(p.IsCorrupt(7));
}

TEST_F(ParameterArrays, SavedValuesLoadBackAndASecondLoadReadsNothing)
{
    // No .debug in the settings folder: ZIPPED_PARAMETER keeps its default, no.
    TempHome home;
    VParameter saved;
    saved.Create(3, 4, 0.0f);
    saved.SetValues(std::vector<float>{1.5f, -2, 3});
    ASSERT_TRUE(saved.Save(file, CHANNEL_TYPE));
    // The block is looked up in the file that is still open from writing; no reopening is needed
    // between Save and Load. The null check is an ASSERT because the lines below read through the
    // pointer.
    const VBlockEntry* entry = file.GetEntry(static_cast<std::size_t>(file.FindBlock(CHANNEL_TYPE, 0)));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->copy.GetElementType(), 0u);
    EXPECT_EQ(entry->copy.GetRecordSize(), 4u);
    EXPECT_EQ(entry->copy.GetRecordCount(), 3u);
    EXPECT_EQ(entry->copy.GetRecordVersion(), 4u);
    EXPECT_FALSE(entry->copy.HasFlag(VBlockFlag::Compressed));

    VParameter loaded;
    ASSERT_TRUE(loaded.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(loaded.GetValues(), saved.GetValues());
    EXPECT_EQ(loaded.GetMask()->size(), 3u);
    EXPECT_TRUE(loaded.message.empty());
    // The record version comes with the values, so saving them again writes the version they were read with.
    EXPECT_EQ(loaded.recordVersion, 4u);
    ASSERT_TRUE(loaded.Save(file, CHANNEL_TYPE + 2));
    EXPECT_EQ(file.GetEntry(static_cast<std::size_t>(file.FindBlock(CHANNEL_TYPE + 2, 0)))->copy.GetRecordVersion(),
              4u);
    VParameter withMask;
    // The qualified call picks the load of the base template, which takes a mask from outside. The
    // record version has to arrive by this way too.
    ASSERT_TRUE(withMask.VTemplateParameter<float>::Load(file, CHANNEL_TYPE, std::make_shared<VCorruptMask>(3)));
    EXPECT_EQ(withMask.recordVersion, 4u);

    // The saved values are now 3, -4 and 6 and go into the file under the same type. The second
    // Load returns true but leaves the array alone: its first value is still 1.5, not 3.
    saved.MultiplyValues(2);
    ASSERT_TRUE(saved.Save(file, CHANNEL_TYPE));
    ASSERT_TRUE(loaded.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(loaded.GetItem(0), 1.5f);

    // An array that was never created has nothing to save: Save reports false and adds no block,
    // which the -1 from FindBlock confirms.
    VParameter empty;
    EXPECT_FALSE(empty.Save(file, CHANNEL_TYPE + 1));
    EXPECT_EQ(file.FindBlock(CHANNEL_TYPE + 1, 0), -1);
}

TEST_F(ParameterArrays, EveryElementTypeRoundTripsWithItsOwnHeader)
{
    TempHome home;
    std::int32_t dataType = CHANNEL_TYPE;
    auto roundTrip = [&](auto sample, std::uint32_t elementType)
    {
        using T = decltype(sample);
        SCOPED_TRACE(elementType);
        VTemplateParameter<T> saved;
        // The last value is made to differ from the others, so a load that repeated the first
        // record would be noticed. The cast is needed because adding 1 to a 16-bit value gives an
        // int; 65534 becomes 65535, the largest value of its type.
        saved.Create(3, 2, sample);
        saved.GetItem(2) = static_cast<T>(sample + 1);
        // The type is raised before each save, so the four samples go into blocks 105 to 108 and
        // each load finds its own.
        ASSERT_TRUE(saved.Save(file, ++dataType));
        const VBlockEntry* entry = file.GetEntry(static_cast<std::size_t>(file.FindBlock(dataType, 0)));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->copy.GetElementType(), elementType);
        EXPECT_EQ(entry->copy.GetRecordSize(), sizeof(T));
        EXPECT_EQ(entry->copy.GetRecordCount(), 3u);
        VTemplateParameter<T> loaded;
        ASSERT_TRUE(loaded.Load(file, dataType));
        EXPECT_EQ(loaded.GetValues(), saved.GetValues());
    };
    roundTrip(std::uint16_t{65534}, 9);
    // This sample does not fit a signed 32-bit number, and the double below has more digits than a
    // float can hold, so a detour through either type would change the value.
    roundTrip(std::uint32_t{4000000000u}, 3);
    roundTrip(-1.25f, 0);
    roundTrip(123456.789, 1);
}

TEST_F(ParameterArrays, MismatchedOrAbsentBlocksAreRefused)
{
    // The same missing block gives two messages: the template names the absence itself, while
    // VParameter goes on to its 16-bit fallback and reports the failure of that.
    VTemplateParameter<float> absent;
    EXPECT_FALSE(absent.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(absent.message, L"Отсутствует блок данных в файле");
    VParameter absentWithFallback;
    EXPECT_FALSE(absentWithFallback.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(absentWithFallback.message, L"Блок данных в файле недоступен");

    // The header claims 3 records of 4 bytes, 12 in all, over a payload of 8.
    WriteBlock(CHANNEL_TYPE, 0, Bytes(std::vector<float>{1, 2}), 3, 4);
    VTemplateParameter<float> wrongCount;
    EXPECT_FALSE(wrongCount.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(wrongCount.message, L"Некорректная запись в файле");
    EXPECT_EQ(wrongCount.GetCount(), 0u);
    EXPECT_FALSE(wrongCount.loaded);

    // A second block under the same type. The doubles load from it below, so the later block is
    // the one that answers. For floats its 8-byte records are the wrong size.
    WriteBlock(CHANNEL_TYPE, 1, Bytes(std::vector<double>{1, 2}), 2, 8);
    VTemplateParameter<float> wrongSize;
    EXPECT_FALSE(wrongSize.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(wrongSize.message, L"Некорректная запись в файле");
    VTemplateParameter<double> doubles;
    ASSERT_TRUE(doubles.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(doubles.GetLast(), 2);
}

TEST_F(ParameterArrays, ADamagedPayloadIsRefusedAsDamagedBeforeItsRecordsAreChecked)
{
    // Three records claimed where two are stored, and a checksum that fails: the read of the block fails first.
    WriteBlock(CHANNEL_TYPE, 0, Bytes(std::vector<float>{1, 2}), 3, 4);
    // Assertions inside the helper return from the helper only. This wrapper ends the test as
    // well, so that no load is tried on a file that was not prepared.
    ASSERT_NO_FATAL_FAILURE(DamageChecksumAndReopen());
    VTemplateParameter<float> damaged;
    EXPECT_FALSE(damaged.Load(file, CHANNEL_TYPE));
    // The same block with a matching checksum is refused as "Некорректная запись в файле" in the
    // test above. The starting message here shows that the check of the records was not reached.
    EXPECT_EQ(damaged.message, L"Загрузка не производилась");
    EXPECT_EQ(damaged.GetCount(), 0u);
}

TEST_F(ParameterArrays, ABlockFailingItsChecksumLeavesNoValuesAndNoMemoryHeld)
{
    // 64 MiB of doubles, compressed to a few kilobytes, whose checksum no longer matches: they are unpacked
    // into the array before the checksum can be taken over them.
    constexpr std::uint64_t count = 8 << 20;
    {
        // The inner scope ends the life of the block, so that the memory it holds is not part of
        // the resident size taken below.
        VDataBlock block;
        ASSERT_TRUE(block.Create(CHANNEL_TYPE, VElementType::Double, count * sizeof(double), count, sizeof(double), 0,
                                 VBlockLayout::Records, VBlockCompression::Zstd));
        ASSERT_TRUE(block.Write(file));
    }
    ASSERT_NO_FATAL_FAILURE(DamageChecksumAndReopen());

    // The first two numbers in statm are the total and the resident size in pages, so the second
    // is multiplied by the page size to get bytes.
    const auto residentBytes = []
    {
        std::ifstream statm("/proc/self/statm");
        std::uint64_t size = 0, resident = 0;
        statm >> size >> resident;
        return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    };
    VTemplateParameter<double> damaged;
    const std::uint64_t before = residentBytes();
    EXPECT_FALSE(damaged.Load(file, CHANNEL_TYPE));
    // Taken while the refused array is still alive, so values it kept would show: 64 MiB is well
    // over the 16 MiB of slack allowed below.
    const std::uint64_t after = residentBytes();
    EXPECT_EQ(damaged.message, L"Загрузка не производилась");
    EXPECT_FALSE(damaged.loaded);
    EXPECT_EQ(damaged.GetCount(), 0u);
#ifndef __SANITIZE_ADDRESS__
    // The address checker holds freed memory back from reuse, so only an ordinary build can see it given back.
    EXPECT_LT(after, before + (16u << 20)) << "resident before " << before << ", after " << after;
#else
    // Keeps both variables used in a build with the address checker, where the comparison is left
    // out.
    static_cast<void>(before);
    static_cast<void>(after);
#endif
}

TEST_F(ParameterArrays, AFrameThatDoesNotYieldItsValuesWholeLeavesNone)
{
    // 3000 doubles written compressed, then their frame, in a block whose stored length follows it, cut at every
    // byte, given a smaller content size, followed by a second frame or by a stray byte: each is refused with no
    // values, whatever the decompressor left in the array.
    VParameterValues<double> written(3000);
    // The values are multiples of 0.25 from 0 to 244, which a double holds exactly. They repeat
    // every 977 items, so they compress, yet an array left at zero would not pass for them.
    for (std::size_t i = 0; i < written.size(); ++i)
        written[i] = 0.25 * static_cast<double>(i * i % 977);
    {
        VDataBlock block;
        ASSERT_TRUE(block.Create(CHANNEL_TYPE, VElementType::Double, written.size() * 8, written.size(), 8, 0,
                                 VBlockLayout::Records, VBlockCompression::Zstd));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.WriteBytes(written.data(), written.size() * 8, position));
        ASSERT_TRUE(block.Write(file));
    }
    std::string original;
    // This change alters nothing; it only takes a copy of the whole file, from which each case
    // below starts.
    ChangeFileAndReopen([&](std::string& bytes) { original = bytes; });
    // The file holds one block, so the frame is taken as the rest of the file from the payload on.
    const std::string frame = original.substr(FirstPayload);
    // Makes the header's stored length agree with the altered payload. Without it an appended byte
    // would lie outside the block and go unseen, and a cut frame could be refused for its length
    // alone.
    const auto setStored = [](std::string& bytes, std::size_t length)
    {
        const auto stored = static_cast<std::uint32_t>(length);
        std::memcpy(bytes.data() + FirstHeader + 4, &stored, sizeof stored);
    };
    // The frame's content size field: after the magic and the descriptor, the window byte unless single-segment.
    const auto descriptor = static_cast<unsigned char>(frame[4]);
    ASSERT_EQ(descriptor & 0x03, 0) << "a dictionary id";
    const bool singleSegment = (descriptor & 0x20) != 0;
    const std::size_t sizeAt = 5 + (singleSegment ? 0 : 1);
    // The top two bits of the descriptor choose the width. For a descriptor of 0x60 they give 1,
    // so the field has 2 bytes, and as bit 0x20 is set there is no window byte and the field
    // starts at 5.
    const std::size_t sizeBytes = std::array<std::size_t, 4>{singleSegment ? 1u : 0u, 2, 4, 8}[descriptor >> 6];
    // The 24000 bytes of values do not fit a one-byte field, and without a field there would be
    // nothing for the first damage to change.
    ASSERT_GE(sizeBytes, 2u) << "a content size of one byte or none";

    const std::vector<std::pair<std::string, std::function<void(std::string&)>>> damages = {
        {"a content size 8 bytes short",
         [&](std::string& bytes)
         {
             // The variable starts at zero because only the low sizeBytes bytes are filled in.
             // Taking 8 away drops one double, from 3000 to 2999, whatever the width of the field,
             // and the same number of bytes goes back.
             std::uint64_t size = 0;
             std::memcpy(&size, bytes.data() + FirstPayload + sizeAt, sizeBytes);
             size -= 8;
             std::memcpy(bytes.data() + FirstPayload + sizeAt, &size, sizeBytes);
         }},
        {"a second frame",
         [&](std::string& bytes)
         {
             // Frames may follow one another in a Zstandard stream, so this payload is well formed
             // as such and would unpack to 6000 doubles. It has to be refused because it yields
             // more than the header promises.
             bytes += frame;
             setStored(bytes, 2 * frame.size());
         }},
        {"a stray byte",
         [&](std::string& bytes)
         {
             bytes += '\x01';
             setStored(bytes, frame.size() + 1);
         }},
    };
    std::vector<std::pair<std::string, std::function<void(std::string&)>>> cases = damages;
    // Every byte of the frame header and of the ends of the frame, and bytes spread over the rest.
    for (std::size_t kept = 1; kept < frame.size(); kept += kept < 32 || kept + 32 > frame.size() ? 1 : 61)
        cases.emplace_back("cut after " + std::to_string(kept) + " bytes of the frame",
                           [&, kept](std::string& bytes)
                           {
                               // The length kept is captured by value, since the change runs after
                               // the loop that counts it has ended.
                               bytes.resize(FirstPayload + kept);
                               setStored(bytes, kept);
                           });
    for (const auto& [name, change] : cases)
    {
        SCOPED_TRACE(name);
        // The assignment yields bytes itself, so the change works on a fresh copy of the original
        // and damage does not add up from case to case. The named capture gives the lambda a
        // reference to a structured binding, which C++17 does not let it capture directly.
        ChangeFileAndReopen([&, &change = change](std::string& bytes) { change(bytes = original); });
        VTemplateParameter<double> read;
        EXPECT_FALSE(read.Load(file, CHANNEL_TYPE));
        EXPECT_FALSE(read.loaded);
        EXPECT_EQ(read.GetCount(), 0u);
    }
    // The counter-check: the untouched bytes load in full, so the refusals above come from the
    // damage and not from the way the file is rewritten.
    ChangeFileAndReopen([&](std::string& bytes) { bytes = original; });
    VTemplateParameter<double> whole;
    ASSERT_TRUE(whole.Load(file, CHANNEL_TYPE)) << whole.message;
    EXPECT_EQ(whole.GetValues(), written);
}

TEST_F(ParameterArrays, ElementTypeMustAgreeWithTheRecordSize)
{
    struct Case
    {
        std::int32_t elementType;
        bool loads;
    };
    // Four-byte records under the header's element type: a float, an unsigned 32-bit or an untyped block reads
    // as floats; a header that names 8-byte or 2-byte elements over 4-byte records is refused.
    const std::vector<Case> cases{{VElementType::Float, true},       {VElementType::UnsignedInt, true},
                                  {VElementType::UserDefined, true}, {VElementType::Double, false},
                                  {VElementType::Short, false},      {VElementType::Char, false}};
    std::int32_t dataType = CHANNEL_TYPE;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.elementType);
        // A new type for each case, 105 to 110, keeps a refused case from finding the block of one
        // that loads. The payload is the same 8 bytes throughout; only the element type in the
        // header differs.
        WriteBlock(++dataType, c.elementType, Bytes(std::vector<float>{1, 2}), 2, 4);
        VTemplateParameter<float> p;
        EXPECT_EQ(p.Load(file, dataType), c.loads);
        EXPECT_EQ(p.GetCount(), c.loads ? 2u : 0u);
        EXPECT_EQ(p.message, c.loads ? L"" : L"Некорректная запись в файле");
    }
}

TEST_F(ParameterArrays, SharedMaskIsSeenByBothHoldersAndKeptByCreateAndPrivateLoads)
{
    WriteBlock(CHANNEL_TYPE, 0, Bytes(std::vector<float>{1, 2}), 2, 4);
    auto mask = std::make_shared<VCorruptMask>(2);
    mask->set(1);
    VParameter p;
    // The array keeps the caller's mask instead of making one, so a mark set through either holder
    // is seen by the other. Unload drops the values but not this mask.
    ASSERT_TRUE(p.VTemplateParameter<float>::Load(file, CHANNEL_TYPE, mask));
    EXPECT_TRUE(p.IsCorrupt(1));
    p.SetCorrupt(0, true);
    EXPECT_TRUE(mask->test(0));
    p.Unload();
    EXPECT_TRUE(p.IsCorrupt(1));

    // The ride's failure flags of the code stay as they were; the array goes on with a mask of its own.
    p.Create(3, 0, 0.0f);
    EXPECT_TRUE(mask->test(0));
    EXPECT_TRUE(mask->test(1));
    // Create has to let go of the shared mask, not resize it: with 3 values instead of 2 it would
    // otherwise change the mask under the other holder.
    EXPECT_NE(p.GetMask(), mask);
    EXPECT_EQ(p.GetMask()->size(), 3u);
    EXPECT_FALSE(p.IsCorrupt(1));

    VParameter reloaded;
    ASSERT_TRUE(reloaded.VTemplateParameter<float>::Load(file, CHANNEL_TYPE, mask));
    // Without Unload the next Load would find the array loaded and leave it with the shared mask.
    // A load without a mask argument makes a clear one of its own.
    reloaded.Unload();
    ASSERT_TRUE(reloaded.Load(file, CHANNEL_TYPE));
    EXPECT_TRUE(mask->test(1));
    EXPECT_NE(reloaded.GetMask(), mask);
    EXPECT_FALSE(reloaded.IsCorrupt(1));
}

TEST_F(ParameterArrays, StatisticsFollowANewLoadOrCreate)
{
    WriteBlock(CHANNEL_TYPE, 0, Bytes(std::vector<float>{1, 2, 3, 4, 5}), 5, 4);
    VParameter p;
    p.Create(5, 0, 0.0f);
    p.SetValues(std::vector<float>{0, 0, 0, 7, 0});
    // These calls fill the caches with answers for the old values, 3 for both ends. Had the load
    // below kept them, the first index would still be 3 instead of 0.
    EXPECT_EQ(p.GetFirstNonZeroIndex(), 3u);
    EXPECT_EQ(p.GetLastNonZeroIndex(), 3u);
    EXPECT_EQ(p.GetMean(0, 4), 0);

    p.Unload();
    ASSERT_TRUE(p.Load(file, CHANNEL_TYPE));
    EXPECT_EQ(p.GetFirstNonZeroIndex(), 0u);
    EXPECT_EQ(p.GetLastNonZeroIndex(), 4u);
    EXPECT_DOUBLE_EQ(p.GetMean(0, 4), 3);
    EXPECT_EQ(p.GetMedian(0, 4), 3);

    // The cached sum of (0, 4) belongs to the loaded values.
    p.Create(5, 0, 2.0f);
    // Create replaced the values without an Unload; a mean or median left over from the load would
    // be 3 here.
    EXPECT_DOUBLE_EQ(p.GetMean(0, 4), 2);
    EXPECT_EQ(p.GetMedian(0, 4), 2);
    p.Unload();
    EXPECT_EQ(p.GetFirstNonZeroIndex(), BAD_INDEX);
}

TEST_F(ParameterArrays, SixteenBitBlocksConvertIntoFloats)
{
    WriteBlock(CHANNEL_TYPE, 8, Bytes(std::vector<std::int16_t>{-5, 7}), 2, 2);
    VParameter p;
    ASSERT_TRUE(p.Load(file, CHANNEL_TYPE));
    // Signed 16-bit values are converted one by one, so -5 arrives as the float -5. Element type
    // 9, the unsigned form, is refused below.
    EXPECT_EQ(p.GetValues(), (VParameterValues<float>{-5, 7}));
    EXPECT_EQ(p.recordVersion, 1u);
    EXPECT_EQ(p.GetMask()->size(), 2u);
    EXPECT_TRUE(p.message.empty());

    WriteBlock(CHANNEL_TYPE + 1, 9, Bytes(std::vector<std::uint16_t>{5, 7}), 2, 2);
    VParameter unsignedShorts;
    EXPECT_FALSE(unsignedShorts.Load(file, CHANNEL_TYPE + 1));
    EXPECT_EQ(unsignedShorts.message, L"Некорректный блок данных");

    // A record count that the payload cannot hold is refused before anything is read.
    WriteBlock(CHANNEL_TYPE + 2, 8, Bytes(std::vector<std::int16_t>{-5, 7}), 1000, 2);
    // The header claims 1000 records of 2 bytes, 2000 in all, where 4 are stored.
    VParameter truncated;
    EXPECT_FALSE(truncated.Load(file, CHANNEL_TYPE + 2));
    EXPECT_EQ(truncated.message, L"Некорректный блок данных");
}

TEST_F(ParameterArrays, TextBlocksReadUpToTheirFirstZero)
{
    VTextParameter comment;
    comment.text = L"Проезд после ремонта";
    ASSERT_TRUE(comment.Save(file, 133));
    VTextParameter loaded;
    ASSERT_TRUE(loaded.Load(file, 133));
    EXPECT_EQ(loaded.text, L"Проезд после ремонта");
    EXPECT_TRUE(loaded.IsLoaded());

    // Seven bytes and no zero among them: the text then ends with the payload.
    WriteBlock(221, 6, "no zero", 7, 1);
    VTextParameter options;
    ASSERT_TRUE(options.Load(file, 221));
    EXPECT_EQ(options.text, L"no zero");
    // CP1251 bytes of "Да" that do not form UTF-8.
    WriteBlock(222, 6, std::string("\xC4\xE0\0tail", 7), 7, 1);
    // The length 7 is given explicitly above, since a plain literal would end at the zero inside
    // it. The bytes C4 E0 are not valid UTF-8, so they are read as CP1251, and "tail" after the
    // zero is dropped.
    VTextParameter legacy;
    ASSERT_TRUE(legacy.Load(file, 222));
    EXPECT_EQ(legacy.text, L"Да");

    VTextParameter absent;
    EXPECT_FALSE(absent.Load(file, 300));
    EXPECT_EQ(absent.message, L"Отсутствует блок данных в файле");
    // Unload brings back the message of an object that was never loaded.
    options.Unload();
    EXPECT_FALSE(options.IsLoaded());
    EXPECT_EQ(options.message, L"Загрузка не производилась");
}

TEST(RecordListFlag, StoresTheLowByteInsideTheList)
{
    VFlaggedList list;
    list.records.resize(2);
    // 0x1FF is 511; the record has one byte for it, so 0xFF, or 255, remains. The neighbouring
    // record stays 0.
    list.SetItemFlag(1, 0x1FF);
    EXPECT_EQ(list.GetItemFlag(1), 0xFF);
    EXPECT_EQ(list.GetItemFlag(0), 0);
    // Index 2 equals the count and is out of range: the write is ignored, the read gives 0, and
    // neither throws or changes the message.
    list.SetItemFlag(2, 1);
    EXPECT_EQ(list.GetItemFlag(2), 0);
    EXPECT_EQ(list.message, L"Загрузка не производилась");
}
