#pragma once

// The confirmation of commands that run under a progress window: the yes/no box goes over that window, which is
// shown for it at once if the operation has not yet lasted long enough to show it, so that its "Отмена" stays at
// hand while the question is open.

#include "calclib/reports/VXMLCommandRunner.h"

class VProgressWindow;

class VConfirmOverProgress final : public VConfirm
{
public:
    // The window outlives every question.
    explicit VConfirmOverProgress(VProgressWindow& progress) : progress(progress) {}
    // True when the box is answered "Да".
    bool Confirm(const std::wstring& title, const std::wstring& question) override;

private:
    VProgressWindow& progress;
};
