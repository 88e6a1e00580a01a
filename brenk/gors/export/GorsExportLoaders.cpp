/*
 * Loads track objects of one way from the export's XML files into their database tables. Each
 * loader gets the way twice: gorsWayId picks its rows in a file, while wayKey finds its period and
 * names the way in error lines. Kinds with one file and one table describe their columns and leave
 * the rest to LoadGorsExportTable. Curves, structures and kilometres get the current period
 * themselves, because several tables or files share one pass; the last two hand rows to
 * VGorsTableSync by Take and call Finish only after the reading has succeeded.
 */
#include "brenk/gors/export/GorsExportLoaders.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "brenk/gors/export/VGorsExportLoader.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/VNstKmCacheDeferral.h"

#include <boost/format.hpp>

#include <array>
#include <cstdint>

namespace
{
// start_km, start_m, end_km, end_m from KMN, MN, KMK, MK.
std::vector<VGorsColumn> RangeColumns(const std::string& prefix = std::string())
{
    // The prefix goes before the column names only, the attributes stay the same: "lvl_" gives
    // lvl_start_km, still read from KMN. Kilometres are whole numbers, metres may have a fraction.
    return {GorsExportNumber(prefix + "start_km", L"KMN", VGorsValueKind::Integer),
            GorsExportNumber(prefix + "start_m", L"MN", VGorsValueKind::Real),
            GorsExportNumber(prefix + "end_km", L"KMK", VGorsValueKind::Integer),
            GorsExportNumber(prefix + "end_m", L"MK", VGorsValueKind::Real)};
}

// Only writes the error line; whether the loader goes on without the file is up to the caller.
void NoFile(const std::wstring& path)
{
    VLogStream(LogLevelError) << (boost::wformat(L"Не найден файл %1%") % path).str();
}

// The id of an enumeration row by its name; null when there is none.
VGorsValue EnumerationId(VGorsExportLoader& loader, const std::string& table, const std::wstring& name)
{
    // The name is bound as a parameter, but a table name cannot be, so it is joined into the text
    // and has to be a constant of the code. A missing row ends as a null value, not as an error.
    const auto id =
        ParseWholeInt64(QueryFirstValue(loader.SharedDatabase(), loader.Transaction(),
                                        "select id from " + table + " where name = ?", {MakeTextParam(name)}));
    return id ? VGorsValue(*id) : VGorsValue();
}

// The middle point and the length of a section, every kilometre counted as 1000 m, the length halved toward zero.
struct VMiddle
{
    std::int64_t km = 0;
    std::int64_t m = 0;
    // Signed: a section that ends before its start has a negative length, and SectionValues relies
    // on seeing that.
    std::int64_t length = 0;
};

// A bridge or crossing of one export row: its middle and length, and its section as the row gives it (KMN, MN,
// KMK, MK).
struct VStructurePlace
{
    VMiddle middle;
    // Kept beside the middle because the start and end cannot be got back from it once the length
    // is halved toward zero.
    std::array<std::int64_t, 4> section{};
};

// From 5 km 900 m to 7 km 100 m the length is 2000 - 800 = 1200 and its half 600; 900 + 600 = 1500
// m carries one kilometre, so the middle is 6 km 500 m.
VMiddle MiddleOf(std::int64_t startKm, std::int64_t startM, std::int64_t endKm, std::int64_t endM)
{
    const std::int64_t length = (endKm - startKm) * 1000 + (endM - startM);
    const std::int64_t half = length / 2;
    std::int64_t km = startKm + half / 1000;
    // May leave 0..999 on either side. From 5 km 100 m back to 4 km 700 m the half is -200 and
    // this gives -100; the carry is then -(1099 / 1000) = -1, which makes 4 km 900 m. A plain
    // division would round -100 / 1000 to 0 and leave the metre negative.
    std::int64_t m = startM + half % 1000;
    // A metre outside 0..999 goes over into the kilometre after or before.
    const std::int64_t carry = m >= 0 ? m / 1000 : -((999 - m) / 1000);
    return {km + carry, m - carry * 1000, length};
}

// KMN, MN, KMK, MK of a row as whole numbers; none, with an error line, when one is not.
std::optional<VStructurePlace> RowPlace(const VGorsExportRow& row, const std::wstring& wayKey)
{
    // Filled in the order of the names below, which is also the order of MiddleOf's parameters and
    // of the section columns in SectionValues.
    std::array<std::int64_t, 4> values{};
    const std::array<const wchar_t*, 4> names{L"KMN", L"MN", L"KMK", L"MK"};
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto text = row.GetAttribute(names[i]);
        // A missing attribute and a text that is no whole number are refused alike. The 32-bit
        // range also keeps MiddleOf's multiplication by 1000 within its 64-bit numbers.
        const auto number = text ? ParseWholeInt32(*text) : std::nullopt;
        if (!number)
        {
            VLogStream(LogLevelError) << L"Ошибочная координата " << names[i] << L": " << text.value_or(L"NULL")
                                      << L" (" << row.GetAttribute(L"TYPE").value_or(L"NULL") << L") Направление-путь: "
                                      << wayKey << L". Объект не загружен.";
            return std::nullopt;
        }
        values[i] = *number;
    }
    return VStructurePlace{MiddleOf(values[0], values[1], values[2], values[3]), values};
}

