#include "kesp/ui/VKespZazorList.h"

#include <cmath>

VKespZazorList::VKespZazorList(wxWindow* parent, wxWindowID id) : VKespListCtrl(parent, id)
{
    AddColumns({{"км", wxLIST_FORMAT_RIGHT, 50},
                {"м", wxLIST_FORMAT_RIGHT, 50},
                {"левый (мм)", wxLIST_FORMAT_RIGHT, 100},
                {"правый (мм)", wxLIST_FORMAT_RIGHT, 120},
                {"шаг (м)", wxLIST_FORMAT_RIGHT, 100},
                {"ДПП", wxLIST_FORMAT_RIGHT, 100}});
}

void VKespZazorList::AddGap(const VKespGapRecord& record)
{
    if (record.side != -1 && record.side != 1)
        return;
    const int column = record.side < 0 ? 2 : 3;
    if (open)
    {
        VKespGapRow* last = store.Find(*open);
        float& side = record.side < 0 ? last->left : last->right;
        if (std::fabs(record.coord - last->coord) <= PairDistance && side < 0)
        {
            side = record.value;
            SetItem(*open, column, wxString(FixedText(record.value, 0)));
            open.reset();
            return;
        }
    }
    VKespGapRow gap;
    (record.side < 0 ? gap.left : gap.right) = record.value;
    gap.position = record.wayCoord;
    gap.coord = record.coord;
    gap.dpp = static_cast<std::uint32_t>(record.dpp);
    gap.moveDirection = record.moveDirection;
    gap.carOrientation = record.carOrientation;
    AddGapRow(gap);
}

void VKespZazorList::AddGapRow(const VKespGapRow& gap)
{
    const double previous = store.IsEmpty() ? gap.coord : store.Back().coord;
    const bool first = store.IsEmpty();
    const long row = AppendRow(std::to_wstring(gap.position.km), gap.position.km);
    if (row < 0)
        return;
    store.Add(row, gap);
    open = row;
    SetItem(row, 1, wxString(FixedText(gap.position.m, 0)));
    if (gap.left >= 0)
        SetItem(row, 2, wxString(FixedText(gap.left, 0)));
    if (gap.right >= 0)
        SetItem(row, 3, wxString(FixedText(gap.right, 0)));
    if (!first)
        SetItem(row, 4, wxString(FixedText(std::fabs(gap.coord - previous), 0)));
    SetItem(row, 5, wxString(std::to_wstring(gap.dpp)));
    ColourRow(row);
    ScrollToNewRow(row);
}

void VKespZazorList::Clear()
{
    DeleteAllItems();
    store.Clear();
    open.reset();
}
