/*
 * Builds the frame's tool bar, restores its filters from the settings and turns the events of its
 * controls into calls of two callbacks. The controls themselves hold the filter state: the
 * handlers adjust which of them are enabled and call filterChanged, and Apply reads the current
 * values and hands them to the repair list. The ready box, made only in developer mode, puts
 * another list in place of the filtered one and locks the other filters meanwhile.
 */
#include "repair/ui/VRepairFilterBar.h"

#include <initializer_list>
#include <utility>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "baselib/log/WriteLog.h"
#include "baselib/settings/DeveloperSettings.h"
#include "repair/ui/VRepairDatabase.h"
#include "uilib/lists/VRepairListCtrl.h"

namespace
{
// The form of the remembered dates of the time limit: month, day, year.
constexpr const wchar_t* DateFormat = L"%m.%d.%Y";
} // namespace

// The controls must exist before ReadSettings writes into them. Neither step calls the actions, so
// the owner has to fill the list itself.
VRepairFilterBar::VRepairFilterBar(wxFrame& frame, const Ids& ids, const wxFileConfig& settings, Actions actions)
    : actions(std::move(actions))
{
    CreateControls(frame, ids);
    ReadSettings(settings);
}

void VRepairFilterBar::CreateControls(wxFrame& frame, const Ids& ids)
{
    // The controls are children of the tool bar and are destroyed with it, so the stored pointers
    // are not deleted here.
    toolbar = frame.CreateToolBar(wxTB_HORIZONTAL);
    // Read-only, so a road can be picked but not typed. The list behind the first text is empty
    // until ShowRoads fills it.
    roadChoice = new wxComboBox(toolbar, wxID_ANY, VRepairDatabase::AllRoads, wxDefaultPosition, wxDefaultSize, 0,
                                nullptr, wxCB_READONLY);
    timeLimit = new wxCheckBox(toolbar, ids.timeLimit, L"Ограничение по времени:");
    timeLimit->SetValue(true);
    auto* fromLabel = new wxStaticText(toolbar, wxID_ANY, L"С");
    dateFrom = new wxDatePickerCtrl(toolbar, ids.dateFrom, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                    wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    auto* toLabel = new wxStaticText(toolbar, wxID_ANY, L"До");
    dateTo = new wxDatePickerCtrl(toolbar, ids.dateTo, wxDateTime::Today(), wxDefaultPosition, wxDefaultSize,
                                  wxDP_DROPDOWN, wxDefaultValidator, L"datectrl");
    dirWayLimit = new wxCheckBox(toolbar, ids.dirWayLimit, L"Ограничение по направлению-пути:");
    dirWayLimit->SetValue(true);
    dirWayText = new wxTextCtrl(toolbar, wxID_ANY, wxEmptyString);
    applyButton = new wxButton(toolbar, ids.apply, L"Применить");
    bool first = true;
    // The casts give the braced list one element type. Separators go between these controls; the
    // text box and the button follow the last check box without one, as they belong to it.
    for (wxControl* control : {static_cast<wxControl*>(roadChoice), static_cast<wxControl*>(timeLimit),
                               static_cast<wxControl*>(fromLabel), static_cast<wxControl*>(dateFrom),
                               static_cast<wxControl*>(toLabel), static_cast<wxControl*>(dateTo),
                               static_cast<wxControl*>(dirWayLimit)})
    {
        if (!first)
            toolbar->AddSeparator();
        toolbar->AddControl(control);
        first = false;
    }
    toolbar->AddControl(dirWayText);
    toolbar->AddControl(applyButton);
    // Without developer mode readyBox stays null, and OnReadyForEstimate uses it unchecked, so
    // that handler may be reached only when the box exists.
    if (DEVELOPER_MODE::Instance().GetValue())
    {
        toolbar->AddSeparator();
        readyBox = new wxCheckBox(toolbar, ids.readyForEstimate, L"Готовые к оценке");
        toolbar->AddControl(readyBox);
    }
    // Realize lays the bar out and must follow the last added control.
    toolbar->Realize();
}

void VRepairFilterBar::ReadSettings(const wxFileConfig& settings)
{
    // A missing key leaves the picker at today's date.
    for (auto [key, picker] : {std::pair{L"DateFrom", dateFrom}, std::pair{L"DateTo", dateTo}})
    {
        wxString text;
        if (!settings.Read(key, &text))
            continue;
        wxDateTime date;
        wxString::const_iterator end;
        // The whole text must fit the format: a text with the day first, such as one starting with
        // 15.03, fails because there is no month 15, and anything left after the year is refused
        // through end.
        if (date.ParseFormat(text, DateFormat, &end) && end == text.end() && date.IsValid())
            picker->SetValue(date);
        else
            WriteLog(LogLevelWarn, std::wstring(L"Неверная дата в настройке ") + key + L": " + text.ToStdWstring());
    }
    // Without stored settings both limits start switched off, whatever the controls were created
    // with.
    timeLimit->SetValue(settings.ReadBool(L"Checked", false));
    dateFrom->Enable(timeLimit->GetValue());
    dateTo->Enable(timeLimit->GetValue());
    // The text is restored even when the limit is off, so it is there again once the box is
    // checked.
    dirWayText->SetValue(settings.Read(L"DirWay", wxEmptyString));
    dirWayLimit->SetValue(settings.ReadBool(L"DirWayChecked", false));
    dirWayText->Enable(dirWayLimit->GetValue());
    applyButton->Enable(dirWayLimit->GetValue());
}

// The keys must match those of ReadSettings. SelectedRoad is not read there, since the choice has
// no roads yet; the road arrives later through ShowRoads.
void VRepairFilterBar::WriteSettings(wxFileConfig& settings) const
{
    settings.Write(L"DateFrom", dateFrom->GetValue().Format(DateFormat));
    settings.Write(L"DateTo", dateTo->GetValue().Format(DateFormat));
    settings.Write(L"Checked", timeLimit->GetValue());
    settings.Write(L"DirWayChecked", dirWayLimit->GetValue());
    settings.Write(L"DirWay", dirWayText->GetValue());
    settings.Write(L"SelectedRoad", roadChoice->GetStringSelection());
}

void VRepairFilterBar::ShowRoads(const std::vector<std::wstring>& roads, const std::wstring& selected)
{
    roadChoice->Clear();
    roadChoice->Append(wxString(VRepairDatabase::AllRoads));
    for (const std::wstring& road : roads)
        roadChoice->Append(wxString(road));
    // The selected name has to be AllRoads or one of the roads, as a name not in the list selects
    // nothing.
    roadChoice->SetStringSelection(wxString(selected));
}

std::wstring VRepairFilterBar::GetRoad() const
{
    return roadChoice->GetValue().ToStdWstring();
}

void VRepairFilterBar::Apply(VRepairListCtrl& repairs) const
{
    // The dates and the text are passed even when their limits are off; the two flags tell the
    // list which of them count.
    repairs.ApplyFilter(timeLimit->GetValue(), dateFrom->GetValue(), dateTo->GetValue(), dirWayLimit->GetValue(),
                        dirWayText->GetValue().ToStdWstring());
}

void VRepairFilterBar::OnDateChanged(wxDateEvent& event)
{
    // Skipping lets other handlers of the date event run as well.
    event.Skip();
    actions.filterChanged();
}

void VRepairFilterBar::OnDateLimit(wxCommandEvent&)
{
    dateFrom->Enable(timeLimit->GetValue());
    dateTo->Enable(timeLimit->GetValue());
    actions.filterChanged();
}

void VRepairFilterBar::OnDirWayLimit(wxCommandEvent&)
{
    dirWayText->Enable(dirWayLimit->GetValue());
    applyButton->Enable(dirWayLimit->GetValue());
    actions.filterChanged();
}

// Typing in the text box does not filter by itself; the list follows only when the button is
// pressed.
void VRepairFilterBar::OnDirWayApply(wxCommandEvent&)
{
    if (dirWayLimit->GetValue())
        actions.filterChanged();
}

void VRepairFilterBar::EnableFilters(bool enable)
{
    for (wxWindow* control :
         std::initializer_list<wxWindow*>{dirWayLimit, dirWayText, applyButton, timeLimit, dateFrom, dateTo})
        control->Enable(enable);
}

void VRepairFilterBar::OnReadyForEstimate(wxCommandEvent&)
{
    // Disabled until the end of the handler, so a second click cannot start another list while
    // this one is being built.
    readyBox->Disable();
    const bool ready = readyBox->GetValue();
    EnableFilters(!ready);
    // showReady runs only when the box was checked. Unchecking skips it and goes on to the
    // filtered list; a successful showReady leaves its own list in place; a failed one falls back
    // to the filtered list.
    const bool shown = !ready || actions.showReady();
    if (!shown)
    {
        // The list could not be built: the filters are back as they were and the list is the filtered one.
        readyBox->SetValue(false);
        EnableFilters(true);
    }
    if (!ready || !shown)
        actions.filterChanged();
    readyBox->Enable();
}
