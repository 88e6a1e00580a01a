// The disconnect of a connection with transactions left open when the memory runs out on its way: whatever it had
// not ended stays in the connection's table of open transactions, to be ended still.

#include "dblib/dblib/tests/VIBTestDatabase.h"

#include "dblib/dblib/VIBDataHandler.h"

#include <cstdlib>
#include <new>

namespace
{
// The allocations of this thread still to go before one fails; none fails while it is negative.
thread_local long allocationsToFailure = -1;

class VFailingAllocation
{
public:
    explicit VFailingAllocation(long after) { allocationsToFailure = after; }
    ~VFailingAllocation() { allocationsToFailure = -1; }
    VFailingAllocation(const VFailingAllocation&) = delete;
    VFailingAllocation& operator=(const VFailingAllocation&) = delete;
};
} // namespace

namespace
{
void* Allocate(std::size_t size)
{
    if (allocationsToFailure >= 0 && allocationsToFailure-- == 0)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
} // namespace

// Every ordinary form, so that no block of one form is freed by another's (the sanitizers' own, which keep their
// blocks apart from malloc's); the aligned forms are left whole, theirs on both sides.
void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return AllocateOrNull(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

namespace
{
class DisconnectFault : public DbTest
{
protected:
    // The transactions of the connection that the engine has open, the one that asks among them, and those the
    // connection's table holds.
    std::pair<long, std::size_t> OpenInTheEngineAndInTheTable()
    {
        VIBTransaction asking;
        db->StartTransaction(asking);
        VIBDataHandlerParameter result;
        db->ExecuteQuery(asking,
                         "select count(*) from mon$transactions where mon$attachment_id = current_connection", result);
        const std::size_t table = db->GetOpenTransactionCount();
        db->Rollback(asking);
        return {static_cast<long>(result.GetField(0, 0).GetInt()), table};
    }
};
} // namespace

// An allocation fails at each place in turn of a disconnect with three transactions open (the log line of a
// rollback, the client's own work): where the disconnect breaks off, every transaction the engine still has open is
// in the table, and the next disconnect ends them all.
TEST_F(DisconnectFault, WhatARefusedDisconnectHadNotEndedStaysToBeEnded)
{
    constexpr long Places = 200;
    long brokenOff = 0;
    for (long place = 0; place < Places; ++place)
    {
        SCOPED_TRACE("allocation " + std::to_string(place));
        std::vector<VIBTransaction> left(3);
        for (VIBTransaction& transaction : left)
            db->StartTransaction(transaction);
        bool ended = false;
        try
        {
            const VFailingAllocation failing(place);
            db->Disconnect();
            ended = true;
        }
        catch (...)
        {
        }
        if (ended)
            break;
        ++brokenOff;
        if (db->IsConnected())
        {
            const auto [engine, table] = OpenInTheEngineAndInTheTable();
            EXPECT_GE(table, static_cast<std::size_t>(engine));
            db->Disconnect();
        }
        EXPECT_EQ(db->GetOpenTransactionCount(), 0u);
        Connect(*db);
    }
    EXPECT_GT(brokenOff, 0) << "no allocation failed";
    EXPECT_FALSE(db->IsConnected()) << "a disconnect went through at last";
}
