#pragma once

// The rows of an evaluated repair in the tables whose names begin with repair_: the estimate, one section per
// evaluated ride, its kilometres and deviations, the scored kilometres of the re-decoding (ПУ-32) and the СССП of
// the ride a year after. A section finds its estimate by a sub-select of the project id, the kilometres of an
// area take the id its section row got, a deviation the id its kilometre row got, the scored kilometres take the
// id of the section of the project and trail ids; every value travels as a bound parameter. The rows of a table go
// through the suite's statement batch (VIBStatementBatch), many in one round trip, and each writing ends with them
// written; the section row, whose id its kilometres take, goes alone through an insert prepared once. All
// statements run in the evaluation's one transaction: a failed one leaves the error text (of the first row refused)
// and rolls the transaction back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calclib/dbwriter/VDbRowWriter.h"
#include "calclib/dbwriter/VPreparedInserts.h"
#include "dblib/dblib/VIBStatementBatch.h"
#include "repair/estimate/VRepairArea.h"

class VIBDatabase;
class VKESPKmData;
class VSituation;
struct VIBTransaction;
struct VWaySection;

// The columns of a section row from start_abs on.
void AddSectionColumns(VDbRowWriter& row, const VRepairArea& area);
// The columns of a kilometre row from num_km on; withGeometry (REPAIR_GEOMETRY_AFTER_REPAIR "Да") adds the counts
// and the penalty of the re-decoding.
void AddKmColumns(VDbRowWriter& row, const VRepairAreaKm& km, bool withGeometry);
// The columns of a deviation row from enu_ovr_rep_type_id on; false, and no column, for an unknown kind.
bool AddOverstepColumns(VDbRowWriter& row, const VRepairOverstep& overstep);
// The columns of a scored kilometre row from km on; the situation is that of the ride after the repair.
void AddCountOverstepColumns(VDbRowWriter& row, const VKESPKmData& km, const VSituation& situation);

class VRepairResultWriter
{
public:
    // Called with each kilometre row of an area, after its columns and before the insert, with the position of the
    // kilometre in the area (the picture of the GRK tape is added so).
    using VKmRowExtra = std::function<void(VDbRowWriter& row, std::size_t index)>;

    VRepairResultWriter(VIBDatabase& database, VIBTransaction& transaction, std::int64_t projectId);

    // One statement with its bound values in the transaction; false with the error text, the transaction rolled
    // back.
    bool ExecuteSql(const std::string& sql, const std::vector<VIBField>& params = {});
    // The row queued in the batch and, with the rows queued before it, written: false as ExecuteSql.
    bool InsertRow(const VDbRowWriter& row);

    // Deletes the stored estimate of the project with every row under it, its curve rows first.
    bool DeleteEstimate();
    bool WriteEstimate();
    // The section row of the ride, its kilometre rows and the rows of its deviations that lie in a kilometre. A
    // trail id that is not positive (the ride is not in the database) is an error.
    bool WriteArea(const VRepairArea& area, std::int64_t trailId, bool withGeometry, const VKmRowExtra& extra = {});
    // One row per re-decoded kilometre of the area after the repair within the project's kilometres; the others
    // are logged and skipped.
    bool WriteCountOversteps(const VRepairArea& after, std::int64_t trailId, const VWaySection& section,
                             const VSituation& situation);
    // The СССП of the kilometres of the ride a year after the repair.
    bool WriteYearAfter(const std::vector<VRepairAreaKm>& kms, std::int64_t trailId);

    // The text of the last failure.
    const std::wstring& GetError() const { return error; }
    // Statements prepared since the writer was made: the inserts that give an id, and those of the transaction's
    // cache, where the batch keeps its blocks.
    std::size_t GetPrepareCount() const;

private:
    // False, with "<ride> должен быть занесен в базу", for a trail id that is not positive.
    // The row, and the id the database gave it.
    bool InsertReturningId(const VDbRowWriter& insert, std::int64_t& id);
    // The id of the section row of the ride under the project's estimate; none is an error.
    bool FindSection(std::int64_t trailId, std::int64_t& id);
    // Runs the statement; a failure leaves the error text with the statement's text, which is made only then, and
    // rolls back.
    bool Guarded(const std::function<std::string()>& sql, const std::function<void()>& statement);
    bool CheckTrail(std::int64_t trailId, const wchar_t* ride);
    // The row queued in the batch; false for a failure before it, which the error text tells.
    bool QueueRow(const VDbRowWriter& insert);
    // The queued rows written; false, with the first refused row's error and text, the transaction rolled back.
    bool FlushRows();
    void Fail(const std::wstring& text);

    VIBDatabase& database;
    VIBTransaction& transaction;
    std::int64_t projectId;
    VDbRowWriter row;
    // The inserts that give an id, each prepared at its first row.
    VPreparedInserts inserts;
    // The rows queued and not yet written, their texts by their index in the batch from the first one queued, and
    // the text of the first row the database refused.
    VIBStatementBatch batch;
    std::vector<std::string> queuedTexts;
    std::size_t firstQueued = 0;
    std::optional<std::wstring> refusal;
    std::wstring error;
};
