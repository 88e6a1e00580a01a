/*
 * Keeps named sets of report templates in the settings and checks them in the template tree when
 * one is chosen. A package has one number everywhere: its index in the combo box is also the
 * number in its settings key, and index 0 stands for no package. Saving encodes the checked
 * templates into one escaped string, and choosing decodes that string and hands the names to the
 * tree. The constructor reads the keys up to the first missing number, so deletion moves the later
 * packages down to leave no gap.
 */
#include "report/ui/VReportPackages.h"

#include <boost/shared_ptr.hpp>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/config.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include "calclib/reports/VXMLReportBuilder.h"
#include "uilib/common/VMessageBox.h"

namespace
{
constexpr const wchar_t* SaveCaption = L"Сохранение";

// The leading slash makes the key absolute, whatever path the settings object is at. Entry 3 gives
// "/Package3"; entry 0 has no key.
wxString PackageKey(int entry)
{
    return wxString::Format(L"/Package%d", entry);
}

// Puts a backslash before each character that has a meaning in a stored value, so a;b becomes
// a\;b.
void AppendEscaped(std::wstring& value, const std::wstring& text)
{
    for (const wchar_t c : text)
    {
        if (c == L'\\' || c == L'|' || c == L';')
            value += L'\\';
        value += c;
    }
}

// Cuts the text up to the next unescaped stop character (or the rest) off the front of the value, from the
// position on, without its escapes; the position goes past the stop.
std::wstring TakeEscaped(const std::wstring& value, size_t& position, wchar_t stop)
{
    std::wstring text;
    for (; position < value.size(); ++position)
    {
        wchar_t c = value[position];
        // Only unescaped characters are compared with the stop, because an escaped one is taken
        // together with its backslash below. With the stop "|", the value a\|b|c gives a|b and
        // leaves the position at 5, on the c.
        if (c == stop)
        {
            ++position;
            break;
        }
        // A backslash at the very end has nothing to escape and is kept as a character.
        if (c == L'\\' && position + 1 < value.size())
            c = value[++position];
        text += c;
    }
    return text;
}

bool HasUnescaped(const std::wstring& value, wchar_t stop)
{
    for (size_t position = 0; position < value.size(); ++position)
    {
        // Steps over the escaped character, so that it is not taken for a separator.
        if (value[position] == L'\\')
            ++position;
        else if (value[position] == stop)
            return true;
    }
    return false;
}
} // namespace

// Each field is escaped on its own and the separators are added plain. Name A|B with template T of
// group G becomes A\|B|T;G; as stored.
std::wstring EncodeReportPackage(const VReportPackage& package)
{
    std::wstring value;
    AppendEscaped(value, package.name);
    value += L'|';
    for (const VReportTemplateTree::VTemplateName& report : package.templates)
    {
        AppendEscaped(value, report.name);
        value += L';';
        AppendEscaped(value, report.group);
        value += L';';
    }
    return value;
}

VReportPackage DecodeReportPackage(const std::wstring& value)
{
    VReportPackage package;
    size_t position = 0;
    // Without a separator the zero character serves as a stop that names do not contain, so the
    // text is read to its end and its escapes are still removed.
    if (!HasUnescaped(value, L'|'))
    {
        package.name = TakeEscaped(value, position, L'\0');
        return package;
    }
    package.name = TakeEscaped(value, position, L'|');
    // Each round takes a name and a group. For N|T;G; the position goes from 2 to 4 to 6, the end.
    // If the text stops after a name, the group is empty.
    while (position < value.size())
    {
        const std::wstring name = TakeEscaped(value, position, L';');
        package.templates.push_back({name, TakeEscaped(value, position, L';')});
    }
    return package;
}

// The name of the package to save. Its OK refuses an empty name and asks before a name that another package has,
// with or without the same letter case, is taken.
class VReportPackages::VPackageTextEntryDialog : public wxTextEntryDialog
{
public:
    VPackageTextEntryDialog(wxWindow* parent, const wxString& initialName, const wxArrayString& packages)
        : wxTextEntryDialog(parent, L"Введите имя пакета", SaveCaption, initialName, wxOK | wxCANCEL | wxCENTRE),
          initialName(initialName), packages(packages)
    {
        // A handler added by Bind runs before the dialog's own one for OK. Returning without Skip
        // therefore keeps the dialog open, and Skip lets it close.
        Bind(wxEVT_BUTTON, &VPackageTextEntryDialog::OnOk, this, wxID_OK);
    }

private:
    void OnOk(wxCommandEvent& event)
    {
        const wxString name = m_textctrl->GetValue();
        if (name.empty())
        {
            VMessageBox(L"Пакет не может иметь пустое имя", SaveCaption, wxOK, this);
            return;
        }
        // Keeping the name of the selected package, even in other letter case, replaces it without
        // a question.
        if (!name.IsSameAs(initialName, false) && TakesAnother(name) &&
            VMessageBox(L"Пакет с заданным именем уже существует. Заменить?", SaveCaption, wxYES_NO, this) != wxID_YES)
            return;
        event.Skip();
    }

    bool TakesAnother(const wxString& name) const
    {
        for (const wxString& package : packages)
            if (package.IsSameAs(name, false))
                return true;
        return false;
    }