// The section columns of a bridge or crossing. The unique key of both tables is the period with the start, so
// structures stored without a start would stand in each other's way and only the first of a way would be kept; a
// section that does not end after its start (which the tables' checks refuse) is stored without one.
std::vector<VGorsValue> SectionValues(const VStructurePlace& place)
{
    // Covers a zero length as well: a structure from 5 km 100 m to 5 km 100 m gets four nulls. It
    // is still loaded, with its middle and length; only the section is left out.
    if (place.middle.length <= 0)
        return {VGorsValue(), VGorsValue(), VGorsValue(), VGorsValue()};
    return {VGorsValue(place.section[0]), VGorsValue(place.section[1]), VGorsValue(place.section[2]),
            VGorsValue(place.section[3])};
}

// None marks a row that the loader passes over without an error line.
enum class VStructureKind
{
    None,
    Bridge,
    Tunnel,
    Crossing,
};

VStructureKind KindOf(const std::optional<std::wstring>& type)
{
    // The texts are compared whole and with their case, so a type written in another way counts as
    // None.
    if (!type)
        return VStructureKind::None;
    for (const wchar_t* bridge : {L"балластный", L"безбалластный", L"б", L"б/б"})
        if (*type == bridge)
            return VStructureKind::Bridge;
    if (*type == L"туннель" || *type == L"тоннель")
        return VStructureKind::Tunnel;
    if (*type == L"переезд")
        return VStructureKind::Crossing;
    return VStructureKind::None;
}
} // namespace

void LoadChamJoints(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    LoadGorsExportTable(loader, gorsWayId, wayKey, L"kv_ups.xml", "APR_CHAM_JOINT", RangeColumns());
}

void LoadCheckSections(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    // The averages and deviations follow the range, each column naming its own attribute.
    auto columns = RangeColumns();
    columns.push_back(GorsExportNumber("avg_width", L"MO_S", VGorsValueKind::Real));
    columns.push_back(GorsExportNumber("avg_level", L"MO_U", VGorsValueKind::Real));
    columns.push_back(GorsExportNumber("sko_width", L"SKO_S", VGorsValueKind::Real));
    columns.push_back(GorsExportNumber("sko_level", L"SKO_U", VGorsValueKind::Real));
    LoadGorsExportTable(loader, gorsWayId, wayKey, L"kv_ku.xml", "APR_CHECK_SECTIONS", columns);
}

void LoadCrossties(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    auto columns = RangeColumns();
    VGorsColumn type = GorsExportNumber("enu_crosstie_type_id", L"GOD", VGorsValueKind::Integer);
    // Both ids are looked up once per call, ahead of the rows, and captured by value, so the
    // column can be copied without depending on these locals.
    const VGorsValue before96 = EnumerationId(loader, "enu_crosstie_type", L"ЖБ (до 96)");
    const VGorsValue concrete = EnumerationId(loader, "enu_crosstie_type", L"ЖБ");
    // Only the exact text "1" chooses the older type; any other text, and a missing attribute too,
    // chooses the plain concrete one. The attribute is thus a flag here and its number is not
    // stored.
    type.parse = [before96, concrete](const std::optional<std::wstring>& god) -> std::optional<VGorsValue>
    { return god == L"1" ? before96 : concrete; };
    columns.push_back(type);
    LoadGorsExportTable(loader, gorsWayId, wayKey, L"kv_gb.xml", "APR_CROSSTIE", columns);
}

