#include "brenk/gors/package/VImportFromBPDGORS.h"

#include "baselib/platform/WidePaths.h"
#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/gors/package/KilometreLengthChoice.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/CheckListStates.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <set>

namespace
{
const int FixedFilterEntries = 3;
} // namespace

VImportFromBPDGORS::VImportFromBPDGORS(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                       const std::shared_ptr<VIBTransaction>& mainTransaction,
                                       const std::wstring& folder)
    : wxDialog(parent, wxID_ANY, L"Импорт из ЕКАСУИ", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    context.folder = folder;
    context.database = database;
    context.mainTransaction = mainTransaction;
    BuildControls();
    ReadPairs();
    Fit();
    Centre();
}

VImportFromBPDGORS::~VImportFromBPDGORS() = default;

void VImportFromBPDGORS::BuildControls()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    importers = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(280, 293));
    for (const VGorsImporter* importer : GorsImporters())
        importers->Check(importers->Append(importer->title));
    sizer->Add(importers, 1, wxEXPAND | wxALL, 5);
    clearWays = new wxCheckBox(this, wxID_RESET, L"Очищать направления-пути перед импортом");
    sizer->Add(clearWays, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    clearData = new wxCheckBox(this, wxID_CLEAR, L"Очищать данные перед импортом");
    clearData->SetValue(true);
    sizer->Add(clearData, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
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
    auto* import = NewLabelledButton(this, wxID_OPEN, L"Импорт");
    sizer->Add(import, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* invert = NewLabelledButton(this, wxID_SELECTALL, L"Инвертировать выделение");
    buttons->Add(invert, 1, wxRIGHT, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 1);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    SetSizer(sizer);
    import->Bind(wxEVT_BUTTON, &VImportFromBPDGORS::OnImport, this);
    invert->Bind(wxEVT_BUTTON, &VImportFromBPDGORS::OnInvertSelection, this);
}

void VImportFromBPDGORS::ReadPairs()
{
    wxLogNull quiet;
    const auto file = FindPackageFile(platform::ToPath(context.folder), L"Way.00.xml");
    std::set<std::pair<std::wstring, std::wstring>> found;
    if (file)
    {
        std::wstring name = platform::ToWide(file->filename());
        name.resize(name.size() - std::wstring(L".00.xml").size());
        VBpdPackageReader reader(context.folder, name);
        for (bool row = reader.IsValid(); row; row = reader.Next())
        {
            const auto way = reader.GetAttribute(L"nom");
            const auto direction = reader.GetAttribute(L"up_nom");
            if (way && direction)
                found.emplace(*direction, *way);
        }
    }
    pairs.assign(found.begin(), found.end());
    for (const auto& [direction, way] : pairs)
        filter->Append(direction + L" - " + way);
    filter->SetSelection(0);
}

std::vector<bool> VImportFromBPDGORS::Checked() const
{
    return CheckedStates(*importers);
}

void VImportFromBPDGORS::OnImport(wxCommandEvent&)
{
    if (!AnyChecked(*importers))
    {
        VMessageBox(L"Необходимо выбрать типы загружаемых данных.", wxMessageBoxCaptionStr, wxOK, nullptr);
        return;
    }
    const int selection = filter->GetSelection();
    context.mode = selection < FixedFilterEntries ? static_cast<VGorsImportMode>(std::max(selection, 0))
                                                  : VGorsImportMode::OneDirection;
    if (context.mode == VGorsImportMode::OneDirection)
    {
        context.chosenDirectionCode = pairs[selection - FixedFilterEntries].first;
        context.chosenWayCode = pairs[selection - FixedFilterEntries].second;
    }
    context.clearDirectionsAndWays = clearWays->GetValue();
    context.clearData = clearData->GetValue();
    context.kilometreLength = ParseWholeInt32(kilometreLength->GetStringSelection().ToStdWstring()).value_or(1000);
    EndModal(wxID_OPEN);
}

void VImportFromBPDGORS::OnInvertSelection(wxCommandEvent&)
{
    InvertChecks(*importers);
}

bool VImportFromBPDGORS::RunImport(const std::function<bool()>& confirmPendingChanges)
{
    return RunGorsImport(GetParent(), context, Checked(), confirmPendingChanges);
}

void ImportFromBpdGors(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                       const std::shared_ptr<VIBTransaction>& mainTransaction,
                       const std::function<bool()>& confirmPendingChanges)
{
    ShowingErrors(parent,
                  [&]
                  {
                      wxDirDialog chooser(parent, L"Выберите папку");
                      if (chooser.ShowModal() != wxID_OK)
                          return;
                      VImportFromBPDGORS dialog(parent, database, mainTransaction, chooser.GetPath().ToStdWstring());
                      if (dialog.ShowModal() == wxID_OPEN)
                          dialog.RunImport(confirmPendingChanges);
                  });
}
