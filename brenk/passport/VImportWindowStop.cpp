#include "brenk/passport/VImportWindowStop.h"

#include "baselib/progress/VProgressInterface.h"
#include "brenk/passport/VImportRun.h"

namespace
{
constexpr std::chrono::milliseconds WindowPause(50);
} // namespace

void VImportWindowStop::AtRow()
{
    if (progress == nullptr)
        return;
    if (shown && std::chrono::steady_clock::now() - *shown < WindowPause)
        return;
    progress->Update();
    // The pause counts from the end of the window's look, however long the look took.
    shown = std::chrono::steady_clock::now();
    if (progress->IsCancelled())
        throw VImportStopped();
}
