/*
 * Shows speed-restriction notices in a list and exports the selected ones in the background. The
 * export list holds the notices and their statuses, and a timer copies the statuses into the
 * window while an export runs. Row numbers are the link between the two: notices are appended to
 * both and cleared from both, and the rows are not sorted, so a selected item number is also the
 * notice's index.
 */
#include "kesp/ui/VKespLimExportDialog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

namespace
{
// Indexes both the list's columns and the texts from GetRowTexts, so the two must keep the same
// order.
constexpr int StatusColumn = 5;
// How often the statuses are read while an export runs, in milliseconds.
constexpr int StatusPeriod = 100;
} // namespace

// The timer is the last member and so is destroyed first, which stops its ticks before the export
// list goes.
VKespLimExportDialog::VKespLimExportDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Экспорт ограничений скорости"), wxDefaultPosition,
               wxSize(600, 1000),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER),
      timer(this)
{
    exportButton = new wxButton(this, ID_EXPORT, wxString::FromUTF8("Экспорт"));
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_HRULES | wxLC_VRULES);
    // The columns add up to 1100 pixels, so they fit in this minimum width without scrolling
    // sideways.
    list->SetMinSize(wxSize(1150, 750));
    const std::pair<const char*, int> columns[] = {{"путь", 100},    {"описание", 400}, {"время", 200},
                                                   {"широта", 100}, {"долгота", 100},  {"статус", 200}};
    for (const auto& [title, width] : columns)
        list->AppendColumn(wxString::FromUTF8(title), wxLIST_FORMAT_LEFT, width);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(exportButton, wxSizerFlags(0).Expand());
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(buttons, wxSizerFlags(0).Expand());
    main->Add(list, wxSizerFlags(1).Expand());
    SetSizerAndFit(main);

    Bind(wxEVT_BUTTON, &VKespLimExportDialog::OnExport, this, ID_EXPORT);
    Bind(wxEVT_TIMER, &VKespLimExportDialog::OnTimer, this);
}

void VKespLimExportDialog::AddPackage(const VOverstepPackage& package)
{
    exports.AddPackage(package);
    // The notice just appended is the last one, and its index becomes the item number; adding the
    // third notice gives row 2.
    const std::size_t row = exports.GetCount() - 1;
    const auto texts = exports.GetRowTexts(row);
    const long item = list->InsertItem(static_cast<long>(row), wxString(texts[0]));
    for (int column = 1; column < static_cast<int>(texts.size()); ++column)
        list->SetItem(item, column, wxString(texts[static_cast<std::size_t>(column)]));
}

void VKespLimExportDialog::SetExportFolder(const std::wstring& folder)
{
    exports.SetExportFolder(folder);
}

void VKespLimExportDialog::ClearPackages()
{
    exports.ClearPackages();
    list->DeleteAllItems();
}

void VKespLimExportDialog::OnExport(wxCommandEvent&)
{
    std::vector<std::size_t> rows;
    // Searching from -1 includes item 0; each further search starts after the item just found,
    // until -1 says there are no more.
    for (long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); item >= 0;
         item = list->GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(static_cast<std::size_t>(item));
    // The timer runs only for an export that really started; a refused start leaves the statuses
    // and any running timer alone.
    if (exports.StartExport(std::move(rows)))
        timer.Start(StatusPeriod);
}

// The worker is checked before the statuses are read. If it ends between the two, the timer is
// still running and the next tick reads them once more; checking afterwards could stop the timer
// with an old status on show.
void VKespLimExportDialog::OnTimer(wxTimerEvent&)
{
    // The last pass after the worker ended shows the final statuses.
    if (!exports.IsExporting())
        timer.Stop();
    ShowStatuses();
}

void VKespLimExportDialog::ShowStatuses()
{
    // The smaller count keeps both indexes in range should the list and the notices differ in
    // length.
    const std::size_t count = std::min(exports.GetCount(), static_cast<std::size_t>(list->GetItemCount()));
    // Only the status cell is rewritten; the other texts stay as AddPackage wrote them, and the
    // selection is untouched.
    for (std::size_t row = 0; row < count; ++row)
        list->SetItem(static_cast<long>(row), StatusColumn, wxString(exports.GetRowTexts(row)[StatusColumn]));
}
