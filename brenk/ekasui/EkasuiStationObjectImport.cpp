/*
 * Loads switches, insulated joints and structures from three station files into stw_object and
 * stw_point_to_object, one table-driven stage per file. A stage opens its file, passes each row
 * through common checks and then through the field reader of its kind, and finally stores an
 * object and its point on a station way. The stages share one run object, whose two prepared
 * statements and in-memory maps of stored rows are filled at the first file that opens and kept in
 * step with later inserts and deletes. A stage writes its entity version after its last row and
 * then commits, so rows and version become permanent together.
 */
#include "brenk/ekasui/EkasuiStationObjectImport.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VWayCoord.h"
#include "brenk/ekasui/EkasuiVersions.h"
#include "brenk/ekasui/EkasuiWays.h"
#include "brenk/ekasui/VEkasuiImportContext.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VSrvReporter.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"
#include "dblib/dblib/VIBTransaction.h"

#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

// Selects which attributes Row reads and which field reader fills the row; the other differences
// between stages are data in Stages.
enum class VObjectKind
{
    Switch,
    Joint,
    Structure,
};

// Everything that sets one stage apart from another, so that Stage and Row can be written once.
// The file, root and row names go to VStationFile.
struct VObjectStage
{
    VObjectKind kind;
    std::wstring file;
    std::wstring root;
    std::wstring row;
    // The name under which the stage's version is read before the rows and stored after them.
    std::wstring entity;
    std::wstring what;
    std::wstring updateMode;
    std::wstring fullMode;
    // A format with two numbers, filled at the end of the stage from the imported rows and the
    // total of the file.
    std::wstring countLine;
    // The attribute with the source id. It must hold a whole number, or the row is rejected; it is
    // stored as bpd_id.
    std::wstring idAttribute;
    // Written to enu_object_type_id and part of the key of a stored object. It also confines a
    // deletion to the stage's own objects, since the delete matches type and source id together.
    std::int32_t objectType;
    std::uint8_t phase;
};

// The stages run in this order, and their progress phases 2, 3 and 4 rise with it.
const VObjectStage Stages[] = {
    {VObjectKind::Switch, L"STR.xml", L"STR_result", L"str", L"stw_str", L"стрелки", L"STW.Стрелки: обновление",
     L"STW.Стрелки: полный импорт", L"стрелок: %d из %d", L"STRID", 1, 2},
    {VObjectKind::Joint, L"ISO.xml", L"ISO_result", L"iso", L"stw_iso", L"изостыки", L"STW.Изостыки: обновление",
     L"STW.Изостыки: полный импорт", L"изостыков: %d из %d", L"ISOID", 3, 3},
    {VObjectKind::Structure, L"ISSOEXT.xml", L"ISSOEXT_result", L"issoext", L"stw_issoext",
     L"искусственные сооружения", L"STW.Искусственные сооружения: Режим обновления БПД",
     L"STW.Искусственные сооружения: Режим полного импорта БПД", L"искусственных сооружений: %d из %d",
     L"ISSOEXTID", 9, 4},
};

// Indexed directly by the TYPE attribute, so the order is fixed and the range check in
// StructureName must match the seven entries.
const wchar_t* const StructureTypes[] = {L"Не определено (возможно мост)", L"Мост безбалластный", L"Мост балластный",
                                         L"Тоннель", L"Путепровод", L"Переезд", L"Мост смешанного типа"};

// Side of a switch's branch from OTB.
std::int32_t SwitchSide(std::int32_t otb)
{
    // OTB 2 gives -1 and 3 gives 1; any other number gives 0 and is not an error. The result must
    // stay within -1 to 1, because SwitchPointType uses it as an index.
    return otb == 2 ? -1 : otb == 3 ? 1 : 0;
}

// Point type of a switch from its position and side; none for a position other than 1 and 2.
std::optional<std::int32_t> SwitchPointType(std::int32_t position, std::int32_t side)
{
    // Keeps position - 1 inside the two rows of the table below.
    if (position != 1 && position != 2)
        return std::nullopt;
    // Rows are positions 1 and 2, columns are sides -1, 0 and 1. For example, position 2 with OTB
    // 3 has side 1, so types[1][2] gives 13; position 1 with side 0 gives 10.
    const std::int32_t types[2][3] = {{12, 10, 14}, {11, 9, 13}};
    return types[position - 1][side + 1];
}

