#pragma once

// The data-flow framework that every stream computation runs on: stages take elements one at a time and
// yield elements, possibly of another type, which their consumer takes first-in-first-out.
//
// A stage that holds results back only because more data may come hands them on when its owner calls Drain from
// the head of a network to its end, while the data pause (a car that stands): unlike Flush, the data go on after it.
//
// End of data runs in two steps that an owner calls from the head of a network to its end: Clear (a stage
// completes or drops incomplete work and produces its end-of-data summaries), then Flush (the stage puts
// every result it still owes into its output). After Flush an output is drained while IsEmpty is false;
// before it, only while HasData is true, because a stage may hold back results that can still change.
//
// Nothing here locks: a network is driven by one thread at a time. Elements are copied into each queue
// they enter, except where a chain hands its stage an element that the queue lets go (Take), so element types
// are cheap to copy (shared pointers, small records).

#include <concepts>
#include <deque>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/strlib/VException.h"

template <typename T> class VDataIn
{
public:
    virtual ~VDataIn() = default;
    virtual void Put(const T& element) = 0;
    // The element from a caller that lets it go. A stage that keeps it or passes it on takes it over without a copy
    // (for shared pointers, without a count up and down); by default it is put as by Put.
    virtual void Take(T&& element) { Put(element); }
};

template <typename T> class VDataOut
{
public:
    virtual ~VDataOut() = default;
    // The head may be taken now; held-back results do not count.
    virtual bool HasData() = 0;
    // Nothing is held, released or held back.
    virtual bool IsEmpty() = 0;
    // Valid while HasData is true or IsEmpty is false, until the next Pop.
    virtual T& Front() = 0;
    virtual void Pop() = 0;
    // End of data: every result still owed goes to the output.
    virtual void Flush() = 0;
    // The end-of-data step an owner calls before Flush.
    virtual void Clear() = 0;
    // The data pause: results held back only for data to come go to the output; the stage goes on as before.
    virtual void Drain() {}
};

template <typename In, typename Out> class VDataProcessor : public VDataIn<In>, public VDataOut<Out>
{
};

template <typename T> class VDataChain;

// Whether T is a shared pointer, which is empty once moved from.
template <typename T> inline constexpr bool IS_SHARED_POINTER = false;
template <typename U> inline constexpr bool IS_SHARED_POINTER<std::shared_ptr<U>> = true;

// A stage whose output is a plain queue: everything it emits can be taken at once. Stages derive from it
// and call Emit; those with pending work override Flush or Clear. The output operations are final, so a
// chain may move elements straight out of the queue without a virtual call per element.
template <typename In, typename Out> class VQueuedDataProcessor : public VDataProcessor<In, Out>
{
public:
    bool HasData() final { return !output.empty(); }
    bool IsEmpty() final { return output.empty(); }
    Out& Front() final
    {
        if (output.empty())
            OUT_OF_BOUNDS_ERROR;
        return output.front();
    }
    void Pop() final
    {
        if (output.empty())
            OUT_OF_BOUNDS_ERROR;
        output.pop_front();
    }
    void Flush() override {}
    void Clear() override {}

protected:
    void Emit(const Out& element) { output.push_back(element); }
    void Emit(Out&& element) { output.push_back(std::move(element)); }

private:
    template <typename> friend class VDataChain;

    std::deque<Out> output;
};

// Passes every element through unchanged and in order.
template <typename T> class VDummyProcessor : public VQueuedDataProcessor<T, T>
{
public:
    void Put(const T& element) override { this->Emit(element); }
    void Take(T&& element) override { this->Emit(std::move(element)); }
};

// The final consumer of outputs that nobody needs.
template <typename T> class VNull : public VDataIn<T>
{
public:
    void Put(const T&) override {}
};

