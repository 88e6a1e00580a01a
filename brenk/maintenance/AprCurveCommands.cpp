/*
 * Runs three stored procedures on a-priori curves, for the direction, way and period selected in
 * the tables. A command first checks the selection, then asks for confirmation, and last runs its
 * statement through RunInShared; the fill command also reads the rides and lets the user choose
 * among them before the question. The steps share one transaction, which Started opens at the
 * first need and which stays open afterwards, so the result waits there with the other pending
 * changes. False means that the user declined, something needed was absent or an error was shown.
 */
#include "brenk/maintenance/AprCurveCommands.h"

#include "baselib/strlib/VException.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "uilib/common/ErrorBoxes.h"
#include "uilib/common/VMessageBox.h"

#include <boost/format.hpp>

#include <wx/msgdlg.h>

#include <cstdint>

namespace
{
constexpr const wchar_t* Attention = L"Внимание";

// The procedures on the curve period that starts on the date within the way of the direction, found by the first
// three values.
constexpr const char* FillStatement =
    "execute procedure set_apr_crv((select p.id from apr_curve_period p inner join adm_way w on p.adm_way_id=w.id "
    "inner join adm_direction d on w.adm_direction_id=d.id where p.start_date=? and w.code=? and d.code=?), ?, ?, ?)";
// The first three markers find the period, in the order start date, way code, direction code; the
// fourth is the wear value. The select has parentheses of its own inside those of the argument
// list, as a subquery used as a value needs them.
constexpr const char* WearStatement =
    "execute procedure SET_APR_IZNOS((select p.id from apr_curve_period p inner join adm_way w on p.adm_way_id=w.id "
    "inner join adm_direction d on w.adm_direction_id=d.id where p.start_date=? and w.code=? and d.code=?), ?)";

// The selection check of the commands: a way and its direction, and a period where one is needed.
bool Selected(const VCurveSelection& selection, bool needsPeriod)
{
    // Once this holds, the callers read both codes without another check. The period may be read
    // only after a call with needsPeriod true.
    if (selection.directionCode && selection.wayCode && (selection.period || !needsPeriod))
        return true;
    VMessageBox(L"Необходимо выделить направление, путь и период действия", L"Ошибка", wxOK | wxICON_ERROR, nullptr);
    return false;
}

bool Confirmed(const std::wstring& question)
{
    // Closing the box or answering no both count as a refusal.
    return VMessageBox(question, Attention, wxYES_NO | wxICON_WARNING, nullptr) == wxID_YES;
}

// The question of a command on the curves of the selected period.
std::wstring PeriodQuestion(const wchar_t* format, const VCurveSelection& selection)
{
    // Reads the period unchecked, so Selected must have passed with needsPeriod true. The format
    // needs exactly four places, in the order direction, way, start, end; boost::format throws
    // when the number of values differs.
    return (boost::wformat(format) % *selection.directionCode % *selection.wayCode % selection.period->start %
            selection.period->end)
        .str();
}

// The shared transaction, started when it is not.
VIBTransaction& Started(const boost::shared_ptr<VIBDatabase>& database,
                        const std::shared_ptr<VIBTransaction>& transaction)
{
    // Both pointers are checked before the handle is read.
    if (!database || !transaction)
        NULL_POINTER_ERROR;
    // A zero handle marks a transaction not yet started. A running one is joined as it is, so the
    // statement sees its uncommitted changes and is later committed or rolled back with them.
    if (transaction->handle == 0)
        database->StartTransaction(*transaction);
    return *transaction;
}

// Runs the statement with its values in the shared transaction; a failure is shown.
bool RunInShared(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                 const std::shared_ptr<VIBTransaction>& transaction, const char* statement,
                 const std::vector<VIBField>& values)
{
    return ShowingErrors(parent,
                         [&]
                         {
                             // Started is called inside the guarded lambda, so a failure to open
                             // the transaction is shown like a failing statement.
                             VIBTransaction& shared = Started(database, transaction);
                             database->ExecuteImmediateWithParams(shared, statement, values);
                         });
}

// The rides of the way with model curves, read in the shared transaction; false when the query failed (shown).
bool ReadRidesWithModelCurves(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                              const std::shared_ptr<VIBTransaction>& transaction, const VCurveSelection& selection,
                              VIBDataHandlerParameter& rides)
{
    return ShowingErrors(
        parent,
        [&]
        {
            VIBTransaction& shared = Started(database, transaction);
            // Column 0 must stay the ride id, since RideListText reads it by position. The other
            // column names are matched by the captions in FillAprCurves, so renaming one means
            // changing both places. The count in the WHERE clause repeats the one in the column
            // list, so count_mod_crv is at least 1 in the rows returned. The markers take the way
            // code first and then the direction code.
            database->QueryWithParams(
                shared,
                "SELECT m_t.id, (select count(*) from msr_plan_elem_model mpem where mpem.ENU_ELEM_TYPE_ID = 3 and "
                "mpem.msr_trail_id=m_t.id) as count_mod_crv, M_T.FILENAME, M_T.DATE_TRAIL, M_T.START_KM, M_T.START_M, "
                "M_T.END_KM, M_T.END_M FROM MSR_TRAIL M_T INNER JOIN ADM_WAY A_W ON A_W.ID=M_T.ADM_WAY_ID INNER JOIN "
                "ADM_DIRECTION A_D ON A_D.ID=A_W.ADM_DIRECTION_ID WHERE A_W.CODE=? AND A_D.CODE=? AND (SELECT COUNT(*) "
                "FROM MSR_PLAN_ELEM_MODEL MPEM WHERE MPEM.ENU_ELEM_TYPE_ID = 3 AND MPEM.MSR_TRAIL_ID = M_T.ID) > 0 "
                "ORDER BY M_T.DATE_TRAIL",
                {MakeTextParam(*selection.wayCode), MakeTextParam(*selection.directionCode)}, rides);
        });
}

// "," and then every checked ride id followed by ",".
std::wstring RideListText(const VIBDataHandlerParameter& rides, const std::vector<bool>& checked)
{
    // With rides 5, 12 and 31 and the first and last checked, the text grows from "," to ",5," and
    // then ",5,31,". Every id stands between commas, so a search for ",5," does not hit 15. With
    // nothing checked the text stays ",", which FillAprCurves tests for.
    std::wstring text = L",";
    // Stops at the shorter of the two: a row without a flag counts as unchecked, and a flag
    // without a row is ignored.
    for (std::size_t row = 0; row < rides.GetRowCount() && row < checked.size(); ++row)
        if (checked[row])
            text += std::to_wstring(rides.GetField(row, 0).GetInt()) + L",";
    return text;
}
} // namespace

