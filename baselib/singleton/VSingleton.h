#pragma once

// Process-wide objects that a program fills before the rest of its code may use them.
//
// A class T derives from VSingleton<T> and gets Instance() (the one object, built with T's default constructor on the
// first call) and an initialised flag, false until SetInitialized. T names itself for the error texts with a constant
//   static constexpr const char* SingletonClassName = "VCalcOptions";
// so that the texts do not depend on how a compiler spells type names. The code that fills the object (at start-up,
// from files) sets the flag. Instance() alone checks nothing: before the flag is set it gives the object with its
// defaults. Only a reader that asks through CheckInitialized(Instance()) gets the "not initialised" error for an
// object that was never filled, so readers that must not see defaults ask that way.

#include <boost/interprocess/sync/scoped_lock.hpp>
#include <boost/interprocess/sync/spin/mutex.hpp>

#include <atomic>

// Raises "Object %1% is not initialaized." with "class " and the class name, in the location form "%1% %2%:%3%".
[[noreturn]] void ThrowSingletonNotInitialized(const char* className);

template <class T> class VSingleton
{
public:
    // The process-wide object; created on the first call and destroyed at process exit. Every call takes the
    // class's spin lock for a moment, not only the first one.
    static T& Instance() { return Holder().object; }

    static bool IsInitialized() { return Holder().initialized.load(std::memory_order_acquire); }

    static void SetInitialized() { Holder().initialized.store(true, std::memory_order_release); }

    // The object back to its defaults and not initialised, as before start-up: for a test that filled it, so that
    // nothing of it is left for the next.
    static void Reset()
    {
        Instance() = T();
        Holder().initialized.store(false, std::memory_order_release);
    }

    // The object when its initialised flag is set; otherwise the "not initialised" error.
    static T& CheckInitialized(T& object)
    {
        if (!IsInitialized())
            ThrowSingletonNotInitialized(T::SingletonClassName);
        return object;
    }

    static const T& CheckInitialized(const T& object)
    {
        if (!IsInitialized())
            ThrowSingletonNotInitialized(T::SingletonClassName);
        return object;
    }

protected:
    VSingleton() = default;
    ~VSingleton() = default;

private:
    struct VHolder
    {
        T object;
        std::atomic<bool> initialized{false};
    };

    static VHolder& Holder()
    {
        // Every lookup of the holder, its creation included, runs under the class's own spin lock (one lock per
        // class T); Boost.Interprocess keeps that lock in its detail namespace. The holder is a function-local
        // static, so it is made once and destroyed at process exit. The lock does not guard the object's use:
        // what a caller does with the reference afterwards is the caller's to serialise.
        static boost::interprocess::ipcdetail::spin_mutex creationLock;
        boost::interprocess::scoped_lock<boost::interprocess::ipcdetail::spin_mutex> guard(creationLock);
        static VHolder holder;
        return holder;
    }
};
