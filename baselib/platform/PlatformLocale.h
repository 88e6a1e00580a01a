#pragma once

// What the suite asks of the user's regional settings.

#include <locale>
#include <string>

namespace platform
{
// ";" when the decimal point of the user's numeric locale is ",", else ",".
std::wstring ListSeparator();

// The user's own locale, as the environment names it, made once (making one reads the locale's files); the classic
// one when the environment names a locale that is not installed.
const std::locale& UserLocale();

// The locale of a program of the suite: the user's own, but numbers are written and read with a decimal point whatever
// the user's settings, and texts and file names are UTF-8 (UseUtf8CodeSet).
void UseUserLocale();
// Where the code set of the character handling is not UTF-8 (a bare "C" or "POSIX" session), takes "C.UTF-8" for it:
// the database client and the file system receive Cyrillic file names in the code set of the process, and ASCII holds
// none of them.
void UseUtf8CodeSet();
// Whether the locale the environment names for the character handling (LC_ALL, LC_CTYPE, LANG) has the code set
// UTF-8, whatever the process took for itself; a locale that is not installed counts as "C".
bool SessionUsesUtf8();
}
