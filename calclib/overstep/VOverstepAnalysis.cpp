/*
 * Keeps oversteps as editable records that can be corrected by hand and stored. A record starts
 * from a detected overstep, another record, a fixed-form byte block or a tag tree, and from then
 * on answers for group, amount and penalty out of its own fields instead of calculating them. The
 * hash ties the versions of one overstep together: it is taken from the description when a record
 * is first built, and the editing setters leave it alone. Both readers therefore fill the
 * descriptive fields before they compute a hash.
 */
#include "calclib/overstep/VOverstepAnalysis.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/params/OverstepTypes.h"

std::wstring CorrectionKindName(std::int32_t kind)
{
    switch (kind)
    {
    case 1:
        return L"Удаление";
    case 2:
        return L"Вставка";
    case 3:
        return L"Изменение параметров отступления";
    case 4:
        return L"Присвоение признака \"стрелка\"";
    case 5:
        return L"Отмена признака \"стрелка\"";
    default:
        return std::wstring();
    }
}

namespace
{
struct VReason
{
    const wchar_t* name;
    const wchar_t* abbreviation;
};

// The position is the code: reason n is entry n - 1, so reordering the rows would change the
// meaning of stored corrections.
constexpr VReason REASONS[] = {{L"Сбой датчика стрелок", L"СДС"},
                               {L"Отсечка записи ширины колеи", L"ОТЗ"},
                               {L"Подъем измерительных роликов", L"ПИР"},
                               {L"Решение руководителя смены", L"РПС"}};
} // namespace

std::wstring CorrectionReasonName(std::int32_t reason)
{
    // The range check guards the index, negative codes included.
    return reason >= 1 && reason <= 4 ? REASONS[reason - 1].name : std::wstring();
}

std::wstring CorrectionReasonText(std::int32_t reason)
{
    if (reason == 0)
        return std::wstring();
    // An unknown code leaves the abbreviation empty but keeps the brackets, whereas reason 2 gives
    // "Отсечка записи ширины колеи [ОТЗ]".
    const std::wstring abbreviation = reason >= 1 && reason <= 4 ? REASONS[reason - 1].abbreviation : L"";
    return CorrectionReasonName(reason) + L" [" + abbreviation + L"]";
}

std::wstring CorrectionPointName(std::int32_t point)
{
    switch (point)
    {
    case 1:
        return L"аппаратный сбой";
    case 2:
        return L"программный сбой";
    case 3:
        return L"внешнее воздействие";
    case 4:
        return L"нарушение технологии";
    default:
        return L"нет корректировки";
    }
}

namespace
{
// The base class is copied in the initializer list, before the constructor body runs, so the null
// check has to happen inside that expression.
const VBasicOverstep& Detected(const VBasicOverstepPtr& overstep)
{
    if (!overstep)
        NULL_POINTER_ERROR;
    return *overstep;
}
} // namespace

VOverstepAnalysis::VOverstepAnalysis(const VBasicOverstepPtr& detected) : VBasicOverstep(Detected(detected))
{
    // Copying into the base drops the detected object's own class and with it the overrides that
    // calculate these three numbers. They are asked of the original while it is at hand and frozen
    // here.
    amount = detected->GetAmount();
    penalty = detected->GetPenalty();
    group = detected->GetGroup();
    instruction = GetInstructionOption();
    if (instruction == INSTRUCTION_CP617)
        penalty = 0;
    // Comes after the fields are set, since virtual calls made during construction already reach
    // this class's getters, which return those fields.
    RecomputeHash();
}

VOverstepAnalysis::~VOverstepAnalysis() = default;

boost::shared_ptr<VOverstepAnalysis> VOverstepAnalysis::CopyFrom(const VOverstepAnalysis& record)
{
    auto copy = boost::shared_ptr<VOverstepAnalysis>(new VOverstepAnalysis(record));
    // The flag tells about changes to one object in memory, so a copy starts without it; the
    // edited mark is carried over.
    copy->changed = false;
    return copy;
}

int VOverstepAnalysis::GetGroup() const
{
    return group;
}

int VOverstepAnalysis::GetAmount() const
{
    return amount;
}

int VOverstepAnalysis::GetPenalty() const
{
    return penalty;
}

