/*
 * Checks how VAprinfo reads its block in the three stored forms, binary versions 1 and 2 and the
 * tag tree, and how it writes the block into a file. VBytes puts a payload together field by
 * field, BlockOf wraps it into a VDataBlock, and ReadBlock turns that into lists. Version1 and
 * Version2 hold the same track, so ExpectCommonData can judge every form. Version2 leaves out the
 * end mark so that a test can add sections first; the test must then put 0xAB04CEFA itself, or the
 * reading fails.
 */
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/platform/WidePaths.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/aprinfo/tests/AprinfoLegacyBytes.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace
{

// Payload bytes with the fields of the tagged versions: texts, times, records and their sections.
class VBytes : public VPayloadBytes<VBytes>
{
public:    VBytes& Text(const std::wstring& text)
    {
        // The length goes before the text and counts UTF-8 bytes, not characters; no zero byte
        // ends the text.
        const std::string utf8 = WStringToUtf8(text);
        Put<std::uint32_t>(0xABECAE13).Put<std::uint32_t>(static_cast<std::uint32_t>(utf8.size()));
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
        return *this;
    }
    VBytes& Time(const VDateTime& t)
    {
        // The day of the week stands between month and day, so the order of these eight words
        // matters.
        for (std::uint16_t field : {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, t.millisecond})
            Put(field);
        return *this;
    }
    // Lets the record write itself into a block of exactly its own size and takes over the bytes,
    // so the payload follows the record's binary layout without repeating it here.
    VBytes& Record(const VAprinfoObjectBasis& record)
    {
        const std::uint64_t size = record.GetBinarySize();
        VDataBlock block;
        block.Create(10, 10, size, 1, size, 0, VBlockLayout::Records, VBlockCompression::Plain);
        std::uint64_t position = 0;
        record.WriteBinary(block, position);
        bytes.insert(bytes.end(), block.GetData(), block.GetData() + size);
        return *this;
    }
    // A section is its type, the number of records and their size in bytes, four bytes each, then
    // the records. The tests of damaged sections rely on this 12-byte header.
    template <class R> VBytes& Section(std::uint32_t type, const std::vector<R>& records)
    {
        // The records are built apart first, because their total size has to stand before them.
        VBytes body;
        for (const R& record : records)
            body.Record(record);
        Put(type).Put<std::uint32_t>(static_cast<std::uint32_t>(records.size()));
        Put<std::uint32_t>(static_cast<std::uint32_t>(body.bytes.size()));
        bytes.insert(bytes.end(), body.bytes.begin(), body.bytes.end());
        return *this;
    }
};

// The Records layout is what marks the payload as binary; the same bytes under MultiRecord are
// taken for a tag tree.
std::unique_ptr<VDataBlock> BlockOf(const std::vector<std::uint8_t>& bytes)
{
    auto block = std::make_unique<VDataBlock>();
    block->Create(10, 10, bytes.size(), 1, bytes.size(), 0, VBlockLayout::Records, VBlockCompression::Plain);
    std::uint64_t position = 0;
    block->WriteBytes(bytes.data(), bytes.size(), position);
    return block;
}

// The ride date is handed to ReadBlock and isn't part of a binary payload, while the other date is
// stored in it. Their years differ, so a mix-up would show.
const VDateTime RIDE_DATE(2024, 6, 1, 8, 0);
const VDateTime COMP_DATE(2023, 12, 31, 23, 59, 58, 0);

VAprinfoKmRecord Km(std::int32_t number, double base, float len)
{
    VAprinfoKmRecord km;
    km.km = number;
    km.base = base;
    // A kilometre's length may be negative; its end still lies after its base.
    km.end = base + std::fabs(len);
    km.len = len;
    return km;
}

VSpeeds Speeds()
{
    VSpeeds speeds;
    speeds.SetSpeed(0, 120);
    speeds.SetSpeed(1, 90);
    speeds.SetSpeed(4, 200);
    return speeds;
}

VAprinfoSpeedRecord SpeedRecord()
{
    VAprinfoSpeedRecord speed;
    speed.base = 0;
    speed.end = 1900;
    speed.spd = Speeds();
    return speed;
}

const VAprinfoSwitchRecord SWITCH(1, 0, 500, L"12", L"1/11", VAprinfoSwitchRecord::NO_UID);

// Main-way header, kilometres, speeds and a switch in the version-2 form.
VBytes Version2(const std::vector<VAprinfoKmRecord>& kms)
{
    // The way runs from 0 to 1900, from kilometre 5 at 0 m to kilometre 6 at 900 m. No pickets are
    // stored, so the reader has to build them.
    VBytes b;
    b.Raw("APRINFO ", 8).Put<std::uint32_t>(2);
    b.Put<std::uint32_t>(0x0AC7FF29).Put<double>(0).Put<double>(1900);
    b.Put<std::int32_t>(20).Put<std::int32_t>(5).Put<float>(0).Put<std::int32_t>(6).Put<float>(900);
    b.Put<std::uint32_t>(0xABECAE04).Time(COMP_DATE);
    b.Text(L"12345").Text(L"Москва - Рязань").Text(L"1").Text(L"ЕКАСУИ");
    b.Section(0x0AC7FF01, kms);
    b.Section(0x0AC7FF09, std::vector{SpeedRecord()});
    b.Section(0x0AC7FF08, std::vector{SWITCH});
    return b;
}

// The same data in the version-1 form.
VBytes Version1()
{
    // Here the texts are CP1251 in fields of fixed width, the direction code is a number, and the
    // lists carry a code and a count but no size in bytes. A reader can't skip a list that it
    // doesn't know.
    VBytes b;
    b.Raw("APRINFO ", 8).Put<std::uint32_t>(1);
    b.Put<double>(0).Put<double>(1900).Put<std::uint32_t>(0).Put<std::int32_t>(12345);
    b.Raw(WStringToCp1251(L"Москва - Рязань"), 81).Raw("", 7);
    b.Put<std::int32_t>(20).Put<std::int32_t>(5).Put<float>(0).Put<std::int32_t>(6).Put<float>(900);
    b.Raw("1", 4).Raw("", 4).Raw("1", 32).Time(COMP_DATE).Raw("", 8).Raw("", 48);
    b.Put<std::uint32_t>(129).Put<std::int32_t>(2).Put<std::uint32_t>(0);
    b.Put<double>(0).Put<double>(1000).Put<std::int32_t>(5).Put<float>(1000);
    b.Put<double>(1000).Put<double>(1900).Put<std::int32_t>(6).Put<float>(900);
    b.Put<std::uint32_t>(141).Put<std::int32_t>(1).Put<double>(0).Put<double>(1900);
    // The speeds go in as the packed words that VSpeeds itself makes, not as one number for each
    // kind of train.
    std::array<std::uint16_t, VSpeeds::PackedWords> words{};
    Speeds().Pack(words);
    for (std::uint16_t word : words)
        b.Put(word);
    // The mode text follows an empty list here; version 2 keeps it among the header texts instead.
    b.Put<std::uint32_t>(138).Put<std::int32_t>(0).Raw(WStringToCp1251(L"ЕКАСУИ"), 256);
    // The switch is stored with zeros for its range, so the expected 497.235 and 530.598 can come
    // only from its point at 500 and its mark.
    b.Put<std::uint32_t>(139).Put<std::int32_t>(1).Put<double>(0).Put<double>(0).Put<std::uint8_t>(0);
    b.Put<std::int32_t>(1).Put<double>(500).Put<double>(0).Raw("12", 80).Raw("1/11", 80);
    // The code 255 closes version 1, as 0xAB04CEFA closes version 2.
    b.Put<std::uint32_t>(255);
    return b;
}

// An ASSERT in here ends this function alone; the calling test goes on with its next form.
void ExpectCommonData(const VAprinfo& a)
{
    EXPECT_TRUE(a.isLoaded);
    EXPECT_EQ(a.message, L"");
    EXPECT_EQ(a.dirCode, L"12345");
    EXPECT_EQ(a.dirName, L"Москва - Рязань");
    EXPECT_EQ(a.wayName, L"1");
    EXPECT_EQ(a.mode, L"ЕКАСУИ");
    EXPECT_DOUBLE_EQ(a.absCoordEnd, 1900);
    EXPECT_EQ(a.section.end.km, 6);
    EXPECT_FLOAT_EQ(a.section.end.m, 900);
    EXPECT_EQ(a.dateComp.second, 58);
    EXPECT_EQ(a.dateRide.year, 2024);
    ASSERT_EQ(a.kmList.GetCount(), 2u);
    EXPECT_EQ(a.kmList.GetItem(1).km, 6);
    EXPECT_DOUBLE_EQ(a.kmList.GetItem(1).end, 1900);
    // Pickets of 100 m: ten for the 1000 m kilometre, nine for the 900 m one.
    EXPECT_EQ(a.kmList.GetItem(0).pk.size(), 10u);
    EXPECT_EQ(a.kmList.GetItem(1).pk.size(), 9u);
    ASSERT_EQ(a.speedList.GetCount(), 1u);
    EXPECT_EQ(a.speedList.GetItem(0).spd, Speeds());
    ASSERT_EQ(a.switchList.GetCount(), 1u);
    const VAprinfoSwitchRecord& sw = a.switchList.GetItem(0);
    EXPECT_NEAR(sw.base, 497.235, 1e-9);
    EXPECT_NEAR(sw.end, 530.598, 1e-9);
    EXPECT_EQ(sw.num, L"12");
    EXPECT_EQ(sw.uid, VAprinfoSwitchRecord::NO_UID);
}

} // namespace

