/*
 * Loads the units below a distance and the PDB sections of one road from two XML files into the
 * database, inside the caller's transaction. Run finds the road, reads kv_putgl.xml into a map of
 * way ids and kv_podr.xml into three lists, and writes only after both are read. The lists are
 * then loaded from the upper level down, because each level finds its parent by a query that must
 * already see the rows stored before it. A PDB row goes on to its section, which needs the way
 * map, the way's id and its current period. A refused statement costs only its own row, which is
 * logged and counted, while the load goes on.
 */
#include "brenk/gors/GorsAdminSections.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/AdmLevels.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportPeriods.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VGorsXmlReader.h"
#include "brenk/passport/VImportWindowStop.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"

#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
const wchar_t WaysFile[] = L"kv_putgl.xml";
const wchar_t UnitsFile[] = L"kv_podr.xml";

// A value of a statement: "?" with its parameter, or the literal null (the layer binds no null parameters).
void Append(std::string& sql, std::vector<VIBField>& params, std::optional<VIBField> value)
{
    // Calls must follow the order of the values in the statement, since the parameters are matched
    // to the question marks by position. A null adds text but no parameter, so the two stay in
    // step.
    if (!value)
    {
        sql += "null";
        return;
    }
    sql += "?";
    params.push_back(std::move(*value));
}

// A missing attribute becomes an SQL null through Append; an attribute that is there but empty
// stays a text parameter.
std::optional<VIBField> TextValue(const std::optional<std::wstring>& text)
{
    return text ? std::optional<VIBField>(MakeTextParam(*text)) : std::nullopt;
}

// The id of the only row of the query; none for no row and for several.
std::optional<std::int64_t> OnlyId(VIBDatabase& database, VIBTransaction& transaction, const char* sql,
                                   const std::vector<VIBField>& params)
{
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction, sql, params, rows);
    // Callers read "none" as "cannot be resolved", so several matches are treated like no match
    // instead of taking an arbitrary one.
    if (rows.GetRowCount() != 1 || rows.GetField(0, 0).IsNull())
        return std::nullopt;
    return rows.GetField(0, 0).GetInt();
}

// The main way of a GORS way id.
struct VGorsWay
{
    // Both are codes, not database ids; LoadSection compares them with adm_direction.code and
    // adm_way.code.
    std::wstring direction;
    std::wstring way;
};

// One row of kv_podr.xml with the attributes used; none where the row lacks one.
struct VUnitRow
{
    // Position among all rows of the file counted from 1, used in log lines to find the row again.
    std::size_t number = 0;
    // Kept as the file's text; the kilometres and metres are parsed only in End, when a section is
    // really to be written.
    std::optional<std::wstring> distance, pchu, pd, pdb, fio, wayId;
    std::optional<std::wstring> startKm, startM, endKm, endM;
};

// A kilometre and metre where the values are numbers; none stands for a missing one, which never compares.
struct VSectionEnd
{
    std::optional<std::int64_t> km;
    std::optional<double> m;
};

// Compares kilometres first and metres only within the same kilometre: 12 km 300 m is greater than
// 12 km 250 m. With a value missing that the comparison needs, the answer is false in both
// directions, so 12 km without metres is neither greater nor less than 12 km 250 m; false does not
// mean "less or equal".
bool Greater(const VSectionEnd& left, const VSectionEnd& right)
{
    if (!left.km || !right.km)
        return false;
    return *left.km > *right.km || (*left.km == *right.km && left.m && right.m && *left.m > *right.m);
}

bool Less(const VSectionEnd& left, const VSectionEnd& right)
{
    return Greater(right, left);
}

// The levels of the units below a distance.
constexpr int PchuLevel = 1;
// These constants index AdmLevels(), whose entry supplies the unit table and parent column for the
// statements in FindOrMakeUnit.
constexpr int PdLevel = 2;
constexpr int PdbLevel = 3;

