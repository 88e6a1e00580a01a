#pragma once

// The node forms shared by the stages and detectors of the overstep chain, over the data-flow framework.
//
// Every node keeps one contract. After each Put its driver moves elements out while HasData; at a section
// boundary (a kilometre or division change) it calls Flush and drains the node until IsEmpty; at the end of the
// ride it calls Clear (the end-of-data step), then Flush, and drains until IsEmpty. Nodes that evaluate per
// section act in Flush; nodes that evaluate once per ride act in Clear and so close nothing at a boundary.
// Nothing reorders a node's queue: what enters first leaves first.

#include <string>
#include <utility>

#include "baselib/dataflow/VDataProcessor.h"
#include "calclib/overstep/VOverstepGroupDetector.h"
#include "calclib/overstep/VOverstepSeverity.h"

// A node whose output is a plain queue. A node destroyed with unread output reports it once in the program log
// under its own class name, in the common words unless the node has words of its own; the elements are released.
template <typename In, typename Out> class VDetectorNode : public VQueuedDataProcessor<In, Out>
{
public:
    explicit VDetectorNode(const wchar_t* className, const wchar_t* unreadWords = UNPROCESSED_DATA_WORDS)
        : className(className), unreadWords(unreadWords)
    {
    }
    VDetectorNode(const VDetectorNode&) = delete;
    VDetectorNode& operator=(const VDetectorNode&) = delete;
    ~VDetectorNode() override
    {
        if (!this->IsEmpty())
            LogUnprocessedOversteps(className, unreadWords);
    }

private:
    const wchar_t* className;
    const wchar_t* unreadWords;
};

// A node whose newest output may still change: it is visible to HasData once a later one is queued or once the
// node has settled it (nothing it may still be given can change it), and otherwise leaves at the end of data when
// its driver drains the node until IsEmpty.
template <typename In, typename Out> class VHoldBackNode : public VDataProcessor<In, Out>
{
public:
    explicit VHoldBackNode(const wchar_t* className) : className(className) {}
    VHoldBackNode(const VHoldBackNode&) = delete;
    VHoldBackNode& operator=(const VHoldBackNode&) = delete;
    ~VHoldBackNode() override
    {
        if (!output.empty())
            LogUnprocessedOversteps(className);
    }

    bool HasData() override { return output.size() > 1 || (settled && !output.empty()); }
    bool IsEmpty() override { return output.empty(); }
    Out& Front() override
    {
        if (output.empty())
            OUT_OF_BOUNDS_ERROR;
        return output.front();
    }
    void Pop() override
    {
        if (output.empty())
            OUT_OF_BOUNDS_ERROR;
        output.pop_front();
    }
    void Flush() override {}
    void Clear() override {}

protected:
    void Emit(const Out& element)
    {
        output.push_back(element);
        settled = false;
    }
    // The newest element, which may still change until it is settled; the queue must not be empty.
    Out& Newest() { return output.back(); }
    bool HasOutput() const { return !output.empty(); }
    // Whether the newest element may still change: there is one and it is not settled.
    bool HoldsNewest() const { return !output.empty() && !settled; }
    // Nothing the node may still be given can change its newest element: it may leave at once.
    void SettleNewest() { settled = true; }

private:
    const wchar_t* className;
    std::deque<Out> output;
    bool settled = false;
};

// The end of data of a node: its Clear, then its Flush, then all its output into the receiver.
template <typename T, typename Receiver>
requires std::derived_from<Receiver, VDataIn<T>> Receiver& FinishAndPump(VDataOut<T>& source, Receiver& receiver)
{
    source.Clear();
    return FlushAndPump(source, receiver);
}

// The end of data of the last sub-node of a composite: its Clear, then all it holds into the receiver.
template <typename T, typename Receiver>
requires std::derived_from<Receiver, VDataIn<T>> Receiver& FinishAndDrain(VDataOut<T>& source, Receiver& receiver)
{
    source.Clear();
    while (!source.IsEmpty())
    {
        receiver.Put(source.Front());
        source.Pop();
    }
    return receiver;
}

// A receiver that appends what it is given to a callable, so that a composite can drain its last sub-node into
// its own queue or its detection logic.
template <typename T, typename Action> class VDataSink : public VDataIn<T>
{
public:
    explicit VDataSink(Action action) : action(std::move(action)) {}
    void Put(const T& element) override { action(element); }

private:
    Action action;
};

template <typename T, typename Action> VDataSink<T, Action> MakeDataSink(Action action)
{
    return VDataSink<T, Action>(std::move(action));
}

// The most severe of the oversteps in [first, last) by the severity order: the scan moves only to a strictly
// more severe one, so of equals the earliest wins. last for an empty range.
template <typename Iterator> Iterator WorstInRange(Iterator first, Iterator last)
{
    Iterator worst = first;
    for (Iterator i = first; i != last; ++i)
        if (CompareOverstepsBySeverity(*worst, *i))
            worst = i;
    return worst;
}
