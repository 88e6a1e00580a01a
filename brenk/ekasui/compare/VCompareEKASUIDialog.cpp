/*
 * Lets the user pick entities and a scope, runs the comparator and passes its outcome to a result
 * or failure page. CompareWithEkasui asks for the folder, shows the dialog modally and, after OK,
 * calls ShowResult on the same, now hidden, dialog. OnCompare only stores the scope; ShowResult
 * reads the check marks, starts the workers and waits for them before it reads failures or
 * differences. The scope is filled in two steps: the direction types when the dialog is built, the
 * filter and the chosen way when OK is pressed.
 */
#include "brenk/ekasui/compare/VCompareEKASUIDialog.h"

#include "brenk/ekasui/compare/ComparisonHtml.h"
#include "brenk/ekasui/compare/ComparisonXml.h"
#include "brenk/ekasui/EkasuiWayChoices.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "uilib/common/CheckListStates.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/common/VProgressWindow.h"
#include "uilib/database/VEditBaseDialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include <chrono>
#include <thread>

namespace
{
// OnCompare casts the list position to VEkasuiFilter, so these texts must stay in the order of its
// enumerators.
const wchar_t* const FixedScopes[] = {L"Все направления-пути", L"Только главные", L"Только станционные"};
// Also the list position of the first direction and way pair: position 3 is pairs[0], position 4
// is pairs[1].
constexpr int FixedScopeCount = 3;
// Pause between two looks at the worker, so a press on cancel is noticed within about this time.
constexpr std::chrono::milliseconds ProgressPoll{50};
} // namespace

VCompareEKASUIDialog::VCompareEKASUIDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                           const std::shared_ptr<VIBTransaction>& transaction,
                                           const std::wstring& folder)
    : wxDialog(parent, wxID_ANY, L"Сравнение БД ВЕЛТА с БПД ЕКАСУИ", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      database(database), transaction(transaction), folder(folder)
{
    const VApplicationDbAccount account = GetApplicationDbAccount();
    // The comparator has to exist before the check list is filled, because the list takes its
    // entries from it.
    comparator = std::make_unique<VEKASUI_Comparator>(*database, account.user, account.password, folder);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    entityList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(280, 21));
    // Append returns the position of the new line, which Check then marks. ShowResult later uses
    // that position as the entity number, so the list must keep the comparator's order and stay
    // unsorted.
    for (const auto& [number, name] : comparator->Entities())
        entityList->Check(entityList->Append(name));
    sizer->Add(entityList, 1, wxEXPAND | wxALL, 10);
    scopeChoice = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY);
    for (const wchar_t* fixed : FixedScopes)
        scopeChoice->Append(fixed);
    // Has to run before the loop below, which appends the pairs it reads. They must follow the
    // fixed scopes in unchanged order, since OnCompare finds a pair by its position.
    ReadPairs();
    for (const auto& [direction, way] : pairs)
        scopeChoice->Append(direction + L" - " + way);
    scopeChoice->SetSelection(0);
    sizer->Add(scopeChoice, 0, wxALIGN_CENTER | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, L"Сравнить"), 0, wxLEFT | wxBOTTOM, 5);
    buttons->AddSpacer(10);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxRIGHT | wxBOTTOM, 5);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(sizer);
    Centre();
    // The handler does not skip the event, so the dialog's default OK handling does not run and
    // the dialog stays open when OnCompare refuses.
    Bind(wxEVT_BUTTON, &VCompareEKASUIDialog::OnCompare, this, wxID_OK);
}

VCompareEKASUIDialog::~VCompareEKASUIDialog() = default;

void VCompareEKASUIDialog::ReadPairs()
{
    VEkasuiWayChoices choices = ReadEkasuiWayChoices(nullptr, *database, folder);
    pairs = std::move(choices.pairs);
    // Kept in the scope from the start, so that the main and station filters can classify a
    // direction later; OnCompare leaves this map alone.
    scope.directionTypes = std::move(choices.directionTypes);
}

void VCompareEKASUIDialog::OnCompare(wxCommandEvent&)
{
    if (!AnyChecked(*entityList))
    {
        VMessageBox(L"Необходимо выбрать типы данных для сравнения.", wxMessageBoxCaptionStr, wxOK, nullptr);
        return;
    }
    // With nothing selected GetSelection returns -1, which is raised to 0, the first fixed scope.
    const int choice = std::max(scopeChoice->GetSelection(), 0);
    scope.filter = choice < FixedScopeCount ? static_cast<VEkasuiFilter>(choice) : VEkasuiFilter::OneWay;
    if (scope.filter == VEkasuiFilter::OneWay)
    {
        // Position 4, for example, gives 4 - 3 = 1, the second pair; at() throws if the list and
        // the pairs ever get out of step.
        scope.direction = pairs.at(choice - FixedScopeCount).first;
        scope.way = pairs.at(choice - FixedScopeCount).second;
    }
    selected.clear();
    EndModal(wxID_OK);
}

void VCompareEKASUIDialog::WaitForComparison()
{
    VProgressWindow progress(1, L"Сравнение БД ВЕЛТА с БПД ЕКАСУИ", true, this);
    // Runs in the dialog's thread until every worker is done, though only slot 0 is displayed. The
    // comparator registers one entity, so there is one worker; with more, the others would run
    // without showing progress.
    while (!comparator->IsFinished())
    {
        VEKASUI_Comparator::VWorkerSlot& slot = comparator->Slot(0);
        progress.SetMessage(0, slot.Status());
        // The total is loaded once, so the value tested is the value used. While it is 0 the range
        // and position are left alone.
        if (const std::int32_t total = slot.total; total > 0)
        {
            progress.SetRange(0, static_cast<unsigned>(total));
            progress.SetPosition(0, static_cast<unsigned>(slot.position.load()));
        }
        progress.Update();
        // Cancelling only asks the workers to stop. The loop goes on until they are done, because
        // they still use the slots and the comparator; asking again on each pass has no further
        // effect.
        if (progress.IsCancelled())
            comparator->Cancel();
        std::this_thread::sleep_for(ProgressPoll);
    }
}

void CompareWithEkasui(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                       const std::shared_ptr<VIBTransaction>& transaction)
{
    ShowingErrors(parent,
                  [&]
                  {
                      wxDirDialog chooser(parent, L"Выберите папку");
                      if (chooser.ShowModal() != wxID_OK)
                          return;
                      VCompareEKASUIDialog dialog(parent, database, transaction, chooser.GetPath().ToStdWstring());
                      if (dialog.ShowModal() == wxID_OK)
                          dialog.ShowResult();
                  });
}

void VCompareEKASUIDialog::ShowResult()
{
    wxArrayInt checked;
    entityList->GetCheckedItems(checked);
    // Positions in the check list serve as entity numbers here. OnCompare has let the dialog end
    // with OK only with something checked, so the set is not empty.
    for (const int item : checked)
        selected.insert(item);
    comparator->StartComparison(selected, scope);
    // Must come before the results are read: Differences() hands out a reference without a lock,
    // which is valid only once no worker adds to it.
    WaitForComparison();
    // A comparison that could not be made is no "no differences": it says why and leaves nothing to save.
    if (const std::vector<std::wstring> failures = comparator->Failures(); !failures.empty())
        ShowComparisonFailure(this, failures);
    else
        TransformComparisonToHtml(this, WriteComparisonXml(comparator->Differences()));
}