// The state of one load: the maps, lists, set and counts only grow, so an object serves a single
// Run. It keeps references to the database and transaction, which must outlive it.
class VAdminSectionsLoad
{
public:
    // The callback reads the member through this, because the plain name would mean the
    // constructor's parameter, which the lambda does not capture.
    VAdminSectionsLoad(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                       const std::wstring& folder, VProgressInterface* progress)
        : database(*database), transaction(transaction), folder(folder), progress(progress),
          stop(progress, [this] { ProgressStep(this->progress, 0); })
    {
    }

    VGorsAdminSectionsResult Run(const std::wstring& roadText);

private:
    std::optional<std::filesystem::path> ExportFile(const wchar_t* name) const;
    void ReadWays(const std::filesystem::path& path);
    void ReadUnits(const std::filesystem::path& path);
    // The row's code, or none with an error line when the row lacks it.
    std::optional<std::wstring> Code(const VUnitRow& row, const std::optional<std::wstring>& code,
                                     const wchar_t* attribute);
    // Whether the connection's code page holds the row's code and head's name for the level's table; else the row
    // is refused with an error line, as a refused statement.
    bool HeldByCodePage(const VUnitRow& row, const VAdmLevel& level, const std::wstring& code);
    // The row's statements; a refused one is logged and the next row goes on.
    template <class Work> void Guarded(const VUnitRow& row, Work work);
    void LoadPchu(const VUnitRow& row);
    void LoadPd(const VUnitRow& row);
    void LoadPdb(const VUnitRow& row);
    // The unit of the code under the parent, made when there is none, its head's name taken from the row; none
    // for a later row of a unit that an earlier row of the file gave.
    std::optional<std::int64_t> FindOrMakeUnit(const VAdmLevel& level, std::int64_t parent, const std::wstring& code,
                                               const std::optional<std::wstring>& fio);
    void LoadSection(const VUnitRow& row, std::int64_t pdb);
    std::optional<VSectionEnd> End(const VUnitRow& row, const std::optional<std::wstring>& km,
                                   const std::optional<std::wstring>& m, const wchar_t* names);
    void WriteSection(std::int64_t period, std::int64_t pdb, const VSectionEnd& start, const VSectionEnd& end);

    VIBDatabase& database;
    VIBTransaction& transaction;
    std::wstring folder;
    VProgressInterface* progress;
    // Asked at each row of the files and of the load: the bar stepped and the window shown once a pause, not at
    // each row; the program asked to end stops the load there.
    VImportWindowStop stop;
    // Set by Run before any row is loaded; the parent lookups of all three levels are limited to
    // this road, as unit codes may repeat on another one.
    std::int64_t roadId = 0;
    // GORS way id to its main way; the first row of an id wins.
    std::map<std::wstring, VGorsWay> ways;
    // Separate lists let parents be stored before their children whatever the order of the rows in
    // the file.
    std::vector<VUnitRow> pchuRows, pdRows, pdbRows;
    // The units given by the file so far: table, parent and code.
    std::set<std::tuple<std::string, std::int64_t, std::wstring>> loaded;
    VGorsAdminSectionsResult result;
};

// A missing file is logged here and the caller decides what it means: Run goes on without the ways
// file but ends without the units file.
std::optional<std::filesystem::path> VAdminSectionsLoad::ExportFile(const wchar_t* name) const
{
    const auto found = FindPackageFile(platform::ToPath(folder), name);
    if (!found)
        VLogStream(LogLevelError) << boost::wformat(L"Не найден файл %1%") %
                                         platform::ToWide(platform::ToPath(folder) / platform::ToPath(name));
    return found;
}

