/*
 * Shows the result of a select in a wxGrid and writes added, changed and deleted rows back through
 * statement templates. Reload runs the select, and the nested handler rebuilds the columns and
 * appends one record per row to the table. For writes, editMode is set first, then ApplyInsert or
 * ApplyUpdate binds the record of currentRow and hands it to Execute; in another mode they do
 * nothing and report success. The transaction is started when it is needed and is not committed
 * here.
 */
#include "uilib/dbgrid/VDBGrid.h"

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBClientText.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/FileDialogPath.h"
#include "uilib/dbgrid/DatabaseErrorMessage.h"
#include "uilib/dbgrid/GridCsv.h"
#include "uilib/dbgrid/VDBGridEditRow.h"
#include "uilib/dbgrid/VDBGridTable.h"

#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace
{
// Called in the argument of the base constructor, so the pointers are checked before the wxGrid
// part is built. The base is initialised ahead of the members, hence the constructor's parameters
// have not been moved from yet.
wxWindow* RequireConnection(wxWindow* parent, const void* database, const void* transaction)
{
    if (database == nullptr || transaction == nullptr)
        NULL_POINTER_ERROR;
    return parent;
}

// The user's locale with numbers written as the database reads them: a decimal point, no grouping.
std::locale TextLocale()
{
    // Takes just the numeric category from the classic locale: 1234.5 stays "1234.5" under a
    // locale that would write "1 234,5", while dates keep the user's form.
    return std::locale(std::locale(), std::locale::classic(), std::locale::numeric);
}

// The names in an XSQLVAR come with a length and need no closing zero, so the length decides. A
// negative one is raised to 0, because the cast to size_t would make it enormous.
std::wstring ClientName(const char* text, short length)
{
    return ClientToWString(std::string(text, static_cast<std::size_t>(std::max<short>(length, 0))));
}

// The lowest bit of sqltype says that the column may be NULL, and only then does the indicator
// count. A type of 449 is SQL_VARYING (448) with that bit set, and an indicator of -1 marks the
// value as NULL.
bool IsNullValue(const XSQLVAR& entry)
{
    return (entry.sqltype & 1) != 0 && entry.sqlind != nullptr && *entry.sqlind == -1;
}

// The mask removes the NULL bit, so 520 and 521 are both SQL_BLOB. Subtype 1 is text; other blobs
// go the way of ordinary fields.
bool IsTextBlob(const XSQLVAR& entry)
{
    return (entry.sqltype & ~1) == SQL_BLOB && entry.sqlsubtype == 1;
}

// The bound values of a statement, NULL as a NULL text.
std::vector<VIBField> TextParams(const VGridStatement& statement)
{
    // The parameters keep the order of statement.values, which is how they meet their places in
    // the statement's text.
    std::vector<VIBField> params;
    params.reserve(statement.values.size());
    for (const VGridValue& value : statement.values)
        params.push_back(value ? MakeTextParam(*value) : MakeNullTextParam());
    return params;
}

const wchar_t CsvWildcard[] = L"Файлы csv|*.csv";
} // namespace

// Receives the select's columns and rows for the grid.
class VDBGrid::VIBDataHandlerGRID : public VIBDataHandler
{
public:
    explicit VIBDataHandlerGRID(VDBGrid* grid) : grid(grid) {}

    void SetColumns(XSQLDA* area) override
    {
        if (grid == nullptr)
            NULL_POINTER_ERROR;
        // Reload has emptied the grid before. This second call finds no rows and so leaves the
        // remembered cursor as it was.
        grid->ClearAll();
        grid->AppendCols(area->sqld);
        for (int i = 0; i < area->sqld; ++i)
        {
            const XSQLVAR& entry = area->sqlvar[i];
            // The label comes from the alias, the name below from table and column. An alias thus
            // changes what the user reads, and whether the column is hidden, but not the name that
            // the templates are bound with.
            grid->SetColLabelValue(i, ClientName(entry.aliasname, entry.aliasname_length));
            grid->columnNames.push_back(ClientName(entry.relname, entry.relname_length) + L"." +
                                        ClientName(entry.sqlname, entry.sqlname_length));
            grid->columnTypes.push_back(static_cast<std::uint16_t>(entry.sqltype));
        }
    }

