// The line of the time to the first window that a program started by scripts/run prints: once, when its window is
// up, with the seconds since the moment the script exported; nothing for a program started without the script.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include <wx/frame.h>

#include "uilib/common/FirstWindowTime.h"
#include "uilib/common/tests/WxTestApp.h"

namespace
{
double SecondsSinceEpoch()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// What the program prints while its main window is shown and its events run until the window is on the screen
// and a little longer, with TG_RUN_STARTED as given (none: the variable absent).
std::string OutputOfAStart(const char* started)
{
    if (started != nullptr)
        ::setenv("TG_RUN_STARTED", started, 1);
    else
        ::unsetenv("TG_RUN_STARTED");
    testing::internal::CaptureStdout();
    {
        const std::unique_ptr<wxFrame> frame(new wxFrame(nullptr, wxID_ANY, "Первое окно"));
        frame->Show();
        SayWhenFirstShown(*frame);
        PumpEventsUntil([&] { return frame->IsShownOnScreen(); });
        for (int round = 0; round < 5; ++round)
            PumpEvents();
        frame->Hide();
    }
    ::unsetenv("TG_RUN_STARTED");
    return testing::internal::GetCapturedStdout();
}
} // namespace

TEST(FirstWindowTime, AProgramStartedByTheScriptSaysOnceHowLongAfterItsStartTheWindowWasUp)
{
    EnsureWxStarted();
    char started[32];
    std::snprintf(started, sizeof started, "%.6f", SecondsSinceEpoch() - 5);
    const std::string output = OutputOfAStart(started);
    std::smatch line;
    ASSERT_TRUE(std::regex_match(
        output, line,
        std::regex("run: [^:\n]+: первое окно открыто через ([0-9]+\\.[0-9]) с после начала работы scripts/run\n")))
        << output;
    const double seconds = std::stod(line[1].str());
    // Five seconds before the start of this test, and the window up within the test's own generous wait.
    EXPECT_GE(seconds, 5.0);
    EXPECT_LT(seconds, 5.0 + 120);
}

TEST(FirstWindowTime, WithoutTheScriptsMomentNothingIsSaid)
{
    EnsureWxStarted();
    for (const char* started : {static_cast<const char*>(nullptr), "", "сейчас", "1767000000,5", "-3", "12 s"})
    {
        SCOPED_TRACE(started == nullptr ? "absent" : started);
        EXPECT_EQ(OutputOfAStart(started), "");
    }
}