void VAdminSectionsLoad::ReadWays(const std::filesystem::path& path)
{
    VGorsXmlReader reader(platform::ToWide(path));
    for (bool row = reader.HasRow(); row; row = reader.Next())
    {
        stop.AtRow();
        // A row without the attribute compares unequal too, and is skipped like a way of another
        // type.
        if (reader.GetAttribute(L"H_PUT_TYPE") != std::optional<std::wstring>(L"Главный"))
            continue;
        const auto id = reader.GetAttribute(L"PUTGL_ID");
        const auto direction = reader.GetAttribute(L"NHAPR");
        const auto way = reader.GetAttribute(L"NPUT");
        if (!id || !direction || !way)
            continue;
        // emplace leaves a known id untouched, so the first row wins. A repeat with the same
        // direction and way passes silently; only a differing one is worth the warning.
        const auto [known, added] = ways.emplace(*id, VGorsWay{*direction, *way});
        if (!added && (known->second.direction != *direction || known->second.way != *way))
            VLogStream(LogLevelWarn) << L"Файл " << WaysFile << L": путь PUTGL_ID = " << *id << L" указан дважды ("
                                     << known->second.direction << L" - " << known->second.way << L" и " << *direction
                                     << L" - " << *way << L"), взят первый";
    }
}

void VAdminSectionsLoad::ReadUnits(const std::filesystem::path& path)
{
    // The whole file is read before anything is written: a file that breaks off writes nothing.
    VGorsXmlReader reader(platform::ToWide(path));
    std::size_t number = 0;
    for (bool row = reader.HasRow(); row; row = reader.Next())
    {
        stop.AtRow();
        // The type values do not follow the order of the levels: 1 is a PCHU row, 4 a PD row and 3
        // a PDB row. Other types, and rows without the attribute, are skipped.
        const auto type = reader.GetAttribute(L"H_ID_TYPE");
        std::vector<VUnitRow>* rows = type == std::optional<std::wstring>(L"1")   ? &pchuRows
                                      : type == std::optional<std::wstring>(L"4") ? &pdRows
                                      : type == std::optional<std::wstring>(L"3") ? &pdbRows
                                                                                  : nullptr;
        // Counted before the type is tested, so that the number matches the row's place in the
        // file: if the second of three rows is skipped, the third still gets number 3.
        ++number;
        if (rows == nullptr)
            continue;
        VUnitRow unit;
        unit.number = number;
        unit.distance = reader.GetAttribute(L"NPCH");
        unit.pchu = reader.GetAttribute(L"MEX");
        unit.pd = reader.GetAttribute(L"NPD");
        unit.pdb = reader.GetAttribute(L"NPDB");
        unit.fio = reader.GetAttribute(L"FIO_PODR");
        unit.wayId = reader.GetAttribute(L"PUTGL_ID");
        unit.startKm = reader.GetAttribute(L"KMN");
        unit.startM = reader.GetAttribute(L"MN");
        unit.endKm = reader.GetAttribute(L"KMK");
        unit.endM = reader.GetAttribute(L"MK");
        rows->push_back(std::move(unit));
    }
}

// Only logs and hands the value back; the callers count the row. They fetch all their codes before
// testing them, so a row that lacks two attributes gets two error lines.
std::optional<std::wstring> VAdminSectionsLoad::Code(const VUnitRow& row, const std::optional<std::wstring>& code,
                                                     const wchar_t* attribute)
{
    if (!code)
        VLogStream(LogLevelError) << L"Файл " << UnitsFile << L", строка " << row.number << L": нет атрибута "
                                  << attribute;
    return code;
}

// Counts the refused row itself as failed, so the callers just return. The name is looked at only
// when the code has passed, which gives one error line a row.
bool VAdminSectionsLoad::HeldByCodePage(const VUnitRow& row, const VAdmLevel& level, const std::wstring& code)
{
    std::wstring refusal = OutsideCodePageText(level.unitTable, "code", code);
    if (refusal.empty() && row.fio)
        refusal = OutsideCodePageText(level.unitTable, "fio", *row.fio);
    if (refusal.empty())
        return true;
    ++result.rowsFailed;
    VLogStream(LogLevelError) << L"Файл " << UnitsFile << L", строка " << row.number << L": " << refusal;
    return false;
}

template <class Work> void VAdminSectionsLoad::Guarded(const VUnitRow& row, Work work)
{
    // Stands outside the try so that a stop leaves the load instead of being counted as a failed
    // row.
    stop.AtRow();
    try
    {
        work();
    }
    catch (const VException& error)
    {
        // Nothing is rolled back here: if a PDB is inserted and its section is then refused, the
        // new unit stays in the transaction although the row counts as failed.
        ++result.rowsFailed;
        VLogStream(LogLevelError) << L"Файл " << UnitsFile << L", строка " << row.number << L": "
                                  << error.GetFullText();
    }
}

