#pragma once

// The passport step of the statements that go on without the database: the passport of the ride's main way from
// the database, a failure of which only goes to the program log; the blocks the statement loads afterwards then
// take the passport stored in the ride file.

#include <boost/shared_ptr.hpp>

class VHtmlExport;
class VIBDatabase;

// "Формирование априорной информации" on the progress window, then the load. A standard exception of the
// database layer is logged at the error level as a failed load is: the statement goes on either way.
void LoadAprinfoFromDatabaseOrLog(VHtmlExport& page, const boost::shared_ptr<VIBDatabase>& database);
