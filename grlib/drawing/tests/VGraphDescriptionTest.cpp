// Graph descriptions written to and read from XML files of a temporary folder.

#include "grlib/drawing/VGraphDescription.h"
#include "baselib/folders/tests/TemporaryScratch.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/tests/HostileXml.h"

#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace
{
// Checks that graph descriptions survive a trip through an XML file and that odd input is handled
// predictably. The fixture gives each test a folder of its own holding g.xml, which is either
// written as raw text or produced by WriteGraphDescription, and then read back. The ExpectEqual
// overloads descend from description to area, axes, graphs and tools to compare two results.
// Reading updates a description in place, so many tests look at what stays untouched: defaults for
// absent attributes, areas already present, and values taken before a failure.
class GraphDescriptionFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random suffix keeps tests that run at the same time, or leftovers of an aborted run,
        // from sharing a folder.
        folder = TemporaryScratchPath("graph-description-", "-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(folder);
        path = platform::ToWide(folder / "g.xml");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // any reader opens the file.
    void Write(const std::string& text) const { std::ofstream(folder / "g.xml") << text; }
    // Returns the whole file as raw bytes, so comparisons cover indentation, line ends and the
    // UTF-8 encoding as well as the values.
    std::string Contents() const
    {
        std::ifstream in(folder / "g.xml");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Starts from a new description, so whatever the text does not set shows its default. Tests
    // that need earlier content call ReadGraphDescription themselves.
    VGraphDescription Read(const std::string& text) const
    {
        Write(text);
        VGraphDescription description;
        ReadGraphDescription(description, path);
        return description;
    }

    std::filesystem::path folder;
    // The same g.xml as in folder, in the wide form that the read and write functions take.
    std::wstring path;
};

void ExpectEqual(const VStaticGraphDescription& a, const VStaticGraphDescription& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.legend, b.legend);
    // The colour text and the list parsed from it are separate fields, so both are compared; a
    // reader that stored the text without parsing it would fail on the count or the current
    // colour.
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.colors.GetCount(), b.colors.GetCount());
    EXPECT_EQ(a.colors.GetCurrent(), b.colors.GetCurrent());
    EXPECT_EQ(a.fill_color, b.fill_color);
    EXPECT_EQ(a.fill_colors.GetCurrent(), b.fill_colors.GetCurrent());
    // Exact comparison of doubles is intended: the file carries enough digits to restore the same
    // bits.
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.data_type, b.data_type);
    EXPECT_EQ(a.clip, b.clip);
    EXPECT_EQ(a.show_labels, b.show_labels);
    EXPECT_EQ(a.show_legend, b.show_legend);
    EXPECT_EQ(a.track_mouse, b.track_mouse);
}

void ExpectEqual(const VAxesDescription& a, const VAxesDescription& b)
{
    // A fatal failure leaves just this helper, not the calling test, but it does keep the loop
    // below from indexing past the shorter list.
    ASSERT_EQ(a.graphs.size(), b.graphs.size());
    for (std::size_t i = 0; i < a.graphs.size(); ++i)
        ExpectEqual(a.graphs[i], b.graphs[i]);
    ASSERT_EQ(a.tools.size(), b.tools.size());
    for (std::size_t i = 0; i < a.tools.size(); ++i)
    {
        EXPECT_EQ(a.tools[i].name, b.tools[i].name);
        EXPECT_EQ(a.tools[i].color, b.tools[i].color);
        EXPECT_EQ(a.tools[i].fill_color, b.tools[i].fill_color);
        EXPECT_EQ(a.tools[i].width, b.tools[i].width);
        EXPECT_EQ(a.tools[i].data_type, b.tools[i].data_type);
        EXPECT_EQ(a.tools[i].clip, b.tools[i].clip);
    }
    EXPECT_EQ(a.name, b.name);
    // Gathering the flags in a fixed order lets one check cover them and print both rows on a
    // mismatch. The two lists must name the fields in the same order, and a new flag has to be
    // added to both.
    const std::vector<bool> flagsA{a.show_x_lines, a.show_x_coord,  a.show_y_lines, a.show_y_coord, a.show_x_scale,
                                   a.show_y_scale, a.show_y_legend, a.show_locator, a.relative};
    const std::vector<bool> flagsB{b.show_x_lines, b.show_x_coord,  b.show_y_lines, b.show_y_coord, b.show_x_scale,
                                   b.show_y_scale, b.show_y_legend, b.show_locator, b.relative};
    EXPECT_EQ(flagsA, flagsB);
    const std::vector<std::wstring> textsA{a.legend_y, a.scale_method, a.max_y, a.min_y, a.scale_y, a.avail_scale_y};
    const std::vector<std::wstring> textsB{b.legend_y, b.scale_method, b.max_y, b.min_y, b.scale_y, b.avail_scale_y};
    EXPECT_EQ(textsA, textsB);
}

