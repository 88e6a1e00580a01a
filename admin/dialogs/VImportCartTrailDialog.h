#pragma once

// "Загрузка проезда тележки": the direction and the main-line way a trolley ran on, the CSV file of the ride and,
// for the Радиоавионика trolley, whether its coordinates are to be inverted. "Продолжить" is enabled exactly while
// a way of the chosen direction and a file are chosen.

#include <deque>
#include <string>

#include <boost/shared_ptr.hpp>
#include <wx/dialog.h>

#include "baselib/types/VWaySectionItem.h"

class VIBDatabase;
class wxCheckBox;
class wxComboBox;
class wxFilePickerCtrl;
class wxUpdateUIEvent;

class VImportCartTrailDialog : public wxDialog
{
public:
    enum : int
    {
        ID_DIRECTION = 0,
        ID_WAY = 1,
    };

    // Preselects the direction and the way of the initial item where the boxes hold them, else the first ones.
    // A database error passes to the caller.
    VImportCartTrailDialog(wxWindow* parent, boost::shared_ptr<VIBDatabase> database, const VWaySectionItem& initial,
                           bool invertRow);

    bool HasSelectedWay() const;
    // std::out_of_range without a valid selection.
    const VWaySectionItem& GetSelectedWay() const;
    std::wstring GetFilePath() const;
    // False when the dialog has no inversion row.
    bool IsInvertCoordinates() const;

    wxComboBox* GetDirectionBox() const { return directionBox; }
    wxComboBox* GetWayBox() const { return wayBox; }
    wxCheckBox* GetInvertBox() const { return invertBox; }
    wxFilePickerCtrl* GetFilePicker() const { return filePicker; }

    void LoadDirections();
    void LoadWays();

private:
    void OnDirectionChanged(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    boost::shared_ptr<VIBDatabase> database;
    wxComboBox* directionBox = nullptr;
    wxComboBox* wayBox = nullptr;
    wxCheckBox* invertBox = nullptr;
    wxFilePickerCtrl* filePicker = nullptr;
    std::deque<VWaySectionItem> ways;
};
