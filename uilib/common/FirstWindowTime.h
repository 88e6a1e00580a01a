#pragma once

// The time to a program's first window, as scripts/run tells it: the script exports the moment it started as
// TG_RUN_STARTED (seconds since the epoch, a decimal point before the fraction), and the program it starts says on
// standard output, once, how many seconds after that its main window was first on the screen. Without the variable
// (a program started any other way) or with a value that is no such number, nothing is said.

class wxWindow;

// Watches the main window just shown: at the first idle time of the program with the window on the screen (its
// mapping and first paint handled), prints
// "run: <program>: первое окно открыто через N.N с после начала работы scripts/run", the program's name being the
// application's; the seconds with a decimal point, as every line of scripts/run writes them.
void SayWhenFirstShown(wxWindow& window);
