#pragma once

// The GORS conversion: the dialog in which the user chooses the main ways of an export folder (from kv_putgl.xml)
// and the kinds of track objects to load, remembered in ".gors_xml" of the config folder, and the run that loads
// them way by way in the transaction lent by the editor's main window, with its progress. The run neither commits
// nor rolls back that transaction; when a loader fails, everything the run did is undone (back to a savepoint set
// at its start) and the failure goes on to the caller.

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VIBDatabase;
class wxCheckListBox;
class wxComboBox;
struct VIBTransaction;

class VConvertFromGORSToVELTADialog : public wxDialog
{
public:
    // Reads the settings and the main ways of the folder; a kv_putgl.xml that is not well-formed raises the
    // reader's error. Without kv_putgl.xml the way choice has no entry.
    VConvertFromGORSToVELTADialog(wxWindow* parent, const std::wstring& folder,
                                  const boost::shared_ptr<VIBDatabase>& database,
                                  const std::shared_ptr<VIBTransaction>& transaction);

    // Loads the chosen kinds of the chosen ways (all ways in the text order of their keys for "Все направления"),
    // after the dialog has ended with OK. Starts the lent transaction when it is not running.
    void RunLoad();

    // The way keys that RunLoad loads, in its order.
    std::vector<std::wstring> ChosenWays() const;
    wxComboBox* GetWayChoice() const { return ways; }
    wxCheckListBox* GetKindList() const { return kinds; }

private:
    void ReadSettings();
    void ReadWays();
    void OnLoad(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void LoadWays(const std::vector<std::wstring>& keys);

    std::wstring folder;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    // Way key to the PUTGL_ID and to the NAME of its first main-way row.
    std::map<std::wstring, std::wstring> wayIds;
    std::map<std::wstring, std::wstring> directionNames;
    wxComboBox* ways = nullptr;
    wxCheckListBox* kinds = nullptr;
};

// The settings file of the dialog: ".gors_xml" in the config folder.
std::wstring GorsXmlSettingsPath();

// The editor's command "Конвертировать из БД ГОР-С (таблицы XML)": asks for the export folder ("Выберите папку")
// and goes on as ConvertFromGorsFolder.
bool ConvertFromGorsXml(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                        const std::shared_ptr<VIBTransaction>& transaction,
                        const std::function<bool()>& confirmPendingChanges);
// Shows the conversion dialog over the folder and, when it ends with OK, runs the conversion in the main window's
// transaction; when that transaction holds unsaved changes, confirmPendingChanges is asked first (true once they
// are saved or discarded), so that the conversion's changes are the only ones pending afterwards. Errors are shown
// over the parent; a conversion stopped as the program ends is undone and its box says that it stopped
// (TellImportStopped). True when the conversion ran to its end: the main window then shows the new data.
bool ConvertFromGorsFolder(wxWindow* parent, const std::wstring& folder, const boost::shared_ptr<VIBDatabase>& database,
                           const std::shared_ptr<VIBTransaction>& transaction,
                           const std::function<bool()>& confirmPendingChanges);
