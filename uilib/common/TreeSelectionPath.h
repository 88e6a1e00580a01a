#pragma once

// The text path of a tree control's selected item, kept by the main windows to select it again next time.

#include <wx/string.h>

class wxTreeCtrl;

// "item;parent;grandparent", up to but without the root; empty when nothing or the root is selected.
wxString GetTreeSelectionPath(const wxTreeCtrl* tree);
