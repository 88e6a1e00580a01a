#pragma once

// The removal of what users added to a main-way ride file (manual rejections, curve, straight and profile
// markings, side ways, camera pictures, the measuring tape, the complex joint evaluation): one check box per kind,
// enabled when the file holds that kind; confirming removes the blocks of the checked kinds from the file in place.

#include <cstdint>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "baselib/folders/VFileName.h"

class wxButton;
class wxCheckBox;

class DelUserDataDialog : public wxDialog
{
public:
    // One kind of user data: the text of its check box and the parameter codes of its blocks.
    struct VKind
    {
        const char* text;
        std::vector<std::int32_t> codes;
    };
    // The kinds in the order of the check boxes.
    static const std::vector<VKind>& Kinds();

    // Reads which kinds the file holds; a file that does not open holds none.
    DelUserDataDialog(wxWindow* parent, const VFileName& file);

    // On OK removes the blocks of the checked kinds and says "Операция завершена", or shows in an error box why a
    // file that no longer opens for writing or a block that stays kept it from that; returns the modal result.
    int ShowModal() override;

    wxCheckBox* GetBox(std::size_t kind) const { return boxes.at(kind); }
    wxButton* GetOkButton() const { return okButton; }

private:
    // The failure's text; empty when every block of the checked kinds left the file.
    std::wstring RemoveChecked() const;

    VFileName file;
    std::vector<wxCheckBox*> boxes;
    wxButton* okButton = nullptr;
};
