/*
 * Builds two modal dialogs: one edits the name of a route, the other edits a way section made of a
 * direction, a way and its start and end coordinates. The section dialog keeps the chosen
 * direction code and way in members beside the boxes. When the user picks a direction the ways are
 * queried again, and after either choice the coordinate fields are filled with the extent of the
 * way, inside a read-only transaction. The OK handlers check the input first and end the dialog
 * only when it passes, so a caller reads the result after ShowModal has answered wxID_OK.
 */
#include "report/ui/VUserRouteDialogs.h"

#include "baselib/strlib/Strings.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/LabelledButton.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <wx/button.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <cmath>

namespace
{
// The ids matter more than the captions: each dialog binds its own check to wxID_OK, while
// wxID_CANCEL is left to the handling built into wxDialog, which closes the dialog with that code.
void AddButtons(wxDialog& dialog, wxSizer& top)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(NewLabelledButton(&dialog, wxID_OK, L"ОК"), 0, wxALL, 5);
    buttons->Add(NewLabelledButton(&dialog, wxID_CANCEL, L"Отмена"), 0, wxALL, 5);
    top.Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

void FinishLayout(wxDialog& dialog, wxSizer* top)
{
    // The dialog takes ownership of the sizer and sizes itself to its contents, so the controls
    // must be in place by now. Centring comes second because it depends on the final size.
    dialog.SetSizerAndFit(top);
    dialog.Centre();
}

// The direction code of a direction box entry "code - name".
std::wstring DirectionCode(const wxString& entry)
{
    // The first separator ends the code, so "12345 - A - B" gives "12345". Without a separator
    // find returns npos and substr keeps the whole text.
    const std::wstring text = entry.ToStdWstring();
    return text.substr(0, text.find(L" - "));
}

std::string FieldText(const wxTextCtrl& field)
{
    // Trim(true) strips the right end and Trim(false) the left, so " 12 " reaches the number
    // parsers as "12".
    wxString text = field.GetValue();
    text.Trim(true).Trim(false);
    return WStringToString(text.ToStdWstring());
}

// A coordinate as km and metres, compared as numbers.
bool Before(std::int32_t km, double m, std::int32_t otherKm, double otherM)
{
    // The order is strict and metres count only when the km are equal: 5 km 900 m is before 6 km 0
    // m, and a point is not before itself. Metres are not carried into km, so 5 km 1000 m is still
    // before 6 km 0 m.
    return km < otherKm || (km == otherKm && m < otherM);
}
} // namespace

VRouteNameDialog::VRouteNameDialog(wxWindow* parent, bool creating, const std::wstring& name)
    : wxDialog(parent, wxID_ANY, creating ? L"Создание маршрута" : L"Переименование маршрута"), name(name)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, L"Введите имя маршрута:"), 0, wxALIGN_CENTER_VERTICAL);
    field = new wxTextCtrl(this, wxID_ANY, name, wxDefaultPosition, wxSize(250, -1));
    grid->Add(field, 1, wxEXPAND);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    AddButtons(*this, *top);
    FinishLayout(*this, top);
    // A handler bound at run time is tried before the event table of wxDialog. As OnOK does not
    // skip the event, the built-in closing does not run and a refused name can keep the dialog
    // open.
    Bind(wxEVT_BUTTON, &VRouteNameDialog::OnOK, this, wxID_OK);
}

void VRouteNameDialog::OnOK(wxCommandEvent&)
{
    // The member takes the text before the check, so GetRouteName is meaningful only once
    // ShowModal has answered wxID_OK.
    name = field->GetValue().ToStdWstring();
    if (name.empty())
    {
        ShowErrorMessage(L"Маршрут не может иметь пустое имя", this);
        return;
    }
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}

