#pragma once

// The suite's geometry description (tests/data/geometry.xml: gauge with its norm line, curvature with the curve
// marking, cross level) drawn over a test-kit ride with a widening, and where its marks must show on the picture: the
// peak of the widening, the kilometre post 101 and the first mark of the right curve. Pictures are rows of RGB
// bytes, as the drawing renders them and as a window capture gives them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"
#include "grlib/drawing/VArea.h"
#include "grlib/drawing/VAxes.h"
#include "grlib/paramdrawing/VParameterDrawing.h"

namespace geometrydrawing
{
inline const std::filesystem::path DESCRIPTION = TG_PARAMDRAWING_DATA_DIR "/geometry.xml";

// A widening of 14 mm, 8 m long, centred at 2500 m.
inline constexpr double DEFECT_AT = 2500;
inline constexpr float DEFECT_MM = 14;
// Kilometre 101 begins 1000 m from the start; the right curve's first transition ends at 2060 m.
inline constexpr double KM_POST_AT = 1000;

inline testkit::VSyntheticRide Ride()
{
    testkit::VSyntheticRide ride;
    ride.AddDefect({PRM_WIDTH, DEFECT_AT, 8, DEFECT_MM});
    return ride;
}

// The ride file with its curve marking following the passport curves; false with the reason when it fails.
inline bool WriteMarkedRide(const testkit::VSyntheticRide& ride, const std::filesystem::path& path,
                            std::wstring& error)
{
    ride.Write(path);
    VDataSet data;
    if (!data.Open(platform::ToWide(path), VFileOpenMode::ReadWrite) || !data.Load(PRM_ABS_COORD))
    {
        error = data.GetLastError();
        return false;
    }
    testkit::MarkPassportCurves(data, ride, ride.GetCurves());
    data.MarkChanged(PRM_CURVE_MARKS);
    data.MarkChanged(PRM_MODEL_CURVES);
    if (!data.Save(std::wstring()))
    {
        error = data.GetLastError();
        return false;
    }
    return true;
}

struct VPoint
{
    double x = 0;
    double y = 0;
};

// Picture coordinates of a data point of the axes.
inline VPoint OnPicture(const VAxes& axes, double x, double y)
{
    return {axes.GetArea()->GetX() + axes.XToDevice(x), axes.GetArea()->GetY() + axes.YToDevice(y)};
}

struct VPicture
{
    const unsigned char* rgb = nullptr;
    int width = 0;
    int height = 0;

    // 0xRRGGBB; white outside.
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0xffffff;
        const unsigned char* p = rgb + 3 * (static_cast<std::size_t>(y) * width + x);
        return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    // Red well above green and blue, or the other way round: the colour of a graph line, whatever the
    // antialiasing did to it.
    bool IsReddish(int x, int y) const
    {
        const std::uint32_t p = At(x, y);
        return (p >> 16) > 160 && ((p >> 8) & 0xff) < 120 && (p & 0xff) < 120;
    }
    bool IsGreenish(int x, int y) const
    {
        const std::uint32_t p = At(x, y);
        return (p >> 16) < 100 && ((p >> 8) & 0xff) > 90 && (p & 0xff) < 100;
    }
    // Black, or grey where antialiasing spread a thin black line over two columns.
    bool IsGreyInk(int x, int y) const
    {
        const std::uint32_t p = At(x, y);
        const int r = static_cast<int>(p >> 16), g = static_cast<int>((p >> 8) & 0xff), b = static_cast<int>(p & 0xff);
        return std::max({r, g, b}) < 235 && std::max({r, g, b}) - std::min({r, g, b}) < 30;
    }
    // The topmost row within the columns around x that passes the test, or -1.
    template <class TTest> int TopMost(double x, int halfWidth, int top, int bottom, TTest test) const
    {
        const int cx = static_cast<int>(std::lround(x));
        for (int y = top; y <= bottom; ++y)
            for (int dx = -halfWidth; dx <= halfWidth; ++dx)
                if (test(cx + dx, y))
                    return y;
        return -1;
    }
    // How many pixels of the box pass the test.
    template <class TTest> int Count(double cx, double cy, int half, TTest test) const
    {
        int count = 0;
        for (int y = static_cast<int>(cy) - half; y <= static_cast<int>(cy) + half; ++y)
            for (int x = static_cast<int>(cx) - half; x <= static_cast<int>(cx) + half; ++x)
                count += test(x, y);
        return count;
    }
};

// The expected places of the three marks on the drawing as built and arranged.
struct VMarks
{
    VPoint defectPeak;
    VPoint kmPost;
    VPoint curveMark;
    // The vertical span of the gauge area, where the post's grid line runs.
    double gaugeTop = 0;
    double gaugeBottom = 0;
};

inline VMarks ExpectedMarks(const VParameterDrawing& drawing, const testkit::VSyntheticRide& ride)
{
    const VAxes& gauge = *drawing.GetAxes().at(0);
    const VAxes& curvature = *drawing.GetAxes().at(1);
    VMarks marks;
    marks.defectPeak = OnPicture(gauge, DEFECT_AT, ride.Value(PRM_WIDTH, ride.GetFrame(DEFECT_AT)));
    marks.kmPost = OnPicture(gauge, KM_POST_AT, 0);
    const testkit::VSyntheticCurve& curve = ride.GetCurves().front();
    marks.curveMark = OnPicture(curvature, curve.start + curve.transitionIn, 50000.0 / curve.radius);
    marks.gaugeTop = gauge.GetArea()->GetY();
    marks.gaugeBottom = gauge.GetArea()->GetY() + gauge.GetArea()->GetHeight();
    return marks;
}

// What the picture shows at the marks: the widening's red line peaks at its height (within two pixels), a black
// dashed grid line stands at the post over the gauge area, the green curve marking has its mark in place.
inline std::string CheckMarks(const VPicture& picture, const VMarks& marks)
{
    std::string failures;
    const int top = picture.TopMost(marks.defectPeak.x, 2, static_cast<int>(marks.gaugeTop) + 2,
                                    static_cast<int>(marks.gaugeBottom) - 2,
                                    [&](int x, int y) { return picture.IsReddish(x, y); });
    if (top < 0 || std::abs(top - marks.defectPeak.y) > 2)
        failures += "the widening peaks at row " + std::to_string(top) + ", not " +
                    std::to_string(marks.defectPeak.y) + "; ";
    // The grid line is dashed: a third of the rows of its column at least are inked.
    int inked = 0;
    int rows = 0;
    for (int y = static_cast<int>(marks.gaugeTop) + 2; y < static_cast<int>(marks.gaugeBottom) - 2; ++y, ++rows)
        for (int dx = -1; dx <= 1; ++dx)
            if (picture.IsGreyInk(static_cast<int>(std::lround(marks.kmPost.x)) + dx, y))
            {
                ++inked;
                break;
            }
    if (inked * 3 < rows)
        failures += "the kilometre post's line has " + std::to_string(inked) + " inked rows of " +
                    std::to_string(rows) + "; ";
    if (picture.Count(marks.curveMark.x, marks.curveMark.y, 3,
                      [&](int x, int y) { return picture.IsGreenish(x, y); }) < 4)
        failures += "no curve mark at " + std::to_string(marks.curveMark.x) + ", " +
                    std::to_string(marks.curveMark.y) + "; ";
    return failures;
}
} // namespace geometrydrawing
