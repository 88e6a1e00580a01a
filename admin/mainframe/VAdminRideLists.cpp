/*
 * Fills, filters and counts two parallel sets of lists, one for main ways and one for station
 * ways, each pairing the ride files of a folder with the rides of the database. The folder files
 * live in the list model, while the database rides live in the unfiltered lists of the controls.
 * Refresh copies the model's files into the control in use, filters both lists of that kind and
 * ends in ShowStatistics, so the methods that reload, add or delete entries finish with it. The
 * user's selection goes the other way: UpdateSelection carries it from the controls into the
 * model, which must happen before the model deletes files.
 */
#include "admin/mainframe/VAdminRideLists.h"

#include <algorithm>
#include <cstdint>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/richmsgdlg.h>
#include <wx/statusbr.h>

#include "admin/mainframe/VAdminDatabase.h"
#include "admin/mainframe/VAdminPaneLayout.h"
#include "admin/mainframe/VAdminToolbar.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/RussianCounts.h"
#include "calclib/dbwriter/RideDataStatus.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/TreeSelectionPath.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/lists/RideListLookup.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VListModel.h"
#include "uilib/lists/VStationListCtrl.h"
#include "uilib/lists/VTrailListCtrl.h"
#include "uilib/trees/VDirectionTree.h"
#include "uilib/trees/VStationTree.h"

namespace
{
constexpr int MainWays = VAdminPaneLayout::MainWays;
constexpr int StationWays = VAdminPaneLayout::StationWays;
// 1024 * 1024, so the sizes shown are binary megabytes: 5242880 bytes count as 5.00.
constexpr double BytesPerMegabyte = 1048576.0;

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

// Works for any list whose items are pointers to something with a FileSize. Each size is converted
// before it is added, so the sum is made in floating point; an empty list gives 0.
template <typename List> double Megabytes(const List& list)
{
    double bytes = 0;
    for (const auto& item : list.GetItems())
        bytes += static_cast<double>(item->FileSize);
    return bytes / BytesPerMegabyte;
}

// The format must take the size first and the counted files second, as "%.2f" and "%s" do in
// ShowStatistics. The last two word forms are equal because the preposition before the count calls
// for the prepositional case, whose plural does not vary with the number.
template <typename List> std::wstring FilesText(const wchar_t* format, const List& list)
{
    return boost::str(boost::wformat(format) % Megabytes(list) %
                      CountedText(list.GetCount(), {L"файле", L"файлах", L"файлах"}));
}

std::wstring RidesText(std::size_t count)
{
    return L"В базе: " + CountedText(count, {L"проезд", L"проезда", L"проездов"});
}

// Sets the message of the window's line and starts its bar anew at 0 of 100.
void Restart(VProgressInterface* progress, const wchar_t* message)
{
    ProgressSetMessage(progress, 0, message);
    ProgressSetRange(progress, 0, 100);
    ProgressSetPosition(progress, 0, 0);
}
} // namespace

VAdminRideLists::VAdminRideLists(wxFrame& frame, const VAdminListControls& controls, VListModel& model,
                                 const VAdminListSources& sources, wxFileConfig& settings)
    : frame(frame), controls(controls), model(model), sources(sources), settings(settings)
{
}

// Without a connection the trees and database lists stay as they are, but the folder is still read
// and shown. The database lists are reloaded before the folder, because the model is handed them
// when it reads the files.
void VAdminRideLists::Load(const std::wstring& roadName, bool stationsWithoutParks)
{
    const boost::shared_ptr<VIBDatabase>& database = sources.connection.Get();
    // A reference to the connection's own string and not a copy, so a change made to it during the
    // loads below reaches the folder reads after them.
    std::wstring& folder = sources.connection.GetRidesFolder();
    if (database->IsConnected())
    {
        // LoadWays and LoadStations take the address of this pointer, so it is kept as a variable
        // beside the owner. The owner destroys the window at the end of the block, before the
        // folder is read.
        VProgressInterface* window = CreateProgressWindow(1, L"Загрузка направлений", false);
        const std::unique_ptr<VProgressInterface> progress(window);
        controls.directionTree.LoadWays(database, true, &window, roadName);
        Restart(window, L"Загрузка списка поездок");
        controls.trailList.Reload(*database, window, folder);
        Restart(window, L"Загрузка станций");
        controls.stationTree.LoadStations(database, stationsWithoutParks, &window, roadName);
        Restart(window, L"Загрузка списка поездок");
        controls.stationTrailList.Reload(*database, window, folder);
    }
    // Both kinds are read whatever the layout, so the model holds the files of the other kind when
    // the user switches to it. The reads are not forced, and their results are ignored since
    // Refresh follows in any case.
    model.ReadMainWayFiles(folder, controls.trailList.GetAll(), false);
    model.ReadStationWayFiles(folder, controls.stationTrailList.GetAll(), false);
    Refresh();
}

