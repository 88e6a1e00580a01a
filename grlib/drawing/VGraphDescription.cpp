/*
 * Loads and saves the XML description of a set of graphs: a root with areas, an axes record in
 * each area, and graphs and tools within the axes. One template per record lists its attributes,
 * and both VAttributeReader and VAttributeWriter are passed through it, so names and order are the
 * same in both directions. A missing attribute keeps the record's value, while a malformed number
 * throws boost::bad_lexical_cast out of ReadGraphDescription. Saving builds the whole libxml2 tree
 * first and only then replaces the file.
 */
#include "grlib/drawing/VGraphDescription.h"

#include "baselib/log/WriteLog.h"
#include "baselib/platform/FileReplacement.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VXmlMarkupCheck.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

// Ten colours separated by semicolons, in the text form kept in the file; a color attribute
// replaces the whole list, not single entries.
const wchar_t* const DefaultGraphColors =
    L"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;0x000000ff";
const wchar_t* const DefaultGraphFillColors =
    L"0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff";

VStaticGraphDescription::VStaticGraphDescription()
{
    // The setters fill the parsed lists as well; assigning color alone would leave colors without
    // the defaults.
    SetColors(DefaultGraphColors);
    SetFillColors(DefaultGraphFillColors);
}

// Keeps the text, which the writer saves, in step with its parsed form. Assigning color directly
// would leave colors at the previous list.
void VStaticGraphDescription::SetColors(const std::wstring& text)
{
    color = text;
    colors.Parse(text);
}

void VStaticGraphDescription::SetFillColors(const std::wstring& text)
{
    fill_color = text;
    fill_colors.Parse(text);
}

// Resets how the axes are shown and scaled but leaves name, relative, graphs and tools alone. The
// values come from a fresh record, so they are defined in the class only; a new field needs a line
// here if a reset is to cover it.
void VAxesDescription::SetDefaults()
{
    const VAxesDescription defaults;
    show_x_lines = defaults.show_x_lines;
    show_x_coord = defaults.show_x_coord;
    show_y_lines = defaults.show_y_lines;
    show_y_coord = defaults.show_y_coord;
    show_x_scale = defaults.show_x_scale;
    show_y_scale = defaults.show_y_scale;
    show_y_legend = defaults.show_y_legend;
    show_locator = defaults.show_locator;
    legend_y = defaults.legend_y;
    scale_method = defaults.scale_method;
    max_y = defaults.max_y;
    min_y = defaults.min_y;
    scale_y = defaults.scale_y;
    avail_scale_y = defaults.avail_scale_y;
}

namespace
{
// Only the pointer type changes, nothing is copied, so the text must outlive the use of the
// result.
const xmlChar* X(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

[[noreturn]] void ConversionFailed()
{
    throw boost::bad_lexical_cast();
}

// Optional "+" or "-", then decimal digits; a "-" negates modulo 2^32. More than 32 bits fails.
std::uint32_t ParseUnsigned(const std::string& text)
{
    std::size_t start = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
    {
        negative = text[0] == '-';
        start = 1;
    }
    // Catches empty text and a lone sign: an attribute given as "" is an error, unlike one that is
    // absent.
    if (start == text.size())
        ConversionFailed();
    std::uint32_t value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The end is compared because from_chars stops quietly at the first other character: "12px"
    // would pass as 12. An overflow such as "4294967296" arrives through error.
    if (error != std::errc() || end != last)
        ConversionFailed();
    return negative ? static_cast<std::uint32_t>(0u - value) : value;
}

std::int32_t ParseSigned(const std::string& text)
{
    // The cast reinterprets the 32 bits: "-5" arrives as 4294967291 and becomes -5. The upper half
    // of the unsigned range is accepted too, so "4294967295" gives -1.
    return static_cast<std::int32_t>(ParseUnsigned(text));
}

bool ParseBool(const std::string& text)
{
    // "+1" and "01" count as true; "true" already fails in ParseUnsigned, and "-1" fails below as
    // 4294967295.
    const std::uint32_t value = ParseUnsigned(text);
    if (value > 1)
        ConversionFailed();
    return value == 1;
}

// A whole 32-bit number with an optional sign, as a real; fractions, exponents and "nan" fail.
double ParseMargin(const std::string& text)
{
    const std::size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (start == text.size())
        ConversionFailed();
    std::int64_t value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last)
        ConversionFailed();
    if (text[0] == '-')
        value = -value;
    // The range is checked after the sign is applied, hence the 64-bit value: "-2147483648"
    // passes, "2147483648" fails.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        ConversionFailed();
    return static_cast<double>(value);
}

// A decimal real with a decimal point; "nan", "inf" and "infinity" in any case and with an optional sign.
double ParseReal(const std::string& text)
{
    std::size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    // from_chars takes a minus of its own, so without the test for a second sign "+-1.5" would be
    // read as a number.
    if (start == text.size() || text[start] == '+' || text[start] == '-')
        ConversionFailed();
    double value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last)
        ConversionFailed();
    // The sign skipped above is applied here: "-1.5" is parsed as 1.5 and negated.
    return text[0] == '-' ? -value : value;
}

