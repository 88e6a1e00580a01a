/*
 * Checks how VAprinfoParameter stores, finds, clips and reloads records, using short lists whose
 * answers can be worked out by hand. Searches treat an index record as running from base up to but
 * not including end, while a label range includes both of its ends. The tag tests write lists into
 * a VTagTree and read them back, in one case over a list that already holds a record, so that
 * leftovers would show. The binary test uses one position variable for writing and reading and
 * sets it back to 0 before each read.
 */
#include "calclib/aprinfo/records/VAprinfoParameter.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/VDataBlock.h"
#include "calclib/aprinfo/records/tests/AprinfoRecordSamples.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace
{

// The value acts as a mark that tells records apart after a search or a reload; tests that look
// only at extents leave it at 0.
VAprinfoIndexRecord Range(double base, double end, std::int32_t value = 0)
{
    VAprinfoIndexRecord record;
    record.base = base;
    record.end = end;
    record.value = value;
    return record;
}

// The first two records touch at 10 and a gap runs from 20 to 30, so one list offers a shared
// boundary, a hole and an open end at 40. Each value is the index plus one, which keeps a value
// from passing for an index.
VAprinfoParameter<VAprinfoIndexRecord> Ranges()
{
    VAprinfoParameter<VAprinfoIndexRecord> list;
    list.Add(Range(0, 10, 1));
    list.Add(Range(10, 20, 2));
    list.Add(Range(30, 40, 3));
    return list;
}

} // namespace

// Calls the const and the writable overload of each accessor separately: std::as_const selects the
// first, the plain reference the second. A list of three has valid indexes 0 to 2, so 3 is the
// first one refused.
TEST(AprinfoParameter, CheckedAccessThrowsOutsideTheList)
{
    struct Case
    {
        const char* name;
        std::function<void(VAprinfoParameter<VAprinfoIndexRecord>&)> access;
        std::wstring message;
        // Compared as whole text, number included, so each overload must report its own location
        // and a change to those strings in the list has to be repeated here.
        std::wstring location;
    };
    const std::vector<Case> cases = {
        {"read-only item", [](auto& l) { std::as_const(l).GetItem(3); }, L"Выход за пределы массива",
         L"VAprinfoParameter:146"},
        {"writable item", [](auto& l) { l.GetItem(3); }, L"Выход за пределы массива", L"VAprinfoParameter:163"},
        {"read-only last", [](auto& l) { std::as_const(l).GetLast(); }, L"Список пуст", L"VAprinfoParameter:153"},
        {"writable last", [](auto& l) { l.GetLast(); }, L"Список пуст", L"VAprinfoParameter:170"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The item cases index one past a full list, the last cases an empty one.
        VAprinfoParameter<VAprinfoIndexRecord> list;
        // The expected message also chooses the input: the "Список пуст" rows keep the new, empty
        // list, the others get three records.
        if (c.message != L"Список пуст")
            list = Ranges();
        try
        {
            c.access(list);
            // Reached only if nothing was thrown. FAIL returns from the whole test body, so the
            // remaining rows are then not run.
            FAIL();
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.GetDetails(), L"");
            EXPECT_EQ(e.GetLocation(), c.location);
        }
    }
    const auto list = Ranges();
    // The highest valid index and GetLast must agree on the same record, the one with value 3.
    EXPECT_EQ(list.GetItem(2).value, 3);
    EXPECT_EQ(list.GetLast().value, 3);
}

