#pragma once

// The dialog in which the user chooses what to import from a GORS package: the importers (all checked), whether
// the directions and ways and the data of the ways' current periods are cleared first, the default kilometre
// length and the import mode, or one direction and way of the package. The dialog keeps the import context, which
// lives as long as the dialog, so the import runs over it after the dialog has ended with "Импорт".

#include "brenk/gors/package/VGorsImportContext.h"
#include "brenk/gors/package/VPassportImportDialog.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VIBDatabase;
class wxCheckBox;
class wxCheckListBox;
struct VIBTransaction;

class VImportFromBPDGORS : public VPassportImportDialog
{
public:
    VImportFromBPDGORS(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                       const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& folder);
    ~VImportFromBPDGORS() override;

    // The import over the choices of the dialog, after it ended with wxID_OPEN (RunGorsImport).
    bool RunImport(const std::function<bool()>& confirmPendingChanges);

    VGorsImportContext& Context() { return context; }
    wxCheckListBox* GetImporterList() const { return GetEntryList(); }
    wxCheckBox* GetClearWays() const { return clearWays; }
    wxCheckBox* GetClearData() const { return clearData; }

private:
    void BuildControls();
    // The direction and way pairs of the package's Way file, in text order.
    void ReadPairs();
    void OnImport(wxCommandEvent& event);

    VGorsImportContext context;
    wxCheckBox* clearWays = nullptr;
    wxCheckBox* clearData = nullptr;
};

// The editor's command "Импортировать из БПД ГОРС": asks for the package folder ("Выберите папку"), shows the
// import dialog over it and runs the import when the dialog ends with "Импорт". Errors are shown over the parent.
// The main window passes its connection, its shared transaction and its question about unsaved changes (true once
// they are saved or discarded).
void ImportFromBpdGors(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                       const std::shared_ptr<VIBTransaction>& mainTransaction,
                       const std::function<bool()>& confirmPendingChanges);
