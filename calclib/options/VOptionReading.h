#pragma once

// What a reader derives from the options, kept until any option changes: code that asks the options for every
// frame reads them once and answers from its copy while the option change count stands still, so a changed option
// still takes effect at the next call. A reading that throws keeps nothing and is tried again at the next call.
//
// An object serves one thread; readers shared between threads keep one per thread (thread_local).

#include <cstdint>
#include <utility>

#include "calclib/options/VOptionVar.h"

template <class T> class VOptionReading
{
public:
    template <class Read> const T& Get(Read&& read)
    {
        const std::uint64_t count = OptionChangeCount();
        if (!valid || count != seen)
        {
            valid = false;
            value = std::forward<Read>(read)();
            seen = count;
            valid = true;
        }
        return value;
    }

private:
    T value{};
    std::uint64_t seen = 0;
    bool valid = false;
};
