/*
 * Shows the program log as a virtual list: no row text is stored, and wx asks OnGetItemText and
 * OnGetItemAttr for the rows it draws. Both find their record by adding the row to first, which
 * Update keeps in step with the visible range of the log. Update runs on UI update events and
 * after the debug toggle, so new records appear without a notice from the log. The context menu
 * commands change the log's threshold or hand a number of days to ArchiveLogFiles.
 */
#include "uilib/logview/VLogViewer.h"

#include <wx/busyinfo.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VThemeColours.h"
#include "uilib/logview/LogArchive.h"

wxBEGIN_EVENT_TABLE(VLogViewer, wxListCtrl) EVT_LIST_ITEM_RIGHT_CLICK(wxID_ANY, VLogViewer::OnRightClick)
    EVT_LIST_COL_RIGHT_CLICK(wxID_ANY, VLogViewer::OnRightClick) EVT_UPDATE_UI(wxID_ANY, VLogViewer::OnUpdateUi)
        wxEND_EVENT_TABLE()

            VLogViewer::VLogViewer(wxWindow* parent, wxWindowID id)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL), owner(parent)
{
    // The colour indexes do not follow the order of the levels: info takes 3 and debug 2.
    const VThemeColours colours(this);
    errorAttributes.SetTextColour(colours.GetColour(0));
    warningAttributes.SetTextColour(colours.GetColour(1));
    infoAttributes.SetTextColour(colours.GetColour(3));
    debugAttributes.SetTextColour(colours.GetColour(2));

    wxScreenDC dc;
    dc.SetFont(GetFont());
    // Widths are counted in digits of the list's own font, so they grow with it; 25 digits leave
    // room for the 23 characters of a time with milliseconds.
    const int digit = dc.GetTextExtent("0").GetWidth();
    AppendColumn(wxString::FromUTF8("Время"), wxLIST_FORMAT_LEFT, 25 * digit);
    AppendColumn(wxString::FromUTF8("Уровень"), wxLIST_FORMAT_LEFT, 12 * digit);
    AppendColumn(wxString::FromUTF8("Сообщение"), wxLIST_FORMAT_LEFT, messageColumnBase);

    menu.AppendCheckItem(IdToggleDebug, wxString::FromUTF8("Выводить в журнал отладочные сообщения"));
    menu.AppendSeparator();
    menu.Append(IdArchiveDay, wxString::FromUTF8("Архивировать журналы (за сутки)"));
    menu.Append(IdArchiveWeek, wxString::FromUTF8("Архивировать журналы (за неделю)"));
    menu.Append(IdArchiveAll, wxString::FromUTF8("Архивировать журналы (все)"));
    Bind(wxEVT_MENU, &VLogViewer::OnToggleDebug, this, IdToggleDebug);
    // Binds the whole range of identifiers from 1 to 3, so the three archive commands must stay
    // consecutive, with no other command between them.
    Bind(wxEVT_MENU, &VLogViewer::OnArchive, this, IdArchiveDay, IdArchiveAll);
}

wxString VLogViewer::OnGetItemText(long row, long column) const
{
    const VLogRecord record = GetProgramLog().GetVisibleRecord(first + static_cast<std::size_t>(row));
    switch (column)
    {
    case 0:
        return wxString(record.GetTime().FormatDot(VTimeKind::Milliseconds));
    case 1:
        return wxString(LogLevelName(record.GetLevel()));
    case 2:
        return wxString(record.GetText());
    default:
        return wxEmptyString;
    }
}

wxItemAttr* VLogViewer::OnGetItemAttr(long row) const
{
    // wx wants a pointer to a non-const attribute from a const method, hence the cast. The
    // attributes remain members of the viewer, so the pointer is valid as long as the viewer is.
    auto* self = const_cast<VLogViewer*>(this);
    switch (GetProgramLog().GetVisibleRecord(first + static_cast<std::size_t>(row)).GetLevel())
    {
    case LogLevelError:
        return &self->errorAttributes;
    case LogLevelWarn:
        return &self->warningAttributes;
    case LogLevelInfo:
        return &self->infoAttributes;
    case LogLevelDebug:
        return &self->debugAttributes;
    default:
        return nullptr;
    }
}