TEST(AprinfoBlock, AllThreeFormsReadIntoTheSameData)
{
    const auto v2 = BlockOf(Version2({Km(5, 0, 1000), Km(6, 1000, 900)}).Put<std::uint32_t>(0xAB04CEFA).bytes);
    VAprinfo fromV2;
    ASSERT_TRUE(fromV2.ReadBlock(*v2, RIDE_DATE));
    SCOPED_TRACE("version 2");
    ExpectCommonData(fromV2);
    EXPECT_EQ(fromV2.speedStatus, 3);

    const auto v1 = BlockOf(Version1().bytes);
    VAprinfo fromV1;
    ASSERT_TRUE(fromV1.ReadBlock(*v1, RIDE_DATE));
    SCOPED_TRACE("version 1");
    ExpectCommonData(fromV1);

    VTagTree tree;
    // The tag form is made from the container just read, so a field that WriteTags drops shows up
    // as a difference in the common data.
    fromV2.WriteTags(tree);
    VDataBlock tagBlock;
    ASSERT_TRUE(VTagTreeBlock::WriteToBlock(tree, tagBlock, 10, 0));
    VAprinfo fromTags;
    // Read with an empty ride date, and yet the year 2024 is expected: in the tag form the date
    // comes from the tree, not from the argument.
    ASSERT_TRUE(fromTags.ReadBlock(tagBlock, VDateTime()));
    SCOPED_TRACE("tag form");
    ExpectCommonData(fromTags);
}

