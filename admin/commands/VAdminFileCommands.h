#pragma once

// The file commands of the main window: ride files brought into the data folder (also from a measurement file)
// and copied out of it, the comment and the information of one ride, the file list saved as a table, and the boxes
// of the program and of its database.

#include <string>

#include "admin/mainframe/VAdminCommandRegistry.h"

class VAdminFileCommands : public VAdminCommands
{
public:
    // The file dialogs start in the database's ride folder.
    explicit VAdminFileCommands(const VAdminCommandContext& parts);

    void Register(VAdminCommandRegistry& registry) override;

private:
    void OnAddFiles(wxCommandEvent& event);
    void OnCopyFilesTo(wxCommandEvent& event);
    void OnComment(wxCommandEvent& event);
    void OnCorrectTrailInfo(wxCommandEvent& event);
    void OnSaveListAs(wxCommandEvent& event);
    void OnLsfFileNames(wxCommandEvent& event);
    void OnOverstepTypes(wxCommandEvent& event);
    void OnDatabaseInfo(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnDataServer(wxCommandEvent& event);
    void OnShowWorkingFolder(wxCommandEvent& event);
    void OnImportInm(wxCommandEvent& event);

    const VAdminCommandContext parts;
    // The folder of the files last chosen.
    std::wstring lastFolder;
};