void VAdminRideLists::ReloadMainRides()
{
    VProgressWindow progress(1, L"Обновление поездок в базе", false, &frame);
    controls.trailList.Reload(*sources.connection.Get(), &progress, sources.connection.GetRidesFolder());
    Refresh();
}

// Shows the current state of the tree, the road and the time filter; nothing is read from the
// folder here. A layout kind other than the two leaves the lists alone and only writes the
// statistics.
void VAdminRideLists::Refresh()
{
    const VTimeFilter filter = sources.toolbar.GetTimeFilter();
    const int kind = sources.layout.GetKind();
    if (kind == MainWays)
    {
        VDirectionTree& tree = controls.directionTree;
        // The model's files replace the control's unfiltered list each time, so files added to or
        // deleted from the model appear only after this step. ApplyFilter then works on the fresh
        // list.
        controls.fileList.GetAll().GetItems() = model.GetMainFiles().GetItems();
        const VNamedItemList& sections = tree.GetSelectedSections();
        const int depth = GetTreeItemDepth(tree, tree.GetSelection());
        controls.fileList.ApplyFilter(sections, filter.from, filter.to, filter.limited, depth);
        // Stored after filtering, so that GetSelected matches the rows now shown. The model's own
        // selection is not touched until UpdateSelection runs.
        controls.fileList.StoreSelection();
        controls.trailList.ApplyFilter(0, sections, filter.from, filter.to, filter.limited, depth,
                                       sources.toolbar.GetRoadValue());
    }
    else if (kind == StationWays)
    {
        VStationTree& tree = controls.stationTree;
        controls.stationList.GetAll().GetItems() = model.GetStationFiles().GetItems();
        const int depth = GetTreeItemDepth(tree, tree.GetSelection());
        const std::wstring path = GetTreeSelectionPath(&tree).ToStdWstring();
        // The order of the arguments differs from that of the main list: depth and path come
        // first, and the limit flag stands before the dates.
        controls.stationList.ApplyFilter(depth, path, filter.limited, filter.from, filter.to);
        controls.stationList.StoreSelection();
        controls.stationTrailList.ApplyStationFilter(depth, path, filter.limited, filter.from, filter.to);
        // Runs over a copy of the shown items, because the call changes entries of the lists while
        // the loop is going. It comes after the filter, so only shown files cost a query, one
        // read-only transaction each.
        for (const auto& item : std::vector(controls.stationList.GetShown().GetItems()))
            CountOpMarksWithHeight(*item);
    }
    ShowStatistics();
}

// StoreSelection must come before GetSelected, which returns the stored selection and not the live
// one. Only the folder files are copied into the model; the selection of database rides stays in
// its control.
void VAdminRideLists::UpdateSelection()
{
    const int kind = sources.layout.GetKind();
    if (kind == MainWays)
    {
        controls.fileList.StoreSelection();
        model.GetMainSelection().GetItems() = controls.fileList.GetSelected().GetItems();
        controls.trailList.StoreSelection();
    }
    else if (kind == StationWays)
    {
        controls.stationList.StoreSelection();
        model.GetStationSelection().GetItems() = controls.stationList.GetSelected().GetItems();
        controls.stationTrailList.StoreSelection();
    }
}

// When the model reports that it read nothing, the lists are not filtered again and the stored
// selection stays as it was.
void VAdminRideLists::ReadFolder(bool force)
{
    const int kind = sources.layout.GetKind();
    const std::wstring& folder = sources.connection.GetRidesFolder();
    bool read = false;
    if (kind == MainWays)
        read = model.ReadMainWayFiles(folder, controls.trailList.GetAll(), force);
    else if (kind == StationWays)
        read = model.ReadStationWayFiles(folder, controls.stationTrailList.GetAll(), force);
    if (read)
        Refresh();
}

// Sizes and counts of files come from the folder lists, before and after the filter; the count of
// rides is that of the unfiltered database list.
void VAdminRideLists::ShowStatistics()
{
    const int kind = sources.layout.GetKind();
    std::wstring all, shown, rides;
    if (kind == MainWays)
    {
        all = FilesText(L"Всего: %.2f МБ в %s", controls.fileList.GetAll());
        shown = FilesText(L"В списке: %.2f МБ в %s", controls.fileList.GetShown());
        rides = RidesText(controls.trailList.GetAll().GetCount());
    }
    else if (kind == StationWays)
    {
        all = FilesText(L"Всего: %.2f МБ в %s", controls.stationList.GetAll());
        shown = FilesText(L"В списке: %.2f МБ в %s", controls.stationList.GetShown());
        rides = RidesText(controls.stationTrailList.GetAll().GetCount());
    }
    // Fields 0 to 2 are written below, so a window with no status bar, or with fewer than three
    // fields, gets no statistics.
    if (frame.GetStatusBar() == nullptr || frame.GetStatusBar()->GetFieldsCount() < 3)
        return;
    frame.PushStatusText(wxString(all), 0);
    frame.PushStatusText(wxString(shown), 1);
    frame.PushStatusText(wxString(rides), 2);
}

