// The main window's commands on the repair list: adding and changing a repair through the repair project dialog,
// deleting the stored evaluation of a repair, saving the evaluation stored in a ride file as an HTML page, and the
// import of XML command documents.

#include <boost/make_shared.hpp>

#include <wx/filedlg.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "repair/ui/RepairEstimateDeletion.h"
#include "repair/ui/VRepairDataChange.h"
#include "repair/ui/VRepairFilterBar.h"
#include "repair/ui/VRepairGridEdit.h"
#include "repair/ui/VRepairLists.h"
#include "repair/ui/VRepairMainFrame.h"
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

void VRepairMainFrame::OnAddRepair(wxCommandEvent&)
{
    EditRepair(nullptr, L"Добавление ремонта");
}

void VRepairMainFrame::OnEditRepair(wxCommandEvent&)
{
    if (const auto repair = lists->GetSelectedRepair())
        EditRepair(repair, L"Изменение ремонта");
}

void VRepairMainFrame::OnEditProjectData(wxCommandEvent&)
{
    // Without a selected repair the editor would show a record that no project has and whose rows cannot be stored.
    if (const auto repair = lists->GetSelectedRepair())
        VRepairDataChange::Edit(this, base->Get(), repair);
}

void VRepairMainFrame::EditRepair(const boost::shared_ptr<VRepairDescription>& edited, const wxString& title)
{
    VRepairGridEdit dialog(this, base->Get(), GetChoiceLists(), edited, title);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Every road: the saved repair may lie on another road than the one chosen.
    lists->ReloadRepairList(VRepairDatabase::AllRoads, dialog.GetRepairId());
}

void VRepairMainFrame::OnDeleteEstimate(wxCommandEvent&)
{
    ridesBefore->StoreSelection();
    ridesAfter->StoreSelection();
    const auto repair = lists->GetSelectedRepair();
    if (!repair)
        return;
    const std::wstring error = DeleteRepairEstimate(*base->Get(), repair->Id);
    if (!error.empty())
    {
        ShowError(error, this);
        return;
    }
    repairList->Reload(*base->Get(), filters->GetRoad());
    VMessageBox(L"Оценка ремонта удалена", L"Сообщение", wxOK | wxICON_INFORMATION, this);
    // The shown row keeps its record: it is told that the estimate is gone.
    repair->IsInBase = false;
    repair->EstimateDate.clear();
    repair->FileBefore = VFileName();
    repair->FileAfter = VFileName();
    repair->FileYearAfter = VFileName();
    repairList->Refresh();
}

void VRepairMainFrame::OnSaveEstimateHtml(wxCommandEvent&)
{
    ridesBefore->StoreSelection();
    ridesAfter->StoreSelection();
    // Without a selected ride this throws out of range: the item is disabled then.
    const VFileName ride = *ridesAfter->GetSelected().GetItems().at(0);
    VDataSet data;
    if (!data.Open(ride.GetFullName(), VFileOpenMode::Read))
    {
        ShowError(L"Не удалось открыть файл", this);
        return;
    }
    if (!data.Load(PRM_REPAIR_ESTIMATION))
    {
        ShowError(L"В файле отсутствует оценка ремонта", this);
        return;
    }
    wxFileDialog chooser(this, L"Сохранить отчет...", VDirectory::Instance().GetReportDir().GetFullName(),
                         ride.GetBaseName() + L"_repair.html", L"Файлы html|*.html", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (chooser.ShowModal() != wxID_OK)
        return;
    const std::wstring path = ChosenFilePath(chooser).ToStdWstring();
    if (!data.GetRepairEstimation().tree.SaveHtml(path, L"Оценка ремонта в файле " + ride.GetName(),
                                                  GetParameterDisplayName(PRM_REPAIR_ESTIMATION),
                                                  VTagDumpForm::HtmlTable))
    {
        ShowError(L"Не удалось сохранить файл отчета", this);
        return;
    }
    OpenDocumentWithCommand(DefaultOpenCommand, path);
}

void VRepairMainFrame::OnImportXml(wxCommandEvent&)
{
    // The repairs the file stored are read with the others.
    if (ImportXmlData(this, base->Get()))
        lists->ReloadRepairList(filters->GetRoad(), repairList->GetSelected()->Id);
}