std::optional<std::int64_t> VAdminSectionsLoad::FindOrMakeUnit(const VAdmLevel& level, std::int64_t parent,
                                                               const std::wstring& code,
                                                               const std::optional<std::wstring>& fio)
{
    // Table and column names come from the level's description and are joined into the text; the
    // values from the file are always bound as parameters.
    const std::string find = "select id from " + level.unitTable + " where " + level.parentColumn + " = ? and code = ?";
    const std::vector<VIBField> keys{MakeInt64Param(parent), MakeTextParam(code)};
    const auto id = OnlyId(database, transaction, find.c_str(), keys);
    // The first row of a unit decides its head's name. A later row changes nothing but still gets
    // the id just found, so a PDB given in several rows, one for each stretch of way, reaches
    // LoadSection each time. The key is noted before the insert, so after a refused insert a later
    // row does not try again and gets no id.
    if (!loaded.emplace(level.unitTable, parent, code).second)
        return id;
    if (!id)
    {
        std::string insert =
            "insert into " + level.unitTable + " (" + level.parentColumn + ", code, fio) values (?, ?, ";
        std::vector<VIBField> params = keys;
        Append(insert, params, TextValue(fio));
        database.ExecuteCachedWithParams(transaction, insert + ")", params, VFirstExecution::Prepared);
        ++result.unitsMade;
        // The new id is read back with the same two keys, which is why the insert worked on a copy
        // of them.
        return OnlyId(database, transaction, find.c_str(), keys);
    }
    // The head's name follows the file; a unit that has the file's name stays untouched.
    std::string differs = "select id from " + level.unitTable + " where id = ? and fio is distinct from ";
    std::vector<VIBField> check{MakeInt64Param(*id)};
    Append(differs, check, TextValue(fio));
    if (!OnlyId(database, transaction, differs.c_str(), check))
        return id;
    std::string update = "update " + level.unitTable + " set fio = ";
    // The name comes before the id in the statement and so in the list; for a null name the id is
    // the only parameter.
    std::vector<VIBField> params;
    Append(update, params, TextValue(fio));
    params.push_back(MakeInt64Param(*id));
    database.ExecuteCachedWithParams(transaction, update + " where id = ?", params, VFirstExecution::Prepared);
    ++result.unitsUpdated;
    return id;
}

void VAdminSectionsLoad::LoadPchu(const VUnitRow& row)
{
    const auto distanceCode = Code(row, row.distance, L"NPCH");
    const auto code = Code(row, row.pchu, L"MEX");
    // A parent's code with a character that the connection's code page lacks names no stored unit.
    if (!distanceCode || !code || !FitsConnectionCodePage(*distanceCode))
        return void(++result.rowsPassed);
    // Already counted as failed when refused, so it must not be counted as passed as well.
    if (!HeldByCodePage(row, AdmLevels()[PchuLevel], *code))
        return;
    const auto distance =
        OnlyId(database, transaction, "select id from adm_distantion where adm_road_id = ? and code = ?",
               {MakeInt64Param(roadId), MakeTextParam(*distanceCode)});
    // Distances are only looked up, not created; a row under an unknown one is passed over.
    if (!distance)
        return void(++result.rowsPassed);
    FindOrMakeUnit(AdmLevels()[PchuLevel], *distance, *code, row.fio);
}