TEST(AprinfoParameter, FindIndexAndSelect)
{
    const auto list = Ranges();
    // 10 is both the end of record 0 and the base of record 1; since the end is excluded, the
    // answer is 1. For the same reason 40, the end of the last record, gives -1.
    EXPECT_EQ(list.FindIndex(10), 1);
    EXPECT_EQ(list.FindIndex(9.99), 0);
    EXPECT_EQ(list.FindIndex(25), -1);
    EXPECT_EQ(list.FindIndex(40), -1);
    EXPECT_EQ(VAprinfoParameter<VAprinfoIndexRecord>().FindIndex(0), -1);

    const auto all = [](const VAprinfoIndexRecord&) { return true; };
    // The range 5 to 30 cuts the first record to 5..10 and takes the second whole as 10..20.
    const auto clipped = list.GetRecords(5, 30, all, VSelectClip::Clip);
    ASSERT_EQ(clipped.size(), 2u); // the third only touches 30
    EXPECT_DOUBLE_EQ(clipped[0].base, 5);
    EXPECT_DOUBLE_EQ(clipped[1].end, 20);
    // The predicate drops the middle record, leaving values 1 and 3. Keep returns records with
    // their own extents, so the last one still ends at 40 although the range stops at 35.
    const auto kept = list.GetRecords(
        5, 35, [](const VAprinfoIndexRecord& r) { return r.value != 2; }, VSelectClip::Keep);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_DOUBLE_EQ(kept[1].end, 40);

    VAprinfoParameter<VAprinfoBasicLabel> labels;
    for (double coord : {1.0, 5.0, 9.0})
    {
        VAprinfoBasicLabel label;
        label.coord = coord;
        labels.Add(label);
    }
    // Labels at 5 and 9 lie exactly on the two limits and both count.
    EXPECT_EQ(labels.GetLabels(5, 9).size(), 2u);
}

TEST(AprinfoParameter, TagFormKeepsRecordsAndTheDefaultFlag)
{
    VTagTree tree;
    VAprinfoParameter<VAprinfoIndexRecord> empty;
    empty.SetDefault(true);
    empty.WriteTags(tree, L"holeList");
    // The fallback of -1 tells a stored count of 0 from an absent key. An empty list must still
    // write its count, and with the default flag that makes the two keys checked next.
    EXPECT_EQ(tree.GetInt(L"holeList.recCount", -1), 0);
    EXPECT_EQ(tree.GetSize(), 2u);

    auto placeholder = Ranges();
    // The flag is set after the records are in place because Add clears it.
    placeholder.SetDefault(true);
    placeholder.WriteTags(tree, L"wayCatList");
    // Record keys count from zero, so "2" is the third record, 30 to 40.
    EXPECT_EQ(tree.GetDouble(L"wayCatList.2.end", 0), 40);

    VAprinfoParameter<VAprinfoIndexRecord> read;
    // Starting with one record shows that reading an empty list replaces the contents instead of
    // adding to them.
    read.Add(Range(1, 2));
    read.ReadTags(tree, L"holeList");
    EXPECT_EQ(read.GetCount(), 0u);
    EXPECT_TRUE(read.IsDefault());
    read.ReadTags(tree, L"wayCatList");
    ASSERT_EQ(read.GetCount(), 3u);
    EXPECT_EQ(read.GetItem(1).value, 2);
    EXPECT_TRUE(read.IsDefault());
    // A name without keys in the tree empties the list and also clears the flag that the previous
    // read had set.
    read.ReadTags(tree, L"absentList");
    EXPECT_EQ(read.GetCount(), 0u);
    EXPECT_FALSE(read.IsDefault());
}

