// The frame's commands for the outside system of Радиоавионика (the export of the PPR rail gaps, the imports of the
// trolley's findings) and the hand corrections of one ride's gaps and oversteps.

#include "admin/mainframe/VAdminMainFrame.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/msgdlg.h>

#include "admin/commands/RaGapExport.h"
#include "admin/commands/RaXmlImport.h"
#include "admin/commands/RideCorrections.h"
#include "baselib/progress/VProgressInterface.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"

namespace
{
using VRaImport = bool (*)(const std::vector<VFileName>&, std::wstring&);

// The import over every selected file; its per-file errors in one box, then every file read again into the
// main-way list, whatever the layout.
void ImportFromRa(VAdminMainFrame& frame, VRaImport import)
{
    frame.UpdateSelection();
    const std::vector<VFileName> files = frame.GetSelectedFilePaths();
    std::wstring errors;
    bool added = false;
    ShowingErrors(&frame, [&] { added = import(files, errors); });
    // As the system has it: an error when some records went in nevertheless, a warning when none did.
    if (!errors.empty())
        wxMessageBox(wxString(errors), added ? L"Ошибка" : L"Предупреждение",
                     wxOK | (added ? wxICON_ERROR : wxICON_WARNING), &frame);
    for (const VFileName& file : files)
        frame.GetListModel()->AddFile(file);
    frame.GetFileList()->Refresh();
    frame.RefreshLists();
}

// The one selected main-way file, or the message that one must be selected.
bool OneMainWayFile(VAdminMainFrame& frame, VFileName& file)
{
    frame.UpdateSelection();
    const std::vector<VFileName> selected = frame.GetSelectedFilePaths();
    if (frame.GetLayoutKind() != VAdminMainFrame::MainWays || selected.size() != 1)
    {
        wxMessageBox(wxString(L"Необходимо выделить один файл"));
        return false;
    }
    file = selected.front();
    return true;
}
} // namespace

void VAdminMainFrame::OnExportGapsRA(wxCommandEvent&)
{
    ShowingErrors(this, [this] {
        std::unique_ptr<VProgressInterface> progress(
            CreateProgressWindow(2, L"Экспорт зазоров ППР в Радиоавионику", false));
        UpdateSelection();
        const std::vector<VFileName> files = GetSelectedFilePaths();
        ExportPprGapsForRa(files, VCalcOptions::Instance().UseFolder(L"RA_EXPORT_ZAZPPR_FOLDER"), *progress, this);
    });
}

void VAdminMainFrame::OnImportRaBeaconShifts(wxCommandEvent&)
{
    ImportFromRa(*this, &ImportRaBeaconShifts);
}

void VAdminMainFrame::OnImportRaSleepers(wxCommandEvent&)
{
    ImportFromRa(*this, &ImportRaSleepers);
}

void VAdminMainFrame::OnImportRaGaps(wxCommandEvent&)
{
    ImportFromRa(*this, &ImportRaGaps);
}

void VAdminMainFrame::OnCorrectOversteps(wxCommandEvent&)
{
    VFileName file;
    if (OneMainWayFile(*this, file))
        ApplyOverstepCorrections(this, file);
}

void VAdminMainFrame::OnCorrectGaps(wxCommandEvent&)
{
    VFileName file;
    if (OneMainWayFile(*this, file))
        LoadRideDataWithProgress(this, file, GetDatabase());
}
