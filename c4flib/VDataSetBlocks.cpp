/*
 * Converts between the flag words of a ride file, one word per frame, and the corrupt masks, one
 * per parameter code. The two bit tables link the sides: an entry's position is the mask's index,
 * and its bit is the place in the word. Load merges measured and corrected words into the masks,
 * and Save composes corrected words from them again. GetParameterById hands out the masks
 * themselves, so edits by their holders reach the next Save. Load, Create and CopyRange each begin
 * with Reset and, when they succeed, leave the object loaded.
 */
#include "c4flib/VDataSetBlocks.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <tuple>

#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/paramdesc/parameters.h"

namespace
{
// One row of a bit table. Row i belongs to mask i, so rows and masks must stay in the same order,
// and because unused bits have no row, the row number and the bit differ: bit 10 of the main word
// is row 9.
struct VFlagBit
{
    int bit;
    std::int32_t code;
};

// The main word: bits 9 and 26 to 29 unused; 15 and 22 are groups of the old layout (below).
constexpr std::array<VFlagBit, VDataSetBlocks::MainMaskCount> MainBits = {{
    {0, PRM_ABS_COORD},
    {1, PRM_WIDTH},
    {2, PRM_LEVEL},
    {3, PRM_DIST_SHORT},
    {4, PRM_DIST_LONG},
    {5, PRM_GRADIENT},
    {6, PRM_PIT_LEFT},
    {7, PRM_PIT_RIGHT},
    {8, PRM_WIDTH_BACK},
    {10, PRM_RICH_LEFT},
    {11, PRM_RICH_RIGHT},
    {12, PRM_CURV},
    {13, PRM_KURS},
    {14, PRM_WIDTH_FRONT},
    {16, PRM_UNI_WEAR_SENSOR},
    {17, PRM_WEAR_LEFT},
    {18, PRM_WEAR_RIGHT},
    {19, PRM_PPR_ZAZOR_LEFT},
    {20, PRM_ZAZOR_LEFT},
    {21, PRM_ZAZOR_RIGHT},
    {23, PRM_PPR_ZAZOR_RIGHT},
    {24, PRM_RA_ZAZOR_LEFT},
    {25, PRM_RA_ZAZOR_RIGHT},
    {30, PRM_MAG_ZAZOR_LEFT},
    {31, PRM_MAG_ZAZOR_RIGHT},
}};

// The additional word: bits 13 and 14 unused.
constexpr std::array<VFlagBit, VDataSetBlocks::AdditionalMaskCount> AdditionalBits = {{
    {0, PRM_PPR_WIDTH},
    {1, PRM_PPR_NAK_LEFT},
    {2, PRM_PPR_NAK_RIGHT},
    {3, PRM_PPR_POD_LEFT},
    {4, PRM_PPR_POD_RIGHT},
    {5, PRM_PPR_IZN_LEFT},
    {6, PRM_PPR_IZN_RIGHT},
    {7, PRM_PPR_IZN_INT_LEFT},
    {8, PRM_PPR_IZN_INT_RIGHT},
    {9, PRM_PPR_IZN_EXT_LEFT},
    {10, PRM_PPR_IZN_EXT_RIGHT},
    {11, PRM_PPR_IZN_VERT_LEFT},
    {12, PRM_PPR_IZN_VERT_RIGHT},
    {15, PRM_STEP_VERTICAL_LEFT},
    {16, PRM_STEP_VERTICAL_RIGHT},
    {17, PRM_STEP_HORIZONTAL_LEFT},
    {18, PRM_STEP_HORIZONTAL_RIGHT},
    {19, PRM_NER_SHORT_LEFT},
    {20, PRM_NER_SHORT_RIGHT},
    {21, PRM_NER_MID_LEFT},
    {22, PRM_NER_MID_RIGHT},
    {23, PRM_NER_LONG_LEFT},
    {24, PRM_NER_LONG_RIGHT},
    {25, PRM_BALLAST_ARM_LEFT},
    {26, PRM_BALLAST_ARM_RIGHT},
    {27, PRM_SLEEPER_BOX_DEPTH_LEFT},
    {28, PRM_SLEEPER_BOX_DEPTH_RIGHT},
    {29, PRM_EQUIVALENT_CONICITY},
    {30, PRM_RAIL_LEN_LEFT},
    {31, PRM_RAIL_LEN_RIGHT},
}};

// Old layout: main-word bits that stand for groups of additional-word parameters.
constexpr int OldProfileGroupBit = 15;
// Each code here, and in the group below, must also have a row in AdditionalBits, because Load
// uses the index found there without testing it for -1.
constexpr std::array<std::int32_t, 7> OldProfileGroup = {PRM_PPR_WIDTH,    PRM_PPR_NAK_LEFT,  PRM_PPR_NAK_RIGHT,
                                                         PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_PPR_IZN_LEFT,
                                                         PRM_PPR_IZN_RIGHT};
constexpr int OldFaceWearGroupBit = 22;
constexpr std::array<std::int32_t, 4> OldFaceWearGroup = {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT,
                                                          PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT};

// Bits 0 to 16 of the main word come from a corrected block only when it has a record version.
constexpr int LastLowBit = 16;
// Read from the file, never written back.
constexpr int PprGapLeftBit = 19;
constexpr int PprGapRightBit = 23;

constexpr std::uint32_t FlagRecordSize = 4;
constexpr std::uint32_t OldFlagRecordSize = 2;
// Not 0, because Load takes bits 0 to 16 from a corrected block only when its record version is
// set. Save writes this version, so corrections to the low bits are read back too.
constexpr std::uint32_t FlagRecordVersion = 1;

std::int32_t MainType()
{
    return GetParameterDataType(PRM_CORRUPT_BLOCK);
}
std::int32_t HandMainType()
{
    return GetParameterDataType(PRM_HAND_CORRUPT_BLOCK);
}
std::int32_t AdditionalType()
{
    return GetParameterDataType(PRM_CORRUPT_EXT_BLOCK);
}
std::int32_t HandAdditionalType()
{
    return GetParameterDataType(PRM_HAND_CORRUPT_EXT_BLOCK);
}

// A linear search that gives the mask index of a code, or -1 when the table has no row for it. It
// is meant for single lookups; the pass over the frames goes from bit to mask through
// MaskIndexOfBit instead.
template <std::size_t N> int FindIndex(const std::array<VFlagBit, N>& table, std::int32_t code)
{
    for (std::size_t i = 0; i < N; ++i)
        if (table[i].code == code)
            return static_cast<int>(i);
    return -1;
}

// Records of a flag block that its data really holds.
std::uint64_t HeldRecords(const VDataBlock& block)
{
    if (!block.IsLoaded() || block.GetRecordSize() == 0)
        return 0;
    // The division rounds down, so a partly held last record does not count. A block that claims
    // 100 records of 4 bytes but holds 202 bytes gives min(100, 50) = 50.
    return std::min(block.GetRecordCount(), block.GetDataLength() / block.GetRecordSize());
}

// The words of a flag block, the records it holds taken once for a pass over every frame.
class VFlagWords
{
public:
    // Keeps the pointer only, so the block must outlive this object, and its records must not
    // change in number meanwhile because held is not taken again. A null block is allowed: held is
    // then 0 and every word reads as 0.
    explicit VFlagWords(const VDataBlock* block) : block(block), held(block ? HeldRecords(*block) : 0) {}
    // Word i; 0 past the records.
    std::uint32_t operator[](std::uint64_t i) const
    {
        if (i >= held)
            return 0;
        const std::uint8_t* at = block->GetData() + i * block->GetRecordSize();
        // Two-byte records are widened, with their upper 16 bits clear. Any other record size is
        // read as four bytes, so callers have to check the size first.
        return block->GetRecordSize() == OldFlagRecordSize ? le::U16(at) : le::U32(at);
    }

private:
    const VDataBlock* block;
    std::uint64_t held;
};

// Word i of a flag block; 0 past its records.
std::uint32_t Word(const VDataBlock& block, std::uint64_t i)
{
    return VFlagWords(&block)[i];
}

// The mask index of every bit of a flag word; -1 for a bit that has none.
template <std::size_t N> constexpr std::array<int, 32> MaskIndexOfBit(const std::array<VFlagBit, N>& table)
{
    std::array<int, 32> index{};
    // Filled with -1 because 0 is a real mask index: without it, an unused bit would mark the
    // first mask.
    index.fill(-1);
    for (std::size_t i = 0; i < N; ++i)
        index[static_cast<std::size_t>(table[i].bit)] = static_cast<int>(i);
    return index;
}
constexpr std::array<int, 32> MainMaskOfBit = MaskIndexOfBit(MainBits);
constexpr std::array<int, 32> AdditionalMaskOfBit = MaskIndexOfBit(AdditionalBits);

// Marks the frame in the mask of every set bit of the word that has one: a frame whose word is clear, as most
// are, costs no look at the masks.
template <std::size_t N>
void MarkBits(std::array<VCorruptMaskPtr, N>& masks, const std::array<int, 32>& maskOfBit, std::uint32_t word,
              std::uint64_t frame)
{
    // word & (word - 1) clears the lowest set bit, so the loop runs once per set bit. For 0x0A it
    // handles bit 1, goes on with 0x0A & 0x09 = 0x08, handles bit 3 and ends at 0.
    for (; word != 0; word &= word - 1)
    {
        const int m = maskOfBit[static_cast<std::size_t>(std::countr_zero(word))];
        // Bits without a row are passed over, among them the group bits 15 and 22, which Load
        // expands itself. The mask must already be longer than frame, which Load ensures with
        // ResizeMasks.
        if (m >= 0)
            masks[static_cast<std::size_t>(m)]->set(static_cast<std::size_t>(frame));
    }
}

bool CreateFlagBlock(VDataBlock& block, std::int32_t dataType, std::uint64_t count, std::uint32_t version)
{
    return block.Create(dataType, VElementType::UnsignedLong, count * FlagRecordSize, count, FlagRecordSize, version,
                        VBlockLayout::Records, VBlockCompression::Plain);
}

// A frame past the end of the mask counts as not corrupt. The masks are shared with callers that
// can resize them, so their length need not match the number of records being written.
bool Test(const VCorruptMask& mask, std::uint64_t i)
{
    return i < mask.size() && mask.test(static_cast<std::size_t>(i));
}
} // namespace