void ExpectEqual(const VGraphDescription& a, const VGraphDescription& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.filter, b.filter);
    EXPECT_EQ(a.left_margin, b.left_margin);
    EXPECT_EQ(a.top_margin, b.top_margin);
    EXPECT_EQ(a.right_margin, b.right_margin);
    EXPECT_EQ(a.bottom_margin, b.bottom_margin);
    EXPECT_EQ(a.aprinfo_source, b.aprinfo_source);
    EXPECT_EQ(a.scale_x, b.scale_x);
    EXPECT_EQ(a.abscoord_margins, b.abscoord_margins);
    EXPECT_EQ(a.actual_date, b.actual_date);
    // The sizes must agree before areas are compared by position; their order is part of the
    // description.
    ASSERT_EQ(a.areas.size(), b.areas.size());
    for (std::size_t i = 0; i < a.areas.size(); ++i)
    {
        EXPECT_EQ(a.areas[i].name, b.areas[i].name);
        EXPECT_EQ(a.areas[i].rel_size, b.areas[i].rel_size);
        EXPECT_EQ(a.areas[i].rel_pos, b.areas[i].rel_pos);
        EXPECT_EQ(a.areas[i].show_frame, b.areas[i].show_frame);
        EXPECT_EQ(a.areas[i].show_name, b.areas[i].show_name);
        ExpectEqual(a.areas[i].axes, b.areas[i].axes);
    }
}

