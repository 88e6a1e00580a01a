/*
 * Registers station rides with their operator marks, and takes them out again. The run over many
 * files hands each one to the single-ride writer, which checks that the file name is new and the
 * park known, inserts the ride's row, then the marks that carry its id, and commits once at the
 * end. Errors travel as returned text, which the run collects before going on to the next file.
 * Deletion sets the park's heights back first, in a separate transaction.
 */
#include "calclib/dbwriter/StationRides.h"

#include "baselib/folders/VFileName.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgramEndOfRun.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dbwriter/InsertReturning.h"
#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBTransactionGuard.h"

#include <optional>

namespace
{
// The bound text values of a statement.
std::vector<VIBField> Texts(const std::vector<std::wstring>& texts)
{
    // The names t0, t1 and so on only keep the values apart. The statements use "?", so the order
    // of the texts must be the order of the question marks.
    VDbRowWriter row;
    row.Assign("texts");
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        std::string column = "t";
        column += std::to_string(i);
        row.AddWideString(column, texts[i]);
    }
    return row.GetValues();
}

std::wstring StatementError(VIBDatabase& database, const std::string& sql)
{
    // The text is the database's current error, so this has to be called before another statement
    // runs.
    return StringToWString(sql + "\n\n" + database.GetErrorText());
}

// The pieces of the text between the commas; an empty text gives one empty piece.
std::vector<std::wstring> SplitAtCommas(const std::wstring& text)
{
    // There is always one piece more than there are commas: "a,b" gives 2 pieces, "a,,b" gives 3
    // with an empty one in the middle, and "a," gives "a" and an empty piece.
    std::vector<std::wstring> pieces;
    std::size_t from = 0;
    for (;;)
    {
        const std::size_t comma = text.find(L',', from);
        pieces.push_back(text.substr(from, comma == std::wstring::npos ? std::wstring::npos : comma - from));
        if (comma == std::wstring::npos)
            return pieces;
        from = comma + 1;
    }
}

// The park of the ride's header, as a sub-select with the park name and the station code bound.
const char* ParkSelect = "select id from stw_park where name = ? and adm_station_id = "
                         "(select id from adm_station where code = ?)";
} // namespace

std::wstring WriteStationRidesToDatabase(boost::shared_ptr<VIBDatabase> database, const std::vector<VFileName>& files,
                                         const VProgressFactory& createProgress)
{
    std::unique_ptr<VProgressInterface> window;
    // Without a factory the window stays null, and progress is then null for the whole run.
    if (createProgress)
        window = createProgress(2, L"Занесение измерительных данных в БД", VProgressCancel::Enabled);
    VProgressInterface* progress = window.get();
    ProgressSetRange(progress, 1, static_cast<unsigned>(files.size()));
    if (!database->IsConnected())
        return StringToWString(database->GetErrorText());
    std::wstring errors;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        // Its window's cancel may be the user's.
        if (progress != nullptr &&
            RunIsCancelled(*progress, L"Занесение измерительных данных в БД прервано", i, files.size()))
            break;
        const VFileName& file = files[i];
        ProgressSetMessage(progress, 1,
                           L"Файл " + std::to_wstring(i + 1) + L" из " + std::to_wstring(files.size()) + L" [" +
                               file.GetName() + L"]");
        std::wstring result;
        // Errors found while writing come back as text; the catch is for what is still thrown, so
        // that one file cannot end the run.
        try
        {
            result = WriteStationRideToDatabase(database, file, progress);
        }
        catch (...)
        {
            // A refused commit, say: the file's own error, never empty, and the run goes on with the next file.
            RethrowUnlessError();
            result = CurrentErrorText(VErrorText::Text);
            // An empty text would pass for success in the test below, and the failed file would be
            // missing from the result.
            if (result.empty())
                result = UnknownExceptionText;
        }
        if (!result.empty())
            errors += file.GetFullName() + L"\n" + result + L"\n\n";
        // The bar moves after a failed file too: it counts files dealt with, not files written.
        ProgressSetPosition(progress, 1, static_cast<unsigned>(i + 1));
    }
    return errors;
}

