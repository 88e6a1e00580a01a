/*
 * Builds filled records of the a-priori classes, with the byte count expected of their binary
 * form, and turns a record into those bytes. Sample wraps a fill lambda into a factory that makes
 * a new record on each call, so a test may change its record without affecting others, and Fresh
 * gives the unfilled counterpart. The sizes are worked out by hand from field widths, not asked of
 * the record, so they can be held against GetBinarySize. BinaryBytes sizes its block by
 * GetBinarySize and rejects a write that ends elsewhere.
 */
#include "calclib/aprinfo/records/tests/AprinfoRecordSamples.h"

#include "c4flib/VDataBlock.h"

#include <cstring>

namespace
{

// UTF-8 lengths: "ПЧ-7" is 6 bytes, "Уфа" 6, "é" 2.
const std::wstring TEXT_A = L"ПЧ-7";
const std::wstring TEXT_B = L"Уфа";
const std::wstring TEXT_C = L"é";
// A text counts 8 bytes plus its UTF-8 bytes, so the 4 characters of TEXT_A take 8 + 6 = 14.
// Characters and bytes differ in number in all three texts, which exposes a length taken in wide
// characters.
constexpr std::uint64_t T_A = 8 + 6;
constexpr std::uint64_t T_B = 8 + 6;
constexpr std::uint64_t T_C = 8 + 2;

// Sets indexes 0, 1 and 10 and leaves the others at the VSpeeds default, so a form that shifts or
// drops entries gives different speeds.
VSpeeds SampleSpeeds()
{
    VSpeeds speeds;
    speeds.SetSpeed(0, 120);
    speeds.SetSpeed(1, 80);
    speeds.SetSpeed(10, 200);
    return speeds;
}

// The default bounds have fractions that binary floating point holds exactly, so they can be
// compared for equality, while a cut to whole numbers would show.
template <class R> void Range(R& r, double base = 1000.5, double end = 2000.25)
{
    r.base = base;
    r.end = end;
}

// R must be default-constructible and derive from VAprinfoObjectBasis: the pointer converts to the
// base on return, and the record is later deleted through it.
template <class R> std::function<std::unique_ptr<VAprinfoObjectBasis>()> Fresh()
{
    return [] { return std::make_unique<R>(); };
}

// The braces follow the member order of VRecordSample. A fill takes its record as auto&, so it
// sees the concrete R and can set members that the base does not offer.
template <class R, class F> VRecordSample Sample(std::string name, std::uint64_t size, F fill)
{
    return {std::move(name),
            [fill]
            {
                // fill is captured by value, so the factory keeps working after Sample has
                // returned. It runs before the pointer becomes a base pointer, while the type is
                // still known.
                auto r = std::make_unique<R>();
                fill(*r);
                return std::unique_ptr<VAprinfoObjectBasis>(std::move(r));
            },
            Fresh<R>(), size};
}

VAprinfoCrvLabel Mark(double coord, float value)
{
    VAprinfoCrvLabel mark;
    mark.coord = coord;
    mark.value = value;
    return mark;
}

} // namespace

