// The level and plan zero lines of the curves measured during a ride, and their CSV files of a re-decoding.

#include "baselib/platform/WidePaths.h"
#include "calclib/situation/VSituation.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/WholeFiles.h"
#include "calclib/profile/VZeroLineVariants.h"
#include "calclib/situation/VFrameExtractors.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

namespace
{

// Frames of at least MIN_LEVEL cant that make a level curve on their own.
constexpr std::size_t MIN_CANT_FRAMES = 100;
// Minimum ramp and flat lengths of the fact fit, m.
constexpr double MIN_RAMP_LENGTH = 10;
constexpr double MIN_FLAT_LENGTH = 10;

// Text for the log lines only; 0 and every other value than -1 and 1 read as undetermined.
const wchar_t* ShortSideText(std::int32_t side)
{
    if (side == -1)
        return L"лев.";
    if (side == 1)
        return L"прав.";
    return L"неопр.";
}

// The series of one curve, each ascending in x whatever the direction of the frames.
class VCurveSeries
{
public:
    // Compares the first and last frame, so the run must not be empty; both builders return on an
    // empty run before they get here. A run whose ends have equal coordinates counts as
    // descending.
    explicit VCurveSeries(const VFrameRun& frames) : ascending(frames.back()->absCoord > frames.front()->absCoord) {}

    bool Ascending() const { return ascending; }
    // Frames at 30, 20, 10 are put in front one by one and end up as 10, 20, 30. This holds only
    // if the coordinates run one way through the whole run. The builders add to all four series
    // for each frame they keep, so that equal indexes mean the same frame.
    void Add(VPointList& series, double x, double y) const
    {
        if (ascending)
            series.push_back({x, y});
        else
            series.push_front({x, y});
    }

    VPointList values;
    VPointList curvature;
    VPointList directions;
    VPointList tags;

private:
    bool ascending;
};

// Takes the two end frames whether or not a builder skips them, so the switch and speed lookups
// cover the whole run and not just the frames used.
zel::interval<double> RangeOf(const VFrameRun& frames)
{
    const double a = frames.front()->absCoord;
    const double b = frames.back()->absCoord;
    return zel::interval<double>(std::min(a, b), std::max(a, b), true, true);
}

} // namespace

std::wstring VSituation::GetWayCoordText(double x) const
{
    const VWayCoord coord = aprinfo.GetWayCoord(x);
    // The metres are rounded to a whole number and cast so that they print without decimals: km
    // 12, m 345.5 gives 12:346.
    return boost::str(boost::wformat(L"%1%:%2%") % coord.km % static_cast<std::int64_t>(RoundHalfUp(coord.m)));
}

// An override replaces the a-priori speeds for every range, the same choice as in
// IsHighSpeedRange.
VSpeeds VSituation::GetZeroLineSpeeds(const zel::interval<double>& range) const
{
    return speedsOverride ? *speedsOverride : aprinfo.GetMinSpeedsInRange(range.left, range.right);
}

// Needs at least one frame whose sign is the given side, but then takes the valid frames of every
// sign. BuildPlanZeroLine filters the other way round: by sign, and not by the valid flag.
void VSituation::BuildLevelZeroLine(const VFrameRun& frames, std::int32_t side, bool passport)
{
    if (frames.empty() ||
        std::none_of(frames.begin(), frames.end(), [side](const auto& frame) { return frame->curveSign == side; }))
        return;
    VCurveSeries series(frames);
    for (const VKespParameterPtr& frame : frames)
    {
        if (frame->valid == 0)
            continue;
        const double x = frame->absCoord;
        // The chain weights the level of each side (left and right), never of both rails at once.
        series.Add(series.values, x, ExtractLevelPointForGraph({side}, *frame).value);
        // The curvature extractor depends on the direction of the run here; the plan builder uses
        // ExtractCurvPoint for both directions.
        const VPoint curvature = series.Ascending() ? ExtractCurvPoint({}, *frame) : VCurvExtractor{}.Extract(*frame);
        series.Add(series.curvature, x, curvature.value);
        series.Add(series.directions, x, frame->curveSign);
        series.Add(series.tags, x, static_cast<double>(frame->pointNumber));
    }

    const zel::interval<double> range = RangeOf(frames);
    const std::wstring place = GetWayCoordText(frames.front()->absCoord) + L" : " +
                               GetWayCoordText(frames.back()->absCoord) + L" [" + ShortSideText(side) + L"]";
    const double minLevel = MIN_LEVEL::Instance().GetValue();
    // Counts frames by the size of the level, whatever its sign, and they need not be adjacent.
    const auto cant =
        static_cast<std::size_t>(std::count_if(series.values.begin(), series.values.end(),
                                               [minLevel](const point_t& p) { return std::fabs(p.y) >= minLevel; }));
    // Too few frames stop the build only if the passport has no level curve of this side here.
    // With 99 such frames a curve known to the passport is still built and one it does not know is
    // dropped; with 100 both are built. On return levelZeroLine is left as it was.
    if (cant < MIN_CANT_FRAMES && !passportLevelZeroLine.HasSideInRange(range, side))
    {
        VLogStream(LogLevelDebug) << L"Среднее значение возвышения на участке меньше порога, нулевая линия равна 0: "
                                  << place;
        return;
    }

    const bool hasSwitch = switches.FindSwitchInRange(range).found;
    VLogStream(LogLevelDebug) << L"Построение нулевых линий для кривой (уровень): " << place;
    const VSpeeds speeds = GetZeroLineSpeeds(range);
    // The members are filled by position and several share a type, so a swapped pair would compile
    // unnoticed. The level series goes into both of the first two places, while the plan builder
    // puts curvature first and its own values second.
    const VZeroLineVariantInputs inputs{series.values, series.values,   series.directions, series.curvature,
                                        series.tags,   MIN_RAMP_LENGTH, MIN_FLAT_LENGTH,   speeds,
                                        hasSwitch,     passport};
    BuildFromVariants(levelZeroLine, inputs);
}

