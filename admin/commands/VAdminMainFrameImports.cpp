// The frame's imports of outside measurements into ride files: the rides of measuring trolleys, the accelerations
// of the Аксиома system and the PPR file codes of another recording of a ride; and the rails of measured rides
// rebuilt in three dimensions; the PPR machine's own results fetched into a ride.

#include "admin/mainframe/VAdminMainFrame.h"

#include <memory>

#include <wx/busyinfo.h>
#include <wx/msgdlg.h>

#include "admin/commands/AccelerationsImport.h"
#include "admin/commands/CommandSupport.h"
#include "admin/commands/PprFileCodes.h"
#include "admin/commands/PprMachineImport.h"
#include "admin/commands/PprRailProfiles.h"
#include "admin/commands/TrolleyRideImport.h"
#include "admin/commands/TrolleyXyz.h"
#include "admin/commands/VRideBatch.h"
#include "admin/dialogs/VImportCartTrailDialog.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/VListModel.h"
#include "uilib/trees/VDirectionTree.h"

namespace
{
// Turns a missing connection into an exception instead of dereferencing a null pointer. Call it
// inside ShowingErrors, as the imports below do, so that the message ends in an error box and does
// not leave the command handler.
VIBDatabase& Database(const VAdminMainFrame& frame)
{
    if (!frame.GetDatabase())
        throw VSIMPLE_EXCEPTION(L"Нет подключения к базе данных", L"");
    return *frame.GetDatabase();
}

// The dialog of the way and the file, the import into the data folder, and the lists read again (also after a
// failed import).
void LoadTrolleyRideOf(VAdminMainFrame& frame, VTrolleyMaker maker)
{
    const bool ternav = maker == VTrolleyMaker::Ternav;
    frame.UpdateSelection();
    VWaySectionItem initial;
    // The first node selected in the tree prefills the dialog with its direction and way; its
    // section is not carried over. Without a tree or a selection the dialog starts from a default
    // item.
    if (VDirectionTree* tree = frame.GetDirectionTree(); tree && tree->GetSelectedSections().GetCount() > 0)
    {
        const VNamedItem& first = tree->GetSelectedSections().GetItem(0);
        initial.directionCode = first.name;
        initial.wayCode = first.text;
    }
    // These three outlive the dialog, which is destroyed when the lambda returns.
    VWaySectionItem way;
    std::wstring trolleyFile;
    bool invert = false;
    const bool chosen = ShowingErrors(&frame,
                                      [&]
                                      {
                                          VImportCartTrailDialog dialog(&frame, frame.GetDatabase(), initial, !ternav);
                                          // Confirming without a way counts as cancelling: the
                                          // lambda returns early and trolleyFile stays empty.
                                          if (dialog.ShowModal() != wxID_OK || !dialog.HasSelectedWay())
                                              return;
                                          way = dialog.GetSelectedWay();
                                          trolleyFile = dialog.GetFilePath();
                                          invert = dialog.IsInvertCoordinates();
                                      });
    // Two different ends are tested here. An exception makes chosen false, while a cancelled
    // dialog leaves it true and is recognised only by the empty path.
    if (!chosen || trolleyFile.empty())
        return;
    {
        // The inner block limits the life of the busy message, so it is gone before the folder is
        // read again.
        wxBusyInfo busy(wxString(ternav ? L"Загрузка проезда тележки" : L"Загрузка проезда тележки (Радиоавионика)"),
                        &frame);
        ShowingErrors(&frame,
                      [&]
                      {
                          // Database(frame) is evaluated inside the lambda, so a lost connection
                          // is reported like any other import failure.
                          const std::wstring created = ImportTrolleyRide(
                              Database(frame), frame.GetListModel()->GetFolder(), way, trolleyFile, maker, invert);
                          VLogStream(LogLevelInfo) << L"Загружен проезд тележки: " << created;
                      });
    }
    frame.ReadFolder(1);
    frame.RefreshLists();
}
} // namespace

void VAdminMainFrame::OnLoadTrolleyRide(wxCommandEvent&)
{
    LoadTrolleyRideOf(*this, VTrolleyMaker::Ternav);
}

void VAdminMainFrame::OnLoadTrolleyRideRA(wxCommandEvent&)
{
    LoadTrolleyRideOf(*this, VTrolleyMaker::Radioavionika);
}

