// The stored overstep list: its tag form and the fixed records of older files, the versions of a corrected
// overstep, the corrections and their texts, the ride instruction and the copy by way range.

#include <gtest/gtest.h>

#include <cstring>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VTagTreeBlock.h"
#include "calclib/overstep/VOverstepCorrectionList.h"
#include "calclib/overstep/VOverstepTypeNames.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// One block type serves every write, load, save and search in these tests, so a block found by it
// is the one the test itself stored.
constexpr std::int32_t Type = VOverstepCorrectionList::BLOCK_TYPE;

// The absolute range and the way coordinate are passed separately and nothing ties them together,
// so a test can set the order by one and the way range by the other. The overstep has value 25,
// length 10 and degree 2, and its coordinate is the middle of the range: 100 to 110 gives 105.
boost::shared_ptr<VTestOverstep> Detected(double from, double to, std::int32_t km, float m, std::uint32_t kind = 13)
{
    auto overstep = MakeTestOverstep(from, to, 25, 10);
    overstep->kind = kind;
    overstep->wayCoord = VWayCoord(km, m);
    overstep->degree = 2;
    return overstep;
}

// Every test starts with a newly created file in its own folder. Members are destroyed in reverse
// order, so the file goes before the folder that holds it and the instruction goes last; keep the
// declaration order. TearDown closes the file while the folder still exists.
class OverstepCorrectionList : public testing::Test
{
protected:
    void SetUp() override { file.Open(Path(), VFileOpenMode::Create); }
    void TearDown() override { file.Close(); }
    std::wstring Path() const { return platform::ToWide(folder.Path() / "ride.c4f"); }

    // A block of fixed records of the given size, filled by fill(record index, bytes).
    template <typename Fill>
    void WriteLegacy(std::uint64_t count, std::uint64_t recordSize, std::uint64_t extra, Fill fill)
    {
        // The extra bytes lie behind the last record and are not part of the declared count or
        // record size, so a block can be made whose length does not fit its records. A failed
        // ASSERT here leaves only this helper, and the test goes on to its own checks.
        VDataBlock block;
        ASSERT_TRUE(block.Create(Type, VElementType::UserDefined, count * recordSize + extra, count, recordSize, 0,
                                 VBlockLayout::Records, VBlockCompression::Plain));
        // Zeroing comes before fill, so a field the test does not set reads as zero, and a text
        // put into the block ends at the zeros behind it.
        std::memset(block.GetWritableData(), 0, count * recordSize + extra);
        for (std::uint64_t i = 0; i < count; ++i)
            fill(i, block.GetWritableData() + i * recordSize);
        ASSERT_TRUE(block.Write(file));
    }

    // This is also the fallback of GetInstruction: with this instruction in force, a list without
    // instruction data answers 2.
    VInstructionGuard instruction{L"ЦДИ-436/р"};
    TempFolder folder;
    VBaseDataFile file;
};

// The text is stored as two-byte units whatever the width of wchar_t, hence size * 2. No
// terminator is written, so the field must be zeroed beforehand, and the caller has to choose a
// text that fits it.
void PutText(std::uint8_t* field, const std::wstring& text)
{
    const std::u16string units = WStringToUtf16(text);
    std::memcpy(field, units.data(), units.size() * 2);
}
} // namespace

