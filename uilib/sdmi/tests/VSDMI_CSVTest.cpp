// The bytes of the SDMI text files: Windows-1251 without byte-order mark, CR LF, ';' between the values, numbers
// without grouping; the position columns; the two info tables of the data-section files.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/sdmi/VSDMI_CSV.h"
#include "uilib/sdmi/VSDMI_InfoTable.h"

namespace
{

// Binary mode leaves the line ends as they are on disk. A file that cannot be opened reads as an
// empty string, so the comparison in the test reports it.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A locale whose numbers group by threes with a space and use ',' as decimal point, as a Russian user's does.
class VRussianPunctuation : public std::numpunct<wchar_t>
{
protected:
    wchar_t do_decimal_point() const override { return L','; }
    wchar_t do_thousands_sep() const override { return L' '; }
    // The character with the value 3 is the size of a digit group, so under this locale 1234567 is
    // printed as "1 234 567" and 0.5 as "0,5".
    std::string do_grouping() const override { return "\3"; }
};

// Sets the global locale for a scope and puts the old one back on leaving it, also when an
// assertion returns early, so later tests are not affected.
class GlobalLocale
{
public:
    // std::locale::global returns the locale it replaces, which is kept for the destructor.
    explicit GlobalLocale(const std::locale& locale) : saved(std::locale::global(locale)) {}
    ~GlobalLocale() { std::locale::global(saved); }

private:
    std::locale saved;
};

} // namespace

TEST(SdmiCsv, FileIsWindows1251WithCrLfAndNoByteOrderMark)
{
    TempFolder folder;
    const std::filesystem::path path = folder.Path() / "LSroug.csv";
    {
        // What the user's locale would do to numbers must not reach the file.
        const GlobalLocale russian(std::locale(std::locale::classic(), new VRussianPunctuation));
        // A stream takes the global locale when it is constructed, so the file has to be opened
        // while the Russian one is set. The inner scope closes it before its bytes are read.
        VSDMI_CSV csv(platform::ToWide(path));
        ASSERT_TRUE(csv);
        csv << L"Направление;Путь;Км;Lat;Lon;Alt\n";
        // 2.25 is an exact tie and "%.1f" gives 2.2. The streamed 12.3456789 keeps the six
        // significant digits that are the default of a stream.
        csv << L"Тверь;;" << 1234567 << L";" << 0.5 << L";" << FormatSdmi("%.1f", 2.25) << L";" << 12.3456789 << L"\n";
    }
    const std::string expected = WStringToCp1251(L"Направление;Путь;Км;Lat;Lon;Alt") + "\r\n" +
                                 WStringToCp1251(L"Тверь") + ";;1234567;0.5;2.2;12.3457\r\n";
    EXPECT_EQ(ReadBytes(path), expected);
    // "Н" is one byte of the page, the first of the file.
    EXPECT_EQ(static_cast<unsigned char>(ReadBytes(path).front()), 0xCD);
}

TEST(SdmiCsv, OpeningTruncatesAndAFailedOpenOnlyFailsTheStream)
{
    TempFolder folder;
    // The older content is longer than the new three bytes, so a file that was not truncated would
    // show its tail.
    const std::filesystem::path path = folder.Write("a.csv", "an older and longer content");
    {
        VSDMI_CSV csv(platform::ToWide(path));
        csv << L"x\n";
    }
    EXPECT_EQ(ReadBytes(path), "x\r\n");
    // The parent folder does not exist. The constructor does not throw, so a caller has to test
    // the stream itself.
    const VSDMI_CSV missing(platform::ToWide(folder.Path() / "no" / "a.csv"));
    EXPECT_FALSE(missing);
}

