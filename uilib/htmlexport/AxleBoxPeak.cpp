/*
 * Finds axle-box peaks in one pass over the ride and formats their values. FindAxleBoxPeaks
 * compares each point only with the last peak, so points must come in ride order, and MeanPeakStep
 * expects that order too.
 */
#include "uilib/htmlexport/AxleBoxPeak.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "baselib/tagtree/HtmlPage.h"

std::wstring AxleBoxPeak::GetSideText(std::int32_t side) const
{
    if (side != -1 && side != 1)
        return L"0.00";
    const double value = side == -1 ? left : right;
    // Compares the unrounded value: 5.996 is shown as 6.00 but not in bold.
    const bool strong = value >= threshold;
    std::wostringstream number;
    // Keeps a decimal point whatever the global locale.
    number.imbue(std::locale::classic());
    number.setf(std::ios::fixed, std::ios::floatfield);
    number.precision(2);
    number << value;
    return HtmlStrongOpen(strong) + number.str() + HtmlStrongClose(strong);
}

std::vector<AxleBoxPeak> FindAxleBoxPeaks(std::uint64_t count,
                                          const std::function<AxleBoxPoint(std::uint64_t)>& pointAt)
{
    std::vector<AxleBoxPeak> peaks;
    for (std::uint64_t i = 0; i < count; ++i)
    {
        const AxleBoxPoint point = pointAt(i);
        const double left = point.left / AxleBoxPeak::Gravity;
        const double right = point.right / AxleBoxPeak::Gravity;
        // One side at exactly the threshold is enough to keep the point.
        if (left < AxleBoxPeak::Threshold && right < AxleBoxPeak::Threshold)
            continue;
        if (peaks.empty() || point.coordinate - peaks.back().coordinate > AxleBoxPeak::Gap)
        {
            AxleBoxPeak peak;
            peak.coordinate = point.coordinate;
            peak.left = left;
            peak.right = right;
            peak.speed = point.speed;
            peaks.push_back(peak);
            continue;
        }
        AxleBoxPeak& last = peaks.back();
        // The moving mean shifts the gap: points at 100, 101 and 102 give 100.5, then 101.25, so
        // one at 103 starts a new peak.
        last.coordinate = (last.coordinate + point.coordinate) / 2;
        last.left = std::max(last.left, left);
        last.right = std::max(last.right, right);
    }
    return peaks;
}

double MeanPeakStep(const std::vector<AxleBoxPeak>& peaks)
{
    if (peaks.size() < 2)
        return 0;
    double sum = 0;
    for (std::size_t i = 1; i < peaks.size(); ++i)
        sum += peaks[i].coordinate - peaks[i - 1].coordinate;
    return sum / static_cast<double>(peaks.size() - 1);
}
