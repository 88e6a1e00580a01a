/*
 * Fills a ride description from the database, with one set of columns for main-way rides and
 * another for station-way rides. ReadFromDatabase clears the object, chooses the query by kind and
 * passes the first row to the matching row reader; the roads or the station counts follow from
 * queries of their own in the same transaction. The row readers find their values by column name,
 * so the select lists and the readers have to agree.
 */
#include "uilib/lists/VTrailDescription.h"

#include "baselib/log/WriteLog.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"
#include "uilib/common/ErrorBoxes.h"

#include <locale>
#include <string>

// The counts are subselects rather than joins, because joins would multiply the ride's row: three
// markers and two rail gaps would give six rows. Rail gaps without a picture are not counted. The
// aliases are the names ReadMainWayRow asks for.
const char* const MainWayColumns =
    "t.filename, d.code as dir_code, w.code as way_code, t.nvps, t.date_trail, t.date_comp, t.start_km, t.start_m, "
    "t.end_km, t.end_m, t.crv_count, t.crv_optics, t.pasp_count, t.prof_count, t.zaz_count, t.otst_count, "
    "t.stat_count, t.jag_count, t.planspd_count, t.pr_ngr_count, t.enu_tsp_515_id, "
    "(select count(w_m.id) from msr_way_marker w_m where w_m.msr_trail_id = t.id) as way_marker_count, "
    "t.reference_file, t.id, d.enu_dir_type_id, t.enu_crv_instruction_id, t.enu_type_of_trail_id, "
    "(select count(g.id) from msr_railgap g where g.msr_trail_id = t.id and g.picture is not null) as "
    "railgap_pic_count, "
    "(select count(j.id) from msr_jag_uskor j where j.msr_trail_id = t.id) as jag_uskor_count";

const char* const StationWayColumns = "st.filename, st.nvps, st.date_trail, st.date_comp, s.code as station_code, "
                                      "s.name as station_name, p.name as park_name, w.code as way_code";

// Left joins keep a ride that has no way or direction; the columns of those tables are then NULL.
// The text begins with a space because it is appended directly to the column list.
const char* const MainWayFrom = " from msr_trail t left join adm_way w on t.adm_way_id = w.id left join adm_direction "
                                "d on w.adm_direction_id = d.id";
// The joins climb from way to park to station, each using the table before it, so their order
// matters. A ride without a way still gives its row.
const char* const StationWayFrom =
    " from stw_trail st left join stw_way w on w.id = st.stw_way_id left join stw_park p "
    "on p.id = w.stw_park_id left join adm_station s on s.id = p.adm_station_id";