// Builds a description whose values mostly differ from the defaults, so a field that is not
// written or not read shows up as a difference. A new field should get a non-default value here
// and a line in ExpectEqual.
VGraphDescription Sample()
{
    VGraphDescription description;
    // The ampersand, angle brackets and quotes must be escaped in an attribute and restored on
    // reading.
    description.SetName(L"Уровень & <перекос> \"1\"");
    description.SetGroup(L"Станции");
    description.SetFilter(L"main; station");
    description.left_margin = 20;
    description.top_margin = -3;
    description.right_margin = 7;
    // The largest signed 32-bit value. Margins are read as whole numbers, so this also checks that
    // the writer does not shorten it to a rounded or exponent form.
    description.bottom_margin = 2147483647;
    description.aprinfo_source = 1;
    description.SetScaleX(L"250");
    description.abscoord_margins = 1;
    description.actual_date = 0;

    VAreaDescription first(L"Шаблон");
    first.rel_size = 40;
    first.rel_pos = -10;
    first.show_frame = false;
    first.show_name = true;
    first.axes = VAxesDescription(L"Оси");
    first.axes.show_x_lines = false;
    first.axes.show_y_coord = false;
    first.axes.show_x_scale = true;
    first.axes.show_y_legend = true;
    first.axes.show_locator = false;
    first.axes.relative = true;
    first.axes.legend_y = L"мм";
    first.axes.scale_method = L"Масштаб";
    first.axes.max_y = L"12,5";
    // An empty text must come back empty rather than turn into the default \"auto\".
    first.axes.min_y = L"";
    first.axes.scale_y = L"2";
    first.axes.avail_scale_y = L"1/10/1";
    VStaticGraphDescription graph;
    graph.name = L"Ш";
    graph.legend = L"$n $d";
    // Two colours in one text: the list gets a count of 2, and its current colour is the first,
    // 0x11223344.
    graph.SetColors(L"0x11223344;0x55667788");
    graph.SetFillColors(L"0x000000ff");
    graph.width = 0.3;
    graph.type = L"BARCHART";
    graph.data_type = L"PARAMETER(LEVEL)";
    // The file stores clip as a flag: 15 is written as 1 and 12 as 0. The two graphs of this
    // sample use one value each, so both directions are covered.
    graph.clip = 15;
    graph.show_labels = true;
    graph.show_legend = false;
    graph.track_mouse = false;
    first.axes.graphs.push_back(graph);
    // push_back has stored a copy, so changing the same object gives a second graph without
    // touching the first. The tiny width needs an exponent in the file.
    graph.width = 1e-300;
    graph.clip = 12;
    first.axes.graphs.push_back(graph);
    VToolDescription tool;
    tool.name = L"Метки";
    tool.color = L"0x00ff00ff";
    tool.fill_color = L"0xffffffff";
    // One third has no finite decimal form, so it comes back equal only if 17 significant digits
    // are written.
    tool.width = 1.0 / 3.0;
    tool.data_type = L"MARK(0x10)";
    tool.clip = 15;
    first.axes.tools.push_back(tool);
    description.AddArea(first);
    // An area left at its defaults, with no graphs or tools, checks that empty lists and unset
    // fields survive next to a full area.
    description.AddArea(VAreaDescription(L"Вторая"));
    return description;
}
} // namespace

TEST_F(GraphDescriptionFile, WrittenAndReadBackEqualInEveryField)
{
    const VGraphDescription written = Sample();
    WriteGraphDescription(written, path);
    VGraphDescription read;
    ReadGraphDescription(read, path);
    ExpectEqual(written, read);
    EXPECT_EQ(read.areas[0].axes.graphs[0].colors.GetCount(), 2u);
    EXPECT_EQ(read.areas[0].axes.graphs[0].colors.GetCurrent(), 0x11223344u);

    // A second write of what was read gives the same file.
    const std::string first = Contents();
    WriteGraphDescription(read, path);
    // Compares text as well as fields, which would also reveal a difference in something
    // ExpectEqual does not look at.
    EXPECT_EQ(Contents(), first);
}

TEST_F(GraphDescriptionFile, FileHoldsEveryAttributeInOrderWithOneSpaceIndent)
{
    VGraphDescription description;
    VAreaDescription area(L"А");
    area.axes.graphs.emplace_back();
    // The graph gets clip 15 and the tool keeps its default, so the expected text shows both
    // forms: clip=\"1\" for the graph and clip=\"0\" for the tool.
    area.axes.graphs.back().clip = 15;
    area.axes.tools.emplace_back();
    description.AddArea(area);
    WriteGraphDescription(description, path);
    // Defaults are written out too, not left to the reader. The width 0.2 appears as
    // 0.20000000000000001 because doubles are printed with 17 significant digits. Any change of
    // attribute order, indentation or default value breaks this text.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<graphics name=\"\" group=\"\" filter=\"main\" left_margin=\"15\" top_margin=\"10\" right_margin=\"0\" "
        "bottom_margin=\"0\" aprinfo_source=\"0\" scale_x=\"100\" abscoord_margins=\"0\" actual_date=\"1\">\n"
        " <area name=\"А\" rel_size=\"100\" rel_pos=\"0\" show_frame=\"1\" show_name=\"0\">\n"
        "  <axes name=\"\" show_x_lines=\"1\" show_x_coord=\"1\" show_y_lines=\"1\" show_y_coord=\"1\" "
        "show_x_scale=\"0\" show_y_scale=\"0\" show_y_legend=\"0\" show_locator=\"1\" legend_y=\"\" "
        "scale_method=\"Предельные значения\" max_y=\"auto\" min_y=\"auto\" scale_y=\"1\" "
        "avail_scale_y=\"0.1/100/0.1\" relative=\"0\">\n"
        "   <static_graph name=\"\" legend=\"$n [$f] $c\" "
        "color=\"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;"
        "0x33ffffff;0x000000ff\" fill_color=\"0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;"
        "0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff\" width=\"0.20000000000000001\" type=\"LINE\" "
        "data_type=\"PARAMETER(WIDTH)\" clip=\"1\" show_labels=\"0\" show_legend=\"1\" track_mouse=\"1\"/>\n"
        "   <tool name=\"\" color=\"0x0000ffff\" fill_color=\"0x000000ff\" width=\"0.20000000000000001\" "
        "data_type=\"OP_MARKS()\" clip=\"0\"/>\n"
        "  </axes>\n"
        " </area>\n"
        "</graphics>\n";
    EXPECT_EQ(Contents(), expected);
}

