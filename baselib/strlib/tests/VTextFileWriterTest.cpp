/*
 * Checks the text writer in its two modes by reading back the buffer and the bytes on disk. In
 * buffer mode text gathers in memory with plain line feeds, and saving adds the UTF-8 mark and
 * turns line ends into CR LF; in direct mode insertions go to an open file. Further tests cut
 * saves short to show that the earlier file survives, and save through links and to devices.
 */
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <iomanip>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/SaveCutAtByte.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/VWayCoord.h"

namespace
{
// Part of a saved or directly opened file, but not of GetBuffer, which is why the size checks
// below count three bytes more for files.
const std::string Bom = "\xEF\xBB\xBF";
} // namespace

TEST(TextFileWriter, AnEmptyWriterSavesOnlyTheMark)
{
    TempFolder temp;
    const VTextFileWriter writer;
    ASSERT_TRUE(writer.SaveToFile(temp.Wide() + L"/empty.txt"));
    EXPECT_EQ(ReadFileBytes(temp.Path() / "empty.txt"), Bom);
    // A missing folder is not created; the save fails.
    EXPECT_FALSE(writer.SaveToFile(temp.Wide() + L"/missing/x.txt"));
}

TEST(TextFileWriter, FormattingStatePersistsBetweenInsertions)
{
    VTextFileWriter writer;
    writer << 3.5 << L" ";
    writer << std::fixed << std::setprecision(2);
    EXPECT_EQ(writer.GetBuffer(), "3.5 ");
    writer << 3.5 << L" " << 1.0 / 3;
    // The width holds for one insertion and the fill stays: 7 becomes "0007", while 42 after it is
    // not padded.
    writer << L"|" << std::setw(4) << std::setfill(L'0') << 7 << L"|" << 42u << L"|" << 123456789012345ull;
    EXPECT_EQ(writer.GetBuffer(), "3.5 3.50 0.33|0007|42|123456789012345");
}

TEST(TextFileWriter, TextIsWrittenAsUtf8)
{
    VTextFileWriter writer;
    // The lone surrogate becomes U+FFFD, and the narrow byte E9 is taken as the code point U+00E9,
    // giving C3 A9. The metres are rounded in the text, 345.6 to 346, and CheckMarkText(false)
    // adds nothing.
    writer << L"Путь " << std::wstring(1, static_cast<wchar_t>(0xD800)) << "caf\xE9" << L" " << VWayCoord(12, 345.6f)
           << L" " << CheckMarkText(true) << CheckMarkText(false);
    EXPECT_EQ(writer.GetBuffer(), "\xD0\x9F\xD1\x83\xD1\x82\xD1\x8C \xEF\xBF\xBD"
                                  "caf\xC3\xA9 12 \xD0\xBA\xD0\xBC 346 \xD0\xBC \xE2\x9C\x93");
}

TEST(TextFileWriter, LineEndsBecomeCrLfInFiles)
{
    TempFolder temp;
    VTextFileWriter writer;
    writer << L"a";
    writer.WriteLineEnds(2);
    writer.WriteTabs(1);
    EXPECT_EQ(writer.GetBuffer(), "a\n\n\t");
    EXPECT_EQ(writer.GetSize(), 4);
    ASSERT_TRUE(writer.SaveToFile(temp.Wide() + L"/a.txt"));
    // The carriage returns are added on the way to the file; the buffer keeps its four characters
    // and can be saved again.
    EXPECT_EQ(ReadFileBytes(temp.Path() / "a.txt"), Bom + "a\r\n\r\n\t");
    EXPECT_EQ(writer.GetBuffer(), "a\n\n\t");
}

// A text written past the stream gives the bytes of inserting it, after what the stream holds, in both modes.
TEST(TextFileWriter, AWrittenTextGivesTheBytesOfItsInsertion)
{
    // The length 10 covers the written zero and the literal's own terminator, so the text holds
    // two zero characters at which a C string would end early.
    const std::wstring text = std::wstring(L"Путь\n<a>\0", 10) + static_cast<wchar_t>(0xD800) + L"\U0001F600";
    VTextFileWriter inserted;
    inserted << std::setw(3) << 7 << text << L"!";
    VTextFileWriter written;
    // The padded number is put into the stream just before WriteText, which must not overtake it.
    written << std::setw(3) << 7;
    written.WriteText(text);
    written << L"!";
    EXPECT_EQ(written.GetBuffer(), inserted.GetBuffer());

    TempFolder temp;
    VTextFileWriter direct;
    ASSERT_TRUE(direct.OpenFile(temp.Wide() + L"/out.txt"));
    direct << std::setw(3) << 7;
    direct.WriteText(text);
    direct << L"!";
    ASSERT_TRUE(direct.CloseFile());
    ASSERT_TRUE(inserted.SaveToFile(temp.Wide() + L"/saved.txt"));
    EXPECT_EQ(ReadFileBytes(temp.Path() / "out.txt"), ReadFileBytes(temp.Path() / "saved.txt"));
}