    void AddRow(XSQLDA* area, isc_db_handle*, VIBTransaction& rowTransaction) override
    {
        if (grid == nullptr)
            NULL_POINTER_ERROR;
        // Each cell starts without a value, which is how a record holds NULL; skipping a NULL
        // column below is therefore enough.
        VGridRecord record(static_cast<std::size_t>(area->sqld));
        for (int i = 0; i < area->sqld; ++i)
        {
            const XSQLVAR& entry = area->sqlvar[i];
            if (IsNullValue(entry))
                continue;
            if (IsTextBlob(entry))
            {
                // The whole text: a cut one would be written back by the next update of the record.
                std::string bytes;
                if (database == nullptr)
                    NULL_POINTER_ERROR;
                // The row carries only the identifier of the blob. The text is fetched in the
                // transaction that reads the row, piece by piece, and converted once complete, so
                // that no character is split between two pieces.
                ReadTextBlobPieces(*database, rowTransaction, *reinterpret_cast<const ISC_QUAD*>(entry.sqldata),
                                   [&bytes](const char* piece, std::size_t count) { bytes.append(piece, count); });
                record[static_cast<std::size_t>(i)] = ClientToWString(bytes);
            }
            else
                record[static_cast<std::size_t>(i)] = VIBField(entry).GetText(grid->textLocale);
        }
        // The row count is the position behind the last row, so records keep the order of the
        // select. The row must exist before the table can take its record.
        const int row = grid->GetNumberRows();
        grid->InsertRow(row);
        grid->table->SetRecord(row, std::move(record));
    }

private:
    VDBGrid* grid;
};

VDBGrid::VDBGrid(boost::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                 wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxGrid(RequireConnection(parent, database.get(), transaction.get()), id, pos, size, style, wxGridNameStr),
      database(std::move(database)), transaction(std::move(transaction)), textLocale(TextLocale()),
      table(new VDBGridTable())
{
    // The grid takes ownership of the table and deletes it; the table member is a plain pointer
    // for use while the grid lives. Selection works by whole rows, which GetSelectedRows depends
    // on.
    SetTable(table, true, wxGridSelectRows);
    SetRowLabelSize(0);
    EnableEditing(false);
    BuildMenu();
    Bind(wxEVT_GRID_SELECT_CELL, &VDBGrid::OnSelectCell, this);
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, &VDBGrid::OnCellDoubleClick, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &VDBGrid::OnCellRightClick, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &VDBGrid::OnLabelRightClick, this);
    Bind(wxEVT_KEY_DOWN, &VDBGrid::OnKeyDown, this);
    Bind(wxEVT_SHOW, &VDBGrid::OnShow, this);
    // Binds the whole range of identifiers from ID_ADD_RECORD to ID_FIND. A new menu command needs
    // an identifier inside it, or OnMenu will not hear of it.
    Bind(wxEVT_MENU, &VDBGrid::OnMenu, this, ID_ADD_RECORD, ID_FIND);
    Bind(wxEVT_FIND, &VDBGrid::OnFind, this);
    Bind(wxEVT_FIND_NEXT, &VDBGrid::OnFind, this);
    // The find dialog is modeless, so closing it does not delete it. The pointer is cleared as
    // well, or OpenFindDialog would destroy the same dialog again.
    Bind(wxEVT_FIND_CLOSE, [this](wxFindDialogEvent&)
         {
             if (findDialog != nullptr)
                 findDialog->Destroy();
             findDialog = nullptr;
         });
}

VDBGrid::~VDBGrid()
{
    HideCellEditControl();
}

void VDBGrid::BuildMenu()
{
    contextMenu.Append(ID_ADD_RECORD, L"Добавить запись (Ins)");
    contextMenu.Append(ID_CHANGE_RECORD, L"Изменить запись (F2)");
    contextMenu.Append(ID_DELETE_RECORD, L"Удалить запись (Del)");
    contextMenu.AppendSeparator();
    contextMenu.Append(ID_SAVE_AS, L"Сохранить как...");
    contextMenu.Append(ID_LOAD, L"Загрузить...");
    contextMenu.AppendSeparator();
    contextMenu.Append(ID_FIND, L"Поиск (Ctrl+F)");
}

// Runs just before the menu opens, because the selection may have changed since. A change needs
// exactly one selected row, a delete at least one, and each writing command needs its template;
// loading a file counts as inserting.
void VDBGrid::EnableMenuItems()
{
    const std::size_t selected = GetSelectedRows().size();
    contextMenu.Enable(ID_ADD_RECORD, !insertTemplate.empty());
    contextMenu.Enable(ID_CHANGE_RECORD, selected == 1 && !updateTemplate.empty());
    contextMenu.Enable(ID_DELETE_RECORD, selected > 0 && !deleteTemplate.empty());
    contextMenu.Enable(ID_LOAD, !insertTemplate.empty());
}

void VDBGrid::SetQueries(const VGridTemplate& select, const VGridTemplate& insert, const VGridTemplate& update,
                         const VGridTemplate& remove)
{
    selectText = select;
    // Reload reads only the select, so the other templates can be stored after it. A hidden grid
    // is not filled here.
    if (IsShown())
        Reload();
    insertTemplate = insert;
    updateTemplate = update;
    deleteTemplate = remove;
}

