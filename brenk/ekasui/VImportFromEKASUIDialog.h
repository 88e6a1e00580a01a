#pragma once

// The dialog in which the user chooses what to load from an EKASUI package (a folder, or a ZIP archive unpacked
// into the working folder "ekasui"): the entity list (all checked), whether an update ignores the dates, the
// default kilometre length and the direction filter, then "XML-FULL" or "XML-UPDATE". The dialog keeps the import
// context, which lives as long as the dialog, so the driver runs over it after the dialog has ended with wxID_OPEN.

#include "brenk/ekasui/VEkasuiImportContext.h"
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

class VImportFromEKASUIDialog : public VPassportImportDialog
{
public:
    VImportFromEKASUIDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                            const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& folder,
                            const std::wstring& packageName);
    ~VImportFromEKASUIDialog() override;

    // The import over the choices of the dialog, after it ended with wxID_OPEN (RunEkasuiImport).
    bool RunImport(const std::function<bool()>& confirmPendingChanges);

    VEkasuiImportContext& Context() { return context; }
    // The entity list: Checked gives its lines by slot.
    wxCheckListBox* GetEntityList() const { return GetEntryList(); }
    wxCheckBox* GetIgnoreDates() const { return ignoreDates; }

private:
    void BuildControls();
    // The direction and way pairs of the package's Way.xml and of ADM_WAY, and the kinds of the directions.
    void ReadPairs();
    // "XML-FULL" and "XML-UPDATE": the choices taken over and the dialog ended with wxID_OPEN, unless no entity is
    // checked.
    void OnFullImport(wxCommandEvent& event);
    void OnUpdateImport(wxCommandEvent& event);
    void CloseInMode(bool update);
    void OnIgnoreDates(wxCommandEvent& event);

    VEkasuiImportContext context;
    wxCheckBox* ignoreDates = nullptr;
};

// The editor's command "Импортировать из ЕКАСУИ": asks for the package folder ("Выберите папку"), shows the import
// dialog over it and runs the import when the dialog ends with "XML-FULL" or "XML-UPDATE". Errors are shown over
// the parent. The main window passes its connection, its shared transaction and its question about unsaved
// changes (true once they are saved or discarded). True when the import ran: the main window then commits its
// transaction, connects again and reloads its grids.
bool ImportFromEkasui(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                      const std::shared_ptr<VIBTransaction>& mainTransaction,
                      const std::function<bool()>& confirmPendingChanges);

// "Импортировать из ЕКАСУИ (из ZIP-архива)": asks for the archive ("Открыть БПД ZIP..."), unpacks its XML files
// into the working folder "ekasui" and runs as ImportFromEkasui over it, the entries refused named in the result
// box; the unpack folder is emptied at the end.
bool ImportFromEkasuiZip(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                         const std::shared_ptr<VIBTransaction>& mainTransaction,
                         const std::function<bool()>& confirmPendingChanges);

// The ZIP command after its chooser: the archive unpacked, the dialog and the run, the unpack folder emptied.
bool ImportEkasuiZipPackage(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                            const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& archive,
                            const std::function<bool()>& confirmPendingChanges);

// The dialog and the run over a package folder, as both commands do after their choosers; the lines of leftOut
// (the ZIP entries not unpacked) open the summary of the result box.
bool ImportEkasuiPackage(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                         const std::shared_ptr<VIBTransaction>& mainTransaction, const std::wstring& folder,
                         const std::wstring& packageName, const std::function<bool()>& confirmPendingChanges,
                         const std::vector<std::wstring>& leftOut = {});
