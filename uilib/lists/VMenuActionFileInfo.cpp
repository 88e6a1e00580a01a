/*
 * Shows the information dialog for a single selected ride file and asks for no list to be
 * refreshed.
 */
#include "uilib/lists/VMenuActionFileInfo.h"

VMenuActionFileInfo::VMenuActionFileInfo(VFileInfoCommands commands) : commands(std::move(commands)) {}

std::wstring VMenuActionFileInfo::GetName() const
{
    return L"Информация о файле";
}

bool VMenuActionFileInfo::IsApplicable(size_t selectedCount) const
{
    return selectedCount == 1;
}

void VMenuActionFileInfo::Execute(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files)
{
    // An empty selection throws std::out_of_range before the dialog opens. The commands are not
    // moved from, so the action can run again.
    VFileInfoDialog dialog(nullptr, files.at(0), std::move(database), commands);
    dialog.ShowModal();
}

std::set<int> VMenuActionFileInfo::GetListsToUpdate() const
{
    return {};
}