VDataSetBlocks::VDataSetBlocks()
{
    // The masks are made once here and never replaced, only changed in place. A pointer got from
    // GetParameterById therefore stays valid and follows later loads.
    for (auto& mask : mainMasks)
        mask = std::make_shared<VCorruptMask>();
    for (auto& mask : additionalMasks)
        mask = std::make_shared<VCorruptMask>();
    statusText = GetBlockStatusText(VBlockStatus::NotLoaded);
}

// The two PPR gap masks outlive a Reset with their length and bits. CopyRange leaves them out as
// well, so after it they hold what they held before; Load and Create clear them through
// ResizeMasks.
bool VDataSetBlocks::IsKeptByReset(std::int32_t code) const
{
    return code == PRM_PPR_ZAZOR_LEFT || code == PRM_PPR_ZAZOR_RIGHT;
}

void VDataSetBlocks::Reset()
{
    mainBlock.Clear();
    additionalBlock.Clear();
    for (std::size_t i = 0; i < MainMaskCount; ++i)
        if (!IsKeptByReset(MainBits[i].code))
            mainMasks[i]->clear();
    for (auto& mask : additionalMasks)
        mask->clear();
    loaded = false;
    statusText = GetBlockStatusText(VBlockStatus::NotLoaded);
    frameCount = 0;
}