std::string FormatReal(double value)
{
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    char buffer[64];
    // Seventeen significant digits tell any two finite doubles apart, at the price of texts such
    // as 0.10000000000000001 for 0.1.
    std::snprintf(buffer, sizeof buffer, "%.*g", 17, value);
    return buffer;
}

// Reads the attributes of one element by their exact names; an attribute the element lacks leaves its field as it
// was.
class VAttributeReader
{
public:
    explicit VAttributeReader(xmlNodePtr node) : node(node) {}

    void Text(const char* name, std::wstring& field) const
    {
        if (std::string value; Get(name, value))
            field = Utf8ToWString(value);
    }
    // A colour list goes through the record's setter, which parses the list again.
    template <typename Record>
    void Colors(const char* name, Record& record, std::wstring Record::*,
                void (Record::*set)(const std::wstring&)) const
    {
        if (std::string value; Get(name, value))
            (record.*set)(Utf8ToWString(value));
    }
    void Real(const char* name, double& field) const { Number(name, field, ParseReal); }
    void Margin(const char* name, double& field) const { Number(name, field, ParseMargin); }
    void Unsigned(const char* name, std::uint32_t& field) const { Number(name, field, ParseUnsigned); }
    void Signed(const char* name, std::int32_t& field) const { Number(name, field, ParseSigned); }
    void Flag(const char* name, bool& field) const { Number(name, field, ParseBool); }
    void Clip(const char* name, std::int32_t& field) const
    {
        // The file holds a flag, the record a mask: "1" becomes 15 and "0" becomes 12.
        if (std::string value; Get(name, value))
            field = ParseBool(value) ? 15 : 12;
    }

private:
    bool Get(const char* name, std::string& value) const
    {
        // libxml2 returns a copy that the caller owns, so it is freed once the text is taken over.
        // A null pointer means the attribute is absent; an empty one still counts as present.
        xmlChar* text = xmlGetNoNsProp(node, X(name));
        if (text == nullptr)
            return false;
        value = reinterpret_cast<const char*>(text);
        xmlFree(text);
        return true;
    }
    template <typename T, typename Parse> void Number(const char* name, T& field, Parse parse) const
    {
        // The field is assigned only after parse returns, so a value that throws leaves it
        // unchanged.
        if (std::string value; Get(name, value))
            field = parse(value);
    }

    xmlNodePtr node;
};

// Builds one element's attributes in the order they are added.
class VAttributeWriter
{
public:
    explicit VAttributeWriter(xmlNodePtr node) : node(node) {}

    void Text(const char* name, const std::wstring& value) const { Raw(name, WStringToUtf8(value)); }
    // Saves the text form only. The setter is ignored and is accepted so that the same attribute
    // list compiles for reader and writer.
    template <typename Record, typename Setter>
    void Colors(const char* name, const Record& record, std::wstring Record::*field, Setter) const
    {
        Text(name, record.*field);
    }
    void Real(const char* name, double value) const { Raw(name, FormatReal(value)); }
    void Margin(const char* name, double value) const { Real(name, value); }
    void Unsigned(const char* name, std::uint32_t value) const { Raw(name, std::to_string(value)); }
    void Signed(const char* name, std::int32_t value) const { Raw(name, std::to_string(value)); }
    void Flag(const char* name, bool value) const { Raw(name, value ? "1" : "0"); }
    // Only 15 is written as "1"; any other mask becomes "0" and is read back as 12.
    void Clip(const char* name, std::int32_t mask) const { Flag(name, mask == 15); }

private:
    // Appends without looking for an attribute of the same name, so a list may name each one only
    // once. The value goes in raw, as libxml2 copies it and escapes it when saving.
    void Raw(const char* name, const std::string& value) const { xmlNewProp(node, X(name), X(value.c_str())); }

    xmlNodePtr node;
};