// Works on the unfiltered lists of the layout kind and does not filter them again itself. Files
// are matched by name alone, without their folder.
void VAdminRideLists::CheckRegistration(const std::vector<VFileName>& files)
{
    const bool station = sources.layout.GetKind() == StationWays;
    VListTrails& rides = station ? controls.stationTrailList.GetAll() : controls.trailList.GetAll();
    const char* const query =
        station ? "select id from stw_trail where filename = ?" : "select id from msr_trail where filename = ?";
    VProgressWindow progress(1, L"Проверка занесения файлов", false, &frame);
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    const boost::shared_ptr<VIBDatabase>& database = sources.connection.Get();
    VIBTransaction transaction;
    database->StartReadOnlyTransaction(transaction);
    // Only read: the scope rolls it back, and the rides checked before an error keep their state.
    const VIBTransactionGuard exit(*database, transaction);
    for (size_t n = 0; n < files.size(); ++n)
    {
        // Asked before each file with the number already done, so an interrupted run stops between
        // files and a file's ride and mark are changed together.
        if (ProgramEndsTheRun(progress, L"Проверка занесения файлов прервана", n, files.size()))
            break;
        const std::wstring name = files[n].GetName();
        progress.SetMessage(0, L"Файл " + std::to_wstring(n + 1) + L" из " + std::to_wstring(files.size()) + L" :: " +
                                   name);
        const bool checked = ShowingErrors(
            &frame,
            [&]
            {
                VIBDataHandlerParameter found;
                database->QueryWithParams(transaction, query, {MakeTextParam(name)}, found);
                // Stays empty when no row has this file name. That outcome is passed on too, as a
                // null ride and a false mark, so a ride gone from the database changes the state
                // of the lists just as a found one does.
                boost::shared_ptr<VTrailDescription> ride;
                if (found.GetRowCount() > 0)
                {
                    ride = boost::make_shared<VTrailDescription>();
                    ride->ReadFromDatabase(files[n], database, station ? StationWayTrails : MainWayTrails);
                }
                PutRide(rides, name, ride);
                if (station)
                    MarkRegistered(controls.stationList.GetAll(), name, ride != nullptr);
                else
                    MarkRegistered(controls.fileList.GetAll(), name, ride != nullptr);
            });
        // ShowingErrors has already shown the message; leaving here keeps a lost connection, for
        // example, from raising one box for each remaining file.
        if (!checked)
            break;
        progress.Step(0);
    }
}

// Reads the selection as last stored, so call UpdateSelection first if the user may have changed
// it. The names are copied out, so the result outlives a later refill of the lists. A kind other
// than the two gives an empty result.
std::vector<VFileName> VAdminRideLists::GetSelectedFilePaths() const
{
    const int kind = sources.layout.GetKind();
    std::vector<VFileName> paths;
    if (kind == MainWays)
    {
        for (const auto& item : controls.fileList.GetSelected().GetItems())
            paths.push_back(*item);
    }
    else if (kind == StationWays)
    {
        for (const auto& item : controls.stationList.GetSelected().GetItems())
            paths.push_back(*item);
    }
    return paths;
}

std::wstring VAdminRideLists::GetSelectedFilePath()
{
    UpdateSelection();
    // With nothing selected the access fails with the out-of-range error that the main loop shows.
    if (sources.layout.GetKind() != MainWays)
        return controls.stationList.GetSelected().GetItems().at(0)->GetFullName();
    return controls.fileList.GetSelected().GetItems().at(0)->GetFullName();
}

// The selection is taken first, so that the names listed in the question and the files the model
// deletes are the same.
void VAdminRideLists::DeleteFiles()
{
    UpdateSelection();
    const bool station = sources.layout.GetKind() == StationWays;
    std::wstring details;
    for (const VFileName& file : GetSelectedFilePaths())
        details += file.GetFullName() + L"\n";
    // The count comes from the control as a signed number. It is held at 0 or above before the
    // cast, since -1 would turn into 18446744073709551615.
    const int count = station ? controls.stationList.GetSelectedItemCount() : controls.fileList.GetSelectedItemCount();
    wxRichMessageDialog question(
        &frame,
        wxString(L"Удалить " +
                 CountedText(static_cast<std::uint64_t>(std::max(count, 0)), {L"файл", L"файла", L"файлов"}) + L"?"),
        wxString::FromUTF8("Удаление файлов"), wxYES_NO | wxICON_WARNING);
    question.ShowDetailedText(wxString(details));
    question.ShowCheckBox(wxString::FromUTF8("Переместить в корзину"),
                          settings.ReadBool(L"delete_to_recycle_bin", true));
    // Any answer but yes leaves before the setting is written, so a change of the check box is
    // forgotten together with the refused deletion.
    if (question.ShowModal() != wxID_YES)
        return;
    const bool toRecycleBin = question.IsCheckBoxChecked();
    // The model is given no file names: it deletes the selection that UpdateSelection put into it
    // above.
    if (station)
        model.DeleteStationFiles(toRecycleBin);
    else
        model.DeleteMainFiles(toRecycleBin);
    Refresh();
    ShowStatistics();
    settings.Write(L"delete_to_recycle_bin", toRecycleBin);
}

