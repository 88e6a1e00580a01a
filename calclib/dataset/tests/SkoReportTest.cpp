// The report of parameter means and standard deviations on a synthetic ride.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/folders/tests/TempFolder.h"
#include "baselib/geometry/RailwayFormulas.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/testkit/MarkedCurves.h"
#include "calclib/dataset/testkit/VSyntheticRide.h"

using testkit::VSyntheticRide;

namespace
{
// Decodes the UTF-8 buffer and splits it at line feeds. A final line feed adds no empty element,
// so the size is the header plus the rows.
std::vector<std::wstring> Lines(const VTextFileWriter& writer)
{
    std::vector<std::wstring> lines;
    std::wistringstream in(Utf8ToWString(writer.GetBuffer()));
    for (std::wstring line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Rounds only the finished figure, so that expected values can be compared with the report as
// text.
std::wstring Fixed2(double value)
{
    std::wostringstream out;
    out << std::fixed << std::setprecision(2) << value;
    return out.str();
}

// Writes a synthetic ride to disk and reads it back through the data set, so the tests see what a
// real file would give. The folder is declared first and so is destroyed last, after the data set
// that has the file open.
class SkoReport : public testing::Test
{
protected:
    void SetUp() override
    {
        ride.SetStep(1.0);
        // The angle brackets and the ampersand are there for the escaping test.
        ride.directionName = L"Москва <Тверь> & Ко";
        // Gives the pit parameter a short non-zero range amid zeros, which its row in the text
        // table depends on.
        ride.AddDefect({PRM_PIT_LEFT, 2500, 8, 14});
        path = folder.Path() / testkit::RideFileName;
        ride.Write(path);
        // A fatal failure in SetUp keeps the test body from running on an unopened data set.
        ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    }

    TempFolder folder;
    VSyntheticRide ride;
    std::filesystem::path path;
    VDataSet dataSet;
};

TEST_F(SkoReport, TextTableHasARowForEachLoadedParameter)
{
    VTextFileWriter writer;
    EXPECT_EQ(dataSet.WriteSkoReportHtml(writer, 1, L";"), 0);
    const std::vector<std::wstring> lines = Lines(writer);
    // The ride has no WIDTH_FRONT, WIDTH_BACK, PPR_WIDTH, twists or accelerations: nine rows.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], L"Имя параметра;Среднее;СКО");

    const std::uint64_t frames = ride.GetFrameCount();
    // Gauge about the norm of the passport, level about the marking (0 without curve marks).
    double widthSum = 0;
    double levelSum = 0;
    // The mean needs a pass of its own, since the squares below are taken about it. The norm is
    // subtracted frame by frame because it varies along the way; subtracting one average norm
    // would leave the curve widening in the deviation.
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        widthSum += ride.Value(PRM_WIDTH, i) - dataSet.GetAprinfo().GetPassportCurveWidthNorm(ride.GetCoord(i));
        levelSum += ride.Value(PRM_LEVEL, i);
    }
    const double widthMean = widthSum / static_cast<double>(frames);
    const double levelMean = levelSum / static_cast<double>(frames);
    double widthSquares = 0;
    double levelSquares = 0;
    for (std::uint64_t i = 0; i < frames; ++i)
    {
        const double norm = dataSet.GetAprinfo().GetPassportCurveWidthNorm(ride.GetCoord(i));
        // The sum is later divided by the number of frames, not by one less.
        widthSquares += std::pow(ride.Value(PRM_WIDTH, i) - norm - widthMean, 2);
        levelSquares += std::pow(ride.Value(PRM_LEVEL, i) - levelMean, 2);
    }
    EXPECT_EQ(lines[1], GetParameterDisplayName(PRM_WIDTH) + L" (отклонения от нормы);" + Fixed2(widthMean) + L";" +
                            Fixed2(std::sqrt(widthSquares / static_cast<double>(frames))));
    EXPECT_EQ(lines[2], GetParameterDisplayName(PRM_LEVEL) + L";" + Fixed2(levelMean) + L";" +
                            Fixed2(std::sqrt(levelSquares / static_cast<double>(frames))));

    // PIT_LEFT: the mean over its non-zero range, the deviation over every frame.
    std::uint64_t first = frames;
    std::uint64_t last = 0;
    for (std::uint64_t i = 0; i < frames; ++i)
        if (ride.Value(PRM_PIT_LEFT, i) != 0)
        {
            first = std::min(first, i);
            last = i;
        }
    // With no non-zero value, first stays at frames and last at 0. The check stops the test there,
    // before the unsigned last - first + 1 can wrap.
    ASSERT_LT(first, last);
    double pitSum = 0;
    // Both ends are included, and zeros inside the range count towards the mean.
    for (std::uint64_t i = first; i <= last; ++i)
        pitSum += ride.Value(PRM_PIT_LEFT, i);
    const double pitMean = pitSum / static_cast<double>(last - first + 1);
    double pitSquares = 0;
    // Frames outside the range each add the square of the mean. For the values 0, 2, 4, 0 the mean
    // is 6 / 2 = 3, the squares are 9 + 1 + 1 + 9 = 20, and the deviation is the root of 20 / 4,
    // written 2.24.
    for (std::uint64_t i = 0; i < frames; ++i)
        pitSquares += std::pow(ride.Value(PRM_PIT_LEFT, i) - pitMean, 2);
    EXPECT_EQ(lines[3], GetParameterDisplayName(PRM_PIT_LEFT) + L";" + Fixed2(pitMean) + L";" +
                            Fixed2(std::sqrt(pitSquares / static_cast<double>(frames))));
}

// Level, curvature and both alignments about the marked curves: what is left is the ride's own departure from
// its curves, here a level defect on the circle of the first curve and a curvature defect on the second.
TEST(SkoReportMarked, CurveRowsAreTakenAboutTheMarkedCurves)
{
    TempFolder folder;
    VSyntheticRide ride;
    ride.SetStep(1.0);
    ride.AddDefect({PRM_LEVEL, 2200, 20, 25});
    ride.AddDefect({PRM_CURV, 6450, 30, 40});
    const std::filesystem::path path = folder.Path() / testkit::RideFileName;
    ride.Write(path);
    VDataSet dataSet;
    ASSERT_TRUE(dataSet.Open(platform::ToWide(path), VFileOpenMode::Read)) << dataSet.GetLastError();
    ASSERT_TRUE(dataSet.Load(PRM_ABS_COORD));
    testkit::MarkPassportCurves(dataSet, ride, ride.GetCurves());

    VTextFileWriter writer;
    dataSet.WriteSkoReportHtml(writer, 1, L";");
    const std::vector<std::wstring> lines = Lines(writer);

    struct Case
    {
        std::int32_t code;
        double markScale; // of the marked curvature; 0 for the level row
    };
    // The alignments have no marked curve of their own here: theirs is the marked curvature times
    // the scale.
    const std::vector<Case> cases{
        {PRM_LEVEL, 0}, {PRM_CURV, 1}, {PRM_RICH_LEFT, 0.7134}, {PRM_RICH_RIGHT, 0.7134}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        const std::uint64_t frames = ride.GetFrameCount();
        std::vector<double> series;
        for (std::uint64_t i = 0; i < frames; ++i)
        {
            const double x = ride.GetCoord(i);
            // A scale of 0 selects the passport level instead of a zero curve. For an alignment
            // where the curvature is 2, the value subtracted is 0.7134 * 2 = 1.4268.
            const double marked = c.markScale == 0 ? ride.PassportLevel(x) : c.markScale * ride.PassportCurvature(x);
            series.push_back(ride.Value(c.code, i) - marked);
        }
        double sum = 0;
        for (double value : series)
            sum += value;
        const double mean = sum / static_cast<double>(frames);
        double squares = 0;
        for (double value : series)
            squares += (value - mean) * (value - mean);
        const double deviation = std::sqrt(squares / static_cast<double>(frames));
        // The figures as written, two decimals: a residue near 0 may come out as -0.00.
        const std::wstring prefix = GetParameterDisplayName(c.code) + L";";
        // Rows are found by name, not by position. The separator belongs to the prefix, so a
        // longer name with the same beginning does not match.
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&prefix](const std::wstring& text) { return text.rfind(prefix, 0) == 0; });
        ASSERT_NE(line, lines.end());
        // What remains is the mean, the separator and the deviation.
        const std::wstring figures = line->substr(prefix.size());
        const std::size_t split = figures.find(L';');
        ASSERT_NE(split, std::wstring::npos);
        // Two decimals can be off by up to 0.005, and the tolerance adds a little for
        // floating-point noise. Comparing numbers rather than text also makes -0.00 equal to 0.
        EXPECT_NEAR(std::stod(figures.substr(0, split)), mean, 0.0051);
        EXPECT_NEAR(std::stod(figures.substr(split + 1)), deviation, 0.0051);
        // These two parameters carry the defects added above. Without this bound, the row could
        // match while the residue was close to nothing.
        if (c.code == PRM_LEVEL || c.code == PRM_CURV)
        {
            EXPECT_GT(deviation, 0.5);
        }
    }
}