void VAdminMainFrame::OnLoadAccelerations(wxCommandEvent&)
{
    const std::wstring csvPath =
        AskOpenPath(this, L"Выберите файл CSV", GetListModel()->GetFolder(), L"Файл CSV (*.csv)|*.csv");
    if (csvPath.empty())
        return;
    wxBusyInfo busy(wxString(L"Загрузка ускорений (Аксиома)"), this);
    std::deque<VAxiomRow> rows;
    // The file is parsed before the selection is looked at, so an unreadable file is reported
    // first and ends the command.
    if (!ShowingErrors(this, [&] { rows = ReadAxiomRows(csvPath); }))
        return;
    UpdateSelection();
    const std::vector<VFileName> selected = GetSelectedFilePaths();
    // Exactly one ride must be selected: none and two are both refused with the same message.
    if (GetLayoutKind() != 0 || selected.size() != 1)
    {
        wxMessageBox(wxString(L"Необходимо выделить один файл"));
        return;
    }
    ShowingErrors(this,
                  [&]
                  {
                      const std::wstring ride = selected.front().GetFullName();
                      // The rows are moved into the import, so they must not be used after this
                      // call. The count returned goes into the log line below; it tells how many
                      // rows fell within the ride.
                      const std::size_t inside = ImportAccelerations(Database(*this), ride, std::move(rows), csvPath);
                      VLogStream(LogLevelInfo)
                          << L"Загрузка ускорений (Аксиома): " << ride << L", строк в пределах проезда: " << inside;
                  });
}

void VAdminMainFrame::OnLoadPprFileCodes(wxCommandEvent&)
{
    const std::wstring source =
        AskOpenPath(this, L"Открыть", GetListModel()->GetFolder(), L"Файлы поездок(*.c4f)|*.c4f");
    if (source.empty())
        return;
    ShowingErrors(this,
                  [&]
                  {
                      // The selection is read inside the guarded lambda, so an exception from
                      // FirstSelectedFile also ends in the error box.
                      UpdateSelection();
                      std::vector<std::wstring> selected;
                      for (const VFileName& file : GetSelectedFilePaths())
                          selected.push_back(file.GetFullName());
                      const std::wstring receiver = FirstSelectedFile(selected);
                      // Being local to the lambda, the progress window is destroyed during
                      // unwinding, before an error box is shown.
                      VProgressWindow progress(1, L"Загрузка кодов файлов ППР", false, this);
                      // The codes go from the file chosen in the dialog into the first selected
                      // ride.
                      LoadPprFileCodes(source, receiver, &progress);
                  });
}

void VAdminMainFrame::OnCalcXyzFromTrolley(wxCommandEvent&)
{
    UpdateSelection();
    const std::wstring referenceFile = AskOpenPath(this, L"Выберите файл с эталонными точками",
                                                   GetListModel()->GetFolder(), L"Файл CSV (*.csv)|*.csv");
    std::deque<VPlanePoint> references;
    // Cancelling the file dialog does not cancel the calculation: the empty path short-circuits
    // the test and the rides are calculated with no reference points. Only a chosen file that
    // cannot be read skips the batch.
    if (referenceFile.empty() || ShowingErrors(this, [&] { references = ReadReferencePoints(referenceFile); }))
    {
        // A ride that fails is logged and the next goes on; each ride done keeps its results.
        VRideBatch batch(L"Расчет координат XYZ для файла ", L" завершен с ошибкой");
        // Each ride gets the same reference points, which were read once before the loop.
        for (const VFileName& ride : GetSelectedFilePaths())
            batch.Run(ride, [&] { CalcXyzFromTrolley(ride.GetFullName(), references); });
        // Failures are gathered into one report: if two of five rides fail, a single box appears
        // after the fifth.
        if (batch.GetFailedCount() > 0)
            ShowErrorMessage(batch.Report(), this);
    }
    RefreshLists();
}

namespace
{
// One of the PPR machine's imports into the first selected main-way ride; the list shows the ride's new blocks only
// after an import that succeeded (a failed one logged why).
void LoadFromPprMachine(VAdminMainFrame& frame, const wchar_t* title,
                        bool (*import)(const VFileName&, VProgressInterface&, std::chrono::milliseconds),
                        std::chrono::milliseconds limit)
{
    frame.UpdateSelection();
    const std::vector<VFileName> selected = frame.GetSelectedFilePaths();
    if (frame.GetLayoutKind() != 0 || selected.size() != 1)
    {
        wxMessageBox(wxString(L"Необходимо выделить один файл"));
        return;
    }
    // Stays false when the import throws as well as when it returns false, so in both cases the
    // ride is not read again below.
    bool imported = false;
    ShowingErrors(&frame,
                  [&]
                  {
                      // The unique_ptr owns the progress window and closes it when the lambda
                      // ends, also through an exception.
                      const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, title, false));
                      imported = import(selected.front(), *progress, limit);
                  });
    // Reads the ride again into the list model; the refresh after it runs whether or not the
    // import succeeded.
    if (imported)
        frame.GetListModel()->AddFile(selected.front());
    frame.RefreshLists();
}
} // namespace

void VAdminMainFrame::OnLoadPprData(wxCommandEvent&)
{
    // Both PPR commands share one path and differ in the title, the import function and the time
    // limit passed to it. A further import must have the same signature to fit in here.
    LoadFromPprMachine(*this, L"Загрузка данных с машины ППР", &ImportPprData, PPR_EXCHANGE_LIMIT);
}

void VAdminMainFrame::OnLoadPprRailProfiles(wxCommandEvent&)
{
    LoadFromPprMachine(*this, L"Загрузка диаграмм поперечных сечений рельсов с машины ППР", &ImportPprRailProfiles,
                       IMAGE_EXCHANGE_LIMIT);
}
