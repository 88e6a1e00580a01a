/*
 * Loads the non-standard kilometres of one road from KM.xml and from the database into two maps of
 * the same shape, direction to way to records, and merges them into the comparator's differences.
 * The file is read first because its SITEID names the road that the query needs. Both sides are
 * then cut to the comparison's scope, counted for the progress and sorted before the merge. Bad
 * file rows are logged and skipped one by one, while a failure of the file, the connection or the
 * road lookup ends the comparison.
 */
#include "brenk/ekasui/compare/CompareNstKm.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/VException.h"
#include "brenk/passport/PassportFolder.h"
#include "brenk/passport/PassportText.h"
#include "brenk/passport/VEkasuiXmlReader.h"
#include "dblib/dbfunc/DbHelperQueries.h"
#include "dblib/dbfunc/EmbeddedDatabase.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// The kilometres of the current periods of the road's ways. A way belongs to the road by its EKASUI identifier or
// its distance sections there; a way linked to no road is no road's.
const char* const DatabaseKilometres =
    "select d.code, w.code, k.km, k.start_m, k.end_m, k.len from tpl_nst_km k "
    "join tpl_nst_km_period p on p.id = k.tpl_nst_km_period_id "
    "join adm_way w on w.id = p.adm_way_id "
    "left join adm_direction d on d.id = w.adm_direction_id "
    "where coalesce(p.start_date, date '1970-01-01') <= current_date "
    "and coalesce(p.end_date, date '9999-12-31') >= current_date "
    "and (exists (select 1 from adm_ekasui_code c where c.adm_way_id = w.id and c.adm_road_id = ?) "
    "or exists (select 1 from tpl_dist_section_period sp join tpl_dist_section s on s.tpl_dist_section_period_id = "
    "sp.id join adm_distantion a on a.id = s.adm_distantion_id where sp.adm_way_id = w.id and a.adm_road_id = ?))";

// A missing attribute becomes the text NULL, which the messages can quote directly. An attribute
// that literally holds NULL is therefore treated the same way.
std::wstring Attribute(const VEkasuiXmlReader& reader, const wchar_t* name)
{
    return reader.GetAttribute(name).value_or(L"NULL");
}