// Read with the kilometres only, every form is accepted or refused as the whole read does, with the same kilometres and
// message; only the tag form keeps less than the whole, and says so.
TEST(AprinfoBlock, TheKilometresOnlyReadEveryFormAsTheWholeReadDoes)
{
    VAprinfo whole;
    ASSERT_TRUE(whole.ReadBlock(*BlockOf(Version1().bytes), RIDE_DATE));
    VTagTree tree;
    whole.WriteTags(tree);
    std::vector<std::uint8_t> tagBytes(tree.GetBlockFormSize());
    tree.WriteBlockForm(tagBytes);
    const auto tagBlockOf = [&tree](const std::vector<std::uint8_t>& bytes)
    {
        auto block = std::make_unique<VDataBlock>();
        // The entry count is that of the full tree even when the bytes are cut, so a shortened
        // block announces more than it holds.
        block->Create(10, 10, bytes.size(), tree.GetStoredEntryCount(), 0, 0, VBlockLayout::MultiRecord,
                      VBlockCompression::Plain);
        std::uint64_t position = 0;
        block->WriteBytes(bytes.data(), bytes.size(), position);
        return block;
    };
    const std::vector<std::uint8_t> cutTag(tagBytes.begin(), tagBytes.end() - 1);
    std::vector<std::uint8_t> cutV2 = Version2({Km(5, 0, 1000), Km(6, 1000, 900)}).bytes;
    // The payload has no end mark to begin with; this also cuts into the last record, the switch.
    cutV2.resize(cutV2.size() - 3);
    struct Case
    {
        const char* what;
        std::unique_ptr<VDataBlock> block;
        // What the container says it holds after a read that asked for the kilometres only. Whole
        // is also the answer after a refused read.
        VAprinfoPart kept;
    };
    // A plain array, because a vector filled from a braced list would have to copy the cases and a
    // unique_ptr can't be copied.
    Case cases[] = {
        {"version 2", BlockOf(Version2({Km(5, 0, 1000), Km(6, 1000, 900)}).Put<std::uint32_t>(0xAB04CEFA).bytes),
         VAprinfoPart::Whole},
        {"version 1", BlockOf(Version1().bytes), VAprinfoPart::Whole},
        {"tag form", tagBlockOf(tagBytes), VAprinfoPart::Kilometres},
        {"tag form cut short", tagBlockOf(cutTag), VAprinfoPart::Whole},
        {"version 2 cut short", BlockOf(cutV2), VAprinfoPart::Whole},
        {"a wrong signature", BlockOf(VBytes().Raw("APRINFX ", 8).Put<std::uint32_t>(2).bytes), VAprinfoPart::Whole},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VLogCapture log;
        VAprinfo all;
        VAprinfo kilometres;
        const bool read = all.ReadBlock(*c.block, RIDE_DATE);
        EXPECT_EQ(kilometres.ReadBlock(*c.block, RIDE_DATE, VAprinfoPart::Kilometres), read);
        EXPECT_EQ(kilometres.isLoaded, all.isLoaded);
        if (!read)
        {
            EXPECT_EQ(kilometres.message, all.message);
        }
        EXPECT_EQ(kilometres.part, c.kept);
        ASSERT_EQ(kilometres.kmList.GetCount(), all.kmList.GetCount());
        EXPECT_EQ(kilometres.absCoordEnd, all.absCoordEnd);
        // The points lie before the first kilometre, on both sides of the border at 1000, just
        // inside the end at 1900 and beyond it.
        for (double x : {-10.0, 0.0, 999.5, 1000.0, 1899.0, 2500.0})
            EXPECT_EQ(kilometres.GetWayCoord(x), all.GetWayCoord(x)) << x;
        // Asked for the whole then, the container reads the block again.
        EXPECT_EQ(kilometres.ReadBlock(*c.block, RIDE_DATE), read);
        // The kilometre checks alone would pass without a second read; the speeds show that the
        // other lists came in too.
        EXPECT_EQ(kilometres.speedList.GetCount(), all.speedList.GetCount());
        EXPECT_EQ(kilometres.part, VAprinfoPart::Whole);
    }
}

