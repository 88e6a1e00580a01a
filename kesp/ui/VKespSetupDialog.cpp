/*
 * Fills a settings window from the program configuration and writes the controls back when the
 * window is closed with OK. The constructor creates the controls, loads them through ShowSettings
 * and then connects the two layout-mode handlers. ShowModal lets StoreSettings change the shared
 * configuration object and saves it afterwards, so a new setting needs a control, a line in
 * ShowSettings and a line in StoreSettings. Groups of similar settings are matched by position:
 * labels, controls and configuration fields have to keep the same order in these places.
 */
#include "kesp/ui/VKespSetupDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "grlib/drawing/VScreenBox.h"
#include "kesp/acquisition/VKespConfig.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VThemeColours.h"

namespace
{
// Window ids of the receiver address fields from top to bottom of the list. The addresses
// themselves are paired by index, position 0 with Recv1 and position 5 with Recv6, so a new order
// here moves ids and not values.
constexpr int ReceiverIds[6] = {303, 304, 305, 311, 313, 314};

wxCheckBox* AddCheck(wxStaticBoxSizer* box, int id, const wchar_t* label, int proportion = 0, int border = 0)
{
    // The check box is a child of the static box and not of the dialog, as wxWidgets expects for
    // controls laid out by a wxStaticBoxSizer.
    auto* check = new wxCheckBox(box->GetStaticBox(), id, label);
    box->Add(check, proportion, wxEXPAND | wxALL, border);
    return check;
}

wxRadioBox* MakeRadio(wxWindow* parent, const wchar_t* title, const wxArrayString& choices)
{
    // One column puts the choices below each other. The selection is the position in the list, and
    // that number is what the settings keep.
    return new wxRadioBox(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, choices, 1, wxRA_SPECIFY_COLS);
}

wxArrayString Choices(std::initializer_list<const wchar_t*> texts)
{
    wxArrayString choices;
    for (const wchar_t* text : texts)
        choices.Add(text);
    return choices;
}

} // namespace

