/*
 * Checks how detector nodes queue, hold back and release their output, using small integer nodes
 * whose results can be worked out by hand. Inputs go in through Put, ready outputs are pumped into
 * a sink, and the end-of-data helpers make a node give up what it still keeps. A section boundary
 * is told apart from the end of the ride: pending elements survive the first and come out at the
 * second. The log entry for unread output and the choice of the worst overstep in a run are
 * covered too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/tests/VLogCapture.h"
#include "calclib/detectors/VDetectorNode.h"
#include "calclib/overstep/tests/OverstepTestSupport.h"

namespace
{
// Emits every element at once.
class VPassNode : public VDetectorNode<int, int>
{
public:
    VPassNode() : VDetectorNode(L"VPassNode") {}
    void Put(const int& element) override { Emit(element); }
};

// Closes its pending elements only at the end of data, as the whole-ride detectors do; an element carries
// 100 times the node's number, so the producer of every output is known.
class VEndOfRideNode : public VDetectorNode<int, int>
{
public:
    explicit VEndOfRideNode(int number) : VDetectorNode(L"VEndOfRideNode"), number(number) {}
    void Put(const int& element) override
    {
        // Even elements leave at once and odd ones wait for Clear: node 3 given 1, 2, 5 emits 302
        // during the run, then 301 and 305 at the end.
        if (element % 2 == 0)
            Emit(number * 100 + element);
        else
            pending.push_back(number * 100 + element);
    }
    void Clear() override
    {
        for (int element : pending)
            Emit(element);
        // Without this a second Clear would emit the same elements again.
        pending.clear();
    }

private:
    int number;
    std::vector<int> pending;
};

// Keeps its newest output back: a later input may still change it.
class VHoldNewestNode : public VHoldBackNode<int, int>
{
public:
    VHoldNewestNode() : VHoldBackNode(L"VHoldNewestNode") {}
    void Put(const int& element) override
    {
        // A repeat of the newest element is swallowed, so 5, 5, 6 queues only 5 and 6. HasOutput
        // comes first because there may be no newest element to compare with.
        if (HasOutput() && Newest() == element)
            return;
        Emit(element);
    }
};

class VSink : public VDataIn<int>
{
public:
    void Put(const int& element) override { received.push_back(element); }
    std::vector<int> received;
};

std::vector<int> Ready(VDataOut<int>& node)
{
    VSink sink;
    PumpTo(node, sink);
    return sink.received;
}

std::size_t CountErrors(const VLogCapture& log, const std::string& text)
{
    std::size_t count = 0;
    for (const std::string& line : log.Texts(LogLevelError))
        count += line == text;
    return count;
}
} // namespace

TEST(DetectorNode, UnreadOutputIsLoggedOnceUnderTheClassName)
{
    // The nodes live in inner scopes so that they are destroyed before the log is counted. Two
    // unread elements in one node still make one entry.
    VLogCapture log;
    {
        VPassNode drained;
        drained.Put(1);
        Ready(drained);
    }
    EXPECT_EQ(CountErrors(log, "VPassNode: Необработанные данные..."), 0u);
    {
        VPassNode unread;
        unread.Put(1);
        unread.Put(2);
        VHoldNewestNode held;
        held.Put(7);
    }
    EXPECT_EQ(CountErrors(log, "VPassNode: Необработанные данные..."), 1u);
    EXPECT_EQ(CountErrors(log, "VHoldNewestNode: Необработанные данные..."), 1u);
}

TEST(DetectorNode, AHoldBackNodeReleasesItsNewestOnlyAtTheEndOfData)
{
    VHoldNewestNode node;
    node.Put(5);
    EXPECT_FALSE(node.HasData());
    EXPECT_FALSE(node.IsEmpty());
    node.Put(5);
    node.Put(6);
    // The arrival of 6 frees 5, and 6 becomes the element held back.
    EXPECT_EQ(Ready(node), std::vector<int>{5});
    VSink sink;
    FinishAndPump(node, sink);
    EXPECT_EQ(sink.received, std::vector<int>{6});
    EXPECT_TRUE(node.IsEmpty());
}

TEST(DetectorNode, WholeRideNodesCloseNothingAtASectionBoundary)
{
    VDataParallel<int, int> group;
    group.AddProcessor(std::make_shared<VEndOfRideNode>(1));
    group.AddProcessor(std::make_shared<VEndOfRideNode>(2));
    group.Put(1);
    group.Put(2);
    // For one input, all that member 1 releases precedes what member 2 releases.
    EXPECT_EQ(Ready(group), (std::vector<int>{102, 202}));
    VSink sink;
    // 101 and 201 are pending here and must stay so; they appear only in the end-of-data result
    // below, grouped by member and not by input.
    FlushAndPump(group, sink);
    EXPECT_TRUE(sink.received.empty());
    group.Put(3);
    FinishAndPump(group, sink);
    EXPECT_EQ(sink.received, (std::vector<int>{101, 103, 201, 203}));
}

TEST(DetectorNode, TheLastSubNodeOfACompositeIsDrainedAfterItsEndOfDataStep)
{
    VPassNode first;
    VEndOfRideNode last(3);
    std::vector<int> own;
    auto ownQueue = MakeDataSink<int>([&](int element) { own.push_back(element); });
    for (int element : {1, 2, 5})
    {
        first.Put(element);
        PumpTo(first, last);
        PumpTo(last, ownQueue);
    }
    EXPECT_EQ(own, std::vector<int>{302});
    FinishAndPump(first, last);
    // The last node is finished only after the one before it has been finished into it, so that
    // late input could still reach it.
    FinishAndDrain(last, ownQueue);
    EXPECT_EQ(own, (std::vector<int>{302, 301, 305}));
}

TEST(DetectorNode, WorstInRangeTakesTheEarliestOfEquallySevereOversteps)
{
    VInstructionGuard instruction(L"ЦП-617");
    std::vector<VBasicOverstepPtr> run;
    for (auto [at, degree, value] : std::vector<std::tuple<double, std::size_t, double>>{
             {10, 2, 20}, {20, 3, 15}, {30, 3, 18}, {40, 3, 18}, {50, 1, 40}})
    {
        auto overstep = MakeTestOverstep(at, at + 1, value, 1);
        overstep->degree = degree;
        run.push_back(overstep);
    }
    // Degree outranks value: 40 with degree 1 loses. Of the degree 3 values 15, 18 and 18 the
    // first 18 wins, index 2. Over the first two elements, 15 with degree 3 beats 20 with degree
    // 2. An empty range gives its end.
    EXPECT_EQ(WorstInRange(run.begin(), run.end()) - run.begin(), 2);
    EXPECT_EQ(WorstInRange(run.begin(), run.begin() + 2) - run.begin(), 1);
    EXPECT_EQ(WorstInRange(run.end(), run.end()), run.end());
}