void VDBGrid::SetColumnChoices(std::size_t column, const VGridTemplate& query)
{
    choiceQueries[column] = query;
}

// Empties the grid, runs the select and puts the cursor back. Since clearing comes first, a closed
// connection or an empty select leaves an empty grid. After an error the method goes on with the
// rows that had arrived.
void VDBGrid::Reload()
{
    wxGridUpdateLocker locker(this);
    ClearAll();
    try
    {
        if (!database || !transaction)
            NULL_POINTER_ERROR;
        if (database->IsConnected() && !selectText.empty())
        {
            // A running transaction is used as it is, so the select also sees what this grid has
            // written in it and not yet committed.
            if (transaction->handle == 0)
                database->StartTransaction(*transaction);
            VIBDataHandlerGRID handler(this);
            const VGridStatement statement = BindGridTemplate(selectText, {}, nullptr, nullptr);
            if (statement.values.empty())
                database->ExecuteQueryW(*transaction, statement.text, handler);
            else
                database->QueryWithParams(*transaction, WStringToString(statement.text).c_str(),
                                          TextParams(statement), handler);
        }
    }
    catch (...)
    {
        // An exception out of InsertRow skips the line that resets this flag, and OnSelectCell
        // would then veto every later move of the cursor.
        appending = false;
        ShowError();
    }
    FitToContents();
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    if (rows == 0 || cols == 0)
        return;
    // Remembered row 3 and column 6 in a grid of 5 rows and 4 columns give the cell (3, 3).
    // Remembered row 7 no longer exists there, so the cursor goes to (0, 0).
    if (rememberedRow < rows)
    {
        currentRow = rememberedRow;
        SetGridCursor(rememberedRow, std::min(cols - 1, rememberedCol));
    }
    else
    {
        currentRow = 0;
        SetGridCursor(0, 0);
    }
}

// Asks the cell's own renderer, so font and line breaks count. This is the slow measuring that
// FitToContents keeps to a few cells.
int VDBGrid::BestSize(int row, int col, bool width)
{
    wxGridCellAttrPtr attr = GetCellAttrPtr(row, col);
    wxGridCellRendererPtr renderer = attr->GetRendererPtr(this, row, col);
    wxClientDC dc(GetGridWindow());
    const wxSize best = renderer->GetBestSize(*this, *attr, dc, row, col);
    return width ? best.x : best.y;
}