TEST(AprinfoBlock, ATagTreeBlockIsNeverTakenForTheBinaryForm)
{
    // These bytes are a complete version 2 payload and read well under the Records layout. Under
    // MultiRecord they must be refused: the layout chooses the form, not the signature.
    const std::vector<std::uint8_t> bytes =
        VBytes().Raw("APRINFO ", 8).Put<std::uint32_t>(2).Put<std::uint32_t>(0xAB04CEFA).bytes;
    VDataBlock block;
    block.Create(10, 10, bytes.size(), 1, 0, 0, VBlockLayout::MultiRecord, VBlockCompression::Plain);
    std::uint64_t position = 0;
    block.WriteBytes(bytes.data(), bytes.size(), position);
    VAprinfo a;
    EXPECT_FALSE(a.ReadBlock(block, RIDE_DATE));
    EXPECT_FALSE(a.isLoaded);
    EXPECT_EQ(a.message, VAprinfo::NOT_LOADED_MESSAGE);
}

TEST(AprinfoBlock, ALoadedContainerIsNotReadAgain)
{
    VAprinfo a;
    a.isLoaded = true;
    a.message = L"прежнее";
    // Three bytes that no form accepts: the true result and the kept message show that a loaded
    // container returns before looking at the block.
    const auto junk = BlockOf({1, 2, 3});
    EXPECT_TRUE(a.ReadBlock(*junk, RIDE_DATE));
    EXPECT_EQ(a.message, L"прежнее");
}

