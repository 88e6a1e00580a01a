#pragma once

// The queries that the passport imports and the database editor run on an open connection: coordinates through the
// database's coordinate procedures, single values, the absolute start of the non-standard kilometres and the
// statistics of the indices. Each call prepares its query anew and keeps nothing. Errors of the server and the
// client go on as the database layer raises them; the caller's transaction stays the caller's to end.

#include "baselib/types/VWayCoord.h"
#include "dblib/dblib/VIBField.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

class VIBDatabase;
struct VIBTransaction;

// The absolute coordinate of a way coordinate on the way (its ADM_WAY.ID as text) today, by get_abscoord_fast.
// Every value is bound, none becomes SQL text. No row is std::out_of_range; NULL or a text that is no number is
// boost::bad_lexical_cast.
double GetAbsCoordFast(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& wayId,
                       const VWayCoord& coord);
// The way coordinate of an absolute coordinate on the way today, by get_realcoord_fast; failures as above.
VWayCoord GetRealCoordFast(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                           const std::wstring& wayId, double absCoord);

// The only value of a query of one row and one column, as text; empty for NULL and for any other shape of result.
// The SQL text is the program's own: a value from outside (an import file, a user's entry) is given in params, one
// per "?" of the text, and never spliced into it. The narrow text is in the local code page.
std::wstring QueryFirstValue(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                             const std::string& sql, const std::vector<VIBField>& params = {});
std::wstring QueryFirstValueW(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                              const std::wstring& sql, const std::vector<VIBField>& params = {});
// As QueryFirstValue, on the statement of the text prepared once in the transaction (VIBStatementCache): the
// lookups that an import makes once per key of its rows.
std::wstring QueryFirstValueCached(VIBDatabase& database, VIBTransaction& transaction, const std::string& sql,
                                   const std::vector<VIBField>& params);

// Stores the default kilometre length in the database's settings row; a database without that row gets one, so
// the length is never lost.
void StoreDefaultKmLength(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                          const VIBField& length);

// Clears abs_start of every non-standard kilometre in the transaction, which the caller ends.
void EmptyNstKmAbsStart(VIBDatabase& database, VIBTransaction& transaction);
// Clears abs_start of every non-standard kilometre, then commits the transaction retaining it with what it did
// before, in one commit. A clear that the database refuses (another program holding a kilometre) is taken back alone:
// what the transaction did before it is committed all the same, then the refusal goes on to the caller.
void ClearNstKmAbsStart(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);
// Whether the database has the one-pass recomputation of the kilometre cache (recalc_nst_km_abs_start). A database
// made by an earlier create.sql of the same structure version lacks it: its cache is kept by the per-row trigger and
// its empty starts are filled row by row.
bool HasOnePassKmCacheRecompute(VIBDatabase& database, VIBTransaction& transaction);
// Gives every non-standard kilometre the absolute coordinate of its start on its period's start date as
// get_abscoord_base gives it, in one pass over each period (recalc_nst_km_abs_start; without it, the empty starts
// only), in the transaction, which the caller ends.
void ComputeNstKmAbsStart(VIBDatabase& database, VIBTransaction& transaction);
// The same, then the transaction committed retaining it.
void RecalcNstKmAbsStart(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);

// Recomputes the selectivity of every index of the database as the service administrator (GetServiceAdminAccount):
// disconnects (every transaction still open is rolled back), connects to the same database the way the connection
// was made (the same server, "localhost" becoming "127.0.0.1"; a database opened by path alone through the embedded
// engine again, which trusts the administrator's name) as the administrator, runs the recomputation in a transaction
// of its own and connects again the same way with the application account (the callers give "VELTA" and the
// application password of their settings).
// However the work as the administrator ends, the connection is made again with the application account; an error
// of that work goes on after it.
void UpdateIndexStatistics(boost::shared_ptr<VIBDatabase> database, const std::string& applicationUser,
                           const std::string& applicationPassword);
