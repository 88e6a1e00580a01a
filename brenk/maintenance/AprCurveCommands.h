#pragma once

// The commands of the "Инструменты" menu on the a-priori curves of the passport: filling them from the curves of
// rides, updating their wear and carrying them over into the break points of the zero lines. Each runs its one
// statement in the editor's shared transaction (started when it is not) and commits nothing: the user saves or
// discards the result with the rest of the pending changes. The codes and dates of the selection reach the
// statements as bound values. A failing statement is shown over the parent and leaves nothing of itself behind
// (the server takes back a failed statement whole); what the transaction held before stays.

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VIBDatabase;
class VIBDataHandlerParameter;
struct VIBTransaction;
class wxWindow;

// A period row of the page "Кривые ВЕЛТА": its start and end as the grid shows them.
struct VCurvePeriodRow
{
    std::wstring start;
    std::wstring end;
};

// What the commands read from the current rows of the table pages; none where a grid has no current row.
struct VCurveSelection
{
    // Column 0 of "Направления" and of "Главные пути".
    std::optional<std::wstring> directionCode;
    std::optional<std::wstring> wayCode;
    // Columns 0 and 1 of the period grid of "Кривые ВЕЛТА".
    std::optional<VCurvePeriodRow> period;
};

// The answer of the ride dialog of the fill command.
struct VAprCurveRideChoice
{
    // One flag per ride row, in row order.
    std::vector<bool> checked;
    // "Удалить существующие кривые перед переносом данных"
    bool deleteExisting = false;
    // "Заполнять норму ШК = 1520мм"
    bool fillGaugeNorm = false;
};

// Shows the ride dialog (VAprCurveResultsDialog) with the title, the ride rows and the column captions; none
// unless it ended with OK.
using VChooseAprCurveRides = std::function<std::optional<VAprCurveRideChoice>(
    const std::wstring& title, const VIBDataHandlerParameter& rides, const std::wstring& captions)>;

// "Заполнить таблицу априорных кривых": the rides of the way with model curves, chosen in the dialog, fill the
// curves of the selected period (set_apr_crv). True when the statement ran: the owner then reloads the period grid
// of "Кривые ВЕЛТА".
bool FillAprCurves(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                   const std::shared_ptr<VIBTransaction>& transaction, const VCurveSelection& selection,
                   const VChooseAprCurveRides& chooseRides);

// "Обновить износ априорных кривых": the wear norm 50 for the circular parts of the selected period that have none
// (SET_APR_IZNOS). True when the statement ran: the owner reloads the period grid of "Кривые ВЕЛТА".
bool UpdateAprCurveWear(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                        const std::shared_ptr<VIBTransaction>& transaction, const VCurveSelection& selection);

// "Перенести данные из таблицы априорных кривых в таблицу точек перелома нулевой линии": the break points of the
// selected way replaced by those of its a-priori curves (CONVERT_FROM_APR_CRV_TO_POINTS); needs no period. True
// when the statement ran: the owner reloads "Точки излома кривых (план)" and "Точки излома кривых (уровень)".
bool TransferAprCurvesToZeroLinePoints(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                       const std::shared_ptr<VIBTransaction>& transaction,
                                       const VCurveSelection& selection);
