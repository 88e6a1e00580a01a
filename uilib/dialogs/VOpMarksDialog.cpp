/*
 * Shows the operator marks of a ride in a check-box list and writes the changed ticks back to the
 * same file. OpenRide loads the data, FillList makes a row for each mark that qualifies and stores
 * the mark's index in it, and OnOk goes back from row to mark through that index. Ticks live only
 * in the row icons until OK, so cancelling needs no undo. The tick is the reverse of the mark's
 * flag 0: a ticked row means the flag is clear.
 */
#include "uilib/dialogs/VOpMarksDialog.h"

#include <filesystem>

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/sizer.h>

#include "baselib/platform/WidePaths.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/ListCtrlExport.h"

namespace
{
constexpr int IconSize = 16;
// Flags 1 to 6: bridge, radar, separation point, switch, picket, kilometre post.
constexpr std::size_t LastListedFlag = 6;

// A check-box picture drawn by the toolkit's renderer, ticked or not.
wxBitmap CheckPicture(wxWindow* window, bool checked)
{
    wxBitmap bitmap(IconSize, IconSize);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    wxRendererNative::Get().DrawCheckBox(window, dc, wxRect(0, 0, IconSize, IconSize),
                                         checked ? int(wxCONTROL_CHECKED) : 0);
    // The bitmap must be released from the memory DC before it is used elsewhere, here in the
    // image list.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Flag 0 is left out of the test: it holds the on/off state, so a mark with only that flag set
// gets no row.
bool IsListed(const VOpMark& mark)
{
    for (std::size_t flag = 1; flag <= LastListedFlag; ++flag)
        if (mark.flags[flag])
            return true;
    return false;
}

// Two decimals in plain notation: 1234.5 becomes "1234.50".
std::wstring AbsText(double x)
{
    return boost::str(boost::wformat(L"%.2f") % x);
}
} // namespace

VOpMarksDialog::VOpMarksListCtrl::VOpMarksListCtrl(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT),
      images(std::make_unique<wxImageList>(IconSize, IconSize))
{
    // The order of the two pictures must match IMAGE_UNCHECKED = 0 and IMAGE_CHECKED = 1, as the
    // enum values serve as image indexes.
    images->Add(CheckPicture(this, false));
    images->Add(CheckPicture(this, true));
    // SetImageList leaves ownership with the caller, so the images member has to keep the list
    // alive.
    SetImageList(images.get(), wxIMAGE_LIST_SMALL);
    GetRowsWindow()->Bind(wxEVT_LEFT_DOWN, &VOpMarksListCtrl::OnLeftDown, this);
}

VOpMarksDialog::VOpMarksListCtrl::~VOpMarksListCtrl()
{
    // Detached first: the member frees the image list before the base control is destroyed, which
    // would otherwise still point to it.
    SetImageList(nullptr, wxIMAGE_LIST_SMALL);
}

wxWindow* VOpMarksDialog::VOpMarksListCtrl::GetRowsWindow()
{
    // The toolkit's own list has two children: the column titles, named so, and the window of the rows.
    for (wxWindow* child : GetChildren())
        if (child->GetName() != "wxlistctrlcolumntitles")
            return child;
    return this;
}

// The tick is read from the row's icon, the only place it is kept. A row that does not exist
// counts as unticked.
bool VOpMarksDialog::VOpMarksListCtrl::IsChecked(long row) const
{
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    return GetItem(item) && item.GetImage() == IMAGE_CHECKED;
}

void VOpMarksDialog::VOpMarksListCtrl::SetChecked(long row, bool checked)
{
    SetItemImage(row, checked ? IMAGE_CHECKED : IMAGE_UNCHECKED);
}

void VOpMarksDialog::VOpMarksListCtrl::OnLeftDown(wxMouseEvent& event)
{
    int flags = 0;
    const long row = HitTest(event.GetPosition(), flags);
    if (row == wxNOT_FOUND || (flags & wxLIST_HITTEST_ONITEMICON) == 0)
    {
        event.Skip();
        return;
    }
    // A click on the icon is used up here, without Skip, so it toggles the tick and does not also
    // change the selection.
    SetChecked(row, !IsChecked(row));
}

VOpMarksDialog::VOpMarksDialog(wxWindow* parent, const std::wstring& fileName, const std::wstring& exportFolder)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Корректировка меток оператора"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      fileName(fileName), exportFolder(exportFolder)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    list = new VOpMarksListCtrl(this);
    list->AppendColumn(wxString::FromUTF8("Коорд."), wxLIST_FORMAT_LEFT, 140);
    list->AppendColumn(wxString::FromUTF8("Абс. коорд."), wxLIST_FORMAT_LEFT, 100);
    list->AppendColumn(wxString::FromUTF8("Тип метки"), wxLIST_FORMAT_LEFT, 120);
    sizer->Add(list, 1, wxALL | wxEXPAND, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    okButton = NewLabelledButton(this, wxID_OK, wxString::FromUTF8("ОК"));
    exportButton = NewLabelledButton(this, wxID_SAVE, wxString::FromUTF8("Экспорт"));
    buttons->Add(okButton, 0, wxALL, 5);
    buttons->Add(exportButton, 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, wxString::FromUTF8("Отмена")), 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 5);
    SetSizerAndFit(sizer);
    // Set after SetSizerAndFit, which installs a minimum of its own. IncTo then only enlarges: a
    // fitted 500 x 300 becomes 500 x 400.
    SetMinSize(wxSize(450, 400));
    wxSize size = GetSize();
    size.IncTo(wxSize(450, 400));
    SetSize(size);
    Centre();

