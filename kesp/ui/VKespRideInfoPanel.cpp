/*
 * Shows where the car is and which speeds and norms apply there, and lets the operator switch the
 * tape printing and the side track. Ride data flows one way, from the caller's copies into the
 * four value boxes. The switches go both ways: a click is stored at once in the settings or in
 * SideTrackFlag, and each ShowRideInfo reads the ticks back from there. The stored values are thus
 * the master, and the check boxes only mirror them.
 */
#include "kesp/ui/VKespRideInfoPanel.h"

#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "calclib/reports/VRideInfoRecord.h"
#include "grlib/drawing/VScreenBox.h"
#include "kesp/acquisition/VKespConfig.h"
#include "kesp/chain/VKespLiveValues.h"
#include "kesp/ui/KespScreenBoxes.h"
#include "kesp/ui/VKespListCtrl.h"
#include "kesp/acquisition/SideTrackFlag.h"

namespace
{
// The parent owns the window and the sizer only arranges it, so the returned pointer is good for
// as long as the panel lives.
wxCheckBox* AddCheck(wxWindow* parent, wxSizer* sizer, int id, const wchar_t* label)
{
    auto* check = new wxCheckBox(parent, id, label);
    sizer->Add(check, 0, wxALL, 1);
    return check;
}

// True when at least one of the three categories has a speed. A set of speeds that holds only
// other categories counts as having none.
bool HasFirstThree(const VSpeeds& speeds)
{
    return speeds.HasSpeed(PassengerCategory) || speeds.HasSpeed(FreightCategory) ||
           speeds.HasSpeed(EmptyFreightCategory);
}
} // namespace

std::wstring SleeperKindText(int kind)
{
    switch (kind)
    {
    case 0:
        return L"ж/б";
    case 1:
        return L"ж/б до 96 г.";
    case 2:
        return L"дерево";
    default:
        return L"не указано";
    }
}

// Creates the controls first and arranges them afterwards, so both layouts share the same boxes
// and differ only in the grid cells.
VKespRideInfoPanel::VKespRideInfoPanel(wxWindow* parent, int variant)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER)
{
    positionBox = MakeValueBox(this, L"Положение на пути", {L"напр-путь", L"перегон", L"дистанция"}, 400);
    for (std::size_t index = 0; index < 3; ++index)
        SetValueAlignment(*positionBox, index, -1);
    coordinateBox = MakeValueBox(this, L"Координата", {L"км", L"м", L"скор"}, 80);
    normsBox = MakeValueBox(this, L"Нормы в прямых", {L"шк", L"возвыш", L"тип шпал"}, 100);
    speedsBox = MakeValueBox(this, L"Скорости", {L"прк", L"врем", L"обкатка"}, 150);

    auto* printGroup = new wxStaticBoxSizer(wxVERTICAL, this, L"Печать ленты");
    printGeometry = AddCheck(printGroup->GetStaticBox(), printGroup, IdPrintGeometry, L"Диаграмма ГРК");
    printExtra = AddCheck(printGroup->GetStaticBox(), printGroup, IdPrintExtra, L"Диаграмма доп. параметров");
    printExtra2330 =
        AddCheck(printGroup->GetStaticBox(), printGroup, IdPrintExtra2330, L"Диаграмма доп. параметров (ИСХ-2330)");
    auto* decodingGroup = new wxStaticBoxSizer(wxVERTICAL, this, L"Расшифровка");
    sideTrack = AddCheck(decodingGroup->GetStaticBox(), decodingGroup, IdSideTrack, L"Боковой путь");

    auto* grid = new wxGridBagSizer(1, 1);
    const int flags = wxEXPAND | wxALL;
    // One row: the position box takes the columns 0 to 2, the next three boxes one column each,
    // the print group 7 and 8, the last group 9. Any variant other than 2 takes the three-row
    // branch.
    if (variant == 2)
    {
        grid->Add(positionBox, wxGBPosition(0, 0), wxGBSpan(1, 3), flags, 1);
        grid->Add(coordinateBox, wxGBPosition(0, 3), wxDefaultSpan, flags, 1);
        grid->Add(normsBox, wxGBPosition(0, 4), wxDefaultSpan, flags, 1);
        grid->Add(speedsBox, wxGBPosition(0, 5), wxDefaultSpan, flags, 1);
        grid->Add(printGroup, wxGBPosition(0, 7), wxGBSpan(1, 2), flags, 1);
        grid->Add(decodingGroup, wxGBPosition(0, 9), wxDefaultSpan, flags, 1);
    }
    else
    {
        grid->Add(positionBox, wxGBPosition(0, 0), wxGBSpan(1, 3), flags, 1);
        grid->Add(coordinateBox, wxGBPosition(1, 0), wxDefaultSpan, flags, 1);
        grid->Add(normsBox, wxGBPosition(1, 1), wxDefaultSpan, flags, 1);
        grid->Add(speedsBox, wxGBPosition(1, 2), wxDefaultSpan, flags, 1);
        grid->Add(printGroup, wxGBPosition(2, 0), wxGBSpan(1, 2), flags, 1);
        grid->Add(decodingGroup, wxGBPosition(2, 2), wxDefaultSpan, flags, 1);
    }
    SetSizerAndFit(grid);

    // The check boxes are children of the static boxes, but command events travel up to the panel,
    // where the id picks the handler. The ids must therefore differ within the panel.
    Bind(wxEVT_CHECKBOX, &VKespRideInfoPanel::OnPrintGeometry, this, IdPrintGeometry);
    Bind(wxEVT_CHECKBOX, &VKespRideInfoPanel::OnPrintExtra, this, IdPrintExtra);
    Bind(wxEVT_CHECKBOX, &VKespRideInfoPanel::OnPrintExtra2330, this, IdPrintExtra2330);
    Bind(wxEVT_CHECKBOX, &VKespRideInfoPanel::OnSideTrack, this, IdSideTrack);
    // Comes last because it needs all four check boxes; the ticks are right even before the first
    // ride data arrive.
    ShowSwitches();
}

