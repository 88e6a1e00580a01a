#pragma once

// The locale a program of the suite starts in, before its first window.

// The suite's locale (platform::UseUserLocale: the session's dates, numbers with a decimal point, UTF-8 texts) with
// the toolkit's texts in Russian whatever the session's language: the toolkit's own Russian catalogue ("wxstd": stock
// buttons, file and message dialogs) and the messages of the locale ru_RU.UTF-8, which GTK's own dialogs follow, where
// the system has that locale.
void UseProgramLocale();
