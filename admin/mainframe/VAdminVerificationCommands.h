#pragma once

// The checks of documents and ride files: the signature of a saved report document, the quality dialog of one
// ride file and the quality report over the selected ones.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminVerificationCommands : public VAdminCommands
{
public:
    explicit VAdminVerificationCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnVerifyDocument(wxCommandEvent& event);
    void OnFileQuality(wxCommandEvent& event);
    void OnFileVerificationReport(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
