/*
 * Produces a single line of text with a correlation coefficient. For two rides the line is cached
 * together with the coordinate bounds it was computed from, and GetLine compares these with the
 * current bounds before reusing it. For two parameters of one ride it is computed in the
 * constructor and stays fixed. In both cases the constructor loads the series before they are
 * read.
 */
#include "grlib/providers/VCorrelationInfo.h"

#include <boost/format.hpp>

#include <locale>
#include <stdexcept>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/signal/ParameterCorrelation.h"
#include "calclib/signal/VWindowStatistics.h"

namespace
{
// Both parameter correlations pair the frames 2 * 250 from each end of the ride.
constexpr std::uint64_t kCorrelationWindow = 250;

// Both providers report one line, so 0 is the only valid index.
void RequireFirstLine(std::size_t index)
{
    if (index != 0)
        throw std::out_of_range("correlation text has one line");
}
} // namespace

std::wstring CorrelationText(double value)
{
    // The classic locale fixes the decimal separator as a point: 0.87654 gives 0.8765.
    return boost::str(boost::wformat(L"Корреляция: %0.4f", std::locale::classic()) % value);
}

VCorrelationInfo::VCorrelationInfo(std::shared_ptr<VDataSet> first, std::shared_ptr<VDataSet> second, std::int32_t code)
    : first(std::move(first)), second(std::move(second)), code(code)
{
    // The parameters hide the members of the same name and have been moved from, hence this-> here
    // and in the loop.
    if (!this->first || !this->second)
        NULL_POINTER_ERROR;
    for (VDataSet* ride : {this->first.get(), this->second.get()})
    {
        ride->Load(PRM_ABS_COORD);
        ride->Load(code);
    }
}

std::array<double, 4> VCorrelationInfo::CoordinateBounds() const
{
    std::array<double, 4> bounds{};
    const VAbsCoordData& a = first->GetAbsCoord();
    const VAbsCoordData& b = second->GetAbsCoord();
    // GetItem(0) and GetLast() are asked only of a ride with points; otherwise its pair keeps the
    // zeros set above.
    if (a.GetCount() > 0)
        bounds[0] = a.GetItem(0), bounds[1] = a.GetLast();
    if (b.GetCount() > 0)
        bounds[2] = b.GetItem(0), bounds[3] = b.GetLast();
    return bounds;
}

const std::wstring& VCorrelationInfo::GetLine(std::size_t index)
{
    RequireFirstLine(index);
    const std::array<double, 4> bounds = CoordinateBounds();
    // An optional without a value differs from any array, so the first call always computes.
    if (computedFor != bounds)
    {
        const double value = CorrelationByCoordinate(first->GetParameter(code), first->GetAbsCoord(),
                                                     second->GetParameter(code), second->GetAbsCoord());
        // Stored after the correlation has returned: if that throws, the old bounds remain and the
        // next call tries again.
        computedFor = bounds;
        text = CorrelationText(value);
    }
    // The reference is to the member, so a later recomputation changes the text the caller sees
    // through it.
    return text;
}

VParameterCorrelationInfo::VParameterCorrelationInfo(std::shared_ptr<VDataSet> dataSet, std::int32_t firstCode,
                                                     std::int32_t secondCode)
    : dataSet(std::move(dataSet)), firstCode(firstCode), secondCode(secondCode)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(PRM_ABS_COORD);
    this->dataSet->Load(firstCode);
    this->dataSet->Load(secondCode);
    // Needs both series loaded above; later changes of the ride do not alter the text.
    text = CorrelationText(ParameterCorrelation(this->dataSet->GetParameter(firstCode),
                                                this->dataSet->GetParameter(secondCode), kCorrelationWindow,
                                                kCorrelationWindow));
}

const std::wstring& VParameterCorrelationInfo::GetLine(std::size_t index)
{
    RequireFirstLine(index);
    return text;
}
