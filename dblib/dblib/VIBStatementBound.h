#pragma once

// A bound of the wait of the statements that a connection runs while it lasts, shorter than their transaction's: a
// statement that has not returned once the bound has passed (a row that another transaction holds, waited for) is
// cancelled, and refused with isc_cancelled; the transaction goes on without the statement's work. For a statement
// that must not wait as long as its transaction's bound, whose refusal the caller looks at again. The bound is the
// statement's own: the blocks of the transaction on their way (its writer's, on the connection the cancel concerns)
// end before it begins, and while it lasts the connection is held for the bounded thread (VIBCallGate): the calls of
// other threads on the connection (another transaction's writer, the window of a program whose connection an import
// borrows) wait for its end, and those already in the client are let end before the cancel, so that no cancel meets
// one of them.

#include "baselib/threads/VWorkerThread.h"

#include <chrono>

class VIBDatabase;
struct VIBTransaction;

class VIBStatementBound
{
public:
    // The bound begins once the transaction's blocks on their way have ended and the connection is held for this
    // thread; where no thread can be had to watch the statement, there is none, and the statement waits as its
    // transaction waits, the connection left to the other threads as without a bound.
    VIBStatementBound(VIBDatabase& database, const VIBTransaction& transaction, std::chrono::milliseconds bound);
    // Ends the bound; a cancel that came after the statement returned is taken back, so that no later statement of
    // the connection is refused by it, and then the connection is given back.
    ~VIBStatementBound();
    VIBStatementBound(const VIBStatementBound&) = delete;
    VIBStatementBound& operator=(const VIBStatementBound&) = delete;

private:
    VIBDatabase& database;
    bool cancelled = false;
    // Whether a thread watches the statement, and the connection is held for it until the end.
    bool watched = false;
    // Last, so that it goes first, once the statement has returned.
    VWorkerThread watch;
};
