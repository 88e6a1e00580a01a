#pragma once

// The passport step of the statements that go on without the database: the passport of the ride's main way from
// the database; when it gives none, the reason goes to the program log and the copy stored in the ride file is
// used.

#include <boost/shared_ptr.hpp>

class VHtmlExport;
class VIBDatabase;

// "Формирование априорной информации" on the progress window, then the load. A standard exception of the
// database layer is logged at the error level as a failed load is: the statement goes on either way.
void LoadAprinfoFromDatabaseOrLog(VHtmlExport& page, const boost::shared_ptr<VIBDatabase>& database);
