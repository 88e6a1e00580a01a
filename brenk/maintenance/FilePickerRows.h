#pragma once

// The rows of label and file picker of the administration dialogs, and their closing layout.

#include <wx/filepicker.h>

class wxDialog;
class wxFlexGridSizer;

inline constexpr const wchar_t* DatabaseFilesFilter = L"Файлы Interbase(*.fdb;*.gdb)|*.fdb;*.gdb";
inline constexpr const wchar_t* BackupFilesFilter = L"Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk";
inline constexpr const wchar_t* AllFilesFilter = L"Все файлы(*.*)|*.*";

enum class VFilePickerMode
{
    // Open: the file must exist.
    Read,
    // Save: no overwrite prompt.
    Write,
};

// A grid of two columns, the second stretching.
wxFlexGridSizer* FieldGrid();
// A small picker 400 pixels wide with a text field, after its label.
wxFilePickerCtrl* AddFilePickerRow(wxWindow* parent, wxFlexGridSizer* grid, const wchar_t* label,
                                   const wchar_t* filter, VFilePickerMode mode);
// The grid above the buttons "ОК" and "Отмена"; the dialog fitted to it and centred.
void FinishFileDialogLayout(wxDialog* dialog, wxFlexGridSizer* grid);