void VAdminSectionsLoad::LoadPd(const VUnitRow& row)
{
    const auto distanceCode = Code(row, row.distance, L"NPCH");
    const auto pchuCode = Code(row, row.pchu, L"MEX");
    const auto code = Code(row, row.pd, L"NPD");
    if (!distanceCode || !pchuCode || !code || !FitsConnectionCodePage(*distanceCode) ||
        !FitsConnectionCodePage(*pchuCode))
        return void(++result.rowsPassed);
    if (!HeldByCodePage(row, AdmLevels()[PdLevel], *code))
        return;
    // A PCHU code is looked up together with its distance's code, because the same code may occur
    // under several distances. The query also finds units that the PCHU rows have just inserted.
    const auto pchu = OnlyId(database, transaction,
                             "select c.id from adm_pchu c join adm_distantion d on d.id = c.adm_distantion_id"
                             " where d.adm_road_id = ? and d.code = ? and c.code = ?",
                             {MakeInt64Param(roadId), MakeTextParam(*distanceCode), MakeTextParam(*pchuCode)});
    if (!pchu)
        return void(++result.rowsPassed);
    FindOrMakeUnit(AdmLevels()[PdLevel], *pchu, *code, row.fio);
}

void VAdminSectionsLoad::LoadPdb(const VUnitRow& row)
{
    const auto distanceCode = Code(row, row.distance, L"NPCH");
    const auto pchuCode = Code(row, row.pchu, L"MEX");
    const auto pdCode = Code(row, row.pd, L"NPD");
    const auto code = Code(row, row.pdb, L"NPDB");
    if (!distanceCode || !pchuCode || !pdCode || !code || !FitsConnectionCodePage(*distanceCode) ||
        !FitsConnectionCodePage(*pchuCode) || !FitsConnectionCodePage(*pdCode))
        return void(++result.rowsPassed);
    if (!HeldByCodePage(row, AdmLevels()[PdbLevel], *code))
        return;
    // The whole chain of codes from the road down identifies the PD, so the PCHU and PD rows must
    // have been loaded before.
    const auto pd = OnlyId(
        database, transaction,
        "select p.id from adm_pd p join adm_pchu c on c.id = p.adm_pchu_id join adm_distantion d"
        " on d.id = c.adm_distantion_id where d.adm_road_id = ? and d.code = ? and c.code = ?"
        " and p.code = ?",
        {MakeInt64Param(roadId), MakeTextParam(*distanceCode), MakeTextParam(*pchuCode), MakeTextParam(*pdCode)});
    if (!pd)
        return void(++result.rowsPassed);
    const auto pdb = FindOrMakeUnit(AdmLevels()[PdbLevel], *pd, *code, row.fio);
    // Without an id there is nothing to hang the section on, as when the insert for an earlier row
    // of this PDB was refused.
    if (!pdb)
        return void(++result.rowsPassed);
    LoadSection(row, *pdb);
}

// Missing values are allowed and stay none: a kilometre of 12 without metres gives {12, none}.
// Only a value that is present but unusable rejects the whole end, with one error line naming both
// attributes.
std::optional<VSectionEnd> VAdminSectionsLoad::End(const VUnitRow& row, const std::optional<std::wstring>& km,
                                                   const std::optional<std::wstring>& m, const wchar_t* names)
{
    VSectionEnd end;
    bool valid = true;
    if (km)
        valid = (end.km = ParseWholeInt32(*km)).has_value();
    if (m && valid)
    {
        try
        {
            end.m = StringToDouble(*m);
            // An infinity or NaN would parse as a number but could not serve as a position.
            valid = std::isfinite(*end.m);
        }
        catch (const boost::bad_lexical_cast&)
        {
            valid = false;
        }
    }
    if (valid)
        return end;
    VLogStream(LogLevelError) << L"Файл " << UnitsFile << L", строка " << row.number << L": " << names << L" не числа: "
                              << km.value_or(L"NULL") << L", " << m.value_or(L"NULL");
    return std::nullopt;
}