// A row of an object stage: its texts for messages and audit rows and its values.
struct VObjectRow
{
    // UP_NOM with "00" for a station alone, PUT_NOM and the key UP_NOM as read + " - " + PUT_NOM.
    std::wstring direction;
    std::wstring way;
    std::wstring key;
    // As read from the file; it passes through StoredRowstamp before it goes into an audit row.
    std::wstring rowstamp;
    // Where messages place the row, set only when both kilometre and metre parse. It is separate
    // from km and m below, which are stored: for a structure this is its beginning, while those
    // are its axis.
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
    // Part of the object's key, so rows with equal names in one park and of one type share an
    // object. It is NOM for a switch, ISOID for a joint and the type label with the id for a
    // structure.
    std::wstring name;
    // Set for structures alone; for the other kinds it stays empty and len is stored as null.
    std::optional<std::int32_t> length;
    // Part of the point's key: one object can have points of different types on the same way.
    std::int32_t pointType = 0;
    std::int32_t side = 0;
    std::int32_t km = 0;
    std::int32_t m = 0;
};

// A stored object by its park, type and name; its point by its station way, object and point type.
using VObjectKey = std::tuple<std::int32_t, std::int32_t, std::wstring>;
using VPointKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// What the run remembers of an stw_object row. The source is its bpd_id, empty when the column is
// null, and is what Delete compares to drop entries from the map.
struct VStoredObject
{
    std::int32_t id = 0;
    std::optional<std::int32_t> source;
};

// State for all stages of one import. The maps mirror the database rows of the road, so code that
// inserts or deletes such rows must change the maps too, or later rows will work with wrong ids.
class VObjectRun
{
public:
    VObjectRun(VEkasuiImportContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
               const VParkMap& parks, const VStationWayMap& ways, std::int64_t roadId)
        : context(context), transaction(transaction), reporter(reporter), parks(parks), ways(ways), roadId(roadId),
          object(context.database, transaction, "stw_object"),
          point(context.database, transaction, "stw_point_to_object")
    {
        VLogStream(LogLevelDebug) << L">>>ImportPark(): STW_OBJECT";
    }

    // Runs one file from opening to commit. The outcome of single rows does not stop it; they only
    // lower the imported count.
    void Stage(const VObjectStage& stage)
    {
        VLogStream(LogLevelDebug) << L">>>ImportPark(): STW_OBJECT (" << stage.what << L")";
        VStationFile file(context, transaction, reporter, stage.file, stage.root, stage.row);
        // The minimum of 6 is the same that Row demands of UP_NOM.
        switch (file.Open([](std::size_t length) { return length >= 6; }))
        {
        // A missing file leaves the transaction as it was. A refused one commits what the
        // transaction holds by then, and neither touches the stored version.
        case VStationFileState::Missing: return;
        case VStationFileState::Refused: context.database->CommitRetaining(transaction); return;
        case VStationFileState::Open: break;
        }
        // Must precede the first Row call, which relies on the prepared statements and the filled
        // maps.
        Ready();
        context.Progress().EnterPhase(stage.phase, file.total);
        // Read before any row, so that the whole file is compared with the version of the previous
        // import and not with its own.
        const std::wstring threshold = GetEkasuiVersion(context.database, transaction, file.road, stage.entity);
        const std::wstring mode = file.update ? stage.updateMode : stage.fullMode;
        VLogStream(LogLevelInfo) << mode;
        reporter.ReportInfo(mode);

        std::uint32_t imported = 0;
        // The opened file already stands on its first row, so the body runs before the first call
        // of Next.
        for (bool more = true; more; more = file.Next())
            if (Row(stage, file, threshold))
                ++imported;
        // Comes before the version is written: if this throws, the new version is not recorded for
        // a file that was not read to its end.
        file.ExpectReadWhole();
        FinishStationStage(context, reporter, stage.countLine, imported, file.total, false);
        SetEkasuiVersion(context, transaction, file.road, stage.entity, file.Version());
        // A retaining commit makes the stage permanent but keeps the transaction usable, so the
        // next stage goes on with the same statements and maps.
        context.database->CommitRetaining(transaction);
    }

private:
    // The statements prepared and the stored objects read at the first file that opens: a package without the
    // station object files costs none of it.
    void Ready()
    {
        if (ready)
            return;
        ready = true;
        // Parameters must be declared before Init; Insert later sets them by these same names.
        object.AddInt32("stw_park_id", IB_PARAM_REQUIRED);
        object.AddInt32("enu_object_type_id", IB_PARAM_REQUIRED);
        object.AddVarchar("name", IB_PARAM_REQUIRED, 80);
        object.AddInt32("len", IB_PARAM_NULLABLE);
        object.AddInt32("bpd_id", IB_PARAM_NULLABLE);
        // Returned by the insert itself. Insert reads it to key the new object and its points
        // without another query.
        object.AddInt32("id", IB_PARAM_RETURNED);
        object.Init();
        point.AddInt32("stw_way_id", IB_PARAM_REQUIRED);
        point.AddInt32("stw_object_id", IB_PARAM_REQUIRED);
        point.AddInt32("enu_point_object_type_id", IB_PARAM_REQUIRED);
        point.AddInt32("enu_side_id", IB_PARAM_REQUIRED);
        point.AddInt32("km", IB_PARAM_NULLABLE);
        point.AddInt32("m", IB_PARAM_NULLABLE);
        // The two heights are set to null for a new point. The update of a stored point does not
        // name them, so values already in the table survive an import.
        point.AddFloat("height", IB_PARAM_NULLABLE);
        point.AddFloat("height_apr", IB_PARAM_NULLABLE);
        point.AddInt32("id", IB_PARAM_RETURNED);
        point.Init();
        ReadStored(roadId);
    }

