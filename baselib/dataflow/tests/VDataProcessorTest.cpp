/*
 * Exercises chains, parallel groups, fan-out and the pumping functions with small stages over
 * integers, shared pointers and a copy-counting element. The helper stages either log each call or
 * keep what they receive, so a test can compare the order in which stages were fed, drained,
 * flushed and destroyed as well as the results. The usual course is Put, then PumpTo for the
 * results that are ready, then Flush or FlushAndPump for those held back. Stages refer to a log
 * owned by the test, which is declared before them because they still write to it when they are
 * destroyed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/dataflow/VDataProcessor.h"

namespace
{

using VLog = std::vector<std::string>;

// Collects what reaches it.
class VSink : public VDataIn<int>
{
public:
    void Put(const int& element) override { received.push_back(element); }
    std::vector<int> received;
};

// Holds back its newest element until the next input, a drain or the end of data; logs its calls.
class VHoldLast : public VDataProcessor<int, int>
{
public:
    VHoldLast(std::string name, VLog& log) : name(std::move(name)), log(log) {}
    ~VHoldLast() override { log.push_back(name + ".destroyed"); }

    void Put(const int& element) override
    {
        log.push_back(name + ".Put" + std::to_string(element));
        queue.push_back(element);
        // A new input ends the effect of an earlier drain, so this element is held back again.
        drained = false;
    }
    void Drain() override
    {
        log.push_back(name + ".Drain");
        drained = true;
    }
    // The right-hand side is the number of elements that must stay behind. With 1 and 2 queued, 2
    // > 1 offers the 1; after its Pop, 1 > 1 is false and the 2 waits. After a drain or flush the
    // limit is 0 and the 2 is offered as well. A flush is final, since nothing resets its flag.
    bool HasData() override { return queue.size() > (flushed || drained ? 0 : 1); }
    // Counts the held-back element too, so a stage can have no data to offer and still not be
    // empty.
    bool IsEmpty() override { return queue.empty(); }
    int& Front() override { return queue.front(); }
    void Pop() override { queue.pop_front(); }
    void Flush() override
    {
        log.push_back(name + ".Flush");
        flushed = true;
    }
    // Only logs: the queue and both flags stay as they are, so a held element is still held
    // afterwards.
    void Clear() override { log.push_back(name + ".Clear"); }

private:
    std::string name;
    VLog& log;
    std::deque<int> queue;
    bool flushed = false;
    bool drained = false;
};

// Yields x and 10 x for every x.
class VTwice : public VQueuedDataProcessor<int, int>
{
public:
    void Put(const int& element) override
    {
        Emit(element);
        Emit(element * 10);
    }
};

// Adds an offset; a plain-queue stage without pending work.
class VAdd : public VQueuedDataProcessor<int, int>
{
public:
    explicit VAdd(int offset) : offset(offset) {}
    void Put(const int& element) override { Emit(element + offset); }

private:
    int offset;
};

// Produces the sum of its inputs as a summary in its end-of-data step.
class VSum : public VQueuedDataProcessor<int, int>
{
public:
    void Put(const int& element) override { sum += element; }
    // The sum leaves the stage only here, as Put emits nothing. It is not reset, so a second Clear
    // would emit it again.
    void Clear() override { Emit(sum); }

private:
    int sum = 0;
};

// Fails on every element, to show what a pump leaves behind in its source.
class VThrowing : public VDataIn<int>
{
public:
    void Put(const int&) override { throw std::runtime_error("stage failed"); }
};

// Runs until IsEmpty instead of while HasData, so with a stage such as VHoldLast it would also
// take the element that is still held back, where PumpTo leaves it.
std::vector<int> DrainAll(VDataOut<int>& out)
{
    VSink sink;
    while (!out.IsEmpty())
    {
        sink.Put(out.Front());
        out.Pop();
    }
    return sink.received;
}

} // namespace

TEST(DataChain, WithoutStagesPassesElementsThrough)
{
    VDataChain<int> chain;
    chain.Put(7);
    ASSERT_TRUE(chain.HasData());
    EXPECT_EQ(chain.Front(), 7);
    // A stage added later comes behind the pass-through stage, so what the latter still holds reaches it too.
    chain.AddProcessor(std::make_shared<VAdd>(100));
    chain.Put(8);
    // Both have the offset: the 7 was still waiting when the stage was added, the 8 came
    // afterwards.
    EXPECT_EQ(DrainAll(chain), (std::vector<int>{107, 108}));
}

TEST(DataChain, ClearDoesNotReachTheStages)
{
    VLog log;
    VDataChain<int> chain;
    chain.AddProcessor(std::make_shared<VHoldLast>("a", log));
    chain.Clear();
    // VHoldLast would have logged "a.Clear". A stage that does its work in Clear, as VSum does,
    // therefore does not get it done through the chain's Clear.
    EXPECT_EQ(log, VLog{});
}

TEST(DataChain, OneStageFlushIsThatStagesFlushOnly)
{
    VLog log;
    {
        VDataChain<int> chain;
        chain.AddProcessor(std::make_shared<VHoldLast>("a", log));
        chain.Flush();
        // Compared while the chain is alive, because leaving the block destroys the stage and adds
        // another entry.
        EXPECT_EQ(log, VLog{"a.Flush"});
    }
    EXPECT_EQ(log.back(), "a.destroyed");
}

TEST(DataChain, SeveralOutputsOfOneInputReachTheNextStageInTheSamePut)
{
    VLog log;
    VDataChain<int> chain;
    chain.AddProcessor(std::make_shared<VTwice>());
    chain.AddProcessor(std::make_shared<VHoldLast>("b", log));
    chain.Put(3);
    // One Put of 3 makes two results, and both must have moved on when it returns; moving one
    // result per input would leave the 30 in the first stage.
    EXPECT_EQ(log, (VLog{"b.Put3", "b.Put30"}));
    ASSERT_TRUE(chain.HasData());
    // The last stage holds back 30, its newest, and offers the 3.
    EXPECT_EQ(chain.Front(), 3);
}

TEST(DataChain, EachStageIsFlushedAfterEverythingBeforeItReachedIt)
{
    VLog log;
    VDataChain<int> chain;
    chain.AddProcessor(std::make_shared<VHoldLast>("a", log));
    chain.AddProcessor(std::make_shared<VHoldLast>("b", log));
    for (int x : {1, 2, 3})
        chain.Put(x);
    VSink early;
    PumpTo(chain, early);
    // After three inputs the first stage holds 3 and the second holds 2, so only the 1 has come
    // through.
    EXPECT_EQ(early.received, std::vector<int>{1});

    chain.Flush();
    // The 3 held by the first stage arrives between the two flushes. In the opposite order, a
    // stage that finishes its work in Flush would do so before it had seen its last input.
    EXPECT_EQ(log, (VLog{"a.Put1", "a.Put2", "b.Put1", "a.Put3", "b.Put2", "a.Flush", "b.Put3", "b.Flush"}));
    EXPECT_EQ(DrainAll(chain), (std::vector<int>{2, 3}));
}

// A pause of the data: each stage hands on what it holds to the next before that one is drained, and the data go
// on afterwards as before, to their end.
TEST(DataChain, DrainHandsOnWhatEachStageHoldsInOrderAndTheDataGoOn)
{
    VLog log;
    VDataChain<int> chain;
    chain.AddProcessor(std::make_shared<VHoldLast>("a", log));
    chain.AddProcessor(std::make_shared<VAdd>(100));
    chain.AddProcessor(std::make_shared<VHoldLast>("b", log));
    for (int x : {1, 2, 3})
        chain.Put(x);
    VSink sink;
    PumpTo(chain, sink);
    // At this point the first stage holds 3 and the last holds 102.
    EXPECT_EQ(sink.received, std::vector<int>{101});

    log.clear();
    chain.Drain();
    // The 3 is let go, becomes 103 in the middle stage and reaches the last stage before that one
    // is drained. Drained first, the last stage would take 103 as a new input, reset its flag and
    // hold it back.
    EXPECT_EQ(log, (VLog{"a.Drain", "b.Put103", "b.Drain"}));
    PumpTo(chain, sink);
    EXPECT_EQ(sink.received, (std::vector<int>{101, 102, 103}));

    // Held back again as before the pause.
    chain.Put(4);
    chain.Put(5);
    PumpTo(chain, sink);
    // The new inputs reset the drained flags: the first stage now holds 5 and the last holds 104,
    // so nothing is added.
    EXPECT_EQ(sink.received, (std::vector<int>{101, 102, 103}));
    chain.Flush();
    EXPECT_EQ(DrainAll(chain), (std::vector<int>{104, 105}));
}

TEST(DataChain, FailingStageLeavesTheElementAtTheHeadOfTheStageBefore)
{
    // Throws on its first input only.
    class VFailOnce : public VDataProcessor<int, int>
    {
    public:
        void Put(const int& element) override
        {
            if (!failed)
            {
                failed = true;
                throw std::runtime_error("stage failed");
            }
            received.push_back(element);
        }
        // Offers nothing onwards, so the chain yields no results; the test reads the received
        // elements directly.
        bool HasData() override { return false; }
        bool IsEmpty() override { return true; }
        int& Front() override { return received.front(); }
        void Pop() override {}
        void Flush() override {}
        void Clear() override {}
        std::vector<int> received;

    private:
        bool failed = false;
    };
    // The test keeps its own pointers to both stages, so it can look inside them while the chain
    // uses them.
    auto plain = std::make_shared<VTwice>();
    auto failing = std::make_shared<VFailOnce>();
    VDataChain<int> chain;
    chain.AddProcessor(plain);
    chain.AddProcessor(failing);
    // The first stage has queued 4 and 40 when the second throws on the 4. Both must stay queued,
    // which means that an element may be removed only after the next stage has accepted it.
    EXPECT_THROW(chain.Put(4), std::runtime_error);
    ASSERT_TRUE(plain->HasData());
    EXPECT_EQ(plain->Front(), 4);
    chain.Put(5); // moves what was left first, then the new results, in order
    EXPECT_EQ(failing->received, (std::vector<int>{4, 40, 5, 50}));
    EXPECT_TRUE(plain->IsEmpty());
}

// An element that counts its copies.
struct VCounted
{
    explicit VCounted(int value) : value(value) {}
    // Only copy construction is counted; moves and assignments leave the counter alone.
    VCounted(const VCounted& other) : value(other.value) { ++copies; }
    VCounted(VCounted&&) = default;
    VCounted& operator=(const VCounted&) = default;
    VCounted& operator=(VCounted&&) = default;
    int value;
    static inline int copies = 0;
};

// Passes on what it takes over; what it is put, it passes on as a copy.
template <typename T> class VHandOn : public VQueuedDataProcessor<T, T>
{
public:
    // The one copy of a Put is made here, and from then on the element takes the same path as one
    // handed over.
    void Put(const T& element) override { Take(T(element)); }
    void Take(T&& element) override { this->Emit(std::move(element)); }
};

// Passes a copy of what it is put.
template <typename T> class VCopyOn : public VQueuedDataProcessor<T, T>
{
public:
    // Without a Take of its own, this stage costs a copy even for an element that is handed over
    // to it.
    void Put(const T& element) override { this->Emit(element); }
};

TEST(DataChain, HandsElementsOverToTheStagesThatTakeThemAndCopiesForTheOthers)
{
    struct Case
    {
        bool copyingStage;
        bool taken;
        int copies;
    };
    // Putting instead of taking costs one copy in the first stage, and the copying stage costs one
    // more, so the last case expects 1 + 1 = 2. Passing results on between stages must add none.
    for (const Case c : {Case{false, true, 0}, Case{false, false, 1}, Case{true, true, 1}, Case{true, false, 2}})
    {
        SCOPED_TRACE(testing::Message() << c.copyingStage << c.taken);
        VDataChain<VCounted> chain;
        chain.AddProcessor(std::make_shared<VHandOn<VCounted>>());
        if (c.copyingStage)
            chain.AddProcessor(std::make_shared<VCopyOn<VCounted>>());
        chain.AddProcessor(std::make_shared<VHandOn<VCounted>>());
        // The counter is shared by all elements and would otherwise carry over from the case
        // before.
        VCounted::copies = 0;
        VCounted element(7);
        if (c.taken)
            chain.Take(std::move(element));
        else
            chain.Put(element);
        ASSERT_TRUE(chain.HasData());
        EXPECT_EQ(chain.Front().value, 7);
        EXPECT_EQ(VCounted::copies, c.copies);
    }
}

TEST(DataChain, APointerTakenOverByAFailingStageIsNotGivenAgain)
{
    using VPtr = std::shared_ptr<int>;
    // Keeps what it takes over and fails on the first.
    class VTakeAndFailOnce : public VDataProcessor<VPtr, VPtr>
    {
    public:
        void Put(const VPtr& element) override { Take(VPtr(element)); }
        void Take(VPtr&& element) override
        {
            // The pointer is moved out before the throw, which leaves the giver with a null one.
            // If the chain offered that element again, a null would turn up among the received.
            received.push_back(std::move(element));
            if (!failed)
            {
                failed = true;
                throw std::runtime_error("stage failed");
            }
        }
        bool HasData() override { return false; }
        bool IsEmpty() override { return true; }
        VPtr& Front() override { return received.front(); }
        void Pop() override {}
        void Flush() override {}
        void Clear() override {}
        std::vector<VPtr> received;

    private:
        bool failed = false;
    };
    auto failing = std::make_shared<VTakeAndFailOnce>();
    VDataChain<VPtr> chain;
    chain.AddProcessor(std::make_shared<VHandOn<VPtr>>());
    chain.AddProcessor(failing);
    EXPECT_THROW(chain.Take(std::make_shared<int>(4)), std::runtime_error);
    chain.Take(std::make_shared<int>(5));
    // Exactly two: the 4 was kept by the stage despite its failure and is not repeated when the 5
    // comes. This differs from a failing stage that has only Put, whose element stays queued for
    // another try.
    ASSERT_EQ(failing->received.size(), 2U);
    ASSERT_TRUE(failing->received[0] && failing->received[1]);
    EXPECT_EQ(*failing->received[0], 4);
    EXPECT_EQ(*failing->received[1], 5);
}

// A chain that hands a pointer over to a stage with members side by side, or to several receivers, gives each of
// them the element: none is given one that another took over.
TEST(DataChain, APointerHandedToSeveralConsumersReachesEveryOne)
{
    using VPtr = std::shared_ptr<int>;
    // Takes over what it is given and keeps it.
    class VKeep : public VDataIn<VPtr>
    {
    public:
        void Put(const VPtr& element) override { Take(VPtr(element)); }
        void Take(VPtr&& element) override { received.push_back(std::move(element)); }
        std::vector<VPtr> received;
    };
    const auto group = std::make_shared<VDataParallel<VPtr, VPtr>>();
    group->AddProcessor(std::make_shared<VHandOn<VPtr>>());
    group->AddProcessor(std::make_shared<VHandOn<VPtr>>());
    VDataChain<VPtr> chain;
    chain.AddProcessor(std::make_shared<VHandOn<VPtr>>());
    chain.AddProcessor(group);
    chain.Take(std::make_shared<int>(3));
    VKeep first;
    VKeep second;
    VMultipleIn<VPtr> receivers({&first, &second});
    PumpTo(chain, receivers);
    for (const VKeep* keep : {&first, &second})
    {
        // Each of the two members turns the one input into a result, and each receiver gets both
        // results.
        ASSERT_EQ(keep->received.size(), 2U);
        for (const VPtr& element : keep->received)
        {
            // A moved-from shared pointer is null, so a null here would mean that another consumer
            // had taken the element over first.
            ASSERT_TRUE(element);
            EXPECT_EQ(*element, 3);
        }
    }
}

TEST(DataChain, ReleasesStagesFromLastToFirst)
{
    VLog log;
    // This second owner outlives the chain, so the stage must survive when the chain lets go of
    // it.
    auto kept = std::make_shared<VHoldLast>("kept", log);
    {
        VDataChain<int> chain;
        chain.AddProcessor(std::make_shared<VHoldLast>("a", log));
        chain.AddProcessor(kept);
        chain.AddProcessor(std::make_shared<VHoldLast>("c", log));
    }
    // The stage in the middle is missing because the test still holds it; its entry comes only
    // when the test ends.
    EXPECT_EQ(log, (VLog{"c.destroyed", "a.destroyed"}));
}

TEST(DataParallel, WithoutMembersDropsEveryElement)
{
    VDataParallel<int, int> group;
    group.Put(1);
    group.Flush();
    EXPECT_TRUE(group.IsEmpty());
    EXPECT_FALSE(group.HasData());
    EXPECT_THROW(group.Front(), std::runtime_error); // an empty queue is never read past its end
    EXPECT_THROW(group.Pop(), std::runtime_error);
}

TEST(DataParallel, ResultsOfOneElementComeInMemberOrder)
{
    VDataParallel<int, int> group;
    group.AddProcessor(std::make_shared<VAdd>(100));
    group.AddProcessor(std::make_shared<VAdd>(200));
    group.Put(1);
    group.Put(2);
    VSink sink;
    PumpTo(group, sink);
    // Grouped by element, not by member: 101 and 201 come from the 1, then 102 and 202 from the 2.
    EXPECT_EQ(sink.received, (std::vector<int>{101, 201, 102, 202}));
}

TEST(DataParallel, ClearAndFlushCollectWhatMembersStillHold)
{
    VLog log;
    VDataParallel<int, int> group;
    group.AddProcessor(std::make_shared<VSum>());
    group.AddProcessor(std::make_shared<VHoldLast>("h", log));
    group.Put(4);
    group.Put(5);
    VSink sink;
    PumpTo(group, sink);
    // The sum says nothing before Clear and the holding member keeps the 5, so only the 4 is
    // ready.
    EXPECT_EQ(sink.received, std::vector<int>{4});

    group.Clear(); // the sum, and what the holding member still keeps after its own Clear
    // First 4 + 5 = 9 from the member added first, then the 5, which the group collects although
    // its member does not offer it through HasData.
    EXPECT_EQ(DrainAll(group), (std::vector<int>{9, 5}));
    group.Flush();
    // Clear has already collected the 5, so the flush finds nothing more.
    EXPECT_TRUE(group.IsEmpty());
    EXPECT_EQ(log, (VLog{"h.Put4", "h.Put5", "h.Clear", "h.Flush"}));
}

TEST(DataParallel, DrainCollectsWhatMembersHandOn)
{
    VLog log;
    VDataParallel<int, int> group;
    group.AddProcessor(std::make_shared<VHoldLast>("h", log));
    group.AddProcessor(std::make_shared<VAdd>(10));
    group.Put(4);
    group.Put(5);
    group.Drain();
    VSink sink;
    PumpTo(group, sink);
    // The first Put gives only 14, as the 4 is held back. The second releases the 4 and adds 15,
    // and the drain lets go of the 5.
    EXPECT_EQ(sink.received, (std::vector<int>{14, 4, 15, 5}));
    EXPECT_TRUE(group.IsEmpty());
}

TEST(MultipleIn, EmptyListDoesNothing)
{
    VMultipleIn<int> fanOut({});
    EXPECT_NO_THROW(fanOut.Put(1));
}

TEST(MultipleIn, NullEntryFailsAfterTheReceiversBeforeIt)
{
    VSink first, second, fourth;
    // Receivers are served in list order, so the null in third place ends the call after two of
    // them and the fourth gets nothing.
    VMultipleIn<int> fanOut({&first, &second, nullptr, &fourth});
    try
    {
        fanOut.Put(5);
        FAIL() << "no error";
    }
    catch (const std::runtime_error& error)
    {
        // Searching backwards from position 0 tests for a prefix, so the text after the colon may
        // vary.
        EXPECT_EQ(std::string(error.what()).rfind("Null pointer VDataProcessor.h:", 0), 0u) << error.what();
    }
    EXPECT_EQ(first.received, std::vector<int>{5});
    EXPECT_EQ(second.received, std::vector<int>{5});
    EXPECT_TRUE(fourth.received.empty());
}

TEST(Pump, HeldBackResultMovesOnlyAtEndOfData)
{
    VLog log;
    VHoldLast stage("a", log);
    VSink sink;
    stage.Put(1);
    // A lone element is also the newest, so there is nothing to move before the flush.
    PumpTo(stage, sink);
    EXPECT_TRUE(sink.received.empty());
    FlushAndPump(stage, sink);
    EXPECT_EQ(sink.received, std::vector<int>{1});
    EXPECT_TRUE(stage.IsEmpty());
}

TEST(Pump, ReturnsTheReceiverForTheNextStage)
{
    VDummyProcessor<int> first;
    VAdd second(1);
    VSink sink;
    first.Put(1);
    first.Put(2);
    // The inner call moves 1 and 2 into the second stage and returns that stage, which then serves
    // as the source of the outer call.
    PumpTo(PumpTo(first, second), sink);
    EXPECT_EQ(sink.received, (std::vector<int>{2, 3}));
}

TEST(Pump, FailingReceiverLeavesTheElementAtTheHead)
{
    VDummyProcessor<int> source;
    source.Put(1);
    source.Put(2);
    VThrowing receiver;
    EXPECT_THROW(PumpTo(source, receiver), std::runtime_error);
    // Nothing is lost: the element is still first in the source and could be pumped again to
    // another receiver.
    ASSERT_TRUE(source.HasData());
    EXPECT_EQ(source.Front(), 1);
}

TEST(Pump, OwnerEndsANetworkFromItsHead)
{
    // head -> group{sum, hold} -> tail chain; Clear where a stage has an end-of-data step, then FlushAndPump.
    VLog log;
    VDummyProcessor<int> head;
    VDataParallel<int, int> group;
    group.AddProcessor(std::make_shared<VSum>());
    group.AddProcessor(std::make_shared<VHoldLast>("h", log));
    VDataChain<int> tail;
    tail.AddProcessor(std::make_shared<VAdd>(1000));
    VSink sink;
    for (int x : {1, 2})
    {
        head.Put(x);
        PumpTo(PumpTo(PumpTo(head, group), tail), sink);
    }
    // With the second input the holding member released the 1, which the tail turned into 1001;
    // the 2 is still held and the sum stands at 3.
    EXPECT_EQ(sink.received, std::vector<int>{1001});

    FlushAndPump(head, group);
    // Clear belongs between these pumps: after the head has handed over its last input, or the sum
    // would be incomplete, and before the group is pumped, or the sum would miss the way to the
    // tail.
    group.Clear();
    FlushAndPump(group, tail);
    FlushAndPump(tail, sink);
    // The last two come in member order: the sum 3 as 1003, then the held 2 as 1002.
    EXPECT_EQ(sink.received, (std::vector<int>{1001, 1003, 1002}));
}
