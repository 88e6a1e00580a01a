/*
 * Passes progress reports on to a display that may be missing, so long operations can call these
 * at each step without testing the pointer themselves.
 */
#include "baselib/progress/ProgressHelpers.h"

void ProgressSetRange(VProgressInterface* progress, unsigned bar, unsigned maximum)
{
    if (progress)
        progress->SetRange(bar, maximum);
}

void ProgressSetPosition(VProgressInterface* progress, unsigned bar, unsigned value)
{
    if (progress)
        progress->SetPosition(bar, value);
}

void ProgressStep(VProgressInterface* progress, unsigned bar)
{
    if (progress)
        progress->Step(bar);
}

void ProgressSetMessage(VProgressInterface* progress, unsigned line, const std::wstring& text)
{
    if (progress)
        progress->SetMessage(line, text);
}

void ProgressUpdate(VProgressInterface* progress)
{
    if (progress)
        progress->Update();
}

bool ProgressIsCancelled(VProgressInterface* progress)
{
    // The pointer is tested first, so without a display work that polls this runs to its end.
    return progress && progress->IsCancelled();
}
