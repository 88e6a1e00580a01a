/*
 * Builds a ride's coordinate correction step by step while its markers are bound. BindMarker
 * corrects the measured coordinate with the lines found so far, looks up the reference, and puts
 * the deviation into the regression window, from which AddLine fits the next line. Each new line
 * thus influences how later markers are matched, so the order of binding matters. Reset comes
 * before a run and Finish after its last marker; GetCorrection uses just the newest line and the
 * fading jump.
 */
#include "calclib/joints/VWayMarkerCorrection.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/options/VDetectOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
// The distance over which a jump between two correction lines fades out, metres.
constexpr double JumpFadeLength = 1000.0;
// Points the window needs before the last line of a ride is fitted.
constexpr std::size_t FinishMinPoints = 8;

bool OptionIsYes(const wchar_t* key)
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance()).GetVar(key).IsYes();
}

std::wstring FormatCorrection(const wchar_t* format, const std::wstring& a, const std::wstring& b, double x, double y)
{
    // Room for both texts plus 128 characters for the format's own words and the numbers. If that
    // is not enough, swprintf returns a negative value and the text becomes empty.
    std::wstring text(a.size() + b.size() + 128, L'\0');
    const int length = std::swprintf(text.data(), text.size(), format, a.c_str(), b.c_str(), x, y);
    text.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    return text;
}
} // namespace

VWayMarkerCorrection& VWayMarkerCorrection::Instance()
{
    static VWayMarkerCorrection instance;
    return instance;
}

std::recursive_mutex& VWayMarkerCorrection::Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

void VWayMarkerCorrection::Reset(const VAprinfo& aprinfo, std::uint64_t minimum, std::uint64_t maximum)
{
    minPoints = minimum;
    maxPoints = maximum;
    // Must come before the lists are attached, since it empties the references too.
    Clear();
    references.push_back(&aprinfo.markers_passport);
    references.push_back(&aprinfo.markers);
}

void VWayMarkerCorrection::Clear()
{
    references.clear();
    used.clear();
    window = VRegressionWindow();
    bindings.clear();
    bindingCodes.clear();
    bindingSources.clear();
    lines.clear();
    labels.clear();
    jump = 0;
    jumpPosition = 0;
}

const VWayMarker* VWayMarkerCorrection::FindReference(const VWayMarker& corrected) const
{
    // The passport list was attached first, so its marker wins when both lists hold a match.
    for (const VWayMarkerList* list : references)
    {
        const auto& markers = list->GetMarkers();
        const auto found = std::find_if(markers.begin(), markers.end(),
                                        [&](const VWayMarker& m) { return m.IsSame(corrected); });
        if (found != markers.end())
            return &*found;
    }
    return nullptr;
}

void VWayMarkerCorrection::BindMarker(const VWayMarker& marker)
{
    VWayMarker corrected = marker;
    // Before the first line exists the correction is 0 and the measured coordinate is matched as
    // it stands.
    corrected.abscoord = marker.abscoord - GetCorrection(marker.abscoord);
    const VWayMarker* reference = FindReference(corrected);
    if (reference == nullptr)
    {
        VLogStream(LogLevelDebug) << L"Маркер: [" << marker.GetDescription() << L"]. Не найдено соответствие в базе.";
        return;
    }
    // The set orders markers by coordinate alone, so two references at the same coordinate count
    // as one, whatever their types.
    if (used.contains(*reference))
    {
        VLogStream(LogLevelDebug) << L"Привязка: [" << marker.GetDescription() << L"] к ["
                                  << reference->GetDescription() << L"]. Маркер уже использован";
        return;
    }
    // Positive when the ride reads too far: measured at 5012 m against a reference at 5000 m gives
    // 12, which Correct later subtracts.
    const double deviation = marker.abscoord - reference->abscoord;
    window.Add({marker.abscoord, deviation});
    // The upper limit acts only with this option on; otherwise the window keeps growing.
    if (OptionIsYes(L"NO_ALL_MARKERS") && window.Count() > maxPoints)
        window.Remove();
    // The three binding lists are filled together, so one index addresses the same binding in
    // each.
    bindings.push_back({marker.abscoord, deviation});
    bindingCodes.push_back(Cp1251ToWString(reference->GetTypeCode()));
    bindingSources.push_back(reference->source);

    AddLine(marker, deviation);
    used.insert(*reference);

    // Uses the coordinate corrected before AddLine ran, so it shows how far the earlier lines
    // missed this marker.
    const double residual = corrected.abscoord - reference->abscoord;
    if (marker.type == 1 || marker.type == 8)
        labels.emplace_back(marker.abscoord, L"Привязка " + marker.GetLabelName() + L": " +
                                                 std::to_wstring(std::lround(residual)) + L" м");
    VLogStream(LogLevelDebug) << FormatCorrection(L"Привязка: [%ls] к [%ls]. Поправка: %0.2f м [%0.2f]",
                                                  marker.GetDescription(), reference->GetDescription(), deviation,
                                                  residual);
}

void VWayMarkerCorrection::AddLine(const VWayMarker& marker, double deviation)
{
    // With the option on, a first marker of type 1 or 5 gives a constant correction at once,
    // instead of waiting for minPoints bindings.
    if (lines.empty() && OptionIsYes(L"NO_CORRECTION_DELAY") && (marker.type == 1 || marker.type == 5))
    {
        lines.push_back(MakeLine(0, 1, -deviation));
        jump = 0;
        jumpPosition = 0;
        return;
    }
    if (window.Count() < minPoints)
        return;
    const VLineEquation line = LinearRegressionLine(window);
    if (!lines.empty())
    {
        // Computed while the old line and the old jump are still in force. If the old correction
        // here is 10 and the new line gives 14, the jump is 4.
        jump = LineYAtX(line, marker.abscoord) - GetCorrection(marker.abscoord);
        jumpPosition = marker.abscoord;
    }
    lines.push_back(line);
}

void VWayMarkerCorrection::Finish()
{
    if (window.Count() <= FinishMinPoints)
        return;
    lines.push_back(LinearRegressionLine(window));
    // The closing line applies in full, without blending into the one before it.
    jump = 0;
    jumpPosition = 0;
}

double VWayMarkerCorrection::GetCorrection(double x) const
{
    if (lines.empty())
        return 0;
    // At the jump position the whole jump is taken off, so 14 - 4 continues the old value 10; 1000
    // m away about 37% of it remains, giving roughly 12.5. The fade works the same in both
    // directions.
    return LineYAtX(lines.back(), x) - jump * std::exp(-std::fabs(jumpPosition - x) / JumpFadeLength);
}

double VWayMarkerCorrection::GetMeanDeviation() const
{
    if (lines.empty())
        return 0;
    double sum = 0;
    for (const VLineEquation& line : lines)
        sum += LineSlope(line);
    // Slopes of 0, 0.002 and 0.004 give 2. A constant first line counts with slope 0.
    return sum / static_cast<double>(lines.size()) * 1000;
}

zel::interval<double> VWayMarkerCorrection::GetDeviationRange() const
{
    // Without bindings minmax_element would return end iterators, which must not be dereferenced.
    if (bindings.empty())
        return zel::interval<double>(0, 0, true, true);
    const auto [least, greatest] = std::minmax_element(bindings.begin(), bindings.end(),
                                                       [](const VPlanePoint& a, const VPlanePoint& b) { return a.y < b.y; });
    return zel::interval<double>(least->y, greatest->y, true, true);
}