// Parsed as 32 bits first so that the range can be tested: 40000 gives none, where a bare cast
// would turn it into -25536.
std::optional<std::int16_t> Whole16(const std::wstring& text)
{
    const auto value = ParseWholeInt32(text);
    if (!value || *value < std::numeric_limits<std::int16_t>::min() || *value > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(*value);
}

void RejectRow(const VEkasuiXmlReader& reader, const std::wstring& message)
{
    VLogStream(LogLevelError) << message;
    VLogStream(LogLevelDebug) << L"RS: " << Attribute(reader, L"ROWSTAMP");
}

// One row of KM.xml into its way's list; a row with a bad value is logged and skipped.
void ReadFileRow(const VEkasuiXmlReader& reader, VNstKmSide& side)
{
    const std::wstring up = Attribute(reader, L"UP_NOM");
    const std::wstring put = Attribute(reader, L"PUT_NOM");
    // The codes are checked first, since they are the key of the row's list and the later messages
    // quote them.
    if (up == L"NULL" || put == L"NULL")
        return RejectRow(reader, L"Ошибка в направлении-пути: " + up + L"-" + put + L".");
    const auto bad = [&](const wchar_t* message, const std::wstring& text)
    { RejectRow(reader, message + text + L". (" + up + L"-" + put + L")"); };
    VNstKmRecord record;
    const std::wstring km = Attribute(reader, L"KM");
    const auto kmValue = ParseWholeInt32(km);
    // No separate test for a missing KM is needed: its text NULL is not a whole number and is
    // rejected here. The metres below work the same way.
    if (!kmValue)
        return bad(L"Ошибочный номер километра: ", km);
    record.km = *kmValue;
    const std::wstring start = Attribute(reader, L"BEGIN_M");
    const auto startValue = Whole16(start);
    if (!startValue)
        return bad(L"Ошибочный начальный метр: ", start);
    record.startM = *startValue;
    const std::wstring end = Attribute(reader, L"END_M");
    const auto endValue = Whole16(end);
    if (!endValue)
        return bad(L"Ошибочный конечный метр: ", end);
    record.endM = *endValue;
    // Read without Attribute, because here a missing or empty value is valid and means an unknown
    // length; only a text that is not a 16-bit whole number rejects the row.
    const std::optional<std::wstring> length = reader.GetAttribute(L"LENGTH");
    if (!length || length->empty())
        record.lengthIsNull = true;
    else if (const auto lengthValue = Whole16(*length))
        record.length = *lengthValue;
    else
        return bad(L"Ошибочная длина: ", *length);
    // Reached only when the whole row has parsed. The indexing creates the direction and the way
    // on first use, so a rejected row leaves no empty entry behind.
    side[up][put].push_back(record);
}

// A database metre as a 16-bit number: NULL gives 0, 99.6 gives 100 and 40000 gives 32767. The
// clamp has to come before the cast, because converting a double outside the range of the integer
// type is undefined.
std::int16_t Metre(const VIBField& field)
{
    if (field.IsNull())
        return 0;
    const double value = std::round(field.GetDouble());
    return static_cast<std::int16_t>(std::clamp<double>(value, std::numeric_limits<std::int16_t>::min(),
                                                         std::numeric_limits<std::int16_t>::max()));
}

void ReadDatabaseSide(VIBDatabase& database, VIBTransaction& transaction, std::int64_t roadId, VNstKmSide& side)
{
    VIBDataHandlerParameter rows;
    const VIBField road = MakeInt64Param(roadId);
    // The road is passed twice, once for each placeholder: the way's identifier and its distance
    // sections. The field numbers below follow the order of the select list, so the two must
    // change together.
    database.QueryWithParams(transaction, DatabaseKilometres, {road, road}, rows);
    for (std::size_t row = 0; row < rows.GetRowCount(); ++row)
    {
        VNstKmRecord record;
        const VIBField& km = rows.GetField(row, 2);
        record.km = km.IsNull() ? 0 : static_cast<std::int32_t>(km.GetInt());
        record.startM = Metre(rows.GetField(row, 3));
        record.endM = Metre(rows.GetField(row, 4));
        const VIBField& length = rows.GetField(row, 5);
        // The flag keeps a NULL length apart from a stored length of 0, as both leave 0 in the
        // record.
        record.lengthIsNull = length.IsNull();
        record.length = record.lengthIsNull ? 0 : Metre(length);
        side[ReadText(rows, row, 0)][ReadText(rows, row, 1)].push_back(record);
    }
}

// Only the directions and ways of the comparison's scope stay.
void KeepScope(const VComparisonScope& scope, VNstKmSide& side)
{
    // The loops have no step of their own: erase returns the next element, and advancing again
    // would skip one.
    for (auto direction = side.begin(); direction != side.end();)
    {
        auto& ways = direction->second;
        for (auto way = ways.begin(); way != ways.end();)
            way = scope.Takes(direction->first, way->first) ? std::next(way) : ways.erase(way);
        // A direction whose last way was removed goes too, so none is left with an empty map.
        direction = ways.empty() ? side.erase(direction) : std::next(direction);
    }
}

std::size_t Count(const VNstKmSide& side)
{
    std::size_t count = 0;
    for (const auto& [direction, ways] : side)
        for (const auto& [way, kilometres] : ways)
            count += kilometres.size();
    return count;
}

// The EKASUI side from KM.xml and the road of its SITEID; none when the file is missing, does not load or breaks off
// (the comparator's failure).
std::optional<std::wstring> ReadFileSide(VEKASUI_Comparator& comparator, const std::wstring& folder, VNstKmSide& side)
{
    const auto file = FindPackageFile(platform::ToPath(folder), L"KM.xml");
    if (!file)
    {
        comparator.AddFailure(L"Файл KM.xml не существует.");
        return std::nullopt;
    }
    VEkasuiXmlReader reader(platform::ToWide(*file), L"KM_result", L"km", VEkasuiFields::Attributes);
    if (!reader.IsValid())
    {
        comparator.AddFailure(L"Файл KM.xml не загружен.");
        return std::nullopt;
    }
    // The road is taken from the first row alone, before Next moves the reader on; the SITEID of
    // later rows is not looked at.
    const std::wstring road = Attribute(reader, L"SITEID");
    // The body runs before the first Next, since a valid reader already stands on its first row.
    for (bool row = true; row; row = reader.Next())
        ReadFileRow(reader, side);
    // Next ends the loop both at the end of the file and on a read error, and only the error text
    // tells them apart. Without this test a file that breaks off halfway would be compared as if
    // its remaining kilometres did not exist.
    if (!reader.GetError().empty())
    {
        comparator.AddFailure(L"Файл KM.xml не загружен. " + reader.GetError());
        return std::nullopt;
    }
    return road;
}
} // namespace

