#pragma once

// "Оценка качества файла": the phasing tests of one ride file in a grid, each with its title, comment lines and
// result, and the buttons "Расчёт" (the full calculation, while the test waits for one) and "Коррекция" (the shift
// it recommends). The primary check of every test runs when the dialog opens. Corrections change the ride in
// memory; "Сохранить" writes them into the ride file and ends the dialog with OK only when the file was written,
// "Отмена" leaves the file as it was; "CSV" saves the result table.

#include <memory>
#include <string>

#include <wx/dialog.h>

#include "calclib/correction/VVerifyFileList.h"

class VDataSet;
class wxGrid;
class wxGridEvent;

class VVerifyDialog : public wxDialog
{
public:
    // The grid's columns.
    enum Column
    {
        TITLE = 0,
        COMMENT = 1,
        RESULT = 2,
        CALCULATE = 3,
        CORRECT = 4,
    };
    static constexpr int ID_CSV = 6026;

    // Opens the ride file and runs the primary checks under a progress window that can cancel them. A ride file
    // that does not open, or has no speed values, raises the error to show (VException or std::runtime_error).
    VVerifyDialog(wxWindow* parent, const std::wstring& rideFile);

    // Refills the grid from the tests; with markChanged the tests that read a changed parameter wait for a
    // calculation first.
    void RefreshGrid(bool markChanged);
    // A click on a cell: the current cell moves there, and a click on an enabled "Расчёт" or "Коррекция" button
    // runs it under a progress window.
    void ClickCell(int row, int column);

    wxGrid* GetGrid() const { return grid; }
    const VVerifyFileList& GetTests() const { return tests; }
    const std::shared_ptr<VDataSet>& GetRide() const { return dataSet; }

private:
    void OnGridCellClick(wxGridEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveCSV(wxCommandEvent& event);

    std::shared_ptr<VDataSet> dataSet;
    VVerifyFileList tests;
    wxGrid* grid = nullptr;
};
