/*
 * Lays out one overstep as a fixed-size record by storing each value at its own byte offset. The
 * offsets are the file format, so moving one makes existing records unreadable. Helpers cut texts
 * and speed sets to their fields, and bytes that no store touches stay zero.
 */
#include "kesp/chain/VOverstepOnDisk.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "baselib/strlib/Strings.h"
#include "baselib/types/VSpeeds.h"
#include "c4flib/LittleEndian.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VOverstepAnalysis.h"

namespace
{
// The text as UTF-16 code units in a field of the given byte size, cut to the field.
void StoreText(std::uint8_t* field, std::size_t size, const std::wstring& text)
{
    // Two bytes go to each unit, so a 512-byte field takes 256 units and a 64-byte field 32; the
    // rest of a longer text is dropped.
    const std::u16string units = WStringToUtf16(text);
    const std::size_t n = std::min(units.size(), size / 2);
    for (std::size_t i = 0; i < n; ++i)
        le::Store<std::uint16_t>(field + 2 * i, static_cast<std::uint16_t>(units[i]));
}

// The packed form of a speed set in a 48-byte field.
void StoreSpeeds(std::uint8_t* field, const VSpeeds& speeds)
{
    std::array<std::uint16_t, VSpeeds::PackedWords> words{};
    // Only the words that Pack reports are stored, and never more than the 24 that fit in 48
    // bytes, so the next field is not overwritten.
    const std::size_t n = speeds.Pack(std::span<std::uint16_t>(words.data(), words.size()));
    for (std::size_t i = 0; i < n && 2 * i < 48; ++i)
        le::Store<std::uint16_t>(field + 2 * i, words[i]);
}

std::wstring TabJoined(const std::vector<std::wstring>& parts)
{
    // Tabs stand only between parts: two parts give one tab, and an empty list gives an empty
    // text.
    std::wstring text;
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            text += L'\t';
        text += parts[i];
    }
    return text;
}

std::int16_t KnownInstruction(std::int32_t instruction)
{
    // The range is checked before the value is narrowed to 16 bits, so a large number cannot wrap
    // round into a known instruction. Anything outside the range is stored as 0.
    return instruction >= INSTRUCTION_CP515 && instruction <= INSTRUCTION_CP617 ? static_cast<std::int16_t>(instruction)
                                                                                : 0;
}
} // namespace

VOverstepOnDisk VOverstepOnDisk::From(const VOverstepAnalysis& o)
{
    VOverstepOnDisk record;
    std::uint8_t* r = record.bytes.data();
    le::Store<double>(r + 0, o.GetCoord());
    le::Store<double>(r + 8, o.GetStart());
    le::Store<double>(r + 16, o.GetEnd());
    le::Store<std::int64_t>(r + 24, o.GetWayCoord().km);
    le::Store<double>(r + 32, o.GetWayCoord().m);
    le::Store<double>(r + 40, o.GetValue());
    le::Store<double>(r + 48, o.GetLength());
    le::Store<std::int64_t>(r + 56, static_cast<std::int64_t>(o.GetDegree()));
    // Each field starts where the one before it ends: 64 + 512 = 576, 576 + 512 = 1088, 1088 + 64
    // = 1152.
    StoreText(r + 64, 512, o.GetDescription());
    StoreText(r + 576, 512, o.GetCommentTabText());
    StoreText(r + 1088, 64, o.GetTypeText());
    StoreSpeeds(r + 1152, o.GetSpeeds());
    // Only the outcome of the comparison is kept here; the temporary speeds themselves are stored
    // at 1816.
    le::Store<std::int64_t>(r + 1200, VSpeeds::AnyLower(o.GetTempSpeeds(), o.GetSpeeds()) ? 1 : 0);
    le::Store<std::int64_t>(r + 1208, o.GetAmount());
    le::Store<std::int64_t>(r + 1216, o.GetPenalty());
    le::Store<std::int64_t>(r + 1224, o.IsCloseToUpper() ? 1 : 0);
    r[1232] = o.IsExcluded() ? 1 : 0;
    // Fills bytes 1233 and 1234, an odd offset, so the next flag sits at 1235. Fields are not
    // aligned, and the record cannot be read by laying an ordinary struct over it.
    le::Store<std::int16_t>(r + 1233, KnownInstruction(o.GetInstruction()));
    r[1235] = o.IsEdited() ? 1 : 0;
    r[1236] = static_cast<std::uint8_t>(o.GetGroup());
    // For an overstep that is not excluded, bytes 1248 to 1759 stay zero.
    if (o.IsExcluded())
        StoreText(r + 1248, 512, o.GetExclusionReason());
    le::Store<std::int64_t>(r + 1760, VERSION);
    // Two 48-byte speed sets in a row: 1768 + 48 = 1816, and 1816 + 48 = 1864, where the kind
    // begins.
    StoreSpeeds(r + 1768, o.GetRestrictionSpeeds());
    StoreSpeeds(r + 1816, o.GetTempSpeeds());
    le::Store<std::uint32_t>(r + 1864, o.GetKind());
    le::Store<std::uint32_t>(r + 1868, o.GetStartDpp());
    le::Store<std::uint32_t>(r + 1872, o.GetDpp());
    le::Store<std::uint32_t>(r + 1876, o.GetEndDpp());
    le::Store<double>(r + 1880, o.GetNorma());
    r[1888] = o.IsCloseToUnsafe() ? 1 : 0;
    r[1889] = o.IsOnSwitch() ? 1 : 0;
    // Radius and level are narrowed to 4-byte floats, unlike the other measures, which keep 8
    // bytes. Bytes 1890 to 1895 before them stay zero.
    le::Store<float>(r + 1896, static_cast<float>(o.GetBpdRadius()));
    le::Store<float>(r + 1900, static_cast<float>(o.GetBpdLevel()));
    StoreText(r + 1904, 64, TabJoined(o.GetPrefixes()));
    le::Store<std::int32_t>(r + 1968, o.GetSide());
    // The last field ends at byte 1980, and the remaining 68 bytes stay zero.
    le::Store<double>(r + 1972, o.GetTime());
    return record;
}
