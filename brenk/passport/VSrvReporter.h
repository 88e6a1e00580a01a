#pragma once

// The audit trail of a passport import: one SRV_REPORT row per rejected row, failed lookup or refused insert, per
// import mode and per summary, written through one insert prepared at construction, every value bound to it.
// The rows of one import share its number. The writer neither commits nor rolls back: its rows stay in the
// caller's transaction. Rows held (HoldRows) wait, in their order, until they are sent together.

#include "brenk/passport/SrvCodes.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The table of the audit rows.
inline constexpr char SrvReportTable[] = "SRV_REPORT";

class VIBDatabase;
class VIBStatement;
class VIBStatementBatch;
class VIBField;
struct VIBTransaction;

// The way key (direction code, " - ", way code) to its ADM_WAY id: the way table of an import context.
using VWayTable = std::map<std::wstring, std::int32_t>;

// The audit rows of one import that the database refused, counted by every writer of its trail given them, with the
// first refusal's words: the run's summary tells them, never as an import done.
struct VSrvRefused
{
    std::size_t rows = 0;
    std::wstring first;
};

class VSrvReporter
{
public:
    // Prepares the insert (a failure is the access layer's exception). The transaction, the way table and the count
    // of the import's refused rows (or none) must outlive the writer.
    VSrvReporter(bool updateMode, std::int32_t importNumber, std::string entity,
                 boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, VWayTable* ways,
                 VSrvRefused* refused = nullptr);
    VSrvReporter(const VSrvReporter&) = delete;
    VSrvReporter& operator=(const VSrvReporter&) = delete;
    ~VSrvReporter();

    // version_bd of the later rows: the version of the imported data.
    void SetVersion(const std::wstring& version);
    // The entity of the later rows, so that one writer (one prepared insert) serves the rows of several entities.
    void SetEntity(const std::string& entity);

    // Writes one row; true when it was written. Never throws: a failure is a log line, counted in the refused rows
    // given, and false. An empty direction
    // or way code gives no way, an empty statement no sql_string, an empty rowstamp no rowstamp. A refused insert
    // (InsertRefused) carries the row position last set, and with the server's exception text "IB error: exception
    // N CODE_NAME text At place" is written with the exception's code and its text alone.
    bool Report(VSrvKind kind, int code, const std::wstring& description, const std::wstring& directionCode = {},
                const std::wstring& wayCode = {}, const std::string& statement = {}, const std::wstring& rowstamp = {});
    // As Report, with km and m from the arguments for this one row, whatever its code.
    bool ReportAtKm(VSrvKind kind, int code, std::int32_t km, std::int32_t m, const std::wstring& description,
                    const std::wstring& directionCode = {}, const std::wstring& wayCode = {},
                    const std::string& statement = {}, const std::wstring& rowstamp = {});
    // A refused insert (InsertRefused) at km and m.
    bool ReportAtKm(VSrvKind kind, std::int32_t km, std::int32_t m, const std::wstring& description,
                    const std::wstring& directionCode = {}, const std::wstring& wayCode = {},
                    const std::string& statement = {}, const std::wstring& rowstamp = {});
    // The position of the row being imported: from now on a refused-insert row written by Report carries these
    // values, until the next call. None is set at first: such rows carry no position.
    void SetRowPosition(std::int32_t km, std::int32_t m);
    // The position last set (km, m), and it set again: for a writer that reports a row's refusal after later rows
    // set theirs.
    std::optional<std::pair<std::int32_t, std::int32_t>> RowPosition() const;
    void RestoreRowPosition(const std::optional<std::pair<std::int32_t, std::int32_t>>& position);
    // The rows written from now on wait, in their order, each with the values it would have been written with,
    // until SendHeld (or the writer's end) sends them together through the statement batch, a few requests for many
    // rows. Only for rows that nothing reads before they are sent and no rollback to a savepoint meets meanwhile.
    void HoldRows();
    // Sends the rows held, before the commit that keeps them. Never throws: a row refused, or the rows given up with
    // a lost connection, is a log line and counted, as a row written at once is.
    void SendHeld() noexcept;
    // Sends the rows held (SendHeld) and ends HoldRows: the rows written from now on go at once.
    void WriteAtOnce() noexcept;
    // An information row: code Information.
    bool ReportInfo(const std::wstring& description);
    // The import's rows refused by now, of every writer given the same count; none when this one was given none.
    const VSrvRefused* Refused() const { return refused; }
    // The error rows that this writer took so far (written or held): what an import told the user it refused.
    std::size_t ErrorsTold() const { return errorsTold; }

    // The ADM_WAY id of the way, from the way table or else asked of the database and entered into the table;
    // -1 when there is none (logged).
    std::int32_t FindWayId(const std::wstring& directionCode, const std::wstring& wayCode);

private:
    // Whether the transaction noted the way held by another program (WayNotedHeld), asked once a way while no other
    // note is made and the transaction runs under the same number.
    bool WayHeld(std::int32_t wayId);

    // Kilometre and metre of a row.
    struct VPosition
    {
        std::int32_t km = 0;
        std::int32_t m = 0;
    };
    // The way of a held row that carries the way's key: its id, the row's description and the way's codes
    // (direction " - " way), of which the description that it goes with instead of the key is made where the
    // transaction noted the way held by the time the row is sent.
    struct VHeldWay
    {
        std::int32_t id = -1;
        std::wstring text;
        std::wstring codes;
    };
    // A held row queued: its values, with the way's key where it carries one.
    struct VHeldRow
    {
        std::vector<VIBField> values;
        VHeldWay way;
    };

    // The held row that waits in the insert's own values is queued, before a row or a shared value changes them; a
    // full block of queued rows (as many as one block of the batch takes) goes to the batch.
    void QueueWaiting();
    // The queued rows go to the batch, each without its way's key where the way is noted held by now.
    void QueueToBatch();
    // A row refused, or the rows held given up (one refusal): logged, with the refused row's text and values where
    // its line comes later than its own, and counted.
    void Refuse(const std::string& row = {});
    bool Write(VSrvKind kind, int code, const std::optional<VPosition>& position, const std::wstring& description,
               const std::wstring& directionCode, const std::wstring& wayCode, const std::string& statement,
               const std::wstring& rowstamp);

    boost::shared_ptr<VIBDatabase> database;
    VIBTransaction& transaction;
    VWayTable* ways;
    VSrvRefused* refused;
    std::unique_ptr<VIBStatement> insert;
    // Set by HoldRows: the batch the rows wait in. The row last written waits in the insert's values (waiting), so
    // that a row sent alone goes through the prepared insert; queued: rows wait in the batch.
    std::unique_ptr<VIBStatementBatch> held;
    bool waiting = false;
    bool queued = false;
    // The rows of one block of the batch, asked of it at the first row queued.
    std::size_t blockRows = 0;
    VHeldWay waitingWay;
    std::vector<VHeldRow> queuedRows;
    std::int32_t importNumber;
    std::string entity;
    bool updateMode;
    std::size_t errorsTold = 0;
    // Set by SetRowPosition: the position of the refused-insert rows.
    std::optional<VPosition> rowPosition;
    // The ways asked of WayHeld, each noted held or not, in the transaction's number of its begin heldBegun, and the
    // count of notes made (HeldNotesMade) when the ways told not noted were asked.
    std::unordered_map<std::int32_t, bool> heldWays;
    std::uint64_t heldBegun = 0;
    std::uint64_t heldNotesSeen = 0;
};