TEST(AprinfoBlock, SignatureAndVersionAreChecked)
{
    VAprinfo wrong;
    EXPECT_FALSE(wrong.ReadBlock(*BlockOf(VBytes().Raw("APRINFO_", 8).Put<std::uint32_t>(2).bytes), RIDE_DATE));
    EXPECT_EQ(wrong.message, L"Некорректная версия или размер записи");
    // The signature is right but the payload ends before the version number, which gives the same
    // message as a wrong signature.
    VAprinfo tooShort;
    EXPECT_FALSE(tooShort.ReadBlock(*BlockOf(VBytes().Raw("APRINFO ", 8).bytes), RIDE_DATE));
    EXPECT_EQ(tooShort.message, L"Некорректная версия или размер записи");

    // A sound header with an unknown version gets the general message instead, so the two refusals
    // can be told apart.
    VAprinfo version3;
    EXPECT_FALSE(version3.ReadBlock(*BlockOf(VBytes().Raw("APRINFO ", 8).Put<std::uint32_t>(3).bytes), RIDE_DATE));
    EXPECT_EQ(version3.message, VAprinfo::NOT_LOADED_MESSAGE);
    EXPECT_FALSE(version3.isLoaded);
}

TEST(AprinfoBlock, EndMarkAloneReadsAnEmptyContainer)
{
    // Every section is optional; signature, version and end mark are enough for a successful read.
    VAprinfo a;
    ASSERT_TRUE(a.ReadBlock(
        *BlockOf(VBytes().Raw("APRINFO ", 8).Put<std::uint32_t>(2).Put<std::uint32_t>(0xAB04CEFA).bytes), RIDE_DATE));
    EXPECT_TRUE(a.isLoaded);
    EXPECT_EQ(a.speedStatus, 3);
    EXPECT_EQ(a.kmList.GetCount(), 0u);
}

TEST(AprinfoBlock, PicketsAndCheckSectionsAreAttached)
{
    VAprinfoPkRecord p1, p2, stray;
    // Pickets find their kilometre by its number. The two records of kilometre 5 each get both
    // pickets, and the one for kilometre 77 belongs to none and is dropped.
    p1.km = p2.km = 5;
    p1.pk = 1;
    p1.len = 100;
    p2.pk = 2;
    p2.len = 50;
    stray.km = 77;
    VAprinfoCheckSectionRecord check;
    check.base = 10;
    check.end = 20;
    check.isThere = 1;
    check.mo_width = 1521;
    check.mo_level = -2;
    // The pickets come before the last kilometre section, which replaces this list. They can be
    // attached only after the whole payload is read, otherwise they would go with the replaced
    // records.
    VBytes b = Version2({Km(5, 0, 150), Km(5, 0, 150), Km(6, 150, 1000)});
    b.Section(0x0AC7FF31, std::vector{p1, p2, stray});
    b.Section(0x0AC7FF18, std::vector{check});
    b.Section(0x0AC7FF18, std::vector{check});
    // A second km section replaces the first.
    b.Section(0x0AC7FF01, std::vector{Km(5, 0, 150), Km(5, 0, 150)});
    b.Put<std::uint32_t>(0xAB04CEFA);
    VAprinfo a;
    ASSERT_TRUE(a.ReadBlock(*BlockOf(b.bytes), RIDE_DATE));
    ASSERT_EQ(a.kmList.GetCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        const VAprinfoKmRecord& km = a.kmList.GetItem(i);
        ASSERT_EQ(km.pk.size(), 2u);
        // start_m is the sum of the lengths before the picket: 0, then 100.
        EXPECT_FLOAT_EQ(km.pk[0].start_m, 0);
        EXPECT_FLOAT_EQ(km.pk[1].start_m, 100);
    }
    // One stored record holds both width and level, and the reader splits it: list 1 gets the
    // width mean 1521, list 0 the level mean -2. Unlike the kilometres, a repeated section of this
    // type adds to the lists, hence two records in each.
    ASSERT_EQ(a.checkSections.at(1).GetCount(), 2u);
    EXPECT_FLOAT_EQ(a.checkSections.at(1).GetItem(0).mo, 1521);
    ASSERT_EQ(a.checkSections.at(0).GetCount(), 2u);
    EXPECT_FLOAT_EQ(a.checkSections.at(0).GetItem(1).mo, -2);
}

TEST(AprinfoBlock, MissingPicketsAreBuiltWithAWarning)
{
    VLogCapture log;
    VAprinfo a;
    ASSERT_TRUE(a.ReadBlock(*BlockOf(Version2({Km(5, 0, 1000)}).Put<std::uint32_t>(0xAB04CEFA).bytes), RIDE_DATE));
    EXPECT_EQ(a.kmList.GetItem(0).pk.size(), 10u);
    // The built pickets are a guess at the real ones, so the log has to say that defaults were
    // used.
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Таблицы пикетов на километрах заполнены значениями по умолчанию"));
}

