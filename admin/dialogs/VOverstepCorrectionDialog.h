#pragma once

// "Корректировка отступлений": the stored oversteps of one ride in a list that corrects them by hand, with a
// degree filter. The list changes the ride's overstep list at once; OK writes the corrections into the ride's
// history and saves the ride, and ends only when the ride was saved (a failed save shows its error and keeps the
// dialog open). "Отмена" after a change warns that the measurements were not saved and saves nothing.

#include <array>
#include <cstddef>

#include <wx/dialog.h>

class VDataSet;
class VOverstepCorrectionControl;
class wxCheckBox;

class VOverstepCorrectionDialog : public wxDialog
{
public:
    // The ride has its overstep list (OVRS3) and passport data loaded, and the series the editor reads where the
    // file has them (ABS_COORD, DPP, GPS) and its history.
    VOverstepCorrectionDialog(wxWindow* parent, VDataSet& ride);

    bool IsModified() const;
    VOverstepCorrectionControl* GetList() const { return list; }
    // "Без степени", "2 степень", "3 степень".
    wxCheckBox* GetDegreeBox(std::size_t i) const { return degreeBoxes.at(i); }

private:
    void OnDegrees(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    VDataSet& ride;
    VOverstepCorrectionControl* list = nullptr;
    std::array<wxCheckBox*, 3> degreeBoxes{};
    // Messages of the list already in the ride's history: a save that failed is not written twice.
    std::size_t recorded = 0;
};
