#pragma once

// The scope-exit action of a transaction: when the scope is left while the action is armed (as a rule by an
// exception), the transaction is ended with VIBDatabase::CommitOrRollback. A failure of that ending is written to
// the program log and never leaves the destructor, so it cannot replace the error on its way out.

class VIBDatabase;
struct VIBTransaction;

class VIBTransactionExit
{
public:
    VIBTransactionExit(VIBDatabase& database, VIBTransaction& transaction)
        : database(database), transaction(transaction)
    {
    }
    VIBTransactionExit(const VIBTransactionExit&) = delete;
    VIBTransactionExit& operator=(const VIBTransactionExit&) = delete;
    ~VIBTransactionExit();

    // The caller ends the transaction itself.
    void Disarm() { armed = false; }

private:
    VIBDatabase& database;
    VIBTransaction& transaction;
    bool armed = true;
};
