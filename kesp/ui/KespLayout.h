#pragma once

// The three layouts of the main window and the choice among them by the settings and the display width.

#include <string>

enum class VKespLayout
{
    Compact,
    Standard,
    Extended,
};

struct VKespLayoutChoice
{
    VKespLayout layout;
    // The warning for the log when the settings asked for another layout than the screen allows; empty otherwise.
    std::wstring warning;
};

// Compact below 1280 pixels or when asked; extended when asked and at least 1920 pixels wide; standard otherwise.
VKespLayoutChoice ChooseKespLayout(bool compactMode, bool expandedMode, int displayWidth);
