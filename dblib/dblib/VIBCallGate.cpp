/*
 * Keeps other threads' calls out of the client while one thread holds the connection. A call
 * counts itself, then looks at held; finding it set, it takes the count back and waits, and the
 * holder's own calls pass uncounted. The cancel waits for the count to reach zero, so Hold must
 * precede the bound's wait.
 */
#include "dblib/dblib/VIBCallGate.h"

VIBCallGate::Call::Call(VIBCallGate& gate)
    : gate(gate)
{
    counted = true;
    ++gate.othersInClient;
    if (!gate.held)
        return;
    // A waiting call left in the count would keep CancelOnceBoundPassed from ever seeing zero.
    gate.Left();
    std::unique_lock<std::mutex> lock(gate.mutex);
    const std::thread::id self = std::this_thread::get_id();
    gate.changed.wait(lock, [&] { return !gate.holder || *gate.holder == self; });
    counted = !gate.holder;
    if (counted)
        ++gate.othersInClient;
}

VIBCallGate::Call::~Call()
{
    if (counted)
        gate.Left();
}

void VIBCallGate::Left()
{
    --othersInClient;
    if (!held)
        return;
    // Taken and given up, so that a bound that found this call in the client is waiting already, or looks after it.
    {
        const std::lock_guard<std::mutex> lock(mutex);
    }
    changed.notify_all();
}

void VIBCallGate::Hold()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return !holder; });
    holder = std::this_thread::get_id();
    held = true;
    boundEnded = false;
}

void VIBCallGate::EndBound()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        boundEnded = true;
    }
    changed.notify_all();
}

void VIBCallGate::GiveBack()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        holder.reset();
        held = false;
    }
    changed.notify_all();
}

bool VIBCallGate::CancelOnceBoundPassed(std::chrono::milliseconds bound, const std::function<void()>& cancel)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (changed.wait_for(lock, bound, [this] { return boundEnded; }))
        return false;
    changed.wait(lock, [this] { return boundEnded || othersInClient == 0; });
    if (boundEnded)
        return false;
    // Runs with the mutex locked: a cancel that entered this gate or called EndBound would block
    // itself.
    cancel();
    return true;
}
