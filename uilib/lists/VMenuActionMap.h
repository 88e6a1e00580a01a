#pragma once

// The context actions of one ride list by command identifier, in ascending identifier order, and the menu built
// from them.

#include "uilib/lists/VMenuAction.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <memory>
#include <vector>

class wxMenu;

class VMenuActionMap
{
public:
    // Replaces an action already under the identifier.
    void Set(int id, std::shared_ptr<VMenuAction> action);
    // The identifier of the n-th entry in ascending order; std::out_of_range beyond the last.
    int GetIdAt(size_t n) const;
    size_t GetCount() const { return actions.size(); }
    // std::out_of_range for an identifier the map does not hold.
    VMenuAction& Get(int id) const;
    // Runs the action of the identifier with its own copy of the connection.
    void Execute(int id, boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files) const;

    std::map<int, std::shared_ptr<VMenuAction>>::const_iterator begin() const { return actions.begin(); }
    std::map<int, std::shared_ptr<VMenuAction>>::const_iterator end() const { return actions.end(); }

private:
    std::map<int, std::shared_ptr<VMenuAction>> actions;
};

// Appends an item per action in identifier order; the parts of an action's name before its last one become
// submenus, each made once per path and placed where its first action comes.
void BuildActionMenu(const VMenuActionMap& actions, wxMenu& menu);
