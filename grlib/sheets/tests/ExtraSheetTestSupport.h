#pragma once

// What the tests of the two extra sheets read their pages with: a kilometre of a synthetic ride with gauge, wear
// and gap channels, the page image that the sheet writes for the ride file, the places of the strips by the
// layout's per cent of the working field, and the name boxes right of the strips.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "baselib/platform/WidePaths.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"
#include "calclib/situation/VSituationOverstepLookups.h"
#include "grlib/sheets/tests/SheetTestSupport.h"

// The codes a sheet's frame records need for the gauge, wear and gap strips.
inline std::vector<std::int32_t> ExtraSheetCodes()
{
    return {PRM_APRINFO,    PRM_ABS_COORD,  PRM_SPEED,           PRM_WIDTH,           PRM_OP_MARKS,
            PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT};
}

// Device units of the page: 300 dots per inch.
inline constexpr double PAGE_UNITS_PER_CM = 300 / 2.54;

// The device box of an area placed at per cent of the working field (margins 1.0 left, 0.4 top, 0.1 bottom,
// 1.5 right), as the sizer places it.
struct VPageBox
{
    double left;
    double top;
    double width;
    double height;
    double Right() const { return left + width; }
    double Bottom() const { return top + height; }
};

inline VPageBox PlacedBox(double yPercent, double heightPercent, double widthPercent = 100)
{
    const double fieldWidth = 29.7 - 1.0 - 1.5;
    const double fieldHeight = 21.0 - 0.4 - 0.1;
    const double left = 1.0 * PAGE_UNITS_PER_CM;
    const double top = (fieldHeight * yPercent / 100 + 0.4) * PAGE_UNITS_PER_CM;
    const double fx = std::fmod(left, 1.0);
    const double fy = std::fmod(top, 1.0);
    return {left - fx, top - fy, std::floor(fieldWidth * widthPercent / 100 * PAGE_UNITS_PER_CM + fx),
            std::floor(fieldHeight * heightPercent / 100 * PAGE_UNITS_PER_CM + fy)};
}

// Whether the name box of an area stands right of it: its top and bottom edges, 0.05 cm inside the area's height,
// drawn across the box from 0.8 to 1.2 cm right of the area.
inline bool HasNameBox(cairo_surface_t* page, const VPageBox& area)
{
    const int left = static_cast<int>(area.Right() + 0.85 * PAGE_UNITS_PER_CM);
    const int right = static_cast<int>(area.Right() + 1.15 * PAGE_UNITS_PER_CM);
    const auto edge = [&](double y)
    {
        const int row = static_cast<int>(std::lround(y));
        return CountInk(page, left, row - 1, right, row + 1) >= (right - left) * 9 / 10;
    };
    return edge(area.top + 0.05 * PAGE_UNITS_PER_CM) && edge(area.Bottom() - 0.05 * PAGE_UNITS_PER_CM);
}

// The most ink of the rows within a unit of the device row across the area: its edge lines.
inline int InkOfRow(cairo_surface_t* page, const VPageBox& area, double row)
{
    int most = 0;
    for (int y = static_cast<int>(std::lround(row)) - 1; y <= static_cast<int>(std::lround(row)) + 1; ++y)
        most = std::max(most, CountInk(page, static_cast<int>(area.left), y, static_cast<int>(area.Right()) - 1, y));
    return most;
}

// The pixels of the name box of an area, inside its frame: what its caption shows.
inline std::vector<std::uint32_t> NameBoxPixels(cairo_surface_t* page, const VPageBox& area)
{
    std::vector<std::uint32_t> pixels;
    const int left = static_cast<int>(area.Right() + 0.85 * PAGE_UNITS_PER_CM);
    const int right = static_cast<int>(area.Right() + 1.15 * PAGE_UNITS_PER_CM);
    for (int y = static_cast<int>(area.top + 0.1 * PAGE_UNITS_PER_CM);
         y < static_cast<int>(area.Bottom() - 0.1 * PAGE_UNITS_PER_CM); ++y)
        for (int x = left; x <= right; ++x)
            pixels.push_back(PixelOf(page, x, y));
    return pixels;
}

// The columns of the rows [top, bottom] in [left, right] that hold ink on every row: sticks and graphs, not the
// dotted event lines that cross every strip.
inline std::vector<int> SolidColumns(cairo_surface_t* page, int left, int right, int top, int bottom)
{
    std::vector<int> columns;
    for (int x = left; x <= right; ++x)
        if (CountInk(page, x, top, x, bottom) == bottom - top + 1)
            columns.push_back(x);
    return columns;
}

