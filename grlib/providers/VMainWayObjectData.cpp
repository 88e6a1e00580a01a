/*
 * Runs a named statement for one ride and shows its rows as points on the ride's profile. The
 * constructor fills the statement once; Load can then run the same text again.
 */
#include "grlib/providers/VMainWayObjectData.h"

#include "baselib/strlib/Strings.h"
#include "calclib/dataset/VDataSet.h"
#include "grlib/providers/NamedQueries.h"
#include "grlib/providers/ObjectExport.h"

VMainWayObjectData::VMainWayObjectData(boost::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> transaction, std::shared_ptr<VDataSet> dataSet)
    : VRideRowsData(std::move(database), std::move(transaction), std::move(dataSet), true),
      query(GetNamedQuery(L"PROFILE_OBJECTS"))
{
    // The placeholders must be filled before Load sends the text. The parameter dataSet was moved
    // into the base, hence the member.
    query.text = FillRidePlaceholders(query.text, *this->dataSet);
    // Inside the constructor this call reaches this class's Load, even for a derived object.
    Load();
}

void VMainWayObjectData::Load()
{
    Query(WStringToString(query.text), query.params);
}

double VMainWayObjectData::GetY(std::uint64_t index) const
{
    return ProfileAt(GetX(index)).value_or(0);
}

std::vector<std::uint64_t> VMainWayObjectData::GetVisibleRange(double left, double, double right, double) const
{
    // Objects exactly on either edge of the window count as visible.
    return FirstAndLast([&](std::uint64_t i) { return left <= GetX(i) && GetX(i) <= right; });
}

void VMainWayObjectData::SaveAsCSV(const std::wstring& file, const zel::interval<double>& range)
{
    SaveObjectsAsCsv(*this, dataSet->GetAprinfo(), file, range);
}