// Hides the key columns, makes each other column as wide as its label or the widest measured cell,
// and then sets the row heights. The pass over the texts only counts characters: of 10,000 filled
// cells in a column, 32 are measured.
void VDBGrid::FitToContents()
{
    // Measuring every cell takes the toolkit seconds for a table of ten thousand rows. The widest text of a column is
    // among its longest ones, and a row is higher than one line only with a line break in it.
    constexpr std::size_t measured = 32;
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    if (cols == 0)
        return;
    wxClientDC dc(GetGridWindow());
    dc.SetFont(GetLabelFont());
    // Filled while the columns are scanned and read when the heights are set, so that only rows
    // with a line break are measured again.
    std::vector<bool> multiLine(static_cast<std::size_t>(rows), false);
    for (int col = 0; col < cols; ++col)
    {
        if (IsKeyColumn(col))
        {
            HideCol(col);
            continue;
        }
        std::vector<std::pair<std::size_t, int>> lengths;
        lengths.reserve(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row)
        {
            const VGridValue& cell = table->GetRecord(row)[static_cast<std::size_t>(col)];
            if (!cell || cell->empty())
                continue;
            std::size_t longest = 0;
            // Finds the longest line of the cell. For "ab\ncde" the first pass takes 0 to 2, the
            // second 3 to 6, as min turns "not found" into the size; begin is then 7 and the loop
            // ends with 3.
            for (std::size_t begin = 0; begin <= cell->size();)
            {
                const std::size_t end = std::min(cell->find(L'\n', begin), cell->size());
                longest = std::max(longest, end - begin);
                if (end < cell->size())
                    multiLine[static_cast<std::size_t>(row)] = true;
                begin = end + 1;
            }
            lengths.emplace_back(longest, row);
        }
        const std::size_t count = std::min(measured, lengths.size());
        // Brings the longest texts to the front and leaves the rest unsorted, which is cheaper
        // than a full sort. Count is below 32 when fewer cells have text.
        std::partial_sort(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(count), lengths.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        wxCoord labelWidth = 0;
        wxCoord labelHeight = 0;
        dc.GetMultiLineTextExtent(GetColLabelValue(col), &labelWidth, &labelHeight);
        // The column's minimal width, when its owner set one, is at least the acceptable one.
        int width = std::max(labelWidth + 12, GetColMinimalWidth(col));
        for (std::size_t i = 0; i < count; ++i)
            width = std::max(width, BestSize(lengths[i].second, col, true));
        SetColSize(col, width);
    }
    if (rows == 0)
        return;
    // The second argument resizes all existing rows, too. This must come before the single heights
    // below, which it would wipe out.
    SetDefaultRowSize(std::max(BestSize(0, 0, false), GetRowMinimalAcceptableHeight()), true);
    for (int row = 0; row < rows; ++row)
    {
        if (!multiLine[static_cast<std::size_t>(row)])
            continue;
        int height = 0;
        for (int col = 0; col < cols; ++col)
            height = std::max(height, BestSize(row, col, false));
        SetRowSize(row, height);
    }
}

void VDBGrid::ClearAll()
{
    // The cursor is remembered only while there are rows. Clearing an already empty grid, as
    // happens inside a reload, must not replace the place saved before.
    if (GetNumberRows() > 0)
    {
        if (GetNumberCols() > 0)
        {
            // A grid without a cursor reports -1; the older remembered place is kept then.
            if (GetGridCursorCol() >= 0)
                rememberedCol = GetGridCursorCol();
            if (GetGridCursorRow() >= 0)
                rememberedRow = GetGridCursorRow();
        }
        DeleteRows(0, GetNumberRows());
        // The toolkit keeps a selected first row when all rows go, and moves it down with the next inserted row.
        ClearSelection();
    }
    if (GetNumberCols() > 0)
        DeleteCols(0, GetNumberCols());
    // Both lists run parallel to the columns, and SetColumns only appends to them: old entries
    // would shift every name against its column.
    columnNames.clear();
    columnTypes.clear();
}

// Returns the rows in ascending order. Testing column 0 is enough because selection covers whole
// rows; without columns there is no cell to ask about.
std::vector<int> VDBGrid::GetSelectedRows() const
{
    std::vector<int> rows;
    if (GetNumberCols() == 0)
        return rows;
    for (int row = 0; row < GetNumberRows(); ++row)
        if (IsInSelection(row, 0))
            rows.push_back(row);
    return rows;
}

// The reference leads into the table. Copy the record, as BeginChange does, when it must outlive a
// change of that row.
const VGridRecord& VDBGrid::GetRecord(int row) const
{
    return table->GetRecord(row);
}

// A column whose label starts with "$", such as "$ID", is hidden and left out of CSV files. Its
// value stays in the record, where a template can still be bound to it.
bool VDBGrid::IsKeyColumn(int column) const
{
    const wxString label = GetColLabelValue(column);
    return !label.empty() && label[0] == L'$';
}

// No current row, a column beyond the record and NULL all give an empty text, so the caller cannot
// tell them apart.
std::wstring VDBGrid::GetCurrentRowValue(std::size_t column) const
{
    if (currentRow < 0 || currentRow >= GetNumberRows())
        return std::wstring();
    const VGridRecord& record = table->GetRecord(currentRow);
    return column < record.size() ? record[column].value_or(std::wstring()) : std::wstring();
}

// Gives positions within the record: labels $ID, NAME, AGE yield 1 and 2. LoadRows uses the same
// list to put field i of a file line into its column.
std::vector<std::size_t> VDBGrid::GetVisibleColumns() const
{
    std::vector<std::size_t> columns;
    for (int col = 0; col < GetNumberCols(); ++col)
        if (!IsKeyColumn(col))
            columns.push_back(static_cast<std::size_t>(col));
    return columns;
}

std::vector<std::wstring> VDBGrid::GetVisibleLabels() const
{
    const std::vector<std::wstring> labels = table->GetLabels();
    std::vector<std::wstring> visible;
    for (const std::size_t col : GetVisibleColumns())
        visible.push_back(labels[col]);
    return visible;
}

// NULL becomes an empty text here, and LoadRows turns an empty text into NULL. An empty string
// that is saved and loaded therefore comes back as NULL.
std::vector<std::vector<std::wstring>> VDBGrid::GetRowTexts() const
{
    const std::vector<std::size_t> columns = GetVisibleColumns();
    std::vector<std::vector<std::wstring>> rows;
    rows.reserve(static_cast<std::size_t>(GetNumberRows()));
    for (int row = 0; row < GetNumberRows(); ++row)
    {
        const VGridRecord& record = table->GetRecord(row);
        std::vector<std::wstring>& texts = rows.emplace_back();
        for (const std::size_t col : columns)
            texts.push_back(record[col].value_or(std::wstring()));
    }
    return rows;
}

// On false the error has been shown already, so a caller only has to stop.
bool VDBGrid::EnsureTransaction()
{
    try
    {
        if (!database || !transaction)
            NULL_POINTER_ERROR;
        if (transaction->handle == 0)
            database->StartTransaction(*transaction);
        return true;
    }
    catch (...)
    {
        ShowError();
    }
    return false;
}

// Every write goes through here and shows its own error, so callers look only at the result.
// Refused means that the write check threw; Failed means that the transaction or the statement
// did. DeleteRecord stops its loop on the first and goes on after the second.
VDBGrid::VExecuted VDBGrid::Execute(const VGridStatement& statement, VWrite kind, const VGridRecord& record)
{
    if (!EnsureTransaction())
        return VExecuted::Failed;
    VExecuted failed = VExecuted::Refused;
    try
    {
        // The check is optional and refuses by throwing. It runs before the statement, so a
        // refused record never reaches the database.
        if (writeCheck)
            writeCheck(kind, record, rowOfWrite);
        // From here on an exception comes from the statement and no longer from the check.
        failed = VExecuted::Failed;
        database->ExecuteCachedWithParams(*transaction, WStringToString(statement.text), TextParams(statement));
        // Tells the next check where its row stands. Outside a write of many rows each write
        // counts as a first one again.
        rowOfWrite = manyRows ? VRowOfWrite::Following : VRowOfWrite::First;
        return VExecuted::Done;
    }
    catch (...)
    {
        // The box lets time pass, in which another program may take what the rows before did not hold: the check of
        // the row after is told so.
        rowOfWrite = manyRows ? VRowOfWrite::AfterFailure : VRowOfWrite::First;
        ShowError();
    }
    return failed;
}

void VDBGrid::InsertRow(int row)
{
    // The toolkit moves the cursor onto a first row while it is still inserting it, before the selection is moved
    // down: a row selected then would stay selected below it. The cursor is set once the row is there.
    appending = true;
    InsertRows(row, 1);
    appending = false;
}

void VDBGrid::RemoveRow(int row)
{
    if (row < 0 || row >= GetNumberRows())
        return;
    // The toolkit moves the cursor off a removed last row while its selection still holds that row: selecting the
    // row the cursor comes to (OnSelectCell) would then refresh a row that is gone.
    ClearSelection();
    DeleteRows(row, 1);
}

void VDBGrid::AddRecord()
{
    // Adding starts only from browsing, so a second Ins during an edit does nothing.
    if (editMode != VGridEditMode::Browsing || insertTemplate.empty())
        return;
    // The new row goes in at the cursor's row and pushes that one down. An empty grid, or one
    // without a cursor, gets it at row 0.
    const int row = GetNumberRows() > 0 ? std::max(0, GetGridCursorRow()) : 0;
    InsertRow(row);
    editMode = VGridEditMode::Adding;
    currentRow = row;
    // Kept apart from currentRow, which follows the cursor: the place of the new row has to
    // survive such moves.
    addedRow = row;
    if (GetNumberCols() > 0)
        SetGridCursor(row, 0);
    // The new row took the place of the cursor's row: the cursor did not move.
    NotifyCurrentRow();
    // Declared outside the block because the answer is needed after the editor has been destroyed.
    bool inserted = false;
    {
        VDBGridEditRow editor(this, L"Добавление записи", row);
        // A row that was never inserted goes with the reload.
        if (editor.ShowModal() != wxID_OK || !editor.Inserted())
            Reload();
        inserted = editor.Inserted();
    }
    editMode = VGridEditMode::Browsing;
    // The reload may have left fewer rows than before, so the position is tested again.
    if (inserted && addedRow < GetNumberRows())
        AutoSizeRow(addedRow, true);
    NotifyCurrentRow();
}

void VDBGrid::ChangeRecord()
{
    if (editMode != VGridEditMode::Browsing || updateTemplate.empty() || GetNumberRows() == 0)
        return;
    BeginChange();
    {
        VDBGridEditRow editor(this, L"Изменение записи", -1);
        // A cancelled change is undone by reading the rows again, which drops edited values that
        // were not written.
        if (editor.ShowModal() != wxID_OK)
            Reload();
    }
    editMode = VGridEditMode::Browsing;
    if (GetNumberRows() == 0 || GetNumberCols() == 0)
        return;
    // The reload may have removed the row that was being changed; the cursor then goes to the
    // first one.
    if (currentRow < 0 || currentRow >= GetNumberRows())
        SetGridCursor(0, 0);
    else
        SetGridCursor(currentRow, 0);
    NotifyCurrentRow();
}

// Takes a copy of the record before it is edited. ApplyUpdate binds both: when a name goes from
// "A" to "B", changedRecord still has "A" while the table has "B", so a template can find the row
// by its old values.
void VDBGrid::BeginChange()
{
    editMode = VGridEditMode::Changing;
    if (currentRow >= 0 && currentRow < GetNumberRows())
        changedRecord = GetRecord(currentRow);
}

void VDBGrid::DeleteRecord()
{
    if (deleteTemplate.empty() || GetNumberRows() == 0)
        return;
    wxMessageDialog question(this, L"Удалить выбранную запись из таблицы?", L"Удалить запись", wxYES_NO);
    if (question.ShowModal() != wxID_YES)
        return;
    // A row that is still being added is not in the database yet, so it only leaves the grid and
    // no statement runs.
    if (editMode == VGridEditMode::Adding)
        RemoveRow(GetGridCursorRow());
    else
    {
        // Collected before the first delete, because RemoveRow clears the selection.
        const std::vector<int> rows = GetSelectedRows();
        const VManyRowWrite write(*this);
        // Goes from the last row up so that the remaining numbers stay right. With rows 2 and 5,
        // removing 5 leaves row 2 in place; the other way round, row 5 would have become row 4.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        {
            if (!EnsureTransaction())
                return;
            // A row whose delete failed stays: it is still in the table. The write check refuses for the grid:
            // the rows after it would be refused the same, each with its own wait and box.
            const VExecuted executed = Execute(BindGridTemplate(deleteTemplate, columnNames, &GetRecord(*row), nullptr),
                                               VWrite::Delete, GetRecord(*row));
            if (executed == VExecuted::Refused)
                break;
            if (executed == VExecuted::Done)
                RemoveRow(*row);
        }
    }
    Reload();
    editMode = VGridEditMode::Browsing;
    if (GetNumberRows() == 0 || GetNumberCols() == 0)
        return;
    currentRow = std::max(0, GetGridCursorRow());
    SetGridCursor(currentRow, 0);
    NotifyCurrentRow();
}

