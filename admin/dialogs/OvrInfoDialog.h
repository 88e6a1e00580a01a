#pragma once

// The form in which the operator types one overstep by hand: an overstep to insert (kind 2) or the parameters
// of an overstep to change (kind 3, or 2 for an overstep inserted before). On OK every field is checked first;
// only when all of them are sound are the changed ones written into the record, with what follows from a new
// coordinate (absolute coordinate, measured point, order speeds, passport radius and level, bounds) and the
// recounted amount. A cancelled or refused form leaves the record as it was.

#include <array>
#include <cstdint>
#include <string>

#include <wx/dialog.h>

#include "admin/dialogs/VOverstepCorrectionControl.h"

class VScreenBox;
class wxRadioBox;

class VOverstepCorrectionControl::OvrInfoDialog : public wxDialog
{
public:
    enum : int
    {
        ID_KM = 200,
        ID_M = 201,
        ID_TYPE = 202,
        ID_DEGREE = 203,
        ID_VALUE = 204,
        ID_NORM = 205,
        ID_LENGTH = 206,
        ID_PENALTY = 207,
        ID_RESTRICTION = 208,
        ID_COMMENT = 209,
        ID_REASON = 210,
        ID_POINT = 211,
        ID_UPDATE_ORDER_SPEED = 118,
    };

    // Insertion: a new empty record, every field counting as changed.
    OvrInfoDialog(wxWindow* parent, const VOverstepRideContext& ride, std::int32_t kind);
    // Change of the record's parameters: the fields show its values.
    OvrInfoDialog(wxWindow* parent, const VOverstepRideContext& ride, const VOverstepAnalysisPtr& record,
                  std::int32_t kind);

    // OK once the record is written; Cancel when the user cancelled or changed nothing. A field that is missing or
    // no number shows its error and the form again.
    int ShowModal() override;

    const VOverstepAnalysisPtr& GetRecord() const { return record; }
    // The read-only "приказ" field.
    std::wstring GetOrderSpeedsText() const;
    // The selections of the two reason boxes, 0 to 3.
    int GetReason() const;
    int GetPoint() const;

    // "сапс200/120" and the like: the categories named by their prefix, the first plain speed for passengers, the
    // second for freight, further ones for empty freight; freight takes the passenger speed when it has none.
    static VSpeeds ParseRestriction(const std::wstring& text);
    // How many oversteps the overstep counts as, by its base type, degree and length.
    static std::int32_t OverstepAmount(std::uint32_t type, std::size_t degree, double length);

private:
    // What the fields hold once they are checked.
    struct VTyped;

    void CreateControls();
    void FillControls();
    void OnFieldChanged(wxCommandEvent& event);
    void OnUpdateOrderSpeed(wxCommandEvent& event);
    bool IsTouched(int id) const { return touched[static_cast<std::size_t>(id - ID_KM)]; }
    // The error text of the first field that is missing or no number; empty when all are sound.
    std::wstring Check(VTyped& typed) const;
    std::wstring ReadCoordinate(VWayCoord& way) const;
    void Apply(const VTyped& typed);
    void ApplyCoordinate(const VWayCoord& way);
    // The bounds around the new coordinate, and the measured points there.
    void ApplyBounds(double length);

    VOverstepRideContext ride;
    VOverstepAnalysisPtr record;
    std::int32_t kind;
    std::array<bool, 12> touched{};
    VScreenBox* place = nullptr;
    VScreenBox* measure = nullptr;
    VScreenBox* speeds = nullptr;
    wxRadioBox* reason = nullptr;
    wxRadioBox* point = nullptr;
};