    // The objects of the road's parks and their points, read once.
    void ReadStored(std::int64_t roadId)
    {
        VIBDataHandlerParameter rows;
        context.database->QueryWithParams(
            transaction,
            "select o.id, o.stw_park_id, o.enu_object_type_id, o.name, o.bpd_id from stw_object o inner join stw_park "
            "p on p.id = o.stw_park_id inner join adm_station s on s.id = p.adm_station_id where s.adm_road_id = ? "
            "order by o.id",
            {MakeInt64Param(roadId)}, rows);
        // Rows come ordered by id and emplace keeps the first entry of a key. If objects 5 and 9
        // have the same park, type and name, 5 is the one that gets updated and 9 is left alone.
        for (std::size_t i = 0; i < rows.GetRowCount(); ++i)
        {
            VStoredObject stored{ReadInt(rows, i, 0), std::nullopt};
            if (!rows.GetField(i, 4).IsNull())
                stored.source = ReadInt(rows, i, 4);
            objects.emplace(VObjectKey{ReadInt(rows, i, 1), ReadInt(rows, i, 2), ReadText(rows, i, 3)}, stored);
        }
        VIBDataHandlerParameter points;
        context.database->QueryWithParams(
            transaction,
            "select t.stw_way_id, t.stw_object_id, t.enu_point_object_type_id, t.id from stw_point_to_object t inner "
            "join stw_way w on w.id = t.stw_way_id inner join stw_park p on p.id = w.stw_park_id inner join "
            "adm_station s on s.id = p.adm_station_id where s.adm_road_id = ? and t.stw_object_id is not null and "
            "t.enu_point_object_type_id is not null order by t.id",
            {MakeInt64Param(roadId)}, points);
        // As with the objects, the lowest id wins among points with the same key. The query leaves
        // out rows with a null object or point type, which could not form a key.
        for (std::size_t i = 0; i < points.GetRowCount(); ++i)
            this->points.emplace(VPointKey{ReadInt(points, i, 0), ReadInt(points, i, 1), ReadInt(points, i, 2)},
                                 ReadInt(points, i, 3));
    }

    // An audit row of the row with its own position; the way too unless only the direction goes.
    void Audit(const VObjectRow& row, int code, const std::wstring& message, bool withWay = true,
               bool withRowstamp = true)
    {
        // An empty way or rowstamp stands for one that the caller chose to leave out.
        const std::wstring way = withWay ? row.way : std::wstring();
        const std::wstring rowstamp = withRowstamp ? StoredRowstamp(row.rowstamp) : std::wstring();
        if (row.position)
            reporter.ReportAtKm(VSrvKind::Error, code, row.position->first, row.position->second, message,
                                row.direction, way, {}, rowstamp);
        else
            reporter.Report(VSrvKind::Error, code, message, row.direction, way, {}, rowstamp);
    }