std::wstring WriteStationRideToDatabase(boost::shared_ptr<VIBDatabase> database, const VFileName& file,
                                        VProgressInterface* progress)
{
    const std::wstring name = file.GetName();
    ProgressSetMessage(progress, 0, L"Проверка уникальности поездки");
    VIBTransaction transaction;
    // The checks and both kinds of insert share this transaction. Each return before the commit at
    // the end leaves the guard to undo what was inserted.
    database->StartTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);

    // Turns an exception from a query into error text, so the lookups below can simply return it.
    // The result is empty when the query ran, even if it found no rows.
    const auto query = [&](const std::string& sql, const std::vector<std::wstring>& texts,
                           VIBDataHandlerParameter& result) -> std::wstring
    {
        try
        {
            database->QueryWithParams(transaction, sql.c_str(), Texts(texts), result);
            return L"";
        }
        catch (...)
        {
            return StatementError(*database, sql);
        }
    };
    {
        // The name without its folder is the key: a file of the same name from another folder
        // counts as the same ride.
        VIBDataHandlerParameter rows;
        const std::wstring error = query("select id from stw_trail where filename = ?", {name}, rows);
        if (!error.empty())
            return error;
        if (rows.GetRowCount() != 0)
            return L"Запись о поездке уже существует";
    }

    auto ride = std::make_shared<VDataSet>();
    try
    {
        // The exception is dropped because IsOpen and the ride's last error tell the outcome right
        // after.
        ride->Open(file.GetFullName(), VFileOpenMode::Read);
    }
    catch (...)
    {
    }
    if (!ride->IsOpen())
        return ride->GetLastError().empty() ? L"Не удалось открыть файл" : ride->GetLastError();
    const std::wstring park = ride->GetStretchName();
    const std::wstring station = ride->GetStationCodeText();
    {
        VIBDataHandlerParameter rows;
        // The insert below looks the park up again inside its sub-select; asking here first allows
        // a message that names the station and the park. The texts follow ParkSelect: park name,
        // then station code.
        const std::wstring error = query(ParkSelect, {park, station}, rows);
        if (!error.empty())
            return error;
        if (rows.GetRowCount() == 0)
            return L"Информация о станции '" + station + L" - " + ride->GetDirectionName() + L"' " + L"или о парке '" +
                   park + L"' отсутствует в базе";
    }

    ProgressSetMessage(progress, 0, L"Занесение информации о поездке");
    // At least one coordinate is required, because the row stores the first and the last one and
    // GetCount() - 1 would wrap round on an empty list.
    if (!ride->Load(PRM_ABS_COORD) || ride->GetAbsCoord().GetCount() == 0)
    {
        const std::wstring text =
            ride->GetLastError().empty() ? L"Не загружена абсолютная координата" : ride->GetLastError();
        WriteLog(LogLevelError, text);
        return text;
    }
    const VAbsCoordData& coord = ride->GetAbsCoord();
    // The frame gets trail id 0 because the ride has no row yet; the mark rows name their trail id
    // themselves.
    VTableWriterFrame frame(database, transaction, 0, progress);
    std::int64_t trailId = 0;
    try
    {
        VDbRowWriter row;
        row.Assign("stw_trail");
        row.AddWideString("nvps", ride->GetCarNumber());
        row.AddWideString("filename", name);
        row.AddDate("date_trail", ride->GetRideDate());
        row.AddDouble("start_abs", coord.GetItem(0), 6);
        row.AddDouble("end_abs", coord.GetItem(coord.GetCount() - 1), 6);
        row.AddProgramVersionAndDate("prog_version");
        // The way's code is bound first, then the two values of the nested ParkSelect. Matching
        // all three matters, since the code is looked up only within that park of that station.
        row.AddBoundExpression(
            "stw_way_id", std::string("select id from stw_way where code = ? and stw_park_id = (") + ParkSelect + ")",
            {ride->GetWayName(), park, station});
        // The new id is needed at once: each mark row refers to it through stw_trail_id.
        const std::optional<std::int64_t> id = InsertRowReturningId(frame, row);
        trailId = id.value_or(0);
    }
    catch (const VTableWriterFailure& failure)
    {
        return failure.text;
    }

    ProgressSetMessage(progress, 0, L"Загрузка меток оператора");
    ride->Load(PRM_APRINFO);
    ride->Load(PRM_OP_MARKS);
    const auto& marks = ride->GetOpMarkList();
    ProgressSetRange(progress, 0, static_cast<unsigned>(marks.GetCount()));
    try
    {
        for (std::size_t i = 0; i < marks.GetCount(); ++i)
        {
            const VOpMark& mark = marks.GetItem(i);
            // The index counts frames from 0, so with 500 frames 499 is the last valid one. A mark
            // beyond that is logged and left out without failing the ride.
            if (mark.index >= coord.GetCount())
            {
                WriteLog(LogLevelWarn, L"Метка оператора " + std::to_wstring(i) + L" пропущена: индекс (" +
                                           std::to_wstring(mark.index) + L") за пределами границ файла");
                continue;
            }
            // One row for each kind the mark names, every one with the mark's type.
            const std::size_t rows = SplitAtCommas(mark.GetKindText()).size();
            for (std::size_t r = 0; r < rows; ++r)
            {
                // Only the number of pieces is used, not their text: a mark with the kinds "a,b"
                // gives two equal rows, and a mark with an empty kind text still gives one.
                VDbRowWriter row;
                row.Assign("stw_opmark");
                row.AddDouble("abscoord", coord.GetItem(mark.index), 6);
                row.AddInt("enu_opmark_type_id", mark.GetTypeId());
                row.AddInt("stw_trail_id", trailId);
                frame.Insert(row);
            }
        }
    }
    catch (const VTableWriterFailure& failure)
    {
        // The ride's row is part of this transaction: the rollback removes it with the marks written so far.
        return failure.text;
    }
    // Reached only when the ride's row and the rows of its marks went in without a failure; this
    // makes them permanent together.
    guard.Commit();
    return L"";
}