TEST_F(GraphDescriptionFile, NanWidthRoundTripsAndNanMarginCannotBeReadBack)
{
    VGraphDescription description;
    VAreaDescription area;
    area.axes.graphs.emplace_back();
    // The negative sign is set on purpose: it shows up as -nan in the file and must still be there
    // after reading.
    area.axes.graphs.back().width = -std::nan("");
    description.AddArea(area);
    WriteGraphDescription(description, path);
    EXPECT_NE(Contents().find("width=\"-nan\""), std::string::npos);
    VGraphDescription read;
    ReadGraphDescription(read, path);
    ASSERT_EQ(read.areas.size(), 1u);
    // NaN is unequal to itself, so ExpectEqual cannot be used here; the value and its sign are
    // tested separately.
    EXPECT_TRUE(std::isnan(read.areas[0].axes.graphs[0].width));
    EXPECT_TRUE(std::signbit(read.areas[0].axes.graphs[0].width));

    description.left_margin = std::nan("");
    WriteGraphDescription(description, path);
    EXPECT_NE(Contents().find("left_margin=\"nan\""), std::string::npos);
    VGraphDescription again;
    // The margin is written as a floating-point number but read as a whole number, so the file is
    // created without complaint and the failure comes on reading.
    EXPECT_THROW(ReadGraphDescription(again, path), boost::bad_lexical_cast);
}

