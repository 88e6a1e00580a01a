#pragma once

// Receivers of query rows, and the general handler that keeps a whole result as rows of fields.

#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBField.h"

#include <ibase.h>

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

class VIBDataHandler
{
public:
    virtual ~VIBDataHandler();
    // Called once per query with the described output columns, before the first row.
    virtual void SetColumns(XSQLDA* area) = 0;
    // Called for every fetched row, after the query stored its connection in database (read a BLOB of the row
    // through it, ReadTextBlobPieces); the connection's handle is given beside.
    virtual void AddRow(XSQLDA* area, isc_db_handle* database, VIBTransaction& transaction) = 0;

    // The connection and transaction of the query that feeds the handler; stored by the query.
    VIBDatabase* database = nullptr;
    VIBTransaction* transaction = nullptr;
};

// Reads a text BLOB by its id in pieces of at most 80 bytes, each handed to the sink as it arrives. A BLOB that
// cannot be opened or a piece that cannot be read is raised as VIBException.
void ReadTextBlobPieces(VIBDatabase& database, VIBTransaction& transaction, const ISC_QUAD& id,
                        const VBlobBytesSink& sink);

class VIBDataHandlerParameter : public VIBDataHandler
{
public:
    void SetColumns(XSQLDA* area) override;
    // Text BLOB columns are read whole and kept as text (type 452), a NULL one as the NULL it is; other columns
    // are copied. A text BLOB that cannot be opened or a segment that cannot be read is raised as VIBException
    // (a std::runtime_error): a missing or cut text must not pass for the stored one.
    void AddRow(XSQLDA* area, isc_db_handle* database, VIBTransaction& transaction) override;

    size_t GetRowCount() const { return rows.size(); }
    size_t GetColumnCount() const { return columnCount; }
    // Both indexes from 0; std::out_of_range outside the result.
    const VIBField& GetField(size_t row, size_t column) const;
    // The first column whose alias matches the name without regard to letter case.
    const VIBField& GetField(size_t row, const std::wstring& name) const;
    bool HasColumn(const std::wstring& name) const;

private:
    size_t columnCount = 0;
    std::deque<std::vector<VIBField>> rows;
    // Lower-cased alias names.
    std::set<std::wstring> names;
};

// Fields of a result row: a text in the classic locale, an integer narrowed to 32 bits, a double.
std::wstring ReadText(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column);
std::int32_t ReadInt(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column);
double ReadDouble(const VIBDataHandlerParameter& result, std::size_t row, std::size_t column);