// Starts from curvature and has no minimum number of frames as the level builder has. It gives up
// at once only if every frame has sign 0.
void VSituation::BuildPlanZeroLine(const VFrameRun& frames, std::int32_t side, bool passport)
{
    if (frames.empty() ||
        std::all_of(frames.begin(), frames.end(), [](const auto& frame) { return frame->curveSign == 0; }))
        return;
    VCurveSeries series(frames);
    for (const VKespParameterPtr& frame : frames)
    {
        // Straight frames, with sign 0, stay in beside those of the wanted side; frames of the
        // opposite side are left out.
        if (frame->curveSign != side && frame->curveSign != 0)
            continue;
        const double x = frame->absCoord;
        series.Add(series.curvature, x, ExtractCurvPoint({}, *frame).value);
        series.Add(series.values, x, VRichExtractor{0}.Extract(*frame).value);
        series.Add(series.directions, x, frame->curveSign);
        series.Add(series.tags, x, static_cast<double>(frame->pointNumber));
    }
    // Reached with nothing collected when the run holds only the opposite side: signs of -1
    // throughout with side 1 pass the first test, yet the loop drops each frame.
    if (series.curvature.empty())
        return;

    const zel::interval<double> range = RangeOf(frames);
    const bool hasSwitch = switches.FindSwitchInRange(range).found;
    const VSpeeds speeds = GetZeroLineSpeeds(range);
    VLogStream(LogLevelDebug) << L"Построение нулевых линий для кривой (план): "
                              << GetWayCoordText(frames.front()->absCoord) << L" : "
                              << GetWayCoordText(frames.back()->absCoord) << L" [" << ShortSideText(side) << L"]";
    const VZeroLineVariantInputs inputs{series.curvature, series.values,   series.directions, series.curvature,
                                        series.tags,      MIN_RAMP_LENGTH, MIN_FLAT_LENGTH,   speeds,
                                        hasSwitch,        passport};
    BuildFromVariants(planZeroLine, inputs);
}

bool VSituation::WriteCsvText(const std::wstring& path, const std::wstring& text)
{
    // Written whole beside the file and put in its place: a full disk leaves an earlier table as it was.
    std::wstring reason;
    // The reason for a failure goes to the log only; the caller learns no more than false.
    if (ReplaceFileContents(platform::ToPath(path), WStringToString(text), &reason))
        return true;
    VLogStream(LogLevelError) << L"Не удалось записать файл: " << reason;
    return false;
}

// The whole text is built in memory before the file is touched. A row is the place, x, y and tag:
// x = 100.5, y = 2 and tag 7 end the row with 100.50, 2.00, 7. A line without points still
// replaces the file, with a single line break.
bool VSituation::WriteZeroLineCsv(const VZeroLine& line, const std::wstring& path) const
{
    std::wstring text;
    for (std::size_t i = 0; i < line.GetPointCount(); ++i)
    {
        // The sentinels are skipped inside the loop, not by narrower bounds, so i stays the right
        // index for GetTag too.
        const point_t point = line.GetPoint(i);
        // The end sentinels of the line; a line given as bare points has none, and keeps all its points.
        if (std::fabs(point.x) == DBL_MAX)
            continue;
        text += GetWayCoordText(point.x) +
                boost::str(boost::wformat(L", %.2f, %.2f, %d\n") % point.x % point.y % line.GetTag(i));
    }
    text += L"\n";
    return WriteCsvText(path, text);
}

bool VSituation::WriteLevelZeroLineCsv(const std::wstring& path) const
{
    return WriteZeroLineCsv(levelZeroLine, path);
}

bool VSituation::WritePlanZeroLineCsv(const std::wstring& path) const
{
    return WriteZeroLineCsv(planZeroLine, path);
}

// Only composes the path and does not touch the disk. Of outputBaseName just the file name part is
// used, so the folder comes from the argument alone; the suffix keeps the two tables of one ride
// apart.
std::wstring VSituation::GetZeroLineCsvPath(const std::wstring& folder, bool plan) const
{
    const std::wstring name = FileNamePart(outputBaseName) + (plan ? L"_plan.csv" : L"_level.csv");
    const std::filesystem::path path = platform::ToPath(folder) / WStringToString(name);
    return StringToWString(path.string());
}
