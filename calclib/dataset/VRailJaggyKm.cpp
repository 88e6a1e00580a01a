/*
 * Condenses the amplitudes of six signals, three wave ranges on two rails, into statistics per
 * kilometre and derives grinding figures from them. Values come either from the frames of a ride,
 * through BuildRailJaggyKm, or from a CSV file, through WriteWaveTableHtml. Both feed the same
 * accumulators, which drop values outside the norm band and are turned into results once at the
 * end. The getters then look results up by side and base, and the pass count and rail state index
 * are built on those getters.
 */
#include "calclib/dataset/VRailJaggyKm.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <sstream>
#include <vector>

#include <boost/lexical_cast.hpp>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "baselib/strlib/VTextFileWriter.h"
#include "baselib/strlib/WholeFiles.h"
#include "baselib/tagtree/HtmlPage.h"

#include "baselib/numeric/RunningStatistics.h"
#include "baselib/settings/DeveloperSettings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VImpulseOverstep.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VParameter.h"

namespace
{
// The order is tied to the signal index k: k / 2 picks the base and k % 2 the side, so k = 3 is
// the middle base on the right rail.
constexpr std::array<std::int32_t, 3> Bases{IMPULSE_BASE_02, IMPULSE_BASE_07, IMPULSE_BASE_15};

// The six accumulators of a kilometre in the order of the results.
struct VRailJaggyStatistics
{
    std::array<VMeanVariance, 6> values{};
    std::array<double, 6> maxima{};

    // Starting from the lowest double lets the first accepted value become the maximum even if it
    // is negative.
    VRailJaggyStatistics() { maxima.fill(std::numeric_limits<double>::lowest()); }

    void Add(std::size_t k, double value, VSpeed speed)
    {
        // A rejected value touches neither the mean nor the maximum, and it lowers the share
        // because the divisor still counts it.
        if (!FindImpulseNorm(Bases[k / 2], speed).contains(value))
            return;
        values[k].Add(value);
        maxima[k] = std::max(maxima[k], value);
    }

    // The results with the shares of count examined values.
    void AddResultsTo(VRailJaggyKm& km, std::uint64_t count) const
    {
        for (std::size_t k = 0; k < values.size(); ++k)
        {
            VRailJaggyResult result;
            result.base = Bases[k / 2];
            result.side = k % 2 == 0 ? -1 : 1;
            // Without an accepted value the result keeps its zeros; this also hides the starting
            // maximum and avoids dividing by a zero count.
            if (values[k].count > 0)
            {
                result.max = maxima[k];
                result.mean = values[k].mean;
                result.sko = std::sqrt(values[k].variance);
                result.share = static_cast<double>(values[k].count) / static_cast<double>(count);
            }
            km.AddResult(result);
        }
    }
};

std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream stream(line);
    // An empty field between separators is kept, but one after a final separator is not: "a;;b"
    // gives three fields, "a;b;" gives two.
    for (std::string field; std::getline(stream, field, ';');)
        fields.push_back(field);
    return fields;
}

const VRailJaggyResult* FindResult(const VRailJaggyKm& km, std::int32_t side, std::int32_t base)
{
    const auto found = std::find_if(km.results.begin(), km.results.end(),
                                    [&](const VRailJaggyResult& r) { return r.side == side && r.base == base; });
    return found == km.results.end() ? nullptr : &*found;
}
} // namespace

double VRailJaggyKm::GetMax(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->max : 0;
}

double VRailJaggyKm::GetMean(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->mean : 0;
}

double VRailJaggyKm::GetSko(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->sko : 0;
}

double VRailJaggyKm::GetShare(std::int32_t side, std::int32_t base) const
{
    const VRailJaggyResult* result = FindResult(*this, side, base);
    return result ? result->share : 0;
}

double VRailJaggyKm::GetRailStateIndex(std::int32_t side) const
{
    const bool vazuzizir = RAIL_STATE_INDICATOR_VAZUZIZIR::Instance().GetValue();
    const double w2 = 2;
    const double w7 = vazuzizir ? 0.5 : 0.3;
    const double w15 = vazuzizir ? 0.3 : 0.5;
    const double sum = w2 + w7 + w15;
    const double mean = (w7 * GetMean(side, 7) + w2 * GetMean(side, 2) + w15 * GetMean(side, 15)) / sum;
    const double share = (w7 * GetShare(side, 7) + w2 * GetShare(side, 2) + w15 * GetShare(side, 15)) / sum;
    return mean * share;
}

double JointDetectionRange()
{
    return JOINT_DETECTION_RANGE::Instance().GetValue();
}

double WaveTableMax(const VRailJaggyKm& km, std::int32_t base)
{
    return std::max(km.GetMax(1, base), km.GetMax(-1, base));
}

std::int64_t GetGrindingPassCount(const VRailJaggyKm& km, std::int32_t base)
{
    const double cut =
        VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"CUT_PER_RUN").GetValue<double>();
    // A machine that removes nothing gives no number of passes.
    if (!(cut > 0))
        return 0;
    // Means 0.05 and 0.04 with SKO 0.02 and 0.04 give 0.09 and 0.12, so 0.12 counts; with a cut of
    // 0.1 that is round(2.2) = 2 passes.
    const double worst =
        std::max(km.GetMean(1, base) + 2 * km.GetSko(1, base), km.GetMean(-1, base) + 2 * km.GetSko(-1, base));
    return static_cast<std::int64_t>(std::round((worst + 0.1) / cut));
}

