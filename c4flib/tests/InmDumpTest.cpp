/*
 * Checks the text made from measurement frames, from the small parts up: names of parameter bits,
 * single CSV lines, the information table and whole conversions on disk. Input comes from the
 * fixture frames, with the version field overwritten where a test needs another layout. Fields
 * cuts a CSV line back into columns that the tests address by index, so an inserted or moved
 * column shifts the numbers used here. The InmDump fixture sets the time zone before each of its
 * tests, because ride times are compared as text.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include <sys/resource.h>

#include "baselib/folders/tests/SaveCutAtByte.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "c4flib/InmDump.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VInmFrame.h"
#include "c4flib/VInmReader.h"
#include "c4flib/tests/C4fFixtures.h"
#include "c4flib/tests/RideFileOracle.h"

namespace
{
std::vector<std::wstring> Fields(const std::wstring& line)
{
    // Each field, the last one included, is followed by "; ", so just the newline may remain after
    // the final separator. For example, "4; ; \n" gives "4" and an empty field.
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), L'\n');
    std::vector<std::wstring> fields;
    std::size_t start = 0;
    for (std::size_t at; (at = line.find(L"; ", start)) != std::wstring::npos; start = at + 2)
        fields.push_back(line.substr(start, at - start));
    EXPECT_EQ(line.substr(start), L"\n");
    return fields;
}

std::string FrameOfVersion(std::uint16_t version)
{
    std::string frame = fixture::InmFrameBytes(5);
    // The other bytes of frame 5 stay as they are, so a different number of columns comes from the
    // version alone.
    le::Store(frame.data() + InmFrame::Version, version);
    return frame;
}

const std::uint8_t* Bytes(const std::string& frame)
{
    // The pointer leads into the string's own storage. A temporary string lives until the end of
    // the full expression, which is enough for passing the result straight to MakeInmCsvLine, but
    // the pointer must not be kept longer.
    return reinterpret_cast<const std::uint8_t*>(frame.data());
}

// Local times in the dumps are read in UTC here.
class InmDump : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC", 1);
        // tzset makes the C library take up the changed variable. The setting then holds for the
        // rest of the process.
        tzset();
    }
};
} // namespace

TEST(InmShortNames, NamesOfTheSetBitsInTableOrder)
{
    EXPECT_EQ(GetInmParameterShortName(0x2 | 0x2000), L"W K ");
    EXPECT_EQ(GetInmParameterShortName(0x40000000), L"MZL ");
    EXPECT_EQ(GetInmParameterShortName(0x4000 | 0x80), L"PR WF ");
    // Bits without a name add nothing, not even the space that follows each name.
    EXPECT_EQ(GetInmParameterShortName(0x1 | 0x1000), L"");
    EXPECT_EQ(GetFramePprParameterShortName(0x000C), L"WrVL WrVR ");
    EXPECT_EQ(GetFramePprParameterShortName(0x11), L"W NkR ");
    // The same bit has different names in different tables: 0x4 is NkR here, while
    // GetFramePprParameterShortName gives WrVL and WrVR for 0x4 and 0x8 together.
    EXPECT_EQ(GetInmPprParameterShortName(0x0004), L"NkR ");
    EXPECT_EQ(GetInmPprParameterShortName(0x2000), L"StL ");
    EXPECT_EQ(GetInmPprParameterShortName(0xC0000000), L"RLL RLR ");
}

TEST_F(InmDump, ColumnsFollowTheFrameVersion)
{
    // Columns are added at versions 4, 5, 6, 8 and 9, and version 12 has as many as 9. The top bit
    // does not count towards the version: 0x8003 gives the 60 columns of version 3.
    const std::vector<std::pair<std::uint16_t, std::size_t>> cases = {
        {0, 60}, {3, 60}, {4, 67}, {5, 74}, {6, 86}, {7, 86}, {8, 88}, {9, 107}, {12, 107}, {0x8003, 60}};
    for (const auto& [version, columns] : cases)
    {
        SCOPED_TRACE(version);
        EXPECT_EQ(Fields(MakeInmCsvHeader(version & 0x7FFF)).size(), columns);
        // The header gets its version with the top bit masked off, but the line is made from the
        // frame as stored, so MakeInmCsvLine has to disregard that bit itself.
        EXPECT_EQ(Fields(MakeInmCsvLine(Bytes(FrameOfVersion(version)), 0, std::locale::classic())).size(), columns);
    }
    const std::vector<std::wstring> header = Fields(MakeInmCsvHeader(9));
    EXPECT_EQ(header.front(), L"kadrNum");
    EXPECT_EQ(header[9], L"corrupt");
    EXPECT_EQ(header[59], L"dpp");
    EXPECT_EQ(header[64], L"version");
    EXPECT_EQ(header.back(), L"gpsTime (dec)");
}

TEST_F(InmDump, LineShowsTheFieldsOfAFrame)
{
    const std::string frame = fixture::InmFrameBytes(4);
    const std::vector<std::wstring> fields = Fields(MakeInmCsvLine(Bytes(frame), 4, std::locale::classic()));
    ASSERT_EQ(fields.size(), 107u);
    EXPECT_EQ(fields[0], L"4");
    // The coordinate of frame 4 is 1000 + 0.25 * 4 = 1001.
    EXPECT_EQ(fields[1], L"1001.000000");
    EXPECT_EQ(fields[3], L"2.000000");
    // The low half names only; the high half shows as hex.
    EXPECT_EQ(fields[9], L"W K ");
    EXPECT_EQ(fields[10], L"WrVL WrVR ");
    EXPECT_EQ(fields[33], L"0x4000");
    EXPECT_EQ(fields[16], L"0x0");
    EXPECT_EQ(fields[21], L"-1.000000");
    EXPECT_EQ(fields[59], L"5016");
    EXPECT_EQ(fields[64], L"9");
    EXPECT_EQ(fields[70], L"0xabcd");
    EXPECT_EQ(fields[102], L"1700000004");
    // 1700000000 is 22:13:20 UTC, so the four seconds more give 22:13:24 in the next column. In
    // another time zone the date text would differ.
    EXPECT_EQ(fields[103], L"2023-11-14 22:13:24");
    EXPECT_EQ(fields[104], L"1700000100");
    EXPECT_EQ(fields[105], L"2023-11-14 22:15:00");
    // No GPS time: an empty field, still followed by the separator.
    EXPECT_EQ(fields[106], L"");

    const std::vector<std::wstring> gps =
        Fields(MakeInmCsvLine(Bytes(fixture::InmFrameBytes(16)), 16, std::locale::classic()));
    EXPECT_EQ(gps[48], L"40016");
    // Column 48 as a time of day: 40016 = 11 * 3600 + 6 * 60 + 56.
    EXPECT_EQ(gps[106], L"11:06:56");
}

TEST_F(InmDump, ALineTakesTheDecimalCommaAndTheDigitGroupsOfARussianSession)
{
    // ru_RU.UTF-8, which the suite's installation makes: a comma, and groups of three set off by a narrow space.
    const std::locale russian("ru_RU.UTF-8");
    // The locale is handed to the call and not set globally, so tests that pass the classic one
    // are not affected. Whole numbers are grouped as well: 5016 is split after the 5.
    const std::vector<std::wstring> fields = Fields(MakeInmCsvLine(Bytes(fixture::InmFrameBytes(4)), 4, russian));
    EXPECT_EQ(fields[1], L"1\u202F001,000000");
    EXPECT_EQ(fields[21], L"-1,000000");
    EXPECT_EQ(fields[59], L"5\u202F016");
    // Hexadecimal fields and dates keep their own forms.
    EXPECT_EQ(fields[70], L"0xabcd");
    EXPECT_EQ(fields[103], L"2023-11-14 22:13:24");
}

TEST_F(InmDump, InformationTableOfALoadedFile)
{
    TempFolder folder;
    const auto path = folder.Write("f.inm", fixture::SmallInm());
    VInmReader reader;
    ASSERT_TRUE(reader.Load(platform::ToWide(path)));
    std::wostringstream html;
    WriteInmFileInfoHtml(reader, VInfoTableForm::Html, html);
    const std::wstring text = html.str();
    // Checked just up to the start of the cell, since its value depends on the temporary folder.
    EXPECT_EQ(text.rfind(L"<tr><th class=left>Имя файла </th><td>", 0), 0u);
    for (const wchar_t* row : {
             // The values follow from the 40 frames of 512 bytes, 20480 in all, and from the
             // bounds 3 and 37. The coordinates there are 1000.75 and 1009.25, and their distance
             // of 8.5 over the 35 frames from 3 to 37 gives the mean step 0.242857.
             L"<tr><th class=left>Размер файла: </th><td>20480 bytes (0 МБ)</td></tr>\n",
             L"<tr><th class=left>Всего кадров в файле </th><td>40</td></tr>\n",
             L"<tr><th class=left>Версия записи </th><td>9</td></tr>\n",
             L"<tr><th class=left>Время проезда </th><td>14.11.2023 22:15:00 [1700000100]</td></tr>\n",
             L"<tr><th class=left>Границы файла, № кадра </th><td>3 - 37</td></tr>\n",
             L"<tr><th class=left>Границы файла, абс.коорд </th><td>1000.750000 - 1009.250000</td></tr>\n",
             L"<tr><th class=left>Границы файла, дпп </th><td>5012 - 5148</td></tr>\n",
             L"<tr><th class=left>GPS: Время проезда, сек: </th><td>10</td></tr>\n",
             L"<tr><th class=left>Время проезда (veltaTime), сек: </th><td>34</td></tr>\n",
             L"<tr><th class=left>Средний шаг, м: </th><td>0.242857</td></tr>\n",
             L"<tr><th class=left>ШК ППР (сред / ско) </th><td>",
             L"<tr><th class=left>Дельта дпп - верт.изн (сред / мед) </th><td>3.000000 / 3.000000</td></tr>\n",
         })
        EXPECT_NE(text.find(row), std::wstring::npos) << row;
}

TEST_F(InmDump, TheFileNameIsEscapedInThePageAndKeptInThePlainTable)
{
    TempFolder folder;
    const auto path = folder.Write("a&b.inm", fixture::SmallInm());
    VInmReader reader;
    ASSERT_TRUE(reader.Load(platform::ToWide(path)));
    std::wostringstream html;
    WriteInmFileInfoHtml(reader, VInfoTableForm::Html, html);
    // The name is matched together with the end of its cell, so the folder in front of it does not
    // matter.
    EXPECT_NE(html.str().find(L"a&amp;b.inm</td></tr>\n"), std::wstring::npos) << WStringToString(html.str());
    std::wostringstream plain;
    WriteInmFileInfoHtml(reader, VInfoTableForm::Plain, plain);
    EXPECT_NE(plain.str().find(L"a&b.inm\n"), std::wstring::npos);
}

TEST_F(InmDump, InformationTableOfAMissingFileStopsAtItsStatus)
{
    TempFolder folder;
    VInmReader reader;
    // The result is not checked, because the table has to be written for a reader whose load
    // failed too.
    reader.Load(platform::ToWide(folder.Path() / "missing.inm"));
    std::wostringstream plain;
    WriteInmFileInfoHtml(reader, VInfoTableForm::Plain, plain);
    const std::wstring text = plain.str();
    // The first line names the file and varies with the folder. What follows must be the status
    // alone, with no further rows.
    EXPECT_EQ(text.substr(text.find(L'\n') + 1), L"Невозможно выполнить stat() для файла\n");
}

TEST_F(InmDump, ConversionWritesOneLinePerFrame)
{
    TempFolder folder;
    // The 100 extra bytes are less than one frame, so the total reported below stays 40.
    const auto inm = folder.Write("f.inm", fixture::SmallInm() + std::string(100, 'x'));
    const auto csv = folder.Path() / "f.csv";
    std::vector<std::uint64_t> reports;
    ASSERT_TRUE(ConvertInmFileToCsv(platform::ToWide(inm), platform::ToWide(csv),
                                    [&](std::uint64_t done, std::uint64_t total)
                                    {
                                        EXPECT_EQ(total, fixture::InmFrames);
                                        reports.push_back(done);
                                    }));
    // For a file this small progress is reported once, with all frames done.
    EXPECT_EQ(reports, std::vector<std::uint64_t>{fixture::InmFrames});
    const std::string bytes = oracle::ReadFile(csv);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2)
        ++lines;
    // One line for each frame and one for the column names.
    EXPECT_EQ(lines, fixture::InmFrames + 1);
    EXPECT_EQ(bytes.substr(3, 13), "kadrNum; absC");

    EXPECT_FALSE(ConvertInmFileToCsv(platform::ToWide(folder.Path() / "missing.inm"), platform::ToWide(csv), nullptr));
    // The failed conversion leaves a file with nothing but the byte order mark, in place of the
    // full dump written above.
    EXPECT_EQ(oracle::ReadFile(csv), "\xEF\xBB\xBF");
}

// A conversion cut by a file-size limit, failed or killed there, leaves the earlier dump whole under its name.
TEST_F(InmDump, AConversionCutShortKeepsTheEarlierDumpWhole)
{
    TempFolder folder;
    const auto inm = folder.Write("Поездка.inm", fixture::SmallInm());
    const auto csv = folder.Path() / "Поездка 1.csv";
    const std::string earlier = "\xEF\xBB\xBFпрежняя выгрузка\r\n";
    oracle::WriteFile(csv, earlier);
    // The byte order mark takes three bytes, so the limits cut inside it, right after it and
    // further on in the text.
    for (const bool killed : {false, true})
        for (const rlim_t limit : std::vector<rlim_t>{1, 3, 2000})
        {
            SCOPED_TRACE(std::string(killed ? "killed" : "failed") + " at byte " + std::to_string(limit));
            // A run ended by the signal gives its negative number, and a conversion that reports
            // failure gives 1. Both must leave the earlier dump untouched.
            EXPECT_EQ(SaveCutAtByte(
                          limit, killed,
                          [&] { return ConvertInmFileToCsv(platform::ToWide(inm), platform::ToWide(csv), nullptr); }),
                      killed ? -SIGXFSZ : 1);
            EXPECT_EQ(oracle::ReadFile(csv), earlier);
        }
    ASSERT_TRUE(ConvertInmFileToCsv(platform::ToWide(inm), platform::ToWide(csv), nullptr));
    EXPECT_EQ(oracle::ReadFile(csv).substr(3, 13), "kadrNum; absC");
    // Checked after a complete conversion, so neither that one nor the runs cut before it leave a
    // partial file behind.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "Поездка 1.csv.part"));
}

TEST_F(InmDump, FileOfEachFrameVersionReadsWithItsBoundsStatisticsAndDump)
{
    const std::vector<std::pair<std::uint16_t, std::size_t>> cases = {{3, 60}, {4, 67}, {5, 74}, {6, 86},
                                                                      {7, 86}, {8, 88}, {9, 107}};
    for (const auto& [version, columns] : cases)
    {
        SCOPED_TRACE(version);
        std::string bytes;
        for (std::uint64_t i = 0; i < fixture::InmFrames; ++i)
        {
            std::string frame = fixture::InmFrameBytes(i);
            le::Store(frame.data() + InmFrame::Version, version);
            bytes += frame;
        }
        TempFolder folder;
        const auto inm = folder.Write("f.inm", bytes);

        VInmReader reader;
        ASSERT_TRUE(reader.Load(platform::ToWide(inm)));
        EXPECT_EQ(reader.GetVersion(), version);
        EXPECT_EQ(reader.GetFirst().index, 3);
        EXPECT_EQ(reader.GetLast().index, 37);
        EXPECT_DOUBLE_EQ(reader.GetLast().absCoord, 1009.25);
        EXPECT_DOUBLE_EQ(reader.GetStatistic(VInmReader::Speed).mean, 80.0);
        // Frames 3 to 37 inclusive are 35 samples; frames outside the bounds do not enter the
        // statistics.
        EXPECT_EQ(reader.GetStatistic(VInmReader::WidthStandard).samples.size(), 35u);
        std::wostringstream table;
        WriteInmFileInfoHtml(reader, VInfoTableForm::Plain, table);
        // The ride time is shown from version 4 on.
        EXPECT_EQ(table.str().find(L"Время проезда 14.11.2023 22:15:00 [1700000100]") != std::wstring::npos,
                  version > 3);

        const auto csv = folder.Path() / "f.csv";
        ASSERT_TRUE(ConvertInmFileToCsv(platform::ToWide(inm), platform::ToWide(csv), nullptr));
        std::string text = oracle::ReadFile(csv);
        ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
        // The byte order mark is dropped first, or it would become part of the first column name.
        std::wistringstream lines(Utf8ToWString(text.substr(3)));
        std::vector<std::wstring> all;
        for (std::wstring line; std::getline(lines, line);)
            all.push_back(line);
        ASSERT_EQ(all.size(), fixture::InmFrames + 1);
        for (std::size_t i = 0; i < all.size(); ++i)
        {
            std::wstring line = all[i];
            ASSERT_EQ(line.back(), L'\r');
            // getline has removed the newline and left the carriage return, while Fields expects a
            // newline at the end, so one replaces the other.
            line.back() = L'\n';
            ASSERT_EQ(Fields(line).size(), columns) << i;
        }
        EXPECT_EQ(all[1].substr(0, 3), L"0; ");
        EXPECT_EQ(all[40].substr(0, 4), L"39; ");
    }
}
