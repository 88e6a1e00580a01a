#pragma once

// The stored EKASUI versions of a road's entities (SRV_EKASUI: one row per road and entity, the VersionDate of the
// last import of the entity that reached its end, "up" for the package itself) and the comparison of a package's
// or a row's date with a stored version: a row whose change date (HRONODATE) is older than the stored version was
// imported before and is left out, and so is an update package older than the one imported last.

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class VIBDatabase;
class VSrvReporter;
class VEkasuiEntityContext;
struct VIBTransaction;

// The ADM_ROAD id of the road code (SITEID); none when no road has it. A code with a character that the
// connection's code page lacks names no road. Errors of the database go on.
std::optional<std::int64_t> FindEkasuiRoad(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                           const std::wstring& roadCode);

// Whether a run of the package of the road of the code leaves the stored versions naming one road as they do, or
// several: they name the road alone, or two roads or more. An empty code, or one that the connection's code page
// lacks, is known as no versioned road. Errors of the database go on.
bool EkasuiVersionedRoadsStay(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::wstring& roadCode);

// The stored version of the entity of the road; empty when the road or the entity has none. Errors of the
// database go on.
std::wstring GetEkasuiVersion(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::wstring& roadCode, const std::wstring& entity);

// Stores the version of the entity of the road (its id as the run knows it, VEkasuiEntityContext::Road), updating its
// row or inserting it. A road unknown to ADM_ROAD and a refusal of the database are written to the program log and go
// no further: the imported rows stay, the next update is filtered against the older version.
void SetEkasuiVersion(VEkasuiEntityContext& context, VIBTransaction& transaction, const std::wstring& roadCode,
                      const std::wstring& entity, const std::wstring& version);

// Whether a date passes the threshold (a stored version), both read as dates to the minute: always when the
// threshold is no date (shorter than 10 characters, none stored); otherwise when the date is a full date and time
// ("2024-03-01T12:30", seconds not read) at or after the threshold's minute (a threshold of a day alone is its
// midnight). A missing date ("NULL"), one of a day or a month alone, or no date at all is not after any threshold.
bool IsAfterHronoDate(const std::wstring& date, const std::wstring& threshold);

// Whether a row of an update package passes the stored version (IsAfterHronoDate). A row left out because its
// date is no full date and time, so that it cannot be told from the threshold, is reported as a warning, after
// beforeReport (an importer that holds rows back sends them first, so that the audit rows keep the file's order).
bool PassesStoredVersion(VSrvReporter& reporter, const std::wstring& date, const std::wstring& threshold,
                         const std::function<void()>& beforeReport = {});
