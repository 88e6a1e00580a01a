#pragma once

// The latest measured values of a ride, grouped by parameter in value boxes. Filled only from copies the main
// window takes from the ride control.

#include <wx/panel.h>

class VScreenBox;
struct VKespLiveValues;

class VKespParamInfoPanel : public wxPanel
{
public:
    // The boxes in the order they are laid out.
    enum Box
    {
        Dpp,
        Pits,
        Richs,
        Temperature,
        Wear,
        GapOptical,
        GapMagnetic,
        ShortUnevenness,
        AxleBox,
        Gnss,
        Accelerations,
        Gauge,
        Ins,
        LevelSlope,
        RollPitch,
        Plan,
        RailLength,
        ProfileMain,
        WearInner,
        WearOuter,
        WearVertical,
        Cant,
        Tilt,
        Step,
        BoxCount,
    };

    explicit VKespParamInfoPanel(wxWindow* parent);

    void ShowValues(const VKespLiveValues& values);
    // Empties every box except the roll and pitch.
    void Clear();

    VScreenBox* GetBox(Box box) const { return boxes[box]; }

private:
    VScreenBox* boxes[BoxCount] = {};
};
