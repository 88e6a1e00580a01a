/*
 * Shows the main ways of an export folder beside the kinds of track objects, and then runs the
 * loader of each checked kind on each chosen way. The constructor fills both lists; OnLoad merely
 * stores the checks and ends the dialog, so RunLoad is called after the modal loop and reads the
 * choice back from the controls, which still exist. ConvertFromGorsFolder keeps the order: ways
 * found, dialog accepted, pending changes settled, load run. ReadWays fills the two maps by way
 * key, and the load takes from them the export's way id and the names for new directions.
 */
#include "brenk/gors/export/VConvertFromGORSToVELTADialog.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/gors/export/GorsExportKinds.h"
#include "brenk/gors/export/VGorsExportLoader.h"
#include "brenk/gors/package/ImportSummaryBox.h"
#include "brenk/passport/VGorsXmlReader.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBSavepoint.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/program/VSettingsFile.h"

#include <boost/format.hpp>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>

#include <deque>

namespace
{
// Both the first entry of the way choice and the text that ChosenWays compares with.
const wchar_t AllWays[] = L"Все направления";
const wchar_t LoadTitle[] = L"Загрузка данных ГОР-С в ВЕЛТА";

// Another program's changes of the file stay, and one that cannot be read is never written over.
std::unique_ptr<VSettingsFile> OpenSettings()
{
    return std::make_unique<VSettingsFile>(GorsXmlSettingsPath());
}
} // namespace

std::wstring GorsXmlSettingsPath()
{
    return VFileName(VDirectory::Instance().GetConfigDir(), L".gors_xml").GetFullName();
}

