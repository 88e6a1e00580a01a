#pragma once

// The import of a ride's rail-gap pictures from the AVIKON image server: for every gap of the ride's gap channels
// the picture taken there is fetched and converted to PNG, and a completed run replaces the ride's left and right
// pictures of the Радиоавионика list with the new ones. The run shows as a list of time-stamped messages; "Сохранить"
// ends the dialog with OK, after which the opener saves the ride. The exchanges with the server run off the GUI
// thread, their messages coming as they happen; the ride is read before the run and changed only at its end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "baselib/types/VPicture.h"
#include "uilib/common/VBackgroundFetch.h"

class VDataSet;
class wxButton;
class wxListCtrl;
class wxTextCtrl;

// One gap whose picture a run asks for: its frame, the picture kind (1 left, 2 right), and the frame's system
// coordinate and odometer count.
struct VAvikonEntry
{
    std::uint64_t frame;
    std::int32_t type;
    std::uint32_t sysCoord;
    std::uint32_t dpp;
};

// What a run takes from the ride before it starts, and the pictures it brings.
struct VAvikonRun
{
    std::wstring address;
    std::wstring port;
    std::wstring guid;
    std::int32_t orientation = 1;
    std::vector<VAvikonEntry> entries;
    std::vector<VPicture> pictures;
    std::uint64_t loaded = 0;
};

class VAvikonDialog : public wxDialog
{
public:
    VAvikonDialog(wxWindow* parent, const std::shared_ptr<VDataSet>& ride);

    // One row: the local time, "Ошибка" for an error, and the text.
    void AddMessage(const std::wstring& text, bool error);
    // Starts the run of "Загрузить изображения"; a ride that lacks what the run needs stops it at once.
    void LoadImages();
    // Whether a run is under way.
    bool IsLoading() const { return fetch.IsBusy(); }

    wxListCtrl* GetMessages() const { return messages; }
    wxTextCtrl* GetStatus() const { return status; }
    wxButton* GetLoadButton() const { return loadButton; }
    wxButton* GetSaveButton() const { return saveButton; }

private:
    // The run's inputs from the ride; false after an error (shown) that stops the run.
    bool PrepareRun(VAvikonRun& run);
    // The pictures of a completed run replace the ride's.
    void Complete(const VAvikonRun& run);
    void OnLoadImages(wxCommandEvent& event);
    void ShowStatus(const std::wstring& text);

    const std::shared_ptr<VDataSet>& ride;
    wxTextCtrl* server = nullptr;
    wxTextCtrl* status = nullptr;
    wxListCtrl* messages = nullptr;
    wxButton* loadButton = nullptr;
    wxButton* saveButton = nullptr;
    // Last, so that it goes first: messages and ends of a run that come after the dialog was destroyed are dropped.
    VBackgroundFetch fetch;
};
