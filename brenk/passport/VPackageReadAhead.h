#pragma once

// The files of an import read to their ends ahead of the importers that need them whole: one thread of its own
// reads the value of each key (a package, a file), in the order of the steps that take them, while the driver
// prepares the run and its first steps run; an importer takes its value, read whole, instead of reading it itself.
// The files do not change while the import runs (the driver reads a copy, VPackageSnapshot), so that what was read
// ahead is what the importer walks, and nothing of a package is written before it was read to its end.
// The thread reads at most Ahead values past the furthest one a taker has asked for (each is a whole package in
// memory), a light value (a package of a few rows, which the caller tells) holding no place of them, so that the
// large package of a later step is read while the small ones before it are imported: it waits for the next take before
// it reads on, reads on to a value a taker waits for out of order, and stops once it is asked to (the run's end: done,
// failed or the program's): the value it reads then is given up at the read's next block, since the read looks at the
// stop between its blocks, so that a very large package read when the run ends never holds the end.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

template <class Key, class Value>
class VPackageReadAhead
{
public:
    // Reads the key's value to its end; once the stop is asked for, gives it up at its next block by throwing.
    using VRead = std::function<Value(const Key&, const std::stop_token&)>;

    // Whether a value read is light: it holds no place of the bound.
    using VLight = std::function<bool(const Value&)>;

    // Starts reading the values of the keys, each once, in their order; read and isLight must not touch what the
    // caller's threads change. No value is light without isLight.
    VPackageReadAhead(const std::vector<Key>& keys, VRead read, VLight isLight = nullptr) : read(std::move(read))
    {
        std::vector<std::pair<Key, std::promise<Value>>> promised;
        for (const Key& key : keys)
            if (!values.contains(key))
            {
                promised.emplace_back(key, std::promise<Value>());
                values.emplace(key, VAhead{promised.size(), promised.back().second.get_future()});
            }
        // A value left unread when the thread stops breaks its promise: nobody takes it, as the run has ended.
        reading = std::jthread(
            [this, reader = this->read, isLight = std::move(isLight), promised = std::move(promised)](
                std::stop_token stop) mutable
            {
                for (auto& [key, promise] : promised)
                {
                    if (!RoomFor(stop))
                        return;
                    try
                    {
                        Value value = reader(key, stop);
                        if (isLight && isLight(value))
                            Lighten();
                        promise.set_value(std::move(value));
                    }
                    catch (...)
                    {
                        promise.set_exception(std::current_exception());
                    }
                }
            });
    }
    // The thread (declared last, so gone first) is asked to stop, the value that it reads given up, and joined.
    ~VPackageReadAhead() = default;
    VPackageReadAhead(const VPackageReadAhead&) = delete;
    VPackageReadAhead& operator=(const VPackageReadAhead&) = delete;

    // The key's value once it is read (what the reading threw is thrown here); read here when it was not started
    // ahead or was taken already. One taker at a time.
    Value Take(const Key& key)
    {
        const auto found = values.find(key);
        if (found == values.end())
            return read(key, std::stop_token());
        std::future<Value> value = std::move(found->second.value);
        {
            // The thread reads on up to this value, however many wait before it.
            const std::lock_guard lock(mutex);
            wanted = std::max(wanted, found->second.order);
        }
        values.erase(found);
        room.notify_one();
        return value.get();
    }

    // How many values at most are read past the furthest one a taker has asked for.
    static constexpr std::size_t Ahead = 2;

private:
    // A value read ahead: its place in the thread's order (from 1) and what the thread makes of it.
    struct VAhead
    {
        std::size_t order;
        std::future<Value> value;
    };

    // Before the thread reads its next value: true once there is room for it (fewer than Ahead values that are not
    // light come after the furthest value a taker has asked for, so that a value passed over whose taker never comes
    // holds no place); false when the thread is asked to stop.
    bool RoomFor(const std::stop_token& stop)
    {
        std::unique_lock lock(mutex);
        const bool roomy = room.wait(lock, stop,
                                     [this]
                                     {
                                         const auto past =
                                             std::count_if(lightPlaces.begin(), lightPlaces.end(),
                                                           [this](std::size_t at) { return at > wanted; });
                                         return started < wanted + Ahead + static_cast<std::size_t>(past);
                                     });
        if (!roomy || stop.stop_requested())
            return false;
        ++started;
        return true;
    }

    // The value that the thread has just read is light.
    void Lighten()
    {
        const std::lock_guard lock(mutex);
        lightPlaces.push_back(started);
    }

    VRead read;
    std::map<Key, VAhead> values;
    std::mutex mutex;
    std::condition_variable_any room;
    // Under the mutex: the values the thread began to read, and the furthest place (from 1) a taker has asked for.
    std::size_t started = 0;
    std::size_t wanted = 0;
    // The places (from 1) of the light values read.
    std::vector<std::size_t> lightPlaces;
    std::jthread reading;
};