// A save cut at any byte, by a failed write or a kill, leaves the earlier page whole under its name; the failed one
// leaves no part file, the killed one's part file is replaced by the next save, which leaves none.
TEST(TextFileWriter, ASaveCutShortKeepsTheEarlierFileWhole)
{
    TempFolder temp;
    const std::wstring name = temp.Wide() + L"/Отчёт о ремонте.html";
    const std::filesystem::path path = temp.Path() / "Отчёт о ремонте.html";
    const std::filesystem::path part = temp.Path() / "Отчёт о ремонте.html.part";
    VTextFileWriter before;
    before << L"<html>прежняя оценка</html>";
    ASSERT_TRUE(before.SaveToFile(name));
    const std::string earlier = ReadFileBytes(path);
    VTextFileWriter after;
    for (int i = 0; i < 2000; ++i)
        after << L"<tr><td>" << i << L"</td><td>новая строка</td></tr>" << std::endl;
    // Failed saves run first, before a killed one has left a part file, so a part found in those
    // rounds would be the failed save's own.
    for (const bool killed : {false, true})
    {
        // The limits fall inside the mark, right after it and within the rows. The new page has
        // 110893 bytes, so even 60000 cuts it.
        for (const rlim_t limit : std::vector<rlim_t>{1, 3, 4096, 30000, 60000})
        {
            SCOPED_TRACE(std::string(killed ? "killed" : "failed") + " at byte " + std::to_string(limit));
            // SIGXFSZ is the signal for a write beyond the file size limit; the killed save is
            // expected to report it negated.
            EXPECT_EQ(SaveCutAtByte(limit, killed, [&] { return after.SaveToFile(name); }), killed ? -SIGXFSZ : 1);
            EXPECT_EQ(ReadFileBytes(path), earlier);
            if (!killed)
            {
                EXPECT_FALSE(std::filesystem::exists(part));
            }
        }
    }
    ASSERT_TRUE(after.SaveToFile(name));
    // Three bytes of mark, the buffer, and one carriage return for each of the 2000 line ends.
    EXPECT_EQ(ReadFileBytes(path).size(), 3 + after.GetBuffer().size() + 2000);
    EXPECT_FALSE(std::filesystem::exists(part));
}

// A document reached through a link is replaced where the link leads, and the link stays; a device is written as it
// is and never renamed over.
TEST(TextFileWriter, ASaveThroughALinkReplacesItsFileAndADeviceIsWrittenInPlace)
{
    TempFolder temp;
    const std::filesystem::path file = temp.Path() / "Папка отчётов" / "Оценка.html";
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path link = temp.Path() / "Ссылка.html";
    // The link's target does not exist yet, just its folder, so the save has to create the file
    // where the link leads.
    std::filesystem::create_symlink(file, link);
    VTextFileWriter writer;
    writer << L"новая";
    ASSERT_TRUE(writer.SaveToFile(temp.Wide() + L"/Ссылка.html"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(file), Bom + "\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0\xD1\x8F");
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "Ссылка.html.part"));
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "Папка отчётов" / "Оценка.html.part"));
    // A save by renaming would leave a regular file under the device's name. /dev/null accepts the
    // bytes, while /dev/full refuses writes as a full disk does, so that save must report failure.
    ASSERT_TRUE(writer.SaveToFile(L"/dev/null"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_FALSE(writer.SaveToFile(L"/dev/full"));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST(TextFileWriter, AppendingWritesTheBufferWithoutAMark)
{
    TempFolder temp;
    VTextFileWriter writer;
    writer << L"x" << std::endl;
    const std::wstring name = temp.Wide() + L"/log.txt";
    ASSERT_TRUE(writer.AppendToFile(name));
    // Appending does not empty the buffer, so a second call writes the same line again.
    ASSERT_TRUE(writer.AppendToFile(name));
    EXPECT_EQ(ReadFileBytes(temp.Path() / "log.txt"), "x\r\nx\r\n");
    writer.ClearBuffer();
    EXPECT_EQ(writer.GetSize(), 0);
}

TEST(TextFileWriter, DirectModeWritesStraightToTheFile)
{
    TempFolder temp;
    VTextFileWriter writer;
    EXPECT_FALSE(writer.OpenFile(temp.Wide() + L"/missing/out.csv"));
    // After the failed open the writer still gathers text in memory. The later successful open
    // neither writes this text to the file nor drops it.
    writer << L"kept";
    ASSERT_TRUE(writer.OpenFile(temp.Wide() + L"/out.csv"));
    EXPECT_EQ(writer.GetSize(), 3);
    writer << L"1;2" << std::endl;
    // In direct mode the size is the file's: 3 for the mark, 3 for "1;2" and 2 for CR LF.
    EXPECT_EQ(writer.GetSize(), 8);
    // Read while the writer still has the file open, so the bytes must have reached it by now.
    EXPECT_EQ(ReadFileBytes(temp.Path() / "out.csv"), Bom + "1;2\r\n");
    EXPECT_EQ(writer.GetBuffer(), "kept");
}