void VOverstepAnalysis::RecomputeHash()
{
    hash = GetDescriptionHash();
}

// Sets the three codes and nothing else: the hash, the edited mark and the changed flag are left
// to the caller. Kind 0 makes the record uncorrected again.
void VOverstepAnalysis::SetCorrection(std::int32_t kind, std::int32_t reason, std::int32_t point)
{
    correctionKind = kind;
    correctionReason = reason;
    correctionPoint = point;
}

std::wstring VOverstepAnalysis::GetCorrectionText() const
{
    // The clause name is never empty, so the slashes always separate something. Codes 1, 2 and 3
    // append " [Удаление/Отсечка записи ширины колеи [ОТЗ]/внешнее воздействие]"; an uncorrected
    // record gets " [нет корректировки]".
    std::wstring text = GetDescription() + L" [";
    const std::wstring kindName = CorrectionKindName(correctionKind);
    if (!kindName.empty())
        text += kindName + L"/";
    const std::wstring reasonText = CorrectionReasonText(correctionReason);
    if (!reasonText.empty())
        text += reasonText + L"/";
    return text + CorrectionPointName(correctionPoint) + L"]";
}

bool VOverstepAnalysis::IsDeferredExclusion() const
{
    return GetExclusionReason() == L"DEFERRED_EXCLUSION";
}

bool VOverstepAnalysis::IsDeferredUnexclusion() const
{
    return GetExclusionReason() == L"DEFERRED_UNEXCLUSION";
}

bool VOverstepAnalysis::IntersectsRange(const VRange& range) const
{
    // The ends of an overstep may come in either order, but the range must have begin no greater
    // than end. An overstep from 120 to 100 meets 110 to 130 over 110 to 120; against 120 to 130
    // both limits are 120, and the strict comparison rejects the mere touch.
    const double from = std::max(std::min(start, end), range.begin);
    const double to = std::min(std::max(start, end), range.end);
    return to > from;
}

namespace
{
// Instructions other than the three known ones are kept as "not given".
std::int32_t KnownInstruction(std::int64_t value)
{
    // The comparison is made on the 64-bit value, so a large number cannot wrap into a known
    // instruction when narrowed.
    return value >= INSTRUCTION_CP515 && value <= INSTRUCTION_CP617 ? static_cast<std::int32_t>(value)
                                                                    : INSTRUCTION_UNKNOWN;
}

// A text of UTF-16 units ending with a zero unit within its field of the given byte size.
std::wstring FieldText(const std::uint8_t* field, std::size_t size)
{
    std::u16string units;
    // Stops before a trailing half unit. A text without a zero unit takes the whole field, so 64
    // bytes hold at most 32 units.
    for (std::size_t i = 0; i + 1 < size; i += 2)
    {
        const std::uint16_t unit = le::U16(field + i);
        if (unit == 0)
            break;
        units.push_back(static_cast<char16_t>(unit));
    }
    return Utf16ToWString(units);
}


// A speed of the 64-bit fields: only 0 to 2147483647 is a speed.
void SetWideSpeed(VSpeeds& speeds, VSpeedCategory category, std::int64_t value)
{
    // A value out of range leaves the category as it was, which after InitEmpty means no speed.
    if (value >= 0 && value <= std::numeric_limits<std::int32_t>::max())
        speeds.SetSpeed(category, VSpeed(static_cast<std::int32_t>(value)));
}

// A speed set in its packed form inside a field of the given byte size; a form that does not fit reads as no
// speeds.
VSpeeds PackedSpeeds(const std::uint8_t* field, std::size_t size)
{
    std::array<std::uint16_t, VSpeeds::PackedWords> words{};
    // Limits the read both to the field and to the word buffer: a field of 48 bytes gives at most
    // 24 words.
    const std::size_t n = std::min(words.size(), size / 2);
    for (std::size_t i = 0; i < n; ++i)
        words[i] = le::U16(field + 2 * i);
    VSpeeds speeds;
    try
    {
        speeds.Unpack(std::span<const std::uint16_t>(words.data(), n));
    }
    catch (const std::exception&)
    {
        // Drops anything Unpack may have set before it threw, so a damaged field costs its speeds
        // and not the entire record.
        speeds.Clear();
    }
    return speeds;
}
} // namespace

