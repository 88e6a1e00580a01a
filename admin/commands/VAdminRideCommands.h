#pragma once

// The thin ride commands of the main window: the selected ride handed to a dialog of its own, the course
// restored from the rich, and another database connected.

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminRideCommands : public VAdminCommands
{
public:
    explicit VAdminRideCommands(const VAdminCommandContext& parts) : parts(parts) {}

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnCorrectOpMarks(wxCommandEvent& event);
    void OnUnderCarCameras(wxCommandEvent& event);
    void OnImportAvikonImages(wxCommandEvent& event);
    void OnComplexJoints(wxCommandEvent& event);
    void OnRecountFile(wxCommandEvent& event);
    void OnRestoreCourseFromRich(wxCommandEvent& event);
    void OnCopyParameters(wxCommandEvent& event);
    void OnConnectDatabase(wxCommandEvent& event);

    const VAdminCommandContext parts;
};