namespace
{
// A way can be split into several sections and periods on the same road, hence distinct. These are
// inner joins: a ride whose way has no such section gives no road at all.
const char* const RoadsQuery =
    "select distinct r.code from msr_trail t join tpl_dist_section_period dsp on dsp.adm_way_id = t.adm_way_id "
    "join tpl_dist_section ds on ds.tpl_dist_section_period_id = dsp.id join adm_distantion dist on dist.id = "
    "ds.adm_distantion_id join adm_road r on r.id = dist.adm_road_id where t.filename = ?";

// The first number counts the marks bound to an object with a height, the second all bound marks;
// ReadStationCounts reads them by this position. A mark bound through several points counts once
// because of distinct.
const char* const OpMarkCountsQuery =
    "select (select count(distinct mp.stw_opmark_id) from stw_opmark_to_point mp join stw_opmark om on om.id = "
    "mp.stw_opmark_id join stw_point_to_object po on po.id = mp.stw_point_to_object_id where om.stw_trail_id = st.id "
    "and po.height is not null), (select count(distinct mp.stw_opmark_id) from stw_opmark_to_point mp join stw_opmark "
    "om on om.id = mp.stw_opmark_id where om.stw_trail_id = st.id) from stw_trail st where st.filename = ?";

// Takes two parameters in this order: the file name and the name of the element type.
const char* const FullCurvesQuery =
    "select count(c.id) from stw_curve c join stw_plan_elem pe on pe.id = c.stw_plan_elem_id join stw_trail st on "
    "st.id = pe.stw_trail_id where st.filename = ? and pe.enu_elem_type_id = (select id from enu_elem_type where name "
    "= ?)";

const VIBField& Field(const VIBDataHandlerParameter& rows, std::size_t row, const wchar_t* name)
{
    return rows.GetField(row, name);
}

std::wstring Text(const VIBDataHandlerParameter& rows, std::size_t row, const wchar_t* name)
{
    // The classic locale keeps the text independent of the regional settings of the program.
    return Field(rows, row, name).GetText(std::locale::classic());
}

std::int64_t Int(const VIBDataHandlerParameter& rows, std::size_t row, const wchar_t* name)
{
    return Field(rows, row, name).GetInt();
}

std::int32_t Int32(const VIBDataHandlerParameter& rows, std::size_t row, const wchar_t* name)
{
    // Narrows without a check, so it is meant for counts and small ids; the ride's own id is read
    // with Int and keeps its 64 bits.
    return static_cast<std::int32_t>(Int(rows, row, name));
}

// A NULL date stays the zero date-time.
VDateTime Date(const VIBDataHandlerParameter& rows, std::size_t row, const wchar_t* name)
{
    const VIBField& field = Field(rows, row, name);
    return field.IsNull() ? VDateTime() : VDateTime::FromTm(field.ToDateTime());
}

VWayCoord Coord(const VIBDataHandlerParameter& rows, std::size_t row, const wchar_t* km, const wchar_t* m)
{
    return VWayCoord(Int32(rows, row, km), static_cast<float>(Field(rows, row, m).GetDouble()));
}
} // namespace

// File and Roads are not set here; they are left to the caller.
void VTrailDescription::ReadMainWayRow(const VIBDataHandlerParameter& rows, std::size_t row)
{
    IsStation = false;
    DirCode = Text(rows, row, L"dir_code");
    WayCode = Text(rows, row, L"way_code");
    Nvps = Text(rows, row, L"nvps");
    DateTrail = Date(rows, row, L"date_trail");
    DateComp = Date(rows, row, L"date_comp");
    Section = VWaySection(Coord(rows, row, L"start_km", L"start_m"), Coord(rows, row, L"end_km", L"end_m"));
    CrvCount = Int32(rows, row, L"crv_count");
    // Stored as a number and taken as a flag: 0 gives false, 1 or more true. ReferenceFile is read
    // the same way.
    CrvOptics = Int(rows, row, L"crv_optics") > 0;
    PaspCount = Int32(rows, row, L"pasp_count");
    ProfCount = Int32(rows, row, L"prof_count");
    ZazCount = Int32(rows, row, L"zaz_count");
    OtstCount = Int32(rows, row, L"otst_count");
    StatCount = Int32(rows, row, L"stat_count");
    PlanSpdCount = Int32(rows, row, L"planspd_count");
    PrNgrCount = Int32(rows, row, L"pr_ngr_count");
    Tsp515Id = Int32(rows, row, L"enu_tsp_515_id");
    WayMarkerCount = Int32(rows, row, L"way_marker_count");
    ReferenceFile = Int(rows, row, L"reference_file") > 0;
    Id = Int(rows, row, L"id");
    // A ride without a direction keeps the fresh "no direction type".
    if (!Field(rows, row, L"enu_dir_type_id").IsNull())
        DirTypeId = Int32(rows, row, L"enu_dir_type_id");
    CrvInstructionId = Int32(rows, row, L"enu_crv_instruction_id");
    TypeOfTrail = Int32(rows, row, L"enu_type_of_trail_id");
    RailGapPicCount = Int32(rows, row, L"railgap_pic_count");
    JagUskorCount = Int32(rows, row, L"jag_uskor_count");
}

