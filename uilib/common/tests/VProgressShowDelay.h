#pragma once

// While it lives, progress windows are shown once their operation has lasted the delay, as in the programs; the test
// programs show them at once otherwise (WxTestApp), so that their tests see every operation's window however short
// the run.

#include <chrono>

#include "uilib/common/VProgressWindow.h"

class VProgressShowDelay
{
public:
    explicit VProgressShowDelay(std::chrono::milliseconds delay) : before(VProgressWindow::SetShowDelay(delay)) {}
    ~VProgressShowDelay() { VProgressWindow::SetShowDelay(before); }
    VProgressShowDelay(const VProgressShowDelay&) = delete;
    VProgressShowDelay& operator=(const VProgressShowDelay&) = delete;

private:
    std::chrono::milliseconds before;
};
