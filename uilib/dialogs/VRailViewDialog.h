#pragma once

// The under-car camera pictures of a ride for both rails at once: the left camera's frame on the left, the right
// one's on the right, each under its date and caption, with the millimetre ruler for measuring rail gaps. Both sides
// step together, jump to a way coordinate, and either side's picture can be saved as PNG. The exchanges with the
// cameras run off the GUI thread: the dialog repaints and can be closed meanwhile, its other buttons wait, and the
// pictures are shown when both have come.

#include <functional>
#include <memory>

#include <wx/dialog.h>

#include "uilib/common/CaptionedPicture.h"
#include "uilib/common/VBackgroundFetch.h"

class VDataSet;
class VImagePanel2;
class VImageSourceZazor;

class VRailViewDialog : public wxDialog
{
public:
    // The camera servers are asked for frame 0 of each side on a thread; a server that cannot be reached is shown
    // in an error box and the dialog stays without pictures, only "Отмена" and "Ok" enabled.
    VRailViewDialog(wxWindow* parent, std::shared_ptr<VDataSet> ride, VPngPathChooser choosePath = ChoosePngPath);

    // Shows both sources' current frames; a side without a picture keeps what it showed.
    void LoadFrames();
    // Whether an exchange with the cameras is under way.
    bool IsFetching() const { return fetch.IsBusy(); }
    VImagePanel2* GetLeftPanel() const { return leftPanel; }
    VImagePanel2* GetRightPanel() const { return rightPanel; }
    const std::shared_ptr<VImageSourceZazor>& GetLeftSource() const { return leftSource; }
    const std::shared_ptr<VImageSourceZazor>& GetRightSource() const { return rightSource; }

private:
    void LoadSide(VImagePanel2* panel, VImageSourceZazor& source);
    // Runs the exchange of both sources on a thread, then shows their frames; the commands wait meanwhile.
    void Fetch(std::function<void()> exchange);
    void EnableCommands();
    void OnGoToCoordinate(wxCommandEvent& event);
    void OnPrevious(wxCommandEvent& event);
    void OnNext(wxCommandEvent& event);
    void OnSaveLeft(wxCommandEvent& event);
    void OnSaveRight(wxCommandEvent& event);

    std::shared_ptr<VDataSet> ride;
    VImagePanel2* leftPanel = nullptr;
    VImagePanel2* rightPanel = nullptr;
    std::shared_ptr<VImageSourceZazor> leftSource;
    std::shared_ptr<VImageSourceZazor> rightSource;
    VPngPathChooser choosePath;
    // Last, so that it goes first: ends of exchanges that come after the dialog was destroyed are dropped.
    VBackgroundFetch fetch;
};