void VDataSetBlocks::ResizeMasks(std::uint64_t count)
{
    for (auto& mask : mainMasks)
    {
        // Cleared before the resize because growing or shrinking a filled mask would keep the old
        // bits of the frames that remain.
        mask->clear();
        mask->resize(static_cast<std::size_t>(count));
    }
    for (auto& mask : additionalMasks)
    {
        mask->clear();
        mask->resize(static_cast<std::size_t>(count));
    }
}

bool VDataSetBlocks::Load(VBaseDataFile& file)
{
    if (loaded)
        return true;
    Reset();
    if (!mainBlock.LoadByType(file, MainType(), VPayloadUse::Copy))
    {
        // Only the measured main block is required. Its own status text is passed on, so the
        // caller learns why the ride has no marks.
        statusText = mainBlock.GetStatusText();
        return false;
    }
    // The other blocks may be absent; one that is there but does not read is lost, and the marks are not made
    // without it.
    VDataBlock handMain;
    VDataBlock handAdditional;
    // A failed load alone does not tell an absent block from a damaged one, so FindBlock decides:
    // below 0 the type is not in the file and the load goes on. The corrected blocks are local and
    // only read until Load returns, while the additional block is a member and is kept.
    for (auto [block, type, use] : {std::tuple{&additionalBlock, AdditionalType(), VPayloadUse::Copy},
                                    std::tuple{&handMain, HandMainType(), VPayloadUse::InPlace},
                                    std::tuple{&handAdditional, HandAdditionalType(), VPayloadUse::InPlace}})
        if (!block->LoadByType(file, type, use) && file.FindBlock(static_cast<std::uint32_t>(type), 0) >= 0)
        {
            // Copied before Reset, which clears additionalBlock, possibly the very block that
            // failed, and also sets statusText itself.
            const std::wstring lost = block->GetStatusText();
            Reset();
            statusText = lost;
            return false;
        }

    // A corrected main block without a record version supplies only bits 17 to 31, and the low
    // bits then come from the measured block. With a version it supplies the whole word; without a
    // corrected block the measured one does.
    const VDataBlock& lowSource = handMain.IsLoaded() && handMain.GetRecordVersion() != 0 ? handMain : mainBlock;
    const VDataBlock& highSource = handMain.IsLoaded() ? handMain : mainBlock;
    const VDataBlock* additionalSource = handAdditional.IsLoaded()    ? &handAdditional
                                         : additionalBlock.IsLoaded() ? &additionalBlock
                                                                      : nullptr;

    const std::uint32_t recordSize = static_cast<std::uint32_t>(lowSource.GetRecordSize());
    const bool wordsAgree = highSource.GetRecordSize() == recordSize &&
                            (!additionalSource || additionalSource->GetRecordSize() == FlagRecordSize);
    // A header that claims more records than its data holds is damaged: its count must not size the masks.
    const auto holdsItsRecords = [](const VDataBlock* block)
    { return !block || HeldRecords(*block) == block->GetRecordCount(); };
    // When the low source has two-byte records, the sizes of the others do not matter, since the
    // loop below then reads nothing but the low words. With four-byte records all sources must
    // have four, or words would be read at the wrong width.
    if ((recordSize != FlagRecordSize && recordSize != OldFlagRecordSize) ||
        (recordSize == FlagRecordSize && !wordsAgree) || !holdsItsRecords(&lowSource) ||
        !holdsItsRecords(&highSource) || !holdsItsRecords(additionalSource))
    {
        statusText = GetBlockStatusText(VBlockStatus::BadBlock);
        return false;
    }

    frameCount = lowSource.GetRecordCount();
    // Must come before the loop, because marking a frame does not lengthen a mask.
    ResizeMasks(frameCount);
    const auto setAdditional = [this](std::uint64_t frame, std::int32_t code) {
        additionalMasks[static_cast<std::size_t>(FindIndex(AdditionalBits, code))]->set(
            static_cast<std::size_t>(frame));
    };

    // Bits 0 to 16 of the main word from the low source, the rest from the high one; the old layout has bits
    // 0 to 14 only.
    constexpr std::uint32_t lowBits = (1u << (LastLowBit + 1)) - 1;
    constexpr std::uint32_t oldLayoutBits = (1u << 15) - 1;
    const VFlagWords low(&lowSource);
    const VFlagWords high(&highSource);
    const VFlagWords additional(additionalSource);
    for (std::uint64_t frame = 0; frame < frameCount; ++frame)
    {
        if (recordSize == OldFlagRecordSize)
        {
            MarkBits(mainMasks, MainMaskOfBit, low[frame] & oldLayoutBits, frame);
            continue;
        }
        const std::uint32_t highWord = high[frame];
        // With lowBits = 0x1FFFF, a low word 0x00010003 and a high word 0x00020001 give 0x00010003
        // | 0x00020000 = 0x00030003: bit 0 of the high word is dropped and its bit 17 is kept.
        MarkBits(mainMasks, MainMaskOfBit, (low[frame] & lowBits) | (highWord & ~lowBits), frame);
        if (additionalSource)
        {
            MarkBits(additionalMasks, AdditionalMaskOfBit, additional[frame], frame);
            continue;
        }
        // Reached only without an additional block. The groups are taken from the high word
        // although bit 15 lies in the low range, so a corrected block decides them even when it
        // has no record version.
        if ((highWord >> OldProfileGroupBit) & 1)
            for (std::int32_t code : OldProfileGroup)
                setAdditional(frame, code);
        if ((highWord >> OldFaceWearGroupBit) & 1)
            for (std::int32_t code : OldFaceWearGroup)
                setAdditional(frame, code);
    }
    loaded = true;
    statusText.clear();
    return true;
}

