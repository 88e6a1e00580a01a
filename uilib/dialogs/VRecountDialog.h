#pragma once

// "Пересчёт файла с поправками": corrects a ride file in place. The absolute coordinate is shifted and stretched,
// the system coordinate of the joint inspection shifted, and any correctable parameter of the file given a zero
// offset and a scale factor; "Сохранить" saves the file and ends the dialog with wxID_OK only when the save
// succeeded. A value that is no number or a failed save shows its error and leaves the dialog open, and the ride
// in memory stays what its file holds, so that another attempt applies every correction once.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/dialog.h>

class VDataSet;
class VScreenBox;
class wxButton;
class wxGrid;

class VRecountDialog : public wxDialog
{
public:
    // The text values of the coordinate box, by position.
    enum : std::size_t
    {
        VALUE_SHIFT = 0,
        VALUE_STRETCH = 1,
        VALUE_SYSCOORD = 2,
    };
    // The columns of the parameter grid.
    enum : int
    {
        COLUMN_NAME = 0,
        COLUMN_OFFSET = 1,
        COLUMN_SCALE = 2,
    };

    // Opens the ride file for reading; an error of the file layer passes to the caller.
    VRecountDialog(wxWindow* parent, const std::wstring& fileName);
    ~VRecountDialog() override;

    VScreenBox* GetCoordinateBox() const { return coordinateBox; }
    wxGrid* GetGrid() const { return grid; }
    wxButton* GetSaveButton() const { return saveButton; }
    wxButton* GetCancelButton() const { return cancelButton; }

private:
    void BuildControls();
    void FillRows();
    void OnSave(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    // Drops what a failed attempt changed in memory by reading the ride from its file again.
    void Reopen();

    std::wstring fileName;
    VScreenBox* coordinateBox = nullptr;
    wxGrid* grid = nullptr;
    wxButton* saveButton = nullptr;
    wxButton* cancelButton = nullptr;
    std::unique_ptr<VDataSet> ride;
    // The parameter code of each grid row.
    std::vector<std::int32_t> codes;
};