    // A rejected row: its line, "RS: " with its ROWSTAMP at level 4 and its audit row.
    bool Reject(const VObjectRow& row, int code, const std::wstring& message, const std::wstring& line)
    {
        // The caller gives two texts because the log line may say more than the audit message. The
        // result is false throughout, so that a check can reject and return in one statement.
        VLogStream(LogLevelError) << line;
        VLogStream(LogLevelDebug) << L"RS: " << row.rowstamp;
        Audit(row, code, message);
        return false;
    }

    // A rejected switch: the line names the way and the direction.
    bool RejectSwitch(const VObjectRow& row, int code, const std::wstring& message)
    {
        return Reject(row, code, message, message + L". Путь " + row.way + L", направление " + row.direction + L".");
    }

    // Takes the current row through all checks and stores it. True means that object and point
    // were both stored; false covers filtered and deleted rows as well as rejected ones. The order
    // of the checks decides which single error is reported for a row with several.
    bool Row(const VObjectStage& stage, const VStationFile& file, const std::wstring& threshold)
    {
        const std::wstring read = file.Attribute(L"UP_NOM").value_or(std::wstring());
        // Such a row is skipped without a message and before the progress advances.
        if (read.size() < 6)
            return false;
        VObjectRow row;
        // The normalised code finds the park and the station filter, while the raw one stays in
        // the key for messages and is used to resolve a structure's way.
        row.direction = ParkKey(read);
        row.way = file.Text(L"PUT_NOM");
        row.key = read + L" - " + row.way;
        row.rowstamp = file.Text(L"ROWSTAMP");
        const bool structure = stage.kind == VObjectKind::Structure;
        // A value that does not parse is no error yet; the row merely has no position in its
        // messages. The field readers parse the coordinates again and report the bad one by name.
        const auto km = ParseWholeInt32(file.Text(structure ? L"BEGIN_KM" : L"KM"));
        const auto m = ParseWholeInt32(file.Text(structure ? L"BEGIN_M" : L"M"));
        if (km && m)
            row.position = std::pair{*km, *m};
        // Advanced before the station filter, so rows of stations that are not kept still move the
        // progress.
        context.Progress().Advance();
        if (!KeepsStation(context, row.direction))
            return false;

        // Checked ahead of the deletion below, which finds its objects by this id.
        const auto id = ParseWholeInt32(file.Text(stage.idAttribute));
        if (!id)
        {
            VLogStream(LogLevelError) << L"Ошибочный ID: " << file.Text(stage.idAttribute) << L" Направление-путь: "
                                      << row.key << L"RS: " << row.rowstamp;
            reporter.Report(VSrvKind::Error, srv_code::BadId, L"Ошибочный ID у записи с ROWSTAMP = " + row.rowstamp, {},
                            {}, {}, StoredRowstamp(row.rowstamp));
            return false;
        }
        // Applies to deletions too: in an update package a row that fails the version check
        // deletes nothing, unless dates are ignored.
        if (file.update && !context.ignoreDates && !PassesStoredVersion(reporter, file.Text(L"HRONODATE"), threshold))
            return false;
        // Handled before the way and park checks, so a deletion does not need a valid way number
        // or a known park. It is not counted as imported.
        if (file.Deleted())
        {
            Delete(stage, row, *id);
            return false;
        }
        // Compares an optional with an empty string, so this matches an attribute that is present
        // and empty. An absent one passes here and meets the lookup of the station way later.
        if (file.Attribute(L"PUT_NOM") == std::wstring())
        {
            const std::wstring message = L"Пустой номер пути (Rowstamp: " + row.rowstamp + L")";
            VLogStream(LogLevelError) << message;
            Audit(row, srv_code::ValueEmpty, message, false);
            return false;
        }
        if (structure && !StructureName(file, row, *id))
            return false;
        const auto park = parks.find(row.direction);
        if (park == parks.end())
        {
            const std::wstring message =
                L"Парк " + row.direction + L" не найден в БД ВЕЛТА. Путь " + row.way + L" не загружен.";
            VLogStream(LogLevelError) << message;
            Audit(row, srv_code::ParkUnknown, message, false);
            return false;
        }
        // From here the row has a known park; each reader fills the name, point type and
        // coordinates that Insert needs, or reports the row and returns false.
        switch (stage.kind)
        {
        case VObjectKind::Switch:
            if (!SwitchFields(file, row))
                return false;
            break;
        case VObjectKind::Joint:
            if (!JointFields(file, row))
                return false;
            break;
        case VObjectKind::Structure:
            // Fills km, m and length from the computed axis; the name and point type were already
            // set by StructureName.
            if (!StructureAxis(file, read, row))
                return false;
            break;
        }
        const auto stationWay = StationWay(park->second, row);
        if (!stationWay)
            return false;
        return Insert(stage, row, park->second, *id, *stationWay);
    }

