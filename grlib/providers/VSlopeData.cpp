/*
 * Turns the slope lists of a ride into graph points in four ways, on a shared base that stores the
 * chosen kind and loads its list. Slopes, heights and gradient changes are read from the list at
 * every call, so a new kind shows at once. The height differences are computed ahead into a map
 * from x to difference, which is rebuilt when the kind is set; a later edit of the lists does not
 * reach it until then.
 */
#include "grlib/providers/VSlopeData.h"

#include <cmath>

#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VSlopeList.h"
#include "grlib/providers/ProviderExport.h"
#include "grlib/providers/ProviderTexts.h"

namespace
{
// The slope code of a list: 104 to 108; anything else reads the elements between the marks.
std::int32_t ListCode(std::int32_t type)
{
    // The test relies on the codes from Element to Fiction being contiguous: 106 stays 106, while
    // 103 and 109 both become 104.
    return type >= VSlopeCode::Element && type <= VSlopeCode::Fiction ? type : VSlopeCode::Element;
}

// A gradient within ±0.1 ‰ counts as level.
bool IsLevel(double gradient)
{
    return gradient > -0.1 && gradient < 0.1;
}
} // namespace

VSlopeParameterType::VSlopeParameterType(std::shared_ptr<VDataSet> dataSet, std::int32_t type)
    : dataSet(std::move(dataSet)), type(type)
{
    if (!this->dataSet)
        NULL_POINTER_ERROR;
    this->dataSet->Load(ListCode(type));
}

VSlopeParameterType::~VSlopeParameterType() = default;

void VSlopeParameterType::SetType(std::int32_t code)
{
    // The code is stored as given and mapped at each use, so GetType returns the caller's own code
    // even when the elements are read in its place.
    type = code;
    dataSet->Load(ListCode(code));
}

VSlopeList& VSlopeParameterType::Slopes() const
{
    return dataSet->GetSlopeList(ListCode(type));
}

const VSlope& VSlopeParameterType::Element(std::uint64_t index) const
{
    return Slopes().GetItem(index);
}

VSlopeData::VSlopeData(std::shared_ptr<VDataSet> dataSet, std::int32_t type)
    : VSlopeParameterType(std::move(dataSet), type)
{
}

std::uint64_t VSlopeData::GetCount() const
{
    return Slopes().GetCount();
}

double VSlopeData::GetX(std::uint64_t index) const
{
    return Element(index).startX;
}

double VSlopeData::GetY(std::uint64_t index) const
{
    return Element(index).startHeight;
}

double VSlopeData::GetSizeX(std::uint64_t index) const
{
    const VSlope& slope = Element(index);
    return slope.endX - slope.startX;
}

double VSlopeData::GetSizeY(std::uint64_t index) const
{
    const VSlope& slope = Element(index);
    return slope.endHeight - slope.startHeight;
}

std::uint64_t VSlopeData::GetFlags(std::uint64_t index) const
{
    const VSlope& slope = Element(index);
    // Curves are sorted out before any gradient is looked at. A start height of 500 over a centre
    // height of 480 gives 3; equal heights give 4.
    if (slope.IsCurve())
        return slope.startHeight > slope.centreHeight ? 3 : 4;
    const double gradient = slope.GetGradient();
    // The limits themselves are not level: 0.05 gives 0, 0.1 gives 1 and -0.1 gives 2.
    if (IsLevel(gradient))
        return 0;
    return gradient > 0 ? 1 : 2;
}

std::wstring VSlopeData::GetLabel(std::uint64_t index) const
{
    const VSlope& slope = Element(index);
    if (slope.IsCurve())
        return FormatNumber(L"R=%0.2f", slope.GetRadius() / 1000);
    const double gradient = slope.GetGradient();
    // The fixed text keeps a small negative gradient from showing a sign: -0.04 would be formatted
    // as "-0.0".
    return IsLevel(gradient) ? L"0.0" : FormatNumber(L"%0.1f", gradient);
}

void VSlopeData::SaveAsCSV(const std::wstring& file, const zel::interval<double>& range)
{
    SaveSlopesAsCsv(*this, dataSet->GetAprinfo(), file, range);
}

VHeightData::VHeightData(std::shared_ptr<VDataSet> dataSet, std::int32_t type)
    : VSlopeParameterType(std::move(dataSet), type)
{
}

