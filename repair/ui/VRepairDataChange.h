#pragma once

// The project data editor of one repair ("Редактор проектных данных"): the project speeds, the high-speed train
// types with their speeds, the planned kilometre grades, the project curves, the level norm sections and the design
// and reference profile marks, one database grid each on the pages of a notebook. Every grid finds the rows of the
// repair by its id. All grids run their statements in one transaction of the dialog: the changes are made permanent
// only by "Сохранить" confirmed with "Да" ("Нет" rolls them back); "Отмена", the close box and Escape close without
// a question, and whatever is still open when the dialog goes is rolled back.

#include "uilib/lists/VRepairDescription.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>

#include <wx/dialog.h>

class VDBGrid;
class VIBDatabase;
class wxAuiNotebook;
class wxGridEvent;
struct VIBTransaction;

class VRepairDataChange : public wxDialog
{
public:
    // The grids, in the order of their pages (the train types and their speeds share one page).
    enum Grid
    {
        SpeedsGrid,
        TrainTypesGrid,
        TrainSpeedsGrid,
        GradesGrid,
        CurvesGrid,
        LevelsGrid,
        DesignMarksGrid,
        ReferenceMarksGrid,
        GridCount
    };

    // The editor of the repair's project data over the database (the main window's connection); the grids are loaded
    // at once. A repair whose id matches no project (the record of no selection) shows empty grids.
    VRepairDataChange(wxWindow* parent, boost::shared_ptr<VIBDatabase> database,
                      boost::shared_ptr<VRepairDescription> repair);
    // Rolls back what is still open; nothing escapes.
    ~VRepairDataChange() override;

    // The main window's command "Редактировать проектные данные": the editor of the repair over the parent, shown
    // modally and gone when it closes.
    static void Edit(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                     const boost::shared_ptr<VRepairDescription>& repair);

    VDBGrid* GetGrid(Grid grid) const { return grids[grid]; }
    wxAuiNotebook* GetNotebook() const { return notebook; }
    const VIBTransaction& GetTransaction() const { return *transaction; }

private:
    void CreateGrids();
    void SetQueries();
    void OnTrainTypeSelected(wxGridEvent& event);
    // The speeds of the train type of the repair_train row, or none (-1).
    void ShowTrainSpeeds(std::int64_t trainId);
    // The repair_train row of the train type of the repair; -1 when there is none.
    std::int64_t FindTrain(const std::wstring& typeName);
    void OnSave(wxCommandEvent& event);
    // With changes pending asks whether to keep them and commits or rolls back; true when the dialog may close.
    // Cancel, or a commit or roll-back that failed (its error shown), keeps the dialog open with the changes.
    bool EndTransaction(bool& committed);

    boost::shared_ptr<VIBDatabase> database;
    boost::shared_ptr<VRepairDescription> repair;
    std::shared_ptr<VIBTransaction> transaction;
    wxAuiNotebook* notebook = nullptr;
    VDBGrid* grids[GridCount] = {};
};
