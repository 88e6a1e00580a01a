#pragma once

// "Настройки программы": the layout modes, the ride switches, the overstep indication, the coordinate binding and
// route-exit buttons, the addresses of the measuring computer and of the coordinate receivers, and the coordinate
// packet format. OK stores them into the program settings and saves the settings file; any other end changes
// nothing.

#include <array>

#include "kesp/ui/VKespDialog.h"

class VKespConfig;
class VScreenBox;
class wxCheckBox;
class wxRadioBox;

class VKespSetupDialog : public VKespDialog
{
public:
    enum
    {
        IdExpanded = 319,
        IdCompact = 320,
        IdImmediateChroute = 312,
        IdExpressBell = 316,
        IdRestrictionBell = 317,
        IdErrorMsgbox = 327,
        IdControlMessages = 324,
        IdAutoStartConfirm = 326,
        IdSensor = 307,
    };

    explicit VKespSetupDialog(wxWindow* parent);

    int ShowModal() override;

    wxCheckBox* expanded = nullptr;
    wxCheckBox* compact = nullptr;
    wxCheckBox* buildRoutes = nullptr;
    wxCheckBox* immediateChroute = nullptr;
    wxCheckBox* indicateOptSwitches = nullptr;
    wxCheckBox* commitStopRide = nullptr;
    wxCheckBox* logSyncMessages = nullptr;
    wxCheckBox* expressBell = nullptr;
    wxCheckBox* restrictionBell = nullptr;
    wxCheckBox* errorMsgbox = nullptr;
    wxCheckBox* controlMessages = nullptr;
    wxCheckBox* autoStartConfirm = nullptr;
    // км столб, станция, стрелка, пикет, мост.
    std::array<wxCheckBox*, 5> startButtons{};
    wxRadioBox* chrouteButton = nullptr;
    wxRadioBox* indicateOvrs = nullptr;
    VScreenBox* sensor = nullptr;
    VScreenBox* receivers = nullptr;
    wxRadioBox* packetFormat = nullptr;

private:
    void ShowSettings(const VKespConfig& settings);
    void StoreSettings(VKespConfig& settings) const;
    void OnExpanded(wxCommandEvent& event);
    void OnCompact(wxCommandEvent& event);
};
