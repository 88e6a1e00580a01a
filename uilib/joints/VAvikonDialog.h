#pragma once

// The import of a ride's rail-gap pictures from the AVIKON image server: for every gap of the ride's gap channels
// the picture taken there is fetched and converted to PNG, and a completed run replaces the ride's left and right
// pictures of the Радиоавионика list with the new ones. The run shows as a list of time-stamped messages; "Сохранить"
// ends the dialog with OK, after which the opener saves the ride.

#include <memory>

#include <wx/dialog.h>

#include "baselib/types/VPicture.h"
#include "calclib/joints/VAvikonClient.h"

class VDataSet;
class wxButton;
class wxListCtrl;
class wxTextCtrl;

class VAvikonDialog : public wxDialog
{
public:
    VAvikonDialog(wxWindow* parent, const std::shared_ptr<VDataSet>& ride);

    // One row: the local time, "Ошибка" for an error, and the text.
    void AddMessage(const std::wstring& text, bool error);
    // The run of "Загрузить изображения".
    void LoadImages();

    wxListCtrl* GetMessages() const { return messages; }
    wxTextCtrl* GetStatus() const { return status; }
    wxButton* GetLoadButton() const { return loadButton; }
    wxButton* GetSaveButton() const { return saveButton; }

private:
    // The pictures of the ride's gaps, false after an error (already shown) that stops the run.
    bool Collect(std::vector<VPicture>& pictures, std::uint64_t& loaded);
    void OnLoadImages(wxCommandEvent& event);
    void ShowStatus(const std::wstring& text);

    const std::shared_ptr<VDataSet>& ride;
    VAvikonClient client;
    wxTextCtrl* server = nullptr;
    wxTextCtrl* status = nullptr;
    wxListCtrl* messages = nullptr;
    wxButton* loadButton = nullptr;
    wxButton* saveButton = nullptr;
};
