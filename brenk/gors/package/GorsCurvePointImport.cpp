/*
 * Turns each accepted row into one queued insert, walking the package once with a single prepared
 * statement. A row passes the direction filter, the way lookup and the checks of its type and
 * place before any parameter changes, so a row that drops out leaves nothing half set. The type
 * then decides which measurement columns are filled and which are NULL. A replacement of the
 * stored point is registered just before the row is queued, and the run is finished after the last
 * row.
 */
#include "brenk/gors/package/GorsCurvePointImport.h"

#include "baselib/strlib/Strings.h"
#include "brenk/gors/package/GorsRowValues.h"
#include "brenk/passport/PassportColumn.h"
#include "brenk/passport/PassportText.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBField.h"
#include "dblib/dblib/VIBStatement.h"

#include <boost/format.hpp>

namespace
{

// The values of the TYPE attribute, written unchanged to ptype. They also choose the columns that
// a point fills, so a further type needs its own branch in ImportCurvePoints as well as a
// constant.
constexpr std::int32_t PlanPoint = 0;
constexpr std::int32_t LevelPoint = 1;

// A whole number of the row, or NULL.
void SetOptionalWhole(VGorsImportRun& run, VIBStatement& insert, const std::string& column,
                      const std::wstring& attribute)
{
    // Text that does not parse is treated like a missing attribute: the column becomes NULL and
    // the row is still imported, without a Reject.
    const auto text = run.Attribute(attribute);
    const auto number = text ? ParseWholeInt32(*text) : std::nullopt;
    // The 0 beside the Null flag only fills the argument. A 0 written in the package parses as a
    // number and is stored as 0, not as NULL.
    insert.SetParamInt32(column, number.value_or(0), number ? VIBNullFlag::Value : VIBNullFlag::Null);
}

// A decimal number written with a point or a comma, or NULL.
void SetOptionalReal(VGorsImportRun& run, VIBStatement& insert, const std::string& column,
                     const std::wstring& attribute)
{
    const auto text = run.Attribute(attribute);
    if (const auto number = text ? ParseDecimalText(*text) : std::nullopt)
    {
        // The parsed number is narrowed to single precision, because the column is declared with
        // AddFloat.
        insert.SetParamFloat(column, static_cast<float>(*number));
        return;
    }
    insert.SetParamFloat(column, 0, VIBNullFlag::Null);
}

void ImportCurvePoints(VGorsImportRun& run)
{
    VIBStatement insert(run.Context().database, run.Transaction(), "APR_CRV_POINTS");
    insert.AddInt64("adm_way_id", IB_PARAM_REQUIRED);
    insert.AddInt32("km", IB_PARAM_REQUIRED);
    insert.AddInt32("m", IB_PARAM_REQUIRED);
    insert.AddInt32("izn", IB_PARAM_NULLABLE);
    insert.AddInt32("riht", IB_PARAM_NULLABLE);
    insert.AddInt32("shab", IB_PARAM_NULLABLE);
    insert.AddInt32("ptype", IB_PARAM_REQUIRED);
    insert.AddFloat("urov", IB_PARAM_NULLABLE);
    insert.AddInt64("rowstamp", IB_PARAM_NULLABLE);
    insert.AddInt32("bpd_id", IB_PARAM_REQUIRED);
    insert.Init();
    // These two are set once for the whole run. The loop never sets them, so it relies on the
    // statement keeping its values from row to row.
    insert.SetParamInt64("rowstamp", 0);
    insert.SetParamInt32("bpd_id", 0);
    std::int32_t km = 0;
    std::int32_t m = 0;
    run.SetRowPosition(km, m);

    while (run.NextRow())
    {
        const std::wstring direction = run.DirectionCode();
        const std::wstring way = run.WayCode();
        // The filter comes before the way lookup, so a direction left out by the user is not
        // looked up at all.
        if (!run.KeepsDirection(direction))
            continue;
        const auto wayId = KnownWayId(run, direction, way);
        if (!wayId)
            continue;
        const auto typeText = run.Attribute(L"TYPE");
        const auto type = typeText ? ParseWholeInt32(*typeText) : std::nullopt;
        // Catches a missing TYPE and one that is not a whole number. A number that is neither 0
        // nor 1 gets past this and is refused further down with another code.
        if (!type)
        {
            run.Reject(VSrvKind::Error, srv_code::InvalidValue,
                       L"Неверное значение типа точки излома: " + typeText.value_or(L"NULL"));
            continue;
        }
        const auto pointKm = WholeAttribute(run, L"KM", L"Ошибочный километр: ", direction, way);
        if (!pointKm)
            continue;
        const auto pointM = WholeAttribute(run, L"M", L"Ошибочный метр: ", direction, way);
        if (!pointM)
            continue;
        // The type's range is judged only after the kilometre and metre, so a row with TYPE 2 and
        // an unreadable KM stops at its KM. typeText holds a value here, since type was parsed
        // from it.
        if (*type != PlanPoint && *type != LevelPoint)
        {
            run.Reject(VSrvKind::Error, srv_code::TypeUnknown, L"Неверное значение типа точки излома: " + *typeText);
            continue;
        }
        // Assigned only after the last check, so the position passed to the run is that of a row
        // about to be queued.
        km = *pointKm;
        m = *pointM;
        run.SetRowPosition(km, m);
        insert.SetParamInt64("adm_way_id", *wayId);
        insert.SetParamInt32("km", km);
        insert.SetParamInt32("m", m);
        insert.SetParamInt32("ptype", *type);
        // Each branch also sets the other type's columns to NULL. The statement is shared by all
        // rows, so without that a level point following a plan point would carry the plan point's
        // izn, riht and shab.
        if (*type == PlanPoint)
        {
            SetOptionalWhole(run, insert, "izn", L"IZN");
            SetOptionalWhole(run, insert, "riht", L"RIHT");
            SetOptionalWhole(run, insert, "shab", L"SHAB");
            insert.SetParamFloat("urov", 0, VIBNullFlag::Null);
        }
        else
        {
            for (const char* column : {"izn", "riht", "shab"})
                insert.SetParamInt32(column, 0, VIBNullFlag::Null);
            SetOptionalReal(run, insert, "urov", L"UROV");
        }
        // The point that the way has here already (from an earlier import) makes room for the package's: it goes
        // with the package's point, and stays when the database refuses that.
        const std::wstring typeCode = std::to_wstring(*type);
        // The key joins the same four values that the condition binds: way 15, type 0, km 12, m
        // 340 give "apr_crv_points#15#0#12#340". The type is part of it, so a plan point and a
        // level point at one place do not replace each other. The parameters must stay in the
        // order of the question marks.
        run.ReplaceStored("apr_crv_points#" + std::to_string(*wayId) + "#" + WStringToString(typeCode) + "#" +
                              std::to_string(km) + "#" + std::to_string(m),
                          "apr_crv_points t where t.adm_way_id = ? and t.ptype = ? and t.km = ? and t.m = ?",
                          {MakeInt64Param(*wayId), MakeTextParam(typeCode), MakeInt32Param(km), MakeInt32Param(m)},
                          (boost::wformat(L"Путь %s направления %s: точка излома км %d м %d не заменена, прежняя "
                                          L"сохранена") %
                           way % direction % km % m)
                              .str());
        run.Queue(insert, direction, way);
    }
    run.Finish(L"точек излома кривых");
}
} // namespace

// Built on the first call and kept until the program ends. The driver's step list stores the
// address of this record, so it has to be one lasting object and not a copy.
const VGorsImporter& GorsCurvePointImporter()
{
    static const VGorsImporter importer{
        L"GORS_ImportCrvPoints",         L"plan",
        L"Точки излома кривых",          L"Подготовка к загрузке точек излома кривых...",
        L"Импорт точек излома кривых: ", ImportCurvePoints};
    return importer;
}
