#pragma once

// The reasons of a correction that changes no overstep parameter (a deletion, a switch mark or its withdrawal):
// the correction reason and the clause of the order 1378/р. It only collects the choice; the list control
// applies the correction.

#include <wx/dialog.h>

#include "admin/dialogs/VOverstepCorrectionControl.h"

class wxRadioBox;

class VOverstepCorrectionControl::SingleOpDialog : public wxDialog
{
public:
    // The overstep only names itself in the program log, with its present correction.
    SingleOpDialog(wxWindow* parent, const VOverstepAnalysisPtr& overstep, std::int32_t kind);

    // The selections, 0 to 3.
    int GetReason() const;
    int GetPoint() const;
    wxRadioBox* GetReasonBox() const { return reason; }
    wxRadioBox* GetPointBox() const { return point; }

private:
    wxRadioBox* reason = nullptr;
    wxRadioBox* point = nullptr;
};
