#pragma once

// The removal of what users added to a main-way ride file (manual rejections, curve, straight and profile
// markings, side ways, camera pictures, the measuring tape, the complex joint evaluation): one check box per kind,
// enabled when the file holds that kind; confirming removes the blocks of the checked kinds from the file in place.

#include <cstdint>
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

    // On OK removes the blocks of the checked kinds and says "Операция завершена"; returns the modal result.
    // Errors of the file layer (a file that no longer opens for writing) leave it before anything is said.
    int ShowModal() override;

    wxCheckBox* GetBox(std::size_t kind) const { return boxes.at(kind); }
    wxButton* GetOkButton() const { return okButton; }

private:
    VFileName file;
    std::vector<wxCheckBox*> boxes;
    wxButton* okButton = nullptr;
};
