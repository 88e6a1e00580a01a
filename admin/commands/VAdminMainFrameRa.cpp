// The frame's commands for the outside system of Радиоавионика.

#include "admin/mainframe/VAdminMainFrame.h"

#include <memory>

#include "admin/commands/RaGapExport.h"
#include "baselib/progress/VProgressInterface.h"
#include "calclib/options/VCalcOptions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"

void VAdminMainFrame::OnExportGapsRA(wxCommandEvent&)
{
    ShowingErrors(this, [this] {
        std::unique_ptr<VProgressInterface> progress(
            CreateProgressWindow(2, L"Экспорт зазоров ППР в Радиоавионику", false));
        UpdateSelection();
        const std::vector<VFileName> files = GetSelectedFilePaths();
        ExportPprGapsForRa(files, VCalcOptions::Instance().GetVar(L"RA_EXPORT_ZAZPPR_FOLDER").GetValue(), *progress,
                           this);
    });
}
