/*
 * Gathers the user's choices into an import context and hands it to the driver. The free function
 * at the end asks for a folder and shows the dialog over it. The dialog builds its controls, then
 * fills the filter with the pairs read from the package. The import button copies the controls
 * into the context and ends the dialog with wxID_OPEN; only on that result does RunImport follow,
 * passing on that context and the list's checks.
 */
#include "brenk/gors/package/VImportFromBPDGORS.h"

#include "baselib/platform/WidePaths.h"
#include "brenk/gors/package/GorsImportDriver.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VBpdPackageReader.h"
#include "dblib/dblib/VIBDatabase.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>

#include <set>

VImportFromBPDGORS::VImportFromBPDGORS(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                       const std::shared_ptr<VIBTransaction>& mainTransaction,
                                       const std::wstring& folder)
    : VPassportImportDialog(parent)
{
    // The context is filled first, as BuildControls uses its database and ReadPairs its folder.
    // ReadPairs in turn needs the filter that BuildControls makes, and Fit comes once the pairs
    // are in.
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
    VLayout layout;
    // In the order of GorsImporters, so that a flag of Checked() stands at its importer's
    // position.
    for (const VGorsImporter* importer : GorsImporters())
        layout.entries.push_back(importer->title);
    layout.listHeight = 293;
    layout.addOptions = [this](wxSizer& column)
    {
        clearWays = new wxCheckBox(this, wxID_RESET, L"Очищать направления-пути перед импортом");
        column.Add(clearWays, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
        clearData = new wxCheckBox(this, wxID_CLEAR, L"Очищать данные перед импортом");
        clearData->SetValue(true);
        column.Add(clearData, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    };
    layout.addImportButtons = [this](wxSizer& column)
    {
        auto* import = NewLabelledButton(this, wxID_OPEN, L"Импорт");
        column.Add(import, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        import->Bind(wxEVT_BUTTON, &VImportFromBPDGORS::OnImport, this);
    };
    VPassportImportDialog::BuildControls(*context.database, layout);
}

void VImportFromBPDGORS::ReadPairs()
{
    const auto file = FindPackageFile(platform::ToPath(context.folder), L"Way.00.xml");
    std::set<std::pair<std::wstring, std::wstring>> found;
    if (file)
    {
        std::wstring name = platform::ToWide(file->filename());
        // Cut by length alone, so the letter case on disk does not matter: "way.00.XML" leaves
        // "way".
        name.resize(name.size() - std::wstring(L".00.xml").size());
        VBpdPackageReader reader(context.folder, name);
        for (bool row = reader.IsValid(); row; row = reader.Next())
        {
            const auto way = reader.GetAttribute(L"nom");
            const auto direction = reader.GetAttribute(L"up_nom");
            // A row that lacks either attribute is passed over; the set drops repeated pairs and
            // sorts by direction, then way.
            if (way && direction)
                found.emplace(*direction, *way);
        }
    }
    // Called without a file too, with no pairs, as SetPairs also selects the filter's first entry.
    SetPairs({found.begin(), found.end()});
}

void VImportFromBPDGORS::OnImport(wxCommandEvent&)
{
    if (!SomethingChecked())
        return;
    const VFilterChoice choice = ChosenFilter();
    // 0 to 2 for a fixed entry and 3 for a pair, so the values of VGorsImportMode must follow the
    // order of the filter's entries.
    context.mode = static_cast<VGorsImportMode>(choice.fixed);
    if (choice.pair)
    {
        context.chosenDirectionCode = choice.pair->first;
        context.chosenWayCode = choice.pair->second;
    }
    context.clearDirectionsAndWays = clearWays->GetValue();
    context.clearData = clearData->GetValue();
    context.kilometreLength = ParseWholeInt32(GetKilometreLength()->GetStringSelection().ToStdWstring()).value_or(1000);
    EndModal(wxID_OPEN);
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
                      // The dialog lives on past ShowModal to the end of this block, and with it
                      // the context that RunImport works over.
                      VImportFromBPDGORS dialog(parent, database, mainTransaction, chooser.GetPath().ToStdWstring());
                      if (dialog.ShowModal() == wxID_OPEN)
                          dialog.RunImport(confirmPendingChanges);
                  });
}
