/*
 * Holds the one renderer of the process in a function-local static behind a mutex. The getter
 * returns a copy, so a caller draws without holding the lock.
 */
#include "calclib/dbwriter/CurvePictureRenderer.h"

#include <mutex>
#include <utility>

namespace
{
std::mutex& RendererMutex()
{
    static std::mutex mutex;
    return mutex;
}

VCurvePictureRenderer& InstalledRenderer()
{
    static VCurvePictureRenderer renderer;
    return renderer;
}
} // namespace

void SetCurvePictureRenderer(VCurvePictureRenderer renderer)
{
    const std::lock_guard lock(RendererMutex());
    InstalledRenderer() = std::move(renderer);
}

VCurvePictureRenderer GetCurvePictureRenderer()
{
    const std::lock_guard lock(RendererMutex());
    return InstalledRenderer();
}
