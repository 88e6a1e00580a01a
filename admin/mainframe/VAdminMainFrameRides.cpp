// The frame's ride maintenance: the lists refreshed under the tree and date filters, the selected paths, the
// operator-mark counts of station rides, rides stored or updated in the database, the database list reloaded, the
// start coordinates of rides, files deleted, file and ride information, and the lists brought up to date after a
// context action.

#include "admin/mainframe/VAdminMainFrame.h"

#include "admin/dialogs/VDataExportDialog.h"
#include "admin/dialogs/VFileInfoDialog.h"
#include "admin/mainframe/VAdminCommandRegistry.h"
#include "admin/dialogs/VTrailInfoDialog.h"
#include "admin/mainframe/RideListLookup.h"
#include "admin/mainframe/SaveErrorLogOnFailure.h"
#include "admin/mainframe/VFileListCtrl.h"
#include "admin/mainframe/VListModel.h"
#include "admin/mainframe/VStationListCtrl.h"
#include "admin/mainframe/VTrailListCtrl.h"
#include "admin/mainframe/VUpdateListEvent.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "calclib/dbwriter/RideWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionExit.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VStationTree.h"

#include <boost/make_shared.hpp>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>
#include <wx/richmsgdlg.h>

namespace
{
const VFileName& RideFileOf(const VFileName& file)
{
    return file;
}

const VFileName& RideFileOf(const VTrailDescription& ride)
{
    return ride.File;
}

// Distinct operator marks of the station ride bound to track points: those whose point has a height, and all.
const char* const OpMarkCountsSql = "select (select count(distinct o.id) from stw_opmark o "
                                    "inner join stw_opmark_to_point op on op.stw_opmark_id = o.id "
                                    "inner join stw_point_to_object po on po.id = op.stw_point_to_object_id "
                                    "where o.stw_trail_id = t.id and po.height is not null), "
                                    "(select count(distinct o.id) from stw_opmark o "
                                    "inner join stw_opmark_to_point op on op.stw_opmark_id = o.id "
                                    "inner join stw_point_to_object po on po.id = op.stw_point_to_object_id "
                                    "where o.stw_trail_id = t.id) "
                                    "from stw_trail t where t.filename = ?";

// The stored selection of the list as ride files: the files in the folder, and a line of the error log for each
// ride without a file there.
template <typename Items> std::vector<VFileName> PresentFiles(const Items& items, std::wstring& errors)
{
    std::vector<VFileName> present;
    for (const auto& item : items)
    {
        const VFileName& file = RideFileOf(*item);
        if (file.GetFolders().empty())
            errors += file.GetName() + L": Файл отсутствует в папке, операция пропущена\n";
        else
            present.push_back(file);
    }
    return present;
}

// Stores or updates the rides of the main-way file list or of the main database list.
void StoreOrUpdateRides(VAdminMainFrame& frame, bool fromFileList)
{
    frame.UpdateSelection();
    std::wstring errors;
    std::wstring notices;
    if (frame.GetLayoutKind() == VAdminMainFrame::MainWays)
    {
        const std::vector<VFileName> present =
            fromFileList ? PresentFiles(frame.GetFileList()->GetSelected().GetItems(), errors)
                         : PresentFiles(frame.GetTrailList()->GetSelected().GetItems(), errors);
        VDataExportDialog dialog(&frame, L"Выберите данные для занесения/обновления", true);
        if (dialog.ShowModal() != wxID_OK)
            return;
        std::vector<VFileName> written;
        errors += WriteRideToDatabase(frame.GetDatabase(), present, false, true, dialog.GetSelection(), written,
                                      ProgressWindows(), &notices);
        frame.CheckRegistration(written);
    }
    if (fromFileList)
        frame.GetFileList()->Refresh();
    frame.GetTrailList()->Refresh();
    frame.RefreshLists();
    // Without a curve left out the command ends silently when nothing failed.
    if (notices.empty())
        SaveErrorLogOnFailure(&frame, errors, L"dataupd_errors.log");
    else
        ReportDatabaseWrite(&frame, errors, notices, L"dataupd_errors.log");
}

// The data set of a ride file opened to be saved back; false when it cannot be opened.
bool OpenForChange(VDataSet& ride, const std::wstring& path)
{
    try
    {
        ride.Open(path, VFileOpenMode::ReadWrite);
    }
    catch (const VException&)
    {
        return false;
    }
    catch (const std::exception&)
    {
        return false;
    }
    return ride.IsOpen();
}
} // namespace

