#pragma once

// The ticks of a check list box as the import and comparison dialogs read and change them.

#include <vector>

class wxCheckListBox;

// Whether each item is ticked, in item order.
std::vector<bool> CheckedStates(const wxCheckListBox& list);
// Whether any item is ticked.
bool AnyChecked(const wxCheckListBox& list);
// Every item's tick turned over.
void InvertChecks(wxCheckListBox& list);
