#pragma once

// The error box of a failed database statement that names a constraint of the database: the user reads, beside the
// error, the text that the service table SRV_ERROR_TYPES keeps for that constraint.

#include <boost/shared_ptr.hpp>

#include <exception>
#include <string>
#include <vector>

class VException;
class VIBDatabase;
class wxWindow;
struct VIBTransaction;

// Runs the one-column query in the transaction (which is not started here) and appends the value of every row, as
// text of the classic locale, to the texts in row order. A result of another number of columns throws
// VSimpleException "Запрос не вернул результатов" with the query as its details; the query's own errors go on.
void SelectStringsInTransaction(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                const std::string& query, std::vector<std::wstring>& texts);

// The description of the constraint that the text names, or an empty text. The text is the constraint's name itself
// (digits, Latin capitals and "_") or an error text of the server that names it after the word "constraint"
// (quoted or not). The lookup runs in the transaction, and only while it is active; a lookup that fails finds
// nothing.
std::wstring GetConstraintDescription(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                      const std::wstring& text);

// When the error's details (what() for a standard exception) name a constraint with a description: writes the
// error, the description (and the location) to the program log at error level, shows the box "Ошибка" with the error
// and the description over the parent (which may be null) and returns true. False, having shown nothing, otherwise:
// the caller shows the error in its usual box.
bool ShowDatabaseErrorMessage(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const VException& error, wxWindow* parent);
bool ShowDatabaseErrorMessage(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              const std::exception& error, wxWindow* parent);
// In a catch (...) handler: shows the error being handled as ShowDatabaseErrorMessage does, or else in its usual box
// (ShowCurrentError); anything that is no error is rethrown.
void ShowCurrentDatabaseError(const boost::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                              wxWindow* parent);
