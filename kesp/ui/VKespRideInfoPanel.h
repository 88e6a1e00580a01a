#pragma once

// Where the car is during a ride, the speeds and norms that apply there, and the operator's switches for the
// printed tape and the side track. Filled only from copies the main window takes from the ride control.

#include <string>

#include <wx/panel.h>

class VScreenBox;
class wxCheckBox;
struct VFramePassportFields;
struct VKespLiveValues;
struct VRideInfoRecord;

// 0 "ж/б", 1 "ж/б до 96 г.", 2 "дерево", any other kind "не указано".
std::wstring SleeperKindText(int kind);

class VKespRideInfoPanel : public wxPanel
{
public:
    enum
    {
        IdPrintGeometry = 119,
        IdPrintExtra = 120,
        IdPrintExtra2330 = 121,
        IdSideTrack = 123,
    };

    // Variant 2 puts everything in one row; 0 and 1 use three rows.
    VKespRideInfoPanel(wxWindow* parent, int variant);

    // The coordinate, the speed, the speeds and norms that apply; the switches again from their settings.
    void ShowRideInfo(const VKespLiveValues& values, const VFramePassportFields& passport);
    void ShowPosition(const VRideInfoRecord& position);
    // The four switches on or off; off also unticks the side track.
    void EnableRideControls(bool enable);
    // Empties the position, coordinate, norms and speeds boxes.
    void Clear();

    VScreenBox* GetPositionBox() const { return positionBox; }
    VScreenBox* GetCoordinateBox() const { return coordinateBox; }
    VScreenBox* GetNormsBox() const { return normsBox; }
    VScreenBox* GetSpeedsBox() const { return speedsBox; }

private:
    void ShowSwitches();
    void OnPrintGeometry(wxCommandEvent& event);
    void OnPrintExtra(wxCommandEvent& event);
    void OnPrintExtra2330(wxCommandEvent& event);
    void OnSideTrack(wxCommandEvent& event);

    VScreenBox* positionBox = nullptr;
    VScreenBox* coordinateBox = nullptr;
    VScreenBox* normsBox = nullptr;
    VScreenBox* speedsBox = nullptr;
    wxCheckBox* printGeometry = nullptr;
    wxCheckBox* printExtra = nullptr;
    wxCheckBox* printExtra2330 = nullptr;
    wxCheckBox* sideTrack = nullptr;
};
