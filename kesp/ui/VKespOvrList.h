#pragma once

// The overstep lists of the on-board program: the main-geometry and the extra oversteps, in the main window and in
// the two overstep windows. Oversteps below the indication level of the settings are not listed; the express
// oversteps always are.

#include "calclib/overstep/VBasicOverstep.h"
#include "kesp/ui/VKespListCtrl.h"

class VKespOvrList : public VKespListCtrl
{
public:
    VKespOvrList(wxWindow* parent, wxWindowID id);

    // 0 the most urgent (an express overstep, degree 4, a speed restriction, the types 29, 30, 44 and 45) to 5
    // (degree 1 and less).
    static int GetIndicationLevel(const VBasicOverstep& overstep);

    // Lists the overstep unless its indication level lies above the setting IndicateOvrs.
    void AddOverstep(const VBasicOverstepPtr& overstep);
    // The row of the overstep shown shows the other in its place, or goes when there is none; false when no row
    // shows the overstep shown.
    bool ReplaceOverstep(const VBasicOverstepPtr& shown, const VBasicOverstepPtr& overstep);
    // Remembers the row as selected when it holds an overstep; otherwise none is selected.
    bool Select(long row);
    long GetSelectedRow() const { return selectedRow; }
    // The overstep of the row; null for a separator or a row beyond the list.
    VBasicOverstepPtr GetOverstep(long row) const;
    std::size_t GetOverstepCount() const { return store.GetCount(); }
    // Every row and every overstep.
    void Clear();
    // The pictures of ShowOverstepImages.
    enum : int
    {
        CameraImages = 0, // the two under-car camera pictures side by side
        ProfileImage = 1, // the rail-profile picture of the PPR server
    };
    // The pictures of the kind at the overstep of the row, shown once the servers have answered (asked off the GUI
    // thread): false, after the box "Неверный индекс отступления", when the row holds no overstep; true otherwise,
    // also when no picture could be had.
    bool ShowOverstepImages(int kind, long row);

private:
    // The cells and the colour of the row from the overstep.
    void ShowOverstep(long row, const VBasicOverstep& overstep);

    VRowStore<VBasicOverstepPtr> store;
    long selectedRow = -1;
};
