/*
 * Writes sample records to their binary form, reads them back through a VDataBlock and checks
 * values, validity and the position where reading stopped. Damaged or older inputs are made by
 * editing written bytes or by laying fields out by hand, then passed to ReadInto, which starts
 * each read at 0 and hands back the final position. That position matters as much as the result,
 * since it shows how many bytes a refused or tolerated field consumed. Several edits count back
 * from the end of the bytes and therefore depend on which field a record stores last.
 */
#include "calclib/aprinfo/records/tests/AprinfoRecordSamples.h"

#include "c4flib/VDataBlock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

// A block holding exactly these bytes.
std::unique_ptr<VDataBlock> BlockOf(const std::vector<std::uint8_t>& bytes)
{
    auto block = std::make_unique<VDataBlock>();
    block->Create(10, 10, bytes.size(), 1, bytes.size(), 0, VBlockLayout::Records, VBlockCompression::Plain);
    std::uint64_t position = 0;
    // The write has its own position, so callers begin reading with a separate one.
    block->WriteBytes(bytes.data(), bytes.size(), position);
    return block;
}

// Appends the in-memory bytes of the value, so the type decides the width. Callers name it
// explicitly: Put<double>(km, 100) adds eight bytes, while the bare literal would add the four of
// an int.
template <class T> void Put(std::vector<std::uint8_t>& bytes, T value)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

// The length counts 16-bit units, not bytes: five letters give a count of 5 and ten bytes of text
// after the 8-byte header.
void PutUtf16Text(std::vector<std::uint8_t>& bytes, const std::u16string& text)
{
    Put<std::uint32_t>(bytes, 0xABECAE01);
    Put<std::uint32_t>(bytes, static_cast<std::uint32_t>(text.size()));
    for (char16_t unit : text)
        Put<std::uint16_t>(bytes, unit);
}

// The position is output only: it is set to 0 first, so tests can reuse one variable for several
// reads.
template <class T> bool ReadInto(T& record, const std::vector<std::uint8_t>& bytes, std::uint64_t& position)
{
    const auto block = BlockOf(bytes);
    position = 0;
    return record.ReadBinary(*block, position);
}

} // namespace