TEST(AprinfoBlock, LevelCurvesOfMoreThanThreeMarksEndAtZero)
{
    const auto curve = [](std::size_t marks, std::uint8_t isThere)
    {
        VAprinfoLevelCurve c;
        c.isThere = isThere;
        for (std::size_t i = 0; i < marks; ++i)
        {
            VAprinfoCrvLabel mark;
            mark.coord = static_cast<double>(i);
            mark.value = 50;
            c.label.push_back(mark);
        }
        return c;
    };
    VBytes b = Version2({});
    // Only the first curve meets both conditions, more than three marks and presence. Its first
    // and last values become 0 and the inner ones stay at 50; the curve of three marks and the
    // absent one are left alone.
    b.Section(0x0AC7FF26, std::vector{curve(4, 1), curve(3, 1), curve(4, 0)});
    b.Put<std::uint32_t>(0xAB04CEFA);
    VAprinfo a;
    ASSERT_TRUE(a.ReadBlock(*BlockOf(b.bytes), RIDE_DATE));
    const auto& list = a.crvPassport.curveLevelList;
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_FLOAT_EQ(list.GetItem(0).label[0].value, 0);
    EXPECT_FLOAT_EQ(list.GetItem(0).label[1].value, 50);
    EXPECT_FLOAT_EQ(list.GetItem(0).label[3].value, 0);
    EXPECT_FLOAT_EQ(list.GetItem(1).label[0].value, 50);
    EXPECT_FLOAT_EQ(list.GetItem(2).label[0].value, 50);
}