VRouteSectionDialog::VRouteSectionDialog(wxWindow* parent, boost::shared_ptr<VIBDatabase> database, bool creating)
    : wxDialog(parent, wxID_ANY, creating ? L"Создание участка" : L"Редактирование участка"),
      database(std::move(database))
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxGridBagSizer(10, 10);
    // The grid has five columns: caption, km field, km unit, metre field, metre unit. The two
    // boxes span columns 1 to 4 to line up with the coordinate rows.
    const auto label = [&](const wchar_t* text, int row, int column)
    { grid->Add(new wxStaticText(this, wxID_ANY, text), wxGBPosition(row, column), wxDefaultSpan, wxALIGN_CENTER_VERTICAL); };
    const auto field = [&](int row, int column)
    {
        auto* control = new wxTextCtrl(this, wxID_ANY);
        grid->Add(control, wxGBPosition(row, column), wxDefaultSpan, wxEXPAND);
        return control;
    };
    label(L"Направление:", 0, 0);
    directionBox = new wxComboBox(this, DirectionBoxId, L"", wxDefaultPosition, wxSize(300, -1), 0, nullptr, wxCB_READONLY);
    grid->Add(directionBox, wxGBPosition(0, 1), wxGBSpan(1, 4), wxEXPAND);
    label(L"Путь:", 1, 0);
    wayBox = new wxComboBox(this, WayBoxId, L"", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);
    grid->Add(wayBox, wxGBPosition(1, 1), wxGBSpan(1, 4), wxEXPAND);
    label(L"Начало:", 2, 0);
    startKm = field(2, 1);
    label(L"км", 2, 2);
    startM = field(2, 3);
    label(L"м", 2, 4);
    label(L"Конец:", 3, 0);
    endKm = field(3, 1);
    label(L"км", 3, 2);
    endM = field(3, 3);
    label(L"м", 3, 4);
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    AddButtons(*this, *top);
    FinishLayout(*this, top);

    InTransaction(
        [&](VIBTransaction& transaction)
        {
            VIBDataHandlerParameter directions;
            // The constructor parameter hides the member of the same name and has already been
            // moved from, so the connection is reached through this.
            this->database->ExecuteQueryW(transaction, L"select code, name from ADM_DIRECTION order by code", directions);
            for (size_t row = 0; row < directions.GetRowCount(); ++row)
                directionBox->Append(ReadText(directions, row, 0) + L" - " + ReadText(directions, row, 1));
            if (directionBox->IsListEmpty())
                return;
            // SetSelection sends no wxEVT_COMBOBOX, so the handlers' work is done by hand. The
            // order counts: FillWays queries by direction and sets way, and FillBounds needs both.
            directionBox->SetSelection(0);
            direction = DirectionCode(directionBox->GetString(0));
            FillWays(transaction);
            FillBounds(transaction);
        });
    directionBox->Bind(wxEVT_COMBOBOX, &VRouteSectionDialog::OnDirection, this);
    wayBox->Bind(wxEVT_COMBOBOX, &VRouteSectionDialog::OnWay, this);
    Bind(wxEVT_BUTTON, &VRouteSectionDialog::OnOK, this, wxID_OK);
}

bool VRouteSectionDialog::InTransaction(const std::function<void(VIBTransaction&)>& work)
{
    return ShowingErrors(this,
                         [&]
                         {
                             VIBTransaction transaction;
                             database->StartReadOnlyTransaction(transaction);
                             // The guard is made after the start, so a failed start leaves it
                             // nothing to end. It goes out of scope inside ShowingErrors, so the
                             // transaction is over before an error is shown.
                             VIBTransactionGuard exit(*database, transaction);
                             work(transaction);
                         });
}

void VRouteSectionDialog::FillWays(VIBTransaction& transaction)
{
    wayBox->Clear();
    // Emptied before the query so that a direction without ways does not keep a way of the
    // previous direction.
    way.clear();
    VIBDataHandlerParameter ways;
    database->QueryWithParams(transaction,
                              "select ADM_WAY.code from ADM_WAY inner join ADM_DIRECTION on "
                              "ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.ID where ADM_DIRECTION.code=? order by ADM_WAY.code",
                              {MakeTextParam(direction)}, ways);
    for (size_t row = 0; row < ways.GetRowCount(); ++row)
        wayBox->Append(ReadText(ways, row, 0));
    if (wayBox->IsListEmpty())
        return;
    wayBox->SetSelection(0);
    way = wayBox->GetString(0).ToStdWstring();
}

namespace
{
// The extent of the way: start km, start m, end km, end m; std::out_of_range when the way has none.
VIBDataHandlerParameter WayBounds(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& direction,
                                  const std::wstring& way)
{
    VIBDataHandlerParameter bounds;
    database.QueryWithParams(transaction, "select start_km, start_m, end_km, end_m from get_coordinates_by_way(?, ?)",
                             {MakeTextParam(direction), MakeTextParam(way)}, bounds);
    // The value is dropped: the call is made for its range check, so an empty result throws here
    // and callers can read row 0.
    bounds.GetField(0, 0);
    return bounds;
}
} // namespace