TEST_F(OverstepCorrectionList, TagFormReadsMissingFieldsAsEmptyAndKeepsTwoVersionsOfAHash)
{
    VTagTree tree;
    tree.SetRecordCount(5);
    // Record 0 has nothing but its coordinate and type; its hash comes from its description.
    tree.SetDouble(L"0.absCoord", 300);
    // Type 5 belongs to this record alone, which lets the test find it later among the two records
    // that share coordinate 300.
    tree.SetInt(L"0.type", 5);
    // Records 1 and 2: a measured record and its current version. Records 3 and 4 share a hash, both current.
    for (auto [i, number, hash] :
         {std::tuple{1, -1, 77}, std::tuple{2, 0, 77}, std::tuple{3, 0, 88}, std::tuple{4, 0, 88}})
    {
        const std::wstring k = std::to_wstring(i) + L".";
        // Gives 100, 200, 300 and 400. Record 3 thus ties with record 0 at 300, so the checks by
        // index stop at the first two entries.
        tree.SetDouble(k + L"absCoord", 100.0 * i);
        tree.SetInt(k + L"hash", hash);
        tree.SetInt(k + L"number_in_row", number);
        // The load accepts the value 7 but does not keep it: GetInstruction is expected to give 0
        // below.
        tree.SetInt(k + L"instruction", 7);
        tree.SetInt(k + L"amount", 2);
    }
    tree.SetBool(L"2.isExcluded", true);
    tree.SetString(L"2.exclReason", L"Произведена коррекция");
    tree.SetInt(L"2.correction_kind", 1);
    VTagTreeBlock::SaveToDataFile(tree, file, Type);

    VOverstepCorrectionList list;
    ASSERT_TRUE(list.LoadFromRide(file, Type, 1234)) << list.GetStatus();
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(list.GetStatus(), L"");
    EXPECT_EQ(list.GetFrameCount(), 1234u);
    ASSERT_EQ(list.GetCount(), 5u);
    // Sorted by coordinate: 100 (measured), 200 (current, corrected), 300, 300, 400.
    const auto& e = list.GetEntries();
    // The pair with hash 77 is told apart by the number in the row: -1 is the measured record, 0
    // the current version.
    EXPECT_EQ(e[0]->GetNumberInRow(), -1);
    EXPECT_FALSE(e[0]->IsCorrected());
    EXPECT_EQ(e[1]->GetNumberInRow(), 0);
    EXPECT_EQ(e[1]->GetCorrectionKind(), 1);
    EXPECT_EQ(e[1]->GetExclusionReason(), L"Произведена коррекция");
    EXPECT_EQ(e[1]->GetInstruction(), 0);
    EXPECT_EQ(e[1]->GetAmount(), 2);
    // Five records less the measured one with -1. Record 0 has no number at all and counts as
    // current, because a missing number reads as 0.
    EXPECT_EQ(list.GetCurrent().size(), 4u);

    const auto bare = std::find_if(e.begin(), e.end(), [](const auto& r) { return r->GetTypeCode() == 5; });
    ASSERT_NE(bare, e.end());
    EXPECT_EQ((*bare)->GetHash(), (*bare)->GetDescriptionHash());
    EXPECT_EQ((*bare)->GetValue(), 0);
    EXPECT_FALSE((*bare)->IsExcluded());
    EXPECT_TRUE((*bare)->GetSpeeds().IsEmpty());
    // Two records with the same hash and both numbered 0 are separate oversteps, not versions of
    // each other, so neither may be dropped on loading.
    EXPECT_EQ(list.CountByHash(88), 2u);

    // A loaded list is not read again.
    file.DeleteBlock(static_cast<std::size_t>(file.FindBlock(Type, 0)));
    // With the block deleted, an actual read would return false and set a status. True and an
    // unchanged count of 5 show that the call stopped at the loaded state.
    EXPECT_TRUE(list.LoadFromRide(file, Type, 1));
    EXPECT_EQ(list.GetCount(), 5u);
}

// Versions are numbered 0, -1, -2 from the current one back to the oldest. Loading keeps the two
// ends and drops what lies between, so an overstep has at most a measured record and a current
// version.
TEST_F(OverstepCorrectionList, ThreeVersionsKeepTheCurrentOneAndTheOldestMeasuredRecord)
{
    VTagTree tree;
    tree.SetRecordCount(3);
    for (auto [i, number] : {std::pair{0, 0}, std::pair{1, -1}, std::pair{2, -2}})
    {
        const std::wstring k = std::to_wstring(i) + L".";
        tree.SetDouble(k + L"absCoord", 50);
        tree.SetInt(k + L"hash", 5);
        tree.SetInt(k + L"number_in_row", number);
        // The values 10, 11 and 12 mark the versions 0, -1 and -2, so the checks can tell which
        // record survived even after its number changes.
        tree.SetDouble(k + L"value", 10.0 + i);
    }
    VTagTreeBlock::SaveToDataFile(tree, file, Type);
    VOverstepCorrectionList list;
    ASSERT_TRUE(list.LoadFromRide(file, Type, 10));
    ASSERT_EQ(list.GetCount(), 2u);
    // The oldest record came in as -2 and is renumbered to -1. Its value 12 proves that it is not
    // the middle version, which had -1 in the file and the value 11.
    EXPECT_EQ(list.GetEntries()[0]->GetNumberInRow(), -1);
    EXPECT_EQ(list.GetEntries()[0]->GetValue(), 12);
    EXPECT_EQ(list.GetEntries()[1]->GetNumberInRow(), 0);
    EXPECT_EQ(list.GetEntries()[1]->GetValue(), 10);
}

