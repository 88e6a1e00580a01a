#pragma once

// The top-level windows that one process shows on the test display, known by the process id the toolkit puts on
// each of them (_NET_WM_PID). Other test programs share the display: their windows come and go while the list is
// read, and none of them counts.

#include <sys/types.h>

#include <string>
#include <vector>

// The UTF-8 titles (_NET_WM_NAME) of the mapped top-level windows of the process; none when no display answers.
std::vector<std::string> ShownWindowTitles(pid_t process);

// Whether a mapped top-level window of the process has exactly this title.
bool ShowsWindowTitled(pid_t process, const std::string& title);

// Whether a mapped top-level window of the process has a title with this text in it.
bool ShowsWindowTitleWith(pid_t process, const std::string& text);