std::wstring ResetStationParkHeights(boost::shared_ptr<VIBDatabase> database, const std::wstring& fileName)
{
    // The park is found through the ride's way. "rows 1" holds the inner select to one row, as a
    // sub-select used as a value must not return several.
    const std::string sql = "select cleared from set_null_height((select w.stw_park_id from stw_way w "
                            "join stw_trail t on t.stw_way_id = w.id where t.filename = ? rows 1))";
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);
    try
    {
        VIBDataHandlerParameter result;
        database->QueryWithParams(transaction, sql.c_str(), Texts({fileName}), result);
        // Although the statement is a select, the procedure behind it changes heights, so the
        // transaction has to be committed. The returned column itself is not used.
        guard.Commit();
        return L"";
    }
    catch (const VException& error)
    {
        return StringToWString(sql + "\n\n") + error.GetDetails();
    }
    catch (const std::exception& error)
    {
        return StringToWString(sql + "\n\n" + error.what());
    }
    catch (...)
    {
        return L"Неизвестное исключение";
    }
}

std::wstring DeleteStationRide(boost::shared_ptr<VIBDatabase> database, const std::wstring& fileName)
{
    // The reset has to come first, because it finds the park through the stw_trail row that is
    // deleted below. It commits by itself, so a failing delete does not bring the heights back.
    std::wstring kept = ResetStationParkHeights(database, fileName);
    if (!kept.empty())
        kept += L"\n";
    // The delete runs even when the reset failed. A file name without a row matches nothing, which
    // is not an error.
    const std::string sql = "delete from stw_trail where filename = ?";
    VIBTransaction transaction;
    database->StartTransaction(transaction);
    VIBTransactionGuard guard(*database, transaction);
    try
    {
        database->ExecuteImmediateWithParams(transaction, sql.c_str(), Texts({fileName}));
        guard.Commit();
    }
    catch (...)
    {
        return StatementError(*database, sql);
    }
    // After a successful delete this is the error of the reset with a line break, or empty when
    // both steps worked.
    return kept;
}
