#pragma once

// The scope of a transaction that only an explicit Commit commits. A scope left any other way, by an early return
// or by an exception, rolls the transaction back, so that the work of an unfinished operation is never committed;
// a connection closed before has rolled it back already.
// A failed rollback is written to the program log and never leaves the destructor, so it cannot replace the error
// on its way out.

class VIBDatabase;
struct VIBTransaction;

class VIBTransactionGuard
{
public:
    VIBTransactionGuard(VIBDatabase& database, VIBTransaction& transaction);
    VIBTransactionGuard(const VIBTransactionGuard&) = delete;
    VIBTransactionGuard& operator=(const VIBTransactionGuard&) = delete;
    ~VIBTransactionGuard();

    // A commit the server refuses throws and leaves the transaction open, for the scope's end to roll it back.
    void Commit();
    // For work that only reads and keeps what it read either way: a refused commit is written to the program log
    // and the scope's end rolls the transaction back. Never throws.
    void CommitOrRollback();
    // The caller ends the transaction itself: the scope's end leaves it as it is.
    void Disarm() { armed = false; }

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    bool armed = true;
};
