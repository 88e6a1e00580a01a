/*
 * Inserts one row through a frame and returns its id, turning failures into VTableWriterFailure.
 */
#include "calclib/dbwriter/InsertReturning.h"

#include "calclib/dbwriter/InsertReturningId.h"

std::optional<std::int64_t> InsertRowReturningId(VTableWriterFrame& frame, VDbRowWriter& row)
{
    VIBDatabase& database = frame.GetDatabase();
    try
    {
        row.LimitTexts(GetTextColumnLengths(database, frame.GetTransaction(), row.GetTable()));
        return InsertReturningId(database, frame.GetTransaction(), row);
    }
    catch (const VTableWriterFailure&)
    {
        // Passed on as it is, or the handler below would replace its text.
        throw;
    }
    catch (...)
    {
        throw VTableWriterFailure{MakeStatementErrorText(database, BuildInsertReturningId(row))};
    }
}
