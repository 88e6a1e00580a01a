#pragma once

// The dialog that adds a repair project or changes one: a one-column grid of the project's fourteen values with
// choice lists of the reference data, a check that every row was filled in, and the REPAIR_PROJECT row written on
// "Сохранить".

#include "repair/ui/VRepairChoiceLists.h"
#include "uilib/lists/VRepairDescription.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <wx/dialog.h>

class VIBDatabase;
struct VIBTransaction;
class wxGrid;
class wxGridEvent;

class VRepairGridEdit : public wxDialog
{
public:
    // The rows of the grid, top to bottom.
    enum Row
    {
        DirectionRow,
        WayRow,
        TypeRow,
        StartDateRow,
        EndDateRow,
        CategoryBeforeRow,
        CategoryAfterRow,
        SpeedRow,
        GradientRow,
        PmsRow,
        StartKmRow,
        StartMRow,
        EndKmRow,
        EndMRow,
        RowCount
    };

    // Without an edited record the dialog adds a repair; with one it shows the record and changes the repair of
    // its id. The lists are copied.
    VRepairGridEdit(wxWindow* parent, boost::shared_ptr<VIBDatabase> database, const VRepairChoiceLists& lists,
                    boost::shared_ptr<VRepairDescription> edited, const wxString& title);

    // The repair to select after saving: the edited one, or the row that was added; -1 while none was added.
    std::int32_t GetRepairId() const;

    wxGrid* GetGrid() const { return grid; }

private:
    void FillGrid();
    void OnSelectCell(wxGridEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnSave(wxCommandEvent& event);

    std::wstring CellText(int row) const;
    // Warns of the first row that was left as it was; false then.
    bool CheckFilled();
    // The record of the rows; a row whose text does not convert is warned of and gives none.
    std::optional<VRepairDescription> ReadRecord();
    void Warn(int row);
    bool InsertRepair(const VRepairDescription& record);
    bool UpdateRepair(const VRepairDescription& record);
    // Runs the statements in a transaction of their own and commits it; an error is shown, the transaction
    // rolled back and false returned.
    bool Write(const std::function<void(VIBDatabase&, VIBTransaction&)>& statements);

    wxGrid* grid = nullptr;
    boost::shared_ptr<VIBDatabase> database;
    VRepairChoiceLists lists;
    // The direction whose ways the way row offers.
    std::wstring directionCode;
    boost::shared_ptr<VRepairDescription> edited;
    std::int32_t addedId = -1;
};