TEST_F(OverstepCorrectionList, LegacyRecords)
{
    // Writes three records of exactly 2048 bytes with nothing behind them, the shape the loader
    // accepts. The fields are addressed by byte offset, so the numbers below are the stored format
    // itself and must not be changed to suit the reader.
    WriteLegacy(3, 2048, 0,
                [](std::uint64_t i, std::uint8_t* r)
                {
                    // Coordinates of 1000.4, 1001.4 and 1002.4 keep the sorted order equal to the
                    // record order, so e[i] below is record i.
                    le::Store<double>(r + 0, 1000.4 + static_cast<double>(i));
                    le::Store<std::int32_t>(r + 24, 12);
                    le::Store<double>(r + 32, 345.5);
                    le::Store<double>(r + 40, 31.5);
                    le::Store<std::int32_t>(r + 1208, 1);
                    // A single byte holds the instruction; it is read back as 3 from
                    // GetInstruction.
                    r[1233] = 3;
                    if (i == 0)
                    {
                        // Type by its name, layout 1: a speed of -1 and one of 2^31 set nothing.
                        PutText(r + 1088, L"Пр.лв");
                        // The number at 1760 selects how the speeds are stored: 1 means one 64-bit
                        // number for each speed, 3 means packed words, and with -1 no speeds are
                        // taken.
                        le::Store<std::int64_t>(r + 1760, 1);
                        le::Store<std::int64_t>(r + 1152, 120);
                        le::Store<std::int64_t>(r + 1160, -1);
                        // 2147483648 is one more than a signed 32-bit integer can hold. It has to
                        // be dropped before any narrowing; together with the -1 above it leaves
                        // the freight and the empty freight speed unset.
                        le::Store<std::int64_t>(r + 1168, 2147483648LL);
                        le::Store<std::int64_t>(r + 1176, 60);
                        // A speed kept apart from the first group: it is read back as category 4,
                        // while the 60 at 1176 becomes the passenger speed of the restriction.
                        le::Store<std::int64_t>(r + 1768, 140);
                        // One field carries all comments with a tab between them, so this text
                        // must come back as two comments.
                        PutText(r + 576, L"первый\tвторой");
                        r[1232] = 1;
                        PutText(r + 1248, L"DEFERRED_EXCLUSION");
                    }
                    else if (i == 1)
                    {
                        // A name no type has; layout 3 with packed speeds.
                        PutText(r + 1088, L"Нет такого");
                        // The unknown name above does not fail the load; the record is kept with
                        // type code 0.
                        le::Store<std::int64_t>(r + 1760, 3);
                        std::array<std::uint16_t, VSpeeds::PackedWords> words{};
                        // Pack returns how many words it used, and only those are copied. The rest
                        // of the field stays zero from the cleared block.
                        const std::size_t n = VSpeeds(80, 70).Pack(words);
                        std::memcpy(r + 1816, words.data(), n * 2);
                        // The same words go to both places because the temporary speeds and the
                        // ordinary speeds are stored apart; each must unpack to 80/70.
                        std::memcpy(r + 1152, words.data(), n * 2);
                    }
                    else
                    {
                        // This record has no type name, so its type comes from the number stored
                        // here.
                        le::Store<std::uint32_t>(r + 1864, 21);
                        le::Store<std::uint32_t>(r + 1872, 4321);
                        le::Store<std::int32_t>(r + 1968, -1);
                        le::Store<std::int64_t>(r + 1760, -1);
                        // The 120 is there to be ignored: it sits where layout 1 keeps the
                        // passenger speed, yet with -1 at 1760 the speeds must stay empty.
                        le::Store<std::int64_t>(r + 1152, 120);
                    }
                });
    VOverstepCorrectionList list;
    ASSERT_TRUE(list.LoadFromRide(file, Type, 3000)) << list.GetStatus();
    ASSERT_EQ(list.GetCount(), 3u);
    const auto& e = list.GetEntries();
    EXPECT_EQ(e[0]->GetTypeCode(), 5);
    EXPECT_EQ(e[0]->GetSpeeds().GetSpeed(PassengerCategory).GetValue(), 120);
    EXPECT_FALSE(e[0]->GetSpeeds().HasSpeed(FreightCategory));
    EXPECT_FALSE(e[0]->GetSpeeds().HasSpeed(EmptyFreightCategory));
    EXPECT_EQ(e[0]->GetSpeeds().GetSpeed(4).GetValue(), 140);
    EXPECT_EQ(e[0]->GetRestrictionSpeeds().GetSpeed(PassengerCategory).GetValue(), 60);
    EXPECT_EQ(e[0]->GetComments(), (std::vector<std::wstring>{L"первый", L"второй"}));
    EXPECT_TRUE(e[0]->IsDeferredExclusion());
    EXPECT_EQ(e[0]->GetInstruction(), 3);
    EXPECT_EQ(e[0]->GetWayCoord().km, 12);
    // No hash was written into the record, so it is computed from the description, as for a tag
    // record without one.
    EXPECT_EQ(e[0]->GetHash(), e[0]->GetDescriptionHash());
    EXPECT_EQ(e[1]->GetTypeCode(), 0);
    EXPECT_EQ(e[1]->GetTempSpeeds(), VSpeeds(80, 70));
    EXPECT_EQ(e[1]->GetSpeeds(), VSpeeds(80, 70));
    EXPECT_EQ(e[2]->GetTypeCode(), 21);
    EXPECT_EQ(e[2]->GetDpp(), 4321u);
    EXPECT_EQ(e[2]->GetSide(), -1);
    EXPECT_TRUE(e[2]->GetSpeeds().IsEmpty());
}

