/*
 * Checks how report pictures are described, named and stored, without a database or a renderer.
 * Chart elements are parsed from small XML fragments and read into VReportChart, while
 * VReportPictures turns picture bytes either into base64 text or into numbered files with URLs.
 * Its counter is the state that links successive calls, so the order of calls within a test
 * decides the expected file names. Failures are compared by their message through ErrorOf.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "baselib/digest/Base64.h"
#include "baselib/folders/tests/TempFolder.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/reports/VReportPictures.h"

namespace
{
// A parsed template fragment; its root is the chart element.
class VXmlFragment
{
public:
    // The text must be well-formed XML: a failed parse leaves the document null, and Root
    // dereferences the root element without a check.
    explicit VXmlFragment(const std::string& text)
        : document(xmlReadMemory(text.data(), static_cast<int>(text.size()), "chart.xml", "UTF-8", XML_PARSE_NONET),
                   &xmlFreeDoc)
    {
    }
    const xmlNode& Root() const { return *xmlDocGetRootElement(document.get()); }

private:
    // Owns the parsed tree, so the node that Root returns is valid only while the fragment lives.
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document;
};

// Reads without newline translation, so bytes compare exactly. A missing file also gives an empty
// string, so an expected empty file needs a separate existence check.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns the message of a VException, or an empty string when the action throws nothing.
// Exceptions of other types pass through and fail the test.
std::wstring ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const VException& error)
    {
        return error.what();
    }
    return L"";
}

// The length is given because the ninth byte is a zero: built from the literal alone, the string
// would stop after 8 bytes and the tests would not cover binary content.
const std::string PNG_BYTES("\x89PNG\r\n\x1a\n\0\x01", 10);
} // namespace

TEST(ReportPictures, TypesGiveTheirExtensionsAndTheOptionChoosesTheChartType)
{
    EXPECT_EQ(MimeTypeToExtension(L"image/png"), L"png");
    EXPECT_EQ(MimeTypeToExtension(L"image/jpeg"), L"jpeg");
    EXPECT_EQ(MimeTypeToExtension(L"image/svg+xml"), L"svg");
    EXPECT_EQ(MimeTypeToExtension(L"image/gif"), L"");
    EXPECT_EQ(MimeTypeToExtension(L""), L"");
    EXPECT_EQ(ChartMimeType(L"SVG"), L"image/svg+xml");
    EXPECT_EQ(ChartMimeType(L"PNG"), L"image/png");
    // The option is compared with its case: only the exact "SVG" selects SVG here, and the
    // lower-case spelling falls back to PNG.
    EXPECT_EQ(ChartMimeType(L"svg"), L"image/png");
}

TEST(ReportPictures, AChartElementGivesItsSizeTitleSwitchesAndGraphs)
{
    const VXmlFragment plain("<chart><p>%chart%</p></chart>");
    const VReportChart defaults = ReadReportChart(plain.Root());
    EXPECT_EQ(defaults.width, 800u);
    EXPECT_EQ(defaults.height, 600u);
    EXPECT_EQ(defaults.title, L"");
    // The switches are optional values, so this tests that none is set, not that none is true. An
    // absent attribute stays distinguishable from one that says "0".
    EXPECT_FALSE(defaults.showXLines || defaults.showXCoord || defaults.showYLines || defaults.showYCoord);
    EXPECT_TRUE(defaults.graphs.empty());

    const VXmlFragment full("<Chart width=\"640\" height=\"480\" title=\"Баллы &amp; км\" show_x_lines=\"1\" "
                            "show_x_coord=\"0\" show_y_lines=\"yes\">"
                            "<GRAPH sql=\"select 1 as x, 2 as y from rdb$database\" type=\"LINE\" legend=\"Л\" "
                            "color=\"0xFF0000FF\" fill_color=\"00ff0080\"/>"
                            "<graph type=\"BARCHART\"/>"
                            "<graph sql=\"q2\" color=\"red\" fill_color=\"0x\"/>"
                            "<img src=\"%chart%\"/></Chart>");
    const VReportChart chart = ReadReportChart(full.Root());
    EXPECT_EQ(chart.width, 640u);
    EXPECT_EQ(chart.height, 480u);
    EXPECT_EQ(chart.title, L"Баллы & км");
    EXPECT_EQ(chart.showXLines, true);
    EXPECT_EQ(chart.showXCoord, false);
    // Only "1" of the values tried here switches on; "yes" counts as given but false, while the
    // missing show_y_coord below has no value.
    EXPECT_EQ(chart.showYLines, false);
    EXPECT_FALSE(chart.showYCoord.has_value());
    // Three graph elements give two graphs: the one without sql is dropped, so the third element
    // lands at index 1. The upper-case GRAPH is accepted as well.
    ASSERT_EQ(chart.graphs.size(), 2u);
    EXPECT_EQ(chart.graphs[0].sql, L"select 1 as x, 2 as y from rdb$database");
    EXPECT_EQ(chart.graphs[0].type, L"LINE");
    EXPECT_EQ(chart.graphs[0].legend, L"Л");
    EXPECT_EQ(chart.graphs[0].color, 0xFF0000FFu);
    EXPECT_EQ(chart.graphs[0].fillColor, 0x00FF0080u);
    EXPECT_EQ(chart.graphs[1].sql, L"q2");
    EXPECT_EQ(chart.graphs[1].type, L"SQUARE");
    // A colour that cannot be read becomes 0, whether it is a word or a bare "0x". The defaults
    // checked below apply only when the attribute is absent.
    EXPECT_EQ(chart.graphs[1].color, 0u);
    EXPECT_EQ(chart.graphs[1].fillColor, 0u);
    const VXmlFragment coloured("<chart><graph sql=\"q\"/></chart>");
    EXPECT_EQ(ReadReportChart(coloured.Root()).graphs.at(0).color, 0x00FF00FFu);
    EXPECT_EQ(ReadReportChart(coloured.Root()).graphs.at(0).fillColor, 0x00FF0050u);
}

TEST(ReportPictures, ASizeThatIsNoUnsignedNumberStopsTheBuild)
{
    // An empty size is an error and does not fall back to 800. Signs and trailing letters are
    // refused too, and 4294967296 is 2^32, one more than a 32-bit unsigned number holds.
    for (const char* size : {"abc", "-5", "", "12px", "4294967296", "+3"})
    {
        SCOPED_TRACE(size);
        const VXmlFragment chart(std::string("<chart width=\"") + size + "\"/>");
        EXPECT_EQ(ErrorOf([&] { ReadReportChart(chart.Root()); }), L"Некорректный размер графика:");
    }
}

TEST(ReportPictures, EmbeddedPicturesAreBase64WithTheChartsPrefixUnlessBare)
{
    // Embedding is the default state. The folder does not exist, so these calls can succeed only
    // if they write no file.
    VReportPictures pictures;
    const std::wstring base64 = StringToWString(Base64Encode(PNG_BYTES));
    EXPECT_EQ(pictures.ChartReference(PNG_BYTES, MIME_PNG, L"/nonexistent"), L"data:image/png;base64," + base64);
    // Six bytes make exactly two base64 groups of three, hence eight characters and no padding.
    EXPECT_EQ(pictures.ChartReference("<svg/>", MIME_SVG, L"/nonexistent"), L"data:image/svg+xml;base64,PHN2Zy8+");
    // A BLOB gets no data prefix even before the bare mode is set; that mode changes only the
    // charts.
    EXPECT_EQ(pictures.BlobReference(PNG_BYTES, L"png", L"/nonexistent"), base64);
    EXPECT_EQ(pictures.BlobReference("", L"png", L"/nonexistent"), L"");
    pictures.SetBareChartData(true);
    EXPECT_EQ(pictures.ChartReference(PNG_BYTES, MIME_PNG, L"/nonexistent"), base64);
    // Embedded pictures take no numbers, so the counter stays at 0 after all the calls above.
    EXPECT_EQ(pictures.GetCounter(), 0u);
}

TEST(ReportPictures, PicturesAsFilesAreNumberedInProcessingOrderBesideTheOutput)
{
    TempFolder folder;
    VReportPictures pictures;
    pictures.SetEmbed(false);
    const std::filesystem::path out = folder.Path();
    const auto url = [](const std::filesystem::path& path) { return FileUrl(platform::ToWide(path)); };

    // Charts and BLOBs share one counter, but charts go into the output folder itself and BLOBs
    // into its "blob" subfolder. That is why blob1.svg is followed by blob/blob2.blb.
    EXPECT_EQ(pictures.ChartReference(PNG_BYTES, MIME_PNG, folder.Wide()), url(out / "blob0.png"));
    EXPECT_EQ(pictures.ChartReference("<svg/>", MIME_SVG, folder.Wide()), url(out / "blob1.svg"));
    // An empty BLOB takes no number; an empty chart is still written and counted.
    EXPECT_EQ(pictures.BlobReference("", L"blb", folder.Wide()), L"");
    EXPECT_EQ(pictures.BlobReference("bytes", L"blb", folder.Wide()), url(out / "blob" / "blob2.blb"));
    EXPECT_EQ(pictures.ChartReference("", MIME_PNG, folder.Wide()), url(out / "blob3.png"));
    // An unknown type has an empty extension, and the name then ends with its dot.
    EXPECT_EQ(pictures.BlobReference("jpeg", MimeTypeToExtension(L"image/x-unknown"), folder.Wide()),
              url(out / "blob" / "blob4."));
    EXPECT_EQ(pictures.GetCounter(), 5u);

    EXPECT_EQ(FileBytes(out / "blob0.png"), PNG_BYTES);
    EXPECT_EQ(FileBytes(out / "blob1.svg"), "<svg/>");
    EXPECT_EQ(FileBytes(out / "blob" / "blob2.blb"), "bytes");
    EXPECT_TRUE(std::filesystem::exists(out / "blob3.png"));
    // FileBytes could not tell an empty file from a missing one, so existence and size are checked
    // instead.
    EXPECT_EQ(std::filesystem::file_size(out / "blob3.png"), 0u);
    EXPECT_EQ(FileBytes(out / "blob" / "blob4."), "jpeg");

    // After the reset, numbering starts at 0 again, and the next chart overwrites the blob0.png of
    // the earlier run.
    pictures.ResetCounter();
    EXPECT_EQ(pictures.ChartReference("again", MIME_PNG, folder.Wide()), url(out / "blob0.png"));
    EXPECT_EQ(FileBytes(out / "blob0.png"), "again");
}

TEST(ReportPictures, AFileUrlEncodesEveryByteAUrlCannotHold)
{
    // Each Cyrillic letter is two bytes in UTF-8 and so becomes two escapes: В turns into %D0%92.
    // The percent sign itself must become %25, or a reader would take it for the start of an
    // escape.
    EXPECT_EQ(FileUrl(L"/tmp/Ведомость 1#?%.html"),
              L"file:///tmp/%D0%92%D0%B5%D0%B4%D0%BE%D0%BC%D0%BE%D1%81%D1%82%D1%8C%201%23%3F%25.html");
    // Letters, digits and the marks - _ . ~ stay as they are, and so does the slash that separates
    // folders.
    EXPECT_EQ(FileUrl(L"/a-b_c~d/e.F9"), L"file:///a-b_c~d/e.F9");
}

TEST(ReportPictures, APictureThatCannotBeWrittenStopsTheBuildAndCountsNothing)
{
    TempFolder folder;
    // A file where the folders would have to be.
    folder.Write("taken", "x");
    VReportPictures pictures;
    pictures.SetEmbed(false);
    const std::wstring taken = platform::ToWide(folder.Path() / "taken");
    EXPECT_EQ(ErrorOf([&] { pictures.ChartReference(PNG_BYTES, MIME_PNG, taken); }), L"Не удалось записать BLOB в файл.");
    EXPECT_EQ(ErrorOf([&] { pictures.BlobReference(PNG_BYTES, L"png", taken); }), L"Не удалось записать BLOB в файл.");
    // A number is taken only once the picture is written; otherwise a failure would leave a gap in
    // the names.
    EXPECT_EQ(pictures.GetCounter(), 0u);
}

TEST(ReportPictures, AChartWithoutARendererIsAnError)
{
    const VXmlFragment chart("<chart title=\"Км\"><graph sql=\"q\"/></chart>");
    VReportPictures pictures;
    // The graph carries a query, so the chart is not an empty one; the missing renderer has to be
    // reported rather than the chart left out.
    EXPECT_EQ(ErrorOf([&] { pictures.BuildChart(chart.Root(), MIME_PNG, L"/nonexistent", nullptr, nullptr); }),
              L"Построение графиков в этой программе недоступно");
}