    // The objects of the source id and of the stage's type in the road's parks, with their points: another road's
    // objects of the same source id stay.
    void Delete(const VObjectStage& stage, const VObjectRow& row, std::int32_t id)
    {
        // In the order of the three placeholders of the shared condition below, so that both
        // statements can take the same list.
        const std::vector<VIBField> params{MakeInt32Param(stage.objectType), MakeInt32Param(id),
                                           MakeInt64Param(roadId)};
        const std::string ofRoad = "stw_object where enu_object_type_id = ? and bpd_id = ? and stw_park_id in "
                                   "(select p.id from stw_park p join adm_station s on s.id = p.adm_station_id "
                                   "where s.adm_road_id = ?)";
        // The map is changed after both statements have succeeded, so a refusal leaves its entries
        // in place. The refusal is reported as a warning and the stage goes on with the next row.
        try
        {
            // The points go first, because they are found through the objects: once those were
            // deleted, the subquery would return nothing.
            context.database->ExecuteCachedWithParams(
                transaction, "delete from stw_point_to_object where stw_object_id in (select id from " + ofRoad + ")",
                params);
            context.database->ExecuteCachedWithParams(transaction, "delete from " + ofRoad, params);
            // Rare rows of update packages: the stored objects are looked through.
            std::erase_if(objects, [&](const auto& object)
                          { return std::get<1>(object.first) == stage.objectType && object.second.source == id; });
        }
        catch (const VException& error)
        {
            VLogStream(LogLevelError) << error.GetFullText();
            reporter.Report(VSrvKind::Warning, srv_code::DeleteRefused,
                            L"Ошибка удаления записи с ROWSTAMP = " + row.rowstamp, {}, {}, {},
                            StoredRowstamp(row.rowstamp));
        }
    }

    // Fills the row from a switch. Checks run in the order number, branch, position, kilometre,
    // metre, and the first failure ends the row.
    bool SwitchFields(const VStationFile& file, VObjectRow& row)
    {
        const auto number = file.Attribute(L"NOM");
        // A present but empty number is rejected, while an absent one becomes the text "NULL"
        // below. Switches without the attribute in one park therefore share one object.
        if (number == std::wstring())
        {
            const std::wstring message =
                L"Пустой номер стрелки. Путь " + row.way + L", направление " + row.direction + L".";
            return Reject(row, srv_code::ValueEmpty, message, message);
        }
        row.name = number.value_or(L"NULL");
        const auto otb = ParseWholeInt32(file.Text(L"OTB"));
        if (!otb)
            return RejectSwitch(row, srv_code::InvalidValue, L"Ошибочный признак отвода: " + file.Text(L"OTB"));
        // Needed before the point type, which depends on the side as well as on the position.
        row.side = SwitchSide(*otb);
        const auto position = ParseWholeInt32(file.Text(L"POSH"));
        if (!position)
            return RejectSwitch(row, srv_code::InvalidValue, L"Ошибочное положение: " + file.Text(L"POSH"));
        // A POSH of 3, for example, parses as a number but yields no type, so it is rejected here
        // with a different code than text that is no number.
        const auto type = SwitchPointType(*position, row.side);
        if (!type)
            return RejectSwitch(row, srv_code::TypeUnknown, L"Положение стрелки не определено.");
        row.pointType = *type;
        const auto km = ParseWholeInt32(file.Text(L"KM"));
        if (!km)
            return RejectSwitch(row, srv_code::InvalidValue, L"Ошибочный километр: " + file.Text(L"KM"));
        const auto m = ParseWholeInt32(file.Text(L"M"));
        if (!m)
            return RejectSwitch(row, srv_code::InvalidValue, L"Ошибочный метр: " + file.Text(L"M"));
        row.km = *km;
        row.m = *m;
        return true;
    }

