/*
 * Lets the user load the administrative units of one road from an export folder into the main
 * window's open transaction. Control runs from the folder chooser to the road dialog, and after Ok
 * to LoadSections, which hands the loader to RunInLentTransaction. The entry functions return true
 * only when the load ran to its end, so the caller then has changes to save or discard. A
 * cancelled choice, a stopped load and an error that is shown all give false.
 */
#include "brenk/gors/VConvertAdminSectionsFromGORSDialog.h"

#include "baselib/strlib/VException.h"
#include "brenk/gors/GorsAdminSections.h"
#include "brenk/gors/GorsLentTransaction.h"
#include "brenk/gors/package/ImportSummaryBox.h"
#include "brenk/passport/VImportRun.h"
#include "dblib/dbfunc/DbFunctions.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VProgressWindow.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace
{
const wchar_t LoadTitle[] = L"Загрузка данных ГОР-С";
} // namespace

VConvertAdminSectionsFromGORSDialog::VConvertAdminSectionsFromGORSDialog(
    wxWindow* parent, const std::wstring& folder, const boost::shared_ptr<VIBDatabase>& database,
    const std::shared_ptr<VIBTransaction>& transaction)
    : wxDialog(parent, wxID_ANY, L"Загрузка БД ГОР-С"), folder(folder), database(database), transaction(transaction)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, L"Дорога:"), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    roads =
        new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(300, -1), 0, nullptr, wxCB_READONLY);
    // The loader receives the chosen line unchanged as its road text, so this format must stay the
    // one it expects. The box is read-only, which keeps out typed text.
    for (const std::wstring& road : SelectStrings(database, L"select code || ' - ' || name from adm_road"))
        roads->Append(road);
    // An empty list has no item 0 to select; the road text then stays empty.
    if (roads->GetCount() > 0)
        roads->SetSelection(0);
    sizer->Add(roads, 0, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, L"Ok"), 0, wxRIGHT, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    SetSizerAndFit(sizer);
    Centre();
}

bool VConvertAdminSectionsFromGORSDialog::LoadSections(const std::function<bool()>& confirmPendingChanges)
{
    if (!database || !transaction)
        NULL_POINTER_ERROR;
    const std::wstring road = roads->GetValue().ToStdWstring();
    return RunInLentTransaction(*database, *transaction, confirmPendingChanges,
                                [&]
                                {
                                    // Created inside the conversion, so the window appears only
                                    // once the question about pending changes is settled, and it
                                    // closes when the load returns or throws. It belongs to the
                                    // dialog's parent because the dialog itself is no longer
                                    // showing.
                                    VProgressWindow progress(1, LoadTitle, false, GetParent());
                                    LoadGorsAdminSections(database, *transaction, folder, road, &progress);
                                });
}

bool ConvertAdminSectionsFromGorsFolder(wxWindow* parent, const std::wstring& folder,
                                        const boost::shared_ptr<VIBDatabase>& database,
                                        const std::shared_ptr<VIBTransaction>& transaction,
                                        const std::function<bool()>& confirmPendingChanges)
{
    bool loaded = false;
    ShowingErrors(parent,
                  [&]
                  {
                      // Built inside ShowingErrors because the constructor already queries the
                      // database for the roads.
                      VConvertAdminSectionsFromGORSDialog dialog(parent, folder, database, transaction);
                      if (dialog.ShowModal() != wxID_OK)
                          return;
                      // By the time a stop is caught here, the guard in RunInLentTransaction has
                      // rolled the transaction back. Catching it inside ShowingErrors has it told
                      // as a stop and not as an error, and loaded stays false.
                      try
                      {
                          loaded = dialog.LoadSections(confirmPendingChanges);
                      }
                      catch (const VImportStopped&)
                      {
                          TellImportStopped(LoadTitle, parent);
                      }
                  });
    return loaded;
}

bool ConvertAdminSectionsFromGors(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                  const std::shared_ptr<VIBTransaction>& transaction,
                                  const std::function<bool()>& confirmPendingChanges)
{
    wxDirDialog chooser(parent, L"Выберите папку");
    if (chooser.ShowModal() != wxID_OK)
        return false;
    return ConvertAdminSectionsFromGorsFolder(parent, chooser.GetPath().ToStdWstring(), database, transaction,
                                              confirmPendingChanges);
}
