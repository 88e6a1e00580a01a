#pragma once

// The ride lists of the main window and their filling: the files of the data folder and the rides of the database
// for each kind of ways, filtered by the tree's selection, the road and the time filter, their selection taken into
// the list model, the statistics of the status bar, the registration of ride files in the database and the deletion
// of the selected files. The lists in use are those of the layout kind.

#include <set>
#include <string>
#include <vector>

#include "baselib/folders/VFileName.h"

class VAdminDatabase;
class VAdminPaneLayout;
class VAdminToolbar;
class VDirectionTree;
class VFileListCtrl;
class VListModel;
class VStationDescription;
class VStationListCtrl;
class VStationTree;
class VTrailListCtrl;
class wxFileConfig;
class wxFrame;

// The trees and lists of the window, which the window makes and owns.
struct VAdminListControls
{
    VDirectionTree& directionTree;
    VFileListCtrl& fileList;
    VTrailListCtrl& trailList;
    VStationTree& stationTree;
    VStationListCtrl& stationList;
    VTrailListCtrl& stationTrailList;
};

// What the lists read: the database and its ride folder, the layout kind in use, the road and the time filter.
struct VAdminListSources
{
    VAdminDatabase& connection;
    const VAdminPaneLayout& layout;
    const VAdminToolbar& toolbar;
};

class VAdminRideLists
{
public:
    // The frame is the parent of the progress windows and questions and shows the statistics in its status bar;
    // the settings keep the user's choice of the recycle bin.
    VAdminRideLists(wxFrame& frame, const VAdminListControls& controls, VListModel& model,
                    const VAdminListSources& sources, wxFileConfig& settings);

    // The trees and the database lists loaded from the connected database for the road, and the folder read.
    void Load(const std::wstring& roadName, bool stationsWithoutParks);
    // The database list of main ways read again.
    void ReloadMainRides();
    // The lists of the layout kind filtered anew.
    void Refresh();
    // The selection of the lists of the layout kind stored and taken into the list model.
    void UpdateSelection();
    // The data folder read again, forced or from its cache; the lists refreshed when it was read.
    void ReadFolder(bool force);
    void ShowStatistics();
    // The rides of the files looked up in the database and their state put into the lists of the layout kind; the
    // first error is shown and ends the check.
    void CheckRegistration(const std::vector<VFileName>& files);
    // The stored selection of the folder list of the layout kind.
    std::vector<VFileName> GetSelectedFilePaths() const;
    // The first selected file of the folder list of the layout kind, the selection taken first.
    std::wstring GetSelectedFilePath();
    // The selected files deleted after the user's consent, to the recycle bin or for good.
    void DeleteFiles();
    // The files brought up to date in the lists: 0 the main-way folder list, 1 the main database list.
    void Update(const std::vector<VFileName>& files, const std::set<int>& lists);
    // The operator marks of the station ride bound to track points, those with a height and all, read from the
    // database into its items of the station lists; errors are shown.
    void CountOpMarksWithHeight(const VStationDescription& item);

private:
    wxFrame& frame;
    VAdminListControls controls;
    VListModel& model;
    VAdminListSources sources;
    wxFileConfig& settings;
};