TEST(AprinfoParameter, DamagedTagCountsNeverMakeMoreElementsThanTheTreeHasKeys)
{
    // A written curve list reads back whole: every element it holds has keys of its own.
    VAprinfoParameter<VAprinfoPlanCurve> curves;
    VAprinfoPlanCurve curve;
    curve.label.resize(4);
    curve.radius.resize(2);
    curves.Add(curve);
    curves.Add(curve);
    VTagTree tree;
    curves.WriteTags(tree, L"curvePlanList");
    VAprinfoParameter<VAprinfoPlanCurve> read;
    read.ReadTags(tree, L"curvePlanList");
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetItem(1).label.size(), 4u);
    EXPECT_EQ(read.GetItem(1).radius.size(), 2u);

    // Each of many records claiming huge nested lists: the claims are cut to the keys of the tree, for the
    // list as a whole and not per record.
    VTagTree damaged;
    // The tree ends up with 601 keys: one for the list and two for each of 300 records. Together
    // the records claim 600 billion nested elements.
    const std::int64_t records = 300;
    damaged.SetInt(L"curvePlanList.recCount", records);
    for (std::int64_t i = 0; i < records; ++i)
    {
        damaged.SetInt(MakeIndexedKey(L"curvePlanList", static_cast<std::uint64_t>(i), L"label.recCount"),
                       1'000'000'000);
        damaged.SetInt(MakeIndexedKey(L"curvePlanList", static_cast<std::uint64_t>(i), L"radius.recCount"),
                       1'000'000'000);
    }
    read.ReadTags(damaged, L"curvePlanList");
    // Records count as elements along with their labels and radii, so the limit covers the sum.
    // Cutting each nested list to 601 separately would still allow over 360,000 elements.
    std::uint64_t elements = read.GetCount();
    for (const VAprinfoPlanCurve& c : read.GetRecords())
        elements += c.label.size() + c.radius.size();
    EXPECT_LE(elements, damaged.GetSize());
    // Keeps the limit from being met by simply returning an empty list.
    EXPECT_GE(read.GetCount(), 1u);
}

TEST(AprinfoParameter, BinaryListReadsCountRecordsOfTheDeclaredSize)
{
    VAprinfoIndexRecord record = Range(0, 10, 1);
    // One index record takes 24 bytes: a 4-byte class id, two 8-byte doubles and a 4-byte value.
    // Two copies give the 48 bytes declared below.
    const std::vector<std::uint8_t> one = BinaryBytes(record);
    std::vector<std::uint8_t> bytes = one;
    bytes.insert(bytes.end(), one.begin(), one.end());
    VDataBlock block;
    block.Create(10, 10, bytes.size(), 1, bytes.size(), 0, VBlockLayout::Records, VBlockCompression::Plain);
    std::uint64_t position = 0;
    block.WriteBytes(bytes.data(), bytes.size(), position);

    VProgramLog::Instance().SetLevel(LogLevelDebug);
    VAprinfoParameter<VAprinfoIndexRecord> list;
    position = 0;
    EXPECT_TRUE(list.ReadBinary(0x0AC7FF06, 2, 48, block, position));
    EXPECT_EQ(list.GetCount(), 2u);

    // The log is shared by the whole process, so the new messages are found relative to the count
    // taken here.
    const std::size_t before = VProgramLog::Instance().GetVisibleCount();
    position = 0;
    // Both records are read before the size is compared, so the call fails on 48 against 58 yet
    // the list holds them and the position stands at 48. The count is 2, not 4, because a read
    // replaces the earlier contents.
    EXPECT_FALSE(list.ReadBinary(0x0AC7FF06, 2, 58, block, position));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(position, 48u);
    ASSERT_EQ(VProgramLog::Instance().GetVisibleCount(), before + 1);
    EXPECT_EQ(VProgramLog::Instance().GetVisibleRecord(before).GetText(),
              L"Сбой при чтении параметра с кодом ac7ff06: размер данных 48 против ожидаемых 58");

    position = 0;
    // Three records are asked of a block holding two. The third, number 2 counting from zero,
    // fails at position 48, and the two already read stay in the list.
    EXPECT_FALSE(list.ReadBinary(0x0AC7FF06, 3, 72, block, position));
    EXPECT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(VProgramLog::Instance().GetVisibleRecord(before + 1).GetText(),
              L"Не удалось чтение записи номер 2 блока данных типа ac7ff06 на позиции 48");
}

// Compares lists that touch with lists that leave a hole: 100 belongs to the record starting
// there, whereas 120 falls between 100 and 150 and gives -1.
TEST(AprinfoParameter, PointSearchTakesTheRecordThatBeginsAtTheCoordinate)
{
    VAprinfoParameter<VAprinfoIndexRecord> touching;
    touching.Add(Range(0, 100));
    touching.Add(Range(100, 200));
    VAprinfoParameter<VAprinfoIndexRecord> gap;
    gap.Add(Range(0, 100));
    gap.Add(Range(150, 200));
    struct Case
    {
        const VAprinfoParameter<VAprinfoIndexRecord>* list;
        double x;
        std::int64_t index;
    };
    for (const Case& c : std::vector<Case>{{&touching, 100, 1},
                                           {&touching, 200, -1},
                                           {&touching, -1, -1},
                                           {&gap, 120, -1},
                                           {&gap, 150, 1},
                                           {&gap, 99.5, 0}})
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.list->FindIndex(c.x), c.index);
    }
}