// Fields that exist only for main-way rides, such as Section and Id, are not touched and keep what
// the object held before. CrvCount is left to ReadStationCounts.
void VTrailDescription::ReadStationWayRow(const VIBDataHandlerParameter& rows, std::size_t row)
{
    IsStation = true;
    Nvps = Text(rows, row, L"nvps");
    DateTrail = Date(rows, row, L"date_trail");
    DateComp = Date(rows, row, L"date_comp");
    StCode = Text(rows, row, L"station_code");
    StName = Text(rows, row, L"station_name");
    Park = Text(rows, row, L"park_name");
    WayCode = Text(rows, row, L"way_code");
    // The station columns hold none of these counts, so they are set to zero rather than left over
    // from an earlier reading.
    StatCount = 0;
    OtstCount = 0;
    ZazCount = 0;
    JagUskorCount = 0;
}

// Finds the ride by File, which must be set before the call, and needs a transaction already
// started.
void VTrailDescription::ReadStationCounts(VIBDatabase& database, VIBTransaction& transaction)
{
    const VIBField name = MakeTextParam(File.GetName());
    VIBDataHandlerParameter marks;
    database.QueryWithParams(transaction, OpMarkCountsQuery, {name}, marks);
    AttachToKnown = marks.GetRowCount() == 0 ? 0 : ReadInt(marks, 0, 0);
    AttachCount = marks.GetRowCount() == 0 ? 0 : ReadInt(marks, 0, 1);

    VIBDataHandlerParameter curves;
    // The type name is compared in the database as written here, so it must equal the name stored
    // in enu_elem_type.
    database.QueryWithParams(transaction, FullCurvesQuery, {name, MakeTextParam(L"Полная кривая")}, curves);
    CrvCount = curves.GetRowCount() == 0 ? 0 : ReadInt(curves, 0, 0);
}

// The object is reset before the file name is read, so the argument must not be this description's
// own File. After a failure halfway the fields set so far stay.
void VTrailDescription::ReadFromDatabase(const VFileName& file, const boost::shared_ptr<VIBDatabase>& database,
                                         std::int32_t kind)
{
    *this = VTrailDescription();
    WriteLog(LogLevelDebug, L"Чтение из базы описания проезда " + file.GetName());
    // For an unknown kind the description stays fresh, without even a file name, and the database
    // is not asked.
    if (kind != MainWayTrails && kind != StationWayTrails)
        return;
    File = file;
    ShowingErrors(nullptr,
                  [&]
                  {
                      VIBTransaction transaction;
                      database->StartReadOnlyTransaction(transaction);
                      // Created after the start, so a start that throws leaves no guard behind;
                      // the guard then lives until the last query of the block is done.
                      const VIBTransactionGuard exit(*database, transaction);
                      const VIBField name = MakeTextParam(file.GetName());
                      VIBDataHandlerParameter rows;
                      if (kind == MainWayTrails)
                      {
                          std::string query = "select ";
                          query.append(MainWayColumns).append(MainWayFrom).append(" where t.filename = ?");
                          database->QueryWithParams(transaction, query.c_str(), {name}, rows);
                          ReadMainWayRow(rows, 0);
                          VIBDataHandlerParameter roads;
                          database->QueryWithParams(transaction, RoadsQuery, {name}, roads);
                          // Adds one entry for each road; the list is empty at this point because
                          // of the reset above.
                          for (std::size_t i = 0; i < roads.GetRowCount(); ++i)
                              Roads.push_back(ReadText(roads, i, 0));
                      }
                      else
                      {
                          std::string query = "select ";
                          query.append(StationWayColumns).append(StationWayFrom).append(" where st.filename = ?");
                          database->QueryWithParams(transaction, query.c_str(), {name}, rows);
                          ReadStationWayRow(rows, 0);
                          // Comes after the row reader and relies on File, which was set before
                          // the transaction was started.
                          ReadStationCounts(*database, transaction);
                      }
                  });
}