TEST_F(OverstepCorrectionList, LegacyBlockOfAnotherRecordSizeFails)
{
    // The first pair has a wrong record size, 2 * 2047 = 4094 bytes. The second has the right size
    // but one byte too many, 2 * 2048 + 1 = 4097. Both must be refused with the same status.
    for (auto [recordSize, extra] : {std::pair{2047, 0}, std::pair{2048, 1}})
    {
        SCOPED_TRACE(recordSize + extra);
        WriteLegacy(2, recordSize, extra, [](std::uint64_t, std::uint8_t*) {});
        VOverstepCorrectionList list;
        EXPECT_FALSE(list.LoadFromRide(file, Type, 10));
        EXPECT_EQ(list.GetStatus(), L"Некорректная версия или размер записи");
        // A failed load leaves the list not loaded and without records, which differs from a
        // loaded list that is empty.
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_EQ(list.GetCount(), 0u);
    }
    // FindBlock returns a negative number when there is no such block, so the cast to an index is
    // valid only because the loop has just written one.
    file.DeleteBlock(static_cast<std::size_t>(file.FindBlock(Type, 0)));
    VOverstepCorrectionList missing;
    EXPECT_FALSE(missing.LoadFromRide(file, Type, 10));
    EXPECT_EQ(missing.GetStatus(), L"Отсутствует блок данных в файле");
}

// A count from the file decides no loop: a count beyond the entries of the block fails at once.
TEST_F(OverstepCorrectionList, RecordCountBeyondTheBlockFails)
{
    // The tree has a single entry. The counts stand for a negative number, one slightly too large,
    // and one near the top of the 64-bit range, with which a loop or an allocation would never
    // finish.
    for (std::int64_t count : {std::int64_t{-1}, std::int64_t{3}, std::int64_t{8'400'000'000'000'000'000}})
    {
        SCOPED_TRACE(count);
        VTagTree tree;
        tree.SetRecordCount(count);
        tree.SetDouble(L"0.absCoord", 10.0);
        ASSERT_TRUE(VTagTreeBlock::SaveToDataFile(tree, file, Type));
        // A new list for each count, since a list that had once loaded would return true without
        // reading the block.
        VOverstepCorrectionList list;
        EXPECT_FALSE(list.LoadFromRide(file, Type, 10));
        EXPECT_EQ(list.GetStatus(), L"Некорректный блок данных");
        EXPECT_FALSE(list.IsLoaded());
        EXPECT_EQ(list.GetCount(), 0u);
    }
}