// Sends the event of a selected cell by hand, for changes in which the cursor stays where it is
// but the record under it is another. ProcessEvent runs the handlers before it returns,
// OnSelectCell among them.
void VDBGrid::NotifyCurrentRow()
{
    if (GetNumberCols() == 0 || currentRow < 0 || currentRow >= GetNumberRows())
        return;
    wxGridEvent selected(GetId(), wxEVT_GRID_SELECT_CELL, this, currentRow, 0);
    GetEventHandler()->ProcessEvent(selected);
}

bool VDBGrid::ApplyInsert()
{
    // With nothing being added there is nothing to write, and true lets the caller go on.
    if (editMode != VGridEditMode::Adding)
        return true;
    HideCellEditControl();
    if (currentRow < 0 || currentRow >= GetNumberRows())
        return false;
    // An insert has no old record, hence the null. After a failure the mode stays Adding, so the
    // same row can be corrected and tried again.
    if (Execute(BindGridTemplate(insertTemplate, columnNames, nullptr, &GetRecord(currentRow)), VWrite::Insert,
                GetRecord(currentRow)) != VExecuted::Done)
        return false;
    editMode = VGridEditMode::Browsing;
    if (GetNumberCols() > 0 && addedRow < GetNumberRows())
        SetGridCursor(addedRow, 0);
    return true;
}

