/*
 * Shows one repair project as a grid with a row per field, gives each row a fitting editor and
 * writes the result to the table repair_project. A null edited means a new repair: the cells start
 * with placeholders and saving inserts; otherwise the cells show the record and saving updates its
 * row. OnSave closes the open editor, checks the cells, reads them into a fresh record and writes
 * it in one transaction, and the dialog ends only after the commit. The direction is shown by its
 * full name while directionCode keeps its code, and that code is what gets stored.
 */
#include "repair/ui/VRepairGridEdit.h"

#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"
#include "uilib/common/VMessageBox.h"
#include "uilib/trees/TreeLoader.h"

#include <boost/lexical_cast.hpp>

#include <array>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/grid.h>
#include <wx/sizer.h>

namespace
{
// The fixed texts of one grid row.
struct VRowText
{
    const wchar_t* label;
    // The text of the cell in a new repair; a cell that still shows it is not filled in.
    const wchar_t* placeholder;
    // Shown both for a cell that is not filled in and for one whose text cannot be read.
    const wchar_t* warning;
};

// Indexed by the row constants of the dialog, so the order here must be theirs. An empty
// placeholder makes an empty cell count as not filled in, as for the speed or the dates.
const std::array<VRowText, VRepairGridEdit::RowCount> Rows = {{
    {L"Направление", L"Не определено", L"Определите направление"},
    {L"Путь", L"Не определён", L"Определите путь"},
    {L"Тип", L"Не определён", L"Определите тип ремонта"},
    {L"Начало работ", L"", L"Задайте время начала ремонта"},
    {L"Окончание работ", L"", L"Задайте время окончания ремонта"},
    {L"Категория до", L"Не определена", L"Задайте категорию пути до ремонта"},
    {L"Категория после", L"Не определена", L"Задайте категорию пути после ремонта"},
    {L"Скорость до", L"", L"Задайте скорость до ремонта"},
    {L"Руководящий уклон", L"Не определён", L"Задайте руководящий уклон"},
    {L"ПМС", L"", L"Задайте ПМС"},
    {L"Начало (км)", L"", L"Задайте начальный километр"},
    {L"Начало (м)", L"", L"Задайте начальный метр"},
    {L"Конец (км)", L"", L"Задайте конечный километр"},
    {L"Конец (м)", L"", L"Задайте конечный метр"},
}};

// The ПМС is stored as its number: "ПМС-12" or "12а" is refused before the database sees it.
const wchar_t* const PmsNotNumber = L"Номер ПМС задаётся целым числом, например 12";

// The columns of a REPAIR_PROJECT row and the value each takes, every value a bound parameter: the referenced rows
// are found by name in sub-selects, so a name that matches none stores NULL.
struct VColumn
{
    const char* name;
    // An SQL expression with its own ? marks. Their number may differ from one, and ColumnValues
    // must supply a value for each mark.
    const char* value;
};

// Takes two values, the way code and then the direction code: a way code such as 1 can occur in
// many directions and does not name a way alone. InsertRepair uses the same text to find its new
// row.
const char* const WayId = "(select w.id from adm_way w inner join adm_direction d on d.id = w.adm_direction_id "
                          "where w.code = ? and d.code = ?)";

// The 13 columns take 14 values, because the way needs two. A column added, removed or moved here
// needs the same change in ColumnValues. The gradient is matched by its name with the value in
// brackets, exactly as the choice list builds it.
const std::array<VColumn, 13> Columns = {{
    {"adm_way_id", WayId},
    {"enu_repair_type_id", "(select t.id from enu_repair_type t where t.name = ?)"},
    {"start_date", "?"},
    {"end_date", "?"},
    {"category_br", "(select c.id from enu_waycat c where c.name = ?)"},
    {"category_ar", "(select c.id from enu_waycat c where c.name = ?)"},
    {"speed_br", "?"},
    {"enu_manage_uklon_id",
     "(select u.id from enu_manage_uklon u where u.name || (case u.uklon when 0 then '' else ' (' || "
     "cast(u.uklon as varchar(10)) || ')' end) = ?)"},
    {"pms", "?"},
    {"start_km", "?"},
    {"start_m", "?"},
    {"end_km", "?"},
    {"end_m", "?"},
}};

// Builds both lists in one pass, so names and values cannot get out of step: "adm_way_id,
// enu_repair_type_id, ..." beside "(select w.id ...), (select t.id ...), ...". The comma is put
// before every item but the first.
std::string InsertSql()
{
    std::string names;
    std::string values;
    for (const VColumn& column : Columns)
    {
        names += (names.empty() ? "" : ", ") + std::string(column.name);
        values += (values.empty() ? "" : ", ") + std::string(column.value);
    }
    return "insert into repair_project (" + names + ") values (" + values + ")";
}

// The id's mark comes after all assignments, so its value must be the last one bound, the 15th
// after the 14 of ColumnValues.
std::string UpdateSql()
{
    std::string assignments;
    for (const VColumn& column : Columns)
        assignments += (assignments.empty() ? "" : ", ") + std::string(column.name) + " = " + column.value;
    return "update repair_project set " + assignments + " where id = ?";
}

// Metres are bound as a double, so a fraction such as 12.5 is kept.
VIBField DoubleParameter(double value)
{
    VIBField field;
    field.Assign(SQL_DOUBLE, &value, sizeof(value));
    return field;
}

// Dates are bound as ISO text, whose year-month-day order cannot be mistaken for another. The
// insert and the search for the new row use the same form.
VIBField DateText(const VDateTime& date)
{
    return MakeTextParam(date.FormatIsoDate());
}

// The values of Columns, in their order.
std::vector<VIBField> ColumnValues(const VRepairDescription& record)
{
    return {MakeTextParam(record.WayCode),
            MakeTextParam(record.DirCode),
            MakeTextParam(record.RepairType),
            DateText(record.StartDate),
            DateText(record.EndDate),
            MakeTextParam(record.CategoryBefore),
            MakeTextParam(record.CategoryAfter),
            IntParameter(record.SpeedBefore),
            MakeTextParam(record.RulingGradient),
            MakeTextParam(record.Pms),
            IntParameter(record.Section.start.km),
            DoubleParameter(record.Section.start.m),
            IntParameter(record.Section.end.km),
            DoubleParameter(record.Section.end.m)};
}

// A first entry, when given, stands before the texts and lets the user set the cell back to its
// placeholder; null adds none.
wxArrayString Choices(const wchar_t* first, const std::vector<std::wstring>& texts)
{
    wxArrayString choices;
    if (first != nullptr)
        choices.Add(first);
    for (const std::wstring& text : texts)
        choices.Add(text);
    return choices;
}

// The whole text as a number: blanks or anything else around it are refused (boost::bad_lexical_cast).
template <typename T> T WholeNumber(const std::wstring& text)
{
    // An empty text and a number out of range are refused as well. With an integer type "12.5"
    // fails, while with float it gives 12.5.
    return boost::lexical_cast<T>(WStringToString(text));
}
} // namespace

