/*
 * Binds operator marks to station objects in the database and cuts a selected stretch into a new
 * ride file. The choosing actions follow one path: query the candidates, offer their texts, then
 * query again with the same conditions plus the chosen text, so what is used comes from the
 * database and not from the dialog. Statements run in the transaction handed in, and nothing here
 * commits it. Query parameters are bound by position, so their order has to follow the question
 * marks.
 */
#include "grlib/actions/VStationWayActions.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include <boost/format.hpp>

#include "baselib/folders/VFileName.h"
#include "baselib/strlib/VException.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "grlib/actions/UiInterfaces.h"
#include "grlib/actions/VExportActions.h"
#include "grlib/providers/VSelectionInfo.h"
#include "grlib/providers/VStationOperatorMarkData.h"

namespace
{
// The operator mark's id is kept in the high 32 bits of a mark point's flags.
std::int64_t CurrentMarkId(const VStationOperatorMarkData& marks)
{
    // Flags of 0x0000002A00000003 give the id 42; the shift drops the low half. The current index
    // has to be valid, which HasCurrentMark establishes when the action is offered.
    return static_cast<std::int64_t>(marks.GetFlags(marks.GetCurrent()) >> 32);
}

VIBField IdParam(std::int64_t id)
{
    // The row writer serves only to build a database field from an integer. One value is added, so
    // the front one is it, and the name given to it does not reach the SQL, which binds by
    // position.
    VDbRowWriter values;
    values.AddInt("id", id);
    return values.GetValues().front();
}

bool HasCurrentMark(const std::shared_ptr<VStationOperatorMarkData>& marks)
{
    // The comparison covers an empty list too: with a count of 0 no index passes.
    return marks->IsActive() && marks->GetCurrent() < marks->GetCount();
}

std::vector<std::wstring> Column(const VIBDataHandlerParameter& rows, std::size_t column)
{
    // The texts keep the row order of the query, so the dialog shows them in its sort order; no
    // rows give an empty list.
    std::vector<std::wstring> texts;
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
        texts.push_back(ReadText(rows, row, column));
    return texts;
}

// The object points of one station way, each with its text "<point type> - <object>"; the way is bound by its
// station code, park name and way code, in this order.
const char* const WayPoints = "select p.id, t.stype || ' - ' || o.name as text from stw_point_to_object p "
                              "join stw_object o on o.id = p.stw_object_id "
                              "join enu_point_object_type t on t.id = p.enu_point_object_type_id "
                              "join stw_way w on w.id = p.stw_way_id join stw_park k on k.id = w.stw_park_id "
                              "join adm_station s on s.id = k.adm_station_id "
                              "where s.code = ? and k.name = ? and w.code = ?";
} // namespace

