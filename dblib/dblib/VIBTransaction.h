#pragma once

// A client transaction handle as its caller holds it. The record does nothing when it goes away: a started
// transaction stays open until it is committed or rolled back through its connection, or the connection ends.

#include <ibase.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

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

    // A place found empty costs one load; a wait that finds a writer is counted in the turn of the writers taken
    // out so far, so that the one taking the next out waits for it and not for the waits that began after.
    void Await() const
    {
        if (writer.load() == nullptr)
            return;
        const struct VCounted
        {
            explicit VCounted(const VIBWriterPlace& place) : counts(place.waiting[Enter(place)]) {}
            ~VCounted() { Leave(counts); }
            std::atomic<int>& counts;
        } counted(*this);
        if (VIBTransactionWriter* const now = writer.load())
            now->AwaitSent();
    }
    VIBTransactionWriter* Get() const { return writer.load(); }
    // Returns once no wait holds the writer taken out; the waits that began after it was taken out, for the next
    // writer or none, are not waited for. Writers taken out on several threads at once are waited for in turn.
    VIBTransactionWriter* Exchange(VIBTransactionWriter* next)
    {
        VIBTransactionWriter* const was = writer.exchange(next);
        if (was == nullptr)
            return was;
        const std::lock_guard<std::mutex> oneAtATime(takingOut);
        std::atomic<int>& counts = waiting[turn.fetch_add(1) & 1];
        for (int now = counts.load(); now != 0; now = counts.load())
            counts.wait(now);
        return was;
    }

private:
    // The count of the turn that the wait entered: the turn's when it had not changed once the wait was counted.
    static unsigned Enter(const VIBWriterPlace& place)
    {
        for (unsigned seen = place.turn.load();;)
        {
            place.waiting[seen & 1].fetch_add(1);
            const unsigned now = place.turn.load();
            if (now == seen)
                return seen & 1;
            Leave(place.waiting[seen & 1]);
            seen = now;
        }
    }
    static void Leave(std::atomic<int>& counts)
    {
        if (counts.fetch_sub(1) == 1)
            counts.notify_all();
    }

    std::atomic<VIBTransactionWriter*> writer{nullptr};
    // The writers taken out so far, and the waits under way on any thread by the parity of the turn they entered:
    // every wait of a turn began before the writer of the turn's end was taken out. Sequentially consistent, so that a
    // wait counted after a writer was taken out cannot find it, nor one that found it go uncounted.
    mutable std::atomic<unsigned> turn{0};
    mutable std::array<std::atomic<int>, 2> waiting{};
    std::mutex takingOut;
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
    // Which begin in this process gave the transaction the number it runs under (a start, a commit that retains it):
    // what a caller keeps of the transaction's own state on the server (its context) holds while this stays.
    std::uint64_t begun = 0;
};

// The wait of every statement of the transaction for its writer (VIBTransactionWriter).
inline void AwaitWriterOf(const VIBTransaction& transaction)
{
    transaction.writer.Await();
}