bool VDataSetBlocks::Create(std::uint64_t count)
{
    Reset();
    ResizeMasks(count);
    const bool created = CreateFlagBlock(mainBlock, MainType(), count, FlagRecordVersion) &&
                         CreateFlagBlock(additionalBlock, AdditionalType(), count, FlagRecordVersion);
    frameCount = count;
    loaded = true;
    statusText.clear();
    return created;
}

// Throws std::out_of_range for a reversed range or one that reaches past a loaded source block or
// a copied mask. The old content is gone by then, because Reset runs first. The source must be
// another object, or that Reset would empty it.
bool VDataSetBlocks::CopyRange(const VDataSetBlocks& source, std::uint64_t first, std::uint64_t last)
{
    Reset();
    if (last < first)
        throw std::out_of_range("VDataSetBlocks::CopyRange: last frame before first");
    // Both ends count, so frames 10 to 19 give 10, and a copy holds at least one frame.
    const std::uint64_t count = last - first + 1;
    // Older u16 main words are widened, so every copy holds u32 words.
    const auto copyBlock = [&](const VDataBlock& from, VDataBlock& to, std::int32_t dataType)
    {
        // A block the source does not have is no failure; the copy then goes without it too.
        if (!from.IsLoaded())
            return true;
        if (last >= HeldRecords(from))
            throw std::out_of_range("VDataSetBlocks::CopyRange: frame beyond the flag block");
        // Keeps the version of the source block, not the one used for new blocks.
        if (!CreateFlagBlock(to, dataType, count, from.GetRecordVersion()))
            return false;
        std::uint8_t* target = to.GetWritableData();
        for (std::uint64_t i = 0; i < count; ++i)
            le::Store<std::uint32_t>(target + i * FlagRecordSize, Word(from, first + i));
        return true;
    };
    const bool copied = copyBlock(source.mainBlock, mainBlock, MainType()) &&
                        copyBlock(source.additionalBlock, additionalBlock, AdditionalType());

    // The width mask stands for all of them: ResizeMasks gives every mask the same length, so an
    // empty one means that the source has no marks to copy. Save uses the same test.
    if (!source.GetParameterById(PRM_WIDTH)->empty())
    {
        const auto copyMask = [&](const VCorruptMask& from, VCorruptMask& to)
        {
            if (last >= from.size())
                throw std::out_of_range("VDataSetBlocks::CopyRange: frame beyond the mask");
            to.resize(static_cast<std::size_t>(count));
            for (std::uint64_t i = 0; i < count; ++i)
                to.set(static_cast<std::size_t>(i), from[static_cast<std::size_t>(first + i)]);
        };
        for (std::size_t m = 0; m < MainMaskCount; ++m)
            if (!IsKeptByReset(MainBits[m].code))
                copyMask(*source.mainMasks[m], *mainMasks[m]);
        for (std::size_t m = 0; m < AdditionalMaskCount; ++m)
            copyMask(*source.additionalMasks[m], *additionalMasks[m]);
    }
    frameCount = count;
    loaded = true;
    statusText.clear();
    return copied;
}

