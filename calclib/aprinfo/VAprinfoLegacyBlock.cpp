// The version-1 a-priori block of old ride files: a fixed 256-byte header and a sequence of lists, each
// introduced by a list code. Read only; nothing writes this form any more.

#include "calclib/aprinfo/VAprinfo.h"

#include "baselib/strlib/Strings.h"
#include "c4flib/VDataBlock.h"

#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace
{

// Stands where a list code would, and no count follows it.
constexpr std::uint32_t LIST_END = 255;

// An old CP1251 text. The code page leaves one byte (0x98) undefined; such a byte reads as U+FFFD and the rest
// of the text as it stands.
std::wstring DecodeCp1251(const std::string& bytes)
{
    return Cp1251ToWStringReplacing(bytes, L'\uFFFD');
}

// Sequential reads of the version-1 layout; after the first read that would pass the end of the data
// every further read fails and yields zeros.
class VLegacyReader
{
public:
    // Keeps a reference to the block, which must outlive the reader; position is a byte offset
    // into the block's data.
    VLegacyReader(const VDataBlock& block, std::uint64_t position) : block(block), position(position) {}

    // The bytes are copied straight into the value, so T must be a plain type whose size equals
    // the stored field. Fields follow one another without alignment gaps; a gap in the layout has
    // to be passed with Skip.
    template <class T> T Get()
    {
        T value{};
        if (ok && !ReadBufferBytes(&value, sizeof(T), block, position))
            ok = false;
        // Testing ok again drops whatever a failed read may have left in value.
        return ok ? value : T{};
    }
    double F64() { return Get<double>(); }
    float F32() { return Get<float>(); }
    std::int32_t I32() { return Get<std::int32_t>(); }
    std::uint8_t U8() { return Get<std::uint8_t>(); }
    void Skip(std::uint64_t n)
    {
        // Comparing with the bytes left, rather than adding first, keeps a huge n from wrapping
        // the position. A skip that lands exactly on the end succeeds.
        if (ok && n > Left())
            ok = false;
        if (ok)
            position += n;
    }
    // A CP1251 text of a fixed width that ends at its first zero byte or at the end of the field.
    std::wstring Text(std::uint64_t width)
    {
        // The whole width must be present before memchr runs, or the search could pass the end of
        // the data.
        if (!ok || width > Left())
        {
            ok = false;
            return {};
        }
        const char* start = reinterpret_cast<const char*>(block.GetData() + position);
        const void* zero = std::memchr(start, 0, width);
        const std::size_t length = zero ? static_cast<const char*>(zero) - start : width;
        // Moves by the field's width, not by the text's length: two letters and a zero in a field
        // of 81 bytes still consume 81.
        position += width;
        return DecodeCp1251(std::string(start, length));
    }
    // The 36-byte binary form of a speed set.
    VSpeeds Speeds()
    {
        // Unpacked only after a complete read; otherwise the caller gets a default-made set.
        std::array<std::uint16_t, VSpeeds::PackedWords> words{};
        VSpeeds speeds;
        if (ok && !ReadBufferBytes(words.data(), sizeof(words), block, position))
            ok = false;
        if (ok)
            speeds.Unpack(words);
        return speeds;
    }
    // A date-time of eight 16-bit fields, stored as it stands.
    VDateTime Time()
    {
        // The day of the week stands between the month and the day, so f[3] is the day of the
        // month.
        std::array<std::uint16_t, 8> f{};
        if (ok && !ReadBufferBytes(f.data(), sizeof(f), block, position))
            ok = false;
        VDateTime time;
        if (ok)
        {
            time.year = f[0];
            time.month = f[1];
            time.dayOfWeek = f[2];
            time.day = f[3];
            time.hour = f[4];
            time.minute = f[5];
            time.second = f[6];
            time.millisecond = f[7];
        }
        return time;
    }

    // Once false it is not set back to true. Callers fill a record first and test this before
    // adding it, so a record cut off by the end of the data is not stored.
    bool ok = true;

private:
    std::uint64_t Left() const
    {
        // A position at or behind the end gives 0; a plain unsigned subtraction would wrap to a
        // huge number.
        const std::uint64_t length = block.GetDataLength();
        return position < length ? length - position : 0;
    }

    const VDataBlock& block;
    std::uint64_t position;
};

// A speed given as a digit character; anything else is no speed.
VSpeed DigitSpeed(std::uint8_t byte)
{
    // The digit is taken unscaled: '7' gives 7, while a space gives UnsetSpeed.
    return byte >= '0' && byte <= '9' ? VSpeed(byte - '0') : UnsetSpeed;
}

// The list code selects the stored form: two digit bytes, three integers, five integers, or the
// packed 36 bytes for the remaining codes. A new code with another form needs its own case, since
// reading the wrong number of bytes would displace everything after it.
VSpeeds ReadSpeeds(VLegacyReader& in, std::uint32_t code)
{
    switch (code)
    {
    case 101:
    case 102:
    case 122:
    {
        // Each value is read in its own statement because the order in which call arguments are
        // evaluated is not fixed. This form stores two speeds, and the second also serves as the
        // third.
        const VSpeed passenger = DigitSpeed(in.U8());
        const VSpeed freight = DigitSpeed(in.U8());
        return VSpeeds(passenger, freight, freight);
    }
    case 118:
    case 119:
    case 123:
    {
        const std::int32_t passenger = in.I32();
        const std::int32_t freight = in.I32();
        const std::int32_t empty = in.I32();
        return VSpeeds(passenger, freight, empty);
    }
    case 135:
    case 136:
    case 137:
    {
        VSpeeds speeds;
        // The order of this list is the order in the file. Categories not named here keep what a
        // default-made VSpeeds holds.
        for (VSpeedCategory category : {0, 1, 2, 4, 7})
            speeds.SetSpeed(category, in.I32());
        return speeds;
    }
    default:
        return in.Speeds();
    }
}

void ReadPlanMarks(VLegacyReader& in, std::vector<VAprinfoCrvLabel>& marks)
{
    // A zero or negative count gives no marks. A count too large for the data ends at the first
    // failed read, and nothing is reserved from it beforehand.
    const std::int32_t count = in.I32();
    for (std::int32_t i = 0; in.ok && i < count; ++i)
    {
        VAprinfoCrvLabel mark;
        mark.coord = in.F64();
        mark.value = in.F32();
        if (in.ok)
            marks.push_back(mark);
    }
}

// Returns a curve even when reading failed midway; the caller must test in.ok before storing it.
VAprinfoPlanCurve ReadPlanCurve(VLegacyReader& in, std::int64_t id)
{
    VAprinfoPlanCurve curve;
    curve.base = in.F64();
    curve.end = in.F64();
    const std::int32_t orientation = in.I32();
    // Keeps only the sign: -7 becomes -1, 12 becomes 1 and 0 stays 0.
    curve.orientation = (orientation > 0) - (orientation < 0);
    curve.angle = in.F64();
    curve.latStart = in.F64();
    curve.longStart = in.F64();
    curve.latEnd = in.F64();
    curve.longEnd = in.F64();
    ReadPlanMarks(in, curve.label);
    const std::int32_t count = in.I32();
    for (std::int32_t i = 0; in.ok && i < count; ++i)
    {
        VAprinfoPlanRadius element;
        element.radius = in.F64();
        element.width = in.F64();
        element.wear = in.F64();
        element.latStart = in.F64();
        element.longStart = in.F64();
        element.latEnd = in.F64();
        element.longEnd = in.F64();
        if (in.ok)
            curve.radius.push_back(element);
    }
    // This form stores no presence flag, so every curve read from it counts as present.
    curve.isThere = 1;
    curve.id = id;
    return curve;
}

// The level counterpart of ReadPlanCurve, with the same duty on the caller to test in.ok. Its
// elements hold a single number each.
VAprinfoLevelCurve ReadLevelCurve(VLegacyReader& in, std::int64_t id)
{
    VAprinfoLevelCurve curve;
    curve.base = in.F64();
    curve.end = in.F64();
    ReadPlanMarks(in, curve.label);
    const std::int32_t count = in.I32();
    for (std::int32_t i = 0; in.ok && i < count; ++i)
    {
        VAprinfoLevelRadius element;
        element.level = in.F64();
        if (in.ok)
            curve.radius.push_back(element);
    }
    curve.isThere = 1;
    curve.id = id;
    return curve;
}

// One entry of the combined form: plan and level marks side by side, from which the radius and level
// elements are derived.
void ReadCombinedCurve(VLegacyReader& in, std::uint32_t code, VAprinfoCurveSet& set)
{
    VAprinfoPlanCurve plan;
    VAprinfoLevelCurve level;
    plan.Clear();
    level.Clear();
    plan.base = in.F64();
    plan.end = in.F64();
    // One stored byte sets the presence of both curves.
    plan.isThere = level.isThere = in.U8();
    in.Skip(8);
    const std::int32_t count = in.I32();
    for (std::int32_t i = 0; in.ok && i < count; ++i)
    {
        VAprinfoCrvLabel planMark;
        VAprinfoCrvLabel levelMark;
        planMark.coord = in.F64();
        planMark.value = in.F32();
        levelMark.coord = in.F64();
        levelMark.value = in.F32();
        in.Skip(24);
        if (!in.ok)
            break;
        // Added in pairs, so the two mark lists keep equal lengths and marks below counts either
        // of them.
        plan.label.push_back(planMark);
        level.label.push_back(levelMark);
    }
    const auto marks = static_cast<std::int64_t>(plan.label.size());
    if (code == 109)
    {
        // Code 109 stores no elements, so their number follows from the marks: the first and last
        // are set aside and the rest taken in pairs. Six marks give 6 / 2 - 1 = 2 elements; fewer
        // than two marks give none.
        const std::int64_t elements = marks >= 2 ? marks / 2 - 1 : 0;
        plan.radius.resize(static_cast<std::size_t>(elements));
    }
    else
    {
        // The other form stores the elements itself, but only their widths; the radii are still
        // derived from the marks below.
        const std::int32_t elements = in.I32();
        for (std::int32_t i = 0; in.ok && i < elements; ++i)
        {
            VAprinfoPlanRadius element;
            element.width = in.I32();
            if (in.ok)
                plan.radius.push_back(element);
        }
    }
    // Element j lies between marks 2j+1 and 2j+2, so with six marks element 0 uses marks 1 and 2,
    // and element 1 uses marks 3 and 4. The second condition matters when the stored element count
    // exceeds what the marks support: the surplus elements keep their default radius.
    for (std::size_t j = 0; j < plan.radius.size() && 2 * static_cast<std::int64_t>(j) + 2 < marks; ++j)
    {
        // The sum is twice the mean of the two marks, so the radius is 50000 divided by that mean:
        // 50 and 50 give 100000 / 100 = 1000. Sums below 5 take the fixed 20000, the value the
        // division reaches at exactly 5, which also rules out dividing by zero. The sign of the
        // bend is dropped.
        const float v = std::fabs(plan.label[2 * j + 1].value + plan.label[2 * j + 2].value);
        plan.radius[j].radius = v < 5 ? 20000.0 : 100000.0 / v;
    }
    // A truncated entry adds neither of its two curves.
    if (!in.ok)
        return;
    if (plan.isThere != 0)
        set.curvePlanList.Add(plan);
    // Only an even, non-zero number of marks gives the level curve its range, from first mark to
    // last; front and back need at least one mark.
    if (marks != 0 && marks % 2 == 0)
    {
        level.base = level.label.front().coord;
        level.end = level.label.back().coord;
        if (marks >= 4)
        {
            // Pairs the marks as the radii do: four marks give one element, the mean of marks 1
            // and 2, so 20 and 30 make 25.
            for (std::size_t i = 0; 2 * i + 2 < level.label.size(); ++i)
            {
                VAprinfoLevelRadius element;
                element.level = (level.label[2 * i + 1].value + level.label[2 * i + 2].value) / 2;
                level.radius.push_back(element);
            }
        }
    }
    if (level.isThere != 0)
        set.curveLevelList.Add(level);
}

// Labels of codes 116 and 117 carry two more temperatures; for the other codes these keep the
// defaults of VAprinfoWobLabel. Taking the wrong form would misplace every label after the first.
void ReadLongRail(VLegacyReader& in, std::uint32_t code, VAprinfoParameter<VAprinfoWobRecord>& list)
{
    VAprinfoWobRecord rail;
    rail.base = in.F64();
    rail.end = in.F64();
    rail.isThere = in.U8();
    in.Skip(16);
    const std::int32_t count = in.I32();
    for (std::int32_t i = 0; in.ok && i < count; ++i)
    {
        VAprinfoWobLabel label;
        label.coord = in.F64();
        label.fixTemp = in.I32();
        if (code == 116 || code == 117)
        {
            label.minTemp = in.I32();
            label.maxTemp = in.I32();
        }
        if (in.ok)
            rail.labels.push_back(label);
    }
    if (in.ok)
        list.Add(std::move(rail));
}

// The caller has already read the count, and any gap that follows it, so reading starts at the
// first record.
void ReadIndexList(VLegacyReader& in, std::int32_t count, VAprinfoParameter<VAprinfoIndexRecord>& list)
{
    for (std::int32_t i = 0; in.ok && i < count; ++i)
    {
        VAprinfoIndexRecord record;
        record.base = in.F64();
        record.end = in.F64();
        record.value = in.I32();
        if (in.ok)
            list.Add(record);
    }
}

// Works for any record type with base, end and spd; the code is passed on because it alone tells
// how the speeds are stored.
template <class R>
void ReadSpeedList(VLegacyReader& in, std::uint32_t code, std::int32_t count, VAprinfoParameter<R>& list)
{
    for (std::int32_t i = 0; in.ok && i < count; ++i)
    {
        R record;
        record.base = in.F64();
        record.end = in.F64();
        record.spd = ReadSpeeds(in, code);
        if (in.ok)
            list.Add(record);
    }
}

} // namespace