void CountOpMarksWithHeight(VAdminMainFrame& frame, const VStationDescription& item)
{
    const boost::shared_ptr<VIBDatabase>& database = frame.GetDatabase();
    ShowingErrors(&frame,
                  [&]
                  {
                      VIBTransaction transaction;
                      database->StartTransaction(transaction);
                      const VIBTransactionExit exit(*database, transaction);
                      VIBDataHandlerParameter counts;
                      database->QueryWithParams(transaction, OpMarkCountsSql, {MakeTextParam(item.GetName())}, counts);
                      VListStations& files = frame.GetStationList()->GetAll();
                      const std::int64_t file = files.FindByName(item.GetName());
                      if (file < 0 || counts.GetRowCount() == 0)
                          return;
                      const auto withHeight = static_cast<std::int32_t>(counts.GetField(0, 0).GetInt());
                      const auto total = static_cast<std::int32_t>(counts.GetField(0, 1).GetInt());
                      // The shown items are the model's own: the counts reach every list that holds the file.
                      files.SetAttachCounts(static_cast<size_t>(file), withHeight, total);
                      VListTrails& rides = frame.GetStationTrailList()->GetAll();
                      const std::int64_t ride = rides.FindByName(item.GetName());
                      if (ride >= 0)
                          rides.SetAttachCounts(static_cast<size_t>(ride), withHeight, total);
                  });
}

void VAdminMainFrame::RefreshLists()
{
    const bool useDates = timeLimit->GetValue();
    const wxDateTime from = dateFrom->GetValue();
    const wxDateTime to = dateTo->GetValue();
    if (layoutKind == MainWays)
    {
        fileList->GetAll().GetItems() = listModel->GetMainFiles().GetItems();
        const VNamedItemList& sections = directionTree->GetSelectedSections();
        const int depth = GetTreeItemDepth(*directionTree, directionTree->GetSelection());
        fileList->ApplyFilter(sections, from, to, useDates, depth);
        fileList->StoreSelection();
        trailList->ApplyFilter(0, sections, from, to, useDates, depth, roadSelector->GetValue().ToStdWstring());
    }
    else if (layoutKind == StationWays)
    {
        stationList->GetAll().GetItems() = listModel->GetStationFiles().GetItems();
        const int depth = GetTreeItemDepth(*stationTree, stationTree->GetSelection());
        const std::wstring path = GetTreeSelectionPath(stationTree).ToStdWstring();
        stationList->ApplyFilter(depth, path, useDates, from, to);
        stationList->StoreSelection();
        stationTrailList->ApplyStationFilter(depth, path, useDates, from, to);
        for (const auto& item : std::vector(stationList->GetShown().GetItems()))
            CountOpMarksWithHeight(*this, *item);
    }
    ShowListStatistics();
}

std::vector<VFileName> VAdminMainFrame::GetSelectedFilePaths()
{
    std::vector<VFileName> paths;
    if (layoutKind == MainWays)
    {
        for (const auto& item : fileList->GetSelected().GetItems())
            paths.push_back(*item);
    }
    else if (layoutKind == StationWays)
    {
        for (const auto& item : stationList->GetSelected().GetItems())
            paths.push_back(*item);
    }
    return paths;
}

std::wstring VAdminMainFrame::GetSelectedFilePath()
{
    UpdateSelection();
    // With nothing selected the access fails with the out-of-range error that the main loop shows.
    if (layoutKind != MainWays)
        return stationList->GetSelected().GetItems().at(0)->GetFullName();
    return fileList->GetSelected().GetItems().at(0)->GetFullName();
}

void VAdminMainFrame::DeleteFiles()
{
    UpdateSelection();
    const bool station = layoutKind == StationWays;
    std::wstring details;
    for (const VFileName& file : GetSelectedFilePaths())
        details += file.GetFullName() + L"\n";
    const int count = station ? stationList->GetSelectedItemCount() : fileList->GetSelectedItemCount();
    wxRichMessageDialog question(this, wxString::Format(wxString::FromUTF8("Удалить %d файлов?"), count),
                                 wxString::FromUTF8("Удаление файлов"), wxYES_NO | wxICON_WARNING);
    question.ShowDetailedText(wxString(details));
    question.ShowCheckBox(wxString::FromUTF8("Переместить в корзину"),
                          adminSettings->ReadBool(L"delete_to_recycle_bin", true));
    if (question.ShowModal() != wxID_YES)
        return;
    const bool toRecycleBin = question.IsCheckBoxChecked();
    if (station)
        listModel->DeleteStationFiles(toRecycleBin);
    else
        listModel->DeleteMainFiles(toRecycleBin);
    RefreshLists();
    ShowListStatistics();
    adminSettings->Write(L"delete_to_recycle_bin", toRecycleBin);
}

