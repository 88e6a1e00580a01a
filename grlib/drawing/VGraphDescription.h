#pragma once

// The description of a drawing of ride parameters: page margins, where the a-priori data come from, the
// horizontal scale and a stack of areas, each with one set of axes carrying its graphs and tool entries.
// Every description is kept as one XML file ("graphics" > "area" > "axes" > "static_graph", "tool").
// The records are plain values; whoever applies a value interprets it.

#include "grlib/drawing/CairoHelpers.h"

#include <cstdint>
#include <string>
#include <vector>

class VStaticGraphDescription
{
public:
    VStaticGraphDescription();

    // Store the colour list text and parse the matching list again.
    void SetColors(const std::wstring& text);
    void SetFillColors(const std::wstring& text);

    std::wstring name;
    std::wstring legend = L"$n [$f] $c";
    std::wstring color;
    VColorList colors;
    std::wstring fill_color;
    VColorList fill_colors;
    double width = 0.2;
    std::wstring type = L"LINE";
    std::wstring data_type = L"PARAMETER(WIDTH)";
    // Side mask of the area's clipping: 15 all four sides, 12 left and right only.
    std::int32_t clip = 12;
    bool show_labels = false;
    bool show_legend = true;
    bool track_mouse = true;
};

// The line colours and the fill colours that a new graph starts with.
extern const wchar_t* const DefaultGraphColors;
extern const wchar_t* const DefaultGraphFillColors;

class VToolDescription
{
public:
    std::wstring name;
    std::wstring color = L"0x0000ffff";
    std::wstring fill_color = L"0x000000ff";
    double width = 0.2;
    std::wstring data_type = L"OP_MARKS()";
    std::int32_t clip = 12;
};

class VAxesDescription
{
public:
    VAxesDescription() = default;
    explicit VAxesDescription(const std::wstring& name) : name(name) {}

    // The eight flags and the six scale texts back to their defaults; lists and name stay.
    void SetDefaults();

    std::vector<VStaticGraphDescription> graphs;
    std::vector<VToolDescription> tools;
    std::wstring name;
    bool show_x_lines = true;
    bool show_x_coord = true;
    bool show_y_lines = true;
    bool show_y_coord = true;
    bool show_x_scale = false;
    bool show_y_scale = false;
    bool show_y_legend = false;
    bool show_locator = true;
    std::wstring legend_y;
    // "Масштаб" selects the fixed-scale mode, any other text the limits mode.
    std::wstring scale_method = L"Предельные значения";
    std::wstring max_y = L"auto";
    std::wstring min_y = L"auto";
    std::wstring scale_y = L"1";
    std::wstring avail_scale_y = L"0.1/100/0.1";
    bool relative = false;
};

class VAreaDescription
{
public:
    VAreaDescription() = default;
    explicit VAreaDescription(const std::wstring& name) : name(name) {}

    void SetName(const std::wstring& value) { name = value; }

    VAxesDescription axes;
    std::wstring name;
    // Per cent of the working field's height.
    std::int32_t rel_size = 100;
    std::int32_t rel_pos = 0;
    bool show_frame = true;
    bool show_name = false;
};

class VGraphDescription
{
public:
    void AddArea(VAreaDescription area) { areas.push_back(std::move(area)); }
    void SetName(const std::wstring& value) { name = value; }
    void SetGroup(const std::wstring& value) { group = value; }
    void SetFilter(const std::wstring& value) { filter = value; }
    void SetScaleX(const std::wstring& value) { scale_x = value; }

    std::vector<VAreaDescription> areas;
    std::wstring name;
    std::wstring group;
    // Kinds of view separated by ";" or ",".
    std::wstring filter = L"main";
    // Millimetres.
    double left_margin = 15;
    double top_margin = 10;
    double right_margin = 0;
    double bottom_margin = 0;
    // 0 the database, 1 a file.
    std::uint32_t aprinfo_source = 0;
    // Metres per centimetre.
    std::wstring scale_x = L"100";
    // 0 bounded by the measurements, 1 by the section the user selected.
    std::uint32_t abscoord_margins = 0;
    // 0 the current date, 1 the date of the ride.
    std::uint32_t actual_date = 1;
};

// Reads the file into the description in place; attributes the file leaves out keep their values. A file that
// is missing, no well-formed XML or has an element of more attributes than any real one (logged) leaves the
// description as it was. A value that cannot be converted throws
// boost::bad_lexical_cast; the areas completed before it stay.
void ReadGraphDescription(VGraphDescription& description, const std::wstring& path);
// Writes the description, replacing any file of that name; throws VException when the file cannot be saved.
void WriteGraphDescription(const VGraphDescription& description, const std::wstring& path);
