#pragma once

// The commands on the user data of one main-way ride file: the deletion of what users added and the swap of
// parameter pairs recorded the wrong way round.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminUserDataCommands : public VAdminCommands
{
public:
    explicit VAdminUserDataCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnDeleteUserData(wxCommandEvent& event);
    void OnSwapParameters(wxCommandEvent& event);
    // The file's lists brought up to date after its dialog changed it.
    void FileChanged(const VFileName& file);

    const VAdminCommandContext parts;
};
