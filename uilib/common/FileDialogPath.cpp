#include "uilib/common/FileDialogPath.h"

#include <wx/filename.h>

wxString ChosenFilePath(const wxFileDialog& dialog)
{
    const wxString path = dialog.GetPath();
    if (!path.empty())
        return path;
    return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

wxArrayString ChosenFileNames(wxFileDialog& dialog)
{
    wxArrayString names;
    dialog.GetFilenames(names);
    if (!names.empty())
        return names;
    // An unseen chooser holds the name it was given, which it reports only as the name of a single file.
    const long style = dialog.GetWindowStyleFlag();
    dialog.SetWindowStyleFlag(style & ~wxFD_MULTIPLE);
    const wxString name = dialog.GetFilename();
    dialog.SetWindowStyleFlag(style);
    if (!name.empty())
        names.push_back(name);
    return names;
}
