#pragma once

// The scope-exit action of a transaction. Left on the normal path while armed, the scope ends the transaction
// with VIBDatabase::CommitOrRollback; left by an exception, it rolls the transaction back, so that the work of a
// failed operation is never committed. A failure of that ending is written to the program log and never leaves
// the destructor, so it cannot replace the error on its way out.

class VIBDatabase;
struct VIBTransaction;

class VIBTransactionExit
{
public:
    VIBTransactionExit(VIBDatabase& database, VIBTransaction& transaction);
    VIBTransactionExit(const VIBTransactionExit&) = delete;
    VIBTransactionExit& operator=(const VIBTransactionExit&) = delete;
    ~VIBTransactionExit();

    // The caller ends the transaction itself.
    void Disarm() { armed = false; }

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    // Exceptions already in flight when the scope began; more of them at its end means it is left by one.
    int exceptionsAtStart;
    bool armed = true;
};