TEST_F(SkoReport, HtmlPageEscapesItsTexts)
{
    VTextFileWriter writer;
    dataSet.WriteSkoReportHtml(writer, 2, L";");
    const std::wstring page = Utf8ToWString(writer.GetBuffer());
    EXPECT_NE(page.find(L"Ведомость СКО параметров"), std::wstring::npos);
    EXPECT_NE(page.find(L"(Москва &lt;Тверь&gt; &amp; Ко); "), std::wstring::npos) << page;
    // The raw name must not appear anywhere on the page, not only in the heading checked above.
    EXPECT_EQ(page.find(L"<Тверь>"), std::wstring::npos);
    // The page has no space before the parenthesis, unlike the text table, so the two expected
    // strings cannot be shared.
    EXPECT_NE(page.find(L"<tr><td class=\"left\">" + GetParameterDisplayName(PRM_WIDTH) +
                        L"(отклонения от нормы)</td><td class=\"right\">"),
              std::wstring::npos);
    std::size_t rows = 0;
    // Counts the rows that open with a data cell. Each search starts one character past the last
    // hit, so no row is counted twice.
    for (std::size_t at = page.find(L"<tr><td"); at != std::wstring::npos; at = page.find(L"<tr><td", at + 1))
        ++rows;
    // The same nine parameters as in the text table.
    EXPECT_EQ(rows, 9u);
    EXPECT_NE(page.find(L"</tbody></table>"), std::wstring::npos);
}

TEST_F(SkoReport, OtherFormWritesNothing)
{
    VTextFileWriter writer;
    // Form 1 returns 0 too, so the result alone does not show that nothing was written; the empty
    // buffer does.
    EXPECT_EQ(dataSet.WriteSkoReportHtml(writer, 0, L";"), 0);
    EXPECT_TRUE(writer.GetBuffer().empty());
}
} // namespace