void VRouteSectionDialog::FillBounds(VIBTransaction& transaction)
{
    // The extent is fetched before a field is touched, so a way without one leaves the fields as
    // they were.
    const VIBDataHandlerParameter bounds = WayBounds(*database, transaction, direction, way);
    startKm->SetValue(ReadText(bounds, 0, 0));
    startM->SetValue(ReadText(bounds, 0, 1));
    endKm->SetValue(ReadText(bounds, 0, 2));
    endM->SetValue(ReadText(bounds, 0, 3));
}

void VRouteSectionDialog::OnDirection(wxCommandEvent&)
{
    direction = DirectionCode(directionBox->GetStringSelection());
    InTransaction(
        [&](VIBTransaction& transaction)
        {
            FillWays(transaction);
            FillBounds(transaction);
        });
}

void VRouteSectionDialog::OnWay(wxCommandEvent&)
{
    way = wayBox->GetStringSelection().ToStdWstring();
    InTransaction([&](VIBTransaction& transaction) { FillBounds(transaction); });
}

void VRouteSectionDialog::SetSection(const VRouteSection& value)
{
    section = value;
    for (unsigned int index = 0; index < directionBox->GetCount(); ++index)
    {
        if (directionBox->GetString(index).Contains(value.direction))
        {
            directionBox->SetSelection(static_cast<int>(index));
            direction = DirectionCode(directionBox->GetString(index));
            break;
        }
    }
    // Only the ways are filled here: the coordinate fields get the section's own values below, not
    // the extent of the way.
    InTransaction([&](VIBTransaction& transaction) { FillWays(transaction); });
    for (unsigned int index = 0; index < wayBox->GetCount(); ++index)
    {
        if (wayBox->GetString(index).Contains(value.way))
        {
            wayBox->SetSelection(static_cast<int>(index));
            way = wayBox->GetString(index).ToStdWstring();
            break;
        }
    }
    startKm->SetValue(boost::str(boost::wformat(L"%d") % value.startKm));
    startM->SetValue(boost::str(boost::wformat(L"%.0f") % value.startM));
    endKm->SetValue(boost::str(boost::wformat(L"%d") % value.endKm));
    endM->SetValue(boost::str(boost::wformat(L"%.0f") % value.endM));
    Refresh();
}

void VRouteSectionDialog::OnOK(wxCommandEvent&)
{
    // Input is collected in a local and reaches the member only after the checks, so a refusal
    // leaves GetSection with its former answer.
    VRouteSection result;
    result.direction = direction;
    result.way = way;
    try
    {
        result.startKm = ParseRouteKm(FieldText(*startKm));
        result.startM = ParseRouteMetres(FieldText(*startM));
        result.endKm = ParseRouteKm(FieldText(*endKm));
        result.endM = ParseRouteMetres(FieldText(*endM));
    }
    catch (const boost::bad_lexical_cast&)
    {
        ShowErrorMessage(L"Координаты участка должны быть числами", this);
        return;
    }
    // The reason is only noted inside the transaction and shown after it, so the transaction is
    // not held open while the user reads the message.
    const wchar_t* refusal = nullptr;
    const bool read = InTransaction(
        [&](VIBTransaction& transaction)
        {
            const VIBDataHandlerParameter bounds = WayBounds(*database, transaction, direction, way);
            const std::int32_t firstKm = ReadInt(bounds, 0, 0);
            const double firstM = ReadDouble(bounds, 0, 1);
            const std::int32_t lastKm = ReadInt(bounds, 0, 2);
            const double lastM = ReadDouble(bounds, 0, 3);
            // The limits themselves are allowed. On a way from 10 km 0 m to 20 km 500 m, an end of
            // 20 km 500 m passes and 20 km 501 m is refused. The second check wants a strict
            // order, so a section from 12 km 0 m to 12 km 0 m is refused too.
            if (Before(result.startKm, result.startM, firstKm, firstM) ||
                Before(lastKm, lastM, result.endKm, result.endM))
                refusal = L"Введённые координаты выходят за границы пути";
            else if (!Before(result.startKm, result.startM, result.endKm, result.endM))
                refusal = L"Координаты начала должны быть меньше координат конца";
        });
    // InTransaction has already shown the error, so the dialog just stays open.
    if (!read)
        return;
    if (refusal != nullptr)
    {
        ShowErrorMessage(refusal, this);
        return;
    }
    section = result;
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
}