// Works through the common record interface, so one loop serves all sample classes. Fields cannot
// be compared that way; writing the copy again and comparing bytes takes their place.
TEST(AprinfoRecordBinary, EveryClassWritesItsSizeAndReadsBackTheSameBytes)
{
    for (const VRecordSample& sample : AllRecordSamples())
    {
        SCOPED_TRACE(sample.name);
        const auto record = sample.make();
        EXPECT_EQ(record->GetBinarySize(), sample.binarySize);
        const std::vector<std::uint8_t> bytes = BinaryBytes(*record);
        ASSERT_EQ(bytes.size(), sample.binarySize);
        std::uint32_t id = 0;
        // The class id opens the stored form. memcpy reads it without relying on the alignment of
        // the byte buffer.
        std::memcpy(&id, bytes.data(), 4);
        EXPECT_EQ(id, record->GetClassId());

        const auto block = BlockOf(bytes);
        const auto copy = sample.fresh();
        // A fresh record must start out invalid, otherwise the check after the read would prove
        // nothing.
        EXPECT_FALSE(copy->IsValid());
        std::uint64_t position = 0;
        ASSERT_TRUE(copy->ReadBinary(*block, position));
        EXPECT_EQ(position, bytes.size());
        EXPECT_TRUE(copy->IsValid());
        EXPECT_EQ(BinaryBytes(*copy), bytes);

        // Every shorter stretch of the same bytes is refused without a read past its end.
        for (std::size_t cut : {bytes.size() - 1, bytes.size() / 2, std::size_t{3}})
        {
            const auto shortBlock = BlockOf(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
            const auto partial = sample.fresh();
            std::uint64_t at = 0;
            EXPECT_FALSE(partial->ReadBinary(*shortBlock, at)) << "cut at " << cut;
            EXPECT_LE(at, cut);
        }
    }
}

TEST(AprinfoRecordBinary, FieldsOutsideTheBinaryFormKeepTheirDefaults)
{
    VAprinfoSpalaRecord spala;
    spala.value = 3;
    // Set to a value other than the default, so the 0 in the copy shows that this field is not
    // stored.
    spala.value_original = 17;
    VAprinfoSpalaRecord spalaCopy;
    std::uint64_t position = 0;
    ASSERT_TRUE(ReadInto(spalaCopy, BinaryBytes(spala), position));
    EXPECT_EQ(spalaCopy.value, 3);
    EXPECT_EQ(spalaCopy.value_original, 0);

    VAprinfoTempSpeedRecord speed;
    speed.time_start = VDateTime(2020, 1, 1);
    speed.reason_full = L"Путевые работы";
    VAprinfoTempSpeedRecord speedCopy;
    ASSERT_TRUE(ReadInto(speedCopy, BinaryBytes(speed), position));
    // The stored text arrives while the start time stays null, so the null comes from the format
    // and not from a failed read.
    EXPECT_EQ(speedCopy.reason_full, L"Путевые работы");
    EXPECT_TRUE(speedCopy.time_start.IsNull());

    // The uid is the last field stored, so finding 5 there also shows that the fields before it
    // were read at their full widths.
    const VAprinfoSwitchRecord sw(1, 0, 1000, L"12", L"1/11", 5);
    VAprinfoSwitchRecord swCopy;
    ASSERT_TRUE(ReadInto(swCopy, BinaryBytes(sw), position));
    EXPECT_DOUBLE_EQ(swCopy.x, sw.x);
    EXPECT_DOUBLE_EQ(swCopy.front, 0);
    EXPECT_EQ(swCopy.uid, 5u);
}

TEST(AprinfoRecordBinary, OlderKilometreAndSwitchIdsAreRead)
{
    // The older kilometre form takes 28 bytes: id 4, two doubles 16, number 4 and length 4. It has
    // no start_m.
    std::vector<std::uint8_t> km;
    Put<std::uint32_t>(km, VAprinfoKmRecord::OLD_CLASS_ID);
    Put<double>(km, 100);
    Put<double>(km, 1100);
    Put<std::int32_t>(km, 7);
    Put<float>(km, 1000);
    VAprinfoKmRecord oldKm;
    // A value left from before must not survive: reading the older form has to set start_m to 0.
    oldKm.start_m = 5;
    std::uint64_t position = 0;
    ASSERT_TRUE(ReadInto(oldKm, km, position));
    EXPECT_EQ(position, 28u);
    // The record remembers the id it was read with, but writing ignores it: the result carries the
    // current id and grows to 32 bytes by the 4-byte start_m.
    EXPECT_EQ(oldKm.classId, VAprinfoKmRecord::OLD_CLASS_ID);
    EXPECT_FLOAT_EQ(oldKm.start_m, 0);
    EXPECT_EQ(oldKm.km, 7);
    const std::vector<std::uint8_t> rewritten = BinaryBytes(oldKm);
    ASSERT_EQ(rewritten.size(), 32u);
    std::uint32_t id = 0;
    std::memcpy(&id, rewritten.data(), 4);
    EXPECT_EQ(id, VAprinfoKmRecord::CLASS_ID);

    VAprinfoSwitchRecord modern(1, 0, 1000, L"5", L"1/9", 77);
    std::vector<std::uint8_t> sw = BinaryBytes(modern);
    sw.resize(sw.size() - 4); // the older form has no uid
    const std::uint32_t oldId = VAprinfoSwitchRecord::OLD_CLASS_ID;
    std::memcpy(sw.data(), &oldId, 4);
    VAprinfoSwitchRecord oldSwitch;
    ASSERT_TRUE(ReadInto(oldSwitch, sw, position));
    EXPECT_EQ(position, sw.size());
    // The older form leaves the uid at the all-ones value instead of the 77 cut from the bytes.
    EXPECT_EQ(oldSwitch.uid, 0xFFFFFFFFu);
    EXPECT_EQ(oldSwitch.cross_mark, L"1/9");
}

TEST(AprinfoRecordBinary, Utf16TextsReadLikeUtf8Texts)
{
    std::vector<std::uint8_t> bytes;
    Put<std::uint32_t>(bytes, VAprinfoRFID::CLASS_ID);
    Put<double>(bytes, 12.5);
    PutUtf16Text(bytes, u"Метка");
    VAprinfoRFID rfid;
    std::uint64_t position = 0;
    ASSERT_TRUE(ReadInto(rfid, bytes, position));
    // Id and coordinate take 12 bytes, the text header 8 and the five letters 10, so reading ends
    // at 30.
    EXPECT_EQ(position, 12u + 8 + 2 * 5);
    EXPECT_EQ(rfid.name, L"Метка");
}

TEST(AprinfoRecordBinary, MismatchesEndTheRecordRead)
{
    // Index bodies are shared by the sleeper and the equalising-joint records.
    VAprinfoIndexRecord index;
    index.value = 2;
    const std::vector<std::uint8_t> indexBytes = BinaryBytes(index);
    VAprinfoSpalaRecord spala;
    VAprinfoChamJointRecord joint;
    std::uint64_t position = 0;
    EXPECT_TRUE(ReadInto(spala, indexBytes, position));
    EXPECT_TRUE(ReadInto(joint, indexBytes, position));

    // A wrong class id consumes the id alone.
    VAprinfoRailRecord rail;
    EXPECT_FALSE(ReadInto(rail, indexBytes, position));
    EXPECT_EQ(position, 4u);

    // A radius element of the wrong class stops a plan curve after that element's id.
    VAprinfoPlanCurve curve;
    curve.radius.resize(2);
    std::vector<std::uint8_t> curveBytes = BinaryBytes(curve);
    // A radius element takes 60 bytes, a 4-byte id and seven doubles, and the radius list closes
    // the curve, so the second element starts 60 bytes before the end.
    const std::size_t secondElement = curveBytes.size() - 60;
    const std::uint32_t levelId = VAprinfoLevelRadius::CLASS_ID;
    std::memcpy(curveBytes.data() + secondElement, &levelId, 4);
    VAprinfoPlanCurve broken;
    EXPECT_FALSE(ReadInto(broken, curveBytes, position));
    EXPECT_EQ(position, secondElement + 4);

    // A temporary speed record does not check its reason texts: a wrong tag skips four bytes.
    VAprinfoTempSpeedRecord speed;
    // Both texts are emptied because their default is not empty. Each then takes 8 bytes, a tag
    // and a zero length, which places the full reason 16 bytes before the end.
    speed.reason_full = L"";
    speed.reason_short = L"";
    std::vector<std::uint8_t> speedBytes = BinaryBytes(speed);
    const std::uint32_t wrongTag = 0x12345678;
    const std::size_t reasonFull = speedBytes.size() - 16;
    std::memcpy(speedBytes.data() + reasonFull, &wrongTag, 4);
    // Removes the length that followed the overwritten tag. A reader that skips just the four
    // wrong bytes then lands on the tag of the short reason and finishes at the end of the data.
    speedBytes.erase(speedBytes.begin() + reasonFull + 4, speedBytes.begin() + reasonFull + 8);
    VAprinfoTempSpeedRecord lenient;
    EXPECT_TRUE(ReadInto(lenient, speedBytes, position));
    EXPECT_EQ(position, speedBytes.size());
    // The skipped text keeps the default of the fresh record.
    EXPECT_EQ(lenient.reason_full, L"Не определён");

    // A list that claims more elements than the data holds ends at the data.
    VAprinfoWobRecord wob;
    std::vector<std::uint8_t> wobBytes = BinaryBytes(wob);
    const std::uint32_t hugeCount = 0xFFFFFFFF;
    // With no labels the record ends in its label count, so the last four bytes are the ones to
    // replace.
    std::memcpy(wobBytes.data() + wobBytes.size() - 4, &hugeCount, 4);
    VAprinfoWobRecord lying;
    EXPECT_FALSE(ReadInto(lying, wobBytes, position));
    EXPECT_TRUE(lying.labels.empty());
}

TEST(AprinfoRecordBinary, WritingNeverPassesTheBuffer)
{
    VAprinfoPntRecord point;
    point.name = L"Станция";
    VDataBlock block;
    const std::uint64_t size = point.GetBinarySize();
    // One byte less than the record needs, computed from the record itself so that it stays one
    // short if the layout grows.
    block.Create(10, 10, size - 1, 1, size - 1, 0, VBlockLayout::Records, VBlockCompression::Plain);
    std::uint64_t position = 0;
    EXPECT_FALSE(point.WriteBinary(block, position));
    EXPECT_LE(position, size - 1);
}
