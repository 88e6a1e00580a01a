/*
 * Saves and loads the history records of a data file and reads the program version out of them.
 * Some tests make a round trip through VHistory itself, others write a hand-built payload into a
 * HISTORY block and let VHistory load it. The hand-built bytes follow the stored layout: a 16-byte
 * time, the kind, then text and data, each preceded by its 32-bit length. Load appends to the
 * records already held and sets the loaded flag, which makes a second Load do nothing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/VBaseDataFile.h"
#include "c4flib/VDataBlock.h"
#include "calclib/params/VHistory.h"

namespace
{

class History : public ::testing::Test
{
protected:
    void SetUp() override { file.Open(platform::ToWide(folder.Path() / "ride.c4f"), VFileOpenMode::Create); }

    // The stored payload of the HISTORY block.
    std::string StoredPayload()
    {
        VDataBlock block;
        EXPECT_TRUE(block.LoadByType(file, VHistory::BLOCK_TYPE, VPayloadUse::Copy));
        return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetDataLength());
    }

    // The record count is given apart from the bytes, so a test can announce more records than the
    // payload holds in full.
    void WritePayload(const std::string& bytes, std::uint64_t recordCount)
    {
        VDataBlock block;
        ASSERT_TRUE(block.Create(VHistory::BLOCK_TYPE, VElementType::UserDefined, bytes.size(), recordCount, 0, 1,
                                 VBlockLayout::Records, VBlockCompression::Plain));
        std::uint64_t position = 0;
        ASSERT_TRUE(block.WriteBytes(bytes.data(), bytes.size(), position));
        ASSERT_TRUE(block.Write(file));
    }

    // One record in the stored layout, its text given as raw bytes.
    static std::string Record(std::int32_t kind, const std::string& text, const std::string& data)
    {
        // The time is eight 16-bit fields, of which only the leading year is set. With the kind
        // and the text length, 24 bytes come before the text.
        std::string bytes(16, '\0');
        const std::uint16_t year = 2024;
        std::memcpy(bytes.data(), &year, 2);
        auto append = [&bytes](const void* value, std::size_t n) { bytes.append(static_cast<const char*>(value), n); };
        append(&kind, 4);
        const auto textLength = static_cast<std::uint32_t>(text.size());
        append(&textLength, 4);
        bytes += text;
        const auto dataSize = static_cast<std::uint32_t>(data.size());
        append(&dataSize, 4);
        bytes += data;
        return bytes;
    }

    // The folder is declared before the file, so the file object is destroyed first, while the
    // folder object still exists.
    TempFolder folder;
    VBaseDataFile file;
};

} // namespace

TEST_F(History, SavedRecordsLoadBackAfterThoseAlreadyHeld)
{
    VHistory saved;
    saved.Add(L"Создание файла");
    saved.Add(5, L"абвгд");
    ASSERT_TRUE(saved.Save(file));
    const std::string payload = StoredPayload();
    // 24 + 27 UTF-8 bytes + 4, then 24 + 10 + 4.
    EXPECT_EQ(payload.size(), 55u + 38u);
    // Starts at 1 so that the zero found below must have come from the payload. Offset 24 + 27 is
    // just past the first text, where its data length is stored; the 27 bytes are 13 Cyrillic
    // letters of two bytes and a space.
    std::uint32_t firstDataSize = 1;
    std::memcpy(&firstDataSize, payload.data() + 24 + 27, 4);
    EXPECT_EQ(firstDataSize, 0u);

    VHistory loaded;
    // A record added before loading must stay in front of the loaded ones.
    loaded.Add(L"раньше");
    ASSERT_TRUE(loaded.Load(file));
    ASSERT_EQ(loaded.GetCount(), 3u);
    EXPECT_EQ(loaded.GetItem(0).text, L"раньше");
    EXPECT_EQ(loaded.GetItem(1).text, L"Создание файла");
    EXPECT_EQ(loaded.GetItem(2).kind, 5);
    const VDateTime& a = loaded.GetItem(2).time;
    const VDateTime& b = saved.GetItem(1).time;
    EXPECT_EQ(
        std::vector<std::uint16_t>({a.year, a.month, a.dayOfWeek, a.day, a.hour, a.minute, a.second, a.millisecond}),
        std::vector<std::uint16_t>({b.year, b.month, b.dayOfWeek, b.day, b.hour, b.minute, b.second, b.millisecond}));
    EXPECT_TRUE(loaded.loaded);
    EXPECT_TRUE(loaded.message.empty());
    // A loaded history is not read again.
    ASSERT_TRUE(loaded.Load(file));
    // Reading the block again would append its two records and give 5.
    EXPECT_EQ(loaded.GetCount(), 3u);
    EXPECT_THROW(loaded.GetItem(3), std::out_of_range);
}

TEST_F(History, StoredTextsAndDataAreDecodedAndCheckedAgainstThePayload)
{
    // These bytes are not valid UTF-8, since 0xCF needs a continuation byte and 0xF0 is none, so
    // the text has to be read as Windows-1251.
    const std::string cp1251Text("\xCF\xF0\xEE\xE5\xE7\xE4", 6); // "Проезд"
    // The second text stops at its zero byte, yet its full stored length of 5 still locates the
    // data after it. The third record is cut to 30 of its 42 bytes, in the middle of the data
    // length, so it is dropped, while Load keeps the first two and succeeds.
    WritePayload(Record(0, cp1251Text, "") + Record(42, std::string("ab\0cd", 5), "xyz") +
                     Record(1, "lost", std::string(10, 'x')).substr(0, 30),
                 3);
    VHistory history;
    ASSERT_TRUE(history.Load(file));
    ASSERT_EQ(history.GetCount(), 2u);
    EXPECT_EQ(history.GetItem(0).text, L"Проезд");
    EXPECT_EQ(history.GetItem(0).time.year, 2024);
    EXPECT_EQ(history.GetItem(1).text, L"ab");
    EXPECT_EQ(history.GetItem(1).data, (std::vector<std::uint8_t>{'x', 'y', 'z'}));
}

TEST_F(History, HugeSizesInARecordEndTheHistory)
{
    std::string bad = Record(0, "ok", "");
    const std::uint32_t huge = 0xFFFFFFF0u;
    // Offset 20 holds the text length, after 16 bytes of time and 4 of kind. The length is close
    // to the 32-bit maximum: adding the 24 bytes before the text in 32 bits would wrap round to 8
    // and seem to fit the payload.
    std::memcpy(bad.data() + 20, &huge, 4);
    WritePayload(Record(0, "first", "") + bad, 2);
    VHistory history;
    ASSERT_TRUE(history.Load(file));
    ASSERT_EQ(history.GetCount(), 1u);
    EXPECT_EQ(history.GetItem(0).text, L"first");
}

TEST_F(History, MissingBlockOrEmptyHistory)
{
    VHistory history;
    EXPECT_FALSE(history.Load(file));
    EXPECT_EQ(history.message, L"Загрузка не производилась");
    // Saving an empty history reports false and leaves the file without a HISTORY block.
    EXPECT_FALSE(history.Save(file));
    EXPECT_EQ(file.FindBlock(VHistory::BLOCK_TYPE, 0), -1);
    VBaseDataFile closed;
    EXPECT_FALSE(history.Load(closed));
}

TEST(HistoryVersion, TakenFromTheFirstCreationRecordOnly)
{
    struct Case
    {
        std::vector<std::pair<std::int32_t, std::wstring>> records;
        std::wstring version;
    };
    // Only kind -1 marks a creation record, and the first one decides: if it has no version, a
    // later one is not consulted. The number is found both after "kesp-" and after a word with a
    // space, and a trailing M belongs to it.
    const std::vector<Case> cases{
        {{{0, L"kesp-3.1.1"}, {-1, L"Создано программой kesp-3.7.15M"}}, L"3.7.15M"},
        {{{-1, L"Файл создан программой версии 3.2.1 на борту"}}, L"3.2.1"},
        {{{-1, L"без версии"}, {-1, L"kesp-3.7.15"}}, L""},
        {{{0, L"kesp-3.7.15"}}, L""},
        {{{-1, L"kesp-3.12.4M"}}, L"3.12.4M"},
    };
    for (const Case& c : cases)
    {
        VHistory history;
        for (const auto& [kind, text] : c.records)
            history.Add(kind, text);
        SCOPED_TRACE(WStringToUtf8(c.records.front().second));
        EXPECT_EQ(history.GetProgramVersion(), c.version);
    }
}