bool VDataSetBlocks::Save(VBaseDataFile& file)
{
    bool ok = true;
    // Write stands to the left of && here and below, so that a failed write does not keep the
    // following blocks from being written, while ok still remembers the failure.
    if (mainBlock.OwnsData())
        ok = mainBlock.Write(file) && ok;
    if (additionalBlock.IsLoaded() && additionalBlock.OwnsData())
        ok = additionalBlock.Write(file) && ok;
    if (GetParameterById(PRM_WIDTH)->empty())
        return ok;

    // The corrected blocks get as many records as the measured main block, whatever the length of
    // the masks.
    const std::uint64_t count = mainBlock.GetRecordCount();
    VDataBlock handMain;
    VDataBlock handAdditional;
    if (!CreateFlagBlock(handMain, HandMainType(), count, FlagRecordVersion) ||
        !CreateFlagBlock(handAdditional, HandAdditionalType(), count, FlagRecordVersion))
        return false;
    for (std::uint64_t frame = 0; frame < count; ++frame)
    {
        // The group bits 15 and 22 have no row and stay 0. Nothing is lost by that, since the
        // additional block written alongside names each parameter of the groups by its own bit.
        std::uint32_t mainWord = 0;
        for (std::size_t m = 0; m < MainMaskCount; ++m)
        {
            const int bit = MainBits[m].bit;
            if (bit != PprGapLeftBit && bit != PprGapRightBit && Test(*mainMasks[m], frame))
                mainWord |= 1u << bit;
        }
        std::uint32_t additionalWord = 0;
        for (std::size_t m = 0; m < AdditionalMaskCount; ++m)
            if (Test(*additionalMasks[m], frame))
                additionalWord |= 1u << AdditionalBits[m].bit;
        le::Store(handMain.GetWritableData() + frame * FlagRecordSize, mainWord);
        le::Store(handAdditional.GetWritableData() + frame * FlagRecordSize, additionalWord);
    }
    ok = handMain.Write(file) && ok;
    ok = handAdditional.Write(file) && ok;
    return ok;
}

