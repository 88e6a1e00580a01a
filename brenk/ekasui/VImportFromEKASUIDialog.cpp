#include "brenk/ekasui/VImportFromEKASUIDialog.h"

#include "baselib/folders/VDirectory.h"
#include "baselib/platform/WidePaths.h"
#include "brenk/ekasui/EkasuiImportDriver.h"
#include "brenk/ekasui/EkasuiWayChoices.h"
#include "brenk/gors/package/KilometreLengthChoice.h"
#include "brenk/passport/PassportFolder.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/CheckListStates.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/database/VEditBaseDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
const int FixedFilterEntries = 3;
} // namespace

VImportFromEKASUIDialog::VImportFromEKASUIDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                                 const std::shared_ptr<VIBTransaction>& mainTransaction,
                                                 const std::wstring& folder, const std::wstring& packageName)
    : wxDialog(parent, wxID_ANY, L"Импорт из ЕКАСУИ", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    context.folder = folder;
    context.packageName = packageName;
    context.database = database;
    context.mainTransaction = mainTransaction;
    const VApplicationDbAccount account = GetApplicationDbAccount();
    context.applicationUser = account.user;
    context.applicationPassword = account.password;
    BuildControls();
    ReadPairs();
    Fit();
    Centre();
}

VImportFromEKASUIDialog::~VImportFromEKASUIDialog() = default;

