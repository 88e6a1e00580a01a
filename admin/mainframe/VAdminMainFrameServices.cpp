// The frame's services that its ride commands share, handed to its ride lists: the selection taken into the list
// model, the data folder read again, the statistics of the status bar and the registration check of ride files.

#include "admin/mainframe/VAdminMainFrame.h"

#include "admin/mainframe/VAdminRideLists.h"
#include "uilib/lists/VUpdateListEvent.h"

void VAdminMainFrame::UpdateSelection()
{
    lists->UpdateSelection();
}

void VAdminMainFrame::ReadFolder(int force)
{
    lists->ReadFolder(force != 0);
}

void VAdminMainFrame::ShowListStatistics()
{
    lists->ShowStatistics();
}

void VAdminMainFrame::CheckRegistration(const std::vector<VFileName>& files)
{
    lists->CheckRegistration(files);
}

void VAdminMainFrame::RefreshLists()
{
    lists->Refresh();
}

std::vector<VFileName> VAdminMainFrame::GetSelectedFilePaths()
{
    return lists->GetSelectedFilePaths();
}

std::wstring VAdminMainFrame::GetSelectedFilePath()
{
    return lists->GetSelectedFilePath();
}

void VAdminMainFrame::DeleteFiles()
{
    lists->DeleteFiles();
}

void VAdminMainFrame::OnUpdateList(VUpdateListEvent& event)
{
    lists->Update(event.GetFiles(), event.GetLists());
}