TEST(AprinfoBlock, DamagedSectionsAreLoggedAndSkippedOrStopTheReading)
{
    {
        SCOPED_TRACE("a section without a list is skipped over its size");
        VLogCapture log;
        VBytes b = Version2({});
        // The 60 bytes are zeros that no list takes. The bridge record after them is found only if
        // the reader moves on by exactly the declared size.
        b.Put<std::uint32_t>(0x0AC7FF0D).Put<std::uint32_t>(3).Put<std::uint32_t>(60).Raw("", 60);
        b.Section(0x0AC7FF06, std::vector{VAprinfoIndexRecord()});
        b.Put<std::uint32_t>(0xAB04CEFA);
        VAprinfo a;
        EXPECT_TRUE(a.ReadBlock(*BlockOf(b.bytes), RIDE_DATE));
        EXPECT_EQ(a.bridgeList.GetCount(), 1u);
        EXPECT_TRUE(log.Has(LogLevelError, L"Пропущен параметр с кодом ac7ff0d: 3 записи, 60 байт."));
    }
    {
        SCOPED_TRACE("records shorter than the declared size: the next section starts where they end");
        VLogCapture log;
        VBytes b = Version2({});
        VBytes section;
        section.Section(0x0AC7FF07, std::vector{VAprinfoIndexRecord()});
        // One index record takes 24 bytes, and the header is made to claim ten more. The size is
        // the third word of the section header, hence offset 8.
        std::uint32_t size = 24 + 10;
        std::memcpy(section.bytes.data() + 8, &size, 4);
        b.bytes.insert(b.bytes.end(), section.bytes.begin(), section.bytes.end());
        // The six spare bytes make the claim fit: 24 of the record, 4 of the end mark and 6 here
        // are the declared 34. Without them the section would claim more than remains and stop the
        // reading, which is another case below.
        b.Put<std::uint32_t>(0xAB04CEFA).Raw("", 6);
        VAprinfo a;
        EXPECT_TRUE(a.ReadBlock(*BlockOf(b.bytes), RIDE_DATE));
        EXPECT_EQ(a.tonnelList.GetCount(), 1u);
        EXPECT_TRUE(
            log.Has(LogLevelError, L"Сбой при чтении параметра с кодом ac7ff07: размер данных 24 против ожидаемых 34"));
        EXPECT_TRUE(log.Has(LogLevelError, L"Чтение списка тоннелей не удалось."));
    }
    {
        SCOPED_TRACE("a count above the data size stops the reading");
        VLogCapture log;
        VBytes b = Version2({});
        // The declared size is 0, so only the count can stop the reading here.
        b.Put<std::uint32_t>(0x0AC7FF01)
            .Put<std::uint32_t>(100000)
            .Put<std::uint32_t>(0)
            .Put<std::uint32_t>(0xAB04CEFA);
        VAprinfo a;
        EXPECT_FALSE(a.ReadBlock(*BlockOf(b.bytes), RIDE_DATE));
        EXPECT_FALSE(a.isLoaded);
        const std::wstring expected = L"Тип данных ac7ff01: число записей (100000) превышает размер всех данных (" +
                                      std::to_wstring(b.bytes.size()) + L"). Чтение остановлено. ";
        EXPECT_TRUE(log.Has(LogLevelError, expected));
        EXPECT_EQ(a.speedList.GetCount(), 1u); // the lists read before stay
    }
    {
        SCOPED_TRACE("a byte size above the data size stops the reading");
        VLogCapture log;
        VBytes b = Version2({});
        // The count is plausible this time, so the byte size is what stops the reading.
        b.Put<std::uint32_t>(0x0AC7FF05)
            .Put<std::uint32_t>(1)
            .Put<std::uint32_t>(100000)
            .Put<std::uint32_t>(0xAB04CEFA);
        VAprinfo a;
        EXPECT_FALSE(a.ReadBlock(*BlockOf(b.bytes), RIDE_DATE));
        EXPECT_FALSE(a.isLoaded);
        const std::wstring expected = L"Тип данных ac7ff05: длина блока (100000) превышает размер всех данных (" +
                                      std::to_wstring(b.bytes.size()) + L"). Чтение остановлено. ";
        EXPECT_TRUE(log.Has(LogLevelError, expected));
    }
    {
        SCOPED_TRACE("a section that claims more bytes than remain stops the reading");
        VLogCapture log;
        VBytes b = Version2({});
        b.Put<std::uint32_t>(0x0AC7FF02).Put<std::uint32_t>(1).Put<std::uint32_t>(200).Put<std::uint32_t>(0xAB04CEFA);
        std::vector<std::uint8_t> bytes = b.bytes;
        // The zeros bring the whole payload above 200 bytes, so the check against the total size
        // passes. Only 154 bytes remain after the section header, the 4 of the end mark and these
        // 150, and the check against the rest must catch it.
        bytes.resize(bytes.size() + 150);
        VAprinfo a;
        EXPECT_FALSE(a.ReadBlock(*BlockOf(bytes), RIDE_DATE));
        EXPECT_FALSE(a.isLoaded);
        EXPECT_TRUE(log.Has(LogLevelError,
                            L"Тип данных ac7ff02: длина блока (200) превышает размер оставшихся данных (154). "
                            L"Чтение остановлено. "));
    }
    {
        SCOPED_TRACE("a payload without its end mark");
        VAprinfo a;
        // All the sections are sound; the missing end mark alone makes the read fail.
        EXPECT_FALSE(a.ReadBlock(*BlockOf(Version2({}).bytes), RIDE_DATE));
        EXPECT_FALSE(a.isLoaded);
    }
}

