/*
 * Writes flag words into a new ride file, loads them through VDataSetBlocks and checks which
 * frames the masks mark. WriteFlags builds the input blocks, Bits turns a mask into text, and
 * Words decodes the payloads that Save leaves in the file. Four block types take part: a main and
 * an additional word per frame, and a corrected counterpart of both. Tests that damage or inspect
 * raw bytes close the file first, work on the path through the oracle helpers, and reopen it if
 * they load again. The last test recomputes the expected marks from two bit tables instead of
 * fixed strings.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataSetBlocks.h"
#include "c4flib/paramdesc/parameters.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
// These are block data types as stored in the file. The Hand ones hold the corrected words, which
// take the place of the measured words when a ride is loaded.
constexpr std::int32_t MainFlags = 13;
constexpr std::int32_t HandMainFlags = 158;
constexpr std::int32_t AdditionalFlags = 216;
constexpr std::int32_t HandAdditionalFlags = 217;

// Stores one record per word, so the index of a word is its frame number. With recordSize 2 the
// word is cut to its low 16 bits; with other sizes a 4-byte word is stored at a 4-byte stride, so
// two words in records of 8 fill only the first 8 of 16 bytes. The assertions need a void
// function, and a failing one leaves only this helper: the calling test runs on.
void WriteFlags(VBaseDataFile& file, std::int32_t dataType, const std::vector<std::uint32_t>& words,
                std::uint32_t recordSize = 4, std::uint32_t version = 1)
{
    VDataBlock block;
    // The third argument is the payload size in bytes: four words of 4 bytes give 16 bytes in 4
    // records.
    ASSERT_TRUE(block.Create(dataType, VElementType::UnsignedLong, words.size() * recordSize, words.size(), recordSize,
                             version, VBlockLayout::Records, VBlockCompression::Plain));
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        if (recordSize == 2)
            le::Store(block.GetWritableData() + 2 * i, static_cast<std::uint16_t>(words[i]));
        else
            le::Store(block.GetWritableData() + 4 * i, words[i]);
    }
    ASSERT_TRUE(block.Write(file));
}

// Puts frame 0 leftmost, so a mask of four frames with only frame 1 marked reads 0100. The length
// of the text also shows the frame count.
std::string Bits(const VCorruptMask& mask)
{
    std::string text;
    for (std::size_t i = 0; i < mask.size(); ++i)
        text += mask[i] ? '1' : '0';
    return text;
}

// Decodes with the oracle's own reader, not with the le functions that stored the words. A tail
// shorter than 4 bytes is dropped.
std::vector<std::uint32_t> Words(const std::string& payload)
{
    std::vector<std::uint32_t> words;
    for (std::size_t at = 0; at + 4 <= payload.size(); at += 4)
        words.push_back(oracle::U32(payload, at));
    return words;
}

// SetUp leaves the file open for writing, and a test can load from that same open file straight
// after WriteFlags.
class DataSetBlocks : public ::testing::Test
{
protected:
    void SetUp() override { file.Open(platform::ToWide(Path()), VFileOpenMode::Create); }
    std::filesystem::path Path() const { return folder.Path() / "ride.s4f"; }

    // Dereferences without a null check; a code that has no flag bits yields an empty mask, not a
    // null pointer.
    std::string Mask(std::int32_t code) const { return Bits(*blocks.GetParameterById(code)); }

    // Members are destroyed in reverse order, so the folder has to stay declared before the file
    // that lives in it.
    TempFolder folder;
    VBaseDataFile file;
    VDataSetBlocks blocks;
};
} // namespace

TEST_F(DataSetBlocks, MainBlockAloneGivesTheOldLayoutGroups)
{
    // Bit 1 marks the gauge in frame 0 and bit 31 the right magnetic gap in frame 1. Bits 15 and
    // 22 are group bits: with no additional block in the file, either one marks a whole set of
    // rail-profile parameters, in frames 1 and 2.
    WriteFlags(file, MainFlags, {1u << 1, (1u << 15) | (1u << 31), 1u << 22, 0});
    ASSERT_TRUE(blocks.Load(file));
    EXPECT_EQ(blocks.GetFrameCount(), 4u);
    EXPECT_EQ(blocks.GetStatusText(), L"");
    EXPECT_EQ(Mask(PRM_WIDTH), "1000");
    EXPECT_EQ(Mask(PRM_MAG_ZAZOR_RIGHT), "0100");
    // Counts through the integer codes, so it holds only while the codes from PRM_PPR_WIDTH to
    // PRM_PPR_IZN_RIGHT are consecutive and all belong to the group of bit 15.
    for (std::int32_t code = PRM_PPR_WIDTH; code <= PRM_PPR_IZN_RIGHT; ++code)
        EXPECT_EQ(Mask(code), "0100") << code;
    for (std::int32_t code : {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT, PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT})
        EXPECT_EQ(Mask(code), "0010") << code;
    // Vertical wear belongs to neither group, so it stays clear although both group bits are set.
    EXPECT_EQ(Mask(PRM_PPR_IZN_VERT_LEFT), "0000");
}

// With record version 0 the corrected word counts only above bit 16, and the lower bits still come
// from the main block. Both blocks carry one bit on each side of that border, so a wrong source
// shows up in either direction.
TEST_F(DataSetBlocks, CorrectedBlockOfVersionZeroGivesOnlyTheHighBits)
{
    WriteFlags(file, MainFlags, {1u << 2, 1u << 17});
    WriteFlags(file, HandMainFlags, {(1u << 3) | (1u << 18), 0}, 4, 0);
    ASSERT_TRUE(blocks.Load(file));
    // Bit 2 of the main word survives, while bit 3 of the corrected word is ignored.
    EXPECT_EQ(Mask(PRM_LEVEL), "10");
    EXPECT_EQ(Mask(PRM_DIST_SHORT), "00");
    // Bit 17 is set only in the main word and is ignored; bit 18 of the corrected word counts.
    EXPECT_EQ(Mask(PRM_WEAR_LEFT), "00");
    EXPECT_EQ(Mask(PRM_WEAR_RIGHT), "10");
}

// A corrected block replaces the measured one and is not merged with it. The level is marked in
// frame 0 by the main block and in frame 1 by the corrected one, and the result is 01; a merge
// would give 11.
TEST_F(DataSetBlocks, CorrectedBlocksTakePrecedence)
{
    WriteFlags(file, MainFlags, {1u << 2, 0});
    WriteFlags(file, HandMainFlags, {0, 1u << 2});
    WriteFlags(file, AdditionalFlags, {1u << 0, 0});
    WriteFlags(file, HandAdditionalFlags, {0, (1u << 29) | (1u << 31)});
    ASSERT_TRUE(blocks.Load(file));
    EXPECT_EQ(Mask(PRM_LEVEL), "01");
    // The additional block marks frame 0, but the corrected additional block has that bit clear,
    // so the mark is gone.
    EXPECT_EQ(Mask(PRM_PPR_WIDTH), "00");
    EXPECT_EQ(Mask(PRM_EQUIVALENT_CONICITY), "01");
    EXPECT_EQ(Mask(PRM_RAIL_LEN_RIGHT), "01");
}

TEST_F(DataSetBlocks, SixteenBitWordsGiveOnlyTheFirstFifteenBits)
{
    // Frame 0 has all 16 bits set and frame 1 only bit 14, the highest one that is read from a
    // 16-bit word.
    WriteFlags(file, MainFlags, {0xFFFF, 1u << 14}, 2);
    ASSERT_TRUE(blocks.Load(file));
    EXPECT_EQ(Mask(PRM_ABS_COORD), "10");
    EXPECT_EQ(Mask(PRM_WIDTH_FRONT), "11");
    EXPECT_EQ(Mask(PRM_UNI_WEAR_SENSOR), "00");
    // Bit 15 is set in frame 0, yet with 16-bit records it does not act as the group bit that it
    // is in a 32-bit main word.
    EXPECT_EQ(Mask(PRM_PPR_WIDTH), "00");
}

// The two statuses tell the cases apart: the first says that the file has no data block, the
// second that the block is malformed. The failed first load leaves the file usable for the write
// that follows.
TEST_F(DataSetBlocks, MissingOrMalformedMainBlockFailsWithItsStatus)
{
    EXPECT_FALSE(blocks.Load(file));
    EXPECT_EQ(blocks.GetStatusText(), L"Отсутствует блок данных в файле");
    // The words are ordinary ones; what gets the block refused is its record size of 8.
    WriteFlags(file, MainFlags, {1, 2}, 8);
    EXPECT_FALSE(blocks.Load(file));
    EXPECT_EQ(blocks.GetStatusText(), L"Некорректный блок данных");
}

TEST_F(DataSetBlocks, RecordCountBeyondTheStoredWordsIsRefused)
{
    // The main block, and in a second file a corrected block, claiming 1000 words where 2 are stored.
    for (std::int32_t damaged : {MainFlags, HandMainFlags})
    {
        SCOPED_TRACE(damaged);
        // Starting from a new file in both passes keeps the damaged block first, where the fixed
        // offset patched below expects its record count.
        file.Close();
        file.Open(platform::ToWide(Path()), VFileOpenMode::Create);
        WriteFlags(file, damaged, {1u << 1, 1u << 1});
        // In the second pass an intact main block is needed too: without one the load would fail
        // for the missing block and never show how the corrected block is treated.
        if (damaged != MainFlags)
            WriteFlags(file, MainFlags, {0, 0});
        file.Close();
        std::string bytes = oracle::ReadFile(Path());
        oracle::PutU32(bytes, 1088 + 16, 1000);
        oracle::WriteFile(Path(), bytes);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        // A fresh object per pass, so the frame count of 0 cannot be affected by an earlier load.
        VDataSetBlocks loaded;
        EXPECT_FALSE(loaded.Load(file));
        EXPECT_EQ(loaded.GetStatusText(), L"Некорректный блок данных");
        EXPECT_EQ(loaded.GetFrameCount(), 0u);
    }
}

TEST_F(DataSetBlocks, ADamagedCorrectedOrAdditionalBlockIsRefusedWithItsStatusNotLeftOut)
{
    for (std::int32_t damaged : {AdditionalFlags, HandMainFlags, HandAdditionalFlags})
    {
        SCOPED_TRACE(damaged);
        file.Close();
        file.Open(platform::ToWide(Path()), VFileOpenMode::Create);
        // The main block is intact and would load by itself, so a refusal can come only from the
        // second block. That block is written last, which puts its payload at the end of the file.
        WriteFlags(file, MainFlags, {1u << 2, 0});
        WriteFlags(file, damaged, {0, 1u << 2});
        file.Close();
        // The last payload byte of the file, that of the damaged block, no longer matches the block's checksum.
        std::string bytes = oracle::ReadFile(Path());
        // XOR with a nonzero value changes the byte whatever it held.
        bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
        oracle::WriteFile(Path(), bytes);
        file.Open(platform::ToWide(Path()), VFileOpenMode::Read);
        // Loading the damaged block by itself supplies the expected status, so the test fixes no
        // wording: the status of the block has to come through VDataSetBlocks unchanged.
        VDataBlock alone;
        ASSERT_FALSE(alone.LoadByType(file, damaged, VPayloadUse::Copy));
        VDataSetBlocks loaded;
        EXPECT_FALSE(loaded.Load(file));
        EXPECT_EQ(loaded.GetStatusText(), alone.GetStatusText());
        // No frames of the intact main block may remain after the refusal.
        EXPECT_EQ(loaded.GetFrameCount(), 0u);
    }
}

TEST_F(DataSetBlocks, SwappingRailsSwapsMasksAndStoredBits)
{
    // Before the swap the left mask reads 1010 and the right one 0110. Frame 2 has both bits and
    // frame 3 neither, so these two must come out unchanged.
    WriteFlags(file, MainFlags, {1u << 10, 1u << 11, (1u << 10) | (1u << 11), 0});
    ASSERT_TRUE(blocks.Load(file));
    // Taken before the swap to show that the contents change inside the shared mask; a holder of
    // the pointer sees the new bits without asking again.
    const VCorruptMaskPtr left = blocks.GetParameterById(PRM_RICH_LEFT);
    ASSERT_TRUE(blocks.SwapMasks(PRM_RICH_LEFT, PRM_RICH_RIGHT, 0, 4));
    EXPECT_EQ(Bits(*left), "0110");
    EXPECT_EQ(Mask(PRM_RICH_RIGHT), "1010");
    // The end of the range is exclusive: 0 to 4 covers all four frames, 2 to 2 is empty and
    // refused, and 0 to 5 passes the last frame and is refused.
    EXPECT_FALSE(blocks.SwapMasks(PRM_RICH_LEFT, PRM_RICH_RIGHT, 2, 2));
    EXPECT_FALSE(blocks.SwapMasks(PRM_RICH_LEFT, PRM_RICH_RIGHT, 0, 5));

    ASSERT_TRUE(blocks.Save(file));
    file.Close();
    // Keyed by data type, so if a type occurred twice the later block would win.
    std::map<std::uint32_t, std::vector<std::uint32_t>> stored;
    for (const oracle::Block& block : oracle::Blocks(oracle::ReadFile(Path())))
        stored[block.dataType] = Words(block.payload);
    const std::vector<std::uint32_t> swapped = {1u << 11, 1u << 10, (1u << 10) | (1u << 11), 0};
    EXPECT_EQ(stored[13], swapped);
    // The file had no corrected main block before; Save adds one with the same swapped words.
    EXPECT_EQ(stored[158], swapped);
    // A missing block would give an empty vector through the map's operator and fail against four
    // zeros, so this also proves that the block was written.
    EXPECT_EQ(stored[217], std::vector<std::uint32_t>(4, 0));
    // The additional block is not created when the ride had none. Using count avoids inserting the
    // key that is being looked for.
    EXPECT_EQ(stored.count(216), 0u);
}

TEST_F(DataSetBlocks, SavedCorrectionsLoadBack)
{
    // Create gives five unmarked frames without any file. The marks are then set directly through
    // the shared mask pointers, and Save has to pick them up from there.
    ASSERT_TRUE(blocks.Create(5));
    blocks.GetParameterById(PRM_WIDTH)->set(1);
    blocks.GetParameterById(PRM_RA_ZAZOR_RIGHT)->set(4);
    blocks.GetParameterById(PRM_NER_LONG_RIGHT)->set(0);
    blocks.GetParameterById(PRM_PPR_ZAZOR_LEFT)->set(2);
    ASSERT_TRUE(blocks.Save(file));

    // A second object reads the file, so the marks checked below come from the stored words and
    // not from the masks still in memory.
    VDataSetBlocks loaded;
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_EQ(Bits(*loaded.GetParameterById(PRM_WIDTH)), "01000");
    EXPECT_EQ(Bits(*loaded.GetParameterById(PRM_RA_ZAZOR_RIGHT)), "00001");
    EXPECT_EQ(Bits(*loaded.GetParameterById(PRM_NER_LONG_RIGHT)), "10000");
    // The rail-profile gap bits are read, never written.
    EXPECT_EQ(Bits(*loaded.GetParameterById(PRM_PPR_ZAZOR_LEFT)), "00000");
}

// Both ends of the range are included, unlike in SwapMasks: 1 to 3 takes three frames, and frame 1
// of the source becomes frame 0 of the copy.
TEST_F(DataSetBlocks, CopyRangeTakesTheFramesOfTheRange)
{
    WriteFlags(file, MainFlags, {0, 1u << 1, 1u << 2, 1u << 1, 0});
    WriteFlags(file, AdditionalFlags, {0, 0, 1u << 30, 0, 0});
    ASSERT_TRUE(blocks.Load(file));
    VDataSetBlocks copy;
    ASSERT_TRUE(copy.CopyRange(blocks, 1, 3));
    EXPECT_EQ(copy.GetFrameCount(), 3u);
    // Source frames 1 and 3 carry the gauge bit and land at 0 and 2, while the rail length bit of
    // frame 2 lands at 1.
    EXPECT_EQ(Bits(*copy.GetParameterById(PRM_WIDTH)), "101");
    EXPECT_EQ(Bits(*copy.GetParameterById(PRM_RAIL_LEN_LEFT)), "010");
    // The stored words are cut along with the masks: byte offset 4 is the second word of the copy,
    // which was frame 2 of the source.
    EXPECT_EQ(le::U32(copy.GetMainBlock().GetData() + 4), 1u << 2);
    EXPECT_EQ(copy.GetAdditionalBlock().GetRecordCount(), 3u);
    // The source has frames 0 to 4, so an end of 7 raises an exception instead of returning false.
    EXPECT_THROW(copy.CopyRange(blocks, 3, 7), std::out_of_range);
}

TEST_F(DataSetBlocks, ResetKeepsOnlyTheRailProfileGapMasks)
{
    // A single frame with bit 19, the left rail-profile gap that outlives Reset, and bit 1, the
    // gauge, whose mask is emptied.
    WriteFlags(file, MainFlags, {(1u << 19) | (1u << 1)});
    ASSERT_TRUE(blocks.Load(file));
    const VCorruptMaskPtr width = blocks.GetParameterById(PRM_WIDTH);
    blocks.Reset();
    EXPECT_FALSE(blocks.IsLoaded());
    // The status goes back to the text saying that no load has been made.
    EXPECT_EQ(blocks.GetStatusText(), L"Загрузка не производилась");
    EXPECT_TRUE(width->empty());
    EXPECT_EQ(Mask(PRM_PPR_ZAZOR_LEFT), "1");
    // The parameter keeps sharing the mask the member refills.
    ASSERT_TRUE(blocks.Load(file));
    EXPECT_EQ(Bits(*width), "1");
}

// A positive shift moves marks to higher frames and a negative one to lower frames. Frames that
// open up at the near end have no data behind them, so they are marked: by 3, bit 0 moves to 3 and
// bits 0 to 2 are set, giving 1111000000. By -2, bit 9 moves to 7, bit 0 drops out and bits 8 and
// 9 are set. A shift of the full length or more marks the whole mask.
TEST(DataSetBlocksMasks, ShiftMovesBitsAndMarksTheOpenEnd)
{
    struct Case
    {
        std::int64_t n;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {3, "1111000000"}, {0, "1000000001"}, {-2, "0000000111"}, {12, "1111111111"}, {-10, "1111111111"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        VCorruptMask mask(10);
        mask.set(0);
        mask.set(9);
        // Leaves bit 0 as the only mark, so in this case no mark is pushed past the upper end.
        if (c.n == 3)
            mask.reset(9);
        VDataSetBlocks::ShiftMask(mask, c.n);
        EXPECT_EQ(Bits(mask), c.expected);
    }
}

TEST(DataSetBlocksMasks, CodesWithoutFlagBits)
{
    VDataSetBlocks blocks;
    // This code has no flag bit. Each of the two calls hands out its own empty mask, so the result
    // is not shared as the masks of flagged codes are.
    const VCorruptMaskPtr unknown = blocks.GetParameterById(PRM_SPEED);
    EXPECT_TRUE(unknown->empty());
    EXPECT_NE(unknown, blocks.GetParameterById(PRM_SPEED));
    EXPECT_EQ(VDataSetBlocks::GetMainBit(PRM_RICH_RIGHT), 1u << 11);
    // Zero although bit 0 of the main word does mark this code on loading, so a zero result does
    // not prove that a code has no mask.
    EXPECT_EQ(VDataSetBlocks::GetMainBit(PRM_ABS_COORD), 0u);
    EXPECT_EQ(VDataSetBlocks::GetMainBit(PRM_PPR_WIDTH), 0u);
    // The result is the bit's value in the word, 1 shifted by 9, not the bit number.
    EXPECT_EQ(VDataSetBlocks::GetAdditionalBit(PRM_PPR_IZN_EXT_LEFT), 1u << 9);
    EXPECT_EQ(VDataSetBlocks::GetAdditionalBit(PRM_WIDTH), 0u);
}

namespace
{
// The flag words' layout, bit by bit: the code whose mask a set bit marks, 0 for a bit that marks none.
constexpr std::array<std::int32_t, 32> MainCodeOfBit = {PRM_ABS_COORD,
                                                        PRM_WIDTH,
                                                        PRM_LEVEL,
                                                        PRM_DIST_SHORT,
                                                        PRM_DIST_LONG,
                                                        PRM_GRADIENT,
                                                        PRM_PIT_LEFT,
                                                        PRM_PIT_RIGHT,
                                                        PRM_WIDTH_BACK,
                                                        0,
                                                        PRM_RICH_LEFT,
                                                        PRM_RICH_RIGHT,
                                                        PRM_CURV,
                                                        PRM_KURS,
                                                        PRM_WIDTH_FRONT,
                                                        0,
                                                        PRM_UNI_WEAR_SENSOR,
                                                        PRM_WEAR_LEFT,
                                                        PRM_WEAR_RIGHT,
                                                        PRM_PPR_ZAZOR_LEFT,
                                                        PRM_ZAZOR_LEFT,
                                                        PRM_ZAZOR_RIGHT,
                                                        0,
                                                        PRM_PPR_ZAZOR_RIGHT,
                                                        PRM_RA_ZAZOR_LEFT,
                                                        PRM_RA_ZAZOR_RIGHT,
                                                        0,
                                                        0,
                                                        0,
                                                        0,
                                                        PRM_MAG_ZAZOR_LEFT,
                                                        PRM_MAG_ZAZOR_RIGHT};
// The order also serves the old group bits: entries 0 to 6 are the parameters of main bit 15 and
// entries 7 to 10 those of main bit 22. The last test relies on these positions.
constexpr std::array<std::int32_t, 32> AdditionalCodeOfBit = {PRM_PPR_WIDTH,
                                                              PRM_PPR_NAK_LEFT,
                                                              PRM_PPR_NAK_RIGHT,
                                                              PRM_PPR_POD_LEFT,
                                                              PRM_PPR_POD_RIGHT,
                                                              PRM_PPR_IZN_LEFT,
                                                              PRM_PPR_IZN_RIGHT,
                                                              PRM_PPR_IZN_INT_LEFT,
                                                              PRM_PPR_IZN_INT_RIGHT,
                                                              PRM_PPR_IZN_EXT_LEFT,
                                                              PRM_PPR_IZN_EXT_RIGHT,
                                                              PRM_PPR_IZN_VERT_LEFT,
                                                              PRM_PPR_IZN_VERT_RIGHT,
                                                              0,
                                                              0,
                                                              PRM_STEP_VERTICAL_LEFT,
                                                              PRM_STEP_VERTICAL_RIGHT,
                                                              PRM_STEP_HORIZONTAL_LEFT,
                                                              PRM_STEP_HORIZONTAL_RIGHT,
                                                              PRM_NER_SHORT_LEFT,
                                                              PRM_NER_SHORT_RIGHT,
                                                              PRM_NER_MID_LEFT,
                                                              PRM_NER_MID_RIGHT,
                                                              PRM_NER_LONG_LEFT,
                                                              PRM_NER_LONG_RIGHT,
                                                              PRM_BALLAST_ARM_LEFT,
                                                              PRM_BALLAST_ARM_RIGHT,
                                                              PRM_SLEEPER_BOX_DEPTH_LEFT,
                                                              PRM_SLEEPER_BOX_DEPTH_RIGHT,
                                                              PRM_EQUIVALENT_CONICITY,
                                                              PRM_RAIL_LEN_LEFT,
                                                              PRM_RAIL_LEN_RIGHT};

// The bit must lie between 0 and 31, since a shift by the full width of the word is undefined.
bool Set(std::uint32_t word, int bit)
{
    return ((word >> bit) & 1) != 0;
}

// Words mostly clear, as a ride's are, with runs of dense and of full words between them.
std::vector<std::uint32_t> RandomWords(std::mt19937& random, std::size_t count)
{
    std::vector<std::uint32_t> words(count);
    for (std::uint32_t& word : words)
    {
        // Of the eight kinds, 0 to 4 give a clear word, 5 a single bit, 6 random bits and 7 a full
        // word. Using the raw engine output and no library distribution keeps the sequence the
        // same on all platforms for a given seed.
        const unsigned kind = random() % 8;
        word = kind < 5    ? 0
               : kind == 5 ? 1u << (random() % 32)
               : kind == 6 ? static_cast<std::uint32_t>(random())
                           : ~0u;
    }
    return words;
}
} // namespace

TEST_F(DataSetBlocks, EveryMaskBitIsItsFlagBitOverRandomWords)
{
    // Each mask read bit by bit from the words as they are laid out: the main word's bits 0 to 16 from the
    // corrected block of a record version, the rest from the corrected block of any version, either from the
    // measured block when there is none; the old 16-bit words give bits 0 to 14; without an additional word
    // the old group bits 15 and 22 mark their parameters.
    enum Layout
    {
        MainOnly,
        CorrectedOfVersion,
        CorrectedOfVersionZero,
        SixteenBit
    };
    std::mt19937 random(20261231);
    // The frame counts lie at and next to multiples of 32, plus one random length from 1000 to
    // 1999 that is drawn anew for each layout.
    for (Layout layout : {MainOnly, CorrectedOfVersion, CorrectedOfVersionZero, SixteenBit})
        for (const std::size_t count :
             std::initializer_list<std::size_t>{1, 31, 32, 33, 64, 95, 1000 + random() % 1000})
        {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", " << count << " frames");
            file.Close();
            // Starting over matters: corrected blocks left from the previous layout would
            // otherwise take part in the 16-bit case.
            file.Open(platform::ToWide(Path()), VFileOpenMode::Create);
            // All four sets are drawn even if the layout does not store them; only those written
            // below may influence the masks.
            const std::vector<std::uint32_t> main = RandomWords(random, count);
            const std::vector<std::uint32_t> hand = RandomWords(random, count);
            const std::vector<std::uint32_t> additional = RandomWords(random, count);
            const std::vector<std::uint32_t> handAdditional = RandomWords(random, count);
            WriteFlags(file, MainFlags, main, layout == SixteenBit ? 2 : 4);
            if (layout == CorrectedOfVersion || layout == CorrectedOfVersionZero)
            {
                WriteFlags(file, HandMainFlags, hand, 4, layout == CorrectedOfVersion ? 1 : 0);
                WriteFlags(file, AdditionalFlags, additional);
            }
            // Where this block is present it overrides the additional block written just above, so
            // the expected bits come from handAdditional alone.
            if (layout == CorrectedOfVersionZero)
                WriteFlags(file, HandAdditionalFlags, handAdditional);
            VDataSetBlocks loaded;
            ASSERT_TRUE(loaded.Load(file)) << loaded.GetStatusText();
            ASSERT_EQ(loaded.GetFrameCount(), count);

            for (int bit = 0; bit < 32; ++bit)
            {
                // Bit 16 is the last one taken from the main block at version 0; bit 17 already
                // comes from the corrected one.
                const bool fromHand = layout == CorrectedOfVersion || (layout == CorrectedOfVersionZero && bit > 16);
                const std::vector<std::uint32_t>& words = fromHand ? hand : main;
                const bool present = layout != SixteenBit || bit <= 14;
                // Checks the code of this position in both tables. The branches below tell them
                // apart by comparing with the main table, which works because no position has the
                // same nonzero code in both.
                for (std::int32_t code : {MainCodeOfBit[bit], AdditionalCodeOfBit[bit]})
                {
                    if (code == 0)
                        continue;
                    const VCorruptMask& mask = *loaded.GetParameterById(code);
                    ASSERT_EQ(mask.size(), count) << code;
                    for (std::size_t frame = 0; frame < count; ++frame)
                    {
                        // Stays false for additional codes in the 16-bit layout, which has neither
                        // additional words nor working group bits.
                        bool expected = false;
                        // The mask repeats the cut to 16 bits that WriteFlags made when it stored
                        // the word.
                        if (code == MainCodeOfBit[bit])
                            expected = present && Set(words[frame] & (layout == SixteenBit ? 0xFFFFu : ~0u), bit);
                        else if (layout == CorrectedOfVersion)
                            expected = Set(additional[frame], bit);
                        else if (layout == CorrectedOfVersionZero)
                            expected = Set(handAdditional[frame], bit);
                        else if (layout == MainOnly)
                            expected =
                                (bit <= 6 && Set(main[frame], 15)) || (bit >= 7 && bit <= 10 && Set(main[frame], 22));
                        ASSERT_EQ(mask[frame], expected) << "code " << code << ", bit " << bit << ", frame " << frame;
                    }
                }
            }
        }
}
