#pragma once

// "Импорт измерений": which measurements of outside systems go into one ride file. The PPR choices (measurements,
// rail cross-section diagrams) are offered when the ride carries the PPR file and frame codes, the Радиоавионика
// choices (gaps, sleepers, beacon-mark shifts) when it carries the Радиоавионика system coordinate; each offered
// choice starts ticked. A choice counts when its box is enabled and ticked.

#include <wx/dialog.h>

class VFileName;
class wxCheckBox;

class VImportMeasureDialog : public wxDialog
{
public:
    // A ride file that does not open offers nothing.
    VImportMeasureDialog(wxWindow* parent, const VFileName& ride);
    ~VImportMeasureDialog() override;

    wxCheckBox* pprMeasures = nullptr;
    wxCheckBox* pprDiagrams = nullptr;
    wxCheckBox* raGaps = nullptr;
    wxCheckBox* raSleepers = nullptr;
    wxCheckBox* raBeaconShifts = nullptr;

private:
    void Offer(const VFileName& ride);
};

// The box is enabled and ticked.
bool IsChosen(const wxCheckBox* box);
