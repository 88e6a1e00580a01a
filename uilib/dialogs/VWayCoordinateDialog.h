#pragma once

// "Координата": a kilometre and a metre in two spin fields. Given the ride, the fields keep to the ride's kilometres
// and to the metres of the chosen kilometre as the passport knows them.

#include <memory>

#include <wx/dialog.h>

#include "baselib/types/VWayCoord.h"

class VDataSet;
class wxSpinCtrl;
class wxSpinEvent;

class VWayCoordinateDialog : public wxDialog
{
public:
    VWayCoordinateDialog(wxWindow* parent, const VWayCoord& start, std::shared_ptr<VDataSet> ride);

    // The values entered after OK, the starting coordinate otherwise.
    const VWayCoord& GetCoordinate() const { return coordinate; }
    wxSpinCtrl* GetKmField() const { return kmField; }
    wxSpinCtrl* GetMetreField() const { return metreField; }

private:
    void SetMetreRange(std::int32_t km);
    void OnOK(wxCommandEvent& event);
    void OnKmChanged(wxSpinEvent& event);

    VWayCoord coordinate;
    std::shared_ptr<VDataSet> ride;
    wxSpinCtrl* kmField = nullptr;
    wxSpinCtrl* metreField = nullptr;
};
