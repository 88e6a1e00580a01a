#pragma once

// The database grid: a grid that shows the rows of one select on the suite's database and changes the database only
// through the insert, update and delete templates of its owner (VGridStatement.h), in the transaction it shares with
// the owner. The grid starts that transaction when it finds it inactive and never ends it: nothing the user does in
// the grid is committed or rolled back but by the owner. Cells are edited in the row editor (VDBGridEditRow), never
// in place. The context menu also saves the rows to a CSV file and inserts the rows of one (GridCsv.h), and finds a
// text in the cells. The database editor and the repair program build their table pages on it.

#include "uilib/dbgrid/VGridStatement.h"

#include <boost/shared_ptr.hpp>

#include <wx/fdrepdlg.h>
#include <wx/grid.h>
#include <wx/menu.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <locale>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class VDBGridTable;
class VException;
class VIBDatabase;
struct VIBTransaction;

enum class VGridEditMode : int
{
    Browsing = 1,
    Changing = 2,
    Adding = 3,
};

class VDBGrid : public wxGrid
{
public:
    // The context menu's items.
    enum
    {
        ID_ADD_RECORD = 501,
        ID_CHANGE_RECORD = 502,
        ID_DELETE_RECORD = 504,
        ID_SAVE_AS = 505,
        ID_LOAD = 506,
        ID_FIND = 507,
    };

    // Null database or transaction: std::runtime_error "Null pointer ...".
    VDBGrid(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction, wxWindow* parent,
            wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxWANTS_CHARS);
    ~VDBGrid() override;

    // The select (reloaded at once while the grid is shown) and the templates; an empty template switches its
    // command off. The keys of a template are bound in place of its '%s' (VGridStatement.h).
    void SetQueries(const VGridTemplate& select, const VGridTemplate& insert, const VGridTemplate& update,
                    const VGridTemplate& remove);
    // The select forgotten, its rows shown until the next reload, which runs none: a text that changed rows as it
    // gave them must not run again when the grid reloads.
    void ForgetSelect() { selectText = VGridTemplate(); }
    // A check of the owner's, run in the shared transaction before the insert, update or delete template with the
    // kind of the write and the record that it writes (an insert's or update's new values) or deletes (the row as
    // read) (none: no check): it throws, a VException with the reason for the user, to keep the statement from
    // running, and the grid shows the error as it shows a refused statement's; the transaction keeps what was done in
    // it before. A write of many rows (the delete of the rows selected, the load of a file's rows) tells the check
    // where each row stands in it, so that one look of the owner's, at the write's first row, can stand for the write.
    enum class VWrite
    {
        Insert,
        Update,
        Delete,
    };
    enum class VRowOfWrite
    {
        // The first row of a write of many rows, or a write of one row.
        First,
        // A row after one that failed: the failure's box let time pass, in which another program may have taken what
        // the look at the first row found free.
        AfterFailure,
        // A row after one that went in.
        Following,
    };
    using WriteCheck = std::function<void(VWrite kind, const VGridRecord& record, VRowOfWrite row)>;
    void SetWriteCheck(WriteCheck check) { writeCheck = std::move(check); }
    // The choice query of a column's field in the row editor; "%n" stands for the editor's field n.
    void SetColumnChoices(std::size_t column, const VGridTemplate& query);

    // Fills the grid from the select; an error is shown, the rows read before it stay.
    void Reload();
    // No rows and no columns; the cursor is remembered for the next reload.
    void ClearAll();

    int GetCurrentRow() const { return currentRow; }
    // The text of column n of the current row; empty for NULL, and when there is no such row or column.
    std::wstring GetCurrentRowValue(std::size_t column) const;
    VGridEditMode GetEditMode() const { return editMode; }
    // A column whose label begins with "$" (for example the row's identifier, id as "$ID"): it is not shown, neither in
    // the grid nor in the row editor, but its values are read and bound like the others, so that the templates can
    // name a row by it.
    bool IsKeyColumn(int column) const;
    // Rows whose first cell is selected, ascending.
    std::vector<int> GetSelectedRows() const;
    // The cells of a row, NULL as none.
    const VGridRecord& GetRecord(int row) const;
    // Column names (relation "." column) and the SQL type codes of the select's columns.
    const std::vector<std::wstring>& GetColumnNames() const { return columnNames; }
    const std::vector<std::uint16_t>& GetColumnTypes() const { return columnTypes; }
    const std::map<std::size_t, VGridTemplate>& GetColumnChoices() const { return choiceQueries; }
    bool HasUpdateTemplate() const { return !updateTemplate.empty(); }

    // The commands of the menu, the keys and the mouse. Adding, changing and deleting end with the select-cell event
    // of the current row (adding raises it on the new row, too), so that an owner hears of the current record.
    void AddRecord();
    void ChangeRecord();
    void DeleteRecord();
    void SaveAs();
    void Load();
    void OpenFindDialog();