VCorruptMaskPtr VDataSetBlocks::GetParameterById(std::int32_t code) const
{
    if (const int m = FindIndex(MainBits, code); m >= 0)
        return mainMasks[static_cast<std::size_t>(m)];
    if (const int m = FindIndex(AdditionalBits, code); m >= 0)
        return additionalMasks[static_cast<std::size_t>(m)];
    // This mask belongs to the caller alone: marks set in it reach neither a later call nor Save.
    return std::make_shared<VCorruptMask>();
}

std::uint32_t VDataSetBlocks::GetMainBit(std::int32_t code)
{
    // Only the channels that come in swappable pairs or variants have a main bit here.
    const bool swappable = (code >= PRM_WIDTH && code <= PRM_RICH_RIGHT) ||
                           (code >= PRM_ZAZOR_LEFT && code <= PRM_WEAR_RIGHT) || code == PRM_RA_ZAZOR_LEFT ||
                           code == PRM_RA_ZAZOR_RIGHT;
    const int m = FindIndex(MainBits, code);
    return swappable && m >= 0 ? 1u << MainBits[static_cast<std::size_t>(m)].bit : 0;
}

std::uint32_t VDataSetBlocks::GetAdditionalBit(std::int32_t code)
{
    const int m = FindIndex(AdditionalBits, code);
    return m >= 0 ? 1u << AdditionalBits[static_cast<std::size_t>(m)].bit : 0;
}

