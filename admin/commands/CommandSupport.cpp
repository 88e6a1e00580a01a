/*
 * Gives the menu commands their common steps, with two ways of ending early. A cancelled dialog is
 * an ordinary result, an empty path, which callers must test before use. A missing selection or a
 * parameter that does not load is an exception.
 */
#include "admin/commands/CommandSupport.h"

#include <wx/filedlg.h>

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VException.h"
#include "calclib/dataset/VDataSet.h"
#include "uilib/common/FileDialogPath.h"

const std::wstring& FirstSelectedFile(const std::vector<std::wstring>& selectedFiles)
{
    // The check comes first because front() of an empty vector is undefined. The reference
    // returned points into the caller's vector and is valid only as long as that element is.
    if (selectedFiles.empty())
        throw VSIMPLE_EXCEPTION(L"Необходимо выделить один файл", L"");
    return selectedFiles.front();
}

namespace
{
std::wstring AskPath(wxWindow* parent, const std::wstring& title, const std::wstring& folder,
                     const std::wstring& proposedName, const std::wstring& filter, long style)
{
    wxFileDialog dialog(parent, title, folder, proposedName, filter, style);
    if (dialog.ShowModal() != wxID_OK)
        return std::wstring();
    return ChosenFilePath(dialog).ToStdWstring();
}
} // namespace

std::wstring AskSavePath(wxWindow* parent, const std::wstring& title, const std::wstring& folder,
                         const std::wstring& proposedName, const std::wstring& filter)
{
    // Just the proposed name is sanitized, since it may be built from data; the folder is passed
    // as it is.
    return AskPath(parent, title, folder, VFileName::SanitizeName(proposedName), filter,
                   wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
}

std::wstring AskOpenPath(wxWindow* parent, const std::wstring& title, const std::wstring& folder,
                         const std::wstring& filter)
{
    return AskPath(parent, title, folder, std::wstring(), filter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
}

void LoadRideParameters(VDataSet& ride, std::initializer_list<std::int32_t> codes)
{
    // Stops at the first failure; the codes before it stay loaded in the ride.
    for (const std::int32_t code : codes)
        if (!ride.Load(code))
            throw VSIMPLE_EXCEPTION(MakeNotLoadedText(code, L""), ride.GetLastError());
}
