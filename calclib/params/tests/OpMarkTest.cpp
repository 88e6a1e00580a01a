/*
 * Checks how the flags of an operator mark turn into texts, a type id and two different bit words,
 * and back again. The stored word of the file and the 16-bit word of a frame give the same flag
 * different bit positions, so each has its own packing and unpacking. A table with one row per
 * kind flag drives the conversions one flag at a time; the later tests combine flags and cover
 * flag 0, which exists in the stored word only.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calclib/params/VDecodedFrame.h"
#include "calclib/params/VOpMark.h"

namespace
{

VOpMark MarkWith(std::initializer_list<std::size_t> setFlags)
{
    VOpMark mark;
    for (std::size_t flag : setFlags)
        mark.flags[flag] = true;
    return mark;
}

struct KindCase
{
    std::size_t flag;
    std::wstring kindText;
    std::wstring shortText;
    // Both bit fields are positions, not masks. Flag 7, for example, is bit 8 of the stored word
    // but bit 0 of the frame word.
    unsigned fileBit;
    unsigned frameBit;
    int typeId;
};

// The kind flags one at a time, as railway staff and the stored files know them.
const std::vector<KindCase> KIND_CASES = {
    {1, L"мост", L"м", 2, 2, 1},
    {2, L"радар", L"р", 3, 3, 2},
    {3, L"разд. пункт", L"в", 4, 4, 3},
    {4, L"стрелка", L"с", 5, 5, 4},
    {5, L"пикет", L"п", 7, 7, 6},
    {6, L"км столб", L"к", 6, 6, 5},
    {7, L"остряк левый", L"о лв.", 8, 0, 7},
    {8, L"остряк правый", L"о пр.", 9, 1, 8},
    {9, L"крестовина левая (ппр)", L"х лв.", 10, 8, 9},
    {10, L"крестовина правая (ппр)", L"х пр.", 11, 9, 10},
    {11, L"остряк левый (ппр)", L"оп лв.", 12, 11, 12},
    {12, L"остряк правый (ппр)", L"оп пр.", 13, 10, 13},
    {13, L"накладка левая (ппр)", L"н лв.", 14, 15, 14},
    {14, L"накладка правая (ппр)", L"н пр.", 15, 12, 15},
};

} // namespace

TEST(OpMark, EachKindFlagHasItsTextsIdAndBits)
{
    for (const KindCase& c : KIND_CASES)
    {
        SCOPED_TRACE(c.flag);
        const VOpMark mark = MarkWith({c.flag});
        EXPECT_EQ(mark.GetKindText(), c.kindText);
        EXPECT_EQ(OpMarkSideText(mark), c.shortText);
        EXPECT_EQ(mark.GetTypeId(), c.typeId);
        EXPECT_EQ(VOpMark::PackFlags(mark.flags), 1u << c.fileBit);
        EXPECT_EQ(mark.GetFrameWord(), 1u << c.frameBit);
        EXPECT_TRUE(VOpMark::HasAnyFlag(mark.flags));

        VOpMarkFlags fromFile{};
        VOpMark::UnpackFlags(fromFile, 1u << c.fileBit);
        EXPECT_EQ(fromFile, mark.flags);
        VOpMark fromFrame;
        // The return value tells whether the word held a mark at all, so it is true for each
        // single bit in the table.
        EXPECT_TRUE(fromFrame.FromFrameWord(static_cast<std::uint16_t>(1u << c.frameBit), 9));
        EXPECT_EQ(fromFrame.flags, mark.flags);
    }
}

TEST(OpMark, PlainMarkLivesOnlyInTheStoredWord)
{
    // Flag 0 has bit 0 in the stored word and no bit in the frame word. HasAnyFlag ignores it, and
    // its type id 11 is also what a mark without flags gives.
    const VOpMark plain = MarkWith({0});
    EXPECT_EQ(VOpMark::PackFlags(plain.flags), 1u);
    EXPECT_EQ(plain.GetFrameWord(), 0u);
    EXPECT_FALSE(VOpMark::HasAnyFlag(plain.flags));
    EXPECT_EQ(plain.GetKindText(), L"");
    EXPECT_EQ(OpMarkSideText(plain), L"");
    EXPECT_EQ(plain.GetTypeId(), 11);

    // Unpacking a frame word leaves flag 0 as it was.
    VOpMarkFlags flags = plain.flags;
    // 0x0004 is bit 2 of the frame word, which stands for flag 1.
    VOpMark::UnpackFlagsAlt(flags, 0x0004);
    EXPECT_TRUE(flags[0]);
    EXPECT_TRUE(flags[1]);
}

TEST(OpMark, WordsRoundTripAndIgnoreBitsWithoutAFlag)
{
    VOpMarkFlags all{};
    all.fill(true);
    // All fifteen flags fill the stored word except bit 1, which no flag uses.
    EXPECT_EQ(VOpMark::PackFlags(all), 0xFFFDu);
    // Bits 13 and 14 of the frame word belong to no flag, which leaves 0x9FFF.
    EXPECT_EQ(VOpMark::PackFlagsAlt(all), 0x9FFFu);

    VOpMarkFlags flags{};
    VOpMark::UnpackFlags(flags, 0xFFFF0002u); // bit 1 and the upper half carry nothing
    EXPECT_EQ(flags, VOpMarkFlags{});
    VOpMark::UnpackFlags(flags, 0xFFFDu);
    EXPECT_EQ(flags, all);

    const VOpMark some = MarkWith({0, 3, 5, 9, 14});
    // The array still has all its flags set from the step above, so unpacking must also clear
    // those whose bit is 0.
    VOpMark::UnpackFlags(flags, VOpMark::PackFlags(some.flags));
    EXPECT_EQ(flags, some.flags);
    VOpMark back;
    back.FromFrameWord(some.GetFrameWord(), 0);
    // The way through the frame word loses flag 0, while the stored word above kept it.
    EXPECT_EQ(back.flags, MarkWith({3, 5, 9, 14}).flags);
}

TEST(OpMark, TextsJoinInOrderOfPrecedence)
{
    EXPECT_EQ(MarkWith({1, 4}).GetKindText(), L"мост,стрелка");
    // Short texts are joined without a separator, the long ones with a comma.
    EXPECT_EQ(OpMarkSideText(MarkWith({1, 7})), L"мо лв.");
    const VOpMark postAndPicket = MarkWith({5, 6});
    // The order is not that of the flag numbers: flag 6, the kilometre post, comes before flag 5,
    // the picket. The type id follows the same precedence and gives 5, the id of the post.
    EXPECT_EQ(postAndPicket.GetKindText(), L"км столб,пикет");
    EXPECT_EQ(OpMarkSideText(postAndPicket), L"кп");
    EXPECT_EQ(postAndPicket.GetTypeId(), 5);
    EXPECT_EQ(MarkWith({14, 2}).GetTypeId(), 2);
    EXPECT_EQ(VOpMark().GetKindText(), L"");
    EXPECT_EQ(VOpMark().GetTypeId(), 11);
}

TEST(OpMark, FrameWordOfTheTwoMarkBytes)
{
    // Byte 60 0x21: flags 7 and 4; byte 127 0x80: flag 13.
    const std::uint8_t byte60 = 0x21;
    const std::uint8_t byte127 = 0x80;
    // Both starting flags must be gone afterwards: FromFrameWord replaces the whole set, flag 0
    // included, whereas UnpackFlagsAlt leaves flag 0 alone.
    VOpMark mark = MarkWith({0, 2});
    // Byte 127 is the high half: 0x80 * 256 + 0x21 = 0x8021, so bits 0, 5 and 15 are set.
    EXPECT_TRUE(mark.FromFrameWord(static_cast<std::uint16_t>(byte127 * 256 + byte60), 4711));
    EXPECT_EQ(mark.index, 4711u);
    EXPECT_EQ(mark.flags, MarkWith({4, 7, 13}).flags);
    EXPECT_EQ(mark.GetFrameWord(), 0x8021u);

    // The magnetic-gap bits of byte 127 (0x60) name no operator mark: the frame has none to keep.
    EXPECT_FALSE(mark.FromFrameWord(0x6000, 12));
    EXPECT_EQ(mark.flags, VOpMarkFlags{});
}

TEST(OpMark, ResetClearsTheFramePart)
{
    VDecodedFrame frame;
    EXPECT_EQ(frame.opMark.flags, VOpMarkFlags{});
    EXPECT_EQ(frame.opMark.value, 0u);

    // Flag 0 is included because HasAnyFlag would not notice it left behind; the comparison with
    // an empty set does.
    frame.opMark.flags = MarkWith({0, 6, 13}).flags;
    frame.opMark.value = 77;
    VOpMark::Reset(frame.opMark);
    EXPECT_EQ(frame.opMark.flags, VOpMarkFlags{});
    EXPECT_EQ(frame.opMark.value, 0u);
}