// By now the unit itself is stored, so a row passed over here loses only its section; the same row
// may be counted under both units made and rows passed.
void VAdminSectionsLoad::LoadSection(const VUnitRow& row, std::int64_t pdb)
{
    // If the ways file was missing the map is empty, and the PDB rows end here with their units
    // loaded but no sections.
    const auto gorsWay = ways.find(row.wayId.value_or(std::wstring()));
    if (gorsWay == ways.end())
        return void(++result.rowsPassed);
    const VGorsWay& way = gorsWay->second;
    const auto wayId = OnlyId(database, transaction,
                              "select w.id from adm_way w join adm_direction d on d.id = w.adm_direction_id"
                              " where d.code = ? and w.code = ?",
                              {MakeTextParam(way.direction), MakeTextParam(way.way)});
    if (!wayId)
        return void(++result.rowsPassed);
    // Both ends are parsed before either is tested, so that faults in both reach the log.
    const auto start = End(row, row.startKm, row.startM, L"KMN, MN");
    const auto end = End(row, row.endKm, row.endM, L"KMK, MK");
    if (!start || !end)
        return void(++result.rowsPassed);
    const VWayTable table{{way.direction + L" - " + way.way, static_cast<std::int32_t>(*wayId)}};
    const VPeriodLookup period =
        FindCurrentPeriod(database, transaction, table, PeriodTableOf("TPL_PDB_SECTION"), way.direction, way.way);
    // Only a conflict gets a line of its own; any other answer than Found just adds to the rows
    // passed.
    if (period.answer == VPeriodAnswer::Conflict)
        VLogStream(LogLevelError) << L"У пути " << way.direction << L" - " << way.way
                                  << L" несколько текущих периодов границ ПДБ; границы не загружены";
    if (period.answer != VPeriodAnswer::Found)
        return void(++result.rowsPassed);
    WriteSection(period.id, pdb, *start, *end);
}

// Keeps one section for a PDB in a period and stretches it over all rows given for it: rows of 10
// to 11 km and 14 to 15 km end up as 10 to 15 km, the gap included. It never narrows a stored
// section.
void VAdminSectionsLoad::WriteSection(std::int64_t period, std::int64_t pdb, const VSectionEnd& start,
                                      const VSectionEnd& end)
{
    const auto kmValue = [](const std::optional<std::int64_t>& km)
    { return km ? std::optional<VIBField>(MakeInt64Param(*km)) : std::nullopt; };
    const auto mValue = [](const std::optional<double>& m)
    { return m ? std::optional<VIBField>(MakeDoubleParam(*m)) : std::nullopt; };
    VIBDataHandlerParameter rows;
    database.QueryCachedWithParams(transaction,
                                   "select id, start_km, start_m, end_km, end_m from tpl_pdb_section"
                                   " where tpl_pdb_section_period_id = ? and adm_pdb_id = ?",
                                   {MakeInt64Param(period), MakeInt64Param(pdb)}, rows);
    if (rows.GetRowCount() == 0)
    {
        // Text and parameters grow together. For a start of 12 km without metres and an end of 15
        // km 400 m the list becomes (?, ?, ?, null, ?, ?) with five parameters.
        std::string insert = "insert into tpl_pdb_section (tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m,"
                             " end_km, end_m) values (?, ?, ";
        std::vector<VIBField> params{MakeInt64Param(period), MakeInt64Param(pdb)};
        Append(insert, params, kmValue(start.km));
        insert += ", ";
        Append(insert, params, mValue(start.m));
        insert += ", ";
        Append(insert, params, kmValue(end.km));
        insert += ", ";
        Append(insert, params, mValue(end.m));
        database.ExecuteCachedWithParams(transaction, insert + ")", params, VFirstExecution::Prepared);
        ++result.sectionsMade;
        return;
    }
    // With several sections it is not clear which one to widen, so none is touched.
    if (rows.GetRowCount() > 1)
    {
        VLogStream(LogLevelError) << L"У ПДБ (id = " << pdb << L") несколько границ в периоде (id = " << period
                                  << L"); границы не изменены";
        return void(++result.rowsPassed);
    }
    const auto read = [&rows](std::size_t column)
    {
        const VIBField& field = rows.GetField(0, column);
        return field.IsNull() ? std::nullopt : std::optional<VIBField>(field);
    };
    const auto km = [&read](std::size_t column)
    {
        const auto field = read(column);
        return field ? std::optional<std::int64_t>(field->GetInt()) : std::nullopt;
    };
    const auto m = [&read](std::size_t column)
    {
        const auto field = read(column);
        return field ? std::optional<double>(field->GetDouble()) : std::nullopt;
    };
    // The column numbers follow the select above: 0 is the id, 1 and 2 the start, 3 and 4 the end.
    VSectionEnd hullStart{km(1), m(2)};
    VSectionEnd hullEnd{km(3), m(4)};
    bool widened = false;
    // Kilometre and metre are taken over as a pair. Stored 10 km 0 m to 12 km 500 m and a row of
    // 12 km 300 m to 14 km 100 m give 10 km 0 m to 14 km 100 m. A stored end without its kilometre
    // does not compare and stays as it is.
    if (Greater(end, hullEnd))
    {
        hullEnd = end;
        widened = true;
    }
    if (Less(start, hullStart))
    {
        hullStart = start;
        widened = true;
    }
    // A row that lies within the stored section writes nothing and adds to no count, so loading
    // the same limits again leaves the section alone.
    if (!widened)
        return;
    // All four values are written even if one end moved; the other end gets back what was read.
    std::string update = "update tpl_pdb_section set start_km = ";
    std::vector<VIBField> params;
    Append(update, params, kmValue(hullStart.km));
    update += ", start_m = ";
    Append(update, params, mValue(hullStart.m));
    update += ", end_km = ";
    Append(update, params, kmValue(hullEnd.km));
    update += ", end_m = ";
    Append(update, params, mValue(hullEnd.m));
    update += " where id = ?";
    params.push_back(MakeInt64Param(rows.GetField(0, 0).GetInt()));
    database.ExecuteCachedWithParams(transaction, update, params, VFirstExecution::Prepared);
    ++result.sectionsWidened;
}

