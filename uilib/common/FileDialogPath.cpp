#include "uilib/common/FileDialogPath.h"

#include <wx/filename.h>

wxString ChosenFilePath(const wxFileDialog& dialog)
{
    const wxString path = dialog.GetPath();
    if (!path.empty())
        return path;
    return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}