// List numbers other than 0 and 1 are passed over. With both given, the set's ascending order
// handles the folder list before the database list for each file.
void VAdminRideLists::Update(const std::vector<VFileName>& files, const std::set<int>& lists)
{
    if (files.empty() || lists.empty())
        return;
    const boost::shared_ptr<VIBDatabase>& database = sources.connection.Get();
    VProgressWindow progress(1, L"Обновление списка файлов", false, &frame);
    progress.SetRange(0, static_cast<unsigned>(files.size()));
    for (std::size_t n = 0; n < files.size(); ++n)
    {
        const VFileName& file = files[n];
        if (ProgramEndsTheRun(progress, L"Обновление списка файлов прервано", n, files.size()))
            break;
        const std::wstring name = file.GetName();
        progress.SetMessage(0, name);
        for (const int list : lists)
        {
            if (list == 0)
            {
                VListFiles& mainFiles = model.GetMainFiles();
                // Added only when the name is not there yet, so updating a known file makes no
                // second entry. The index is looked up again afterwards, because the first search
                // gave none for a new file; if it is still negative, no mark is set.
                if (mainFiles.FindByName(name) < 0)
                    model.AddFile(file);
                const std::int64_t found = mainFiles.FindByName(name);
                if (found >= 0)
                    mainFiles.SetInBase(static_cast<size_t>(found), CheckRideRegistered(database, file));
            }
            else if (list == 1)
            {
                boost::shared_ptr<VTrailDescription> ride;
                if (CheckRideRegistered(database, file))
                {
                    ride = boost::make_shared<VTrailDescription>();
                    ride->ReadFromDatabase(file, database, MainWayTrails);
                    // The ride gets the folder of the model, whatever folder the given file name
                    // carried.
                    ride->File.SetFolder(model.GetFolder());
                }
                PutRide(controls.trailList.GetAll(), name, ride);
                MarkRegistered(controls.fileList.GetAll(), name, ride != nullptr);
            }
        }
        progress.Step(0);
    }
    // Reached after an interrupted run too, so the files already handled are shown.
    Refresh();
}

// Each call opens a transaction of its own and shows its own errors, so a failure for one station
// file does not stop the loop in Refresh.
void VAdminRideLists::CountOpMarksWithHeight(const VStationDescription& item)
{
    const boost::shared_ptr<VIBDatabase>& database = sources.connection.Get();
    ShowingErrors(&frame,
                  [&]
                  {
                      VIBTransaction transaction;
                      database->StartReadOnlyTransaction(transaction);
                      // Ends the transaction on every way out of the block, the early return below
                      // included.
                      const VIBTransactionGuard exit(*database, transaction);
                      VIBDataHandlerParameter counts;
                      database->QueryWithParams(transaction, OpMarkCountsSql, {MakeTextParam(item.GetName())}, counts);
                      VListStations& files = controls.stationList.GetAll();
                      const std::int64_t file = files.FindByName(item.GetName());
                      // A file absent from the folder list, or a name with no row in the database,
                      // leaves the earlier counts unchanged in both lists.
                      if (file < 0 || counts.GetRowCount() == 0)
                          return;
                      // The query gives one row with the marks that have a height first and all
                      // bound marks second. A mark bound to two points counts once: of 10 marks, 7
                      // with a height, the fields are 7 and 10.
                      const auto withHeight = static_cast<std::int32_t>(counts.GetField(0, 0).GetInt());
                      const auto total = static_cast<std::int32_t>(counts.GetField(0, 1).GetInt());
                      // The shown items are the model's own: the counts reach every list that holds the file.
                      files.SetAttachCounts(static_cast<size_t>(file), withHeight, total);
                      VListTrails& rides = controls.stationTrailList.GetAll();
                      const std::int64_t ride = rides.FindByName(item.GetName());
                      if (ride >= 0)
                          rides.SetAttachCounts(static_cast<size_t>(ride), withHeight, total);
                  });
}
