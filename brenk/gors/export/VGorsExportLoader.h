#pragma once

// The loading of the GORS XML exports (the kv_*.xml files of the GORS passport database, one per kind of track
// object) into the track database, way by way, in the transaction that the editor lends: the ways, directions and
// current periods that a loader needs, the rows of a way read from a file, and the keep, insert and delete by which
// the file becomes the whole truth of the way's current period of its kind. Every value of a file reaches SQL as a
// bound parameter; only ids read from the database are written into SQL texts, as integers.

#include "brenk/gors/package/GorsEntityImport.h"
#include "brenk/passport/VImportWindowStop.h"
#include "brenk/passport/VXmlRowStream.h"
#include "dblib/dblib/VIBStatementBatch.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VIBDatabase;
class VProgressInterface;
struct VIBTransaction;

// One row of an export file: its attributes.
class VGorsExportRow
{
public:
    explicit VGorsExportRow(const VXmlRow& attributes) : attributes(attributes) {}
    // The attribute; none when the row lacks it.
    std::optional<std::wstring> GetAttribute(const std::wstring& name) const;

private:
    const VXmlRow& attributes;
};

// The rows of an export file by the GORS way id of their PUTGL_ID, in file order.
using VGorsWayRows = std::map<std::wstring, std::vector<VXmlRow>>;

// What a loader works with: the export folder, the connection and the transaction lent by the editor, and the
// direction names of kv_putgl.xml by way key (direction code, " - ", way code).
class VGorsExportLoader
{
public:
    // The progress window of the run, or null: the run's reads and writes ask it at each row (AtRow).
    VGorsExportLoader(std::wstring folder, boost::shared_ptr<VIBDatabase> database,
                      std::shared_ptr<VIBTransaction> transaction, std::map<std::wstring, std::wstring> directionNames,
                      VProgressInterface* progress = nullptr);

    // The file of the export folder, and whether it exists.
    std::wstring FilePath(const std::wstring& name) const;
    bool HasFile(const std::wstring& name) const;

    // The ADM_WAY id of the way that answers to the key (its direction's code, " - " and its code), the direction
    // (named from kv_putgl.xml) and the way made where missing. None, with an error line, when two ways answer to
    // the key, when the key has no " - ", or when the direction is missing and the export gives it no name. A way
    // once had stays the key's for the run: the run's loaders ask for it again and again.
    std::optional<std::int64_t> FindOrCreateWay(const std::wstring& wayKey);
    // The id of the way's period in the period table that holds today (its first and last days included), made
    // where none does: from the day after the way's latest ended period, or from 1970-01-01, to 9999-12-31. None,
    // with an error line, when the way cannot be had or has two current periods.
    std::optional<std::int64_t> FindOrCreateCurrentPeriod(const std::wstring& wayKey, const std::string& periodTable);

    // The rows of the export file by way, read at the first call of the run; none when the file has no first row. A
    // file that is not well-formed raises the reader's error, at every call.
    const std::optional<VGorsWayRows>& RowsByWay(const std::wstring& path);

    // What the batches of the run's inserts have learnt of their texts.
    const std::shared_ptr<VIBStatementBatch::VShapes>& InsertShapes() const { return insertShapes; }

    // At each row read or written: the program asked to end (the window cancelled) stops the run there with
    // VImportStopped, and the run takes back what it did.
    void AtRow() const { stop.AtRow(); }

    VIBDatabase& Database() const { return *database; }
    const boost::shared_ptr<VIBDatabase>& SharedDatabase() const { return database; }
    VIBTransaction& Transaction() const { return *transaction; }

private:
    std::wstring folder;
    boost::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    std::map<std::wstring, std::wstring> directionNames;
    // Its look at the window changes only when it was last shown.
    mutable VImportWindowStop stop;
    // The ways had so far by key, with their codes as the database holds them.
    struct VWay
    {
        std::int64_t id = 0;
        std::wstring directionCode;
        std::wstring wayCode;
    };
    const VWay* FindOrCreateWayCodes(const std::wstring& wayKey);
    std::optional<std::int64_t> FindOrCreateWayId(const std::wstring& wayKey);
    std::map<std::wstring, VWay> ways;
    std::shared_ptr<VIBStatementBatch::VShapes> insertShapes = std::make_shared<VIBStatementBatch::VShapes>();
    // The files read so far: the loaders of every way read each file once.
    std::map<std::wstring, std::optional<VGorsWayRows>> files;
};

