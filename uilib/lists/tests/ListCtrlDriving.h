#pragma once

// Driving a ride list control in a frame of its own as the user would: column clicks, rows selected, keys and
// right clicks through the events the toolkit sends, and the rows read back as the control shows them.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/listctrl.h>

#include "uilib/common/tests/WxTestApp.h"

namespace list_test
{
// A shown frame that owns the list under test.
struct VListFrame
{
    VListFrame() : frame(new wxFrame(nullptr, wxID_ANY, "lists", wxDefaultPosition, wxSize(1200, 600))) {}
    ~VListFrame() { frame->Destroy(); }
    VListFrame(const VListFrame&) = delete;
    VListFrame& operator=(const VListFrame&) = delete;

    wxFrame* frame;
};

inline void ClickColumn(wxListCtrl& list, int column)
{
    wxListEvent event(wxEVT_LIST_COL_CLICK, list.GetId());
    event.SetEventObject(&list);
    event.m_col = column;
    list.GetEventHandler()->ProcessEvent(event);
}

// Selects exactly these rows, each with the selection event that a click sends.
inline void SelectRows(wxListCtrl& list, const std::vector<long>& rows)
{
    list.SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    for (const long row : rows)
        list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

inline std::vector<long> SelectedRows(const wxListCtrl& list)
{
    std::vector<long> rows;
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

// The texts of one column, row by row, as the control draws them.
inline std::vector<std::wstring> ColumnTexts(const wxListCtrl& list, int column)
{
    std::vector<std::wstring> texts;
    for (long row = 0; row < list.GetItemCount(); ++row)
        texts.push_back(list.GetItemText(row, column).ToStdWstring());
    return texts;
}

// The texts of the selected rows in one column.
inline std::vector<std::wstring> SelectedTexts(const wxListCtrl& list, int column)
{
    std::vector<std::wstring> texts;
    for (const long row : SelectedRows(list))
        texts.push_back(list.GetItemText(row, column).ToStdWstring());
    return texts;
}

inline std::wstring Heading(const wxListCtrl& list, int column)
{
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    list.GetColumn(column, item);
    return item.GetText().ToStdWstring();
}

// The window inside the control that shows the rows and receives the mouse and the keyboard: the tallest child,
// below the column header.
inline wxWindow& ClientArea(wxListCtrl& list)
{
    wxWindow* area = &list;
    for (wxWindow* child : list.GetChildren())
        if (area == &list || child->GetSize().GetHeight() > area->GetSize().GetHeight())
            area = child;
    return *area;
}

inline void PressKey(wxListCtrl& list, int key, bool control, bool alt)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = key;
    event.SetControlDown(control);
    event.SetAltDown(alt);
    wxWindow& area = ClientArea(list);
    event.SetEventObject(&area);
    area.GetEventHandler()->ProcessEvent(event);
}

// A right button press at the point, in the coordinates of the area that shows the rows.
inline void RightDown(wxListCtrl& list, const wxPoint& point)
{
    wxWindow& area = ClientArea(list);
    wxMouseEvent event(wxEVT_RIGHT_DOWN);
    event.SetPosition(point);
    event.m_rightDown = true;
    event.SetEventObject(&area);
    area.GetEventHandler()->ProcessEvent(event);
}

// The middle of a row, in the coordinates of the area that shows the rows (the control's own put the header above
// them).
inline wxPoint RowPoint(wxListCtrl& list, long row)
{
    wxRect rect;
    list.GetItemRect(row, rect);
    return rect.GetPosition() - ClientArea(list).GetPosition() + wxPoint(10, rect.GetHeight() / 2);
}
} // namespace list_test
