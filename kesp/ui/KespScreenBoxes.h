#pragma once

// The value boxes of the on-board program's panels and dialogs, built from the shared value box panel.

#include <string>
#include <vector>

class VScreenBox;
class wxWindow;

// A box with the title (none when empty) in the given number of columns, one text value of the width per label,
// each read-only (window id -1) and right-aligned, with its sizer applied.
VScreenBox* MakeValueBox(wxWindow* parent, const std::wstring& title, const std::vector<std::wstring>& labels,
                         int width, int columns = 1);

// The alignment of the value's text: 0 centred, 1 right, -1 left; a value without a text box is left alone.
void SetValueAlignment(VScreenBox& box, std::size_t index, int alignment);

// Every value's text to empty.
void ClearValues(VScreenBox& box);
