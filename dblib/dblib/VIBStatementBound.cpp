#include "dblib/dblib/VIBStatementBound.h"

#include "dblib/dblib/VIBDatabase.h"
#include "dblib/dblib/VIBTransaction.h"

#include <ibase.h>

#include <system_error>

VIBStatementBound::VIBStatementBound(VIBDatabase& database, const VIBTransaction& transaction,
                                     std::chrono::milliseconds bound)
    : database(database)
{
    AwaitWriterOf(transaction);
    database.Gate().Hold();
    try
    {
        watch.Start(
            [this, bound]
            {
                cancelled = this->database.Gate().CancelOnceBoundPassed(
                    bound,
                    [this]
                    {
                        ISC_STATUS_ARRAY status{};
                        fb_cancel_operation(status, this->database.Handle(), fb_cancel_raise);
                    });
            });
    }
    catch (const std::system_error&)
    {
        // No thread to watch the statement (the user's limit reached): it waits as its transaction waits, and with
        // no cancel to come the connection is not held from the other threads meanwhile.
        database.Gate().GiveBack();
        return;
    }
    catch (...)
    {
        database.Gate().GiveBack();
        throw;
    }
    watched = true;
}

VIBStatementBound::~VIBStatementBound()
{
    if (!watched)
        return;
    database.Gate().EndBound();
    watch.Wait();
    if (cancelled)
    {
        // Cancels disabled drop the one that no statement met; then they are allowed again.
        ISC_STATUS_ARRAY status{};
        fb_cancel_operation(status, database.Handle(), fb_cancel_disable);
        fb_cancel_operation(status, database.Handle(), fb_cancel_enable);
    }
    database.Gate().GiveBack();
}
