#pragma once

// Packages of report forms: named sets of checked report templates kept in the settings of the main window
// ("Package1", "Package2", ... without gaps), chosen in a read-only combo box between the buttons "Сохранить
// пакет" and "Удалить пакет"; choosing one checks its templates in the template tree.
//
// A stored value is the package name, "|", and for each checked template its name, ";", its group and ";". A
// "\", "|" or ";" inside a name is written after a "\", so that every name reads back as it was saved; values
// written without such characters read as they always did.

#include <string>
#include <vector>

#include <wx/panel.h>
#include <wx/string.h>

#include "uilib/trees/VReportTemplateTree.h"

class wxButton;
class wxComboBox;
class wxConfigBase;

// A stored package value taken apart.
struct VReportPackage
{
    std::wstring name;
    std::vector<VReportTemplateTree::VTemplateName> templates;
};

std::wstring EncodeReportPackage(const VReportPackage& package);
// A value without a separating "|" is all name.
VReportPackage DecodeReportPackage(const std::wstring& value);

class VReportPackages : public wxPanel
{
public:
    // Entry 0 of the combo box: no package.
    static constexpr const wchar_t* NoPackage = L"Произвольные ведомости";

    // Fills the combo box from the settings and selects entry 0. The tree and the settings outlive the panel.
    VReportPackages(wxWindow* parent, VReportTemplateTree& tree, wxConfigBase& settings);

    // Selects the entry with the text (entry 0 when there is none) as the user would: its templates are checked.
    void SelectPackage(const wxString& name);
    // The text of the selected entry (kept as "SelectedPackage" by the main window).
    wxString GetSelectedPackage() const;

    wxComboBox* GetPackageBox() const { return packageBox; }
    wxButton* GetSaveButton() const { return saveButton; }
    wxButton* GetDeleteButton() const { return deleteButton; }

private:
    class VPackageTextEntryDialog;

    void Choose(int entry);
    void OnChoose(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    // The stored value of package entry k (from 1), empty when absent.
    std::wstring ReadPackage(int entry) const;

    VReportTemplateTree& tree;
    wxConfigBase& settings;
    wxComboBox* packageBox = nullptr;
    wxButton* saveButton = nullptr;
    wxButton* deleteButton = nullptr;
};