// The first column of each run of adjacent columns.
inline std::vector<int> RunStarts(const std::vector<int>& columns)
{
    std::vector<int> starts;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (i == 0 || columns[i] != columns[i - 1] + 1)
            starts.push_back(columns[i]);
    return starts;
}

// An overstep of the type over [from, to], placed on the installed track situation so that the kilometre processor
// files it under its kilometre.
inline VBasicOverstepPtr PlacedOverstep(std::uint32_t type, std::size_t degree, double from, double to)
{
    VPoint first;
    first.Init(from, 10);
    VPoint last;
    last.Init(to, 10);
    auto overstep = boost::shared_ptr<VTestOverstep>(
        new VTestOverstep({first, last}, VSituationOverstepLookups(VSituation::Instance())));
    overstep->kind = type;
    overstep->degree = degree;
    return overstep;
}

// The rows of the box that hold red pixels (pure red, or red at any opacity over white: the bars of oversteps),
// top and bottom; both -1 without any.
inline std::pair<int, int> RedRows(cairo_surface_t* page, int left, int top, int right, int bottom)
{
    const auto red = [](std::uint32_t pixel)
    {
        const std::uint32_t green = (pixel >> 8) & 0xff;
        return (pixel >> 16) == 0xff && green == (pixel & 0xff) && green < 0xf0;
    };
    std::pair<int, int> rows{-1, -1};
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            if (red(PixelOf(page, x, y)))
            {
                rows = {rows.first < 0 ? y : rows.first, y};
                break;
            }
    return rows;
}

// A synthetic ride of 1 m frames in a temporary folder and its kilometres up to 3000 m; the sheets take the gauge
// from the standard channel and the wear from the working-face wear of the PPR.
class ExtraSheetRide : public testing::Test
{
protected:
    void SetUp() override
    {
        InstallDefaultDetectOptions();
        VCalcOptions::SetInitialized();
        testkit::VSyntheticRide ride;
        ride.SetStep(1);
        // 14 mm widenings around 1500 m and 1900 m, and 10 mm of wear of the right rail around 1700 m.
        ride.AddDefect({PRM_WIDTH, 1500, 8, 14});
        ride.AddDefect({PRM_WIDTH, 1900, 8, 14});
        ride.AddChannel(PRM_PPR_IZN_INT_LEFT);
        ride.AddChannel(PRM_PPR_IZN_INT_RIGHT);
        ride.AddDefect({PRM_PPR_IZN_INT_RIGHT, 1700, 20, 10});
        ride.Write(folder.Path() / "ride.c4f");
        for (const VKESPKmDataPtr& km : RideKilometres(folder.Path() / "ride.c4f", 3000, {}, ExtraSheetCodes()))
            byNumber[km->km] = km;
    }

    // The kilometre again from kilometre scoring, now with the oversteps.
    VKESPKmDataPtr KmWith(std::int32_t number, const std::vector<VBasicOverstepPtr>& oversteps)
    {
        for (const VKESPKmDataPtr& km : RideKilometres(folder.Path() / "ride.c4f", 3000, oversteps, ExtraSheetCodes()))
            if (km->km == number)
                return km;
        return nullptr;
    }

    // Draws the kilometre on the sheet and reads back the page image it writes for the ride file: its last page.
    template <class Sheet> VCairoSurface DrawPage(Sheet& sheet, std::int32_t km, const std::string& imageName)
    {
        return DrawPage(sheet, byNumber.at(km), imageName);
    }
    template <class Sheet> VCairoSurface DrawPage(Sheet& sheet, const VKESPKmDataPtr& km, const std::string& imageName)
    {
        VScopedDetectOption save(L"SAVE_POLICY_C4F", L"Да");
        VScopedDetectOption landscape(L"PORTRAIT_ORIENTATION_TMP", L"Нет");
        sheet.DrawKm(km, VSituation::Instance());
        return ReadPng(folder.Path() / "temp" / "graph" / imageName);
    }

    std::wstring Out() const { return platform::ToWide(folder.Path() / "out"); }
    std::wstring Temp() const { return platform::ToWide(folder.Path() / "temp"); }

    VScopedDetectOption gaugeSource{L"WIDTH_SOURCE", L"стандарт"};
    TempFolder folder;
    std::map<std::int32_t, VKESPKmDataPtr> byNumber;
};
