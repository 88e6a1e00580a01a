#pragma once

// The settings files of a program in the user's settings folder and the typed reads of their values. A value that
// is not of its type is logged ("Неверное значение настройки KEY: TEXT") and read as absent: a damaged file costs
// the remembered value, never the start.

#include <cstdint>
#include <memory>
#include <optional>

#include <wx/string.h>

class wxConfigBase;
class wxFileConfig;

// The file of the name in the user's settings folder (".repair"), changed beside other programs as VSettingsFile
// tells; only the user's own file, as a global one would be one of /etc named after the program.
std::unique_ptr<wxFileConfig> OpenSettingsFile(const wchar_t* name);

// The warning line of the program log about the value of the key.
void LogBadSetting(const wchar_t* key, const wxString& text);

// The whole decimal number of the key (baselib/strlib/WholeNumbers.h); none when the key is absent or its value is
// not one.
std::optional<std::int32_t> ReadWholeSetting(const wxConfigBase& settings, const wchar_t* key);
// The yes/no of the key as the toolkit writes it ("1", "0") or in words; the fallback when the key is absent or its
// value is neither.
bool ReadYesNoSetting(const wxConfigBase& settings, const wchar_t* key, bool fallback);
// The text of the key as the file holds it, no environment variable expanded in it: a password's "$HOME" or
// "\$" is its own; none when the key is absent.
std::optional<wxString> ReadVerbatimSetting(const wxConfigBase& settings, const wchar_t* key);
