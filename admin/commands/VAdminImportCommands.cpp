/*
 * Brings outside measurements into rides: a handler asks for a source file or checks the selected
 * ride, runs the import under ShowingErrors, and in most cases refreshes the lists. The two
 * trolley commands share LoadTrolleyRideOf and differ in the maker, while the two machine commands
 * share LoadFromPprMachine and differ in the import function and its time limit. The selection is
 * brought up to date from the controls before it is read.
 */
#include "admin/commands/VAdminImportCommands.h"

#include <memory>

#include <wx/busyinfo.h>
#include <wx/frame.h>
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
#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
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
// Turns a missing connection into an exception with a message for the user. It therefore has to be
// called inside ShowingErrors, as both imports that need the database do.
VIBDatabase& Database(const VAdminCommandContext& parts)
{
    if (!parts.database.Get())
        throw VSIMPLE_EXCEPTION(L"Нет подключения к базе данных", L"");
    return *parts.database.Get();
}

// The dialog of the way and the file, the import into the data folder, and the lists read again (also after a
// failed import).
void LoadTrolleyRideOf(const VAdminCommandContext& parts, VTrolleyMaker maker)
{
    const bool ternav = maker == VTrolleyMaker::Ternav;
    parts.lists.UpdateSelection();
    VWaySectionItem initial;
    // The first way selected in the tree is offered as the dialog's starting value. With nothing
    // selected the dialog gets an empty item.
    if (VDirectionTree& tree = parts.controls.directionTree; tree.GetSelectedSections().GetCount() > 0)
    {
        const VNamedItem& first = tree.GetSelectedSections().GetItem(0);
        initial.directionCode = first.name;
        initial.wayCode = first.text;
    }
    // These three outlive the dialog and are filled only after it was confirmed with a way
    // selected. On any other outcome the file path stays empty.
    VWaySectionItem way;
    std::wstring trolleyFile;
    bool invert = false;
    const bool chosen =
        ShowingErrors(&parts.window,
                      [&]
                      {
                          VImportCartTrailDialog dialog(&parts.window, parts.database.Get(), initial, !ternav);
                          if (dialog.ShowModal() != wxID_OK || !dialog.HasSelectedWay())
                              return;
                          way = dialog.GetSelectedWay();
                          trolleyFile = dialog.GetFilePath();
                          invert = dialog.IsInvertCoordinates();
                      });
    // Two different endings are caught here: chosen is false when the dialog failed with an error
    // already shown, and the path is empty when the user cancelled or selected no way.
    if (!chosen || trolleyFile.empty())
        return;
    {
        // The busy notice lives only in this block, so it is gone before the lists are read again.
        wxBusyInfo busy(wxString(ternav ? L"Загрузка проезда тележки" : L"Загрузка проезда тележки (Радиоавионика)"),
                        &parts.window);
        ShowingErrors(&parts.window,
                      [&]
                      {
                          // The connection is checked while the arguments are evaluated, so
                          // without a database the import does not start at all.
                          const std::wstring created = ImportTrolleyRide(Database(parts), parts.listModel.GetFolder(),
                                                                         way, trolleyFile, maker, invert);
                          VLogStream(LogLevelInfo) << L"Загружен проезд тележки: " << created;
                      });
    }
    parts.lists.ReadFolder(true);
    parts.lists.Refresh();
}
} // namespace

void VAdminImportCommands::Register(VAdminCommandRegistry& registry)
{
    registry.Add(VAdminCommandIds::IdLoadTrolleyRide, *this, &VAdminImportCommands::OnLoadTrolleyRide);
    registry.Add(VAdminCommandIds::IdLoadTrolleyRideRA, *this, &VAdminImportCommands::OnLoadTrolleyRideRA);
    registry.Add(VAdminCommandIds::IdLoadPprFileCodes, *this, &VAdminImportCommands::OnLoadPprFileCodes);
    registry.Add(VAdminCommandIds::IdLoadAccelerations, *this, &VAdminImportCommands::OnLoadAccelerations);
    registry.Add(VAdminCommandIds::IdCalcXyzFromTrolley, *this, &VAdminImportCommands::OnCalcXyzFromTrolley);
    registry.Add(VAdminCommandIds::IdLoadPprData, *this, &VAdminImportCommands::OnLoadPprData);
    registry.Add(VAdminCommandIds::IdLoadPprRailProfiles, *this, &VAdminImportCommands::OnLoadPprRailProfiles);
}

void VAdminImportCommands::OnLoadTrolleyRide(wxCommandEvent&)
{
    LoadTrolleyRideOf(parts, VTrolleyMaker::Ternav);
}

void VAdminImportCommands::OnLoadTrolleyRideRA(wxCommandEvent&)
{
    LoadTrolleyRideOf(parts, VTrolleyMaker::Radioavionika);
}