// Reads header and lists directly into this object and returns whether the end code was reached.
// Records are added as they are read, so after a failure those read earlier remain while isLoaded
// is false; callers must go by the result.
bool VAprinfo::ReadLegacyBlockData(const VDataBlock& block, std::uint64_t position)
{
    VLegacyReader in(block, position);
    // The header is read strictly in stored order, with its unused stretches skipped by size.
    // Dropping or resizing one read would displace all that follows. Failures are not tested here,
    // since ok keeps the first one until the loop.
    absCoordBase = in.F64();
    absCoordEnd = in.F64();
    in.Skip(4);
    const std::int32_t dirNumber = in.I32();
    dirName = in.Text(81);
    in.Skip(7);
    section.size = in.I32();
    section.start.km = in.I32();
    section.start.m = in.F32();
    section.end.km = in.I32();
    section.end.m = in.F32();
    const std::wstring shortWay = in.Text(4);
    in.Skip(4);
    const std::wstring longWay = in.Text(32);
    // The long name counts only when it begins like the short number.
    wayName = longWay.substr(0, 3) == shortWay.substr(0, 3) ? longWay : shortWay;
    dateComp = in.Time();
    const std::wstring dirText = in.Text(8);
    // A non-zero number wins over the text. The text is read in either case, because the position
    // has to pass it.
    dirCode = dirNumber != 0 ? std::to_wstring(dirNumber) : dirText;
    in.Skip(48);

    // Each list is a code, a count and a body whose form depends on the code. A failed read clears
    // ok and ends the loop, so running out of data before the end code counts as failure.
    std::uint32_t code = in.Get<std::uint32_t>();
    while (in.ok && code != LIST_END)
    {
        // Every code but the end code is followed by a count, even where the body makes no use of
        // it.
        const std::int32_t count = in.I32();
        switch (code)
        {
        case 100:
        case 129:
            // Four bytes lie between the count and the first kilometre.
            in.Skip(4);
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                VAprinfoKmRecord km;
                km.base = in.F64();
                km.end = in.F64();
                km.km = in.I32();
                // Both forms take four bytes, but code 100 holds an integer and 129 a float;
                // reading one as the other would give a wrong length without any failure.
                km.len = code == 100 ? static_cast<float>(in.I32()) : in.F32();
                if (in.ok)
                    kmList.Add(km);
            }
            break;
        case 101:
        case 118:
        case 135:
        case 141:
            // The four codes fill the same list and differ only in how ReadSpeeds decodes the
            // speeds; the next two groups of codes do the same for their own lists.
            ReadSpeedList(in, code, count, speedList);
            break;
        case 102:
        case 119:
        case 136:
        case 142:
            ReadSpeedList(in, code, count, speedTmpList);
            break;
        case 122:
        case 123:
        case 137:
        case 143:
            ReadSpeedList(in, code, count, speedProjList);
            break;
        case 103:
        case 120:
            // The form with code 120 has eight more bytes before its first record; the records
            // themselves are alike.
            if (code == 120)
                in.Skip(8);
            ReadIndexList(in, count, nwidthStraightList);
            break;
        case 104:
        case 121:
            // As with code 120 above, only the later code has the gap.
            if (code == 121)
                in.Skip(8);
            ReadIndexList(in, count, nlevelStraightList);
            break;
        case 105:
        case 128:
        case 140:
            // Three forms that grow: 105 has the range and one number, 128 adds a second number,
            // and 140 adds two names of 80 bytes each. The first number is kept as text.
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                VAprinfoDistRecord dist;
                dist.base = in.F64();
                dist.end = in.F64();
                dist.pchCode = std::to_wstring(in.I32());
                if (code != 105)
                    dist.nodCode = in.I32();
                if (code == 140)
                {
                    dist.pchName = in.Text(80);
                    dist.nodName = in.Text(80);
                }
                if (in.ok)
                    pchList.Add(dist);
            }
            break;
        case 106:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                VAprinfoSpalaRecord spala;
                spala.base = in.F64();
                spala.end = in.F64();
                spala.value = in.I32();
                // Not stored in this form, so each record gets the same fixed value.
                spala.value_original = 2;
                if (in.ok)
                    spalaList.Add(spala);
            }
            break;
        case 107:
        case 127:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                VAprinfoPntRecord point;
                point.base = in.F64();
                point.end = in.F64();
                point.isThere = in.U8();
                if (code == 127)
                {
                    point.code = in.I32();
                    point.axis = in.F64();
                }
                else
                {
                    // Code 107 stores no axis, so the middle of the range stands in: 100 and 140
                    // give 120.
                    point.axis = (point.base + point.end) / 2;
                }
                // One length serves both names. A negative one would turn into a huge width when
                // made unsigned; cut to 0, it gives empty names and reading goes on.
                const std::int32_t length = std::max(in.I32(), 0);
                point.name = in.Text(static_cast<std::uint64_t>(length));
                point.nameReverse = in.Text(static_cast<std::uint64_t>(length));
                if (in.ok)
                    pntList.Add(point);
            }
            break;
        case 108:
        case 139:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                // Only these three fields are common to both forms. They are held in locals
                // because code 139 creates its record through a constructor from the fields that
                // follow.
                const double base = in.F64();
                const double end = in.F64();
                const std::uint8_t isThere = in.U8();
                if (code == 108)
                {
                    // This form carries no geometry: the switch keeps the stored range and presence.
                    VAprinfoSwitchRecord sw;
                    sw.base = base;
                    sw.end = end;
                    sw.isThere = isThere;
                    sw.uid = VAprinfoSwitchRecord::NO_UID;
                    if (in.ok)
                        switchList.Add(sw);
                    // Goes to the next switch before the reads below, which belong to code 139
                    // alone.
                    continue;
                }
                const std::int32_t dir = in.I32();
                const double o = in.F64();
                // The value is dropped, but the read must stay to move past its eight bytes.
                in.F64(); // x follows from o and the cross mark
                const std::wstring num = in.Text(80);
                const std::wstring crossMark = in.Text(80);
                if (in.ok)
                    switchList.Add(VAprinfoSwitchRecord(dir, 0, o, num, crossMark, VAprinfoSwitchRecord::NO_UID));
            }
            break;
        case 109:
        case 124:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
                ReadCombinedCurve(in, code, crvPassport);
            // Built once after the loop, not per entry, and both lines are needed because one
            // combined entry may add to the plan list and to the level list.
            crvPassport.BuildPlanLine(absCoordBase, absCoordEnd, *this);
            crvPassport.BuildLevelLine(absCoordBase, absCoordEnd, *this);
            break;
        case 110:
            ReadIndexList(in, count, bridgeList);
            break;
        case 111:
            ReadIndexList(in, count, tonnelList);
            break;
        case 125:
            ReadIndexList(in, count, wayCatList);
            break;
        case 126:
            ReadIndexList(in, count, holeList);
            break;
        case 112:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                VAprinfoProfLabel mark;
                mark.coord = in.F64();
                mark.value = in.F32();
                if (in.ok)
                    profList.Add(mark);
            }
            break;
        case 113:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                VAprinfoBasicRecord route;
                route.base = in.F64();
                route.end = in.F64();
                if (in.ok)
                    routeList.Add(route);
            }
            break;
        case 114:
        case 116:
            // Codes 114 and 116 fill the left list, 115 and 117 the right one; within each pair
            // the code tells ReadLongRail whether the extra temperatures are present.
            for (std::int32_t i = 0; in.ok && i < count; ++i)
                ReadLongRail(in, code, wobLeftList);
            break;
        case 115:
        case 117:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
                ReadLongRail(in, code, wobRightList);
            break;
        case 131:
        case 132:
        {
            // The reference lets one loop serve both sets; the code alone decides which of them is
            // filled and has its line rebuilt.
            VAprinfoCurveSet& set = code == 131 ? crvPassport : crvFact;
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                // The id is the number of curves already in the set, so the first curve of an
                // empty set gets 0 and the third gets 2. A list that adds to a filled set
                // continues the numbering.
                VAprinfoPlanCurve curve = ReadPlanCurve(in, static_cast<std::int64_t>(set.curvePlanList.GetCount()));
                if (in.ok)
                    set.curvePlanList.Add(std::move(curve));
            }
            set.BuildPlanLine(absCoordBase, absCoordEnd, *this);
            break;
        }
        case 133:
        case 134:
        {
            VAprinfoCurveSet& set = code == 133 ? crvPassport : crvFact;
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                // Level curves are numbered by their own list, independently of the plan curves.
                VAprinfoLevelCurve curve = ReadLevelCurve(in, static_cast<std::int64_t>(set.curveLevelList.GetCount()));
                if (in.ok)
                    set.curveLevelList.Add(std::move(curve));
            }
            set.BuildLevelLine(absCoordBase, absCoordEnd, *this);
            break;
        }
        case 138:
            // One text of fixed width instead of records; the count read above is not used.
            mode = in.Text(256);
            break;
        case 144:
            for (std::int32_t i = 0; in.ok && i < count; ++i)
            {
                VAprinfoTestrunRecord run;
                run.base = in.F64();
                run.end = in.F64();
                run.isThere = in.U8();
                run.machine = in.I32();
                // Speeds here are in the packed form whatever the list code, so ReadSpeeds is not
                // involved.
                run.spd = in.Speeds();
                run.date_start = in.Time();
                run.date_end = in.Time();
                if (in.ok)
                    testrunList.Add(run);
            }
            break;
        default:
            // The length of an unknown list cannot be told, so there is no way to step over it to
            // the next code; reading stops as a failure.
            in.ok = false;
            break;
        }
        if (in.ok)
            code = in.Get<std::uint32_t>();
    }
    // Reached both when the data ends early and when a list code is unknown; the two give the same
    // message.
    if (!in.ok)
    {
        isLoaded = false;
        message = L"Неожиданный конец блока";
        return false;
    }
    // Runs only after the end code, when the lists are complete, and before the object is marked
    // as loaded.
    CompleteDefaults();
    isLoaded = true;
    message.clear();
    return true;
}
