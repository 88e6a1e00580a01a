#include "uilib/lists/VMenuAction.h"

#include "calclib/dbwriter/RideDeletion.h"

std::wstring VMenuActionUpdateTrails::GetName() const
{
    return L"Обновить поездки в базе";
}

bool VMenuActionUpdateTrails::IsApplicable(size_t selectedCount) const
{
    return selectedCount != 0;
}

// The owner re-reads the rides when it handles the update that follows.
void VMenuActionUpdateTrails::Execute(boost::shared_ptr<VIBDatabase>, const std::vector<VFileName>&) {}

std::set<int> VMenuActionUpdateTrails::GetListsToUpdate() const
{
    return {DatabaseRideList};
}

std::wstring VMenuActionDeleteTrails::GetName() const
{
    return L"Удалить поездки из базы";
}

bool VMenuActionDeleteTrails::IsApplicable(size_t selectedCount) const
{
    return selectedCount != 0;
}

void VMenuActionDeleteTrails::Execute(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files)
{
    // Emptied first: a run that throws leaves no error text of an earlier run behind.
    m_error.clear();
    m_error = DeleteRidesFromDatabase(std::move(database), files, nullptr);
}

std::set<int> VMenuActionDeleteTrails::GetListsToUpdate() const
{
    return {DatabaseRideList};
}