TEST_F(GraphDescriptionFile, ElementNamesAnyCaseAttributesExact)
{
    // The root may have any name, and element names match in any case. Group and SHOW_X_LINES
    // differ in case from the known attributes and are ignored. Stray text, unknown elements, and
    // graphs or tools that are not direct children of the axes are skipped.
    const VGraphDescription read = Read("<?xml version=\"1.0\"?>\n<Drawing name=\"X\" Group=\"ignored\">\n"
                                        " <AREA name=\"a\" rel_size=\"50\">text<other/>\n"
                                        "  <Axes name=\"first\"><static_graph name=\"lost\"/></Axes>\n"
                                        "  <axes name=\"second\" SHOW_X_LINES=\"0\" show_y_lines=\"0\">\n"
                                        "   <STATIC_GRAPH name=\"g1\" type=\"XMARK\"/><tool name=\"t\"/>\n"
                                        "   <static_graph name=\"g2\"/><x><static_graph name=\"deep\"/></x>\n"
                                        "  </axes>\n"
                                        "  <static_graph name=\"outside\"/>\n"
                                        " </AREA>\n"
                                        " <tool name=\"outside\"/>\n"
                                        " <area/>\n"
                                        "</Drawing>\n");
    EXPECT_EQ(read.name, L"X");
    EXPECT_EQ(read.group, L"");
    ASSERT_EQ(read.areas.size(), 2u);
    const VAreaDescription& area = read.areas[0];
    EXPECT_EQ(area.rel_size, 50);
    // The second axes element replaces the first as a whole, so the graph named \"lost\" goes with
    // it and the count below is 2.
    EXPECT_EQ(area.axes.name, L"second");
    EXPECT_TRUE(area.axes.show_x_lines);
    EXPECT_FALSE(area.axes.show_y_lines);
    ASSERT_EQ(area.axes.graphs.size(), 2u);
    EXPECT_EQ(area.axes.graphs[0].name, L"g1");
    EXPECT_EQ(area.axes.graphs[0].type, L"XMARK");
    // A graph without a color attribute keeps the default text, and its parsed list is filled as
    // well: the current colour is the first of the defaults.
    EXPECT_EQ(area.axes.graphs[0].color, DefaultGraphColors);
    EXPECT_EQ(area.axes.graphs[0].colors.GetCurrent(), 0x3333ffffu);
    EXPECT_EQ(area.axes.graphs[1].name, L"g2");
    ASSERT_EQ(area.axes.tools.size(), 1u);
    EXPECT_EQ(area.axes.tools[0].name, L"t");
    // An empty area element still adds an area, with default size and no graphs.
    EXPECT_TRUE(read.areas[1].axes.graphs.empty());
    EXPECT_EQ(read.areas[1].rel_size, 100);
}

TEST_F(GraphDescriptionFile, RootAloneKeepsDefaultsAndAreasAreAppended)
{
    Write("<graphics name=\"Только\" left_margin=\"-5\"/>");
    VGraphDescription description;
    // This area is there before any reading and must survive both reads, since areas from a file
    // are added behind the existing ones.
    description.AddArea(VAreaDescription(L"earlier"));
    ReadGraphDescription(description, path);
    EXPECT_EQ(description.name, L"Только");
    EXPECT_EQ(description.left_margin, -5);
    EXPECT_EQ(description.top_margin, 10);
    EXPECT_EQ(description.filter, L"main");
    EXPECT_EQ(description.scale_x, L"100");
    ASSERT_EQ(description.areas.size(), 1u);

    Write("<graphics><area name=\"later\"/></graphics>");
    ReadGraphDescription(description, path);
    ASSERT_EQ(description.areas.size(), 2u);
    EXPECT_EQ(description.areas[1].name, L"later");
    // The second file has no name attribute, so the name from the first read stays. A caller that
    // wants a clean result must pass a new description.
    EXPECT_EQ(description.name, L"Только");
}

TEST_F(GraphDescriptionFile, MissingOrMalformedFileLeavesDescriptionAlone)
{
    // An unclosed document, an empty file and plain text. The first has a complete name attribute
    // ahead of the error, yet the name stays \"kept\": nothing is taken over unless the whole
    // document parses.
    for (const char* text : {"<graphics name=\"x\"><area>", "", "just text"})
    {
        Write(text);
        VGraphDescription description;
        description.SetName(L"kept");
        EXPECT_NO_THROW(ReadGraphDescription(description, path)) << text;
        EXPECT_EQ(description.name, L"kept") << text;
        EXPECT_TRUE(description.areas.empty()) << text;
    }
    VGraphDescription description;
    // A file that does not exist is treated like a malformed one: no exception, and the defaults
    // stay.
    EXPECT_NO_THROW(ReadGraphDescription(description, platform::ToWide(folder / "none.xml")));
    EXPECT_EQ(description.filter, L"main");
}

