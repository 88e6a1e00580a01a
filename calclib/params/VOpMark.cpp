#include "calclib/params/VOpMark.h"

#include "calclib/params/VDecodedFrame.h"

namespace
{

// One kind flag of an operator mark: its texts, its bit in the stored word and in the frame mark word, and
// the id stored in the database.
struct VOpMarkKind
{
    std::size_t flag;
    const wchar_t* kindText;
    const wchar_t* shortText;
    unsigned fileBit;
    unsigned frameBit;
    int typeId;
};

// The kind flags in their order of precedence: texts are joined and the type id is taken in this order,
// so the kilometre post (flag 6) comes before the picket (flag 5).
constexpr VOpMarkKind OP_MARK_KINDS[] = {
    // {flag, kind text, short text, file bit, frame bit, type id}
    {1, L"мост,", L"м", 2, 2, 1},
    {2, L"радар,", L"р", 3, 3, 2},
    {3, L"разд. пункт,", L"в", 4, 4, 3},
    {4, L"стрелка,", L"с", 5, 5, 4},
    {6, L"км столб,", L"к", 6, 6, 5},
    {5, L"пикет,", L"п", 7, 7, 6},
    {7, L"остряк левый,", L"о лв.", 8, 0, 7},
    {8, L"остряк правый,", L"о пр.", 9, 1, 8},
    {9, L"крестовина левая (ппр),", L"х лв.", 10, 8, 9},
    {10, L"крестовина правая (ппр),", L"х пр.", 11, 9, 10},
    {11, L"остряк левый (ппр),", L"оп лв.", 12, 11, 12},
    {12, L"остряк правый (ппр),", L"оп пр.", 13, 10, 13},
    {13, L"накладка левая (ппр),", L"н лв.", 14, 15, 14},
    {14, L"накладка правая (ппр),", L"н пр.", 15, 12, 15},
};
static_assert(std::size(OP_MARK_KINDS) == OP_MARK_FLAG_COUNT - 1);

// Flag 0, the plain mark, lives only in the stored word.
constexpr std::size_t PLAIN_MARK_FLAG = 0;
constexpr unsigned PLAIN_MARK_FILE_BIT = 0;

// The type id of a mark that names no kind.
constexpr int NO_KIND_TYPE_ID = 11;

constexpr bool BitSet(std::uint32_t word, unsigned bit)
{
    return ((word >> bit) & 1u) != 0;
}

constexpr std::uint16_t Bit(unsigned bit)
{
    return static_cast<std::uint16_t>(1u << bit);
}

} // namespace

std::uint16_t VOpMark::PackFlags(const VOpMarkFlags& flags)
{
    std::uint16_t word = flags[PLAIN_MARK_FLAG] ? Bit(PLAIN_MARK_FILE_BIT) : 0;
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
    {
        if (flags[kind.flag])
            word |= Bit(kind.fileBit);
    }
    return word;
}

void VOpMark::UnpackFlags(VOpMarkFlags& flags, std::uint32_t word)
{
    flags[PLAIN_MARK_FLAG] = BitSet(word, PLAIN_MARK_FILE_BIT);
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
        flags[kind.flag] = BitSet(word, kind.fileBit);
}

std::uint16_t VOpMark::PackFlagsAlt(const VOpMarkFlags& flags)
{
    std::uint16_t word = 0;
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
    {
        if (flags[kind.flag])
            word |= Bit(kind.frameBit);
    }
    return word;
}

void VOpMark::UnpackFlagsAlt(VOpMarkFlags& flags, std::uint16_t word)
{
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
        flags[kind.flag] = BitSet(word, kind.frameBit);
}

bool VOpMark::HasAnyFlag(const VOpMarkFlags& flags)
{
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
    {
        if (flags[kind.flag])
            return true;
    }
    return false;
}

void VOpMark::ClearFlagsAlt(VOpMarkFlags& flags)
{
    flags.fill(false);
}

void VOpMark::Reset(VFrameOpMark& part)
{
    ClearFlagsAlt(part.flags);
    part.value = 0;
}

std::wstring VOpMark::GetKindText() const
{
    std::wstring text;
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
    {
        if (flags[kind.flag])
            text += kind.kindText;
    }
    // Every kind text ends with a comma; the last one goes.
    if (!text.empty())
        text.pop_back();
    return text;
}

int VOpMark::GetTypeId() const
{
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
    {
        if (flags[kind.flag])
            return kind.typeId;
    }
    return NO_KIND_TYPE_ID;
}

bool VOpMark::FromFrameWord(std::uint16_t word, std::uint64_t frameIndex)
{
    index = frameIndex;
    ClearFlagsAlt(flags);
    UnpackFlagsAlt(flags, word);
    return HasAnyFlag(flags);
}

std::uint16_t VOpMark::GetFrameWord() const
{
    return PackFlagsAlt(flags);
}

std::wstring OpMarkSideText(const VOpMark& mark)
{
    std::wstring text;
    for (const VOpMarkKind& kind : OP_MARK_KINDS)
    {
        if (mark.flags[kind.flag])
            text += kind.shortText;
    }
    return text;
}