// Assigning a fresh object also resets the inherited fields, so a record that is filled again
// keeps nothing of its former content.
void VOverstepAnalysis::InitEmpty()
{
    *this = VOverstepAnalysis();
}

// Reads little-endian fields at fixed offsets without checking a length, so the caller must supply
// the full LEGACY_RECORD_SIZE bytes. The fields absent from this form, such as the correction
// codes, keep the empty values set first.
bool VOverstepAnalysis::FromRecord(const std::uint8_t* r)
{
    InitEmpty();
    coord = le::F64(r + 0);
    start = le::F64(r + 8);
    end = le::F64(r + 16);
    wayCoord.km = le::I32(r + 24);
    wayCoord.m = static_cast<float>(le::F64(r + 32));
    value = le::F64(r + 40);
    length = le::F64(r + 48);
    degree = static_cast<std::size_t>(le::Load<std::int64_t>(r + 56));
    comments = SplitAtTabs(FieldText(r + 576, 512));
    const std::wstring typeName = FieldText(r + 1088, 64);

    // The layout number decides how the speed areas are read. Layouts 0 and 1 hold one 64-bit
    // number per category, with two more categories in layout 1; from 2 on the sets are packed. A
    // negative number matches no branch and leaves the record without speeds.
    const std::int64_t layout = le::Load<std::int64_t>(r + 1760);
    if (layout == 0 || layout == 1)
    {
        for (VSpeedCategory category : {PassengerCategory, FreightCategory, EmptyFreightCategory})
        {
            // The category's numeric value selects the 8-byte slot, so these enumerators are part
            // of the stored format. The permitted speeds take the 24 bytes from 1152 up to the
            // restrictions at 1176.
            SetWideSpeed(speeds, category, le::Load<std::int64_t>(r + 1152 + 8 * category));
            SetWideSpeed(restrictionSpeeds, category, le::Load<std::int64_t>(r + 1176 + 8 * category));
        }
        if (layout == 1)
        {
            SetWideSpeed(speeds, 4, le::Load<std::int64_t>(r + 1768));
            SetWideSpeed(speeds, 7, le::Load<std::int64_t>(r + 1776));
            SetWideSpeed(restrictionSpeeds, 4, le::Load<std::int64_t>(r + 1784));
            SetWideSpeed(restrictionSpeeds, 7, le::Load<std::int64_t>(r + 1792));
        }
    }
    else if (layout >= 2)
    {
        // The packed areas reuse the bytes of the older layouts and fill the gaps exactly: 1152 +
        // 56 = 1208, where the amount begins, and 1768 + 48 = 1816, where the temporary speeds of
        // layout 3 begin.
        speeds = PackedSpeeds(r + 1152, 56);
        restrictionSpeeds = PackedSpeeds(r + 1768, 48);
        if (layout == 3)
            tempSpeeds = PackedSpeeds(r + 1816, 48);
    }

    amount = le::I32(r + 1208);
    penalty = le::I32(r + 1216);
    closeToUpper = le::U64(r + 1224) != 0;
    // The reason text counts only if the flag byte is set.
    if (r[1232] != 0)
        Exclude(FieldText(r + 1248, 512));
    instruction = KnownInstruction(le::Load<std::int16_t>(r + 1233));
    isEdited = r[1235] != 0;
    group = static_cast<std::int8_t>(r[1236]);
    const std::uint32_t typeCode = le::U32(r + 1864);
    // The short name decides when the code is zero.
    kind = typeCode != 0 ? typeCode : OverstepTypeByShortName(typeName);
    startDpp = le::U32(r + 1868);
    dpp = le::U32(r + 1872);
    endDpp = le::U32(r + 1876);
    norma = le::F64(r + 1880);
    closeToUnsafe = r[1888] != 0;
    onSwitch = r[1889] != 0;
    bpdRadius = le::F32(r + 1896);
    bpdLevel = le::F32(r + 1900);
    prefixParts = SplitAtTabs(FieldText(r + 1904, 64));
    side = le::I32(r + 1968);
    // The time is the one part of the position taken from this form; latitude, longitude and
    // altitude stay at their defaults.
    position.time = le::F64(r + 1972);
    numberInRow = 0;
    // The description draws on the fields read above, so this has to follow them.
    RecomputeHash();
    return true;
}