// Unlike ApplyInsert this leaves the mode as it is after a success, so the same record can be
// changed and written several times in one edit.
bool VDBGrid::ApplyUpdate()
{
    if (editMode != VGridEditMode::Changing || updateTemplate.empty())
        return true;
    HideCellEditControl();
    if (currentRow < 0 || currentRow >= GetNumberRows())
        return false;
    if (Execute(BindGridTemplate(updateTemplate, columnNames, &changedRecord, &GetRecord(currentRow)), VWrite::Update,
                GetRecord(currentRow)) != VExecuted::Done)
        return false;
    // The record now holds what the grid shows: a further change of it starts from these values.
    changedRecord = GetRecord(currentRow);
    return true;
}

void VDBGrid::LoadChoices(const VGridTemplate& query, const std::vector<std::wstring>& fields,
                          std::vector<std::wstring>& choices)
{
    VIBDataHandlerParameter result;
    try
    {
        if (!database || !transaction)
            NULL_POINTER_ERROR;
        const VGridStatement statement = BindChoiceQuery(query, fields);
        std::vector<VIBField> params;
        // A missing value is bound as an empty text here, whereas TextParams binds NULL.
        for (const VGridValue& value : statement.values)
            params.push_back(MakeTextParam(value.value_or(std::wstring())));
        const std::string text = WStringToString(statement.text);
        if (params.empty())
            database->ExecuteQuery(*transaction, text.c_str(), result);
        else
            database->QueryWithParams(*transaction, text.c_str(), params, result);
    }
    catch (...)
    {
        ShowError();
    }
    // Appends to the list without clearing it and uses only the first column. After an error, this
    // adds just the rows that had been received.
    for (std::size_t row = 0; row < result.GetRowCount(); ++row)
        choices.push_back(result.GetField(row, 0).GetText(std::locale::classic()));
}