// A correction does not alter the measured record's data: it adds a current version and renumbers
// the measured one to -1. Removing it drops that version and makes the measured record current
// again. ApplyCorrection returns an error text, where empty means success, and passes the text
// about the change through message.
TEST_F(OverstepCorrectionList, CorrectionsMakeAndDropTheCurrentVersion)
{
    VOverstepCorrectionList list;
    // Added in reverse order; the list sorts by coordinate, so the overstep at 205 is entry 1.
    list.AddDetected({Detected(200, 210, 1, 200), Detected(100, 110, 1, 100)});
    ASSERT_TRUE(list.IsLoaded());
    const VOverstepAnalysisPtr target = list.GetEntries()[1];
    const std::uint64_t hash = target->GetHash();
    const std::wstring description = target->GetDescription();

    // Has the same place as the other detected overstep, km 1, 100 m and coordinate 105, but not
    // its description. A matching place alone must not be enough to find a record.
    VOverstepAnalysis unknown;
    unknown.SetCoordinate(VWayCoord(1, 100), 105);
    std::wstring message = L"unchanged";
    EXPECT_EQ(list.ApplyCorrection(*target, 2, 4, 1, message),
              L"Корректировка с коррекцией параметров отступления не поддерживается");
    EXPECT_EQ(list.ApplyCorrection(*target, 3, 4, 1, message),
              L"Корректировка с коррекцией параметров отступления не поддерживается");
    EXPECT_EQ(list.ApplyCorrection(unknown, 1, 4, 1, message), L"Отступление не найдено");
    EXPECT_EQ(list.ApplyCorrection(unknown, 0, 4, 1, message), L"Отступление не найдено");
    // Refused calls write neither to the message nor to the list, so a caller may show the message
    // only after an empty result.
    EXPECT_EQ(message, L"unchanged");
    EXPECT_EQ(list.GetCount(), 2u);

    EXPECT_EQ(list.ApplyCorrection(*target, 1, 4, 1, message), L"");
    ASSERT_EQ(list.GetCount(), 3u);
    const auto versions = list.FindByHash(hash);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[0]->GetNumberInRow(), -1);
    EXPECT_EQ(versions[0]->GetCorrectionKind(), 0);
    EXPECT_FALSE(versions[0]->IsExcluded());
    EXPECT_EQ(versions[1]->GetNumberInRow(), 0);
    EXPECT_EQ(versions[1]->GetCorrectionKind(), 1);
    EXPECT_EQ(versions[1]->GetExclusionReason(), L"Произведена коррекция");
    // The message names the corrected version by its description, followed in brackets by the
    // texts for the three codes 1, 4 and 1 of the call.
    EXPECT_EQ(message, L"Произведена коррекция: " + versions[1]->GetDescription() +
                           L" [Удаление/Решение руководителя смены [РПС]/аппаратный сбой]");
    EXPECT_EQ(list.GetCurrent().size(), 2u);

    // A second correction changes the current version only.
    EXPECT_EQ(list.ApplyCorrection(*target, 4, 4, 1, message), L"");
    // The kind goes from 1 to 4 on the existing version. A third version is not stacked on top, so
    // the count stays at 3.
    EXPECT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(list.FindByHash(hash)[1]->GetCorrectionKind(), 4);

    message.clear();
    list.RemoveCorrection(unknown, message);
    EXPECT_EQ(message, L"");
    // Kind 0 asks for removal, so this takes the same path as RemoveCorrection and reports the
    // removal in message.
    EXPECT_EQ(list.ApplyCorrection(*target, 0, 0, 0, message), L"");
    ASSERT_EQ(list.GetCount(), 2u);
    // Compares pointers: the original measured record is back in force, not a copy of it.
    EXPECT_EQ(list.FindByHash(hash).front(), target);
    EXPECT_EQ(target->GetNumberInRow(), 0);
    EXPECT_FALSE(target->IsCorrected());
    EXPECT_FALSE(target->IsExcluded());
    EXPECT_EQ(message, L"Удалена коррекция: " + description);
    EXPECT_EQ(list.GetCurrent().size(), 2u);
}

