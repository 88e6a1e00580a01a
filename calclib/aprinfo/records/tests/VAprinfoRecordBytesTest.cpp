// Records read from bytes laid out by hand in the stored field order, which for some classes is not the
// order of their members: a reader or writer that swaps two fields of one size keeps every size and every
// round trip, and only bytes of the stored order show it.

#include "calclib/aprinfo/records/tests/AprinfoRecordSamples.h"

#include "c4flib/VDataBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{

// Little-endian fields in the order they are added.
class VStoredBytes
{
public:
    // Copies the value as it lies in memory, so the result is little-endian only on a
    // little-endian machine. The number of bytes follows from T, and returning the object lets a
    // case be written as one chain.
    template <class T> VStoredBytes& Add(T value)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + sizeof(T));
        return *this;
    }
    VStoredBytes& Id(std::uint32_t id) { return Add(id); }
    VStoredBytes& Range(double base, double end) { return Add(base).Add(end); }
    // The presence flag is a single byte, so the fields after it start at an odd offset, 21 when
    // the id comes first.
    VStoredBytes& Object(double base, double end, std::uint8_t isThere) { return Range(base, end).Add(isThere); }
    VStoredBytes& I32(std::int32_t value) { return Add(value); }
    // The named adders fix the width whatever literal is passed: F32(600) stores a 4-byte float,
    // while Add(600) would store an int with different bits.
    VStoredBytes& F32(float value) { return Add(value); }
    VStoredBytes& F64(double value) { return Add(value); }
    // A UTF-8 text field.
    VStoredBytes& Text(const std::string& utf8)
    {
        // The length counts UTF-8 bytes, not letters: "Уфа" has a length of 6 and takes 14 bytes
        // with its header.
        Add<std::uint32_t>(0xABECAE13).Add(static_cast<std::uint32_t>(utf8.size()));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        return *this;
    }
    // A date-time field: year, month, day of week, day, hour, minute, second, millisecond.
    VStoredBytes& Time(const std::array<std::uint16_t, 8>& fields)
    {
        // Tag and eight 16-bit fields make 20 bytes. The day of week stands before the day, so
        // {2023, 5, 3, 17} is Wednesday, 17 May.
        Add<std::uint32_t>(0xABECAE04);
        for (std::uint16_t field : fields)
            Add(field);
        return *this;
    }
    // A speed-set field with 120 for passenger trains and 80 for freight trains (mask 1 | 2).
    VStoredBytes& PassengerAndFreightSpeeds()
    {
        // The 18 is the number of 16-bit words that follow: the mask, a zero word, two speeds and
        // fourteen more zeros. The whole field takes 44 bytes.
        Add<std::uint32_t>(0xABECAE02).Add<std::uint32_t>(18).Add<std::uint16_t>(3).Add<std::uint16_t>(0);
        Add<std::int16_t>(120).Add<std::int16_t>(80);
        // Starts at 4 because the mask, the zero word and the two speeds already fill words 0 to
        // 3; a change in either place must keep the total at 18.
        for (int word = 4; word < 18; ++word)
            Add<std::uint16_t>(0);
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

// Puts the members into the order VStoredBytes::Time writes them, so a date can be compared in one
// step with the list it was built from.
std::array<std::uint16_t, 8> Fields(const VDateTime& t)
{
    return {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond};
}

// Builds the expected set through the setter instead of from bytes, so comparing it with a read
// record checks the decoding. Indexes 0 and 1 correspond to mask bits 1 and 2.
VSpeeds PassengerAndFreight()
{
    VSpeeds speeds;
    speeds.SetSpeed(0, 120);
    speeds.SetSpeed(1, 80);
    return speeds;
}

// Hides the record class behind a function, which lets cases for different classes share one table
// and one loop.
struct VStoredCase
{
    std::string name;
    std::vector<std::uint8_t> bytes;
    // Reads the bytes into a fresh record and checks its fields; returns the record.
    std::function<std::unique_ptr<VAprinfoObjectBasis>(const VDataBlock&, std::uint64_t&)> read;
};

// R has to be named by the caller, since it cannot be deduced from a lambda passed as a
// std::function. The returned reader holds its own copy of the check because it runs after this
// call has ended.
template <class R> VStoredCase Case(std::string name, const VStoredBytes& bytes, std::function<void(const R&)> expect)
{
    return {std::move(name), bytes.bytes,
            [expect](const VDataBlock& block, std::uint64_t& position)
            {
                auto record = std::make_unique<R>();
                // EXPECT is used because ASSERT needs a function returning void, and this lambda
                // returns the record. After a failed read the field checks still run and report
                // what was filled in.
                EXPECT_TRUE(record->ReadBinary(block, position));
                expect(*record);
                return std::unique_ptr<VAprinfoObjectBasis>(std::move(record));
            }};
}

} // namespace