void VAdminMainFrame::ShowInfo(int kind, int commandId)
{
    if (commandId == IdShowFileInfo || commandId == IdFileList || commandId == IdStationList)
    {
        bool filesChanged = false;
        bool databaseChanged = false;
        ShowingErrors(this,
                      [&]
                      {
                          const VFileName file =
                              kind != MainWays
                                  ? static_cast<const VFileName&>(*stationList->GetSelected().GetItems().at(0))
                                  : static_cast<const VFileName&>(*fileList->GetSelected().GetItems().at(0));
                          VFileInfoDialog dialog(this, file, database, GetFileInfoCommands());
                          dialog.ShowModal();
                          filesChanged = dialog.IsFileChanged();
                          databaseChanged = dialog.IsDatabaseChanged();
                      });
        if (filesChanged)
            ReadFolder(1);
        if (databaseChanged)
        {
            VProgressWindow progress(1, L"Обновление поездок в базе", false, this);
            trailList->Reload(*database, &progress, databaseFolder);
            RefreshLists();
        }
        return;
    }
    if (commandId == IdShowTrailInfo || commandId == IdTrailList || commandId == IdStationTrailList)
    {
        VTrailListCtrl* rides = kind != MainWays ? stationTrailList : trailList;
        ShowingErrors(this,
                      [&]
                      {
                          const std::wstring name = rides->GetSelected().GetItems().at(0)->File.GetName();
                          VTrailInfoDialog dialog(this, database, name);
                          dialog.ShowModal();
                      });
        return;
    }
    wxMessageBox(L"Unbound id=" + std::to_wstring(commandId));
}

void VAdminMainFrame::OnShowInfo(wxCommandEvent& event)
{
    UpdateSelection();
    ShowInfo(layoutKind, event.GetId());
}

void VAdminMainFrame::OnRefreshList(wxCommandEvent&)
{
    ReadFolder(0);
}

void VAdminMainFrame::OnStoreOrUpdateTrail(wxCommandEvent&)
{
    StoreOrUpdateRides(*this, true);
}

void VAdminMainFrame::OnUpdateTrailInBase(wxCommandEvent&)
{
    StoreOrUpdateRides(*this, false);
}

void VAdminMainFrame::OnUpdateTrailListInBase(wxCommandEvent&)
{
    VProgressWindow progress(1, L"Обновление поездок в базе", false, this);
    trailList->Reload(*database, &progress, databaseFolder);
    RefreshLists();
}

void VAdminMainFrame::OnUpdateStartCoordinates(wxCommandEvent&)
{
    UpdateSelection();
    const std::vector<VFileName> files = GetSelectedFilePaths();
    VProgressWindow progress(1, L"Обновление географических координат начала поездки", false, this);
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    for (const VFileName& file : files)
    {
        progress.SetMessage(0, file.GetName());
        VDataSet ride;
        if (!OpenForChange(ride, file.GetFullName()))
        {
            wxMessageBox(L"Не удалось открыть для чтения файл " + file.GetFullName());
            continue;
        }
        for (const int code : {PRM_HISTORY, PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_LATITUDE, PRM_LONGITUDE})
            ride.Load(code);
        std::wstring text;
        if (ride.FillStartCoordinates(text))
        {
            ride.AddHistory(text);
            // A change that did not reach the file is not reported as made.
            if (ride.Save(L""))
                GetProgramLog().Write(VLogRecord(file.GetName() + L": " + text, LogLevelInfo));
            else
                ShowErrorMessage(L"Не удалось сохранить файл " + file.GetFullName(), this);
        }
        else
        {
            wxMessageBox(wxString(text));
            GetProgramLog().Write(VLogRecord(text, LogLevelError));
        }
        progress.Step(0);
    }
}

void VAdminMainFrame::OnUpdateList(VUpdateListEvent& event)
{
    const std::vector<VFileName>& files = event.GetFiles();
    const std::set<int>& lists = event.GetLists();
    if (files.empty() || lists.empty())
        return;
    VProgressWindow progress(1, L"Обновление списка файлов", false, this);
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    for (const VFileName& file : files)
    {
        const std::wstring name = file.GetName();
        progress.SetMessage(0, name);
        for (const int list : lists)
        {
            if (list == 0)
            {
                VListFiles& model = listModel->GetMainFiles();
                if (model.FindByName(name) < 0)
                    listModel->AddFile(file);
                const std::int64_t found = model.FindByName(name);
                if (found >= 0)
                    model.SetInBase(static_cast<size_t>(found), CheckRideRegistered(database, file));
            }
            else if (list == 1)
            {
                boost::shared_ptr<VTrailDescription> ride;
                if (CheckRideRegistered(database, file))
                {
                    ride = boost::make_shared<VTrailDescription>();
                    ride->ReadFromDatabase(file, database, MainWayTrails);
                    ride->File.SetFolder(listModel->GetFolder());
                }
                PutRide(trailList->GetAll(), name, ride);
                MarkRegistered(fileList->GetAll(), name, ride != nullptr);
            }
        }
        progress.Step(0);
    }
    RefreshLists();
}