TEST(AprinfoParameter, RemembersThePositionWithoutChangingAnyAnswer)
{
    // Records of 10 m with a gap every fifth record, asked in order, backwards, at random and after the list
    // shrank below the remembered position: every answer must be the plain search's.
    VAprinfoParameter<VAprinfoIndexRecord> list;
    std::vector<VAprinfoIndexRecord> plain;
    for (int i = 0; i < 50; ++i)
    {
        if (i % 5 == 4)
            continue;
        list.Add(Range(i * 10.0, i * 10.0 + 10));
        plain.push_back(Range(i * 10.0, i * 10.0 + 10));
    }
    // A plain scan from the start serves as the reference. It keeps no state between calls, so its
    // answers cannot depend on the order of the questions.
    const auto expected = [&](double x) -> std::int64_t
    {
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (plain[i].base <= x && x < plain[i].end)
                return static_cast<std::int64_t>(i);
        return -1;
    };
    std::vector<double> xs;
    // A step of 2.5 lands on each boundary between records and inside them; the backward step of
    // 3.5 drifts across the boundaries instead.
    for (double x = -5; x < 510; x += 2.5)
        xs.push_back(x);
    for (double x = 510; x > -5; x -= 3.5)
        xs.push_back(x);
    // Consecutive questions jump by 119 modulo 520, so a remembered neighbour is seldom the right
    // one. Values stay between -5 and 514, past both ends of the list.
    for (int k = 0; k < 200; ++k)
        xs.push_back((k * 7919) % 520 - 5.0);
    for (double x : xs)
    {
        SCOPED_TRACE(x);
        ASSERT_EQ(list.FindIndex(x), expected(x));
    }
    // 385 lies in slot 38, and seven slots before it (4, 9, up to 34) were skipped, so the index
    // is 31.
    EXPECT_EQ(list.FindIndex(385), 31);
    // The search just made ended at index 31, while only indexes 0 to 2 remain. A remembered
    // position must be checked against the current size before it is used.
    list.GetRecords().resize(3);
    EXPECT_EQ(list.FindIndex(385), -1);
    EXPECT_EQ(list.FindIndex(25), 2);
    // The copy is made right after a search that ended at index 2 and must still find index 0.
    const auto copy = list;
    EXPECT_EQ(copy.FindIndex(5), 0);
}

TEST(AprinfoParameter, RangeSearchTakesOverlapsOnlyAndClipsToTheRange)
{
    VAprinfoParameter<VAprinfoIndexRecord> list;
    list.Add(Range(0, 100, 1));
    list.Add(Range(100, 200, 2));
    list.Add(Range(200, 300, 3));
    const auto all = [](const VAprinfoIndexRecord&) { return true; };
    // The first record ends at 100, exactly where the range begins, and is left out. Only the
    // second overlaps, and its end is cut from 200 to 150.
    const auto clipped = list.GetRecords(100, 150, all, VSelectClip::Clip);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(clipped[0].value, 2);
    EXPECT_DOUBLE_EQ(clipped[0].base, 100);
    EXPECT_DOUBLE_EQ(clipped[0].end, 150);
    const auto whole = list.GetRecords(100, 150, all, VSelectClip::Keep);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_DOUBLE_EQ(whole[0].end, 200);

    VAprinfoParameter<VAprinfoIndexRecord> apart;
    apart.Add(Range(0, 50));
    apart.Add(Range(60, 70));
    // The range fills the hole exactly and touches a record at each side; touching is not
    // overlapping, so nothing is returned.
    EXPECT_TRUE(apart.GetRecords(50, 60, all, VSelectClip::Keep).empty());

    VAprinfoParameter<VAprinfoBasicLabel> labels;
    for (double coord : {9.0, 10.0, 20.0, 21.0})
    {
        VAprinfoBasicLabel label;
        label.coord = coord;
        labels.Add(label);
    }
    const auto taken = labels.GetLabels(10, 20);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_DOUBLE_EQ(taken[0].coord, 10);
    EXPECT_DOUBLE_EQ(taken[1].coord, 20);

    // Adding a real record ends the default state of a list.
    list.SetDefault(true);
    list.Add(Range(300, 400));
    EXPECT_FALSE(list.IsDefault());
}