void VImportFromEKASUIDialog::BuildControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    entities = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(280, 463));
    for (const std::wstring& title : EkasuiEntityTitles())
        entities->Check(entities->Append(title));
    sizer->Add(entities, 1, wxEXPAND | wxALL, 5);
    ignoreDates = new wxCheckBox(this, wxID_IGNORE, L"Игнорировать даты при обновлении");
    sizer->Add(ignoreDates, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    lengthRow->Add(new wxStaticText(this, wxID_ANY, L"Длина километра по умолчанию:"), 0,
                   wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    kilometreLength = MakeKilometreLengthChoice(this, *context.database);
    lengthRow->Add(kilometreLength, 1);
    sizer->Add(lengthRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    filter = new wxChoice(this, wxID_ANY);
    filter->Append(L"Все направления-пути");
    filter->Append(L"Только главные");
    filter->Append(L"Только станционные");
    sizer->Add(filter, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* modes = new wxBoxSizer(wxHORIZONTAL);
    auto* full = NewLabelledButton(this, wxID_OPEN, L"XML-FULL");
    auto* update = NewLabelledButton(this, wxID_REFRESH, L"XML-UPDATE");
    modes->Add(full, 1, wxRIGHT, 5);
    modes->Add(update, 1);
    sizer->Add(modes, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* invert = NewLabelledButton(this, wxID_SELECTALL, L"Инвертировать выделение");
    buttons->Add(invert, 1, wxRIGHT, 10);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 1);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(sizer);
    full->Bind(wxEVT_BUTTON, &VImportFromEKASUIDialog::OnFullImport, this);
    update->Bind(wxEVT_BUTTON, &VImportFromEKASUIDialog::OnUpdateImport, this);
    invert->Bind(wxEVT_BUTTON, &VImportFromEKASUIDialog::OnInvertSelection, this);
    ignoreDates->Bind(wxEVT_CHECKBOX, &VImportFromEKASUIDialog::OnIgnoreDates, this);
}

void VImportFromEKASUIDialog::ReadPairs()
{
    VEkasuiWayChoices choices = ReadEkasuiWayChoices(this, *context.database, context.folder);
    context.directionTypes.merge(choices.directionTypes);
    pairs = std::move(choices.pairs);
    for (const auto& [direction, way] : pairs)
        filter->Append(direction + L" - " + way);
    filter->SetSelection(0);
}

std::vector<bool> VImportFromEKASUIDialog::Checked() const
{
    return CheckedStates(*entities);
}

void VImportFromEKASUIDialog::OnFullImport(wxCommandEvent&)
{
    CloseInMode(false);
}

void VImportFromEKASUIDialog::OnUpdateImport(wxCommandEvent&)
{
    CloseInMode(true);
}

void VImportFromEKASUIDialog::CloseInMode(bool update)
{
    if (!AnyChecked(*entities))
    {
        VMessageBox(L"Необходимо выбрать типы загружаемых данных.", wxMessageBoxCaptionStr, wxOK, nullptr);
        return;
    }
    const int selection = std::max(filter->GetSelection(), 0);
    context.filter = selection < FixedFilterEntries ? static_cast<VEkasuiFilter>(selection) : VEkasuiFilter::OneWay;
    context.filterDirection.clear();
    context.filterWay.clear();
    if (context.filter == VEkasuiFilter::OneWay)
    {
        context.filterDirection = pairs[selection - FixedFilterEntries].first;
        context.filterWay = pairs[selection - FixedFilterEntries].second;
    }
    context.updateMode = update;
    context.ignoreDates = update && ignoreDates->GetValue();
    context.kilometreLength = kilometreLength->GetStringSelection().ToStdWstring();
    EndModal(wxID_OPEN);
}

void VImportFromEKASUIDialog::OnInvertSelection(wxCommandEvent&)
{
    InvertChecks(*entities);
}

void VImportFromEKASUIDialog::OnIgnoreDates(wxCommandEvent& event)
{
    if (!ignoreDates->GetValue())
        return;
    if (VMessageBox(L"Вы точно уверены, что хотите игнорировать HRONODATE при обновлении БПД ЕКАСУИ?\nЭта настройка "
                    L"- экспериментальная!",
                    L"Вы уверены?", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this) == wxID_YES)
        event.Skip();
    else
        ignoreDates->SetValue(false);
}

bool VImportFromEKASUIDialog::RunImport(const std::function<bool()>& confirmPendingChanges)
{
    return RunEkasuiImport(GetParent(), context, Checked(), EkasuiImporters(), confirmPendingChanges);
}

bool ImportEkasuiPackage(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                         const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& folder,
                         const std::wstring& packageName, const std::function<bool()>& confirmPendingChanges)
{
    VImportFromEKASUIDialog dialog(parent, database, mainTransaction, folder, packageName);
    return dialog.ShowModal() == wxID_OPEN && dialog.RunImport(confirmPendingChanges);
}

bool ImportFromEkasui(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                      const std::shared_ptr<VIBTransaction>& mainTransaction,
                      const std::function<bool()>& confirmPendingChanges)
{
    bool ran = false;
    ShowingErrors(parent,
                  [&]
                  {
                      wxDirDialog chooser(parent, L"Выберите папку");
                      if (chooser.ShowModal() != wxID_OK)
                          return;
                      const std::wstring folder = chooser.GetPath().ToStdWstring();
                      ran = ImportEkasuiPackage(parent, database, mainTransaction, folder,
                                                platform::ToWide(platform::ToPath(folder).filename()),
                                                confirmPendingChanges);
                  });
    return ran;
}

bool ImportEkasuiZipPackage(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                            const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& archive,
                            const std::function<bool()>& confirmPendingChanges)
{
    const VDirectory& folders = VDirectory::Instance();
    struct VEmptied
    {
        const VDirectory& folders;
        ~VEmptied() { EmptyUnpackFolder(folders); }
    } emptied{folders};
    if (!UnpackPassportZip(archive, folders).ok)
        return false;
    return ImportEkasuiPackage(parent, database, mainTransaction, folders.GetEkasuiDir().GetFullName(),
                               platform::ToWide(platform::ToPath(archive).filename()), confirmPendingChanges);
}

bool ImportFromEkasuiZip(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                         const std::shared_ptr<VIBTransaction>& mainTransaction,
                         const std::function<bool()>& confirmPendingChanges)
{
    bool ran = false;
    ShowingErrors(parent,
                  [&]
                  {
                      wxFileDialog chooser(parent, L"Открыть БПД ZIP...", wxEmptyString, wxEmptyString,
                                           L"Файлы ZIP (*.zip)|*.zip", wxFD_OPEN | wxFD_FILE_MUST_EXIST);
                      if (chooser.ShowModal() == wxID_OK)
                          ran = ImportEkasuiZipPackage(parent, database, mainTransaction,
                                                       chooser.GetPath().ToStdWstring(), confirmPendingChanges);
                  });
    return ran;
}