VGorsAdminSectionsResult VAdminSectionsLoad::Run(const std::wstring& roadText)
{
    ProgressSetRange(progress, 0, 0);
    // The text must equal the road's code and name joined by " - " exactly; no match, or more than
    // one, ends the load before any file is opened.
    const auto road = OnlyId(database, transaction, "select id from adm_road where code || ' - ' || name = ?",
                             {MakeTextParam(roadText)});
    if (!road)
        throw VSIMPLE_EXCEPTION(L"Дорога не найдена в базе данных", roadText);
    roadId = *road;
    if (const auto path = ExportFile(WaysFile))
    {
        ProgressStep(progress, 0);
        ReadWays(*path);
    }
    const auto path = ExportFile(UnitsFile);
    // No units file means no work: the result goes back unchanged and without the closing line of
    // counts.
    if (!path)
        return result;
    ProgressStep(progress, 0);
    ReadUnits(*path);
    // The order of the three loops matters: a PD row finds its PCHU, and a PDB row its PD, only
    // once those are in the tables.
    for (const VUnitRow& row : pchuRows)
        Guarded(row, [&] { LoadPchu(row); });
    for (const VUnitRow& row : pdRows)
        Guarded(row, [&] { LoadPd(row); });
    for (const VUnitRow& row : pdbRows)
        Guarded(row, [&] { LoadPdb(row); });
    VLogStream(LogLevelInfo) << L"Административная структура ГОР-С: добавлено единиц " << result.unitsMade
                             << L", обновлено " << result.unitsUpdated << L"; границ ПДБ добавлено "
                             << result.sectionsMade << L", расширено " << result.sectionsWidened
                             << L"; пропущено строк " << result.rowsPassed << L", ошибок " << result.rowsFailed;
    return result;
}
} // namespace

// Each call works on a fresh object, so nothing carries over between loads. It neither commits nor
// rolls back; on an exception, a stop included, the rows written so far are still in the caller's
// transaction.
VGorsAdminSectionsResult LoadGorsAdminSections(const boost::shared_ptr<VIBDatabase>& database,
                                               VIBTransaction& transaction, const std::wstring& folder,
                                               const std::wstring& roadText, VProgressInterface* progress)
{
    return VAdminSectionsLoad(database, transaction, folder, progress).Run(roadText);
}
