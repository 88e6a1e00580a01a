#pragma once

// What every table writer of a ride's results shares: the statements that clear the ride's old rows and reset
// its counter in msr_trail, the row inserts, the final counter update, the progress lines and the error text of
// a failed statement ("SQL text", "\n\n", the connection's error text), which is logged and ends the writer.

#include "calclib/dbwriter/VDbRowWriter.h"
#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBNotedBatch.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VDataSet;
class VProgressInterface;

// What a writer returns when it saw a cancel request.
extern const std::wstring OperationCanceledMarker;

// What a writer returns when it stored its rows but left something out that the user must hear of: the marker
// followed by the text. The step is kept and is no failure; the text is an information line of the program log.
extern const std::wstring WrittenWithNoticeMarker;
inline std::wstring MakeWrittenWithNotice(const std::wstring& text) { return WrittenWithNoticeMarker + text; }
inline bool IsWrittenWithNotice(const std::wstring& result) { return result.starts_with(WrittenWithNoticeMarker); }

// Whether the load failure of a step's data says that the ride does not have them (a channel not recorded, a block
// absent from the file), rather than that they could not be read.
bool IsMissingDataText(const std::wstring& loadError);
// The load failure of a step's data in the program log: an information line when the ride does not have the data,
// an error otherwise. True when it was an error.
bool LogLoadFailure(const std::wstring& loadError);
// The result of a step whose data did not load: empty (nothing to write is no error) when the ride does not have
// them, otherwise the error text. Logged as LogLoadFailure says.
std::wstring LoadFailureResult(const std::wstring& loadError);

// The one signature of the table writers: database, the step's open transaction (neither committed nor rolled
// back by the writer), the ride, its msr_trail id and the progress display (may be null). Empty on success,
// OperationCanceledMarker on cancel, otherwise the error text.
using VTableWriterFunction = std::function<std::wstring(boost::shared_ptr<VIBDatabase>, VIBTransaction&,
                                                        std::shared_ptr<VDataSet>, std::int64_t, VProgressInterface*)>;

// A statement that failed inside a table writer; the text is logged already.
struct VTableWriterFailure
{
    std::wstring text;
};

// The lengths in characters of the text columns of a table, read once per table from the database's own
// description and kept for the process.
const std::map<std::string, std::size_t>& GetTextColumnLengths(VIBDatabase& database, VIBTransaction& transaction,
                                                               const std::string& table);

// "SQL text\n\nerror text" of the connection, logged at level 1.
std::wstring MakeStatementErrorText(VIBDatabase& database, const std::string& sql);

class VTableWriterFrame
{
public:
    VTableWriterFrame(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, std::int64_t trailId,
                      VProgressInterface* progress);

    std::int64_t GetTrailId() const { return trailId; }
    VIBDatabase& GetDatabase() { return *database; }
    VIBTransaction& GetTransaction() { return transaction; }
    VProgressInterface* GetProgress() { return progress; }

    // Each of these throws VTableWriterFailure when its statement fails; each runs the queued rows first.
    void Execute(const std::string& sql);
    // Line 0 gets the clearing text; every table loses the ride's rows; the counter pair (when named) is reset
    // to 0 and NULL.
    void Clear(const std::wstring& text, const std::vector<std::string>& tables, const std::string& countColumn,
               const std::string& dateColumn);
    // Texts of the row are cut to their columns, then the row is inserted with its bound values; rows of one
    // statement text share one prepared statement in the step's transaction.
    void Insert(VDbRowWriter& row);
    // As Insert, for the many rows of a table that nothing reads back while they are written: the row is queued,
    // and runs of rows of one text go to the server several at a time (VIBStatementBatch), each row bound and
    // converted as Insert binds it. The queue runs when it is full, at a row of another text and before every
    // other statement of the frame (FlushQueued); the first row the server refuses throws VTableWriterFailure with
    // its own text there. Rows still queued when the writer ends without a statement of the frame are dropped,
    // as a cancel or a failure drops them with the step's transaction.
    void QueueInsert(VDbRowWriter& row);
    void FlushQueued();
    // The counter becomes the number of the ride's rows of the table, its date the current time.
    void SetCounter(const std::string& countColumn, const std::string& dateColumn, const std::string& table);
    // The same over several tables: the counter adds up their rows of the ride.
    void SetCounterOfTables(const std::string& countColumn, const std::string& dateColumn,
                            const std::vector<std::string>& tables);
    // The same with the counting sub-select given.
    void SetCounterBySelect(const std::string& countColumn, const std::string& dateColumn,
                            const std::string& countSelect);

    void SetMessage(const std::wstring& text);
    void SetRange(std::uint64_t count);
    void SetPosition(std::uint64_t index);
    bool IsCancelled();

private:
    // Throws the first refusal of a queued row.
    void ThrowRefusal();

    boost::shared_ptr<VIBDatabase> database;
    VIBTransaction& transaction;
    std::int64_t trailId;
    VProgressInterface* progress;
    // Made at the first queued row; each queued row's note is its statement text.
    std::unique_ptr<VIBNotedBatch<std::string>> queue;
    std::optional<std::wstring> refusal;
};

// Runs the body of a table writer and turns a failed statement into its text.
std::wstring RunTableWriter(const std::function<std::wstring()>& body);
