/*
 * Reads the start moment from the environment once, then leaves an idle handler on the window that
 * prints the elapsed seconds the first time it finds the window on the screen.
 */
#include "uilib/common/FirstWindowTime.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include <wx/app.h>
#include <wx/window.h>

namespace
{
// Seconds since the epoch; none when the variable is absent or holds anything but a positive number.
std::optional<double> ReadRunStart()
{
    const char* text = std::getenv("TG_RUN_STARTED");
    if (text == nullptr)
        return std::nullopt;
    const char* end = text + std::strlen(text);
    double seconds = 0;
    // from_chars reads the decimal point whatever the locale, as the script writes it.
    const auto [stop, error] = std::from_chars(text, end, seconds);
    // A number with a tail, such as "12.5s", leaves stop before end and is refused; the negated
    // comparison refuses a NaN as well.
    if (error != std::errc() || stop != end || !(seconds > 0))
        return std::nullopt;
    return seconds;
}

double SecondsSinceEpoch()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
} // namespace

void SayWhenFirstShown(wxWindow& window)
{
    const std::optional<double> started = ReadRunStart();
    if (!started)
        return;
    // Shared because Bind stores its own copy of the handler: the flag outlives this call, and it
    // keeps later idle events from printing again.
    auto said = std::make_shared<bool>(false);
    window.Bind(wxEVT_IDLE,
                [&window, started = *started, said](wxIdleEvent& event)
                {
                    // Skipped first, so that other idle handlers run whichever way this one ends.
                    event.Skip();
                    if (*said || !window.IsShownOnScreen())
                        return;
                    *said = true;
                    const std::string program =
                        wxTheApp != nullptr ? wxTheApp->GetAppName().utf8_string() : std::string();
                    std::printf("run: %s: первое окно открыто через %.1f с после начала работы scripts/run\n",
                                program.c_str(), SecondsSinceEpoch() - started);
                    std::fflush(stdout);
                });
}
