/*
 * Carries out the commands on the repair list: a handler picks up the selected repair or ride,
 * hands the work to a dialog, the database or a file, and then has the lists show the result.
 * Adding and changing meet in one dialog path, and the Delete key and the delete command meet in
 * one path that asks first. Where repairs may have been added, changed or removed, the refresh
 * goes through VRepairLists, so the ride lists and the count follow. The window, the lists and the
 * database are held by reference and must outlive this object.
 */
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/strlib/RussianCounts.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "repair/ui/RepairEstimateDeletion.h"
#include "repair/ui/VRepairDataChange.h"
#include "repair/ui/VRepairDatabase.h"
#include "repair/ui/VRepairFilterBar.h"
#include "repair/ui/VRepairGridEdit.h"
#include "repair/ui/VRepairListCommands.h"
#include "repair/ui/VRepairLists.h"
#include "repair/ui/XmlDataImport.h"
#include "uilib/common/DocumentFunctions.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/lists/VFileListCtrl.h"
#include "uilib/lists/VRepairListCtrl.h"

namespace
{
void ShowError(const wxString& message, wxWindow* parent)
{
    VMessageBox(message, L"Ошибка", wxOK | wxCENTRE, parent);
}
} // namespace

VRepairListCommands::VRepairListCommands(wxWindow& frame, const VRepairDatabase& base, const VRepairFilterBar& filters,
                                         VRepairLists& lists, VRepairListCtrl& repairs, VFileListCtrl& ridesBefore,
                                         VFileListCtrl& ridesAfter)
    : frame(frame), base(base), filters(filters), lists(lists), repairs(repairs), ridesBefore(ridesBefore),
      ridesAfter(ridesAfter)
{
}

void VRepairListCommands::OnAddRepair(wxCommandEvent&)
{
    EditRepair(nullptr, L"Добавление ремонта");
}

void VRepairListCommands::OnEditRepair(wxCommandEvent&)
{
    // GetSelectedRepair shows its own error box when nothing is selected, so a null result needs
    // no message here.
    if (const auto repair = lists.GetSelectedRepair())
        EditRepair(repair, L"Изменение ремонта");
}

void VRepairListCommands::OnEditProjectData(wxCommandEvent&)
{
    // Without a selected repair the editor would show a record that no project has and whose rows cannot be stored.
    if (const auto repair = lists.GetSelectedRepair())
        VRepairDataChange::Edit(&frame, base.Get(), repair);
}

void VRepairListCommands::EditRepair(const boost::shared_ptr<VRepairDescription>& edited, const wxString& title)
{
    VRepairGridEdit dialog(&frame, base.Get(), base.GetChoiceLists(), edited, title);
    // On any other result the lists stay as they are; after an unsaved add GetRepairId would be -1
    // and the reload would drop the current selection.
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Every road: the saved repair may lie on another road than the one chosen.
    lists.ReloadRepairList(VRepairDatabase::AllRoads, dialog.GetRepairId());
}

void VRepairListCommands::OnDeleteEstimate(wxCommandEvent&)
{
    ridesBefore.StoreSelection();
    ridesAfter.StoreSelection();
    const auto repair = lists.GetSelectedRepair();
    if (!repair)
        return;
    // An empty text means success. On an error the return comes before the record is touched, so
    // the row goes on showing the estimate.
    const std::wstring error = DeleteRepairEstimate(*base.Get(), repair->Id);
    if (!error.empty())
    {
        ShowError(error, &frame);
        return;
    }
    repairs.Reload(*base.Get(), filters.GetRoad());
    VMessageBox(L"Оценка ремонта удалена", L"Сообщение", wxOK | wxICON_INFORMATION, &frame);
    // The shown row keeps its record: it is told that the estimate is gone.
    repair->IsInBase = false;
    // IsInBase alone already keeps SelectEstimateRides from marking rides; the date and the three
    // file names are emptied with it so that nothing of the deleted estimate stays in the record.
    repair->EstimateDate.clear();
    repair->FileBefore = VFileName();
    repair->FileAfter = VFileName();
    repair->FileYearAfter = VFileName();
    repairs.Refresh();
}

