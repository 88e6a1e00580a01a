#pragma once

// The program's end (SIGTERM) at the rides of a run that goes on the GUI thread under its progress window, one ride
// after the other: the run asks before each ride, and once the window is cancelled it ends there, the rides after it
// not begun, each ride begun before keeping what it stored.

#include <cstddef>
#include <cstdint>
#include <string>

class VProgressInterface;

// At the start of each ride of a run that goes on the GUI thread under its progress window: the window shown, so that
// the program's end asked for meanwhile (SIGTERM) reaches it, and true when the window is cancelled (the program asked
// to end): the run ends there, the rides after it not begun, each ride begun before keeping what it stored.
bool ProgramEnds(VProgressInterface& progress);
// The same within one piece of work on a file or in memory (the frames of a ride, the nodes of a document), at each
// of its steps (from 0): the window shown at the first step and then once in StepsPerLook steps (a look lets the
// window's events run, which costs far more than a step, and the steps between two looks pass within a moment); true
// once it is cancelled: the work ends there, keeping the file it works on as it was. A null window never ends.
inline constexpr std::uint64_t StepsPerLook = 1 << 14;
bool ProgramEndsAtStep(VProgressInterface* progress, std::uint64_t step);
// The same, with the closing line of the run cut short logged as a warning (ProgramEndText).
bool ProgramEndsTheRun(VProgressInterface& progress, const std::wstring& run, std::size_t started, std::size_t count);
// The same for a run whose window the user may cancel as well: the user's cancel and the program's end look alike
// here, so the closing line logged names no cause (CancelledRunText).
bool RunIsCancelled(VProgressInterface& progress, const std::wstring& run, std::size_t started, std::size_t count);
// The closing line of a run the program's end cut short, after what the run is ("Перешифровка прервана"):
// "Перешифровка прервана завершением программы: не начато файлов 3 из 10".
std::wstring ProgramEndText(const std::wstring& run, std::size_t started, std::size_t count);
// The warning of a piece of work on one file that the program's end cut short, after what the work is ("Загрузка
// кодов файлов ППР прервана"), and what it kept: "Загрузка кодов файлов ППР прервана завершением программы: файл не
// изменён".
std::wstring ProgramEndOfWorkText(const std::wstring& work, const std::wstring& kept);
// The closing line of a run cut short by its window's cancel, whoever pressed it:
// "Занесение измерительных данных в БД прервано: не начато файлов 1 из 2".
std::wstring CancelledRunText(const std::wstring& run, std::size_t started, std::size_t count);