TEST_F(GraphDescriptionFile, ValueConversions)
{
    struct Case
    {
        const char* element;
        const char* attribute;
        const char* text;
        bool ok;
        // A double holds each integer, flag and width of the table exactly, including 4294967295,
        // so one field serves all attributes. It is not looked at when ok is false.
        double value;
    };
    // Flags allow a sign and leading zeros but must come to 0 or 1. The signed rel_size accepts
    // text up to 4294967295, which wraps to -1, while 4294967296 is refused; the unsigned
    // aprinfo_source wraps the other way, from -1 to 4294967295. Clip is read as a flag, giving 15
    // or 12, so the text 15 is itself refused. Spaces, empty text and a decimal comma are errors.
    const Case cases[] = {
        {"area", "show_frame", "+1", true, 1},
        {"area", "show_frame", "001", true, 1},
        {"area", "show_frame", "-0", true, 0},
        {"area", "show_frame", "0", true, 0},
        {"area", "show_frame", "true", false, 0},
        {"area", "show_frame", "", false, 0},
        {"area", "show_frame", "2", false, 0},
        {"area", "show_frame", "-1", false, 0},
        {"area", "show_frame", " 1", false, 0},
        {"area", "rel_size", "-20", true, -20},
        {"area", "rel_size", "+7", true, 7},
        {"area", "rel_size", "4294967295", true, -1},
        {"area", "rel_size", "", false, 0},
        {"area", "rel_size", "4294967296", false, 0},
        {"area", "rel_size", "1.5", false, 0},
        {"graphics", "aprinfo_source", "-1", true, 4294967295.0},
        {"graphics", "aprinfo_source", "1x", false, 0},
        {"graphics", "left_margin", "12", true, 12},
        {"graphics", "left_margin", "-3", true, -3},
        {"graphics", "left_margin", "12.5", false, 0},
        {"graphics", "left_margin", "1e2", false, 0},
        {"graphics", "left_margin", "nan", false, 0},
        {"graphics", "left_margin", "99999999999", false, 0},
        {"static_graph", "width", "0.5", true, 0.5},
        {"static_graph", "width", "+2", true, 2},
        {"static_graph", "width", "-Infinity", true, -HUGE_VAL},
        {"static_graph", "width", "INF", true, HUGE_VAL},
        {"static_graph", "width", "0,5", false, 0},
        {"static_graph", "width", "", false, 0},
        {"static_graph", "width", "--1", false, 0},
        {"static_graph", "clip", "1", true, 15},
        {"static_graph", "clip", "0", true, 12},
        {"static_graph", "clip", "15", false, 0},
        {"tool", "clip", "+1", true, 15},
        {"tool", "width", "0.25", true, 0.25},
    };
    for (const Case& c : cases)
    {
        const std::string attribute = std::string(c.attribute) + "=\"" + c.text + "\"";
        const std::string element = c.element;
        // Places the one attribute in its element and leaves the others bare: for area and
        // rel_size=\"-20\" the result is <graphics ><area
        // rel_size=\"-20\"><axes></axes></area></graphics>. A graph or tool is present just when
        // the case is about one.
        const std::string file = "<graphics " + (element == "graphics" ? attribute : "") + "><area " +
                                 (element == "area" ? attribute : "") + "><axes>" +
                                 (element == "static_graph" ? "<static_graph " + attribute + "/>" : "") +
                                 (element == "tool" ? "<tool " + attribute + "/>" : "") + "</axes></area></graphics>";
        Write(file);
        VGraphDescription description;
        if (!c.ok)
        {
            // A bad value throws out of the read function, unlike a malformed file, which is
            // passed over without an exception.
            EXPECT_THROW(ReadGraphDescription(description, path), boost::bad_lexical_cast) << file;
            continue;
        }
        ASSERT_NO_THROW(ReadGraphDescription(description, path)) << file;
        // The area is in each generated file, so it can be indexed whichever element the case is
        // about.
        ASSERT_EQ(description.areas.size(), 1u);
        const VAreaDescription& area = description.areas[0];
        double value = 0;
        const std::string name = c.attribute;
        // Picks the field by element first, because width and clip exist on both graphs and tools.
        // The last branch stands for the tool, so a new element name in the table needs a branch
        // of its own.
        if (element == "graphics")
            value = name == "left_margin" ? description.left_margin : description.aprinfo_source;
        else if (element == "area")
            value = name == "rel_size" ? area.rel_size : area.show_frame;
        else if (element == "static_graph")
            value = name == "width" ? area.axes.graphs.at(0).width : area.axes.graphs.at(0).clip;
        else
            value = name == "width" ? area.axes.tools.at(0).width : area.axes.tools.at(0).clip;
        EXPECT_EQ(value, c.value) << file;
    }
}