void VAdminImportCommands::OnLoadAccelerations(wxCommandEvent&)
{
    const std::wstring csvPath =
        AskOpenPath(&parts.window, L"Выберите файл CSV", parts.listModel.GetFolder(), L"Файл CSV (*.csv)|*.csv");
    if (csvPath.empty())
        return;
    wxBusyInfo busy(wxString(L"Загрузка ускорений (Аксиома)"), &parts.window);
    std::deque<VAxiomRow> rows;
    // The table is read before the selection is looked at, so an unreadable file is reported
    // first, whatever is selected.
    if (!ShowingErrors(&parts.window, [&] { rows = ReadAxiomRows(csvPath); }))
        return;
    parts.lists.UpdateSelection();
    const std::vector<VFileName> selected = parts.lists.GetSelectedFilePaths();
    // One table belongs to one ride, so exactly one must be selected, in the layout of kind zero.
    // Two selected rides are refused just as none are.
    if (parts.layout.GetKind() != 0 || selected.size() != 1)
    {
        wxMessageBox(wxString(L"Необходимо выделить один файл"));
        return;
    }
    ShowingErrors(&parts.window,
                  [&]
                  {
                      const std::wstring ride = selected.front().GetFullName();
                      // The rows are moved into the import and must not be used after this call.
                      // The returned count goes into the log, where it shows how much of the table
                      // fell within the ride.
                      const std::size_t inside = ImportAccelerations(Database(parts), ride, std::move(rows), csvPath);
                      VLogStream(LogLevelInfo)
                          << L"Загрузка ускорений (Аксиома): " << ride << L", строк в пределах проезда: " << inside;
                  });
}

void VAdminImportCommands::OnLoadPprFileCodes(wxCommandEvent&)
{
    const std::wstring source =
        AskOpenPath(&parts.window, L"Открыть", parts.listModel.GetFolder(), L"Файлы поездок(*.c4f)|*.c4f");
    if (source.empty())
        return;
    ShowingErrors(&parts.window,
                  [&]
                  {
                      // The selection is read after the file dialog, and inside the guarded call,
                      // so a failure in finding the receiver is shown like a failure of the import
                      // itself.
                      parts.lists.UpdateSelection();
                      std::vector<std::wstring> selected;
                      for (const VFileName& file : parts.lists.GetSelectedFilePaths())
                          selected.push_back(file.GetFullName());
                      // The chosen file gives the codes and one selected ride receives them. The
                      // other rides of a multiple selection are left unchanged.
                      const std::wstring receiver = FirstSelectedFile(selected);
                      // Being local to the lambda, the progress window is destroyed before an
                      // exception reaches ShowingErrors, so it does not stand behind the error
                      // box.
                      VProgressWindow progress(1, L"Загрузка кодов файлов ППР", false, &parts.window);
                      LoadPprFileCodes(source, receiver, &progress);
                  });
}

void VAdminImportCommands::OnCalcXyzFromTrolley(wxCommandEvent&)
{
    parts.lists.UpdateSelection();
    const std::wstring referenceFile = AskOpenPath(&parts.window, L"Выберите файл с эталонными точками",
                                                   parts.listModel.GetFolder(), L"Файл CSV (*.csv)|*.csv");
    std::deque<VPlanePoint> references;
    // The reference points are optional, which gives three cases. With no file chosen the rides
    // are calculated with an empty set of points; with a readable file its points are used for all
    // of them; with a file that fails to read, the error is shown and no ride is calculated.
    if (referenceFile.empty() || ShowingErrors(&parts.window, [&] { references = ReadReferencePoints(referenceFile); }))
    {
        // A ride that fails is logged and the next goes on; each ride done keeps its results.
        VRideBatch batch(L"Расчет координат XYZ для файла ", L" завершен с ошибкой");
        for (const VFileName& ride : parts.lists.GetSelectedFilePaths())
            batch.Run(ride, [&] { CalcXyzFromTrolley(ride.GetFullName(), references); });
        // The failures of the whole batch come in one message after the last ride, so a bad ride
        // does not stop the run with a box of its own.
        if (batch.GetFailedCount() > 0)
            ShowErrorMessage(batch.Report(), &parts.window);
    }
    parts.lists.Refresh();
}

namespace
{
// One of the PPR machine's imports into the first selected main-way ride; the list shows the ride's new blocks only
// after an import that succeeded (a failed one logged why).
void LoadFromPprMachine(const VAdminCommandContext& parts, const wchar_t* title,
                        bool (*import)(const VFileName&, VProgressInterface&, std::chrono::milliseconds),
                        std::chrono::milliseconds limit)
{
    parts.lists.UpdateSelection();
    const std::vector<VFileName> selected = parts.lists.GetSelectedFilePaths();
    // The same condition as for the accelerations: exactly one ride, in the layout of kind zero.
    if (parts.layout.GetKind() != 0 || selected.size() != 1)
    {
        wxMessageBox(wxString(L"Необходимо выделить один файл"));
        return;
    }
    // Stays false when the import throws as well as when it returns false, so both kinds of
    // failure skip the reading of the ride below.
    bool imported = false;
    ShowingErrors(&parts.window,
                  [&]
                  {
                      // Owned by the lambda, so the progress window closes before the ride is read
                      // into the list.
                      const std::unique_ptr<VProgressInterface> progress(CreateProgressWindow(1, title, false));
                      // The function pointer is either ImportPprData or ImportPprRailProfiles. The
                      // limit is passed through unchanged, in milliseconds.
                      imported = import(selected.front(), *progress, limit);
                  });
    if (imported)
        parts.listModel.AddFile(selected.front());
    parts.lists.Refresh();
}
} // namespace

void VAdminImportCommands::OnLoadPprData(wxCommandEvent&)
{
    LoadFromPprMachine(parts, L"Загрузка данных с машины ППР", &ImportPprData, PPR_EXCHANGE_LIMIT);
}

void VAdminImportCommands::OnLoadPprRailProfiles(wxCommandEvent&)
{
    // The rail profiles run under a limit of their own, separate from the one for the machine's
    // data.
    LoadFromPprMachine(parts, L"Загрузка диаграмм поперечных сечений рельсов с машины ППР", &ImportPprRailProfiles,
                       IMAGE_EXCHANGE_LIMIT);
}
