#pragma once

#include <wx/filedlg.h>

// The path chosen in a file dialog. A native chooser that was answered without being shown (through a modal
// dialog hook) reports no path; its folder and file name still hold the answer.
wxString ChosenFilePath(const wxFileDialog& dialog);
// The names (without folder) chosen in a dialog of several files; the same holds for a chooser answered unseen.
wxArrayString ChosenFileNames(wxFileDialog& dialog);