TEST_F(GraphDescriptionFile, BadValueKeepsWhatWasReadBeforeIt)
{
    // The empty rel_size stops the read in the second area. The root attributes and area \"one\"
    // are already stored, \"two\" is not added half-filled, and \"three\" is never reached.
    Write("<graphics name=\"N\" group=\"G\" top_margin=\"5\"><area name=\"one\"/>"
          "<area name=\"two\" rel_size=\"\"/><area name=\"three\"/></graphics>");
    VGraphDescription description;
    EXPECT_THROW(ReadGraphDescription(description, path), boost::bad_lexical_cast);
    EXPECT_EQ(description.name, L"N");
    EXPECT_EQ(description.top_margin, 5);
    ASSERT_EQ(description.areas.size(), 1u);
    EXPECT_EQ(description.areas[0].name, L"one");
}

TEST_F(GraphDescriptionFile, WriteIntoMissingFolderFails)
{
    // Writing does not create the missing folder, and the failure is raised as an exception,
    // whereas reading an absent file is not an error.
    EXPECT_THROW(WriteGraphDescription(Sample(), platform::ToWide(folder / "no" / "g.xml")), VException);
}

TEST(GraphDescriptionRecord, SetDefaultsKeepsListsAndName)
{
    VAxesDescription axes(L"Оси");
    axes.graphs.emplace_back();
    axes.tools.emplace_back();
    axes.show_x_lines = false;
    axes.show_y_scale = true;
    axes.relative = true;
    axes.scale_method = L"Масштаб";
    axes.avail_scale_y = L"1/2/1";
    axes.legend_y = L"мм";
    // Restores display flags and scale texts in place. Each field checked below was changed
    // beforehand, so a default that was merely never touched cannot pass for a reset one.
    axes.SetDefaults();
    EXPECT_EQ(axes.name, L"Оси");
    EXPECT_EQ(axes.graphs.size(), 1u);
    EXPECT_EQ(axes.tools.size(), 1u);
    EXPECT_TRUE(axes.show_x_lines);
    EXPECT_FALSE(axes.show_y_scale);
    EXPECT_EQ(axes.scale_method, L"Предельные значения");
    EXPECT_EQ(axes.avail_scale_y, L"0.1/100/0.1");
    EXPECT_EQ(axes.legend_y, L"");
    // The axes' relative flag is not one of the eight display flags.
    EXPECT_TRUE(axes.relative);
}

// A description is refused with a line of the program log, or read at once.
TEST_F(GraphDescriptionFile, HostileDocumentsAreRefusedOrReadInOnePass)
{
    for (const VHostileXml& document : HostileXmlDocuments("graph", "area", " name='g'"))
    {
        SCOPED_TRACE(document.name);
        // Created before the read so that it catches the messages, and anew for each document so
        // that errors of an earlier one are not counted.
        VLogCapture log;
        const VGraphDescription description = Read(document.bytes);
        const std::vector<std::string> errors = log.Texts(LogLevelError);
        // An empty failure text marks a document that must be read normally: the name arrives and
        // no error is logged.
        if (document.failure.empty())
        {
            EXPECT_EQ(description.name, L"g");
            EXPECT_TRUE(errors.empty());
            continue;
        }
        EXPECT_EQ(description.name, L"");
        // One refusal gives exactly one error line; the fatal check also guards the access to the
        // first element below.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(WStringToUtf8(document.failure)), std::string::npos) << errors[0];
    }
}