    OpenRide();
    FillList();
    Bind(wxEVT_BUTTON, &VOpMarksDialog::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &VOpMarksDialog::OnExport, this, wxID_SAVE);
    Bind(wxEVT_BUTTON, &VOpMarksDialog::OnCancel, this, wxID_CANCEL);
}

// Defined here, where VDataSet is a complete type, as the unique_ptr to it requires.
VOpMarksDialog::~VOpMarksDialog() = default;

// Replaces any earlier data set with a fresh reading of the file; OnOk uses it again after a
// failed save. The error text is taken right after the a-priori load, before the other two loads
// run.
void VOpMarksDialog::OpenRide()
{
    ride = std::make_unique<VDataSet>();
    ride->OpenWithLosses(fileName, VFileOpenMode::Read);
    lostAprinfo = ride->Load(PRM_APRINFO) ? std::wstring() : ride->GetLastError();
    for (std::int32_t code : {PRM_ABS_COORD, PRM_OP_MARKS})
        ride->Load(code);
}

int VOpMarksDialog::ShowModal()
{
    // The call is queued and runs once the modal loop handles events; showing the message directly
    // would hold the dialog back until the message is closed.
    if (!lostAprinfo.empty())
        CallAfter([this] { ShowErrorMessage(lostAprinfo, this); });
    return wxDialog::ShowModal();
}

std::wstring VOpMarksDialog::WayText(double absCoord) const
{
    if (!lostAprinfo.empty())
        return {};
    const VWayCoord way = ride->GetAprinfo().GetWayCoord(absCoord);
    // For example, km 12 and 345.6 m give "12 км 346 м".
    return boost::str(boost::wformat(L"%d км %.0f м") % way.km % way.m);
}

void VOpMarksDialog::FillList()
{
    const VAbsCoordData& coords = ride->GetAbsCoord();
    const VOpMarkList& marks = ride->GetOpMarkList();
    for (std::uint64_t i = 0; i < marks.GetCount(); ++i)
    {
        const VOpMark& mark = marks.GetItem(i);
        // The index check keeps GetItem within the coordinates: with 100 of them, a mark at index
        // 100 is passed over.
        if (mark.index >= coords.GetCount() || !IsListed(mark))
            continue;
        const double x = coords.GetItem(mark.index);
        const long row =
            list->InsertItem(list->GetItemCount(), wxString(WayText(x)),
                             mark.flags[0] ? VOpMarksListCtrl::IMAGE_UNCHECKED : VOpMarksListCtrl::IMAGE_CHECKED);
        // Skipped marks make row and mark numbers differ: if mark 1 of 0, 1, 2 is not listed, row
        // 1 carries index 2.
        list->SetItemData(row, static_cast<long>(i));
        list->SetItem(row, COLUMN_ABS, wxString(AbsText(x)));
        list->SetItem(row, COLUMN_KIND, wxString(mark.GetKindText()));
    }
}

void VOpMarksDialog::OnOk(wxCommandEvent&)
{
    // Each row stands for the mark it was made from, also where two marks print the same coordinate.
    VOpMarkList& marks = ride->GetOpMarkList();
    std::size_t changed = 0;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        VOpMark& mark = marks.GetItem(static_cast<std::uint64_t>(list->GetItemData(row)));
        const bool checked = list->IsChecked(row);
        // Equal values mean a difference, since the tick is the flag reversed: a ticked row (true)
        // over a set flag (true) is a mark just switched on, so the flag becomes false.
        if (checked == mark.flags[0])
        {
            mark.flags[0] = !checked;
            ++changed;
        }
    }
    // With no change the file is not written and the dialog just closes with OK.
    if (changed > 0)
    {
        ride->MarkChanged(PRM_OP_MARKS);
        bool saved = false;
        // The variable saved stays false when Save throws, so both kinds of failure come through
        // here, and the dialog stays open with the user's ticks.
        if (!ShowingErrors(this, [&] { saved = ride->Save(fileName); }) || !saved)
        {
            if (!saved && !ride->GetLastError().empty())
                ShowErrorMessage(ride->GetLastError(), this);
            // The marks in memory go back to what the file holds, so that another OK compares against them.
            ShowingErrors(this, [this] { OpenRide(); });
            return;
        }
        ride->CloseFile();
    }
    EndModal(wxID_OK);
}

void VOpMarksDialog::OnExport(wxCommandEvent&)
{
    const std::wstring proposed = platform::ToWide(platform::ToPath(fileName).stem()) + L"_opmarks";
    wxFileDialog chooser(this, wxString::FromUTF8("Сохранить"), wxString(exportFolder), wxString(proposed),
                         wxString::FromUTF8("Файлы html(*.html)|*.html|Файлы csv(*.csv)|*.csv"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    // Remembered even if the export then fails, both for the next export and for GetExportFolder.
    exportFolder = chooser.GetDirectory().ToStdWstring();
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    // The indexes follow the filter string above: 0 is html, 1 is csv.
    const VListExportKind kind = chooser.GetFilterIndex() == 0 ? VListExportKind::Html : VListExportKind::SeparatedText;
    std::wstring refusal;
    if (!ExportFileListHtml(*list, path, kind, &refusal))
    {
        ShowErrorMessage(L"Не удалось сохранить файл: " + path + L"\n" + refusal, this);
        return;
    }
    ShowingErrors(this, [&] { OpenDocumentWithCommand(DefaultOpenCommand, path); });
}

void VOpMarksDialog::OnCancel(wxCommandEvent&)
{
    EndModal(wxID_CANCEL);
}
