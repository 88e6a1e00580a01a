#include "grlib/providers/VMainWayObjectData.h"

#include "calclib/dataset/VDataSet.h"
#include "grlib/providers/NamedQueries.h"
#include "grlib/providers/ObjectExport.h"

VMainWayObjectData::VMainWayObjectData(boost::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> transaction, std::shared_ptr<VDataSet> dataSet)
    : VRideRowsData(std::move(database), std::move(transaction), std::move(dataSet), true),
      query(FillRidePlaceholders(GetNamedQuery(L"PROFILE_OBJECTS"), *this->dataSet))
{
    Load();
}

void VMainWayObjectData::Load()
{
    Query(query);
}

double VMainWayObjectData::GetY(std::uint64_t index) const
{
    return ProfileAt(GetX(index)).value_or(0);
}

std::vector<std::uint64_t> VMainWayObjectData::GetVisibleRange(double left, double, double right, double) const
{
    return FirstAndLast([&](std::uint64_t i) { return left <= GetX(i) && GetX(i) <= right; });
}

void VMainWayObjectData::SaveAsCSV(const std::wstring& file, const zel::interval<double>& range)
{
    SaveObjectsAsCsv(*this, dataSet->GetAprinfo(), file, range);
}
