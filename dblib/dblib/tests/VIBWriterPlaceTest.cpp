// The writer's place of a transaction record, read by statements on other threads while the writer's owner sets it
// and takes the writer out before the writer goes.

#include "dblib/dblib/VIBTransaction.h"

#include "baselib/threads/tests/VTestThread.h"
#include "baselib/time/tests/WaitFor.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>

namespace
{
// A writer that counts the waits that reach it after its owner let it go.
class VCountingWriter final : public VIBTransactionWriter
{
public:
    void AwaitSent() override
    {
        // A wait that takes a while, as one for a block on its way does.
        for (int i = 0; i < 50; ++i)
        {
            if (released.load())
                ++late;
            std::this_thread::yield();
        }
    }

    std::atomic<bool> released{false};
    std::atomic<int> late{0};
};

// A writer with a block on its way until the test lets it land.
class VGatedWriter final : public VIBTransactionWriter
{
public:
    void AwaitSent() override
    {
        ++entered;
        while (!landed.load())
            std::this_thread::yield();
    }

    std::atomic<int> entered{0};
    std::atomic<bool> landed{false};
};
} // namespace

// Writers come and go on one thread while another thread's statements wait for whichever is in the place: no wait
// reaches a writer after its owner took it out and let it go.
TEST(WriterPlace, NoWaitReachesAWriterTakenOutOfThePlace)
{
    VIBTransaction transaction;
    std::array<VCountingWriter, 2000> writers;
    std::atomic<bool> done{false};
    std::atomic<std::size_t> waits{0};
    VTestThread statements(
        [&]
        {
            while (!done.load())
            {
                AwaitWriterOf(transaction);
                ++waits;
            }
        });
    for (VCountingWriter& writer : writers)
    {
        EXPECT_EQ(transaction.writer.Exchange(&writer), nullptr);
        // The writer is in the place until the other thread has waited for it once or more.
        const std::size_t before = waits.load();
        while (waits.load() < before + 2)
            std::this_thread::yield();
        EXPECT_EQ(transaction.writer.Exchange(nullptr), &writer);
        writer.released = true;
    }
    done = true;
    statements.Join();
    int late = 0;
    for (const VCountingWriter& writer : writers)
        late += writer.late.load();
    EXPECT_EQ(late, 0);
}

// A writer taken out of the place is waited for only by the waits that found it: the owner that takes it out goes
// on once they have returned, though a statement of another thread waits meanwhile for the next writer, whose block
// may need the owner to go on, and though statements keep coming.
TEST(WriterPlace, TakingAWriterOutWaitsOnlyForTheWaitsThatFoundIt)
{
    VIBTransaction transaction;
    VGatedWriter first;
    VGatedWriter next;
    transaction.writer.Exchange(&first);
    VTestThread foundFirst([&] { AwaitWriterOf(transaction); });
    ASSERT_TRUE(WaitFor([&] { return first.entered.load() == 1; }));
    std::atomic<bool> takenOut{false};
    VTestThread owner(
        [&]
        {
            EXPECT_EQ(transaction.writer.Exchange(nullptr), &first);
            takenOut = true;
        });
    ASSERT_TRUE(WaitFor([&] { return transaction.writer.Get() == nullptr; }));
    EXPECT_EQ(transaction.writer.Exchange(&next), nullptr);
    VTestThread foundNext([&] { AwaitWriterOf(transaction); });
    ASSERT_TRUE(WaitFor([&] { return next.entered.load() == 1; }));
    EXPECT_FALSE(takenOut.load()) << "the writer was taken out while a wait held it";
    first.landed = true;
    foundFirst.Join();
    EXPECT_TRUE(WaitFor([&] { return takenOut.load(); }, std::chrono::seconds(10)))
        << "the owner waits for a wait that found the next writer";
    next.landed = true;
    foundNext.Join();
    owner.Join();
    EXPECT_EQ(transaction.writer.Exchange(nullptr), &next);
}
