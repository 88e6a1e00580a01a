// The writer's place of a transaction record, read by statements on other threads while the writer's owner sets it
// and takes the writer out before the writer goes.

#include "dblib/dblib/VIBTransaction.h"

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
} // namespace

// Writers come and go on one thread while another thread's statements wait for whichever is in the place: no wait
// reaches a writer after its owner took it out and let it go.
TEST(WriterPlace, NoWaitReachesAWriterTakenOutOfThePlace)
{
    VIBTransaction transaction;
    std::array<VCountingWriter, 2000> writers;
    std::atomic<bool> done{false};
    std::atomic<std::size_t> waits{0};
    std::thread statements(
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
    statements.join();
    int late = 0;
    for (const VCountingWriter& writer : writers)
        late += writer.late.load();
    EXPECT_EQ(late, 0);
}