TEST(SdmiCsv, PositionColumns)
{
    struct Case
    {
        // The angles are in radians, latitude first: pi / 6 is written as 30 degrees and pi / 4 as
        // 45. The altitude keeps its unit, and the three flags tell which of the values are
        // present.
        VGpsRecord gps;
        bool trailing;
        std::wstring expected;
    };
    const double pi = std::numbers::pi;
    const std::vector<Case> cases{
        {{pi / 6, pi / 4, 152.5, true, true, true}, false, L"30.000000;45.000000;152.500000"},
        {{pi / 6, pi / 4, 152.5, true, true, true}, true, L"30.000000;45.000000;152.500000;"},
        // A latitude of exactly 0 counts as none; an altitude of 0 is a height.
        {{0, pi / 4, 0, true, true, true}, false, L"0;45.000000;0.000000"},
        {{pi / 6, pi / 4, 152.5, false, false, false}, false, L"0;0;0"},
        {{-pi / 6, 0, -3, true, true, true}, false, L"-30.000000;0;-3.000000"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.expected));
        EXPECT_EQ(FormatLatLonAlt(c.gps, c.trailing), c.expected);
    }
}

TEST(SdmiCsv, InfoTablesNumberTheirRows)
{
    TempFolder folder;
    const std::wstring staging = folder.Wide() + L"/";
    const VGpsRecord gps{std::numbers::pi / 6, std::numbers::pi / 4, 10, true, true, true};
    // A default record has no position and gives "0;0;0" in the rows.
    const VGpsRecord none;
    {
        VSDMI_InfoTable tape;
        // The frame step of 0.25 m appears in the deltaT column as 25.0.
        tape.OpenTapeInfo(staging, L"10101", L"1", 0.25);
        tape.WriteTapeInfoRow(L"tape_100_0.dat", {100, 0.4f}, gps);
        // The metre is rounded to a whole number: 12.6 gives 13, and 0.4 in the row before gives
        // 0. Rows are numbered from 0 and name the next number beside their own, 1 and 2 here.
        tape.WriteTapeInfoRow(L"tape_101_0.dat", {101, 12.6f}, none);
        VSDMI_InfoTable ikar;
        ikar.OpenIkarInfo(staging, L"10101", L"1", 0.25);
        // The speed has two decimals, so 61.256 becomes 61.26.
        ikar.WriteIkarInfoRow(L"ikar_100_0_0.dat", {100, 0}, 61.256f, gps);
        ikar.WriteIkarInfoRow(L"ikar_101_0_0.dat", {101, 0}, 60.f, none);
    }
    EXPECT_EQ(ReadBytes(folder.Path() / "tapeinfo.csv"),
              "Direction;Way;num;Km;m;sm;deltaT;normw;iscoord;nextnum;fname;Lat;Lon;Alt\r\n"
              "10101;1;0;100;0;0;25.0;1520;;1;tape_100_0.dat;30.000000;45.000000;10.000000\r\n"
              "10101;1;1;101;13;0;25.0;1520;;2;tape_101_0.dat;0;0;0\r\n");
    EXPECT_EQ(ReadBytes(folder.Path() / "ikarinfo.csv"),
              "Direction;Way;num;Km;m;sm;deltaT;Spd_n;nextnum;ndat;fname;Lat;Lon;Alt\r\n"
              "10101;1;0;100;0;0;25.0;61.26;1;0;ikar_100_0_0.dat;30.000000;45.000000;10.000000\r\n"
              "10101;1;1;101;0;0;25.0;60.00;2;0;ikar_101_0_0.dat;0;0;0\r\n");
}

TEST(SdmiCsv, AnInfoTableThatCannotBeCreatedThrows)
{
    TempFolder folder;
    // The folder "no" is not created, so neither table can be opened.
    const std::wstring missing = folder.Wide() + L"/no/";
    struct Case
    {
        void (VSDMI_InfoTable::*open)(const std::wstring&, const std::wstring&, const std::wstring&, double);
        std::wstring details;
    };
    const std::vector<Case> cases{{&VSDMI_InfoTable::OpenIkarInfo, L"Не удалось создать файл ikarinfo.csv"},
                                  {&VSDMI_InfoTable::OpenTapeInfo, L"Не удалось создать файл tapeinfo.csv"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(WStringToUtf8(c.details));
        VSDMI_InfoTable table;
        try
        {
            (table.*c.open)(missing, L"10101", L"1", 0.25);
            // Reached when the call returns normally. Without it a table that fails silently would
            // pass.
            ADD_FAILURE() << "no exception";
        }
        catch (const VSimpleException& e)
        {
            EXPECT_EQ(e.what(), L"Ошибка");
            EXPECT_EQ(e.GetDetails(), c.details);
        }
    }
}