void LoadCurves(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    const std::string periodTable = "APR_ZLINE_PERIOD";
    // One period serves both the plan and the level table, so it is found before either file is
    // looked at; without it neither is loaded.
    const auto period = loader.FindOrCreateCurrentPeriod(wayKey, periodTable);
    if (!period)
        return;
    const std::wstring plan = loader.FilePath(L"kv_p_kriv.xml");
    // A missing plan file is logged and the levels are still loaded, but a plan whose sync returns
    // false ends the loader before the level file.
    if (!loader.HasFile(L"kv_p_kriv.xml"))
        NoFile(plan);
    else if (!SyncGorsExportFile(loader, gorsWayId, wayKey, plan, "APR_ZLINE_PLAN", periodTable, *period,
                                 {GorsExportNumber("enu_side_id", L"BOOL_KRIV", VGorsValueKind::Integer),
                                  GorsExportNumber("crv_start_km", L"KMN", VGorsValueKind::Integer),
                                  GorsExportNumber("crv_start_m", L"MN", VGorsValueKind::Real),
                                  GorsExportNumber("crv_end_km", L"KMK", VGorsValueKind::Integer),
                                  GorsExportNumber("crv_end_m", L"MK", VGorsValueKind::Real),
                                  GorsExportNumber("crv_len_1", L"L1", VGorsValueKind::Real),
                                  GorsExportNumber("crv_len_2", L"L2", VGorsValueKind::Real),
                                  GorsExportNumber("radius", L"R", VGorsValueKind::Real),
                                  GorsExportNumber("wear", L"IZNOS", VGorsValueKind::Real),
                                  GorsExportNumber("width", L"SHIR", VGorsValueKind::Real)}))
        return;
    const std::wstring level = loader.FilePath(L"kv_u_kriv.xml");
    if (!loader.HasFile(L"kv_u_kriv.xml"))
    {
        NoFile(level);
        return;
    }
    // The prefix and the lvl_ names keep the level's own range and transition lengths apart from
    // the crv_ columns of the plan.
    auto columns = RangeColumns("lvl_");
    columns.push_back(GorsExportNumber("lvl_len_1", L"LU1", VGorsValueKind::Real));
    columns.push_back(GorsExportNumber("lvl_len_2", L"LU2", VGorsValueKind::Real));
    columns.push_back(GorsExportNumber("lvl", L"VOZV", VGorsValueKind::Real));
    SyncGorsExportFile(loader, gorsWayId, wayKey, level, "APR_ZLINE_LEVEL", periodTable, *period, columns);
}

void LoadBridgesAndTunnels(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    const std::wstring file = L"kv_most.xml";
    // Checked before the periods, so that an export without this file creates none. Unlike the
    // curves, its absence is not logged.
    if (!loader.HasFile(file))
        return;
    // One file feeds three tables, each with a period of its own. All three are needed before the
    // first row is read, since a row of any kind may come next.
    const auto bridgePeriod = loader.FindOrCreateCurrentPeriod(wayKey, "BLD_BRIDGE_SECTION_PERIOD");
    if (!bridgePeriod)
        return;
    const auto tunnelPeriod = loader.FindOrCreateCurrentPeriod(wayKey, "BLD_TUNNEL_SECTION_PERIOD");
    if (!tunnelPeriod)
        return;
    const auto crossingPeriod = loader.FindOrCreateCurrentPeriod(wayKey, "APR_CROSSINGS_PERIOD");
    if (!crossingPeriod)
        return;
    // The first column list goes with the first argument of Take and the second list with the
    // second, by position. Bridges and crossings are matched by middle point and length, tunnels
    // by their start and end, so the order here and in the row handler must change together.
    VGorsTableSync bridges(loader, "BLD_BRIDGE_SECTION", "BLD_BRIDGE_SECTION_PERIOD", *bridgePeriod,
                           {"axis_km", "axis_m", "brlength"},
                           {"name", "enu_bridge_type_id", "enu_point_object_type_id", "start_km", "start_m",
                            "end_km", "end_m"});
    VGorsTableSync tunnels(loader, "BLD_TUNNEL_SECTION", "BLD_TUNNEL_SECTION_PERIOD", *tunnelPeriod,
                           {"start_km", "start_m", "end_km", "end_m"}, {"name", "enu_point_object_type_id"});
    VGorsTableSync crossings(loader, "APR_CROSSINGS", "APR_CROSSINGS_PERIOD", *crossingPeriod, {"km", "m", "len"},
                             {"name", "enu_side_id", "enu_point_object_type_id", "start_km", "start_m", "end_km",
                              "end_m"});
    const auto tunnelColumns = RangeColumns();
    const VGorsValue noName{std::wstring()};
    const bool rows = ForEachWayRow(
        loader, loader.FilePath(file), gorsWayId,
        [&](const VGorsExportRow& row)
        {
            const VStructureKind kind = KindOf(row.GetAttribute(L"TYPE"));
            if (kind == VStructureKind::Tunnel)
            {
                // A tunnel's columns are read as they stand, without RowPlace, so its metres may
                // have a fraction. A row that cannot be read is skipped and the others go on.
                if (const auto values = ReadGorsExportRow(row, tunnelColumns, wayKey))
                    tunnels.Take(*values, {noName, VGorsValue(std::int64_t{35})});
                return;
            }
            if (kind == VStructureKind::None)
                return;
            // RowPlace has already logged the reason when there is no place.
            const auto place = RowPlace(row, wayKey);
            if (!place)
                return;
            const VMiddle& middle = place->middle;
            const std::vector<VGorsValue> match{middle.km, middle.m, middle.length};
            // Bridges and crossings have value lists of the same shape, which lets one vector
            // serve both. The second value is the bridge type for a bridge and the side for a
            // crossing; the four section values appended below complete the list.
            std::vector<VGorsValue> values{noName, VGorsValue(std::int64_t{kind == VStructureKind::Bridge ? 1 : 0}),
                                           VGorsValue(std::int64_t{kind == VStructureKind::Bridge ? 37 : 41})};
            for (VGorsValue& value : SectionValues(*place))
                values.push_back(std::move(value));
            (kind == VStructureKind::Bridge ? bridges : crossings).Take(match, values);
        });
    if (!rows)
        return;
    // Reached only when the whole file was read for this way; on the return above none of the
    // three tables is finished from partial input.
    bridges.Finish();
    tunnels.Finish();
    crossings.Finish();
}

