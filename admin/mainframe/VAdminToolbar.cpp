/*
 * Builds a toolbar with a road choice and a time filter, and turns its state into values for the
 * ride lists and the settings file. The constructor starts with the filter on and both dates at
 * today; ReadSettings then puts the remembered values over them. The chosen road is written with
 * the settings but not read back here: ShowRoads receives its name from the caller.
 */
#include "admin/mainframe/VAdminToolbar.h"

#include <initializer_list>
#include <utility>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "baselib/log/VProgramLog.h"
#include "uilib/trees/VDirectionTree.h"

namespace
{
// The form of the remembered dates of the time filter.
constexpr const wchar_t* DateFormat = L"%m.%d.%Y";
} // namespace

VAdminToolbar::VAdminToolbar(wxFrame& frame, int timeLimitId, int dateFromId, int dateToId)
    : toolbar(frame.CreateToolBar(wxTB_HORIZONTAL))
{
    // The controls are children of the toolbar, which destroys them, so the plain pointers are
    // never deleted here.
    roadSelector = new wxComboBox(toolbar, wxID_ANY, VDirectionTree::AllRoads, wxDefaultPosition, wxDefaultSize, 0,
                                  nullptr, wxCB_READONLY);
    timeLimit = new wxCheckBox(toolbar, timeLimitId, L"Ограничение по времени:");
    timeLimit->SetValue(true);
    fromLabel = new wxStaticText(toolbar, wxID_ANY, L"С");
    dateFrom = new wxDatePickerCtrl(toolbar, dateFromId, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                    wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    toLabel = new wxStaticText(toolbar, wxID_ANY, L"До");
    dateTo = new wxDatePickerCtrl(toolbar, dateToId, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                  wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    bool first = true;
    for (wxControl* control : std::initializer_list<wxControl*>{roadSelector, timeLimit, fromLabel, dateFrom,
                                                                toLabel, dateTo})
    {
        if (!first)
            toolbar->AddSeparator();
        toolbar->AddControl(control);
        first = false;
    }
    // Needed after the controls are added, for the toolbar to lay them out.
    toolbar->Realize();
}

void VAdminToolbar::ReadSettings(wxFileConfig& settings)
{
    for (auto [key, picker] : {std::pair{L"DateFrom", dateFrom}, std::pair{L"DateTo", dateTo}})
    {
        wxString text;
        // A missing key leaves the picker at the date it already has.
        if (!settings.Read(key, &text))
            continue;
        wxDateTime date;
        // The month comes first: "03.09.2024" is the 9th of March. A text that does not parse is
        // logged and the picker keeps its date.
        if (date.ParseFormat(text, DateFormat) && date.IsValid())
            picker->SetValue(date);
        else
            GetProgramLog().Write(VLogRecord(
                std::wstring(L"Неверная дата в настройке ") + key + L": " + text.ToStdWstring(), LogLevelWarn));
    }
    // With no stored value the filter is off, although the constructor ticked it. SetValue sends
    // no check box event, so the date fields are shown or hidden by the call below.
    timeLimit->SetValue(settings.ReadBool(L"Checked", false));
    ShowTimeFilter();
}

void VAdminToolbar::WriteSettings(wxFileConfig& settings) const
{
    settings.Write(L"DateFrom", dateFrom->GetValue().Format(DateFormat));
    settings.Write(L"DateTo", dateTo->GetValue().Format(DateFormat));
    settings.Write(L"Checked", timeLimit->GetValue());
    settings.Write(L"SelectedRoad", roadSelector->GetStringSelection());
}

void VAdminToolbar::ShowTimeFilter()
{
    const bool show = timeLimit->GetValue();
    for (wxWindow* window : std::initializer_list<wxWindow*>{fromLabel, dateFrom, toLabel, dateTo})
        window->Show(show);
    toolbar->Realize();
}

// The dates are filled in even when the filter is off; the first member tells whether they count.
VTimeFilter VAdminToolbar::GetTimeFilter() const
{
    return {timeLimit->GetValue(), dateFrom->GetValue(), dateTo->GetValue()};
}

void VAdminToolbar::ShowRoads(const std::vector<std::wstring>& roads, std::wstring& roadName)
{
    roadSelector->Clear();
    roadSelector->Append(wxString(VDirectionTree::AllRoads));
    for (const std::wstring& road : roads)
        roadSelector->Append(wxString(road));
    // The search is case-sensitive. A road missing from the list is replaced in the caller's
    // variable too, so the name and the selector agree afterwards, and the selection below always
    // finds its item.
    if (roadSelector->FindString(wxString(roadName), true) == wxNOT_FOUND)
        roadName = VDirectionTree::AllRoads;
    roadSelector->SetStringSelection(wxString(roadName));
}

std::wstring VAdminToolbar::GetSelectedRoad() const
{
    return roadSelector->GetStringSelection().ToStdWstring();
}

std::wstring VAdminToolbar::GetRoadValue() const
{
    return roadSelector->GetValue().ToStdWstring();
}
