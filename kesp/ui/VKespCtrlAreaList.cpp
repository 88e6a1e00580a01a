/*
 * Lists control areas one per row and keeps the area behind each row in a store indexed by row
 * number. Adding, replacing, removing and clearing touch both the list and the store, because
 * GetArea and ReplaceControlArea rely on the two agreeing. ShowArea fills all cells but the
 * kilometre, which its callers write.
 */
#include "kesp/ui/VKespCtrlAreaList.h"

#include "calclib/overstep/VOverstepTypeNames.h"

VKespCtrlAreaList::VKespCtrlAreaList(wxWindow* parent, wxWindowID id) : VKespListCtrl(parent, id)
{
    AddColumns({{"км", wxLIST_FORMAT_RIGHT, 50},
                {"м", wxLIST_FORMAT_RIGHT, 50},
                {"тип", wxLIST_FORMAT_LEFT, 200},
                {"разм", wxLIST_FORMAT_RIGHT, 90},
                {"норма", wxLIST_FORMAT_RIGHT, 90},
                {"дельта", wxLIST_FORMAT_RIGHT, 90},
                {"статус", wxLIST_FORMAT_LEFT, 200}});
    SetMinSize(wxSize(800, -1));
}

void VKespCtrlAreaList::AddControlArea(const VBasicOverstepPtr& area)
{
    const VWayCoord& position = area->GetWayCoord();
    const long row = AppendRow(std::to_wstring(position.km), position.km);
    // No row, no store entry: an area stored without a row would break the match between the two.
    if (row < 0)
        return;
    store.Add(row, area);
    ShowArea(row, *area);
}

bool VKespCtrlAreaList::ReplaceControlArea(const VBasicOverstepPtr& shown, const VBasicOverstepPtr& area)
{
    const long row = store.RowOf(shown);
    if (row < 0)
        return false;
    // An empty area means the shown one is gone, so its row leaves the store and the list
    // together.
    if (!area)
    {
        store.Remove(row);
        RemoveRow(row);
        return true;
    }
    *store.Find(row) = area;
    SetCell(row, 0, wxString(std::to_wstring(area->GetWayCoord().km)));
    ShowArea(row, *area);
    return true;
}

void VKespCtrlAreaList::ShowArea(long row, const VBasicOverstep& area)
{
    // The ordinary row colour comes first and severity class 4 overrides it, so a replaced area
    // does not keep its predecessor's error colour.
    ColourRow(row);
    if (area.GetSeverityClass() == 4)
        SetRowColour(row, GetColours().GetColour(RoleError));
    const std::wstring texts[] = {
        FixedText(area.GetWayCoord().m, 0),
        GetOverstepTypeShortName(static_cast<VOverstepTypeCode>(area.GetTypeCode())),
        FixedText(area.GetValue(), 2),
        FixedText(area.GetNorma(), 2),
        FixedText(area.GetValue() - area.GetNorma(), 2),
        area.GetCommentText(),
    };
    // Column 0 holds the kilometre, so the six texts go to columns 1 to 6 and their order must
    // follow the constructor's. The difference is signed: value 1548 with norm 1540 gives 8, value
    // 1535 gives -5.
    int column = 1;
    for (const std::wstring& text : texts)
        SetCell(row, column++, wxString(text));
}

VBasicOverstepPtr VKespCtrlAreaList::GetArea(long row) const
{
    const VBasicOverstepPtr* found = store.Find(row);
    return found != nullptr ? *found : VBasicOverstepPtr();
}

void VKespCtrlAreaList::Clear()
{
    ClearRows();
    store.Clear();
}