// The attributes of each element, in file order, for the reader and the writer alike. Record is the description
// class, const for writing.
template <typename Attributes, typename Record> void GraphAttributes(const Attributes& attributes, Record& graph)
{
    using Graph = VStaticGraphDescription;
    // A line added here is both read and written. The colours use Colors instead of Text so that
    // reading refreshes the parsed lists.
    attributes.Text("name", graph.name);
    attributes.Text("legend", graph.legend);
    attributes.Colors("color", graph, &Graph::color, &Graph::SetColors);
    attributes.Colors("fill_color", graph, &Graph::fill_color, &Graph::SetFillColors);
    attributes.Real("width", graph.width);
    attributes.Text("type", graph.type);
    attributes.Text("data_type", graph.data_type);
    attributes.Clip("clip", graph.clip);
    attributes.Flag("show_labels", graph.show_labels);
    attributes.Flag("show_legend", graph.show_legend);
    attributes.Flag("track_mouse", graph.track_mouse);
}

template <typename Attributes, typename Record> void ToolAttributes(const Attributes& attributes, Record& tool)
{
    attributes.Text("name", tool.name);
    attributes.Text("color", tool.color);
    attributes.Text("fill_color", tool.fill_color);
    attributes.Real("width", tool.width);
    attributes.Text("data_type", tool.data_type);
    attributes.Clip("clip", tool.clip);
}

template <typename Attributes, typename Record> void AxesAttributes(const Attributes& attributes, Record& axes)
{
    attributes.Text("name", axes.name);
    attributes.Flag("show_x_lines", axes.show_x_lines);
    attributes.Flag("show_x_coord", axes.show_x_coord);
    attributes.Flag("show_y_lines", axes.show_y_lines);
    attributes.Flag("show_y_coord", axes.show_y_coord);
    attributes.Flag("show_x_scale", axes.show_x_scale);
    attributes.Flag("show_y_scale", axes.show_y_scale);
    attributes.Flag("show_y_legend", axes.show_y_legend);
    attributes.Flag("show_locator", axes.show_locator);
    attributes.Text("legend_y", axes.legend_y);
    attributes.Text("scale_method", axes.scale_method);
    attributes.Text("max_y", axes.max_y);
    attributes.Text("min_y", axes.min_y);
    attributes.Text("scale_y", axes.scale_y);
    attributes.Text("avail_scale_y", axes.avail_scale_y);
    attributes.Flag("relative", axes.relative);
}

template <typename Attributes, typename Record> void AreaAttributes(const Attributes& attributes, Record& area)
{
    attributes.Text("name", area.name);
    attributes.Signed("rel_size", area.rel_size);
    attributes.Signed("rel_pos", area.rel_pos);
    attributes.Flag("show_frame", area.show_frame);
    attributes.Flag("show_name", area.show_name);
}

template <typename Attributes, typename Record>
void DescriptionAttributes(const Attributes& attributes, Record& description)
{
    attributes.Text("name", description.name);
    attributes.Text("group", description.group);
    attributes.Text("filter", description.filter);
    // Margins are read as whole numbers: "2.5" is rejected here, while a graph's width accepts it.
    attributes.Margin("left_margin", description.left_margin);
    attributes.Margin("top_margin", description.top_margin);
    attributes.Margin("right_margin", description.right_margin);
    attributes.Margin("bottom_margin", description.bottom_margin);
    attributes.Unsigned("aprinfo_source", description.aprinfo_source);
    attributes.Text("scale_x", description.scale_x);
    attributes.Unsigned("abscoord_margins", description.abscoord_margins);
    attributes.Unsigned("actual_date", description.actual_date);
}

bool IsElement(xmlNodePtr node, const char* name)
{
    // The type is tested first because text and comment nodes may lie between elements. Element
    // names match in any case, "Area" like "area", whereas attribute names must match exactly.
    return node->type == XML_ELEMENT_NODE && xmlStrcasecmp(node->name, X(name)) == 0;
}

VStaticGraphDescription ReadGraph(xmlNodePtr node)
{
    VStaticGraphDescription graph;
    GraphAttributes(VAttributeReader(node), graph);
    return graph;
}

VToolDescription ReadTool(xmlNodePtr node)
{
    VToolDescription tool;
    ToolAttributes(VAttributeReader(node), tool);
    return tool;
}

VAxesDescription ReadAxes(xmlNodePtr node)
{
    VAxesDescription axes;
    AxesAttributes(VAttributeReader(node), axes);
    // Graphs and tools go to separate lists, each in file order, but how they were mixed is not
    // kept. Tool, graph, tool is written back by WriteAxes as graph, tool, tool. Other elements
    // are skipped.
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        if (IsElement(child, "static_graph"))
            axes.graphs.push_back(ReadGraph(child));
        else if (IsElement(child, "tool"))
            axes.tools.push_back(ReadTool(child));
    return axes;
}