    // The templates filled from the current row and executed in the shared transaction. True when the statement ran
    // or the grid is not in the edit mode of the step (nothing is done then); false after an error, which is shown.
    // A successful insert returns the grid to browsing.
    bool ApplyInsert();
    bool ApplyUpdate();
    // The row editor's steps: changing the current row from its values as they stand (after an insert in the adding
    // form, too, so that later applies update what the grid shows).
    void BeginChange();
    void SetEditMode(VGridEditMode mode) { editMode = mode; }

    // The context menu with its items enabled as the templates and the selection allow, as it pops up.
    wxMenu& GetContextMenu()
    {
        EnableMenuItems();
        return contextMenu;
    }

    // The texts of the choice query's first column; errors are shown, the texts read before them kept.
    void LoadChoices(const VGridTemplate& query, const std::vector<std::wstring>& fields,
                     std::vector<std::wstring>& choices);

    // The grid's way of showing the error being handled, in a catch (...) handler: the constraint's description when
    // the error names one, else the error's own box.
    void ShowError();

    // Rows saved by SaveAs and read by Load, as they are shown: the columns shown, without the row keys.
    std::vector<std::vector<std::wstring>> GetRowTexts() const;
    // The load of the rows of a file, as the load command does after its file dialog; false when it stopped at an
    // error, or the file is not a table of this grid (its header is not the labels of the columns shown), which is
    // written to the program log and the status bar of the grid's frame. The grid shows what it holds afterwards.
    bool LoadRows(const std::wstring& path);
    // The save of the rows into a file, as the save command does after its file dialog; an error is shown.
    bool SaveRows(const std::wstring& path);
    // The text of the search in the find dialog (the last one's flags and text); the cursor goes to the first match.
    bool Find(const wxString& text, int flags);

private:
    class VIBDataHandlerGRID;
    friend class VIBDataHandlerGRID;

    void BuildMenu();
    void EnableMenuItems();
    // Starts the shared transaction when it is not active; false after a shown error.
    bool EnsureTransaction();
    // How a statement of the grid ended: run, failed or refused by the write check (either shown as an error).
    enum class VExecuted
    {
        Done,
        Failed,
        Refused,
    };
    // The statement in the shared transaction, after the write check of the record it writes or deletes.
    VExecuted Execute(const VGridStatement& statement, VWrite kind, const VGridRecord& record);
    // While it lives, the statements are the rows of one write: each after the first that went in follows it.
    class VManyRowWrite
    {
    public:
        explicit VManyRowWrite(VDBGrid& grid) : grid(grid) { grid.manyRows = true; }
        ~VManyRowWrite()
        {
            grid.manyRows = false;
            grid.rowOfWrite = VRowOfWrite::First;
        }
        VManyRowWrite(const VManyRowWrite&) = delete;
        VManyRowWrite& operator=(const VManyRowWrite&) = delete;

    private:
        VDBGrid& grid;
    };
    // Column widths and row heights fitted to the texts.
    void FitToContents();
    int BestSize(int row, int col, bool width);
    void InsertRow(int row);
    void RemoveRow(int row);
    // The columns that are not row keys, and their labels: the table of the CSV files.
    std::vector<std::size_t> GetVisibleColumns() const;
    std::vector<std::wstring> GetVisibleLabels() const;
    void ReportRefusedFile(const std::wstring& reason);
    // The select-cell event of the current row, as a move of the cursor onto it raises, for an owner that keeps
    // other grids in step with this one: after a record command the cursor may stand where it stood.
    void NotifyCurrentRow();

    void OnSelectCell(wxGridEvent& event);
    void OnCellDoubleClick(wxGridEvent& event);
    void OnCellRightClick(wxGridEvent& event);
    void OnLabelRightClick(wxGridEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnShow(wxShowEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnFind(wxFindDialogEvent& event);

    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::locale textLocale;
    VDBGridTable* table;
    VGridTemplate selectText;
    VGridTemplate insertTemplate;
    VGridTemplate updateTemplate;
    VGridTemplate deleteTemplate;
    // The record being changed as it was read: the old values of the update.
    VGridRecord changedRecord;
    std::vector<std::wstring> columnNames;
    std::vector<std::uint16_t> columnTypes;
    int currentRow = 0;
    int addedRow = 0;
    VGridEditMode editMode = VGridEditMode::Browsing;
    // A row is being inserted: the toolkit's moves of the cursor onto it are vetoed meanwhile.
    bool appending = false;
    int rememberedRow = 0;
    int rememberedCol = 0;
    std::map<std::size_t, VGridTemplate> choiceQueries;
    WriteCheck writeCheck;
    // A write of many rows is being made, and where its next row stands in it.
    bool manyRows = false;
    VRowOfWrite rowOfWrite = VRowOfWrite::First;
    wxFindReplaceData findData;
    wxFindReplaceDialog* findDialog = nullptr;
    wxMenu contextMenu;
};
