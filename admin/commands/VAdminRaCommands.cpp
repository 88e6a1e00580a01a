/*
 * Binds six menu commands to handlers that work on the selected ride files. The three imports
 * share one path: selection, import function, one message, files read again into the list. The
 * export goes over all selected files under its own progress window, while the two corrections
 * first demand exactly one main-way file. The handlers keep no state between calls; everything
 * they need comes from the command context held by the object.
 */
#include "admin/commands/VAdminRaCommands.h"

#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include "admin/commands/RaGapExport.h"
#include "admin/commands/RaXmlImport.h"
#include "admin/commands/RideCorrections.h"
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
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
void ImportFromRa(const VAdminCommandContext& parts, VRaImport import)
{
    // The paths are read from the selection, so it is brought up to date first. The copy in files
    // then serves both the import and the reading again.
    parts.lists.UpdateSelection();
    const std::vector<VFileName> files = parts.lists.GetSelectedFilePaths();
    std::wstring errors;
    bool added = false;
    // Both results are filled through references. If the import throws, added keeps its false.
    ShowingErrors(&parts.window, [&] { added = import(files, errors); });
    // As the system has it: an error when some records went in nevertheless, a warning when none did.
    if (!errors.empty())
        wxMessageBox(wxString(errors), added ? L"Ошибка" : L"Предупреждение",
                     wxOK | (added ? wxICON_ERROR : wxICON_WARNING), &parts.window);
    // Done even after errors, because some records may have been written before them.
    for (const VFileName& file : files)
        parts.listModel.AddFile(file);
    parts.controls.fileList.Refresh();
    parts.lists.Refresh();
}

// The one selected main-way file, or the message that one must be selected.
bool OneMainWayFile(const VAdminCommandContext& parts, VFileName& file)
{
    parts.lists.UpdateSelection();
    const std::vector<VFileName> selected = parts.lists.GetSelectedFilePaths();
    // Both no file and two files are refused, as is any layout but the main ways. The output
    // argument is left untouched then, so callers must use it after true alone.
    if (parts.layout.GetKind() != VAdminPaneLayout::MainWays || selected.size() != 1)
    {
        wxMessageBox(wxString(L"Необходимо выделить один файл"));
        return false;
    }
    file = selected.front();
    return true;
}
} // namespace

void VAdminRaCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdExportGapsRA, *this, &VAdminRaCommands::OnExportGapsRA);
    // The bare numbers are command ids like the named one above and have to equal those of the
    // menu items.
    registry.Add(149, *this, &VAdminRaCommands::OnImportRaBeaconShifts);
    registry.Add(148, *this, &VAdminRaCommands::OnImportRaSleepers);
    registry.Add(147, *this, &VAdminRaCommands::OnImportRaGaps);
    registry.Add(165, *this, &VAdminRaCommands::OnCorrectOversteps);
    registry.Add(84, *this, &VAdminRaCommands::OnCorrectGaps);
}

void VAdminRaCommands::OnExportGapsRA(wxCommandEvent&)
{
    ShowingErrors(&parts.window,
                  [this]
                  {
                      // Owned by the lambda, so the window is gone before ShowingErrors has
                      // control again, whether the export returns or throws.
                      std::unique_ptr<VProgressInterface> progress(
                          CreateProgressWindow(2, L"Экспорт зазоров ППР в Радиоавионику", false));
                      parts.lists.UpdateSelection();
                      const std::vector<VFileName> files = parts.lists.GetSelectedFilePaths();
                      ExportPprGapsForRa(files, VCalcOptions::Instance().UseFolder(L"RA_EXPORT_ZAZPPR_FOLDER"),
                                         *progress, &parts.window);
                  });
}

void VAdminRaCommands::OnImportRaBeaconShifts(wxCommandEvent&)
{
    ImportFromRa(parts, &ImportRaBeaconShifts);
}

void VAdminRaCommands::OnImportRaSleepers(wxCommandEvent&)
{
    ImportFromRa(parts, &ImportRaSleepers);
}

void VAdminRaCommands::OnImportRaGaps(wxCommandEvent&)
{
    ImportFromRa(parts, &ImportRaGaps);
}

void VAdminRaCommands::OnCorrectOversteps(wxCommandEvent&)
{
    VFileName file;
    if (OneMainWayFile(parts, file))
        ApplyOverstepCorrections(&parts.window, file);
}

void VAdminRaCommands::OnCorrectGaps(wxCommandEvent&)
{
    VFileName file;
    // Unlike the overstep corrections, this one also needs the database.
    if (OneMainWayFile(parts, file))
        LoadRideDataWithProgress(&parts.window, file, parts.database.Get());
}