void VRepairListCommands::OnSaveEstimateHtml(wxCommandEvent&)
{
    // The selection is stored before GetSelected is read below, the same order as in
    // VRepairLists::ShowRideInfo.
    ridesBefore.StoreSelection();
    ridesAfter.StoreSelection();
    // Without a selected ride this throws out of range: the item is disabled then.
    const VFileName ride = *ridesAfter.GetSelected().GetItems().at(0);
    VDataSet data;
    if (!data.OpenWithLosses(ride.GetFullName(), VFileOpenMode::Read))
    {
        ShowError(L"Не удалось открыть файл", &frame);
        return;
    }
    // A ride that opens may still hold no estimate, so this case has its own message, apart from
    // the failed opening above.
    if (!data.Load(PRM_REPAIR_ESTIMATION))
    {
        ShowError(L"В файле отсутствует оценка ремонта", &frame);
        return;
    }
    // The dialog starts in the report folder and proposes the ride's base name with a suffix: a
    // base name "ride1" gives "ride1_repair.html". It also asks before an existing file is
    // replaced, so the saving below does not check for one.
    wxFileDialog chooser(&frame, L"Сохранить отчет...", VDirectory::Instance().GetReportDir().GetFullName(),
                         ride.GetBaseName() + L"_repair.html", L"Файлы html|*.html", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    std::wstring refusal;
    // On failure the reason is left in refusal and shown as the second line of the message; the
    // page is opened only after a successful save.
    if (!data.GetRepairEstimation().tree.SaveHtml(path, L"Оценка ремонта в файле " + ride.GetName(),
                                                  GetParameterDisplayName(PRM_REPAIR_ESTIMATION),
                                                  VTagDumpForm::HtmlTable, &refusal))
    {
        ShowError(L"Не удалось сохранить файл отчета\n" + refusal, &frame);
        return;
    }
    OpenDocumentWithCommand(DefaultOpenCommand, path);
}

// The reload runs only when the import returns true. It passes on the id of the repair selected at
// that moment, so the same repair is selected again; with none selected the id is -1, which
// ReloadRepairList takes as no selection.
void VRepairListCommands::OnImportXml(wxCommandEvent&)
{
    // The repairs the file stored are read with the others.
    if (ImportXmlData(&frame, base.Get()))
        lists.ReloadRepairList(filters.GetRoad(), repairs.GetSelected()->Id);
}

void VRepairListCommands::OnKeyDown(wxKeyEvent& event)
{
    // With no row selected the key does nothing, so no question about zero repairs appears. The
    // three word forms serve counts such as 1, 2 and 5.
    if (event.GetKeyCode() == WXK_DELETE && repairs.GetSelectedItemCount() > 0)
        DeleteSelectedRepairs(L"Удалить " +
                                  CountedText(static_cast<std::uint64_t>(repairs.GetSelectedItemCount()),
                                              {L"ремонт", L"ремонта", L"ремонтов"}) +
                                  L"? Данные будут потеряны безвозвратно.",
                              L"Удаление файлов");
    // Every key is passed on, Delete included, so that the list keeps its own keyboard handling,
    // such as moving with the arrows.
    event.Skip();
}

void VRepairListCommands::OnDeleteRepair(wxCommandEvent&)
{
    const auto repair = repairs.GetSelected();
    // The two arguments must match the two %s: boost::wformat throws when their number differs.
    DeleteSelectedRepairs(
        (boost::wformat(L"Вы действительно хотите безвозвартно удалить ремонт на направлении: %s и пути: %s") %
         repair->DirCode % repair->WayCode)
            .str(),
        L"Предупреждение");
}

void VRepairListCommands::DeleteSelectedRepairs(const std::wstring& question, const std::wstring& caption)
{
    // Closing the box or answering No leaves everything as it was.
    if (wxMessageBox(question, caption, wxYES_NO | wxICON_EXCLAMATION, &frame) != wxYES)
        return;
    repairs.DeleteSelected(*base.Get());
    lists.UpdateRepairList();
}
