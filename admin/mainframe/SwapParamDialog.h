#pragma once

// The swap of parameter pairs that a main-way ride file recorded with their sides or axes interchanged: the GPS
// coordinates, the coordinates and the rail profile channels of the two rails. Confirming swaps the checked groups
// and saves the file in place; one failed swap saves nothing.

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/dialog.h>

#include "baselib/folders/VFileName.h"

class wxButton;
class wxCheckBox;

class SwapParamDialog : public wxDialog
{
public:
    using VPair = std::pair<std::int32_t, std::int32_t>;
    // The pairs of each group, in the order of the check boxes; each pair is swapped first with second.
    static const std::vector<std::vector<VPair>>& Groups();

    SwapParamDialog(wxWindow* parent, const VFileName& file);

    // On OK swaps the checked groups; when every swap succeeded saves the file and says "Операция завершена".
    // Returns the modal result. Errors of the data set and the file layer leave it.
    int ShowModal() override;

    wxCheckBox* GetBox(std::size_t group) const { return boxes.at(group); }
    wxButton* GetOkButton() const { return okButton; }

private:
    VFileName file;
    std::vector<wxCheckBox*> boxes;
    wxButton* okButton = nullptr;
};
