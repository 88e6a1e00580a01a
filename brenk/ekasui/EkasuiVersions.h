#pragma once

// The stored EKASUI versions of a road's entities (SRV_EKASUI: one row per road and entity, the VersionDate of the
// last import of the entity that reached its end, "up" for the package itself) and the comparison of a package's
// or a row's date with a stored version: a row whose change date (HRONODATE) is older than the stored version was
// imported before and is left out, and so is an update package older than the one imported last.

#include <boost/shared_ptr.hpp>

#include <string>

class VIBDatabase;
class VSrvReporter;
struct VIBTransaction;

// The stored version of the entity of the road; empty when the road or the entity has none. Errors of the
// database go on.
std::wstring GetEkasuiVersion(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::wstring& roadCode, const std::wstring& entity);

// Stores the version of the entity of the road, updating its row or inserting it. A road unknown to ADM_ROAD and
// a refusal of the database are written to the program log and go no further: the imported rows stay, the next
// update is filtered against the older version.
void SetEkasuiVersion(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                      const std::wstring& roadCode, const std::wstring& entity, const std::wstring& version);

// Whether a date passes the threshold (a stored version): always when the threshold is shorter than 10
// characters; otherwise when the minute of the date sorts at or after the minute of the threshold, both taken as
// their first 16 characters with a blank in place of the "T" between date and time. A missing date ("NULL") sorts
// after every threshold, a date shorter than the threshold's minute before it.
bool IsAfterHronoDate(const std::wstring& date, const std::wstring& threshold);

// Whether a row of an update package passes the stored version (IsAfterHronoDate). A row left out because its
// date is shorter than the threshold's minute, so that it cannot be told from it, is reported as a warning.
bool PassesStoredVersion(VSrvReporter& reporter, const std::wstring& date, const std::wstring& threshold);