VConvertFromGORSToVELTADialog::VConvertFromGORSToVELTADialog(wxWindow* parent, const std::wstring& folder,
                                                             const boost::shared_ptr<VIBDatabase>& database,
                                                             const std::shared_ptr<VIBTransaction>& transaction)
    : wxDialog(parent, wxID_ANY, L"Загрузка БД ГОР-С в ВЕЛТА", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      folder(folder), database(database), transaction(transaction)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    ways = new wxComboBox(this, wxID_ANY, L"Путь:", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    sizer->Add(ways, 0, wxEXPAND | wxALL, 5);
    // Entry i of this list stands for GorsExportKinds()[i]; reading and storing the checks and the
    // load itself all go by that shared index.
    kinds = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(300, 260));
    for (const VGorsExportKind& kind : GorsExportKinds())
        kinds->Append(kind.label);
    sizer->Add(kinds, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* selectAll = NewLabelledButton(this, wxID_SELECTALL, L"Выбрать все");
    buttons->Add(selectAll, 0, wxRIGHT, 5);
    buttons->Add(NewLabelledButton(this, wxID_OK, L"OK"), 0, wxRIGHT, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizer(sizer);
    selectAll->Bind(wxEVT_BUTTON, &VConvertFromGORSToVELTADialog::OnSelectAll, this);
    Bind(wxEVT_BUTTON, &VConvertFromGORSToVELTADialog::OnLoad, this, wxID_OK);
    // The settings are applied to entries that must already be in the kind list, and Fit measures
    // the controls once their entries are in.
    ReadSettings();
    ReadWays();
    Fit();
    Centre();
}

// A kind that has no stored value yet starts checked, because true is the default.
void VConvertFromGORSToVELTADialog::ReadSettings()
{
    const auto settings = OpenSettings();
    for (unsigned i = 0; i < kinds->GetCount(); ++i)
        kinds->Check(i, settings->ReadBool(GorsExportKinds()[i].key, true));
}

void VConvertFromGORSToVELTADialog::ReadWays()
{
    // Needed just for its file paths, so it gets no direction names and no progress.
    const VGorsExportLoader files(folder, database, transaction, {});
    const std::wstring path = files.FilePath(L"kv_putgl.xml");
    if (!files.HasFile(L"kv_putgl.xml"))
    {
        // The choice stays empty, which ConvertFromGorsFolder takes as the sign to show a message
        // instead of the dialog.
        VLogStream(LogLevelError) << (boost::wformat(L"Не найден файл %1%") % path).str();
        return;
    }
    ways->Append(AllWays);
    VGorsXmlReader reader(path);
    for (bool row = reader.HasRow(); row; row = reader.Next())
    {
        // A row without the attribute is passed over too, since an empty optional is unequal to
        // any text.
        if (reader.GetAttribute(L"H_PUT_TYPE") != L"Главный")
            continue;
        // NHAPR 12 and NPUT 1 give the key "12 - 1", the form in which the loader looks for the
        // way in the database.
        const std::wstring key =
            reader.GetAttribute(L"NHAPR").value_or(L"NULL") + L" - " + reader.GetAttribute(L"NPUT").value_or(L"NULL");
        wayIds.emplace(key, reader.GetAttribute(L"PUTGL_ID").value_or(L"NULL"));
        directionNames.emplace(key, reader.GetAttribute(L"NAME").value_or(L"NULL"));
        ways->Append(key);
    }
    ways->SetSelection(0);
}

void VConvertFromGORSToVELTADialog::OnLoad(wxCommandEvent&)
{
    const auto settings = OpenSettings();
    // Unchecked kinds are written as well; left out, they would come back checked through the
    // default of ReadSettings.
    for (unsigned i = 0; i < kinds->GetCount(); ++i)
        settings->Write(GorsExportKinds()[i].key, kinds->IsChecked(i));
    settings->Flush();
    EndModal(wxID_OK);
}

// Changes the list alone; the settings file follows when the dialog ends with OK.
void VConvertFromGORSToVELTADialog::OnSelectAll(wxCommandEvent&)
{
    for (unsigned i = 0; i < kinds->GetCount(); ++i)
        kinds->Check(i, true);
}

std::vector<std::wstring> VConvertFromGORSToVELTADialog::ChosenWays() const
{
    const std::wstring chosen = ways->GetStringSelection().ToStdWstring();
    if (chosen != AllWays)
        return {chosen};
    // The map gives each key once and sorts as text, so "10 - 1" comes before "2 - 1".
    std::vector<std::wstring> keys;
    for (const auto& way : wayIds)
        keys.push_back(way.first);
    return keys;
}

void VConvertFromGORSToVELTADialog::RunLoad()
{
    // A savepoint can be set only in a running transaction, so the start comes first.
    if (transaction->handle == 0)
        database->StartTransaction(*transaction);
    // The run's changes within the lent transaction, undone together when a loader fails or the program's end stops
    // the run.
    VIBSavepoint savepoint(*database, *transaction, "gors_conversion", L"Не удалось отменить изменения конвертации");
    // An exception from here skips the release, and the savepoint then takes the changes back as
    // it goes out of scope.
    LoadWays(ChosenWays());
    savepoint.Release();
}

void VConvertFromGORSToVELTADialog::LoadWays(const std::vector<std::wstring>& keys)
{
    VProgressWindow progress(2, LoadTitle, false, GetParent());
    // One loader serves all the ways, so a file read for the first way is not read again for the
    // next.
    VGorsExportLoader loader(folder, database, transaction, directionNames, &progress);
    const auto& kindTable = GorsExportKinds();
    progress.SetRange(0, static_cast<unsigned>(keys.size()));
    progress.SetRange(1, static_cast<unsigned>(kindTable.size()));
    std::deque<std::wstring> queue(keys.begin(), keys.end());
    while (!queue.empty())
    {
        const std::wstring key = queue.front();
        // The way being loaded still counts as left: three ways show 3, 2 and 1.
        progress.SetMessage(0, (boost::wformat(L"Направление %1% (Осталось %2%)") % key % queue.size()).str());
        progress.Step(0);
        progress.SetPosition(1, 0);
        queue.pop_front();
        // Throws for an unknown key, but the keys come from wayIds itself or from an entry that
        // ReadWays added along with it.
        const std::wstring& gorsWayId = wayIds.at(key);
        for (unsigned i = 0; i < kindTable.size(); ++i)
        {
            if (kinds->IsChecked(i))
            {
                progress.SetMessage(1, kindTable[i].progress);
                kindTable[i].load(loader, gorsWayId, key);
            }
            // Unchecked kinds step too, so that the bar reaches its full range for each way.
            progress.Step(1);
        }
    }
}

bool ConvertFromGorsFolder(wxWindow* parent, const std::wstring& folder, const boost::shared_ptr<VIBDatabase>& database,
                           const std::shared_ptr<VIBTransaction>& transaction,
                           const std::function<bool()>& confirmPendingChanges)
{
    // Set after RunLoad has returned, so a cancelled dialog, a refused question, an error and a
    // stop all give false.
    bool converted = false;
    ShowingErrors(parent,
                  [&]
                  {
                      VConvertFromGORSToVELTADialog dialog(parent, folder, database, transaction);
                      if (dialog.GetWayChoice()->GetCount() == 0)
                      {
                          VMessageBox(L"В выбранной папке нет XML файлов с корректными данными.", L"Ошибка", wxOK,
                                      parent);
                          return;
                      }
                      if (dialog.ShowModal() != wxID_OK)
                          return;
                      // A transaction that is not running, or has executed nothing, has nothing to
                      // save, and no question is asked.
                      if (transaction->handle != 0 && transaction->executed && !confirmPendingChanges())
                          return;
                      try
                      {
                          dialog.RunLoad();
                          converted = true;
                      }
                      catch (const VImportStopped&)
                      {
                          // Caught here so that a stop gets its own box and does not reach
                          // ShowingErrors as a failure.
                          TellImportStopped(LoadTitle, parent);
                      }
                  });
    return converted;
}

bool ConvertFromGorsXml(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                        const std::shared_ptr<VIBTransaction>& transaction,
                        const std::function<bool()>& confirmPendingChanges)
{
    wxDirDialog chooser(parent, L"Выберите папку");
    if (chooser.ShowModal() != wxID_OK)
        return false;
    return ConvertFromGorsFolder(parent, chooser.GetPath().ToStdWstring(), database, transaction,
                                 confirmPendingChanges);
}