    wxString initialName;
    // The names of the packages when the dialog opened.
    wxArrayString packages;
};

VReportPackages::VReportPackages(wxWindow* parent, VReportTemplateTree& tree, wxConfigBase& settings)
    : wxPanel(parent), tree(tree), settings(settings)
{
    saveButton = new wxButton(this, wxID_ANY, L"Сохранить пакет");
    packageBox = new wxComboBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxCB_READONLY);
    deleteButton = new wxButton(this, wxID_ANY, L"Удалить пакет");
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(saveButton, 0, wxALL, 2);
    sizer->Add(packageBox, 1, wxALL | wxEXPAND, 2);
    sizer->Add(deleteButton, 0, wxALL, 2);
    SetSizer(sizer);

    packageBox->Append(NoPackage);
    // The entries are appended in the order of their numbers after NoPackage, which makes index
    // and key number equal.
    for (int entry = 1; settings.HasEntry(PackageKey(entry)); ++entry)
        packageBox->Append(DecodeReportPackage(ReadPackage(entry)).name);
    packageBox->SetSelection(0);
    deleteButton->Disable();

    packageBox->Bind(wxEVT_COMBOBOX, &VReportPackages::OnChoose, this);
    saveButton->Bind(wxEVT_BUTTON, &VReportPackages::OnSave, this);
    deleteButton->Bind(wxEVT_BUTTON, &VReportPackages::OnDelete, this);
}

void VReportPackages::SelectPackage(const wxString& name)
{
    // The search minds letter case. A name that is gone falls back to entry 0.
    const int found = packageBox->FindString(name, true);
    const int entry = found == wxNOT_FOUND ? 0 : found;
    packageBox->SetSelection(entry);
    // SetSelection sends no event, so the templates are checked by a direct call.
    Choose(entry);
}

wxString VReportPackages::GetSelectedPackage() const
{
    return packageBox->GetStringSelection();
}

std::wstring VReportPackages::ReadPackage(int entry) const
{
    return settings.Read(PackageKey(entry), wxString()).ToStdWstring();
}

// For entry 0 an empty package goes to the tree, which means that no template is to be checked.
void VReportPackages::Choose(int entry)
{
    deleteButton->Enable(entry > 0);
    const VReportPackage package = entry > 0 ? DecodeReportPackage(ReadPackage(entry)) : VReportPackage();
    tree.CheckTemplates(package.templates, package.name);
}

void VReportPackages::OnChoose(wxCommandEvent&)
{
    Choose(packageBox->GetSelection());
}

void VReportPackages::OnSave(wxCommandEvent&)
{
    const int selected = packageBox->GetSelection();
    wxArrayString packages = packageBox->GetStrings();
    // Without the NoPackage entry the array holds only real packages, and its indexes are one less
    // than those of the box.
    packages.RemoveAt(0);
    VPackageTextEntryDialog dialog(this, selected > 0 ? packageBox->GetString(selected) : wxString(), packages);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString name = dialog.GetValue();
    // The exact name first, then one that differs in letter case only: the package it replaces.
    int entry = packageBox->FindString(name, true);
    // Entry 0 is no package, so a match there counts as none. With North and South in the box,
    // "south" is found at array index 1 and so replaces entry 2, whose label takes the new
    // spelling.
    if (entry <= 0)
        entry = packages.Index(name, false) == wxNOT_FOUND ? wxNOT_FOUND : packages.Index(name, false) + 1;
    if (entry == wxNOT_FOUND)
        entry = packageBox->Append(name);
    else
        packageBox->SetString(entry, name);

    VReportPackage package{name.ToStdWstring(), {}};
    for (const boost::shared_ptr<VXMLReportBuilder>& report : tree.GetCheckedTemplates())
        package.templates.push_back({report->GetName(), report->GetGroup()});
    settings.Write(PackageKey(entry), wxString(EncodeReportPackage(package)));
    settings.Flush();
    // The selection is set without calling Choose, as the checked templates are already those of
    // the package.
    packageBox->SetSelection(entry);
    deleteButton->Enable();
}

void VReportPackages::OnDelete(wxCommandEvent&)
{
    const int entry = packageBox->GetSelection();
    if (entry <= 0)
        return;
    if (VMessageBox(wxString::Format(L"Удалить пакет \"%s\"?", packageBox->GetString(entry)), L"Удаление", wxYES_NO,
                    this) != wxID_YES)
        return;
    settings.DeleteEntry(PackageKey(entry));
    // The count includes entry 0, so the last package has the number count - 1.
    const int count = static_cast<int>(packageBox->GetCount());
    for (int next = entry + 1; next < count; ++next)
    {
        // The value is read before its key is deleted. After deleting 1 of 3, the value of 2 goes
        // to key 1 and that of 3 to key 2, and key 3 is gone.
        const wxString value(ReadPackage(next));
        settings.DeleteEntry(PackageKey(next));
        settings.Write(PackageKey(next - 1), value);
    }
    settings.Flush();
    packageBox->Delete(entry);
    // Choose is not called, so the check marks in the tree stay as they are.
    packageBox->SetSelection(0);
    deleteButton->Disable();
}
