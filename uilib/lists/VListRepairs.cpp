/*
 * Loads the repair projects of one road, or of all roads, from the database into a list that can
 * be sorted by column and from which single repairs can be deleted. Loading joins fixed pieces of
 * SQL into one query, runs it in a read-only transaction and turns each row into a record by
 * column position. Sorting picks a comparison by column number and hands it to the list. Deleting
 * changes the database first and the list only after the commit, so a failed delete leaves the
 * list as it was.
 */
#include "uilib/lists/VListRepairs.h"

#include <string>
#include <vector>

#include <ibase.h>

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "calclib/dbwriter/CurveRecordWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"

namespace
{
// The road name that stands for no filter; it is compared exactly, and other names go into the
// query as a parameter.
constexpr const wchar_t* AllRoads = L"Все дороги";

// The sections of the stored evaluation by their types in enu_repair_section_type: 1 "До ремонта", 2 "После ремонта".
constexpr const char* LoaderColumns =
    "select r.id, d.code, w.code, t.name, r.start_date, r.end_date, r.start_km, r.start_m, r.end_km, r.end_m, e.id, "
    "tb.filename, ta.filename, ty.filename, coalesce(a.date_estim, a.date_comp), wcb.name, wca.name, r.speed_br, "
    "(mu.name || (case mu.uklon when 0 then '' else ' (' || cast(mu.uklon as varchar(5))  || ')'end)), r.pms "
    "from REPAIR_PROJECT r "
    "left join ENU_REPAIR_TYPE t on t.ID=r.ENU_REPAIR_TYPE_ID "
    "left join ADM_WAY w on w.id=r.ADM_WAY_ID "
    "left join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
    "left join repair_estim e on e.repair_project_id=r.id "
    "left join repair_sections b on b.repair_estim_id=e.id and b.enu_repair_section_type_id=1 "
    "left join repair_sections a on a.repair_estim_id=e.id and a.enu_repair_section_type_id=2 "
    "left join repair_sssp_in_year y on y.repair_estim_id=e.id "
    "left join msr_trail tb on tb.id=b.msr_trail_id "
    "left join msr_trail ta on ta.id=a.msr_trail_id "
    "left join msr_trail ty on ty.id=y.msr_trail_id "
    "left join enu_waycat wcb on wcb.id=r.category_br "
    "left join enu_waycat wca on wca.id=r.category_ar "
    "left join enu_manage_uklon mu on mu.id=r.enu_manage_uklon_id ";
// The repairs of one road: the ways that lie in a distance of the road.
constexpr const char* RoadFilter =
    "inner join get_way_road_coord_date_period c on w.id=c.adm_way_id "
    "inner join adm_road on adm_road.id=c.adm_road_id where adm_road.name=? ";
// The pieces are joined without separators, so each piece before this one must end with a space.
constexpr const char* LoaderOrder = "order by d.code, w.code";

// A NULL date is the date of year 0.
VDateTime ReadDate(const VIBField& field)
{
    return field.IsNull() ? VDateTime() : VDateTime::FromTm(field.ToDateTime());
}

// A ride of the stored evaluation; an absent one is the empty name.
VFileName ReadFile(const VIBDataHandlerParameter& rows, std::size_t row, std::size_t column)
{
    const std::wstring text = ReadText(rows, row, column);
    return text.empty() ? VFileName() : VFileName(text);
}

// The column numbers are positions in the select list of LoaderColumns: a column inserted there
// shifts all the later ones here.
boost::shared_ptr<VRepairDescription> ReadRecord(const VIBDataHandlerParameter& rows, std::size_t row)
{
    auto record = boost::shared_ptr<VRepairDescription>(new VRepairDescription());
    record->Id = ReadInt(rows, row, 0);
    record->DirCode = ReadText(rows, row, 1);
    record->WayCode = ReadText(rows, row, 2);
    record->RepairType = ReadText(rows, row, 3);
    record->StartDate = ReadDate(rows.GetField(row, 4));
    record->EndDate = ReadDate(rows.GetField(row, 5));
    // The metres as stored, fractions kept: the dialog writes them back and the coverage test compares them.
    record->Section.start = VWayCoord(ReadInt(rows, row, 6), static_cast<float>(ReadDouble(rows, row, 7)));
    record->Section.end = VWayCoord(ReadInt(rows, row, 8), static_cast<float>(ReadDouble(rows, row, 9)));
    // Column 10 is the id of the joined repair_estim row, so the flag tells of a stored
    // evaluation, not of the repair's own row.
    record->IsInBase = rows.GetField(row, 10).GetInt() > 0;
    record->FileBefore = ReadFile(rows, row, 11);
    record->FileAfter = ReadFile(rows, row, 12);
    record->FileYearAfter = ReadFile(rows, row, 13);
    const VDateTime estimated = ReadDate(rows.GetField(row, 14));
    // A NULL date has year 0 and fails this test, so EstimateDate keeps its initial value; 1901 is
    // the first year written out.
    if (estimated.year > 1900)
        record->EstimateDate = estimated.FormatDotDate();
    record->CategoryBefore = ReadText(rows, row, 15);
    record->CategoryAfter = ReadText(rows, row, 16);
    record->SpeedBefore = ReadInt(rows, row, 17);
    record->RulingGradient = ReadText(rows, row, 18);
    record->Pms = ReadText(rows, row, 19);
    return record;
}

// Metres count only within the same kilometre: 12 km 1050 m comes before 13 km 0 m.
bool LessPosition(const VWayCoord& a, const VWayCoord& b)
{
    return a.km < b.km || (a.km == b.km && a.m < b.m);
}

using Record = boost::shared_ptr<VRepairDescription>;

// These are columns of the list, not of the query: column 3 here is the start date, which the
// query returns as column 4. An unknown column gives an empty comparison, which the caller must
// test.
VListRepairs::Less ColumnOrder(std::int32_t column)
{
    switch (column)
    {
    case 0:
        return [](const Record& a, const Record& b) { return a->DirCode < b->DirCode; };
    case 1:
        return [](const Record& a, const Record& b) { return a->WayCode < b->WayCode; };
    case 2:
        return [](const Record& a, const Record& b) { return a->RepairType < b->RepairType; };
    case 3:
        return [](const Record& a, const Record& b) { return a->StartDate.CompareLess(b->StartDate); };
    case 4:
        return [](const Record& a, const Record& b) { return a->EndDate.CompareLess(b->EndDate); };
    case 5:
        return [](const Record& a, const Record& b) { return LessPosition(a->Section.start, b->Section.start); };
    case 6:
        return [](const Record& a, const Record& b) { return LessPosition(a->Section.end, b->Section.end); };
    case 7:
        // Repairs without an evaluation come first; equal flags are not less either way, as a sort
        // needs.
        return [](const Record& a, const Record& b) { return !a->IsInBase && b->IsInBase; };
    default:
        return nullptr;
    }
}
} // namespace

