#include "brenk/passport/VImportWindowStop.h"

#include "baselib/progress/VProgressInterface.h"
#include "brenk/passport/VImportRun.h"

namespace
{
constexpr std::chrono::milliseconds WindowPause(50);
} // namespace

bool VImportWindowStop::Due() const
{
    return progress != nullptr && (!shown || std::chrono::steady_clock::now() - *shown >= WindowPause);
}

void VImportWindowStop::Show()
{
    if (!Due())
        return;
    if (beforeShow)
        beforeShow();
    progress->Update();
    // The pause counts from the end of the window's look, however long the look took.
    shown = std::chrono::steady_clock::now();
    cancelled = cancelled || progress->IsCancelled();
}

void VImportWindowStop::AtRow()
{
    Show();
    if (cancelled)
        throw VImportStopped();
}