// To be called only from a catch block: the function behind it rethrows the current exception to
// find out its kind.
void VDBGrid::ShowError()
{
    ShowCurrentDatabaseError(database, *transaction, nullptr);
}

void VDBGrid::SaveAs()
{
    wxFileDialog dialog(this, L"Сохранить как...", wxString(), wxString(), CsvWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    SaveRows(ChosenFilePath(dialog).ToStdWstring());
}

// Writes the visible columns only. An unwritable file comes back as a refusal and repeated titles
// as an exception; either way the user gets a box and the caller false.
bool VDBGrid::SaveRows(const std::wstring& path)
{
    try
    {
        std::wstring refusal;
        if (SaveGridCsv(path, GetVisibleLabels(), GetRowTexts(), &refusal))
            return true;
        ShowErrorMessage(L"Не удалось сохранить файл: " + path + L"\n" + refusal, this);
    }
    catch (const std::exception& error)
    {
        ShowStdExceptionMessage(error, this);
    }
    return false;
}

void VDBGrid::Load()
{
    // Tested before the user is asked for a file that could not be loaded anyway. LoadRows tests
    // it again for callers that bring their own path.
    if (insertTemplate.empty())
        return;
    wxFileDialog dialog(this, L"Загрузить...", wxString(), wxString(), CsvWildcard, wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    LoadRows(ChosenFilePath(dialog).ToStdWstring());
}

bool VDBGrid::LoadRows(const std::wstring& path)
{
    if (insertTemplate.empty())
        return false;
    const wxWindowUpdateLocker frozen(this);
    std::wstring refusal;
    const std::optional<VGridCsvRows> rows = LoadGridCsv(path, GetVisibleLabels(), &refusal);
    if (!rows)
    {
        ReportRefusedFile(refusal);
        return false;
    }
    if (rows->empty())
        return false;
    const std::vector<std::size_t> columns = GetVisibleColumns();
    const VManyRowWrite write(*this);
    for (std::size_t j = 0; j < rows->size(); ++j)
    {
        const int row = static_cast<int>(j);
        // File line j is shown in row j. With 3 rows in the grid and 5 in the file, rows 0 to 2
        // are overwritten on the screen and 3 and 4 are added; all five are written as inserts,
        // and the final reload brings back the covered records.
        if (GetNumberRows() < row + 1)
            InsertRow(row);
        // The row keys stay NULL: the database gives the inserted row its own.
        VGridRecord record(static_cast<std::size_t>(GetNumberCols()));
        for (std::size_t field = 0; field < columns.size(); ++field)
        {
            const std::wstring& value = (*rows)[j][field];
            record[columns[field]] = value.empty() ? VGridValue() : VGridValue(value);
        }
        table->SetRecord(row, std::move(record));
        // ApplyInsert works on currentRow and only in the Adding mode, which it leaves after each
        // success. All three are therefore set again for every line.
        currentRow = row;
        addedRow = row;
        editMode = VGridEditMode::Adding;
        if (!ApplyInsert())
            return false;
    }
    // Read back, so that each loaded row holds the key the database gave it and can be changed or deleted at once.
    Reload();
    return true;
}

void VDBGrid::ReportRefusedFile(const std::wstring& reason)
{
    GetProgramLog().Write(VLogRecord(reason, LogLevelError));
    // Walks up to the nearest frame that has a status bar. Without one the reason stands in the
    // log alone.
    for (wxWindow* window = GetParent(); window != nullptr; window = window->GetParent())
        if (auto* frame = dynamic_cast<wxFrame*>(window); frame != nullptr && frame->GetStatusBar() != nullptr)
        {
            frame->SetStatusText(reason);
            return;
        }
}

void VDBGrid::OpenFindDialog()
{
    // At most one find dialog is open; an older one is replaced. The dialog keeps a pointer to
    // findData, which is a member so that it lasts as long as the modeless dialog needs it.
    if (findDialog != nullptr)
        findDialog->Destroy();
    findDialog = new wxFindReplaceDialog(this, &findData, L"Поиск", 0);
    findDialog->Show();
}

bool VDBGrid::Find(const wxString& text, int flags)
{
    const int rows = GetNumberRows();
    const int cols = GetNumberCols();
    const int step = (flags & wxFR_DOWN) != 0 ? 1 : -1;
    const bool matchCase = (flags & wxFR_MATCHCASE) != 0;
    const bool wholeWord = (flags & wxFR_WHOLEWORD) != 0;
    // Without case matching both sides are compared in capitals.
    const wxString needle = matchCase ? text : text.Upper();
    const int start = GetGridCursorRow();
    // Visits each row once. With 5 rows and the cursor in row 3, searching down goes 4, 0, 1, 2,
    // 3. Upwards from row 0 the remainder is -1, and adding 5 before the second remainder turns it
    // into 4.
    for (int visited = 0; rows > 0 && visited < rows; ++visited)
    {
        // From the row after the cursor's round to the cursor's own; without a cursor from the first (last) row.
        const int row = start < 0 || start >= rows ? (step > 0 ? visited : rows - 1 - visited)
                                                   : ((start + step * (visited + 1)) % rows + rows) % rows;
        for (int col = 0; col < cols; ++col)
        {
            const wxString cell = matchCase ? GetCellValue(row, col) : GetCellValue(row, col).Upper();
            // "Whole word" compares the entire cell: "ann" is not found in "ann lee" with it, but
            // is without it.
            if (wholeWord ? cell == needle : cell.Find(needle) != wxNOT_FOUND)
            {
                SetGridCursor(row, col);
                MakeCellVisible(row, col);
                SetFocus();
                return true;
            }
        }
    }
    wxMessageBox(L"Поиск завершён", wxString(), wxOK | wxCENTRE, nullptr);
    return false;
}

void VDBGrid::OnSelectCell(wxGridEvent& event)
{
    // Vetoes the move that the toolkit makes during InsertRow, so that currentRow and the
    // selection stay unchanged.
    if (appending)
    {
        event.Veto();
        return;
    }
    const int rows = GetNumberRows();
    if (event.GetRow() != currentRow && rows > 0 && GetNumberCols() > 0)
        currentRow = std::min(event.GetRow(), rows - 1);
    if (currentRow >= 0 && currentRow < rows)
        SelectRow(currentRow);
    // Lets the grid finish its own move and lets further handlers hear of the new row.
    event.Skip();
}

void VDBGrid::OnCellDoubleClick(wxGridEvent&)
{
    ChangeRecord();
}

void VDBGrid::OnCellRightClick(wxGridEvent& event)
{
    SetFocus();
    // A click inside the selection keeps it, so the menu can act on several rows. A click
    // elsewhere first moves the cursor there. The items are enabled afterwards because they depend
    // on the resulting selection.
    if (!IsInSelection(event.GetRow(), event.GetCol()))
        SetGridCursor(event.GetRow(), event.GetCol());
    EnableMenuItems();
    GetGridWindow()->PopupMenu(&contextMenu, event.GetPosition());
    event.Skip();
}

void VDBGrid::OnLabelRightClick(wxGridEvent& event)
{
    SetFocus();
    EnableMenuItems();
    PopupMenu(&contextMenu);
    event.Skip();
}

void VDBGrid::OnKeyDown(wxKeyEvent& event)
{
    // Without a connection the key ends here: it is not skipped, so the grid does not handle it
    // either.
    if (!database->IsConnected())
        return;
    const int key = event.GetKeyCode();
    switch (key)
    {
    case WXK_ESCAPE:
        Reload();
        editMode = VGridEditMode::Browsing;
        return;
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        DeleteRecord();
        return;
    case WXK_INSERT:
    case WXK_NUMPAD_INSERT:
        AddRecord();
        return;
    case WXK_F2:
        ChangeRecord();
        return;
    default:
        break;
    }
    // The comparison is exact, so Ctrl+Shift+A is not caught here. A key-down event reports the
    // letter as a capital whether Shift is held or not.
    if (event.GetModifiers() == wxMOD_CONTROL && key == 'A')
    {
        SelectAll();
        return;
    }
    if (event.GetModifiers() == wxMOD_CONTROL && key == 'F')
    {
        OpenFindDialog();
        return;
    }
    // The grid's own handling hands the key to the parent windows first, then moves the cursor.
    event.Skip();
}

// Fills a grid whose queries were set while it was hidden.
void VDBGrid::OnShow(wxShowEvent& event)
{
    Reload();
    event.Skip();
}

// A command handled here goes no further unless it is skipped.
void VDBGrid::OnMenu(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_ADD_RECORD:
        AddRecord();
        break;
    case ID_CHANGE_RECORD:
        ChangeRecord();
        break;
    case ID_DELETE_RECORD:
        DeleteRecord();
        // The owner hears of the delete, too.
        event.Skip();
        break;
    case ID_SAVE_AS:
        SaveAs();
        break;
    case ID_LOAD:
        Load();
        break;
    case ID_FIND:
        OpenFindDialog();
        break;
    default:
        event.Skip();
    }
}

// Serves the first search and "find next" alike: Find starts behind the cursor and moves the
// cursor to each hit, so repeating it advances.
void VDBGrid::OnFind(wxFindDialogEvent& event)
{
    Find(event.GetFindString(), event.GetFlags());
}