// The sizes start from 20 bytes for a record with base and end (16 for the two doubles and 4 more)
// and from 12 for a label (8 for coord and 4 more). On top of that a flag adds 1, a 32-bit number
// or float 4, a double 8, and a list 8 plus its elements. When a class gains a binary field, its
// fill and its size must change together.
std::vector<VRecordSample> AllRecordSamples()
{
    // Both times have a nonzero last part, so a form that cuts it off is noticed. The fills
    // capture them by value, because they run after this function has returned.
    const VDateTime t1(2023, 5, 17, 10, 20, 30, 400);
    const VDateTime t2(2024, 1, 2, 3, 4, 5, 6);
    return {
        Sample<VAprinfoBasicRecord>("BasicRecord", 20, [](auto& r) { Range(r); }),
        Sample<VAprinfoObjectRecord>("ObjectRecord", 21,
                                     [](auto& r)
                                     {
                                         Range(r);
                                         r.isThere = 1;
                                     }),
        Sample<VAprinfoIndexRecord>("IndexRecord", 24,
                                    [](auto& r)
                                    {
                                        Range(r);
                                        // Negative, so a lost sign is noticed; the number takes
                                        // the size from 20 to 24.
                                        r.value = -7;
                                    }),
        Sample<VAprinfoSpalaRecord>("SpalaRecord", 24,
                                    [](auto& r)
                                    {
                                        Range(r);
                                        r.value = 3;
                                        // Set but not counted: 24 leaves room for one 4-byte
                                        // number beyond the basic 20, the same as in IndexRecord.
                                        r.value_original = 17;
                                    }),
        Sample<VAprinfoChamJointRecord>("ChamJointRecord", 24,
                                        [](auto& r)
                                        {
                                            Range(r);
                                            r.value = 2;
                                        }),
        Sample<VAprinfoIndexDescrRecord>("IndexDescrRecord", 24 + T_A,
                                         [](auto& r)
                                         {
                                             Range(r);
                                             r.value = 5;
                                             r.descr = TEXT_A;
                                         }),
        Sample<VAprinfoObjectDescrRecord>("ObjectDescrRecord", 21 + T_B,
                                          [](auto& r)
                                          {
                                              Range(r);
                                              r.isThere = 1;
                                              r.descr = TEXT_B;
                                          }),
        Sample<VAprinfoRailRecord>("RailRecord", 28 + T_C,
                                   [](auto& r)
                                   {
                                       Range(r);
                                       r.value = 2;
                                       r.descr = TEXT_C;
                                       r.head = 75;
                                   }),
        Sample<VAprinfoSpeedRecord>("SpeedRecord", 64,
                                    [](auto& r)
                                    {
                                        Range(r);
                                        // The speeds account for 64 - 20 = 44 bytes; TestrunRecord
                                        // and TempSpeedRecord below count them alike.
                                        r.spd = SampleSpeeds();
                                    }),
        Sample<VAprinfoDistRecord>("DistRecord", 28 + T_A + T_B + T_C + 8,
                                   [](auto& r)
                                   {
                                       Range(r);
                                       r.pchCode = TEXT_A;
                                       r.pchName = TEXT_B;
                                       r.nodCode = 4;
                                       r.nodName = TEXT_C;
                                       r.roadCode = 63;
                                       // An empty text still costs its 8 bytes, the lone 8 that
                                       // ends the size: 28 + 14 + 14 + 10 + 8 = 74.
                                       r.roadName = L"";
                                       // This and distType add nothing to the size: the two codes
                                       // and the four texts above already make up the 74 bytes.
                                       r.ekasuiVer = L"v2";
                                       r.distType = L"ИЧ";
                                   }),
        Sample<VAprinfoDivisionRecord>("DivisionRecord", 21 + 9 * T_B,
                                       [](auto& r)
                                       {
                                           Range(r);
                                           r.isThere = 1;
                                           // Nine texts of equal length make the size 21 + 9 * 14
                                           // = 147.
                                           for (std::wstring* t :
                                                {&r.pchCode, &r.pchName, &r.pchFio, &r.pchuCode, &r.pchuFio, &r.pdCode,
                                                 &r.pdFio, &r.pdbCode, &r.pdbFio})
                                               *t = TEXT_B;
                                           // Another three Cyrillic letters, again 6 bytes, so the
                                           // total holds while a mix-up of this field with one of
                                           // the other eight is noticed.
                                           r.pdbFio = L"Щит";
                                           // Not among the nine counted texts, so binarySize
                                           // leaves it out.
                                           r.distType = L"ИЧ";
                                       }),
        Sample<VAprinfoWobRecord>("WobRecord", 29 + T_A + 2 * 28,
                                  [](auto& r)
                                  {
                                      Range(r);
                                      r.isThere = 1;
                                      r.num = TEXT_A;
                                      // The labels differ in coord, fixTemp and startShift, so
                                      // swapped or repeated elements are noticed. The 29 is 21
                                      // plus 8 for the list; num adds 14 and the labels 56, 99 in
                                      // all.
                                      for (int i = 0; i < 2; ++i)
                                      {
                                          VAprinfoWobLabel label;
                                          label.coord = 1100 + i;
                                          label.fixTemp = 25 + i;
                                          label.minTemp = -40;
                                          label.maxTemp = 55;
                                          label.startShift = i;
                                          r.labels.push_back(label);
                                      }
                                  }),
        Sample<VAprinfoPntRecord>("PntRecord", 33 + T_A + T_B,
                                  [](auto& r)
                                  {
                                      Range(r);
                                      r.isThere = 1;
                                      r.name = TEXT_A;
                                      r.nameReverse = TEXT_B;
                                      r.axis = 1500.75;
                                      r.code = 123456;
                                  }),
        Sample<VAprinfoBaseCurve>("BaseCurve", 37 + 2 * 16,
                                  [](auto& r)
                                  {
                                      Range(r);
                                      r.isThere = 1;
                                      // Too large for 32 bits, so a form that narrows the id
                                      // cannot give it back.
                                      r.id = 1234567890123LL;
                                      // 21 + 8 for id + 8 for the list makes 37, and two marks of
                                      // 16 bytes bring it to 69.
                                      r.label = {Mark(1000.5, 0), Mark(2000.25, 0)};
                                  }),
        Sample<VAprinfoPlanCurve>("PlanCurve", 89 + 4 * 16 + 60,
                                  [](auto& r)
                                  {
                                      Range(r);
                                      r.isThere = 1;
                                      r.id = 42;
                                      r.label = {Mark(1000, 0), Mark(1100, 100), Mark(1900, 100), Mark(2000, 0)};
                                      r.orientation = -1;
                                      // 55.1 and the three values after it have no exact float, so
                                      // a detour through float would change them, unlike the
                                      // halves and quarters used elsewhere.
                                      r.latStart = 55.1;
                                      r.latEnd = 55.2;
                                      r.longStart = 37.1;
                                      r.longEnd = 37.2;
                                      r.angle = 12.5;
                                      // The element takes 4 + 7 * 8 = 60 bytes. The curve's 89 are
                                      // the 37 of BaseCurve, 4 for orientation, 5 * 8 for the
                                      // coordinates and angle, and 8 for this second list; with
                                      // four marks the total is 89 + 64 + 60 = 213.
                                      VAprinfoPlanRadius element;
                                      element.radius = 500;
                                      element.width = 1535;
                                      element.wear = 2.5;
                                      element.latStart = 1;
                                      element.latEnd = 2;
                                      element.longStart = 3;
                                      element.longEnd = 4;
                                      r.radius.push_back(element);
                                  }),
        Sample<VAprinfoLevelCurve>("LevelCurve", 45 + 2 * 16 + 2 * 12,
                                   [](auto& r)
                                   {
                                       Range(r);
                                       r.isThere = 1;
                                       r.id = 7;
                                       r.label = {Mark(1000, 0), Mark(2000, 0)};
                                       // The second list adds 8 to the 37 of BaseCurve; marks and
                                       // elements then give 45 + 32 + 24 = 101. The two levels
                                       // differ, so their order is checked too.
                                       VAprinfoLevelRadius a;
                                       a.level = 120;
                                       VAprinfoLevelRadius b;
                                       b.level = -35.5;
                                       r.radius = {a, b};
                                   }),
        Sample<VAprinfoZLRecord>("ZLRecord", 40,
                                 [](auto& r)
                                 {
                                     Range(r);
                                     // zlType takes 4 bytes and the two values 8 each, 40 in all,
                                     // whereas the six numbers of WidthRecord below take 4 each:
                                     // 20 + 24 = 44.
                                     r.zlType = 3;
                                     r.value_base = 6.5;
                                     r.value_end = -2.25;
                                 }),
        Sample<VAprinfoWidthRecord>("WidthRecord", 44,
                                    [](auto& r)
                                    {
                                        Range(r);
                                        r.zlType = 2;
                                        r.Radius = 650;
                                        r.width_begin = 1520;
                                        r.width_end = 1530;
                                        r.wear_begin = 1;
                                        r.wear_end = 2;
                                    }),
        Sample<VAprinfoCheckSectionRecord>("CheckSectionRecord", 37,
                                           [](auto& r)
                                           {
                                               Range(r);
                                               r.isThere = 1;
                                               // Four values that a float holds exactly, at 4 bytes
                                               // each: 21 + 16 = 37.
                                               r.mo_width = 1521.5f;
                                               r.sko_width = 1.25f;
                                               r.mo_level = -3.5f;
                                               r.sko_level = 2.75f;
                                           }),
        Sample<VAprinfoRepairRecord>("RepairRecord", 65 + T_B,
                                     [t1, t2](auto& r)
                                     {
                                         Range(r);
                                         r.isThere = 1;
                                         // A time counts 20 bytes: 21 + 2 * 20 + 4 for type_id =
                                         // 65. TestrunRecord agrees: 21 + 4 + 40 + 44 = 109.
                                         r.start_date = t1;
                                         r.end_date = t2;
                                         r.type_id = 9;
                                         r.type_descr = TEXT_B;
                                     }),
        Sample<VAprinfoTestrunRecord>("TestrunRecord", 109,
                                      [t1, t2](auto& r)
                                      {
                                          Range(r);
                                          r.isThere = 1;
                                          r.machine = 3;
                                          r.date_start = t1;
                                          r.date_end = t2;
                                          r.spd = SampleSpeeds();
                                      }),
        Sample<VAprinfoTrafficRecord>("TrafficRecord", 28,
                                      [](auto& r)
                                      {
                                          Range(r);
                                          r.traffic = 87.5;
                                      }),
        Sample<VAprinfoTempSpeedRecord>("TempSpeedRecord", 68 + T_A + T_B,
                                        [t1, t2](auto& r)
                                        {
                                            Range(r);
                                            r.spd = SampleSpeeds();
                                            r.reason_id = 11;
                                            r.reason_full = TEXT_A;
                                            r.reason_short = TEXT_B;
                                            // The times are not in the binary size: 20 + 44 for
                                            // the speeds + 4 for reason_id already gives the 68
                                            // before the texts.
                                            r.time_start = t1;
                                            r.time_end = t2;
                                        }),
        Sample<VAprinfoPkRecord>("PkRecord", 32,
                                 [](auto& r)
                                 {
                                     Range(r);
                                     r.km = 101;
                                     r.pk = 4;
                                     // Negative, as in a picket whose metres count down while the
                                     // coordinate grows. The three numbers take 4 bytes each: 20 +
                                     // 12 = 32.
                                     r.len = -100;
                                 }),
        Sample<VAprinfoKmRecord>("KmRecord", 32,
                                 [](auto& r)
                                 {
                                     Range(r, 1000, 2000);
                                     r.km = 101;
                                     r.len = 1000;
                                     r.start_m = 0;
                                     // Must come last, since the pickets are derived from the
                                     // values set above. They are not counted in the size: km, len
                                     // and start_m alone take 20 up to 32.
                                     r.BuildPickets();
                                 }),
        Sample<VAprinfoSwitchRecord>("SwitchRecord", 49 + T_A + T_B,
                                     [](auto& r)
                                     { r = VAprinfoSwitchRecord(1, -1, 1000, TEXT_A, TEXT_B, 4000000000u); }),
        Sample<VAprinfoLineClassRecord>("LineClassRecord", 28 + T_A + T_B + T_C,
                                        [](auto& r)
                                        {
                                            Range(r);
                                            r.value_line_class = 2;
                                            r.value_line_spec = 5;
                                            r.descr_line_class = TEXT_A;
                                            r.descr_line_spec = TEXT_B;
                                            r.descr_line_spec_short = TEXT_C;
                                        }),
        Sample<VAprinfoControlAreaRecord>("ControlAreaRecord", 29,
                                          [](auto& r)
                                          {
                                              Range(r);
                                              r.isThere = 1;
                                              r.mo = 1520.5f;
                                              r.sko = 0.75f;
                                          }),
        Sample<VAprinfoBasicLabel>("BasicLabel", 12, [](auto& r) { r.coord = 1234.5; }),
        Sample<VAprinfoWobLabel>("WobLabel", 28,
                                 [](auto& r)
                                 {
                                     // Alone the label has the same 28 bytes as inside WobRecord:
                                     // 12 + 4 * 4.
                                     r.coord = 1234.5;
                                     r.fixTemp = 30;
                                     r.minTemp = -45;
                                     r.maxTemp = 60;
                                     r.startShift = -3;
                                 }),
        Sample<VAprinfoCrvLabel>("CrvLabel", 16,
                                 [](auto& r)
                                 {
                                     r.coord = 1234.5;
                                     r.value = 62.5f;
                                 }),
        Sample<VAprinfoProfLabel>("ProfLabel", 16,
                                  [](auto& r)
                                  {
                                      r.coord = 1234.5;
                                      r.value = -3.25f;
                                  }),
        Sample<VAprinfoCrossing>("Crossing", 24 + T_C,
                                 [](auto& r)
                                 {
                                     r.coord = 1234.5;
                                     r.name = TEXT_C;
                                     r.side = -1;
                                     // side takes 4 bytes and len 8, so 12 grows to 24 before the
                                     // name.
                                     r.len = 12.5;
                                 }),
        Sample<VAprinfoRFID>("RFID", 12 + T_A,
                             [](auto& r)
                             {
                                 r.coord = 1234.5;
                                 r.name = TEXT_A;
                             }),
        Sample<VAprinfoGNSSLabel>("GNSSLabel", 36,
                                  [](auto& r)
                                  {
                                      r.coord = 1234.5;
                                      r.latitude = 55.75;
                                      // 37.62 has no exact float, unlike the other two values, so
                                      // this is the field that reveals a loss of precision.
                                      r.longitude = 37.62;
                                      r.altitude = 156.5;
                                  }),
        Sample<VAprinfoPlanRadius>("PlanRadius", 60,
                                   [](auto& r)
                                   {
                                       r.radius = 650;
                                       r.width = 1530;
                                       r.wear = 3;
                                       // The coordinates run from 1 to 4, so a swapped pair is
                                       // noticed.
                                       r.latStart = 1;
                                       r.latEnd = 2;
                                       r.longStart = 3;
                                       r.longEnd = 4;
                                   }),
        Sample<VAprinfoLevelRadius>("LevelRadius", 12, [](auto& r) { r.level = 95.5; }),
    };
}

// An empty vector stands for failure. The smallest sample takes 12 bytes, so it cannot be mistaken
// for a good result.
std::vector<std::uint8_t> BinaryBytes(const VAprinfoObjectBasis& record)
{
    const std::uint64_t size = record.GetBinarySize();
    VDataBlock block;
    block.Create(10, 10, size, 1, size, 0, VBlockLayout::Records, VBlockCompression::Plain);
    std::uint64_t position = 0;
    // Success alone is not enough: a write that stops short of size would leave bytes in the
    // result that the record never wrote. A BasicLabel, for example, must move position from 0 to
    // exactly 12.
    if (!record.WriteBinary(block, position) || position != size)
        return {};
    // Copied out, because the block and its data pointer end with this function.
    return std::vector<std::uint8_t>(block.GetData(), block.GetData() + size);
}