void LoadKilometres(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    const std::wstring nonStandard = L"kv_kmnest.xml";
    const std::wstring missing = L"kv_nesykm.xml";
    // The non-standard kilometres are the main file: without it the loader ends at once, and the
    // missing kilometres are not read either.
    if (!loader.HasFile(nonStandard))
        return;
    const std::string periodTable = "TPL_NST_KM_PERIOD";
    const auto period = loader.FindOrCreateCurrentPeriod(wayKey, periodTable);
    if (!period)
        return;
    // Both files feed this one sync, so Finish has to wait until the second has been dealt with.
    VGorsTableSync kilometres(loader, "TPL_NST_KM", periodTable, *period, {"km", "len"}, {"start_m", "end_m"});
    const std::vector<VGorsColumn> lengthColumns{GorsExportNumber("km", L"KM", VGorsValueKind::Integer),
                                                 GorsExportNumber("len", L"L", VGorsValueKind::Integer)};
    const bool rows = ForEachWayRow(loader, loader.FilePath(nonStandard), gorsWayId,
                                    [&](const VGorsExportRow& row)
                                    {
                                        // The length serves twice, as part of the match and as the
                                        // end metre: a kilometre with L = 900 is stored with len
                                        // 900, from metre 0 to 900.
                                        if (const auto values = ReadGorsExportRow(row, lengthColumns, wayKey))
                                            kilometres.Take(*values, {VGorsValue(std::int64_t{0}), values->at(1)});
                                    });
    if (!rows)
        return;
    // A missing kilometre takes only its number from the file; the fixed length 0 is what tells it
    // from the others in the table.
    const std::vector<VGorsColumn> missingColumns{GorsExportNumber("km", L"KM", VGorsValueKind::Integer),
                                                  GorsExportFixed("len", std::int64_t{0})};
    const std::wstring missingPath = loader.FilePath(missing);
    // Stays false both when the file is absent and when reading it yields no rows. Either way the
    // error is logged, the rows with len = 0 are kept, and the non-standard kilometres already
    // taken are still finished.
    bool missingRows = false;
    if (!loader.HasFile(missing))
        NoFile(missingPath);
    else if (!(missingRows = ForEachWayRow(loader, missingPath, gorsWayId,
                                           [&](const VGorsExportRow& row)
                                           {
                                               if (const auto values = ReadGorsExportRow(row, missingColumns, wayKey))
                                                   kilometres.Take(*values, {VGorsValue(), VGorsValue()});
                                           })))
        VLogStream(LogLevelError) << (boost::wformat(L"Файл %1% не содержит строк") % missingPath).str();
    // Without the missing kilometres of the export the stored ones stay as they are.
    if (!missingRows)
        kilometres.KeepStoredWhere("len = 0");
    // The cached starts of the way's kilometres are computed once, after its rows have changed.
    VNstKmCacheDeferral cache(loader.Database(), loader.Transaction());
    // Has to run after KeepStoredWhere, while the deferral above is alive, and before Recompute,
    // which needs the changed rows.
    kilometres.Finish();
    if (const auto way = loader.FindOrCreateWay(wayKey))
        cache.Recompute(*way);
}

void LoadLeftRichThread(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey)
{
    auto columns = RangeColumns();
    // The side is the same for every row and is not read from the file, which gives only the
    // ranges.
    columns.push_back(GorsExportFixed("enu_side_id", std::int64_t{-1}));
    LoadGorsExportTable(loader, gorsWayId, wayKey, L"kv_ril.xml", "APR_STRAIGHT_SIDE", columns);
}
