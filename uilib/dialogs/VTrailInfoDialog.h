#pragma once

// "Информация о проезде": what the database holds about one registered ride (a row of msr_trail): its place,
// dates, extent, program version, id, instructions, kind and vehicle, and the number of rows of each kind of
// stored result, shown as a tree and saved as an HTML page on request.

#include <string>

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>

class VIBDatabase;
class wxButton;
class wxTreeCtrl;

class VTrailInfoDialog : public wxDialog
{
public:
    enum : int
    {
        ID_SAVE_REPORT = 1,
    };

    // Fills the tree from the database; a ride that is not found is reported and the tree keeps only its root.
    // A database error passes to the caller.
    VTrailInfoDialog(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database, const std::wstring& fileName);

    wxTreeCtrl* GetTree() const { return tree; }
    wxButton* GetSaveButton() const { return saveButton; }

private:
    void FillTree(VIBDatabase& database);
    // The page of the tree into a file the user chooses, then opened; a file that cannot be written is reported.
    void OnSaveReport(wxCommandEvent& event);

    wxTreeCtrl* tree = nullptr;
    wxButton* okButton = nullptr;
    wxButton* saveButton = nullptr;
    std::wstring fileName;
};