VAreaDescription ReadArea(xmlNodePtr node)
{
    VAreaDescription area;
    AreaAttributes(VAttributeReader(node), area);
    // With several axes elements the last replaces the earlier ones; with none the default axes
    // stay.
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        if (IsElement(child, "axes"))
            area.axes = ReadAxes(child);
    return area;
}

struct FreeDocument
{
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using VXmlDocument = std::unique_ptr<xmlDoc, FreeDocument>;

xmlNodePtr WriteGraph(const VStaticGraphDescription& graph)
{
    // The new node belongs to no document until the caller attaches it to a parent; from then on
    // it is freed with that tree.
    xmlNodePtr node = xmlNewNode(nullptr, X("static_graph"));
    GraphAttributes(VAttributeWriter(node), graph);
    return node;
}

xmlNodePtr WriteTool(const VToolDescription& tool)
{
    xmlNodePtr node = xmlNewNode(nullptr, X("tool"));
    ToolAttributes(VAttributeWriter(node), tool);
    return node;
}

xmlNodePtr WriteAxes(const VAxesDescription& axes)
{
    xmlNodePtr node = xmlNewNode(nullptr, X("axes"));
    AxesAttributes(VAttributeWriter(node), axes);
    for (const VStaticGraphDescription& graph : axes.graphs)
        xmlAddChild(node, WriteGraph(graph));
    for (const VToolDescription& tool : axes.tools)
        xmlAddChild(node, WriteTool(tool));
    return node;
}

xmlNodePtr WriteArea(const VAreaDescription& area)
{
    xmlNodePtr node = xmlNewNode(nullptr, X("area"));
    AreaAttributes(VAttributeWriter(node), area);
    xmlAddChild(node, WriteAxes(area.axes));
    return node;
}
} // namespace

// Areas are appended to those the description already has, so a plain load needs a fresh record. A
// malformed number throws midway: attributes read before it and areas already added stay in the
// description.
void ReadGraphDescription(VGraphDescription& description, const std::wstring& path)
{
    std::string text;
    std::wstring failure;
    // The size limit is needed because xmlReadMemory takes the length as an int.
    if (!ReadCheckedXmlFile(platform::ToPath(path), text, failure) ||
        text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    {
        if (!failure.empty())
            WriteLog(LogLevelError, L"Описание графиков " + path + L" не прочитано: " + failure);
        return;
    }
    // XML_PARSE_IGNORE_ENC makes the parser take the bytes as UTF-8 whatever the declaration says.
    // Network access is off and libxml2 prints no messages; text it cannot parse gives a null
    // document, and the description stays unchanged.
    const VXmlDocument document(
        xmlReadMemory(text.data(), static_cast<int>(text.size()), WStringToString(path).c_str(), "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC));
    if (!document)
        return;
    xmlNodePtr root = xmlDocGetRootElement(document.get());
    if (root == nullptr)
        return;
    // The root is accepted under any name; "graphics" is what the writer uses.
    DescriptionAttributes(VAttributeReader(root), description);
    for (xmlNodePtr child = root->children; child != nullptr; child = child->next)
        if (IsElement(child, "area"))
            description.AddArea(ReadArea(child));
}

void WriteGraphDescription(const VGraphDescription& description, const std::wstring& path)
{
    const VXmlDocument document(xmlNewDoc(X("1.0")));
    xmlNodePtr root = xmlNewNode(nullptr, X("graphics"));
    DescriptionAttributes(VAttributeWriter(root), description);
    for (const VAreaDescription& area : description.areas)
        xmlAddChild(root, WriteArea(area));
    // Hands the tree to the document, whose deleter then frees it, also when the save fails and
    // throws.
    xmlDocSetRootElement(document.get(), root);

    // One space per nesting level.
    const char* const indent = xmlTreeIndentString;
    // The setting outlives this call, so the former string is put back after the save and before
    // the throw.
    xmlTreeIndentString = " ";
    // Written whole beside the file and put in its place: a full disk leaves an earlier description as it was.
    std::wstring reason;
    // xmlSaveFormatFileEnc returns the number of bytes written or -1, which the lambda turns into
    // success or failure for ReplaceFile.
    const bool written = ReplaceFile(
        platform::ToPath(path),
        [&](const std::filesystem::path& temporary)
        { return xmlSaveFormatFileEnc(temporary.c_str(), document.get(), "utf-8", 1) >= 0; },
        &reason);
    xmlTreeIndentString = indent;
    if (!written)
        throw VSimpleException(L"Не удалось сохранить описание графика", reason, CharsToWString(__FILE__), __LINE__);
}