VAttachStationObject::VAttachStationObject(std::shared_ptr<VStationOperatorMarkData> marks,
                                           boost::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction,
                                           std::shared_ptr<VAUISelectItemDialog> selectItem,
                                           const std::wstring& stationCode, const std::wstring& parkName,
                                           const std::wstring& wayName, const std::wstring& name)
    : marks(std::move(marks)), database(std::move(database)), transaction(std::move(transaction)),
      selectItem(std::move(selectItem)), stationCode(stationCode), parkName(parkName), wayName(wayName)
{
    // The dialog is not required here. Its absence becomes an error only in Execute, so the action
    // can still be made and shown without it.
    if (!this->marks || !this->database || !this->transaction)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VAttachStationObject::IsEnabled() const
{
    return HasCurrentMark(marks);
}

void VAttachStationObject::Execute()
{
    const std::int64_t mark = CurrentMarkId(*marks);
    // A point bound to any mark of the mark's own ride is left out: within one ride a point is bound once.
    const std::string unboundPoints = std::string(WayPoints) +
                                      " and not exists (select 1 from stw_opmark_to_point b join stw_opmark m on "
                                      "m.id = b.stw_opmark_id where b.stw_point_to_object_id = p.id and "
                                      "m.stw_trail_id = (select stw_trail_id from stw_opmark where id = ?))";
    // The first three values fill the question marks of WayPoints and the mark id fills the one in
    // the subquery. A condition with another parameter must be appended after these, as the chosen
    // text is below.
    std::vector<VIBField> params = {MakeTextParam(stationCode), MakeTextParam(parkName), MakeTextParam(wayName),
                                    IdParam(mark)};
    VIBDataHandlerParameter unbound;
    database->QueryWithParams(*transaction, (unboundPoints + " order by w.code, p.id").c_str(), params, unbound);
    if (!selectItem)
        NULL_POINTER_ERROR;
    // Column 0 of the query is the point id and column 1 the text shown to the user.
    selectItem->SetItems(Column(unbound, 1));
    // Cancelling leaves the database as it was, since the only write comes at the end.
    if (!selectItem->Show(L"Выбор объекта привязки", L"Путь - Объект - Номер"))
        return;

    // Of two points with the chosen text the first one found is bound, among the points offered: a point bound
    // already would be refused by the database.
    params.push_back(MakeTextParam(selectItem->GetValue()));
    VIBDataHandlerParameter chosen;
    database->QueryWithParams(
        *transaction, (unboundPoints + " and t.stype || ' - ' || o.name = ? order by p.id").c_str(), params, chosen);
    // A text that matches none of the points still unbound stops here, before the first row is
    // read for the insert.
    if (chosen.GetRowCount() == 0)
        OUT_OF_BOUNDS_ERROR;
    database->ExecuteSqlWithParams(*transaction,
                                   "insert into stw_opmark_to_point (stw_point_to_object_id, stw_opmark_id) "
                                   "values (?, ?)",
                                   {IdParam(chosen.GetField(0, 0).GetInt()), IdParam(mark)});
}

VDetachStationObject::VDetachStationObject(std::shared_ptr<VStationOperatorMarkData> marks,
                                           boost::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> transaction, const std::wstring& name)
    : marks(std::move(marks)), database(std::move(database)), transaction(std::move(transaction))
{
    if (!this->marks || !this->database || !this->transaction)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VDetachStationObject::IsEnabled() const
{
    return HasCurrentMark(marks);
}

void VDetachStationObject::Execute()
{
    // The mark id is the only condition, so bindings to several points go at once, and a mark
    // without bindings deletes no rows.
    database->ExecuteSqlWithParams(*transaction, "delete from stw_opmark_to_point where stw_opmark_id = ?",
                                   {IdParam(CurrentMarkId(*marks))});
}

VExtractStationWay::VExtractStationWay(std::shared_ptr<VDataSet> dataSet, std::shared_ptr<VSelectionInfo> selection,
                                       std::shared_ptr<VAUISelectItemDialog> selectItem,
                                       const std::wstring& stationCode, const std::wstring& stationName,
                                       const std::wstring& parkName, boost::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> transaction, const std::wstring& name)
    : dataSet(std::move(dataSet)), selection(std::move(selection)), selectItem(std::move(selectItem)),
      stationCode(stationCode), stationName(stationName), parkName(parkName), database(std::move(database)),
      transaction(std::move(transaction))
{
    if (!this->dataSet || !this->selection || !this->database || !this->transaction)
        NULL_POINTER_ERROR;
    SetName(name);
}

bool VExtractStationWay::IsEnabled() const
{
    return selection->SpanAtLeastOne();
}

VBaseNameClaim VExtractStationWay::TargetName(const std::wstring& wayCode, std::int64_t time) const
{
    // The name is tried second by second in the ride's own folder. Station 1234, way 5 and time
    // 1700000000 give St1234_5_1700000000.s4f; if that is taken, the next second is tried with
    // 1700000001. The second is printed as an unsigned 32-bit number.
    return ClaimFreeName(
        VFileName(dataSet->GetFileName()).GetPath(), time,
        [&](std::int64_t second)
        {
            return boost::str(boost::wformat(L"St%s_%s_%d.s4f") % stationCode % wayCode %
                              static_cast<std::uint32_t>(second));
        },
        L"", true);
}

void VExtractStationWay::Execute()
{
    // These two values serve both queries below; the way code is added to a copy, as the third
    // question mark comes last.
    const std::vector<VIBField> park = {MakeTextParam(stationCode), MakeTextParam(parkName)};
    const char* const ways = "select w.code from stw_way w join stw_park k on k.id = w.stw_park_id "
                             "join adm_station s on s.id = k.adm_station_id where s.code = ? and k.name = ?";
    VIBDataHandlerParameter listed;
    database->QueryWithParams(*transaction, (std::string(ways) + " order by w.code").c_str(), park, listed);
    if (!selectItem)
        NULL_POINTER_ERROR;
    selectItem->SetItems(Column(listed, 0));
    if (!selectItem->Show(L"Выбор станционного пути", L"Номер пути"))
        return;
    std::vector<VIBField> params = park;
    params.push_back(MakeTextParam(selectItem->GetValue()));
    VIBDataHandlerParameter checked;
    database->QueryWithParams(*transaction, (std::string(ways) + " and w.code = ?").c_str(), params, checked);
    // Exactly one way must match. None means the choice is gone, and several would leave it open
    // which one is meant; either way the action ends quietly with no file.
    if (checked.GetRowCount() != 1)
        return;
    const std::wstring wayCode = ReadText(checked, 0, 0);

    // The way section of the selection by the passport stored in the ride file.
    const double from = std::min(selection->GetStartX(), selection->GetEndX());
    const double to = std::max(selection->GetStartX(), selection->GetEndX());
    const VAprinfo& aprinfo = dataSet->GetFileAprinfo();
    const VWaySection section(aprinfo.GetWayCoord(from), aprinfo.GetWayCoord(to));
    VDataSet way;
    // The stretch goes into a separate data set, and the chosen way is set on that one, so the
    // open ride keeps its own station way.
    VDataSet::CopyParameters(way, *dataSet, section, nullptr);
    way.SetStationWay(stationCode, stationName, parkName, wayCode);
    // Claimed until the file has taken its place: a second program extracting at once takes another name.
    const VBaseNameClaim target = TargetName(wayCode, std::time(nullptr));
    // The claimed base name is joined to the same folder TargetName searched. On failure the error
    // text is taken from the new data set, the one being written.
    if (!WriteNewRideFile(way, VFileName(VFileName(dataSet->GetFileName()).GetPath(), target.baseName).GetFullName()))
        LOCATION_ERROR(way.GetLastError());
}
