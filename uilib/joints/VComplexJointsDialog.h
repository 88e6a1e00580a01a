#pragma once

// "Комплексная оценка стыка": the joints of one ride file with the camera pictures of the selected joint, its
// information and the defects and kinds of each thread; commands that fetch or bind pictures, exclude a gap from the
// evaluation or include it again, and set a kind for all joints. The dialog works on its own copy of the ride: the
// file is written only by "ОК", and the dialog ends with OK only when the ride was saved. The camera requests run off
// the GUI thread: the dialog repaints meanwhile, its other camera commands and "ОК" wait, and the pictures are kept
// when they have come ("Отмена" meanwhile drops them).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>

#include "baselib/progress/VProgressInterface.h"
#include "uilib/common/VBackgroundFetch.h"

class VComplexJoint;
struct VCameraBatch;
class VComplexJointsViewer;
class VDataSet;
class VIBDatabase;
class VImagePanel2;
class VJointDefectsProperties;
class VJointProperties;
class wxListEvent;

class VComplexJointsDialog : public wxDialog
{
public:
    // Opens the ride file and loads its passport from the database and its joint evaluation (the default one
    // from its gaps when the file has none). A ride file that does not open raises its error, and so does one
    // whose a-priori block cannot be read when the database gives no passport.
    VComplexJointsDialog(wxWindow* parent, const std::wstring& rideFile, boost::shared_ptr<VIBDatabase> database);

    const std::shared_ptr<VDataSet>& GetRide() const { return ride; }
    VComplexJointsViewer* GetList() const { return list; }
    VJointProperties* GetJointGrid() const { return jointGrid; }
    VJointDefectsProperties* GetDefectsGrid(std::int32_t side) const { return side == -1 ? leftGrid : rightGrid; }
    VImagePanel2* GetPanel(std::int32_t side) const { return side == -1 ? leftPanel : rightPanel; }
    wxMenu& GetMenu() { return menu; }

    // The commands of the menu and the buttons, as their handlers run them.
    void SetGapExcluded(std::int32_t side, bool excluded);
    void SetKindForAll(int item);
    void RequestPicture();
    void RequestPictures(bool overNormOnly);
    void BindPicture(std::int32_t side);
    void DeletePicture(std::int32_t side);
    // Enables the include and exclude items for the selected joint.
    void UpdateMenu();
    void ShowSelectedJoint();
    void ShowSelectedJointPictures();
    // Whether camera requests are under way.
    bool IsFetching() const { return fetch.IsBusy(); }
    // Writes the joints' pictures, gap flags, corrections, defects and evaluation into the ride file; false, with
    // the error shown, when the file was not written.
    bool Save();

private:
    long SelectedRow() const;
    // Loads the speed and the PPR codes the gap cameras need; false, logged, when one does not load.
    bool LoadCameraInputs(const wchar_t* failure);
    // Loads what the gap-camera sources read of the ride, so that their thread only reads it.
    void LoadCameraReads();
    void StorePicture(VComplexJoint& joint, std::int32_t side, std::vector<std::uint8_t> data, std::uint32_t dpp);
    // Asks both cameras for the batch's joints on a thread, over one connection a side; the pictures that came are
    // kept on their joints at the end, also after a failure, which is then shown.
    void RequestCameras(std::shared_ptr<VCameraBatch> batch);
    void EnableCommands();
    void ShowProgress();
    void BuildMenu();
    void OnContextMenu(wxListEvent& event);
    void OnOk(wxCommandEvent& event);

    std::shared_ptr<VDataSet> ride;
    VImagePanel2* leftPanel = nullptr;
    VImagePanel2* rightPanel = nullptr;
    VComplexJointsViewer* list = nullptr;
    VJointProperties* jointGrid = nullptr;
    VJointDefectsProperties* leftGrid = nullptr;
    VJointDefectsProperties* rightGrid = nullptr;
    wxMenu menu;
    std::int32_t leftGapCode = 0;
    std::int32_t rightGapCode = 0;
    std::int32_t pictureCode = 0;
    // Shared, so that a repaint of the window, which runs the pending events and so may run the requests' end that
    // lets it go, keeps it until the repaint returns.
    std::shared_ptr<VProgressInterface> progress;
    wxTimer progressTimer;
    std::shared_ptr<VCameraBatch> running;
    // Last, so that it goes first: ends of requests that come after the dialog was destroyed are dropped.
    VBackgroundFetch fetch;
};
