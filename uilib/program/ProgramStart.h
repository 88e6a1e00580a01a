#pragma once

// The start of a program of the suite and what becomes of an exception that leaves an event handler: a start that
// fails shows why and ends the program with exit code 3.

#include <functional>

class wxApp;
class wxFrame;

// The exit code of a start that failed, for every program of the suite.
inline constexpr int ProgramStartFailure = 3;

// What becomes of the exception in flight that left an event handler: the user's stop is an info line of the program
// log, the program's own errors, standard exceptions and thrown texts are shown in the error box; any other kind goes
// on, which ends the main loop.
void HandleMainLoopException();

// The first step of every program's main, before the toolkit and every thread of the suite and the toolkit start:
// SIGTERM and SIGINT noted until the program takes them (VProgramTermination::NoteSignalsUntilTaken), then the
// environment of the database client set (PrepareEmbeddedEngine), which the client reads at its first call and
// which no thread may read while it is written. One thread runs already: JavaScriptCore's, started while the program
// is loaded by the library that the toolkit's web view brings, which never reads the client's environment.
void PrepareProgramEnvironment();

// The start of a program that shows no window of its own and never takes the signals (a command of the command
// line): SIGTERM and SIGINT end it as the system ends a program, one that came since PrepareProgramEnvironment at
// once. The database client is made ready first (PrepareDatabaseClient): the handlers it sets at its first call would
// take the signals and let the program run on.
void StartProgramWithoutWindow();

// The first step of every program's start, before anything calls the database client: the program's language
// (UseProgramLocale), the database client made ready (PrepareDatabaseClient: the embedded engine's environment of
// the user's own, which the program's main has set already, so that it works beside a running server for any user
// and shares the database with the user's other programs, and the client's own signal handlers set),
// then SIGTERM and SIGINT taken by the program's end (VProgramTermination), whose close, when given, closes the main
// window in place of the top window's forced close.
void StartProgram(std::function<void()> close = {});

// The start of a program of the suite: StartProgram and the appearance, then the main window that create makes,
// shown over the whole screen as the application's top window, which a signal then closes. A start that fails shows
// why and ends the process with ProgramStartFailure.
wxFrame* OpenProgramMainWindow(wxApp& app, const std::function<wxFrame*()>& create);
// The box of an exception of unknown kind that ends the program.
void ShowUnknownExceptionBox();
// The box of a fatal error (a signal) that ends the program.
void ShowFatalErrorBox();
