#pragma once

// "Экспорт в ЕКАСУИ СДМИ" over the selected ride files of the active layout: the parts and the encryption from the
// export dialog, the folder of the packets (remembered in the settings), then every ride and part under one
// progress window, and a closing message that says whether all, some or none of the rides were exported and which
// failed.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminSdmiCommands : public VAdminCommands
{
public:
    explicit VAdminSdmiCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnExportSdmi(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
