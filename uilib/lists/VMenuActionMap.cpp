/*
 * Keeps actions in a map ordered by command identifier and builds a menu whose items carry the
 * same identifiers. The identifier of a chosen item can therefore go straight to Execute, which
 * finds the action through Get.
 */
#include "uilib/lists/VMenuActionMap.h"

#include <wx/menu.h>

#include <iterator>
#include <stdexcept>

void VMenuActionMap::Set(int id, std::shared_ptr<VMenuAction> action)
{
    actions[id] = std::move(action);
}

int VMenuActionMap::GetIdAt(size_t n) const
{
    // Checked first, because stepping an iterator past the end is undefined.
    if (n >= actions.size())
        throw std::out_of_range("VMenuActionMap::GetIdAt");
    return std::next(actions.begin(), static_cast<std::ptrdiff_t>(n))->first;
}

VMenuAction& VMenuActionMap::Get(int id) const
{
    return *actions.at(id);
}

void VMenuActionMap::Execute(int id, boost::shared_ptr<VIBDatabase> database,
                             const std::vector<VFileName>& files) const
{
    Get(id).Execute(std::move(database), files);
}

namespace
{
std::vector<std::wstring> NameParts(const std::wstring& name)
{
    // Starting with one empty part keeps back() valid and the result non-empty: A/B\C gives A, B
    // and C, an empty name one empty part.
    std::vector<std::wstring> parts(1);
    for (const wchar_t c : name)
        if (c == L'\\' || c == L'/')
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}
} // namespace

void BuildActionMenu(const VMenuActionMap& actions, wxMenu& menu)
{
    std::map<std::wstring, wxMenu*> submenus;
    for (const auto& [id, action] : actions)
    {
        const std::vector<std::wstring> parts = NameParts(action->GetName());
        wxMenu* current = &menu;
        std::wstring path;
        for (size_t k = 0; k + 1 < parts.size(); ++k)
        {
            // The whole path is the key, so A/X and B/X get separate X submenus.
            path += (k == 0 ? L"" : L"\\") + parts[k];
            wxMenu*& submenu = submenus[path];
            if (submenu == nullptr)
            {
                // The reference stores the new menu in the map for later actions; the parent menu
                // takes ownership of it when it is appended.
                submenu = new wxMenu;
                current->AppendSubMenu(submenu, wxString(parts[k]), wxEmptyString);
            }
            current = submenu;
        }
        current->Append(id, wxString(parts.back()), wxEmptyString);
    }
}
