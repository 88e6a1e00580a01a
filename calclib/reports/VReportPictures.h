#pragma once

// The pictures of a report document: charts that a template's "chart" element describes, drawn from the
// build's database, and the BLOB columns of query rows. Each becomes a reference text in the document, either
// the Base64 text of its bytes embedded in the document or a file beside the output named by a file URL.
//
// The report builder holds one VReportPictures: its embed switch and bare chart data flag last across builds,
// its picture counter starts at 0 with every build. Charts are drawn by the renderer the program gives (the
// graph library's database chart); the builder's own layer cannot draw.

#include <libxml/tree.h>

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calclib/params/SharedConstants.h"

class VIBDatabase;
struct VIBTransaction;

inline constexpr const wchar_t* MIME_SVG = L"image/svg+xml";

// "png", "jpeg", "svg" for the three picture types, empty for any other.
std::wstring MimeTypeToExtension(const std::wstring& mimeType);
// The picture type of the charts by the report option CHART_IMAGE_FORMAT: "SVG" gives SVG, any other value PNG.
std::wstring ChartMimeType(const std::wstring& chartImageFormat);

struct VReportChartGraph
{
    std::wstring sql;
    std::wstring type = L"SQUARE";
    std::wstring legend;
    // 0xRRGGBBAA.
    std::uint32_t color = 0x00FF00FF;
    std::uint32_t fillColor = 0x00FF0050;
};

// A chart element as the template describes it. A grid switch the element leaves out stays as the chart has it.
struct VReportChart
{
    unsigned width = 800;
    unsigned height = 600;
    std::wstring title;
    std::optional<bool> showXLines;
    std::optional<bool> showXCoord;
    std::optional<bool> showYLines;
    std::optional<bool> showYCoord;
    // The "graph" children that have an SQL text, in document order.
    std::vector<VReportChartGraph> graphs;
};

// Reads the chart element's attributes and its "graph" children (names in any case). A width or height that is
// not an unsigned decimal integer is the error "Некорректный размер графика: ..."; a colour that does not parse
// as hexadecimal (with an optional "0x") is 0.
VReportChart ReadReportChart(const xmlNode& chart);

// Draws the chart in the build's transaction and returns its picture bytes of the MIME type (PNG or SVG).
using VReportChartRenderer =
    std::function<std::string(const VReportChart& chart, const std::wstring& mimeType,
                              const boost::shared_ptr<VIBDatabase>& database,
                              const std::shared_ptr<VIBTransaction>& transaction)>;

struct VChartPicture
{
    std::string bytes;
    // The text that replaces %chart% in the copies of the chart's picture template.
    std::wstring reference;
};

class VReportPictures
{
public:
    void SetChartRenderer(VReportChartRenderer renderer) { chartRenderer = std::move(renderer); }
    // On: pictures are embedded as Base64; off: written as files into the output folder.
    void SetEmbed(bool embed) { embedPictures = embed; }
    bool GetEmbed() const { return embedPictures; }
    // On: an embedded chart is its bare Base64 text, without the "data:" prefix.
    void SetBareChartData(bool bare) { bareChartData = bare; }
    // At the start of every build.
    void ResetCounter() { counter = 0; }
    std::uint64_t GetCounter() const { return counter; }

    // Reads the chart element, draws it through the renderer and makes its reference. Without a renderer the
    // error "Построение графиков в этой программе недоступно"; the renderer's errors pass unchanged.
    VChartPicture BuildChart(const xmlNode& chart, const std::wstring& mimeType, const std::wstring& outFolder,
                             const boost::shared_ptr<VIBDatabase>& database,
                             const std::shared_ptr<VIBTransaction>& transaction);
    // The reference of drawn chart bytes: "data:<type>;base64,<text>" (the bare text with the flag), or the
    // URL of the file blob<N>.<ext> in the output folder, written even when empty.
    std::wstring ChartReference(const std::string& bytes, const std::wstring& mimeType, const std::wstring& outFolder);
    // The reference of a BLOB column's bytes: empty for no bytes, the Base64 text, or the URL of the file
    // blob/blob<N>.<extension> in the output folder. A file that cannot be written is the error
    // "Не удалось записать BLOB в файл.".
    std::wstring BlobReference(const std::string& bytes, const std::wstring& extension, const std::wstring& outFolder);

private:
    // Writes blob<N>.<extension> into the folder, counts it and returns its file URL.
    std::wstring WritePicture(const std::string& bytes, const std::wstring& folder, const std::wstring& extension);

    VReportChartRenderer chartRenderer;
    bool embedPictures = true;
    bool bareChartData = false;
    std::uint64_t counter = 0;
};

// "file://" and the absolute path, every byte of it other than letters, digits, "/", "-", ".", "_" and "~"
// percent-encoded as UTF-8.
std::wstring FileUrl(const std::wstring& path);
