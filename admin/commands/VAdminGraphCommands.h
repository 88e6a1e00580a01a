#pragma once

// The graph windows of the selected rides: a graph description chosen in the graph chooser, drawn over the rides
// in a window of its own; each window's files are read again into the lists when it closes.

#include <map>
#include <vector>

#include "admin/mainframe/VAdminCommandRegistry.h"
#include "baselib/folders/VFileName.h"

class wxCloseEvent;

class VAdminGraphCommands : public VAdminCommands
{
public:
    explicit VAdminGraphCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

    // The files each open graph window shows, by its window id.
    const std::map<int, std::vector<VFileName>>& GetGraphWindows() const { return graphChoices; }

private:
    void OnShowGraphs(wxCommandEvent& event);
    void OnGraphFilesChanged(wxCloseEvent& event);

    const VAdminCommandContext parts;
    std::map<int, std::vector<VFileName>> graphChoices;
};
