#pragma once

// A client transaction handle as its caller holds it. The record does nothing when it goes away: a started
// transaction stays open until it is committed or rolled back through its connection, or the connection ends.

#include <ibase.h>

// What sends statements of a transaction on a thread of its own (a statement batch with a sender, VIBNotedBatch):
// every statement of the transaction from another thread waits first for what is on its way, so that it finds the
// database as those statements left it and never shares the connection with them.
class VIBTransactionWriter
{
public:
    // Returns once nothing is on its way; at once on the writer's own thread.
    virtual void AwaitSent() = 0;

protected:
    ~VIBTransactionWriter() = default;
};

struct VIBTransaction
{
    // 0 while not started.
    isc_tr_handle handle = 0;
    // A statement has run in the transaction since it started.
    bool executed = false;
    // Started read-only: the server refuses every change in it.
    bool readOnly = false;
    // The writer that sends statements of the transaction on its own thread, while it lives.
    VIBTransactionWriter* writer = nullptr;
};

// The wait of every statement of the transaction for its writer (VIBTransactionWriter).
inline void AwaitWriterOf(const VIBTransaction& transaction)
{
    if (transaction.writer != nullptr)
        transaction.writer->AwaitSent();
}