VKespSetupDialog::VKespSetupDialog(wxWindow* parent)
    : VKespDialog(parent, wxID_ANY, L"Настройки программы", wxDefaultPosition, wxSize(600, 1000),
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)
{
    // The parent windows own the controls and delete them; the members are plain pointers for
    // reading and setting them while the dialog lives.
    auto* main = new wxBoxSizer(wxVERTICAL);

    auto* ui = new wxStaticBoxSizer(wxVERTICAL, this, L" Настройки интерфейса ");
    expanded = AddCheck(ui, IdExpanded, L"Расширенный режим (требует перезапуска программы)");
    compact = AddCheck(ui, IdCompact, L"Компактный режим (требует перезапуска программы)");
    main->Add(ui, 0, wxEXPAND | wxALL, 5);

    auto* basic = new wxStaticBoxSizer(wxVERTICAL, this, L" Основные настройки ");
    buildRoutes = AddCheck(basic, wxID_ANY, L"Построение маршрутов");
    immediateChroute =
        AddCheck(basic, IdImmediateChroute, L"Съезд без кнопки (только для съезда по заранее подготовленному маршруту)");
    indicateOptSwitches = AddCheck(basic, wxID_ANY, L"Индицировать стрелки по опт.датчикам");
    commitStopRide = AddCheck(basic, wxID_ANY, L"Подтверждать остановку поездки");
    logSyncMessages = AddCheck(basic, wxID_ANY, L"Записывать в журнал предупреждения синхронизации измерений");
    expressBell = AddCheck(basic, IdExpressBell, L"Звуковой сигнал в экспресс-оценке");
    restrictionBell = AddCheck(basic, IdRestrictionBell, L"Звуковой сигнал при ограничении скорости");
    errorMsgbox = AddCheck(basic, IdErrorMsgbox,
                           L"Показывать сообщение об ошибках паспорта (только для ручного старта поездки)");
    controlMessages = AddCheck(basic, IdControlMessages, L"Омбрик: Приём управляющих сообщений");
    autoStartConfirm = AddCheck(basic, IdAutoStartConfirm, L"Омбрик: подтверждение координаты точки старта/съезда");
    main->Add(basic, 0, wxEXPAND | wxALL, 5);

    auto* buttonsRow = new wxBoxSizer(wxHORIZONTAL);
    auto* binding = new wxStaticBoxSizer(wxVERTICAL, this, L" Кнопка привязки координат ");
    // Same order as startButtons and as the starts arrays in ShowSettings and StoreSettings. The
    // loop reads one name per button, so the two lengths have to agree.
    const wchar_t* pointNames[5] = {L"км столб", L"станция", L"стрелка", L"пикет", L"мост"};
    for (std::size_t index = 0; index < startButtons.size(); ++index)
        startButtons[index] = AddCheck(binding, wxID_ANY, pointNames[index], 1, 1);
    buttonsRow->Add(binding, 1, wxEXPAND);
    // ChrouteButton stores the position in this list, for example 2 for the switch, so a choice
    // inserted in the middle would change the meaning of settings already saved.
    chrouteButton = MakeRadio(this, L" Кнопка точки съезда ",
                              Choices({L"км столб", L"станция", L"стрелка", L"пикет", L"мост"}));
    buttonsRow->Add(chrouteButton, 1, wxEXPAND);
    indicateOvrs = MakeRadio(this, L" Индикация отступлений ",
                             Choices({L"4-я степень и ограничения скорости", L"3-я близкая к 4-й и выше, зазоры",
                                      L"3-я и выше", L"2-я близкая к 3-й и выше", L"2-я степень и выше"}));
    buttonsRow->Add(indicateOvrs, 1, wxEXPAND);
    main->Add(buttonsRow, 0, wxEXPAND);

    auto* addressRow = new wxBoxSizer(wxHORIZONTAL);
    sensor = new VScreenBox(this, L" IP-адрес источника (ПЭВМ-1) ", 1);
    sensor->AddTextValue(L"", 100, IdSensor, false);
    sensor->ApplySizer();
    addressRow->Add(sensor, 0, wxEXPAND);
    receivers = new VScreenBox(this, L" IP-адреса приёмников ", 3);
    for (int id : ReceiverIds)
        receivers->AddTextValue(L"", 100, id, false);
    receivers->ApplySizer();
    addressRow->Add(receivers, 0, wxEXPAND);
    packetFormat = MakeRadio(this, L" Формат пакета данных ",
                             Choices({L"Стандартный пакет (149 байт)", L"Расширенный пакет (157 байт)"}));
    addressRow->Add(packetFormat, 1, wxEXPAND);
    main->Add(addressRow, 0, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, L"OK"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    main->Add(buttons, 0, wxALL, 5);

    // The values go in before the layout is computed and before the handlers are bound.
    ShowSettings(GetKespConfig());
    SetSizerAndFit(main);
    // The first fit took the size that the controls need; the larger minimum set here takes effect
    // with the Fit that follows.
    main->SetMinSize(800, 600);
    Fit();
    ApplyWindowTheme(this);
    CentreOnScreen();

    // These two boxes act at once because ticking one mode has to clear the other. The other
    // controls are read when OK is pressed.
    Bind(wxEVT_CHECKBOX, &VKespSetupDialog::OnExpanded, this, IdExpanded);
    Bind(wxEVT_CHECKBOX, &VKespSetupDialog::OnCompact, this, IdCompact);
}

void VKespSetupDialog::ShowSettings(const VKespConfig& s)
{
    expanded->SetValue(s.ExpandedMode.value);
    compact->SetValue(s.CompactMode.value);
    buildRoutes->SetValue(s.BuildRoutes.value);
    immediateChroute->SetValue(s.ImmediateChroute.value);
    indicateOptSwitches->SetValue(s.IndicateOptSwitches.value);
    commitStopRide->SetValue(s.CommitStopRide.value);
    logSyncMessages->SetValue(s.LogSyncMessages.value);
    expressBell->SetValue(s.ExpressBell.value);
    restrictionBell->SetValue(s.RestrictionBell.value);
    errorMsgbox->SetValue(s.ErrorMsgbox.value);
    controlMessages->SetValue(s.ControlMessages.value);
    autoStartConfirm->SetValue(s.AutoStartConfirmCoord.value);
    // Listed in the order of startButtons; swapping two entries would show one setting under the
    // label of another.
    const bool starts[5] = {s.StartKMS.value, s.StartStation.value, s.StartSwitch.value, s.StartPicket.value,
                            s.StartBridge.value};
    for (std::size_t index = 0; index < startButtons.size(); ++index)
        startButtons[index]->SetValue(starts[index]);
    chrouteButton->SetSelection(s.ChrouteButton.value);
    indicateOvrs->SetSelection(s.IndicateOvrs.value);
    packetFormat->SetSelection(s.PacketFormat.value);
    sensor->SetValue(0, s.Sensor.value);
    // Pointers spare a copy of the six strings; the index is the row in the receivers box.
    const std::wstring* recv[6] = {&s.Recv1.value, &s.Recv2.value, &s.Recv3.value,
                                   &s.Recv4.value, &s.Recv5.value, &s.Recv6.value};
    for (std::size_t index = 0; index < 6; ++index)
        receivers->SetValue(index, *recv[index]);
}

// Changes the configuration in memory and leaves writing the file to ShowModal. A control missing
// here would show its setting but lose the operator's change.
void VKespSetupDialog::StoreSettings(VKespConfig& s) const
{
    s.ExpandedMode.value = expanded->GetValue();
    s.CompactMode.value = compact->GetValue();
    s.BuildRoutes.value = buildRoutes->GetValue();
    s.IndicateOptSwitches.value = indicateOptSwitches->GetValue();
    s.CommitStopRide.value = commitStopRide->GetValue();
    s.LogSyncMessages.value = logSyncMessages->GetValue();
    // Pointers to the entries, because the loop writes into the configuration itself; just the
    // value of an entry is replaced.
    VConfigValue<bool>* starts[5] = {&s.StartKMS, &s.StartStation, &s.StartSwitch, &s.StartPicket, &s.StartBridge};
    for (std::size_t index = 0; index < startButtons.size(); ++index)
        starts[index]->value = startButtons[index]->GetValue();
    s.ChrouteButton.value = chrouteButton->GetSelection();
    s.PacketFormat.value = packetFormat->GetSelection();
    s.ImmediateChroute.value = immediateChroute->GetValue();
    s.ExpressBell.value = expressBell->GetValue();
    s.RestrictionBell.value = restrictionBell->GetValue();
    s.ControlMessages.value = controlMessages->GetValue();
    s.IndicateOvrs.value = indicateOvrs->GetSelection();
    s.AutoStartConfirmCoord.value = autoStartConfirm->GetValue();
    s.ErrorMsgbox.value = errorMsgbox->GetValue();
    VConfigValue<std::wstring>* recv[6] = {&s.Recv1, &s.Recv2, &s.Recv3, &s.Recv4, &s.Recv5, &s.Recv6};
    for (std::size_t index = 0; index < 6; ++index)
        recv[index]->value = receivers->GetValueText(index);
    s.Sensor.value = sensor->GetValueText(0);
}

// A result other than OK returns before the configuration is touched. With OK the values are
// changed first and saved second: when saving fails, the operator sees the reason, the new values
// stay in memory and the result is still wxID_OK.
int VKespSetupDialog::ShowModal()
{
    CentreOnScreen();
    const int result = VKespDialog::ShowModal();
    if (result != wxID_OK)
        return result;
    WriteLog(LogLevelDebug, L"Обновление настроек KESP");
    VKespConfig& settings = GetKespConfig();
    StoreSettings(settings);
    WriteLog(LogLevelDebug, L"Запись настроек KESP в файл");
    std::wstring refusal;
    if (settings.Save(&refusal))
        WriteLog(LogLevelDebug, L"Настройки KESP сохранены");
    else
        ShowErrorMessage(L"Не удалось сохранить настройки KESP\n" + refusal, this);
    return result;
}

// SetValue sends no check box event, so clearing the compact mode does not start OnCompact.
// Unticking a mode leaves the other as it is, which allows both to be off.
void VKespSetupDialog::OnExpanded(wxCommandEvent& event)
{
    if (event.IsChecked())
        compact->SetValue(false);
}

// Mirror of OnExpanded: ticking the expanded mode and then the compact one leaves the compact one
// alone ticked.
void VKespSetupDialog::OnCompact(wxCommandEvent& event)
{
    if (event.IsChecked())
        expanded->SetValue(false);
}
