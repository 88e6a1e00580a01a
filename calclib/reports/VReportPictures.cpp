/*
 * Turns chart elements and BLOB bytes into the text by which a report document refers to them. A
 * chart passes from its XML attributes through ReadReportChart to a description, through the
 * renderer to bytes and through ChartReference to its text; a BLOB enters at BlobReference with
 * its bytes ready. Both end as Base64 text or as a numbered file. Files of both kinds share one
 * counter, which runs on across folders until ResetCounter.
 */
#include "calclib/reports/VReportPictures.h"

#include <cwctype>
#include <filesystem>

#include "baselib/digest/Base64.h"
#include "baselib/folders/VFileName.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/WholeFiles.h"

namespace
{

std::wstring Lower(std::wstring text)
{
    for (wchar_t& ch : text)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return text;
}

// Only the node's own name is lowered, so the name to compare with must be given in lower case.
// Text and comment nodes never match.
bool NameIs(const xmlNode& node, const wchar_t* name)
{
    return node.type == XML_ELEMENT_NODE && node.name != nullptr &&
           Lower(Utf8ToWString(reinterpret_cast<const char*>(node.name))) == name;
}

std::optional<std::wstring> Attribute(const xmlNode& node, const char* name)
{
    // xmlGetProp allocates the value for its caller, so it is converted and then freed here. Null
    // means a missing attribute, which stays distinct from an empty one: the first takes a
    // default, the second is parsed.
    xmlChar* value = xmlGetProp(&node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
        return std::nullopt;
    std::wstring text = Utf8ToWString(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

unsigned ChartSize(const xmlNode& chart, const char* name, unsigned absent)
{
    const std::optional<std::wstring> text = Attribute(chart, name);
    if (!text)
        return absent;
    std::uint64_t value = 0;
    const bool digits = !text->empty() && text->find_first_not_of(L"0123456789") == std::wstring::npos;
    // The loop stops as soon as the value passes 32 bits, so the 64-bit sum cannot overflow
    // however long the text is. "0800" gives 800, while "4294967296", "-5" and an empty text end
    // in the error below.
    for (std::size_t i = 0; digits && i < text->size() && value <= 0xFFFFFFFFu; ++i)
        value = value * 10 + static_cast<std::uint64_t>((*text)[i] - L'0');
    if (!digits || value > 0xFFFFFFFFu)
        throw VSIMPLE_EXCEPTION(L"Некорректный размер графика:", CharsToWString(name) + L"=\"" + *text + L"\"");
    return static_cast<unsigned>(value);
}

// Hexadecimal with an optional "0x"; any text that is not wholly hexadecimal is 0.
std::uint32_t Colour(const xmlNode& graph, const char* name, std::uint32_t absent)
{
    const std::optional<std::wstring> text = Attribute(graph, name);
    if (!text)
        return absent;
    std::wstring digits = *text;
    if (digits.size() >= 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X'))
        digits.erase(0, 2);
    // Eight digits are the most that fit 32 bits, and with the character test they keep stoul from
    // throwing. "0xFF" gives 0x000000FF, as short texts are not padded on the right; "#FF0000"
    // gives 0.
    if (digits.empty() || digits.size() > 8 ||
        digits.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos)
        return 0;
    return static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
}

void ReadSwitch(const xmlNode& chart, const char* name, std::optional<bool>& value)
{
    // Only the exact text "1" switches on; "true" or an empty text switches off. A missing
    // attribute leaves the value unset.
    if (const std::optional<std::wstring> text = Attribute(chart, name))
        value = *text == L"1";
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::wstring reason;
    if (!ReplaceFileContents(path, bytes, &reason))
        throw VSIMPLE_EXCEPTION(L"Не удалось записать BLOB в файл.", reason);
}

} // namespace

std::wstring MimeTypeToExtension(const std::wstring& mimeType)
{
    if (mimeType == MIME_PNG)
        return L"png";
    if (mimeType == L"image/jpeg")
        return L"jpeg";
    if (mimeType == MIME_SVG)
        return L"svg";
    return L"";
}

std::wstring ChartMimeType(const std::wstring& chartImageFormat)
{
    return chartImageFormat == L"SVG" ? MIME_SVG : MIME_PNG;
}

VReportChart ReadReportChart(const xmlNode& chart)
{
    VReportChart result;
    // The structure's own defaults are passed in as the values for missing attributes, so they are
    // kept in one place.
    result.width = ChartSize(chart, "width", result.width);
    result.height = ChartSize(chart, "height", result.height);
    result.title = Attribute(chart, "title").value_or(L"");
    ReadSwitch(chart, "show_x_lines", result.showXLines);
    ReadSwitch(chart, "show_x_coord", result.showXCoord);
    ReadSwitch(chart, "show_y_lines", result.showYLines);
    ReadSwitch(chart, "show_y_coord", result.showYCoord);
    for (const xmlNode* child = chart.children; child != nullptr; child = child->next)
    {
        if (!NameIs(*child, L"graph"))
            continue;
        // A graph without the attribute is dropped, but one with an empty "sql" is kept and
        // reaches the renderer.
        const std::optional<std::wstring> sql = Attribute(*child, "sql");
        if (!sql)
            continue;
        VReportChartGraph graph;
        graph.sql = *sql;
        graph.type = Attribute(*child, "type").value_or(graph.type);
        graph.legend = Attribute(*child, "legend").value_or(L"");
        graph.color = Colour(*child, "color", graph.color);
        graph.fillColor = Colour(*child, "fill_color", graph.fillColor);
        result.graphs.push_back(graph);
    }
    return result;
}

VChartPicture VReportPictures::BuildChart(const xmlNode& chart, const std::wstring& mimeType,
                                          const std::wstring& outFolder, const boost::shared_ptr<VIBDatabase>& database,
                                          const std::shared_ptr<VIBTransaction>& transaction)
{
    const VReportChart description = ReadReportChart(chart);
    // The element is read first, so that this error can carry the chart's title; a wrong size is
    // therefore reported before a missing renderer.
    if (!chartRenderer)
        throw VSIMPLE_EXCEPTION(L"Построение графиков в этой программе недоступно", description.title);
    VChartPicture picture;
    picture.bytes = chartRenderer(description, mimeType, database, transaction);
    picture.reference = ChartReference(picture.bytes, mimeType, outFolder);
    return picture;
}

std::wstring VReportPictures::ChartReference(const std::string& bytes, const std::wstring& mimeType,
                                             const std::wstring& outFolder)
{
    // With files the MIME type only chooses the extension, and the bare data flag has no effect.
    if (!embedPictures)
        return WritePicture(bytes, outFolder, MimeTypeToExtension(mimeType));
    const std::wstring text = StringToWString(Base64Encode(bytes));
    return bareChartData ? text : L"data:" + mimeType + L";base64," + text;
}

std::wstring VReportPictures::BlobReference(const std::string& bytes, const std::wstring& extension,
                                            const std::wstring& outFolder)
{
    // Tested before anything else, so an empty BLOB creates no folder and uses up no number.
    if (bytes.empty())
        return L"";
    // An embedded BLOB is the bare Base64 text whatever the chart flag says, since no MIME type is
    // known here for a prefix.
    if (embedPictures)
        return StringToWString(Base64Encode(bytes));
    const std::wstring folder = StringToWString((platform::ToPath(outFolder) / "blob").string());
    if (!CreateFolders(folder))
        throw VSIMPLE_EXCEPTION(L"Не удалось записать BLOB в файл.", folder);
    return WritePicture(bytes, folder, extension);
}

std::wstring VReportPictures::WritePicture(const std::string& bytes, const std::wstring& folder,
                                           const std::wstring& extension)
{
    // The path is made absolute because FileUrl only puts the scheme before it; a relative path
    // would not give a usable URL.
    const std::filesystem::path path = std::filesystem::absolute(
        platform::ToPath(folder) / WStringToString(L"blob" + std::to_wstring(counter) + L"." + extension));
    WriteBytes(path, bytes);
    // Reached only when the write succeeded, so a failed file leaves its number free. A PNG chart
    // followed by a JPEG BLOB gives blob0.png and then blob/blob1.jpeg.
    ++counter;
    return FileUrl(StringToWString(path.string()));
}

std::wstring FileUrl(const std::wstring& path)
{
    return L"file://" + Utf8ToWString(PercentEncodePath(WStringToUtf8(path)));
}