std::uint64_t VHeightData::GetCount() const
{
    const std::uint64_t elements = Slopes().GetCount();
    // Consecutive elements share a break, so 3 elements give 4 heights; an empty list gives none
    // rather than one.
    return elements == 0 ? 0 : elements + 1;
}

double VHeightData::GetX(std::uint64_t index) const
{
    const std::uint64_t elements = Slopes().GetCount();
    // The extra last point takes the end of the last element: with 3 elements, index 3 reads the
    // end of element 2. The list must not be empty here, as elements - 1 would wrap around.
    return index < elements ? Element(index).startX : Element(elements - 1).endX;
}

double VHeightData::GetY(std::uint64_t index) const
{
    const std::uint64_t elements = Slopes().GetCount();
    return index < elements ? Element(index).startHeight : Element(elements - 1).endHeight;
}

std::wstring VHeightData::GetLabel(std::uint64_t index) const
{
    // Heights are in centimetres, so 12345 is labelled "123.45".
    return FormatNumber(L"%0.2f", GetY(index) / 100);
}

VSlopeAngleData::VSlopeAngleData(std::shared_ptr<VDataSet> dataSet, std::int32_t type)
    : VSlopeParameterType(std::move(dataSet), type)
{
}

std::uint64_t VSlopeAngleData::GetCount() const
{
    return Slopes().GetCount();
}

double VSlopeAngleData::GetX(std::uint64_t index) const
{
    return Element(index).endX;
}

std::wstring VSlopeAngleData::GetLabel(std::uint64_t index) const
{
    // Adding to the index instead of subtracting from the count keeps the test right for an empty
    // list, where count - 1 would wrap around.
    if (index + 1 >= Slopes().GetCount())
        return {};
    const VSlope& slope = Element(index);
    const VSlope& next = Element(index + 1);
    if (slope.IsCurve() || next.IsCurve())
        return {};
    // A fall of 2 ‰ followed by a rise of 3 ‰ gives 3 - (-2), labelled "5.0".
    return FormatNumber(L"%0.1f", next.GetGradient() - slope.GetGradient());
}

VSlopeDiffData::VSlopeDiffData(std::shared_ptr<VDataSet> dataSet, std::int32_t type)
    : VSlopeParameterType(std::move(dataSet), type)
{
    // The base loaded just the chosen kind, and the comparison needs the element profile as well.
    this->dataSet->Load(VSlopeCode::Element);
    Build();
}

void VSlopeDiffData::SetType(std::int32_t code)
{
    VSlopeParameterType::SetType(code);
    // Build reads the list of the stored kind, so the base has to store and load the new one
    // first.
    Build();
}

void VSlopeDiffData::Build()
{
    differences.clear();
    VSlopeList& elements = dataSet->GetSlopeList(VSlopeCode::Element);
    VSlopeList& kind = Slopes();
    // The first height put at an x stays: both passes meet at the breaks the two profiles share.
    const auto take = [this](VSlopeList& other, double x, double own, bool ownMinusOther)
    {
        // A break where the other profile has no element is left out, as there is no height to
        // compare with.
        if (other.FindElement(x) < 0)
            return;
        const double height = other.GetHeight(x);
        // The flag keeps the sign the same in both passes. With the elements at 1250 and the kind
        // at 1200, the pass over the kind computes 1250 - 1200 from the other height, the pass
        // over the elements from its own, and both give 50.
        differences.try_emplace(x, ownMinusOther ? own - height : height - own);
    };
    for (const VSlope& slope : kind.GetRecords())
    {
        take(elements, slope.startX, slope.startHeight, false);
        take(elements, slope.endX, slope.endHeight, false);
    }
    for (const VSlope& slope : elements.GetRecords())
    {
        take(kind, slope.startX, slope.startHeight, true);
        take(kind, slope.endX, slope.endHeight, true);
    }
}

std::map<double, double>::const_iterator VSlopeDiffData::At(std::uint64_t index) const
{
    if (index >= differences.size())
        OUT_OF_BOUNDS_ERROR;
    // Map iterators move one step at a time, so reaching a point costs time in proportion to its
    // index; the points come in ascending x.
    return std::next(differences.begin(), static_cast<std::ptrdiff_t>(index));
}

double VSlopeDiffData::GetX(std::uint64_t index) const
{
    return At(index)->first;
}

double VSlopeDiffData::GetY(std::uint64_t index) const
{
    return At(index)->second;
}

std::wstring VSlopeDiffData::GetLabel(std::uint64_t index) const
{
    return FormatNumber(L"%0.0f", GetY(index));
}
