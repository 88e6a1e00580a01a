#pragma once

// A client transaction handle as its caller holds it. The record does nothing when it goes away: a started
// transaction stays open until it is committed or rolled back through its connection, or the connection ends.

#include <ibase.h>

#include <atomic>

// What sends statements of a transaction on a thread of its own (a statement batch with a sender, VIBNotedBatch):
// every statement of the transaction from another thread waits first for what is on its way, so that it finds the
// database as those statements left it and never shares the connection with them. A transaction has one writer at a
// time.
class VIBTransactionWriter
{
public:
    // Returns once nothing is on its way; at once on the writer's own thread.
    virtual void AwaitSent() = 0;

protected:
    ~VIBTransactionWriter() = default;
};

// The writer's place in a transaction record. It belongs to the record, not to its value: a copy has no writer, and
// a value given to the record (transaction = VIBTransaction() after a lost connection) waits first for what the
// writer has on its way, which reads the record's handle as it goes, and leaves the writer in its place. The place is
// read by statements on any thread while the writer's owner sets it: a writer taken out of it (Exchange) is not
// released before every wait that found it there has returned.
class VIBWriterPlace
{
public:
    VIBWriterPlace() = default;
    VIBWriterPlace(const VIBWriterPlace&) {}
    VIBWriterPlace& operator=(const VIBWriterPlace&)
    {
        Await();
        return *this;
    }
    ~VIBWriterPlace() = default;

    void Await() const
    {
        waiting.fetch_add(1, std::memory_order_acq_rel);
        const struct VDone
        {
            std::atomic<int>& waiting;
            ~VDone()
            {
                if (waiting.fetch_sub(1, std::memory_order_acq_rel) == 1)
                    waiting.notify_all();
            }
        } done{waiting};
        if (VIBTransactionWriter* const now = writer.load(std::memory_order_acquire))
            now->AwaitSent();
    }
    VIBTransactionWriter* Get() const { return writer.load(std::memory_order_acquire); }
    // Returns once no wait holds the writer taken out.
    VIBTransactionWriter* Exchange(VIBTransactionWriter* next)
    {
        VIBTransactionWriter* const was = writer.exchange(next, std::memory_order_acq_rel);
        for (int now = waiting.load(std::memory_order_acquire); was != nullptr && now != 0;
             now = waiting.load(std::memory_order_acquire))
            waiting.wait(now, std::memory_order_acquire);
        return was;
    }

private:
    std::atomic<VIBTransactionWriter*> writer{nullptr};
    // The waits under way, on any thread.
    mutable std::atomic<int> waiting{0};
};

struct VIBTransaction
{
    // First, so that a value given to the record waits for the writer before the handle changes.
    VIBWriterPlace writer;
    // 0 while not started.
    isc_tr_handle handle = 0;
    // A statement has run in the transaction since it started.
    bool executed = false;
    // Started read-only: the server refuses every change in it.
    bool readOnly = false;
};

// The wait of every statement of the transaction for its writer (VIBTransactionWriter).
inline void AwaitWriterOf(const VIBTransaction& transaction)
{
    transaction.writer.Await();
}
