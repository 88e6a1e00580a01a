#include "grlib/sheets/VPageImageWriter.h"

#include <cmath>
#include <utility>

VPageImageWriter::VPageImageWriter(std::size_t workers) : workerCount(workers)
{
}

VPageImageWriter::~VPageImageWriter()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    // The workers leave once the queue is empty, so every image handed in is on disk after the join.
    for (std::thread& worker : workers)
        worker.join();
}

VCairoSurface VPageImageWriter::TakeSurface(double width, double height)
{
    const int w = static_cast<int>(std::lround(width));
    const int h = static_cast<int>(std::lround(height));
    {
        const std::lock_guard lock(mutex);
        for (auto it = spare.begin(); it != spare.end(); ++it)
            if (cairo_image_surface_get_width(it->get()) == w && cairo_image_surface_get_height(it->get()) == h)
            {
                VCairoSurface surface = std::move(*it);
                spare.erase(it);
                return surface;
            }
        // A surface of another size waits for no one: the sheets of a ride keep one orientation.
        spare.clear();
    }
    VCairoSurface surface;
    StoreSurface(surface, cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    return surface;
}

void VPageImageWriter::Write(VImageOutput image)
{
    image.context.reset();
    if (workerCount == 0)
    {
        image.WritePNG();
        const std::lock_guard lock(mutex);
        spare.push_back(std::move(image.surface));
        return;
    }
    std::unique_lock lock(mutex);
    Start();
    changed.wait(lock, [this] { return waiting.size() < workerCount; });
    const std::size_t inFlight = waiting.size() + busy + 1;
    errors.reserve(errors.size() + inFlight);
    spare.reserve(spare.size() + inFlight);
    waiting.push_back(std::move(image));
    lock.unlock();
    changed.notify_all();
}

void VPageImageWriter::Wait()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return waiting.empty() && busy == 0; });
}

std::vector<std::exception_ptr> VPageImageWriter::TakeErrors()
{
    const std::lock_guard lock(mutex);
    return std::exchange(errors, {});
}

// Called under the lock.
void VPageImageWriter::Start()
{
    while (workers.size() < workerCount)
        workers.emplace_back([this] { Work(); });
}

void VPageImageWriter::Work()
{
    std::unique_lock lock(mutex);
    for (;;)
    {
        changed.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (waiting.empty())
            return;
        VImageOutput image = std::move(waiting.front());
        waiting.pop_front();
        ++busy;
        lock.unlock();
        changed.notify_all();
        WriteOne(image);
        lock.lock();
        --busy;
        changed.notify_all();
    }
}

// Every failure of the writing, a full disk or no memory, becomes an error for the caller, and the surface goes
// back to the spares: Write reserved room for both, so nothing leaves the worker and it always counts itself idle
// again.
void VPageImageWriter::WriteOne(VImageOutput& image) noexcept
{
    std::exception_ptr error;
    try
    {
        image.WritePNG();
    }
    catch (...)
    {
        error = std::current_exception();
    }
    const std::lock_guard lock(mutex);
    if (error)
        errors.push_back(std::move(error));
    spare.push_back(std::move(image.surface));
}