// Setting a check box from code sends no check-box event, so this does not call the handlers and
// store the values again.
void VKespRideInfoPanel::ShowSwitches()
{
    const VKespConfig& settings = GetKespConfig();
    printGeometry->SetValue(settings.PrintingGeometry.value);
    printExtra->SetValue(settings.PrintingExtra.value);
    printExtra2330->SetValue(settings.PrintingExtra2330.value);
    sideTrack->SetValue(SideTrackFlag.load());
}

void VKespRideInfoPanel::ShowRideInfo(const VKespLiveValues& values, const VFramePassportFields& passport)
{
    // An uncorrected coordinate is marked on both parts: km 12 and m 345 appear as "12*" and
    // "345*". The speed carries no mark.
    const std::wstring inexact = values.coordCorrected != 0 ? L"" : L"*";
    coordinateBox->SetValue(0, std::to_wstring(values.wayCoord.km) + inexact);
    coordinateBox->SetValue(1, FixedText(values.wayCoord.m, 0) + inexact);
    coordinateBox->SetValue(2, FixedText(values.speed, 1));

    speedsBox->SetValue(0, passport.orderSpeeds.ToShortText());
    // Without a temporary speed for the three categories the text is emptied, so that a
    // restriction already passed does not stay on the screen.
    speedsBox->SetValue(1, HasFirstThree(passport.tempSpeeds) ? passport.tempSpeeds.ToShortText() : L"");
    speedsBox->SetValue(2, passport.runInSpeeds.IsEmpty() ? L"" : passport.runInSpeeds.ToShortText());

    normsBox->SetValue(0, FixedText(values.straightWidthNorm, 0));
    normsBox->SetValue(1, FixedText(values.straightLevelNorm, 0));
    normsBox->SetValue(2, SleeperKindText(values.sleeperKind));
    // Runs at every refresh, so a setting changed elsewhere shows up here. A click is not lost,
    // since its handler has already stored it.
    ShowSwitches();
}

void VKespRideInfoPanel::ShowPosition(const VRideInfoRecord& position)
{
    // Code "101", way "1" and name "A" give "101-1 (A)".
    positionBox->SetValue(0, position.dirCode + L"-" + position.wayName + L" (" + position.dirName + L")");
    positionBox->SetValue(1, position.stationText);
    positionBox->SetValue(2, position.pchCode + L" (" + position.pchName + L")");
}

void VKespRideInfoPanel::EnableRideControls(bool enable)
{
    if (!enable)
        sideTrack->SetValue(false);
    // A disabled box takes no clicks, so the handlers do not run while the controls are off.
    for (wxCheckBox* check : {printGeometry, printExtra, printExtra2330, sideTrack})
        check->Enable(enable);
}

// Leaves the ticks alone: they mirror settings, not ride data.
void VKespRideInfoPanel::Clear()
{
    for (VScreenBox* box : {positionBox, coordinateBox, normsBox, speedsBox})
        ClearValues(*box);
}

void VKespRideInfoPanel::OnPrintGeometry(wxCommandEvent& event)
{
    GetKespConfig().PrintingGeometry.value = event.IsChecked();
}

void VKespRideInfoPanel::OnPrintExtra(wxCommandEvent& event)
{
    GetKespConfig().PrintingExtra.value = event.IsChecked();
}

void VKespRideInfoPanel::OnPrintExtra2330(wxCommandEvent& event)
{
    GetKespConfig().PrintingExtra2330.value = event.IsChecked();
}

void VKespRideInfoPanel::OnSideTrack(wxCommandEvent& event)
{
    // Takes effect for readers of the flag at once; ShowSwitches later reads the same flag, so the
    // tick survives the next refresh.
    SideTrackFlag.store(event.IsChecked());
}
