/*
 * Opens a settings file in the configuration folder and turns its stored texts into typed values.
 * The typed reads fetch the text, try to convert it and, when that fails, log a warning and return
 * what they return for an absent key. The verbatim read accepts any text, so it logs nothing.
 */
#include "uilib/program/SettingsFile.h"

#include <string>

#include <wx/fileconf.h>

#include "baselib/folders/VDirectory.h"
#include "baselib/folders/VFileName.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/WholeNumbers.h"
#include "uilib/program/VSettingsFile.h"

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wchar_t* name)
{
    return std::make_unique<VSettingsFile>(VFileName(VDirectory::Instance().GetConfigDir(), name).GetFullName());
}

void LogBadSetting(const wchar_t* key, const wxString& text)
{
    GetProgramLog().Write(
        VLogRecord(std::wstring(L"Неверное значение настройки ") + key + L": " + text.ToStdWstring(), LogLevelWarn));
}

std::optional<std::int32_t> ReadWholeSetting(const wxConfigBase& settings, const wchar_t* key)
{
    wxString text;
    if (!settings.Read(key, &text))
        return std::nullopt;
    const std::optional<std::int32_t> value = ParseWholeInt32(text.ToStdWstring());
    if (!value)
        LogBadSetting(key, text);
    return value;
}

bool ReadYesNoSetting(const wxConfigBase& settings, const wchar_t* key, bool fallback)
{
    wxString text;
    if (!settings.Read(key, &text))
        return fallback;
    // Lowered first, so "Yes" and "TRUE" count too; a key present with an empty value matches no
    // word and is logged.
    const wxString word = text.Lower();
    if (word == "1" || word == "yes" || word == "true" || word == "on")
        return true;
    if (word == "0" || word == "no" || word == "false" || word == "off")
        return false;
    LogBadSetting(key, text);
    return fallback;
}

namespace
{
// The toolkit expands variables in what its public reads return; its own read of the stored text does not.
class VVerbatimRead : public wxConfigBase
{
public:
    // DoReadString is protected in wxConfigBase. Naming it through the derived class gives access,
    // yet the pointer has the base's type, so it works on any settings object and still calls that
    // object's own override.
    static bool Read(const wxConfigBase& settings, const wxString& key, wxString* text)
    {
        return (settings.*(&VVerbatimRead::DoReadString))(key, text);
    }
};
} // namespace

std::optional<wxString> ReadVerbatimSetting(const wxConfigBase& settings, const wchar_t* key)
{
    wxString text;
    if (!VVerbatimRead::Read(settings, key, &text))
        return std::nullopt;
    return text;
}
