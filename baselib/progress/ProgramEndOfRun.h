#pragma once

// The program's end (SIGTERM) at the rides of a run that goes on the GUI thread under its progress window, one ride
// after the other: the run asks before each ride, and once the window is cancelled it ends there, the rides after it
// not begun, each ride begun before keeping what it stored.

#include <cstddef>
#include <string>

class VProgressInterface;

// At the start of each ride of a run that goes on the GUI thread under its progress window: the window shown, so that
// the program's end asked for meanwhile (SIGTERM) reaches it, and true when the window is cancelled (the program asked
// to end): the run ends there, the rides after it not begun, each ride begun before keeping what it stored.
bool ProgramEnds(VProgressInterface& progress);
// The same, with the closing line of the run cut short logged as a warning (ProgramEndText).
bool ProgramEndsTheRun(VProgressInterface& progress, const std::wstring& run, std::size_t started, std::size_t count);
// The closing line of a run the program's end cut short, after what the run is ("Перешифровка прервана"):
// "Перешифровка прервана завершением программы: не начато файлов 3 из 10".
std::wstring ProgramEndText(const std::wstring& run, std::size_t started, std::size_t count);
