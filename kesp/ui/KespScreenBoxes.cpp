/*
 * Builds, aligns and clears value boxes through the shared VScreenBox.
 */
#include "kesp/ui/KespScreenBoxes.h"

#include <wx/textctrl.h>

#include "grlib/drawing/VScreenBox.h"

VScreenBox* MakeValueBox(wxWindow* parent, const std::wstring& title, const std::vector<std::wstring>& labels,
                         int width, int columns)
{
    auto* box = new VScreenBox(parent, title, columns);
    for (const std::wstring& label : labels)
        box->AddTextValue(label, width, wxID_ANY, true);
    // Applied last, once all the values have been added.
    box->ApplySizer();
    return box;
}

void SetValueAlignment(VScreenBox& box, std::size_t index, int alignment)
{
    wxTextCtrl* text = box.GetValueBox(index)->GetTextBox();
    if (text == nullptr)
        return;
    // The old alignment bits go first, or centre and right could both stay set. wxTE_LEFT is zero
    // in wxWidgets, so any alignment other than 0 or 1 ends up left.
    long style = text->GetWindowStyleFlag() & ~(wxTE_CENTRE | wxTE_RIGHT | wxTE_LEFT);
    if (alignment == 0)
        style |= wxTE_CENTRE;
    else if (alignment == 1)
        style |= wxTE_RIGHT;
    text->SetWindowStyleFlag(style);
}

void ClearValues(VScreenBox& box)
{
    for (std::size_t index = 0; index < box.GetValueCount(); ++index)
        box.SetValue(index, L"");
}