VRailJaggyKm BuildRailJaggyKm(const std::wstring& name, double start, double end, const VAbsCoordData& coords,
                              const VRailJaggySignals& signals, const VAprinfo& aprinfo,
                              const std::function<bool(std::uint64_t, double)>& excluded)
{
    const std::uint64_t e = coords.FindIndex(start, VClamp::On);
    const std::uint64_t f = coords.FindIndex(end, VClamp::On);
    // The kilometre records the coordinates of the frames found, which can differ from the
    // requested start and end.
    VRailJaggyKm km(name, coords.GetItem(e), coords.GetItem(f));
    // Both end frames count, and so do the excluded ones: with 1000 frames, 200 of them excluded
    // and 250 accepted, the share is 0.25. The count is unsigned, so f must not precede e.
    const std::uint64_t n = f - e + 1;
    VRailJaggyStatistics statistics;
    for (std::uint64_t i = e; i <= f; ++i)
    {
        const double u = coords.GetItem(i);
        if (excluded(i, u))
            continue;
        // The norm band depends on the speed, which can change within the kilometre, so it is
        // looked up for every frame that is kept.
        const VSpeed speed = aprinfo.GetSpeeds(u).GetMaxSpeed();
        for (std::size_t k = 0; k < signals.size(); ++k)
            statistics.Add(k, signals[k]->GetItem(i), speed);
    }
    statistics.AddResultsTo(km, n);
    return km;
}

bool WriteWaveTableHtml(const std::wstring& csvPath, const std::wstring& pagePath)
{
    VRailJaggyKm km(L"", 0, 1000);
    VRailJaggyStatistics statistics;
    std::uint64_t lines = 0;
    VFileLines csv(platform::ToPath(csvPath));
    // The bands of the table rows for 61 to 100 km/h; the columns after the frame and its position are short,
    // medium and long waves, left before right, as the results are.
    const VSpeed speed(100);
    for (std::string line; csv.Next(line);)
    {
        // With Windows line ends the carriage return would stay in the last field and make its
        // conversion to a number throw.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::vector<std::string> fields = SplitFields(line);
        // Skipped before the line is counted, so short lines do not lower the shares.
        if (fields.size() < 9)
            continue;
        ++lines;
        // The frame number must be an integer; it is not used further.
        static_cast<void>(boost::lexical_cast<std::int64_t>(fields[0]));
        std::array<double, 9> values{};
        // Fields 1 and 2 are converted although the statistics start at field 3, so a malformed
        // position also throws.
        for (std::size_t k = 1; k < 9; ++k)
            values[k] = boost::lexical_cast<double>(fields[k]);
        for (std::size_t k = 0; k < 6; ++k)
            statistics.Add(k, values[3 + k], speed);
    }
    // A file not read to its end gives no page: its first part's statistics would pass for the whole file's.
    if (!csv.IsOpen() || !csv.ReadToEnd())
        throw VSIMPLE_EXCEPTION(L"Не удалось прочитать файл", csvPath);
    // Each counted line offers one value to every accumulator, so the line count is the divisor
    // for all six.
    statistics.AddResultsTo(km, lines);

    VTextFileWriter page(VWriterLocale::Classic);
    page << HtmlPageHeader(L"", L"", VHtmlCharset::Utf8);
    page << L"<table><thead>";
    page << L"<tr><th rowspan=3>Км</th><th colspan=6>Длинные волны</th><th colspan=6>Средние волны</th>"
            L"<th colspan=6>Короткие волны</th><th colspan=2, rowspan=2>Индекс</th></tr>";
    page << L"<tr>";
    // Every wave range takes six columns, so a row has 1 + 3 * 6 + 2 = 21 cells; the cells written
    // below must keep this order.
    for (int i = 0; i < 3; ++i)
        page << L"<th colspan=2>Правая нить</th><th colspan=2>Левая нить</th><th rowspan=2>Max</th>"
                L"<th rowspan=2>К-во</th>";
    page << L"</tr><tr>";
    for (int i = 0; i < 6; ++i)
        page << L"<th>Сред.</th><th>СКО</th>";
    page << L"<th>Правая нить</th><th>Левая нить</th></tr>";
    page << L"</thead><tbody><tr>";
    // Affects the floating-point cells; the pass counts are integers and print without decimals.
    page << std::fixed << std::setprecision(2);
    const auto cell = [&page](const auto& value) { page << L"<td>" << value << L"</td>"; };
    cell(HtmlEscape(km.name));
    // Long waves come first and the right rail precedes the left, as in the table head and
    // opposite to the order of the results.
    for (std::int32_t base : {IMPULSE_BASE_15, IMPULSE_BASE_07, IMPULSE_BASE_02})
    {
        cell(km.GetMean(1, base));
        cell(km.GetSko(1, base));
        cell(km.GetMean(-1, base));
        cell(km.GetSko(-1, base));
        cell(WaveTableMax(km, base));
        cell(GetGrindingPassCount(km, base));
    }
    cell(km.GetRailStateIndex(1));
    cell(km.GetRailStateIndex(-1));
    page << L"</tr></tbody></table>" << HtmlPageFooter();
    return page.SaveToFile(pagePath);
}