    // Fills the row from a joint. The side keeps its default 0 and the length stays empty.
    bool JointFields(const VStationFile& file, VObjectRow& row)
    {
        row.name = file.Text(L"ISOID");
        row.pointType = 26;
        const auto km = ParseWholeInt32(file.Text(L"KM"));
        if (!km)
        {
            const std::wstring message = L"Ошибочный километр: " + file.Text(L"KM") + L" Направление-путь: " + row.key;
            return Reject(row, srv_code::InvalidValue, message, message);
        }
        const auto m = ParseWholeInt32(file.Text(L"M"));
        if (!m)
        {
            const std::wstring message = L"Ошибочный метр: " + file.Text(L"M") + L" Направление-путь: " + row.key;
            return Reject(row, srv_code::InvalidValue, message, message);
        }
        row.km = *km;
        row.m = *m;
        return true;
    }

    // Sets the name and point type of a structure, ahead of the park lookup, so a bad type is
    // reported even when the park is unknown.
    bool StructureName(const VStationFile& file, VObjectRow& row, std::int32_t id)
    {
        const std::wstring text = file.Text(L"TYPE");
        const auto type = ParseWholeInt32(text);
        // The range test protects the array index below. Text that is no number is audited as an
        // invalid value, a number outside 0 to 6 as an unknown type.
        if (!type || *type < 0 || *type > 6)
        {
            const std::wstring message = L"Ошибочный тип ИССО: " + text + L" Направление-путь: " + row.key +
                                         L" Rowstamp: " + row.rowstamp;
            VLogStream(LogLevelError) << message;
            Audit(row, type ? srv_code::TypeUnknown : srv_code::InvalidValue, message);
            return false;
        }
        // TYPE 3 with id 512 gives "Тоннель 512". The explicit std::wstring around the space is
        // required, as two character pointers cannot be added.
        row.name = StructureTypes[*type] + std::wstring(L" ") + std::to_wstring(id);
        row.pointType = 100;
        return true;
    }

    // Turns the begin and end of a structure into its axis point and length. The direction is the
    // code as read from the file, not the normalised one in the row.
    bool StructureAxis(const VStationFile& file, const std::wstring& direction, VObjectRow& row)
    {
        const std::pair<const wchar_t*, const wchar_t*> bounds[] = {{L"BEGIN_KM", L"Ошибочный начальный километр: "},
                                                                     {L"BEGIN_M", L"Ошибочный начальный метр: "},
                                                                     {L"END_KM", L"Ошибочный конечный километр: "},
                                                                     {L"END_M", L"Ошибочный конечный метр: "}};
        // Filled in the order of the bounds: begin kilometre, begin metre, end kilometre, end
        // metre. The first bad value ends the row with its own message.
        std::int32_t values[4] = {};
        for (std::size_t i = 0; i < 4; ++i)
        {
            const auto value = ParseWholeInt32(file.Text(bounds[i].first));
            if (!value)
            {
                const std::wstring message = bounds[i].second + file.Text(bounds[i].first) + L" Направление-путь: " +
                                             row.key + L" Rowstamp: " + row.rowstamp;
                VLogStream(LogLevelError) << message;
                Audit(row, srv_code::InvalidValue, message, true, false);
                return false;
            }
            values[i] = *value;
        }
        // Logs and audits one general message for a failed computation; the actual cause goes to
        // the debug log alone.
        const auto fail = [&](const std::wstring& why)
        {
            const std::wstring message = L"Не удалось определить ось и длину ИССО. Направление-путь: " + row.key +
                                         L" Rowstamp: " + row.rowstamp;
            VLogStream(LogLevelError) << message;
            Audit(row, srv_code::AxisUnknown, message);
            VLogStream(LogLevelDebug) << why;
            return false;
        };
        // GetStructureAxis signals an unresolved way and a failed query by exceptions. Catching
        // them here costs the row and not the stage.
        try
        {
            std::int32_t length = 0;
            const VWayCoord axis = GetStructureAxis(
                context, transaction, length, direction, row.way, VWayCoord(values[0], static_cast<float>(values[1])),
                VWayCoord(values[2], static_cast<float>(values[3])));
            row.km = axis.km;
            // The way coordinate may carry a fraction of a metre, but the column is whole: 512.6
            // is stored as 513.
            row.m = static_cast<std::int32_t>(std::lround(axis.m));
            row.length = length;
            return true;
        }
        catch (...)
        {
            // The text is taken from the exception being handled, so it has to be fetched inside
            // this handler.
            return fail(CurrentErrorText(VErrorText::FullText));
        }
    }