void VLogViewer::Update()
{
    if (owner != nullptr)
    {
        const int width = owner->GetSize().GetWidth();
        // messageColumnBase is both the width kept for the rest of the window and the fallback: an
        // owner 1000 wide gives 600, 600 gives 200, and 300 gives 400.
        const int messageWidth = width > messageColumnBase ? width - messageColumnBase : messageColumnBase;
        // Every idle update comes here; setting an unchanged width would repaint the list each time.
        if (GetColumnWidth(2) != messageWidth)
            SetColumnWidth(2, messageWidth);
    }
    const VLogVisibleRange range = GetProgramLog().GetVisibleRange();
    const long count = static_cast<long>(range.count - range.first);
    // The count alone is not enough: in a full log it stays the same while first moves on.
    if (GetItemCount() == count && first == range.first)
        return;
    Freeze();
    const long rows = GetItemCount();
    // Must be read before the row count changes, while rows - 1 is still the row that was last on
    // the screen. An empty list counts as following, so the first records scroll to the end.
    const bool follow = rows == 0 || (GetItemState(rows - 1, wxLIST_STATE_FOCUSED) & wxLIST_STATE_FOCUSED) != 0;
    // Once the log holds its most, new records push the oldest out and the rows move up under the same count.
    const bool moved = first != range.first;
    // Set before the count and the repaint, because the row texts are looked up through it.
    first = range.first;
    SetItemCount(count);
    if (moved && count > 0)
        RefreshItems(0, count - 1);
    if (count > 0 && follow)
    {
        EnsureVisible(count - 1);
        // Moving the focus to the new last row is what makes the next Update follow again.
        SetItemState(count - 1, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    }
    Thaw();
}

wxMenu& VLogViewer::PrepareContextMenu()
{
    // Set at each opening, since the threshold belongs to the shared log and can change outside
    // this menu.
    menu.Check(IdToggleDebug, GetProgramLog().GetLevel() == LogLevelDebug);
    return menu;
}

void VLogViewer::OnRightClick(wxListEvent& event)
{
    PopupMenu(&PrepareContextMenu(), event.GetPoint());
    event.Skip();
}

void VLogViewer::OnUpdateUi(wxUpdateUIEvent& event)
{
    Update();
    event.Skip();
}

void VLogViewer::OnToggleDebug(wxCommandEvent&)
{
    VProgramLog& log = GetProgramLog();
    // Any threshold other than debug switches to debug, and switching back gives info, whatever
    // was set before.
    log.SetLevel(log.GetLevel() == LogLevelDebug ? LogLevelInfo : LogLevelDebug);
    Update();
}

void VLogViewer::OnArchive(wxCommandEvent& event)
{
    // The command for all logs passes 365 days.
    const int days = event.GetId() == IdArchiveDay ? 1 : event.GetId() == IdArchiveWeek ? 7 : 365;
    wxFileDialog dialog(this, wxString::FromUTF8("Сохранить как..."),
                        wxString(VDirectory::Instance().GetRootDir().GetFullName()),
                        wxString(MakeStampedFileName(L"vorkan", L"zip")), wxString::FromUTF8("Файлы zip(*.zip)|*.zip"),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // A failure to write is shown by the archive itself; anything else ends here, not in the event loop.
    ShowingErrors(nullptr,
                  [&]
                  {
                      // The notice stays up until the lambda ends, so it covers the whole writing
                      // of the archive.
                      wxBusyInfo busy(wxString::FromUTF8("Архивирование журналов"), this);
                      ArchiveLogFiles(nullptr, dialog.GetPath().ToStdWstring(), days);
                  });
}
