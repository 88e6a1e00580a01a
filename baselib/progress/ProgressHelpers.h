#pragma once

// Progress reporting for operations that may run without a display: each helper does nothing when the
// pointer is null, else makes one call on it.

#include <string>

#include "baselib/progress/VProgressInterface.h"

void ProgressSetRange(VProgressInterface* progress, unsigned bar, unsigned maximum);
void ProgressSetPosition(VProgressInterface* progress, unsigned bar, unsigned value);
void ProgressStep(VProgressInterface* progress, unsigned bar);
void ProgressSetMessage(VProgressInterface* progress, unsigned line, const std::wstring& text);
void ProgressUpdate(VProgressInterface* progress);
// False without a display.
bool ProgressIsCancelled(VProgressInterface* progress);
