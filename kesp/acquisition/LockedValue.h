#pragma once

// Values shared between threads, each stored in front of its own mutex. A reader copies the value whole under
// the lock and works with the copy outside it; no code holds two of these locks at once.

#include <mutex>
#include <optional>
#include <utility>

#include "kesp/acquisition/BasicThread.h"

template <class T> class LockedValue
{
public:
    LockedValue() = default;
    explicit LockedValue(T initial) : value(std::move(initial)) {}
    LockedValue(const LockedValue&) = delete;
    LockedValue& operator=(const LockedValue&) = delete;

    T Get() const
    {
        const std::lock_guard lock(mutex);
        return value;
    }

    void Set(T newValue)
    {
        const std::lock_guard lock(mutex);
        value = std::move(newValue);
    }

    // Works on the value in place under the lock (a push into a queue, a block copy into a record) and returns
    // what the function returns; the function must not lock another shared value.
    template <class F> decltype(auto) Modify(F&& function)
    {
        const std::lock_guard lock(mutex);
        return std::forward<F>(function)(value);
    }

    // Reads the value in place under the lock (the size of a queue) and returns what the function returns.
    template <class F> decltype(auto) Read(F&& function) const
    {
        const std::lock_guard lock(mutex);
        return std::forward<F>(function)(static_cast<const T&>(value));
    }

private:
    T value{};
    mutable std::mutex mutex;
};

// A locked value whose reader learns that it changed: the writer assigns under the lock and then raises
// `changed`; the reader takes the value when `changed` is set.
template <class T> class PublishedValue : public LockedValue<T>
{
public:
    using LockedValue<T>::LockedValue;

    void Set(T newValue)
    {
        LockedValue<T>::Set(std::move(newValue));
        changed.set();
    }

    // Fills the value in place under the lock, then raises `changed`.
    template <class F> void Publish(F&& function)
    {
        LockedValue<T>::Modify(std::forward<F>(function));
        changed.set();
    }

    // The value when it changed since the last take, none otherwise. `changed` is reset before the copy, so a
    // write between the two is taken again later rather than lost.
    std::optional<T> TakeChanged()
    {
        if (!changed.is_set())
            return std::nullopt;
        changed.reset();
        return LockedValue<T>::Get();
    }

    threads::flag changed;
};