void VOverstepAnalysis::Save(VTagTree& tree, std::uint64_t index, const std::wstring& prefix) const
{
    // The same key builder serves the inherited fields and the ones below, which keeps a record
    // under one "prefix.index".
    const auto key = [&](const wchar_t* name) { return MakeIndexedKey(prefix, index, name); };
    WriteTagsAt(tree, key);
    tree.SetInt(key(L"instruction"), KnownInstruction(instruction));
    tree.SetBool(key(L"isEdited"), isEdited);
    tree.SetInt(key(L"hash"), static_cast<std::int64_t>(hash));
    tree.SetInt(key(L"number_in_row"), numberInRow);
    tree.SetInt(key(L"correction_kind"), correctionKind);
    tree.SetInt(key(L"correction_reason"), correctionReason);
    tree.SetInt(key(L"correction_point"), correctionPoint);
}

void VOverstepAnalysis::Load(const VTagTree& tree, std::uint64_t index, const std::wstring& prefix)
{
    // There is no InitEmpty here: the own fields below are overwritten one by one, with 0 or false
    // for a missing key, and the changed flag keeps its former state.
    ReadTagsAt(tree, [&](const wchar_t* name) { return MakeIndexedKey(prefix, index, name); });
    const auto integer = [&](const wchar_t* name) { return tree.GetInt(MakeIndexedKey(prefix, index, name), 0); };
    group = static_cast<std::int32_t>(integer(L"group"));
    amount = static_cast<std::int32_t>(integer(L"amount"));
    penalty = static_cast<std::int32_t>(integer(L"penalty"));
    instruction = KnownInstruction(integer(L"instruction"));
    isEdited = tree.GetBool(MakeIndexedKey(prefix, index, L"isEdited"), false);
    // The hash is stored as a signed number; one with the top bit set is written as negative and
    // converts back to the same 64 bits.
    hash = static_cast<std::uint64_t>(integer(L"hash"));
    // Zero stands for "no hash", so it is replaced once the descriptive fields have been read.
    if (hash == 0)
        RecomputeHash();
    numberInRow = static_cast<std::int32_t>(integer(L"number_in_row"));
    correctionKind = static_cast<std::int32_t>(integer(L"correction_kind"));
    correctionReason = static_cast<std::int32_t>(integer(L"correction_reason"));
    correctionPoint = static_cast<std::int32_t>(integer(L"correction_point"));
}

void VOverstepAnalysis::SetRange(double from, double to)
{
    // The ends are taken in the given order, and neither the length nor the coordinate follows
    // them.
    start = from;
    end = to;
}

void VOverstepAnalysis::SetCoordinate(const VWayCoord& way, double coordinate)
{
    wayCoord = way;
    coord = coordinate;
}

void VOverstepAnalysis::SetPoint(std::uint32_t count, double latitude, double longitude, double altitude)
{
    // The members are set one by one so that the time of the position survives; the start and end
    // setters pass the old time along for the same reason.
    dpp = count;
    position.latitude = latitude;
    position.longitude = longitude;
    position.altitude = altitude;
}

void VOverstepAnalysis::SetStartPoint(std::uint32_t count, double latitude, double longitude, double altitude)
{
    startDpp = count;
    startPosition = VOverstepPosition{latitude, longitude, altitude, startPosition.time};
}

void VOverstepAnalysis::SetEndPoint(std::uint32_t count, double latitude, double longitude, double altitude)
{
    endDpp = count;
    endPosition = VOverstepPosition{latitude, longitude, altitude, endPosition.time};
}

// The level comes first; both arguments are doubles, so swapping them would compile unnoticed.
void VOverstepAnalysis::SetBpd(double level, double radius)
{
    bpdLevel = level;
    bpdRadius = radius;
}

void VOverstepAnalysis::SetComment(const std::wstring& text)
{
    // Replaces the entire list, including comments added when the overstep was detected.
    comments = SplitAtTabs(text);
}

void VOverstepAnalysis::SetPrefix(const std::wstring& text)
{
    prefixParts = SplitAtTabs(text);
}
