#include "uilib/common/CheckListStates.h"

#include <wx/checklst.h>

std::vector<bool> CheckedStates(const wxCheckListBox& list)
{
    std::vector<bool> checked(list.GetCount());
    for (unsigned i = 0; i < list.GetCount(); ++i)
        checked[i] = list.IsChecked(i);
    return checked;
}

bool AnyChecked(const wxCheckListBox& list)
{
    for (unsigned i = 0; i < list.GetCount(); ++i)
        if (list.IsChecked(i))
            return true;
    return false;
}

void InvertChecks(wxCheckListBox& list)
{
    for (unsigned i = 0; i < list.GetCount(); ++i)
        list.Check(i, !list.IsChecked(i));
}