TEST_F(OverstepCorrectionList, SavedListReadsBackWithItsVersions)
{
    VOverstepCorrectionList list;
    // A list that was never loaded refuses to save. Otherwise it would look empty, and an empty
    // list deletes the block of the ride.
    EXPECT_FALSE(list.SaveToRide(file, Type));
    EXPECT_EQ(list.GetStatus(), L"Загрузка не производилась");

    auto restricted = Detected(100.4, 110.6, 2, 100.25f, 5);
    restricted->speeds = VSpeeds(120, 80);
    restricted->restrictionSpeeds = VSpeeds(60, 60);
    restricted->AddComment(L"у стыка");
    // Above 2147483647, the largest signed 32-bit number, so the value survives only if it is
    // stored and read without passing through a signed 32-bit integer.
    restricted->dpp = 4000000000u;
    list.AddDetected({restricted, Detected(500, 510, 2, 500)});
    std::wstring message;
    ASSERT_EQ(list.ApplyCorrection(*list.GetEntries()[0], 5, 2, 3, message), L"");
    ASSERT_TRUE(list.SaveToRide(file, Type));
    // Closing and opening again makes the check read what reached the disk. The mode allows
    // writing because the end of the test deletes the block.
    file.Close();
    file.Open(Path(), VFileOpenMode::ReadWrite);

    VOverstepCorrectionList read;
    ASSERT_TRUE(read.LoadFromRide(file, Type, 600)) << read.GetStatus();
    ASSERT_EQ(read.GetCount(), 3u);
    // Comparing by index works because both lists have the same order: the measured record, its
    // corrected version, then the overstep at 505.
    for (std::size_t i = 0; i < 3; ++i)
    {
        const VOverstepAnalysis& a = *list.GetEntries()[i];
        const VOverstepAnalysis& b = *read.GetEntries()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b.GetHash(), a.GetHash());
        EXPECT_EQ(b.GetNumberInRow(), a.GetNumberInRow());
        EXPECT_EQ(b.GetCorrectionKind(), a.GetCorrectionKind());
        EXPECT_EQ(b.GetCorrectionReason(), a.GetCorrectionReason());
        EXPECT_EQ(b.GetCorrectionPoint(), a.GetCorrectionPoint());
        EXPECT_EQ(b.GetExclusionReason(), a.GetExclusionReason());
        EXPECT_EQ(b.GetInstruction(), 2);
        EXPECT_EQ(b.GetTypeCode(), a.GetTypeCode());
        EXPECT_EQ(b.GetSpeeds(), a.GetSpeeds());
        EXPECT_EQ(b.GetRestrictionSpeeds(), a.GetRestrictionSpeeds());
        EXPECT_EQ(b.GetComments(), a.GetComments());
        EXPECT_EQ(b.GetDpp(), a.GetDpp());
        EXPECT_EQ(b.GetWayCoord().km, a.GetWayCoord().km);
        EXPECT_EQ(b.GetGroup(), a.GetGroup());
    }
    // The coordinates are stored on whole metres.
    EXPECT_EQ(read.GetEntries()[0]->GetExactCoord(), 106);
    // The start 100.4 goes down to 100 while the middle, (100.4 + 110.6) / 2 = 105.5, goes up to
    // 106: the values are rounded, not cut off.
    EXPECT_EQ(read.GetEntries()[0]->GetStart(), 100);

    // An empty loaded list deletes the block; again, with nothing to delete.
    VOverstepCorrectionList empty;
    // Adding nothing still marks the list as loaded, and that is what permits the save to delete
    // the block.
    empty.AddDetected({});
    EXPECT_TRUE(empty.SaveToRide(file, Type));
    EXPECT_LT(file.FindBlock(Type, 0), 0);
    EXPECT_TRUE(empty.SaveToRide(file, Type));
}