// An index past the end is ignored.
void VListRepairs::SetInBase(std::size_t index, bool flag)
{
    if (index < items.size())
        items[index]->IsInBase = flag;
}

// Records are appended and nothing is cleared here, so items already listed stay in front of the
// loaded ones.
void VListRepairs::LoadFromDatabase(VIBDatabase& database, const std::wstring& roadName)
{
    ShowingErrors(nullptr,
                  [&]
                  {
                      VIBTransaction transaction;
                      database.StartReadOnlyTransaction(transaction);
                      // Declared after the transaction, so it is destroyed first, while the
                      // transaction still exists.
                      VIBTransactionGuard exit(database, transaction);
                      std::string query = LoaderColumns;
                      std::vector<VIBField> params;
                      if (roadName != AllRoads)
                      {
                          // The filter holds a join and the where clause, so it must stand between
                          // the other joins and the order by. Its single placeholder takes the
                          // parameter added next.
                          query += RoadFilter;
                          params.push_back(MakeTextParam(roadName));
                      }
                      query += LoaderOrder;
                      VIBDataHandlerParameter rows;
                      database.QueryWithParams(transaction, query.c_str(), params, rows);
                      for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
                          items.push_back(ReadRecord(rows, row));
                  });
}

namespace
{
// The box writes the program log too.
void ShowDeleteFailure(std::int32_t id, const std::wstring& reason)
{
    ShowErrorMessage(L"Не удалось удалить ремонт " + std::to_wstring(id) + L": " + reason, nullptr);
}
} // namespace

bool VListRepairs::Delete(std::int32_t id, VIBDatabase& database)
{
    std::wstring failure;
    bool deleted = false;
    {
        VIBTransaction transaction;
        // What failed is rolled back before the failure is shown.
        VIBTransactionGuard guard(database, transaction);
        try
        {
            database.StartTransaction(transaction);
            std::vector<VIBField> params(1);
            // SQL_INT64 means eight bytes and the field is given an address, so the 32-bit id is
            // widened first.
            const std::int64_t key = id;
            params[0].Assign(SQL_INT64, &key, 0);
            // The curve rows go before the project itself, both in one transaction: if the second
            // statement fails, the first is undone too.
            database.ExecuteSqlWithParams(transaction, DeleteRepairCurveRows, params);
            database.ExecuteSqlWithParams(transaction, "delete from REPAIR_PROJECT where id = ?", params);
            guard.Commit();
            // Reached only when the commit did not throw, so a failed commit also counts as not
            // deleted.
            deleted = true;
        }
        catch (...)
        {
            // The exception is current only inside the handler, so its text is kept for the
            // message shown after the block.
            failure = CurrentErrorText(VErrorText::FullText);
        }
    }
    if (!deleted)
    {
        ShowDeleteFailure(id, failure);
        return false;
    }
    // Erases every record with this id, since the joins of the loading query can return one repair
    // in several rows.
    std::erase_if(items, [id](const Record& record) { return record->Id == id; });
    return true;
}

// A column without a comparison leaves the order as it is.
void VListRepairs::SortByColumn(std::int32_t column, bool keep)
{
    const Less less = ColumnOrder(column);
    if (less)
        SortBy(column, less, keep);
}