// The rows of one data table under one way's current period, made the same as the rows that a run takes: a stored
// row is kept for a taken row whose match values all equal its own (null equal to null), each stored row for one
// taken row only, so that identical taken rows keep as many identical stored rows; the other taken rows are
// inserted and the stored rows that none kept are deleted, the delete before the inserts.
class VGorsTableSync
{
public:
    // How the stored values of a match column compare.
    enum class VColumnKind
    {
        Number,
        Text,
        Date,
    };

    // The period column is the period table's name with "_id"; the insert sets it, the match columns and the
    // insert-only columns.
    VGorsTableSync(const VGorsExportLoader& loader, const std::string& dataTable, const std::string& periodTable,
                   std::int64_t periodId, std::vector<std::string> matchColumns,
                   std::vector<std::string> insertOnlyColumns = {});

    // One row: its values of the match columns and of the insert-only columns, in their order. A failing match
    // query is an error line, and the row is neither kept nor inserted: false.
    bool Take(const std::vector<VGorsValue>& match, const std::vector<VGorsValue>& insertOnly = {});
    // Also keeps every stored row of the period that the condition (a fixed text of the program) holds for.
    void KeepStoredWhere(const std::string& condition);
    // Also keeps every stored row of the period whose columns equal the values (null equal to null): the rows at the
    // place of a row that could not be taken, which a bad value must not delete.
    void KeepStoredAt(const std::vector<std::string>& columns, const std::vector<VGorsValue>& values);
    // Deletes the stored rows that no taken row kept (a failure goes on as the access layer raises it), then
    // inserts the new rows in the order they were taken (a failing insert is an error line, the next one runs);
    // when the database refused a row and the delete had rows to delete, the delete and the inserts are taken back,
    // the way's rows of the table stay as they were and each other new row is a line as not loaded.
    void Finish();

private:
    // The stored rows of the period by the keys of their match values, read at the first Take, so that a taken row
    // is matched in memory rather than by a query of its own. Keys compare as the server compares the values (texts
    // without their trailing blanks, numbers by value, dates by day, null equal to null); a table whose match
    // columns are not all numbers, texts and dates has no index and is matched by queries, and so is a taken row
    // whose value only the server's conversion could compare (VColumnKind: the kinds of the match columns).
    struct VStoredRows
    {
        bool usable = false;
        std::vector<VColumnKind> kinds;
        std::map<std::vector<std::wstring>, std::vector<std::int64_t>> ids;
        std::size_t count = 0;
    };

    // The stored rows of the period whose columns equal the values, by id.
    std::vector<std::int64_t> StoredAt(const std::vector<std::string>& columns, const std::vector<VGorsValue>& values,
                                       std::string& sql) const;
    void ReadStoredRows();
    // The key of the match values among the stored rows; none when a value is one for the server to compare.
    std::optional<std::vector<std::wstring>> TakenKeys(const std::vector<VGorsValue>& match) const;

    const VGorsExportLoader& loader;
    std::string table;
    std::string periodColumn;
    std::int64_t periodId;
    std::vector<std::string> matchColumns;
    std::vector<std::string> insertOnlyColumns;
    std::set<std::int64_t> kept;
    std::vector<std::vector<VGorsValue>> inserts;
    std::optional<VStoredRows> stored;
};

// The values of the current row by the columns (ParsePassportValue; a missing or empty attribute of a nullable column
// is null). None, with an error line naming the attribute, the value and the way key, when a value does not parse.
std::optional<std::vector<VGorsValue>>
ReadGorsExportRow(const VGorsExportRow& row, const std::vector<VGorsColumn>& columns, const std::wstring& wayKey);

// Calls takeRow for each row of the export file (RowsByWay) whose PUTGL_ID is the GORS way id, in file order; false,
// without a call, when the file has no first row.
bool ForEachWayRow(VGorsExportLoader& loader, const std::wstring& path, const std::wstring& gorsWayId,
                   const std::function<void(const VGorsExportRow& row)>& takeRow);

// A nullable column of a number read from the attribute.
VGorsColumn GorsExportNumber(const std::string& column, const std::wstring& attribute, VGorsValueKind kind);
// A column whose value is fixed.
VGorsColumn GorsExportFixed(const std::string& column, VGorsValue value);

// The common loader: the file of the export folder, if it exists, loaded into the data table under the way's
// current period of its period table (the data table's name with "_PERIOD"), every column a match column.
void LoadGorsExportTable(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                         const std::wstring& file, const std::string& dataTable,
                         const std::vector<VGorsColumn>& columns);
// The rows of the way from the file into the data table under the period; false when the file has no first row.
bool SyncGorsExportFile(VGorsExportLoader& loader, const std::wstring& gorsWayId, const std::wstring& wayKey,
                        const std::wstring& path, const std::string& dataTable, const std::string& periodTable,
                        std::int64_t periodId, const std::vector<VGorsColumn>& columns);