    // The station way of the row's way number in the park; none, reported, when the park has no such way.
    std::optional<std::int32_t> StationWay(std::int32_t park, const VObjectRow& row)
    {
        // Way numbers repeat between parks, so the park id is part of the key.
        const auto found = ways.find({park, row.way});
        if (found != ways.end())
            return found->second;
        const std::wstring message = L"Не удалось найти станционный путь " + row.key;
        Reject(row, srv_code::StationWayUnknown, message, message);
        return std::nullopt;
    }

    // The object (stored in its park under its type and name, else inserted) and its point on the station way (the
    // stored one of its kind updated, else inserted); a refused point takes back the object that the row inserted.
    bool Insert(const VObjectStage& stage, const VObjectRow& row, std::int32_t park, std::int32_t id,
                std::int32_t stationWay)
    {
        // The identity of an object does not include the source id: a row with a new id but the
        // same park, type and name updates the stored object and its bpd_id.
        const VObjectKey key{park, stage.objectType, row.name};
        std::optional<std::int32_t> objectId;
        bool inserted = false;
        // The insert into matched is both the test and the record. For switch "12" stored once and
        // lying on two ways, the first row adds the id, fails this condition and updates the
        // object below; the second finds the id present and just takes it for its point.
        if (const auto stored = objects.find(key); stored != objects.end() && !matched.insert(stored->second.id).second)
            objectId = stored->second.id;
        else if (stored != objects.end())
        {
            // The first row of the run that names the object gives its values; the later ones (the switch on its
            // other ways) add their points to it.
            const std::string sql = row.length ? "update stw_object set len = ?, bpd_id = ? where id = ?"
                                               : "update stw_object set len = null, bpd_id = ? where id = ?";
            // The list must follow the chosen statement: length, source id and object id, or the
            // last two when len is set to null in the text.
            std::vector<VIBField> params;
            if (row.length)
                params.push_back(MakeInt32Param(*row.length));
            params.push_back(MakeInt32Param(id));
            params.push_back(MakeInt32Param(stored->second.id));
            if (!UpdateStationRow(context, transaction, reporter, sql, params, row.direction, row.way))
                return false;
            // Keeps the map equal to the table, so a later deletion by this source id also drops
            // the entry.
            stored->second.source = id;
            objectId = stored->second.id;
        }
        else
        {
            // Checks that the name fits its column before the statement runs, so an overlong name
            // is reported as a row error.
            if (!HoldsRowText(reporter, object, "name", row.name, row.direction, row.way, row.position,
                              StoredRowstamp(row.rowstamp)))
                return false;
            try
            {
                object.SetParamInt32("stw_park_id", park);
                object.SetParamInt32("enu_object_type_id", stage.objectType);
                object.SetParamString("name", WStringToCp1251(row.name));
                // The 0 is a filler for a missing length; the flag makes the column null.
                object.SetParamInt32("len", row.length.value_or(0),
                                     row.length ? VIBNullFlag::Value : VIBNullFlag::Null);
                object.SetParamInt32("bpd_id", id);
                object.Exec();
                objectId = object.GetOutInt("id");
                // Recorded at once, so that a later row naming the same object reuses it and does
                // not insert a second one. Adding the id to matched spares that row the update.
                objects.emplace(key, VStoredObject{*objectId, id});
                matched.insert(*objectId);
                inserted = true;
            }
            catch (const VException& error)
            {
                ReportRefusedInsert(reporter, error, object, row.direction, row.way, row.position);
                return false;
            }
        }
        // Without the coordinates in the key, a moved object updates its point on the way and does
        // not gain another one.
        const VPointKey pointKey{stationWay, *objectId, row.pointType};
        if (const auto stored = points.find(pointKey); stored != points.end())
            return UpdateStationRow(context, transaction, reporter,
                                    "update stw_point_to_object set enu_side_id = ?, km = ?, m = ? where id = ?",
                                    {MakeInt32Param(row.side), MakeInt32Param(row.km), MakeInt32Param(row.m),
                                     MakeInt32Param(stored->second)},
                                    row.direction, row.way);
        try
        {
            point.SetParamInt32("stw_way_id", stationWay);
            point.SetParamInt32("stw_object_id", *objectId);
            point.SetParamInt32("enu_point_object_type_id", row.pointType);
            point.SetParamInt32("enu_side_id", row.side);
            point.SetParamInt32("km", row.km);
            point.SetParamInt32("m", row.m);
            point.SetParamFloat("height", 0, VIBNullFlag::Null);
            point.SetParamFloat("height_apr", 0, VIBNullFlag::Null);
            point.Exec();
            points.emplace(pointKey, point.GetOutInt("id"));
            return true;
        }
        catch (const VException& error)
        {
            ReportRefusedInsert(reporter, error, point, row.direction, row.way, row.position);
        }
        // An object that was stored earlier stays, since it may have points on other ways; one
        // inserted by this very row would be left without a point.
        if (inserted)
        {
            context.database->ExecuteCachedWithParams(transaction, "delete from stw_object where id = ?",
                                                      {MakeInt32Param(*objectId)});
            // Without this, a later row of the same name would take the id of the deleted object.
            objects.erase(key);
        }
        return false;
    }