// Stages in series; the chain's output is that of its last stage. A chain without stages gets a
// pass-through stage on first use, so stages added afterwards come behind it.
template <typename T> class VDataChain : public VDataProcessor<T, T>
{
public:
    using VStage = VDataProcessor<T, T>;

    VDataChain() = default;
    VDataChain(const VDataChain&) = delete;
    VDataChain& operator=(const VDataChain&) = delete;
    // Releases the stages from the last to the first.
    ~VDataChain() override
    {
        while (!stages.empty())
            stages.pop_back();
    }

    void AddProcessor(std::shared_ptr<VStage> stage)
    {
        if (!stage)
            NULL_POINTER_ERROR;
        Append(std::move(stage));
    }

    void Put(const T& element) override
    {
        EnsureNotEmpty();
        stages[0].stage->Put(element);
        PumpStages();
    }

    void Take(T&& element) override
    {
        EnsureNotEmpty();
        stages[0].stage->Take(std::move(element));
        PumpStages();
    }

    // Each stage is flushed only after everything the stages before it produced has reached it.
    void Flush() override
    {
        EnsureNotEmpty();
        for (std::size_t i = 1; i < stages.size(); ++i)
        {
            VStage& from = *stages[i - 1].stage;
            VStage& to = *stages[i].stage;
            from.Flush();
            while (!from.IsEmpty())
            {
                to.Put(from.Front());
                from.Pop();
            }
        }
        stages.back().stage->Flush();
    }

    // Not passed on: the owner clears the stages that have an end-of-data step of their own.
    void Clear() override {}

    // Each stage is drained after what the stages before it handed on has reached it.
    void Drain() override
    {
        EnsureNotEmpty();
        for (std::size_t i = 1; i < stages.size(); ++i)
        {
            stages[i - 1].stage->Drain();
            PumpStage(i);
        }
        stages.back().stage->Drain();
    }

    bool HasData() override { return Last().HasData(); }
    bool IsEmpty() override { return Last().IsEmpty(); }
    T& Front() override { return Last().Front(); }
    void Pop() override { Last().Pop(); }

private:
    struct VLink
    {
        std::shared_ptr<VStage> stage;
        std::deque<T>* plainQueue; // the stage's output when it has the plain queue form, else null
    };

    void PumpStages()
    {
        // The count is read again at every step: a stage may extend the chain while it runs. The stages
        // themselves never move, so pointers to them stay valid when the list grows.
        for (std::size_t i = 1; i < stages.size(); ++i)
            PumpStage(i);
    }

    // Moves what stage i - 1 has ready into stage i.
    void PumpStage(std::size_t i)
    {
        VStage& from = *stages[i - 1].stage;
        std::deque<T>* fromQueue = stages[i - 1].plainQueue;
        VStage& to = *stages[i].stage;
        if (fromQueue)
            // The plain queue form of HasData, Front and Pop, without their virtual calls; what the queue holds is
            // handed over, as its Pop drops it.
            while (!fromQueue->empty())
                HandOver(*fromQueue, to);
        else
            while (from.HasData())
            {
                to.Put(from.Front());
                from.Pop();
            }
    }

    // Hands the head of the queue to the stage and drops it. A stage that fails leaves the head where it was, to be
    // given again with the next element, unless the head is an empty pointer (the stage took it over before it
    // failed): that is dropped.
    static void HandOver(std::deque<T>& queue, VStage& to)
    {
        try
        {
            to.Take(std::move(queue.front()));
        }
        catch (...)
        {
            if constexpr (IS_SHARED_POINTER<T>)
                if (!queue.front())
                    queue.pop_front();
            throw;
        }
        queue.pop_front();
    }

    void Append(std::shared_ptr<VStage> stage)
    {
        auto* queued = dynamic_cast<VQueuedDataProcessor<T, T>*>(stage.get());
        stages.push_back(VLink{std::move(stage), queued ? &queued->output : nullptr});
    }

    void EnsureNotEmpty()
    {
        if (stages.empty())
            Append(std::make_shared<VDummyProcessor<T>>());
    }

    VStage& Last()
    {
        EnsureNotEmpty();
        return *stages.back().stage;
    }

    // Stages are only ever appended and are walked by index once per element and stage, so a vector: a
    // deque's indexing costs more than the work of a trivial stage.
    std::vector<VLink> stages;
};

// Members side by side: each element goes to every member in the order added, and the results of member 0
// for an element precede those of member 1 for the same element. Without members elements are dropped.
template <typename In, typename Out> class VDataParallel : public VQueuedDataProcessor<In, Out>
{
public:
    using VMember = VDataProcessor<In, Out>;

    VDataParallel() = default;
    VDataParallel(const VDataParallel&) = delete;
    VDataParallel& operator=(const VDataParallel&) = delete;
    // Releases the members from the last to the first.
    ~VDataParallel() override
    {
        while (!members.empty())
            members.pop_back();
    }

    void AddProcessor(std::shared_ptr<VMember> member)
    {
        if (!member)
            NULL_POINTER_ERROR;
        members.push_back(std::move(member));
    }

    void Put(const In& element) override
    {
        for (const auto& member : members)
        {
            member->Put(element);
            while (member->HasData())
            {
                this->Emit(member->Front());
                member->Pop();
            }
        }
    }

    void Flush() override
    {
        for (const auto& member : members)
        {
            member->Flush();
            CollectAll(*member);
        }
    }

    void Drain() override
    {
        for (const auto& member : members)
        {
            member->Drain();
            while (member->HasData())
            {
                this->Emit(member->Front());
                member->Pop();
            }
        }
    }

    // Also collects whatever the members hold after their own Clear.
    void Clear() override
    {
        for (const auto& member : members)
        {
            member->Clear();
            CollectAll(*member);
        }
    }

private:
    void CollectAll(VMember& member)
    {
        while (!member.IsEmpty())
        {
            this->Emit(member.Front());
            member.Pop();
        }
    }

    std::deque<std::shared_ptr<VMember>> members;
};

// Hands each element to every receiver in list order. Owns nothing: the receivers outlive it.
template <typename T> class VMultipleIn : public VDataIn<T>
{
public:
    VMultipleIn(std::initializer_list<VDataIn<T>*> receivers) : receivers(receivers) {}
    explicit VMultipleIn(std::vector<VDataIn<T>*> receivers) : receivers(std::move(receivers)) {}

    // A null entry fails after the receivers before it have the element.
    void Put(const T& element) override
    {
        for (VDataIn<T>* receiver : receivers)
        {
            if (!receiver)
                NULL_POINTER_ERROR;
            receiver->Put(element);
        }
    }

private:
    std::vector<VDataIn<T>*> receivers;
};

// Moves every ready element from the source into the receiver; returns the receiver, so that a network
// can be pumped stage after stage in one expression. The source is called through its own type: a stage with a
// plain output queue (final HasData, Front and Pop) is then pumped without a virtual call per element.
template <typename Source, typename Receiver>
requires requires(Source& source, Receiver& receiver)
{
    {
        source.HasData()
        } -> std::convertible_to<bool>;
    receiver.Put(source.Front());
    source.Pop();
}
Receiver& PumpTo(Source& source, Receiver& receiver)
{
    while (source.HasData())
    {
        receiver.Put(source.Front()); // before Pop, so the element is alive while the receiver copies it
        source.Pop();
    }
    return receiver;
}

// Ends the source's data and moves all of its output into the receiver; returns the receiver.
template <typename T, typename Receiver>
requires std::derived_from<Receiver, VDataIn<T>> Receiver& FlushAndPump(VDataOut<T>& source, Receiver& receiver)
{
    source.Flush();
    while (!source.IsEmpty())
    {
        receiver.Put(source.Front());
        source.Pop();
    }
    return receiver;
}