// Runs each case in two directions: the hand-built bytes are read into a fresh record and checked
// field by field, then that record is written and must give the same bytes.
TEST(AprinfoRecordBinary, HandBuiltBytesInTheStoredOrderReadIntoTheRightFieldsAndAreWrittenAgain)
{
    // Texts of one field set have one UTF-8 length ("Уфа", "Ока" and "Юга" are 6 bytes each), so that only
    // the order tells them apart.
    const std::vector<VStoredCase> cases = {
        Case<VAprinfoDistRecord>("distance: codes after their names",
                                 VStoredBytes()
                                     .Id(0xABECBD09)
                                     .Range(100, 200)
                                     .Text("ПЧ-7")
                                     .Text("Уфа")
                                     .I32(11)
                                     .Text("Ока")
                                     .I32(22)
                                     .Text("Юга"),
                                 [](const VAprinfoDistRecord& r)
                                 {
                                     // "ПЧ-7" is also 6 bytes long, so the four texts can trade
                                     // places without changing the size. The two codes differ, 11
                                     // and 22, for the same reason.
                                     EXPECT_EQ(r.pchCode, L"ПЧ-7");
                                     EXPECT_EQ(r.pchName, L"Уфа");
                                     EXPECT_EQ(r.nodCode, 11);
                                     EXPECT_EQ(r.nodName, L"Ока");
                                     EXPECT_EQ(r.roadCode, 22);
                                     EXPECT_EQ(r.roadName, L"Юга");
                                     // Neither this field nor the next has bytes in the case, so
                                     // the values are those a fresh record starts with.
                                     EXPECT_EQ(r.distType, L"ПЧ");
                                     EXPECT_EQ(r.ekasuiVer, L"");
                                 }),
        Case<VAprinfoLineClassRecord>(
            "line class: each value before its text",
            VStoredBytes().Id(0xABECBD21).Range(100, 200).I32(3).Text("Уфа").I32(5).Text("Ока").Text("Юга"),
            [](const VAprinfoLineClassRecord& r)
            {
                // Both values are 4-byte integers and the three texts are equally long, so only
                // their contents show a swap. The short description has no number before it.
                EXPECT_EQ(r.value_line_class, 3);
                EXPECT_EQ(r.descr_line_class, L"Уфа");
                EXPECT_EQ(r.value_line_spec, 5);
                EXPECT_EQ(r.descr_line_spec, L"Ока");
                EXPECT_EQ(r.descr_line_spec_short, L"Юга");
            }),
        Case<VAprinfoDivisionRecord>("division: nine texts, no type",
                                     VStoredBytes()
                                         .Id(0xABECBD0A)
                                         .Object(100, 200, 1)
                                         .Text("c1")
                                         .Text("n1")
                                         .Text("f1")
                                         .Text("c2")
                                         .Text("f2")
                                         .Text("c3")
                                         .Text("f3")
                                         .Text("c4")
                                         .Text("f4"),
                                     [](const VAprinfoDivisionRecord& r)
                                     {
                                         EXPECT_EQ(r.isThere, 1);
                                         // The digit in each text gives the level and the letter
                                         // gives the field. Only the first level stores a name;
                                         // the other three have just a code and a fio, which makes
                                         // nine texts.
                                         EXPECT_EQ(r.pchCode, L"c1");
                                         EXPECT_EQ(r.pchName, L"n1");
                                         EXPECT_EQ(r.pchFio, L"f1");
                                         EXPECT_EQ(r.pchuCode, L"c2");
                                         EXPECT_EQ(r.pchuFio, L"f2");
                                         EXPECT_EQ(r.pdCode, L"c3");
                                         EXPECT_EQ(r.pdFio, L"f3");
                                         EXPECT_EQ(r.pdbCode, L"c4");
                                         EXPECT_EQ(r.pdbFio, L"f4");
                                         // Not among the stored texts, so the default of the fresh
                                         // record remains.
                                         EXPECT_EQ(r.distType, L"ПЧ");
                                     }),
        Case<VAprinfoSwitchRecord>("switch",
                                   VStoredBytes()
                                       .Id(0xABECBD20)
                                       .Object(997, 1031, 1)
                                       .I32(1)
                                       .I32(-1)
                                       .F64(1000)
                                       .F64(1028)
                                       .Text("N-12")
                                       .Text("1/11")
                                       .Add<std::uint32_t>(77),
                                   [](const VAprinfoSwitchRecord& r)
                                   {
                                       // The two integers differ in sign, so reading side before
                                       // dir would be noticed.
                                       EXPECT_EQ(r.dir, 1);
                                       EXPECT_EQ(r.side, -1);
                                       // Both coordinates lie inside the extent 997 to 1031 and
                                       // are stored next to each other as doubles; distinct
                                       // numbers tell them apart.
                                       EXPECT_EQ(r.o, 1000);
                                       EXPECT_EQ(r.x, 1028);
                                       EXPECT_EQ(r.num, L"N-12");
                                       EXPECT_EQ(r.cross_mark, L"1/11");
                                       // The uid comes last, which is why the older form of this
                                       // record can be made by cutting off four bytes.
                                       EXPECT_EQ(r.uid, 77u);
                                   }),
        Case<VAprinfoTempSpeedRecord>(
            "temporary speed: speeds first, then the reason",
            VStoredBytes().Id(0xABECBD17).Range(100, 200).PassengerAndFreightSpeeds().I32(4).Text("Уфа").Text("Ока"),
            [](const VAprinfoTempSpeedRecord& r)
            {
                // Compares the whole set, so the entries without a speed must match as well as the
                // two that were given.
                EXPECT_EQ(r.spd, PassengerAndFreight());
                EXPECT_EQ(r.reason_id, 4);
                EXPECT_EQ(r.reason_full, L"Уфа");
                EXPECT_EQ(r.reason_short, L"Ока");
            }),
        Case<VAprinfoKmRecord>("kilometre", VStoredBytes().Id(0xABECBD19).Range(100, 1100).I32(12).F32(-1000).F32(990),
                               [](const VAprinfoKmRecord& r)
                               {
                                   // The two ends of the extent are checked here directly; in the
                                   // other cases they are covered by comparing the rewritten
                                   // bytes.
                                   EXPECT_EQ(r.base, 100);
                                   EXPECT_EQ(r.end, 1100);
                                   EXPECT_EQ(r.km, 12);
                                   // A negative length must come back with its sign. Like start_m
                                   // after it, it is a 4-byte float, so exchanging the two would
                                   // leave the record at 32 bytes.
                                   EXPECT_EQ(r.len, -1000.f);
                                   EXPECT_EQ(r.start_m, 990.f);
                               }),
        Case<VAprinfoPkRecord>("picket", VStoredBytes().Id(0xABECBD18).Range(100, 200).I32(12).I32(3).F32(100),
                               [](const VAprinfoPkRecord& r)
                               {
                                   // Kilometre and picket are neighbouring integers; 12 and 3 show
                                   // which comes first.
                                   EXPECT_EQ(r.km, 12);
                                   EXPECT_EQ(r.pk, 3);
                                   EXPECT_EQ(r.len, 100.f);
                               }),
        Case<VAprinfoPntRecord>(
            "station", VStoredBytes().Id(0xABECBD0C).Object(100, 200, 0).Text("Уфа").Text("Ока").F64(150).I32(9),
            [](const VAprinfoPntRecord& r)
            {
                // The flag is 0 here and 1 in the division case, so a reader that ignored the byte
                // and used a constant would fail one of them.
                EXPECT_EQ(r.isThere, 0);
                EXPECT_EQ(r.name, L"Уфа");
                EXPECT_EQ(r.nameReverse, L"Ока");
                // The 8-byte axis precedes the 4-byte code; the two texts before it are equally
                // long and can be told apart only by content.
                EXPECT_EQ(r.axis, 150);
                EXPECT_EQ(r.code, 9);
            }),
        Case<VAprinfoWidthRecord>(
            "norm section",
            VStoredBytes().Id(0xABECBD12).Range(100, 200).I32(2).F32(600).F32(1520).F32(1530).F32(4).F32(6),
            [](const VAprinfoWidthRecord& r)
            {
                // Five floats follow the type, each with a different value, so any exchange among
                // them shows up.
                EXPECT_EQ(r.zlType, 2);
                EXPECT_EQ(r.Radius, 600.f);
                EXPECT_EQ(r.width_begin, 1520.f);
                EXPECT_EQ(r.width_end, 1530.f);
                EXPECT_EQ(r.wear_begin, 4.f);
                EXPECT_EQ(r.wear_end, 6.f);
            }),
        Case<VAprinfoZLRecord>("zero line", VStoredBytes().Id(0xABECBD11).Range(100, 200).I32(3).F64(7.5).F64(-2.5),
                               [](const VAprinfoZLRecord& r)
                               {
                                   EXPECT_EQ(r.zlType, 3);
                                   // Opposite signs separate the value at the base from the value
                                   // at the end.
                                   EXPECT_EQ(r.value_base, 7.5);
                                   EXPECT_EQ(r.value_end, -2.5);
                               }),
        Case<VAprinfoRepairRecord>(
            "repair",
            VStoredBytes()
                .Id(0xABECBD14)
                .Object(100, 200, 1)
                .Time({2023, 5, 3, 17, 10, 20, 30, 400})
                .Time({2024, 1, 2, 2, 3, 4, 5, 6})
                .I32(8)
                .Text("Уфа"),
            [](const VAprinfoRepairRecord& r)
            {
                // All eight numbers of the start date differ, so an exchange of any two is seen.
                // In the end date the day of week and the day are both 2, so it could not show
                // that exchange alone.
                EXPECT_EQ(Fields(r.start_date), (std::array<std::uint16_t, 8>{2023, 5, 3, 17, 10, 20, 30, 400}));
                EXPECT_EQ(Fields(r.end_date), (std::array<std::uint16_t, 8>{2024, 1, 2, 2, 3, 4, 5, 6}));
                EXPECT_EQ(r.type_id, 8);
                EXPECT_EQ(r.type_descr, L"Уфа");
            }),
        Case<VAprinfoTestrunRecord>("track-machine run",
                                    VStoredBytes()
                                        .Id(0xABECBD15)
                                        .Object(100, 200, 1)
                                        .I32(2)
                                        .Time({2023, 5, 3, 17, 0, 0, 0, 0})
                                        .Time({2023, 6, 5, 1, 0, 0, 0, 0})
                                        .PassengerAndFreightSpeeds(),
                                    [](const VAprinfoTestrunRecord& r)
                                    {
                                        EXPECT_EQ(r.machine, 2);
                                        // The months are enough to tell the start from the end;
                                        // the remaining parts of both dates are covered when the
                                        // record is written again.
                                        EXPECT_EQ(r.date_start.month, 5);
                                        EXPECT_EQ(r.date_end.month, 6);
                                        EXPECT_EQ(r.spd, PassengerAndFreight());
                                    }),
        Case<VAprinfoCheckSectionRecord>(
            "check section", VStoredBytes().Id(0xABECBD13).Object(100, 200, 1).F32(1.5).F32(2.5).F32(3.5).F32(4.5),
            [](const VAprinfoCheckSectionRecord& r)
            {
                // The mean and deviation for width come first, then the pair for level. The values
                // are exact in binary, so plain equality holds for floats.
                EXPECT_EQ(r.mo_width, 1.5f);
                EXPECT_EQ(r.sko_width, 2.5f);
                EXPECT_EQ(r.mo_level, 3.5f);
                EXPECT_EQ(r.sko_level, 4.5f);
            }),
        Case<VAprinfoWobLabel>("long-rail label",
                               VStoredBytes().Id(0xABECFC02).F64(150).I32(25).I32(-30).I32(40).I32(7),
                               [](const VAprinfoWobLabel& r)
                               {
                                   EXPECT_EQ(r.coord, 150);
                                   // Four integers in a row: the fixing temperature precedes the
                                   // limits, so the stored order is 25, -30, 40 and not ascending.
                                   EXPECT_EQ(r.fixTemp, 25);
                                   EXPECT_EQ(r.minTemp, -30);
                                   EXPECT_EQ(r.maxTemp, 40);
                                   EXPECT_EQ(r.startShift, 7);
                               }),
        Case<VAprinfoCrossing>("level crossing", VStoredBytes().Id(0xABECFC05).F64(150).Text("Уфа").I32(-1).F64(12.5),
                               [](const VAprinfoCrossing& r)
                               {
                                   EXPECT_EQ(r.name, L"Уфа");
                                   // The integer sits between a text of variable length and a
                                   // double, so a wrong width for it would spoil the length that
                                   // follows.
                                   EXPECT_EQ(r.side, -1);
                                   EXPECT_EQ(r.len, 12.5);
                               }),
        Case<VAprinfoGNSSLabel>("GNSS mark", VStoredBytes().Id(0xABECFC07).F64(150).F64(55.75).F64(37.5).F64(140),
                                [](const VAprinfoGNSSLabel& r)
                                {
                                    // The 150 before these three doubles is the coordinate of the
                                    // label; skipping it would put 150 into the latitude.
                                    EXPECT_EQ(r.latitude, 55.75);
                                    EXPECT_EQ(r.longitude, 37.5);
                                    EXPECT_EQ(r.altitude, 140);
                                }),
        Case<VAprinfoPlanRadius>(
            "plan radius element",
            VStoredBytes().Id(0xABECE701).F64(600).F64(1525).F64(3).F64(55.1).F64(55.2).F64(37.1).F64(37.2),
            [](const VAprinfoPlanRadius& r)
            {
                EXPECT_EQ(r.radius, 600);
                EXPECT_EQ(r.width, 1525);
                EXPECT_EQ(r.wear, 3);
                // Both latitudes come before both longitudes, each as start then end. A number
                // such as 55.1 is not exact in binary, but the same literal is stored and
                // compared, so equality still holds.
                EXPECT_EQ(r.latStart, 55.1);
                EXPECT_EQ(r.latEnd, 55.2);
                EXPECT_EQ(r.longStart, 37.1);
                EXPECT_EQ(r.longEnd, 37.2);
            }),
    };
    for (const VStoredCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VDataBlock block;
        // Creation and writing are asserted, since a block that was not filled would make the
        // field checks below report the wrong cause.
        ASSERT_TRUE(block.Create(10, 10, c.bytes.size(), 1, c.bytes.size(), 0, VBlockLayout::Records,
                                 VBlockCompression::Plain));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.WriteBytes(c.bytes.data(), c.bytes.size(), position));
        position = 0;
        const auto record = c.read(block, position);
        // Catches a reader that fills the fields correctly but stops before the last byte, which
        // would misplace the next record in a list.
        EXPECT_EQ(position, c.bytes.size());
        // The writer lays the fields out in the same order.
        EXPECT_EQ(BinaryBytes(*record), c.bytes);
    }
}