TEST(AprinfoBlock, WritingStoresTheTagFormAndRetiresTheOlderBlock)
{
    const std::filesystem::path folder = TemporaryScratchPath("aprinfo-write-");
    std::filesystem::create_directories(folder);
    const std::wstring path = platform::ToWide(folder / "ride.c4f");
    {
        VBaseDataFile file;
        file.Open(path, VFileOpenMode::Create);
        // An older block of the second a-priori type and an unrelated block before it.
        for (std::int32_t type : {229, 11})
        {
            VDataBlock old;
            old.Create(type, 10, 16, 1, 16, 0, VBlockLayout::Records, VBlockCompression::Plain);
            std::uint64_t position = 0;
            const std::uint8_t zeros[16] = {};
            old.WriteBytes(zeros, sizeof(zeros), position);
            ASSERT_TRUE(old.Write(file));
        }
        VAprinfo a;
        ASSERT_TRUE(a.ReadBlock(
            *BlockOf(Version2({Km(5, 0, 1000), Km(6, 1000, 900)}).Put<std::uint32_t>(0xAB04CEFA).bytes), RIDE_DATE));
        // The tree stores the message as it was; the container's own message is reset by the write.
        a.message = L"старое";
        ASSERT_TRUE(a.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO));
        EXPECT_EQ(a.message, L"");
        // Storing the new block removes the one of the second a-priori type and leaves blocks of
        // other types in place.
        EXPECT_EQ(file.FindBlock(229, 0), -1);
        EXPECT_GE(file.FindBlock(11, 0), 0);
    }
    {
        VBaseDataFile file;
        file.Open(path, VFileOpenMode::Read);
        VAprinfo missing;
        // A type that the file doesn't hold is reported as an absent block, not as a damaged one.
        EXPECT_FALSE(missing.LoadFromFileBlock(file, RIDE_DATE, VAprinfo::BLOCK_TYPE_APRINFO_2));
        EXPECT_EQ(missing.message, L"Отсутствует блок данных в файле");
        VAprinfo read;
        ASSERT_TRUE(read.LoadFromFileBlock(file, RIDE_DATE, VAprinfo::BLOCK_TYPE_APRINFO));
        EXPECT_EQ(read.blockParamCode, 1);
        EXPECT_EQ(read.message, L"старое");
        // The message came back from the tree, and ExpectCommonData wants it empty.
        read.message.clear();
        ExpectCommonData(read);

        // A write that fails keeps the stored blocks: the older one goes only after the new one is in.
        VDataBlock old;
        old.Create(VAprinfo::BLOCK_TYPE_APRINFO_2, 10, 16, 1, 16, 0, VBlockLayout::Records, VBlockCompression::Plain);
        std::uint64_t position = 0;
        const std::uint8_t zeros[16] = {};
        old.WriteBytes(zeros, sizeof(zeros), position);
        file.Close();
        // The older block is put back through a writable handle, then the file is opened for
        // reading only, so that the write below fails with both blocks present.
        file.Open(path, VFileOpenMode::ReadWrite);
        ASSERT_TRUE(old.Write(file));
        file.Close();
        file.Open(path, VFileOpenMode::Read);
        EXPECT_FALSE(read.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO));
        EXPECT_EQ(read.message, L"Не удалось записать блок в файл");
        EXPECT_GE(file.FindBlock(VAprinfo::BLOCK_TYPE_APRINFO_2, 0), 0);
        EXPECT_GE(file.FindBlock(VAprinfo::BLOCK_TYPE_APRINFO, 0), 0);
    }
    std::filesystem::remove_all(folder);
}

TEST(AprinfoBlock, EveryDamagedByteIsReadWithinTheData)
{
    VBytes v2 = Version2({Km(5, 0, 1000), Km(6, 1000, 900)});
    VAprinfoPkRecord picket;
    picket.km = 5;
    picket.len = 100;
    // The added records have lists of their own, four labels and one radius in the curve, so
    // damage also reaches counts inside a record and not only those of sections.
    v2.Section(0x0AC7FF31, std::vector{picket});
    VAprinfoPlanCurve curve;
    curve.isThere = 1;
    curve.label.resize(4);
    curve.radius.resize(1);
    v2.Section(0x0AC7FF25, std::vector{curve});
    v2.Put<std::uint32_t>(0xAB04CEFA);
    for (const std::vector<std::uint8_t>& original : {v2.bytes, Version1().bytes})
    {
        // The signature is left whole, since a change in it would end the read at once. The result
        // isn't checked: a damaged byte may be plain data, and then the read rightly succeeds.
        // What counts is that no exception leaves ReadBlock.
        for (std::size_t i = 8; i < original.size(); ++i)
        {
            for (std::uint8_t value : {std::uint8_t{0x00}, std::uint8_t{0x7F}, std::uint8_t{0xFF}})
            {
                std::vector<std::uint8_t> damaged = original;
                damaged[i] = value;
                VAprinfo a;
                EXPECT_NO_THROW(a.ReadBlock(*BlockOf(damaged), RIDE_DATE)) << "byte " << i;
            }
        }
        // Starts right after signature and version. Each cut loses at least part of the end mark,
        // so here the read has to be refused, whatever section the cut falls in.
        for (std::size_t size = 12; size < original.size(); size += 7)
        {
            VAprinfo a;
            EXPECT_FALSE(a.ReadBlock(*BlockOf({original.begin(), original.begin() + size}), RIDE_DATE)) << size;
        }
    }
}
