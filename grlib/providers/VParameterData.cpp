/*
 * Draws one value per ride frame, either straight from a parameter of the data set or from an
 * expression evaluated into a private parameter. Both classes take the coordinates and the basic
 * visible range from their common base, and then trim the range to the part between the first and
 * the last non-zero value. The first class keeps a pointer into the data set and can change
 * corrupt marks there; the second owns its result. The export methods hand the provider itself to
 * shared writers, so files hold what the accessors return.
 */
#include "grlib/providers/VParameterData.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VFunctionParser.h"
#include "calclib/options/VCalcOptions.h"
#include "grlib/providers/ProviderExport.h"

namespace
{

// The range without the leading and trailing zeros of the parameter; empty when nothing of it is left.
std::vector<std::uint64_t> WithoutOuterZeros(std::vector<std::uint64_t> range, VParameter& parameter)
{
    if (range.empty())
        return range;
    const std::uint64_t first = parameter.GetFirstNonZeroIndex();
    const std::uint64_t last = parameter.GetLastNonZeroIndex();
    // A first index at or past the count means that there is no non-zero value, so nothing is left
    // to show.
    if (first >= parameter.GetCount())
        return {};
    // Intersects the window with the non-zero part. Window 10 to 50 with non-zero values from 20
    // to 40 gives 20 and 40; window 0 to 10 gives lo 20 and hi 10, which is empty. Zeros between
    // the two ends stay in the range, as only its ends are returned.
    const std::uint64_t lo = std::max(range.front(), first);
    const std::uint64_t hi = std::min(range.back(), last);
    if (lo > hi)
        return {};
    return {lo, hi};
}

double MinOfMeasured(VParameter& parameter)
{
    return parameter.loaded ? parameter.GetMinOfNonZeroRange() : 0;
}

double MaxOfMeasured(VParameter& parameter)
{
    return parameter.loaded ? parameter.GetMaxOfNonZeroRange() : 0;
}

} // namespace

VParameterData::VParameterData(std::shared_ptr<VDataSet> dataSet, std::int32_t code)
    : VRideFrameData(std::move(dataSet)), code(code)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    for (std::int32_t loaded : std::initializer_list<std::int32_t>{PRM_ABS_COORD, PRM_CORRUPT, code})
        this->dataSet->Load(loaded);
    // The address is taken once, after loading, and all accessors go through it; the shared data
    // set held by the base keeps it valid.
    parameter = &this->dataSet->GetParameter(code);
}

std::uint64_t VParameterData::GetCount() const
{
    return parameter->GetCount();
}

double VParameterData::GetY(std::uint64_t index) const
{
    return parameter->GetItem(index);
}

VYExtremeIndices VParameterData::FindYExtremes(std::uint64_t from, std::uint64_t to) const
{
    // The search reads the values without a check per item, so the upper bound is checked once
    // here. The bound to is exclusive, so it may equal the number of values.
    const std::span<const float> values = parameter->GetValues();
    if (to > values.size())
        throw std::out_of_range("VParameterData::FindYExtremes");
    const float* y = values.data();
    return FindExtremesOf([y](std::uint64_t i) { return y[i]; }, from, to);
}

std::uint64_t VParameterData::GetFlags(std::uint64_t index) const
{
    return parameter->IsCorrupt(index) ? 1 : 0;
}

std::uint64_t VParameterData::FindFlagsChange(std::uint64_t from, std::uint64_t to) const
{
    // Without a mask no point is corrupt, so the flags cannot change before to.
    const VCorruptMaskPtr& mask = parameter->GetMask();
    if (!mask || mask->empty())
        return to;
    // The next corrupt point ends a clear run. The result is limited to to, also when the next
    // corrupt point lies further on.
    if (!parameter->IsCorrupt(from))
        return std::min<std::uint64_t>(to, mask->find_next(from));
    // A corrupt run is walked point by point. With points 5 and 6 corrupt, a search from 5 to 10
    // returns 7, the first clear one.
    std::uint64_t i = from + 1;
    while (i < to && parameter->IsCorrupt(i))
        ++i;
    return i;
}

double VParameterData::GetMinY() const
{
    return MinOfMeasured(*parameter);
}

double VParameterData::GetMaxY() const
{
    return MaxOfMeasured(*parameter);
}

std::vector<std::uint64_t> VParameterData::GetVisibleRange(double left, double top, double right, double bottom) const
{
    std::vector<std::uint64_t> range = VRideFrameData::GetVisibleRange(left, top, right, bottom);
    // The range is trimmed only when the option is explicitly No; with any other setting the outer
    // zeros stay visible.
    if (range.empty() ||
        !VCalcOptions::CheckInitialized(VCalcOptions::Instance()).GetVar(L"SHOW_UNDEFINED_VALUES").IsNo())
        return range;
    return WithoutOuterZeros(std::move(range), *parameter);
}

void VParameterData::SetFlags(std::uint64_t index, std::uint64_t value)
{
    // The bit is set first, so an index that raises an error does not mark the ride as changed.
    parameter->SetCorrupt(index, value != 0);
    dataSet->MarkChanged(PRM_CORRUPT);
}

void VParameterData::SaveAsCSV(const std::wstring& file, const zel::interval<double>& range)
{
    SavePointsAsCsv(*this, file, range);
}

void VParameterData::SaveSpectre(const std::wstring& file, const zel::interval<double>& range)
{
    SavePointsSpectrum(*this, file, range);
}

void VParameterData::SaveStatistics(const std::wstring& file, const zel::interval<double>& range)
{
    SavePointsStatistics(*this, file, range);
}

VParameterFunctionData::VParameterFunctionData(std::shared_ptr<VDataSet> dataSet, const std::wstring& expression)
    : VRideFrameData(std::move(dataSet))
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    // The result gets one zero for each coordinate before the expression is evaluated, so that its
    // points line up with the frames of the ride.
    result.Create(this->dataSet->GetAbsCoord().GetCount(), 0, 0.0f);
    // The parser works on the ride's data set, but the values go into the provider's own result.
    VFunctionParser parser(*this->dataSet);
    parser.Calculate(expression, result);
}

std::uint64_t VParameterFunctionData::GetCount() const
{
    return result.GetCount();
}

double VParameterFunctionData::GetY(std::uint64_t index) const
{
    return result.GetItem(index);
}

std::uint64_t VParameterFunctionData::GetFlags(std::uint64_t index) const
{
    return result.IsCorrupt(index) ? 1 : 0;
}

double VParameterFunctionData::GetMinY() const
{
    return MinOfMeasured(result);
}

double VParameterFunctionData::GetMaxY() const
{
    return MaxOfMeasured(result);
}

std::vector<std::uint64_t> VParameterFunctionData::GetVisibleRange(double left, double top, double right,
                                                                   double bottom) const
{
    // Unlike the plain parameter, no option is asked here. The helper passes an empty base range
    // through unchanged.
    return WithoutOuterZeros(VRideFrameData::GetVisibleRange(left, top, right, bottom), result);
}

void VParameterFunctionData::SaveAsCSV(const std::wstring& file, const zel::interval<double>& range)
{
    SavePointsAsCsv(*this, file, range);
}

void VParameterFunctionData::SaveStatistics(const std::wstring& file, const zel::interval<double>& range)
{
    SavePointsStatistics(*this, file, range);
}