    // The references are borrowed from the caller and must outlive the run.
    VEkasuiImportContext& context;
    VIBTransaction& transaction;
    VSrvReporter& reporter;
    const VParkMap& parks;
    const VStationWayMap& ways;
    // The ADM_ROAD id of the package's road.
    std::int64_t roadId;
    // Bound to their tables in the constructor but usable only after Ready has declared the
    // parameters.
    VIBStatement object;
    VIBStatement point;
    bool ready = false;
    std::map<VObjectKey, VStoredObject> objects;
    // Ids of the objects whose values this run has already written, by update or insert.
    std::set<std::int32_t> matched;
    std::map<VPointKey, std::int32_t> points;
};
} // namespace

void ImportStationObjects(VEkasuiImportContext& context, VIBTransaction& transaction, VSrvReporter& reporter,
                          const VParkMap& parks, const VStationWayMap& ways, std::int64_t roadId)
{
    // One run for all stages, so the statements are prepared and the road's objects read at most
    // once.
    VObjectRun run(context, transaction, reporter, parks, ways, roadId);
    for (const VObjectStage& stage : Stages)
        run.Stage(stage);
}

VWayCoord GetStructureAxis(VEkasuiImportContext& context, VIBTransaction& transaction, std::int32_t& length,
                           const std::wstring& directionCode, const std::wstring& wayCode, const VWayCoord& begin,
                           const VWayCoord& end)
{
    std::wstring wayId;
    // Fills wayId, on which the coordinate calls below depend.
    if (!AdmWayProcessing(context, transaction, wayId, directionCode, wayCode))
        throw VSimpleException(L"AdmWayProcessing error", directionCode + L" - " + wayCode);
    // Kilometres need not be equally long, so the length cannot be taken from the kilometre and
    // metre numbers; both ends are first put on one continuous axis.
    const double start = GetAbsCoordFast(context.database, transaction, wayId, begin);
    const double finish = GetAbsCoordFast(context.database, transaction, wayId, end);
    // With start 12300.0 and finish 12345.4 the length is 45, and the integer half 22 puts the
    // axis at 12322.0.
    length = static_cast<std::int32_t>(std::lround(finish - start));
    return GetRealCoordFast(context.database, transaction, wayId, start + length / 2);
}