// Runs the stages in order and looks at the stop token between them: after the file is read and
// before the merge. A stop returns without adding differences.
void CompareNstKm(VEKASUI_Comparator& comparator, VEKASUI_Comparator::VWorkerSlot& slot, std::stop_token stop)
{
    slot.SetStage(1, L"Подготовка к сравнению нестандартных километров");
    const VComparisonConnection connection = comparator.Connection();
    VNstKmSide file;
    const auto roadCode = ReadFileSide(comparator, connection.folder, file);
    if (!roadCode || stop.stop_requested())
        return;

    const auto database = boost::make_shared<VIBDatabase>();
    try
    {
        ConnectServerOrEmbedded(*database, connection.server, connection.path, connection.user, connection.password,
                                VConnectLogging::Quiet);
    }
    catch (const VException& error)
    {
        comparator.AddFailure(L"Не удалось подключиться к БД ВЕЛТА: " + error.GetDetails());
        return;
    }
    // Declared outside the block below, so the records outlive the transaction and the connection
    // they were read on.
    VNstKmSide stored;
    {
        VIBTransaction transaction;
        database->StartReadOnlyTransaction(transaction);
        // Only read: the scope's end rolls the transaction back.
        VIBTransactionGuard exit(*database, transaction);
        const auto roadId = ParseWholeInt64(QueryFirstValue(
            database, transaction, "select first 1 id from adm_road where code = ?", {MakeTextParam(*roadCode)}));
        if (!roadId)
        {
            comparator.AddFailure((boost::wformat(L"В БД ВЕЛТА отсутствует дорога с номером %s") % *roadCode).str());
            database->Disconnect();
            return;
        }
        ReadDatabaseSide(*database, transaction, *roadId, stored);
    }
    try
    {
        database->Disconnect();
    }
    catch (const VException& error)
    {
        // What was read stands; the connection is the server's to end.
        VLogStream(LogLevelError) << error.GetDetails();
    }
    // Both sides are cut by the same scope; trimming only one would make every kilometre outside
    // it look like a disagreement. It happens before the count, so the total covers only what is
    // compared.
    KeepScope(comparator.Scope(), file);
    KeepScope(comparator.Scope(), stored);
    // Records of both sides are counted, matched or not: 3 in the file and 4 stored give 7.
    slot.total = static_cast<std::int32_t>(Count(file) + Count(stored));
    // The last look at the stop token; from here the merge runs to its end.
    if (stop.stop_requested())
        return;
    slot.SetStage(2, L"Сравнение нестандартных километров");
    SortByKilometre(file);
    SortByKilometre(stored);
    // The stored side goes first and the file second. The two have the same type, so the compiler
    // would not notice a swap.
    comparator.AddDifferences([&](VNstKmDifferences& differences) { MergeNstKmSides(stored, file, differences); });
    // The position is not advanced during the merge; it jumps to the total once the differences
    // are in.
    slot.position = slot.total.load();
    slot.SetStage(3, L"Сравнение нестандартных километров завершено");
}