TEST_F(OverstepCorrectionList, InstructionOfTheRide)
{
    VOverstepCorrectionList list;
    VTagTree tree;
    tree.SetRecordCount(3);
    // The record at 10 m has 0, which means no instruction, so the answer has to come from a later
    // one: the 2 at 20 m and not the 1 at 30 m.
    for (auto [i, instr] : {std::pair{0, 0}, std::pair{1, 2}, std::pair{2, 1}})
    {
        tree.SetDouble(std::to_wstring(i) + L".absCoord", 10.0 * (i + 1));
        tree.SetInt(std::to_wstring(i) + L".instruction", instr);
    }
    list.Load(tree);
    EXPECT_EQ(list.GetInstruction(), 2);

    VLogCapture log;
    VOverstepCorrectionList none;
    // A tree without records is a valid empty list. It holds no instruction, so GetInstruction
    // falls back to the program settings and warns in the log, which must be captured before that
    // call.
    none.Load(VTagTree());
    EXPECT_TRUE(none.IsLoaded());
    EXPECT_EQ(none.GetInstruction(), 2);
    EXPECT_TRUE(log.Has(LogLevelWarn, L"Отсутствует информация об инструкции по расшифровке - используется "
                                      L"информация из настроек программы"));
}

TEST_F(OverstepCorrectionList, CopyRangeSharesTheRecordsInTheWayRange)
{
    VOverstepCorrectionList source;
    source.AddDetected({Detected(100, 110, 1, 999.5f), Detected(1100, 1110, 2, 100), Detected(1300, 1310, 2, 300),
                        Detected(1301, 1311, 2, 300.5f)});
    VOverstepCorrectionList target;
    // Without a range nothing is copied, yet the call succeeds and the list counts as loaded.
    EXPECT_TRUE(target.CopyRange(source, nullptr));
    EXPECT_TRUE(target.IsLoaded());
    EXPECT_EQ(target.GetCount(), 0u);

    // Both ends belong to the range: the records at exactly 999.5 m of km 1 and 300 m of km 2 are
    // copied, the one at 300.5 m is not.
    const VWaySection range(VWayCoord(1, 999.5f), VWayCoord(2, 300));
    VOverstepCorrectionList copy;
    EXPECT_TRUE(copy.CopyRange(source, &range));
    ASSERT_EQ(copy.GetCount(), 3u);
    // Equal pointers mean the copy shares its records with the source, so a change made inside a
    // record shows in both lists.
    EXPECT_EQ(copy.GetEntries()[0], source.GetEntries()[0]);
    EXPECT_EQ(copy.GetEntries()[2], source.GetEntries()[2]);
}

// Two oversteps of one place whose descriptions are equal (the type text does not show the modifier bits) share
// a hash; a correction of one leaves the other alone, in memory and after the file is read back.
TEST_F(OverstepCorrectionList, OverstepsWithEqualDescriptionsStayTwo)
{
    VOverstepCorrectionList list;
    list.AddDetected(
        {Detected(100, 110, 1, 105, 5 | OVERSTEP_FLAG_M), Detected(100, 110, 1, 105, 5 | OVERSTEP_FLAG_IS)});
    const VOverstepAnalysisPtr first = list.GetEntries()[0];
    const VOverstepAnalysisPtr second = list.GetEntries()[1];
    // The hash is equal and the kind differs, so the hash alone cannot identify an overstep; the
    // versions have to be matched by kind as well.
    ASSERT_EQ(first->GetHash(), second->GetHash());
    ASSERT_NE(first->GetKind(), second->GetKind());

    std::wstring message;
    ASSERT_EQ(list.ApplyCorrection(*second, 1, 4, 1, message), L"");
    ASSERT_EQ(list.ApplyCorrection(*second, 4, 4, 1, message), L"") << "the second correction finds its copy";
    // Run on the list in memory and on the one read back, so both must keep the same pairing.
    // Three records are expected: the untouched overstep, the measured record of the other, and
    // its corrected version.
    const auto check = [&](const VOverstepCorrectionList& l)
    {
        ASSERT_EQ(l.GetCount(), 3u);
        const auto untouched = l.FindVersions(*first);
        ASSERT_EQ(untouched.size(), 1u);
        EXPECT_EQ(untouched[0]->GetNumberInRow(), 0);
        EXPECT_FALSE(untouched[0]->IsCorrected());
        EXPECT_FALSE(untouched[0]->IsExcluded());
        const auto corrected = l.FindVersions(*second);
        ASSERT_EQ(corrected.size(), 2u);
        EXPECT_EQ(corrected[0]->GetNumberInRow(), -1);
        EXPECT_EQ(corrected[1]->GetCorrectionKind(), 4);
        EXPECT_EQ(corrected[1]->GetKind(), second->GetKind());
    };
    check(list);
    ASSERT_TRUE(list.SaveToRide(file, Type));
    VOverstepCorrectionList read;
    ASSERT_TRUE(read.LoadFromRide(file, Type, 10));
    check(read);

    // The argument comes from the first list while the change is made in the one read from the
    // file, so the record is matched by its content and not by its address.
    read.RemoveCorrection(*second, message);
    ASSERT_EQ(read.GetCount(), 2u);
    EXPECT_EQ(read.GetCurrent().size(), 2u);
    for (const auto& entry : read.GetEntries())
        EXPECT_FALSE(entry->IsCorrected());
}

