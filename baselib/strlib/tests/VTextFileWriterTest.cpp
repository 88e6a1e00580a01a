#include <filesystem>
#include <iomanip>
#include <string>

#include <gtest/gtest.h>

#include "baselib/folders/tests/FileBytes.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/types/VWayCoord.h"

namespace
{
const std::string Bom = "\xEF\xBB\xBF";
} // namespace

TEST(TextFileWriter, AnEmptyWriterSavesOnlyTheMark)
{
    TempFolder temp;
    const VTextFileWriter writer;
    ASSERT_TRUE(writer.SaveToFile(temp.Wide() + L"/empty.txt"));
    EXPECT_EQ(ReadFileBytes(temp.Path() / "empty.txt"), Bom);
    EXPECT_FALSE(writer.SaveToFile(temp.Wide() + L"/missing/x.txt"));
}

TEST(TextFileWriter, FormattingStatePersistsBetweenInsertions)
{
    VTextFileWriter writer;
    writer << 3.5 << L" ";
    writer << std::fixed << std::setprecision(2);
    EXPECT_EQ(writer.GetBuffer(), "3.5 ");
    writer << 3.5 << L" " << 1.0 / 3;
    writer << L"|" << std::setw(4) << std::setfill(L'0') << 7 << L"|" << 42u << L"|" << 123456789012345ull;
    EXPECT_EQ(writer.GetBuffer(), "3.5 3.50 0.33|0007|42|123456789012345");
}

TEST(TextFileWriter, TextIsWrittenAsUtf8)
{
    VTextFileWriter writer;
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
    EXPECT_EQ(ReadFileBytes(temp.Path() / "a.txt"), Bom + "a\r\n\r\n\t");
    EXPECT_EQ(writer.GetBuffer(), "a\n\n\t");
}

TEST(TextFileWriter, AppendingWritesTheBufferWithoutAMark)
{
    TempFolder temp;
    VTextFileWriter writer;
    writer << L"x" << std::endl;
    const std::wstring name = temp.Wide() + L"/log.txt";
    ASSERT_TRUE(writer.AppendToFile(name));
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
    writer << L"kept";
    ASSERT_TRUE(writer.OpenFile(temp.Wide() + L"/out.csv"));
    EXPECT_EQ(writer.GetSize(), 3);
    writer << L"1;2" << std::endl;
    EXPECT_EQ(writer.GetSize(), 8);
    EXPECT_EQ(ReadFileBytes(temp.Path() / "out.csv"), Bom + "1;2\r\n");
    EXPECT_EQ(writer.GetBuffer(), "kept");
}