bool VDataSetBlocks::SwapMasks(std::int32_t a, std::int32_t b, std::uint64_t first, std::uint64_t end)
{
    const VCorruptMaskPtr maskA = GetParameterById(a);
    const VCorruptMaskPtr maskB = GetParameterById(b);
    // Both masks must reach to end, and this is checked before the first change, so a refused swap
    // alters nothing.
    if (first >= end || maskA->empty() || maskB->empty() || maskA->size() < end || maskB->size() < end)
        return false;
    for (std::uint64_t i = first; i < end; ++i)
    {
        const auto at = static_cast<std::size_t>(i);
        // Equal bits are the same after an exchange, so only differing ones are flipped, each on
        // both sides: 1 and 0 become 0 and 1.
        if ((*maskA)[at] != (*maskB)[at])
        {
            maskA->flip(at);
            maskB->flip(at);
        }
    }

    std::uint32_t bitA = GetMainBit(a);
    std::uint32_t bitB = GetMainBit(b);
    VDataBlock* words = &mainBlock;
    // Both bits have to lie in the same word. If either code has no main bit, both are looked up
    // in the additional word, and if that fails too only the masks are exchanged; the result is
    // still true.
    if (bitA == 0 || bitB == 0)
    {
        bitA = GetAdditionalBit(a);
        bitB = GetAdditionalBit(b);
        words = bitA != 0 && bitB != 0 ? &additionalBlock : nullptr;
    }
    if (words && words->IsLoaded() && words->GetRecordSize() == FlagRecordSize && words->OwnsData())
    {
        // The stored words may end before the masks do, so the range is cut to the records held.
        const std::uint64_t stop = std::min(end, HeldRecords(*words));
        for (std::uint64_t i = first; i < stop; ++i)
        {
            std::uint8_t* at = words->GetWritableData() + i * FlagRecordSize;
            const std::uint32_t word = le::U32(at);
            // The same exchange within one word: with bits 0x02 and 0x04, the word 0x03 becomes
            // 0x03 ^ 0x06 = 0x05, and bit 0 is untouched.
            if (((word & bitA) != 0) != ((word & bitB) != 0))
                le::Store(at, word ^ (bitA | bitB));
        }
    }
    return true;
}

void VDataSetBlocks::ShiftMask(VCorruptMask& mask, std::int64_t n)
{
    const std::size_t size = mask.size();
    if (n == 0 || size == 0)
        return;
    // Adding 1 before the negation and again after it keeps the lowest int64 value from
    // overflowing: -3 gives 2 + 1 = 3. The cut to size keeps the loops below inside the mask, so a
    // shift of its length or more marks every frame.
    const std::size_t shift = static_cast<std::size_t>(std::min<std::uint64_t>(
        n > 0 ? static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(-(n + 1)) + 1, size));
    if (n > 0)
    {
        mask <<= shift;
        for (std::size_t i = 0; i < shift; ++i)
            mask.set(i);
    }
    else
    {
        // The frames that come in are the last ones: a mask of 10 frames moved by -3 gets 7, 8 and
        // 9 marked.
        mask >>= shift;
        for (std::size_t i = size - shift; i < size; ++i)
            mask.set(i);
    }
}