bool FillAprCurves(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                   const std::shared_ptr<VIBTransaction>& transaction, const VCurveSelection& selection,
                   const VChooseAprCurveRides& chooseRides)
{
    if (!Selected(selection, true))
        return false;
    VIBDataHandlerParameter rides;
    // The query's error has already been shown, so the command ends without a second message.
    if (!ReadRidesWithModelCurves(parent, database, transaction, selection, rides))
        return false;
    if (rides.GetRowCount() == 0)
    {
        VMessageBox((boost::wformat(L"В базе данных не обнаружены паспортные кривые на пути %s направления %s") %
                     *selection.wayCode % *selection.directionCode)
                        .str(),
                    Attention, wxOK | wxICON_WARNING, nullptr);
        return false;
    }
    const std::optional<VAprCurveRideChoice> choice =
        chooseRides(L"Выберите поездки", rides,
                    L"count_mod_crv=Кол-во пасп крив;FILENAME=Имя файла;DATE_TRAIL=Дата поездки;START_KM=Начало(Км);"
                    L"START_M=Начало(м);END_KM=Конец(км);END_M=Конец(м)");
    // No choice means that the dialog was left without OK; that needs no message.
    if (!choice)
        return false;
    std::wstring rideList;
    // Reading the ids may throw; the error is shown and the command ends before any curve is
    // changed.
    if (!ShowingErrors(parent, [&] { rideList = RideListText(rides, choice->checked); }))
        return false;
    // The lone comma is the list with no ride checked.
    if (rideList == L",")
    {
        VMessageBox(L"Необходимо выбрать хотя бы одну поездку", Attention, wxOK | wxICON_WARNING, nullptr);
        return false;
    }
    // Up to here the command has only read, so a refusal leaves the curves as they were.
    if (!Confirmed(PeriodQuestion(L"Сейчас будет произведен перенос данных из таблиц паспортных кривых в таблицы "
                                  L"априорных кривых.\nНаправление %s путь %s. Период действия c %s по "
                                  L"%s.\nПродолжить?",
                                  selection)))
        return false;
    // The values follow the markers of FillStatement: three to find the period, then the delete
    // flag, the ride list and the gauge flag. Deleting without filling the gauge norm for rides 5
    // and 31 ends in 1, ",5,31,", 0.
    return RunInShared(parent, database, transaction, FillStatement,
                       {MakeTextParam(selection.period->start), MakeTextParam(*selection.wayCode),
                        MakeTextParam(*selection.directionCode), MakeInt32Param(choice->deleteExisting ? 1 : 0),
                        MakeTextParam(rideList), MakeInt32Param(choice->fillGaugeNorm ? 1 : 0)});
}

bool UpdateAprCurveWear(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                        const std::shared_ptr<VIBTransaction>& transaction, const VCurveSelection& selection)
{
    if (!Selected(selection, true))
        return false;
    if (!Confirmed(PeriodQuestion(L"Сейчас будет произведено обновление износа априорных кривых.\nНаправление %s "
                                  L"путь %s. Период действия c %s по %s.\nПродолжить?",
                                  selection)))
        return false;
    // The fixed 50 goes to the fourth marker, after the three values that find the period.
    return RunInShared(parent, database, transaction, WearStatement,
                       {MakeTextParam(selection.period->start), MakeTextParam(*selection.wayCode),
                        MakeTextParam(*selection.directionCode), MakeInt32Param(50)});
}

bool TransferAprCurvesToZeroLinePoints(wxWindow* parent, const boost::shared_ptr<VIBDatabase>& database,
                                       const std::shared_ptr<VIBTransaction>& transaction,
                                       const VCurveSelection& selection)
{
    // The period is not required here and may be absent, so nothing below may read it.
    if (!Selected(selection, false))
        return false;
    // Built in place, not with PeriodQuestion, which would read the absent period.
    if (!Confirmed((boost::wformat(L"Сейчас будет произведен перенос данных из таблиц априорных кривых\nв формате "
                                   L"ВЕЛТА в таблицы точек перелома нулевых лини ЕК АСУИ.\nСуществующие данные будут "
                                   L"удалены.\nНаправление %s путь %s.\nПродолжить?") %
                    *selection.directionCode % *selection.wayCode)
                       .str()))
        return false;
    // The way id is a subquery argument, so it stands in parentheses of its own.
    return RunInShared(parent, database, transaction,
                       "execute procedure CONVERT_FROM_APR_CRV_TO_POINTS((select w.id from adm_way w inner join "
                       "adm_direction d on d.id=w.adm_direction_id where w.code=? and d.code=?))",
                       {MakeTextParam(*selection.wayCode), MakeTextParam(*selection.directionCode)});
}
