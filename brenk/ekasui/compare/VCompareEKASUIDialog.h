#pragma once

// The dialog in which the user starts the comparison of the track database with a folder of EKASUI files: the kinds
// of data that can be compared (all checked) and the scope (every direction and way, main ways only, station ways
// only, or one direction and way of the folder's Way.xml and of the database). After "Сравнить" the owner calls
// ShowResult, which runs the comparison on the comparator's workers behind a progress window with its cancel
// button, then shows the differences as the result page and saves it where the user says.

#include "brenk/ekasui/compare/VEKASUI_Comparator.h"

#include <boost/shared_ptr.hpp>

#include <wx/dialog.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class VIBDatabase;
class wxCheckListBox;
class wxComboBox;
struct VIBTransaction;

// The command: a folder chosen, the dialog shown and, after "Сравнить", the result shown; errors are shown.
void CompareWithEkasui(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                       const std::shared_ptr<VIBTransaction>& transaction);

class VCompareEKASUIDialog : public wxDialog
{
public:
    VCompareEKASUIDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                         const std::shared_ptr<VIBTransaction>& transaction, const std::wstring& folder);
    ~VCompareEKASUIDialog() override;

    // After the dialog ended with wxID_OK: compares, shows and saves the result.
    void ShowResult();

    // The scope chosen by "Сравнить".
    const VComparisonScope& ChosenScope() const { return scope; }
    const std::set<std::int32_t>& SelectedEntities() const { return selected; }
    VEKASUI_Comparator& Comparator() { return *comparator; }
    wxCheckListBox* GetEntityList() const { return entityList; }
    wxComboBox* GetScopeChoice() const { return scopeChoice; }

private:
    void ReadPairs();
    void OnCompare(wxCommandEvent& event);
    // Waits for the workers behind a progress window; its cancel stops them.
    void WaitForComparison();

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::wstring folder;
    std::unique_ptr<VEKASUI_Comparator> comparator;
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    VComparisonScope scope;
    std::set<std::int32_t> selected;
    wxCheckListBox* entityList = nullptr;
    wxComboBox* scopeChoice = nullptr;
};