TEST_F(OverstepCorrectionList, RemovingACorrectionKeepsTheExclusionOfTheMeasuredRecord)
{
    auto sideTrack = Detected(100, 110, 1, 105);
    // The overstep is excluded before any correction, with a reason of its own. The correction
    // writes its reason only to the new version, which is why removal can bring this one back.
    sideTrack->Exclude(L"Съезд");
    VOverstepCorrectionList list;
    list.AddDetected({sideTrack});
    const VOverstepAnalysisPtr measured = list.GetEntries()[0];
    std::wstring message;
    ASSERT_EQ(list.ApplyCorrection(*measured, 4, 1, 2, message), L"");
    EXPECT_EQ(list.GetEntries()[1]->GetExclusionReason(), L"Произведена коррекция");
    list.RemoveCorrection(*measured, message);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(measured->GetExclusionReason(), L"Съезд");
    EXPECT_FALSE(measured->IsCorrected());

    // A record alone with a correction (its measured record is not in the file) loses the correction's exclusion.
    VTagTree tree;
    // With no measured record to return to, removal cannot drop the only record. It clears the
    // correction and the exclusion that came with it in place.
    tree.SetRecordCount(1);
    tree.SetDouble(L"0.absCoord", 50);
    tree.SetBool(L"0.isExcluded", true);
    tree.SetString(L"0.exclReason", L"Произведена коррекция");
    tree.SetInt(L"0.correction_kind", 1);
    VOverstepCorrectionList lone;
    ASSERT_TRUE(lone.Load(tree));
    lone.RemoveCorrection(*lone.GetEntries()[0], message);
    EXPECT_FALSE(lone.GetEntries()[0]->IsExcluded());
    EXPECT_FALSE(lone.GetEntries()[0]->IsCorrected());
}

// Changes that keep every record where it was still count: an editor compares the count to see them.
TEST_F(OverstepCorrectionList, InPlaceChangesCount)
{
    VOverstepCorrectionList list;
    list.AddDetected({Detected(100, 110, 1, 105)});
    const VOverstepAnalysisPtr record = list.GetEntries()[0];
    std::wstring message;
    ASSERT_EQ(list.ApplyCorrection(*record, 1, 4, 1, message), L"");
    std::uint64_t before = list.GetChangeCount();
    // The number of records is 2 before and after, so only the change count can reveal that the
    // kind went from 1 to 5.
    ASSERT_EQ(list.ApplyCorrection(*record, 5, 4, 1, message), L"");
    EXPECT_GT(list.GetChangeCount(), before) << "a second correction";

    VOverstepCorrectionList lone;
    lone.AddDetected({Detected(100, 110, 1, 105)});
    before = lone.GetChangeCount();
    // The count rises even though this record had no correction to clear. A higher count therefore
    // means the list was touched, not that some value differs.
    lone.RemoveCorrection(*lone.GetEntries()[0], message);
    EXPECT_GT(lone.GetChangeCount(), before) << "clearing a record alone with its hash";

    before = lone.GetChangeCount();
    EXPECT_EQ(lone.ApplyCorrection(VOverstepAnalysis(), 1, 4, 1, message), L"Отступление не найдено");
    // A refused correction leaves the count alone, so an editor sees no change after an error.
    EXPECT_EQ(lone.GetChangeCount(), before);
}
