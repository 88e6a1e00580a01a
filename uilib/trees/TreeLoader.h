#pragma once

// What the database trees share: the one shape of a loader that fills an item's children, the bound
// parameters of its query, and the SQL fragments of the selection results.

#include "dblib/dblib/VIBField.h"

#include <boost/shared_ptr.hpp>

#include <wx/treectrl.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class VIBDatabase;
class VIBDataHandlerParameter;
struct VIBTransaction;

// How a loader ends its transaction.
enum class VLoaderEnding
{
    // Commit; after an error the started transaction is rolled back, and a refused commit is shown as an error.
    Commit,
    // Commit, or roll back when the commit fails (written to the program log), also after an error.
    CommitOrRollback,
};

// Freezes the tree, deletes the item's children, runs the body in a transaction of its own, ends it, shows an
// error in the error box and thaws the tree. Children appended before an error stay.
void RunTreeLoader(wxTreeCtrl& tree, const wxTreeItemId& item, VIBDatabase& database, VLoaderEnding ending,
                   const std::function<void(VIBTransaction&)>& body);

// Statement parameters.
VIBField TextParameter(const std::wstring& value);
VIBField IntParameter(std::int32_t value);
VIBField DateParameter(const std::tm& value);

// Runs a SELECT with its parameters into a fresh result.
void RunTreeQuery(VIBDatabase& database, VIBTransaction& transaction, const std::string& sql,
                  const std::vector<VIBField>& params, VIBDataHandlerParameter& result);

// The columns of a rides SQL, "from msr_trail t" and its joins following.
extern const wchar_t* const TrailColumns;
// The rides SQL over every ride, newest first.
std::wstring AllTrailsSql();
// The way-sections SQL over the latest range of every way.
std::wstring AllWaySectionsSql();
// The absolute coordinate of a way coordinate on a date, cast to integer (an SQL expression).
std::wstring AbsCoordSql(const std::wstring& way, const std::wstring& km, const std::wstring& m,
                         const std::wstring& date);
// The overlap test of the ride t with the range [start, end] of its way, taken at the ride's date.
std::wstring TrailOverlapCondition(const std::wstring& startKm, const std::wstring& startM, const std::wstring& endKm,
                                   const std::wstring& endM);