VRepairGridEdit::VRepairGridEdit(wxWindow* parent, boost::shared_ptr<VIBDatabase> database,
                                 const VRepairChoiceLists& lists, boost::shared_ptr<VRepairDescription> edited,
                                 const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      database(std::move(database)), lists(lists), edited(std::move(edited))
{
    // wxWANTS_CHARS lets the grid receive Tab and Enter, which the dialog would otherwise use for
    // moving between controls.
    grid = new wxGrid(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS);
    // The cells must exist before labels, renderers and values are set on them.
    grid->CreateGrid(RowCount, 1);
    grid->SetColLabelSize(0);
    grid->SetMargins(20, 20);
    for (int row = 0; row < RowCount; ++row)
        grid->SetRowLabelValue(row, Rows[row].label);
    grid->SetCellRenderer(StartDateRow, 0, new wxGridCellDateRenderer());
    grid->SetCellRenderer(EndDateRow, 0, new wxGridCellDateRenderer());
    grid->SetRowLabelSize(wxGRID_AUTOSIZE);
    grid->SetColSize(0, 400);
    FillGrid();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(this, wxID_OK, L"Сохранить"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(this, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 1, wxEXPAND | wxALL, 5);
    main->Add(buttons, 0, wxALIGN_RIGHT);
    SetSizer(main);

    // OnSave takes the place of the dialog's own OK handling and does not skip the event, so
    // refused input leaves the dialog open. Cancel keeps the standard handling.
    Bind(wxEVT_BUTTON, &VRepairGridEdit::OnSave, this, wxID_OK);
    Bind(wxEVT_KEY_DOWN, &VRepairGridEdit::OnKeyDown, this);
    grid->Bind(wxEVT_GRID_SELECT_CELL, &VRepairGridEdit::OnSelectCell, this);
    grid->Bind(wxEVT_GRID_CELL_CHANGED, &VRepairGridEdit::OnCellChanged, this);

    // Moving the cursor raises the select event, so it comes after the bindings: OnSelectCell then
    // gives the first date cell its editor at once.
    grid->SetGridCursor(StartDateRow, 0);
    // Fits the window once the grid has its final texts and column width.
    main->Fit(this);
    Centre(wxBOTH);
}

// For a new repair the id is known only after a successful save; -1 then means that the inserted
// row was not found again.
std::int32_t VRepairGridEdit::GetRepairId() const
{
    return edited ? edited->Id : addedId;
}

void VRepairGridEdit::FillGrid()
{
    // Cleared first, so a new repair has no direction until one is chosen.
    directionCode.clear();
    if (!edited)
    {
        for (int row = 0; row < RowCount; ++row)
            grid->SetCellValue(row, 0, Rows[row].placeholder);
        return;
    }
    const VRepairDescription& record = *edited;
    directionCode = record.DirCode;
    const auto direction = lists.directionNames.find(directionCode);
    // A direction missing from the lists shows as an empty cell, but directionCode still holds its
    // code, so saving the record keeps the direction.
    grid->SetCellValue(DirectionRow, 0, direction != lists.directionNames.end() ? direction->second : L"");
    grid->SetCellValue(WayRow, 0, record.WayCode);
    grid->SetCellValue(TypeRow, 0, record.RepairType);
    // An unchanged date cell goes back through VDateTime::Parse in this form when the record is
    // saved.
    grid->SetCellValue(StartDateRow, 0, record.StartDate.FormatDotDate());
    grid->SetCellValue(EndDateRow, 0, record.EndDate.FormatDotDate());
    grid->SetCellValue(CategoryBeforeRow, 0, record.CategoryBefore);
    grid->SetCellValue(CategoryAfterRow, 0, record.CategoryAfter);
    // A speed that was not given shows as -1 and reads back as -1, so an unchanged row keeps its
    // meaning.
    grid->SetCellValue(SpeedRow, 0, wxString::Format("%i", record.SpeedBefore));
    grid->SetCellValue(GradientRow, 0, record.RulingGradient);
    grid->SetCellValue(PmsRow, 0, record.Pms);
    grid->SetCellValue(StartKmRow, 0, wxString::Format("%i", record.Section.start.km));
    // The metres as they read back, fractions kept, so that saving an unchanged row writes what it held.
    grid->SetCellValue(StartMRow, 0, wxString::FromCDouble(record.Section.start.m));
    grid->SetCellValue(EndKmRow, 0, wxString::Format("%i", record.Section.end.km));
    grid->SetCellValue(EndMRow, 0, wxString::FromCDouble(record.Section.end.m));
}

std::wstring VRepairGridEdit::CellText(int row) const
{
    return grid->GetCellValue(row, 0).ToStdWstring();
}

// Editors are made when a cell is selected and not once in the constructor, because the list of
// ways depends on the direction chosen by then. The grid owns the editor it is given and releases
// the former one.
void VRepairGridEdit::OnSelectCell(wxGridEvent& event)
{
    event.Skip();
    const int row = event.GetRow();
    switch (row)
    {
    case DirectionRow:
    {
        std::vector<std::wstring> names;
        // The user chooses among full names; OnCellChanged turns the chosen one back into a code.
        for (const auto& [code, name] : lists.directionNames)
            names.push_back(name);
        grid->SetCellEditor(row, 0, new wxGridCellChoiceEditor(Choices(Rows[DirectionRow].placeholder, names)));
        break;
    }
    case WayRow:
    {
        // Without a direction there are no ways to offer, so the cell keeps the editor it had and
        // the user is told what to choose first.
        if (CellText(DirectionRow) == Rows[DirectionRow].placeholder)
        {
            VMessageBox(L"Выберите направление", L"Предупреждение", wxOK | wxICON_EXCLAMATION, this);
            break;
        }
        // A direction without known ways gives a list that holds only the placeholder.
        const auto ways = lists.waysByDirection.find(directionCode);
        grid->SetCellEditor(row, 0,
                            new wxGridCellChoiceEditor(Choices(
                                Rows[WayRow].placeholder,
                                ways != lists.waysByDirection.end() ? ways->second : std::vector<std::wstring>())));
        break;
    }
    case TypeRow:
        grid->SetCellEditor(row, 0, new wxGridCellChoiceEditor(Choices(nullptr, lists.repairTypes)));
        break;
    case StartDateRow:
    case EndDateRow:
        grid->SetCellEditor(row, 0, new wxGridCellDateEditor());
        break;
    // Both categories choose from the same list, and Rows[row] supplies the placeholder of the row
    // at hand.
    case CategoryBeforeRow:
    case CategoryAfterRow:
        grid->SetCellEditor(row, 0, new wxGridCellChoiceEditor(Choices(Rows[row].placeholder, lists.wayCategories)));
        break;
    case GradientRow:
        grid->SetCellEditor(row, 0,
                            new wxGridCellChoiceEditor(Choices(Rows[GradientRow].placeholder, lists.rulingGradients)));
        break;
    // The speed, ПМС, kilometre and metre rows keep the grid's text editor; what is typed there is
    // checked only in ReadRecord.
    default:
        break;
    }
}

void VRepairGridEdit::OnCellChanged(wxGridEvent& event)
{
    event.Skip();
    if (event.GetRow() != DirectionRow)
        return;
    // A new direction empties the way, whose list follows the direction.
    const std::wstring text = CellText(DirectionRow);
    // Finds the code by the exact full name. Choosing the placeholder matches none and leaves the
    // former code, but CheckFilled refuses a placeholder direction, so that code is not saved.
    for (const auto& [code, name] : lists.directionNames)
        if (name == text)
            directionCode = code;
    // A way code left from the old direction could name a different way of the new one. With the
    // placeholder back, CheckFilled demands a new choice.
    grid->SetCellValue(WayRow, 0, Rows[WayRow].placeholder);
}

void VRepairGridEdit::OnKeyDown(wxKeyEvent& event)
{
    switch (event.GetKeyCode())
    {
    case WXK_TAB:
    {
        const int row = grid->GetGridCursorRow();
        // Tab goes one row down and scrolls the row into view; the event is used up here. On the
        // last row focus moves on from the grid and the cursor returns to the first row.
        if (row + 1 < RowCount)
        {
            grid->SetGridCursor(row + 1, 0);
            grid->MakeCellVisible(row + 1, 0);
            return;
        }
        grid->Navigate(wxNavigationKeyEvent::IsForward);
        grid->SetGridCursor(0, 0);
        event.Skip();
        return;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // Enter ends the edit and keeps its text. The event is not skipped, so the key has no
        // further effect.
        if (grid->IsCellEditControlShown())
            grid->DisableCellEditControl();
        return;
    default:
        event.Skip();
    }
}

void VRepairGridEdit::Warn(int row)
{
    VMessageBox(Rows[row].warning, L"Предупреждение", wxOK | wxICON_EXCLAMATION, this);
}

// Stops at the first row it refuses, so one attempt to save gives one warning, for the topmost
// such cell.
bool VRepairGridEdit::CheckFilled()
{
    for (int row = 0; row < RowCount; ++row)
        if (row != TypeRow && CellText(row) == Rows[row].placeholder)
        {
            Warn(row);
            return false;
        }
    return true;
}

// Fills a fresh record and leaves the edited one alone, so a failed or cancelled save changes
// nothing the caller holds. An empty result means that the warning was already shown.
std::optional<VRepairDescription> VRepairGridEdit::ReadRecord()
{
    VRepairDescription record;
    if (edited)
        record.Id = edited->Id;
    // The cell holds the full name, so the code comes from the member.
    record.DirCode = directionCode;
    record.WayCode = CellText(WayRow);
    record.RepairType = CellText(TypeRow);
    record.CategoryBefore = CellText(CategoryBeforeRow);
    record.CategoryAfter = CellText(CategoryAfterRow);
    record.RulingGradient = CellText(GradientRow);
    // Tracks the cell being read, so the handler below knows which one failed, and must be set
    // before each conversion. With "80a" as the speed, row is SpeedRow when the cast throws, and
    // the speed warning appears.
    int row = StartDateRow;
    try
    {
        record.StartDate = VDateTime::Parse(WStringToString(CellText(row)));
        row = EndDateRow;
        record.EndDate = VDateTime::Parse(WStringToString(CellText(row)));
        row = SpeedRow;
        record.SpeedBefore = WholeNumber<std::int32_t>(CellText(row));
        row = PmsRow;
        // Reading it as a number and writing it back brings the text to one form: "012" is stored
        // as "12".
        record.Pms = std::to_wstring(WholeNumber<std::int32_t>(CellText(row)));
        row = StartKmRow;
        record.Section.start.km = WholeNumber<std::int32_t>(CellText(row));
        row = StartMRow;
        // Metres may have a fraction, unlike the kilometres, which are read as integers.
        record.Section.start.m = WholeNumber<float>(CellText(row));
        row = EndKmRow;
        record.Section.end.km = WholeNumber<std::int32_t>(CellText(row));
        row = EndMRow;
        record.Section.end.m = WholeNumber<float>(CellText(row));
    }
    catch (const std::exception&)
    {
        // This cell has a text of its own because it was filled in, only not with a number; the
        // general warning would merely ask for a value.
        if (row == PmsRow)
            VMessageBox(PmsNotNumber, L"Предупреждение", wxOK | wxICON_EXCLAMATION, this);
        else
            Warn(row);
        return std::nullopt;
    }
    return record;
}

void VRepairGridEdit::OnSave(wxCommandEvent&)
{
    // Closing the editor moves its text into the cell. Without this the checks below would read
    // the value from before the edit.
    if (grid->IsCellEditControlShown())
        grid->DisableCellEditControl();
    if (!CheckFilled())
        return;
    const std::optional<VRepairDescription> record = ReadRecord();
    if (!record)
        return;
    // A failed write has shown its error and returns false, so the dialog stays open with what was
    // entered.
    if (edited ? UpdateRepair(*record) : InsertRepair(*record))
        EndModal(wxID_OK);
}

// Runs the statements in one transaction and returns true only after the commit. Statements refuse
// the write by throwing.
bool VRepairGridEdit::Write(const std::function<void(VIBDatabase&, VIBTransaction&)>& statements)
{
    try
    {
        VIBTransaction transaction;
        database->StartTransaction(transaction);
        // Rolls back whatever leaves this scope by an exception, a refused commit included.
        VIBTransactionGuard exit(*database, transaction);
        statements(*database, transaction);
        database->Commit(transaction);
        return true;
    }
    catch (...)
    {
        // Has to be called inside the handler, where the exception is still the current one. The
        // guard has already left its scope, so no transaction stays open while the box waits for
        // the user.
        ShowCurrentError(this);
    }
    return false;
}

bool VRepairGridEdit::InsertRepair(const VRepairDescription& record)
{
    std::int32_t id = -1;
    const bool written = Write(
        [&record, &id](VIBDatabase& db, VIBTransaction& transaction)
        {
            // The insert and the search share a transaction, so the search sees the row before it
            // is committed.
            db.ExecuteSqlWithParams(transaction, InsertSql().c_str(), ColumnValues(record));
            // The new row by the repair's unique key: its way, start date and start.
            std::string sql = "select id from repair_project where adm_way_id = ";
            sql.append(WayId).append(" and start_date = ? and start_km = ? and start_m = ?");
            VIBDataHandlerParameter rows;
            // The values follow the marks: two for the way, then the date, the kilometre and the
            // metre. They are built as for the insert, so that they compare equal to what was
            // stored.
            db.QueryWithParams(transaction, sql.c_str(),
                               {MakeTextParam(record.WayCode), MakeTextParam(record.DirCode),
                                DateText(record.StartDate), IntParameter(record.Section.start.km),
                                DoubleParameter(record.Section.start.m)},
                               rows);
            // When no row is found the id stays -1, and the insert is still committed.
            if (rows.GetRowCount() > 0)
                id = ReadInt(rows, 0, 0);
        });
    // Taken over only after the commit; otherwise a rolled back insert would leave the id of a row
    // that does not exist.
    if (written)
        addedId = id;
    return written;
}

bool VRepairGridEdit::UpdateRepair(const VRepairDescription& record)
{
    return Write(
        [&record](VIBDatabase& db, VIBTransaction& transaction)
        {
            VIBDataHandlerParameter found;
            // An update that matches no row raises no error, so without this count a repair
            // deleted meanwhile would seem saved. The exception makes Write roll back and show the
            // text.
            db.QueryWithParams(transaction, "select count(*) from repair_project where id = ?",
                               {IntParameter(record.Id)}, found);
            if (ReadInt(found, 0, 0) == 0)
                throw VSimpleException(L"Ремонт не найден в базе данных.",
                                       L"Возможно, он удалён. Обновите список ремонтов.");
            std::vector<VIBField> values = ColumnValues(record);
            // Appended last, to match the id's mark at the end of UpdateSql.
            values.push_back(IntParameter(record.Id));
            db.ExecuteSqlWithParams(transaction, UpdateSql().c_str(), values);
        });
}
