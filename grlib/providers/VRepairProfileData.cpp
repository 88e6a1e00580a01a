/*
 * Builds the slope elements of a repair project once, in the constructor, and shows them either as
 * heights at the element ends or as elements with gradients. The project id is parsed first, then
 * the marks are read from the database into a local list, and the slopes built from them are all
 * that remains. The point classes add no state of their own and only read those slopes.
 */
#include "grlib/providers/VRepairProfileData.h"

#include <stdexcept>

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/profile/VProfileMarkList.h"
#include "grlib/providers/ProviderTexts.h"

namespace
{
// The whole text must be used up: in "12a" the conversion stops after 2 of 3 characters and the
// text is refused, while leading spaces and a sign are accepted. An empty text or a number too
// large makes stoll throw a kind of logic_error, which is swallowed so that every bad text ends in
// the same error below.
std::int64_t ProjectIdOf(const std::wstring& text)
{
    try
    {
        std::size_t used = 0;
        const long long id = std::stoll(text, &used);
        if (used == text.size())
            return id;
    }
    catch (const std::logic_error&)
    {
    }
    throw std::runtime_error(WStringToString(L"Некорректный номер проекта ремонта: " + text));
}

bool IsLevel(double gradient)
{
    // The limits themselves are not level: 0.05 is, 0.1 is not. Flags and labels share this test,
    // so a point labelled "0.0" for its gradient also has flag 0.
    return gradient > -0.1 && gradient < 0.1;
}
} // namespace

VRepairProfileData::VRepairProfileData(VIBDatabase& database, VIBTransaction& transaction,
                                       const std::wstring& projectId)
{
    VProfileMarkList marks;
    marks.LoadRepairDesign(database, transaction, ProjectIdOf(projectId));
    slopes.BuildForRepair(marks);
}

VRepairProfileData::VRepairProfileData(VIBDatabase& database, VIBTransaction& transaction,
                                       const std::shared_ptr<VDataSet>& dataSet, const std::wstring& projectId)
{
    if (!dataSet)
        NULL_POINTER_ERROR;
    // Parsed before the check of the parameters, so a bad id throws even when the ride has nothing
    // loaded.
    const std::int64_t id = ProjectIdOf(projectId);
    if (!dataSet->IsLoaded(PRM_PROFILE) || !dataSet->IsLoaded(PRM_ABS_COORD))
    {
        // This case does not throw: the object is built with no elements, and the reason can be
        // read through GetSlopes.
        slopes.message = L"Необходимый параметр не загружен";
        return;
    }
    const VParameter& profile = dataSet->GetParameter(PRM_PROFILE);
    VProfileMarkList marks;
    marks.LoadRepairMeasured(database, transaction, id, dataSet->GetAbsCoord(), profile);
    slopes.Build(profile, marks, dataSet->GetAbsCoord(), dataSet->GetAprinfo(), VSlopeCode::Element);
}

VRepairHeightData::VRepairHeightData(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& projectId)
    : VRepairProfileData(database, transaction, projectId)
{
}

VRepairHeightData::VRepairHeightData(VIBDatabase& database, VIBTransaction& transaction,
                                     const std::shared_ptr<VDataSet>& dataSet, const std::wstring& projectId)
    : VRepairProfileData(database, transaction, dataSet, projectId)
{
}

std::uint64_t VRepairHeightData::GetCount() const
{
    // Three elements have four ends. No elements must give no points rather than one, because the
    // last point is read from element n - 1.
    return slopes.GetCount() == 0 ? 0 : slopes.GetCount() + 1;
}

double VRepairHeightData::GetX(std::uint64_t index) const
{
    const std::uint64_t n = slopes.GetCount();
    // With three elements, indexes 0 to 2 give the starts and 3 the end of element 2. At least one
    // element is required, since n - 1 wraps around for n of 0.
    return index < n ? Element(index).startX : Element(n - 1).endX;
}

double VRepairHeightData::GetY(std::uint64_t index) const
{
    const std::uint64_t n = slopes.GetCount();
    return index < n ? Element(index).startHeight : Element(n - 1).endHeight;
}

std::wstring VRepairHeightData::GetLabel(std::uint64_t index) const
{
    // Heights are in centimetres: 250 is labelled "2.50".
    return FormatNumber(L"%0.2f", GetY(index) / 100);
}

VRepairSlopeData::VRepairSlopeData(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& projectId)
    : VRepairProfileData(database, transaction, projectId)
{
}

VRepairSlopeData::VRepairSlopeData(VIBDatabase& database, VIBTransaction& transaction,
                                   const std::shared_ptr<VDataSet>& dataSet, const std::wstring& projectId)
    : VRepairProfileData(database, transaction, dataSet, projectId)
{
}

double VRepairSlopeData::GetX(std::uint64_t index) const
{
    return Element(index).startX;
}

double VRepairSlopeData::GetY(std::uint64_t index) const
{
    return Element(index).startHeight;
}

double VRepairSlopeData::GetSizeX(std::uint64_t index) const
{
    return Element(index).endX - Element(index).startX;
}

double VRepairSlopeData::GetSizeY(std::uint64_t index) const
{
    // Signed: an element falling from 300 to 250 has a size of -50.
    return Element(index).endHeight - Element(index).startHeight;
}

std::uint64_t VRepairSlopeData::GetFlags(std::uint64_t index) const
{
    if (index >= slopes.GetCount())
        return 0;
    const double gradient = Element(index).GetGradient();
    if (IsLevel(gradient))
        return 0;
    // Level gradients are gone by here, so the sign decides: 5.2 gives 1, -3.0 gives 2.
    return gradient > 0 ? 1 : 2;
}

std::wstring VRepairSlopeData::GetLabel(std::uint64_t index) const
{
    if (index >= slopes.GetCount())
        return L"0.0";
    const double gradient = Element(index).GetGradient();
    // Without the level test a gradient of -0.04 would round to "-0.0".
    return IsLevel(gradient) ? L"0.0" : FormatNumber(L"%0.1f", gradient);
}
