/*
 * Reads the image server's address from a settings file and logs it, along with the joint-bar
 * pictures that would be requested. LogImageServerAddress returns the address, and the caller
 * passes it to LogJointImageRequest, so an empty one silences both.
 */
#include "kesp/chain/ImageServerLog.h"

#include <optional>
#include <sstream>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/VDebugSetting.h"
#include "baselib/strlib/Strings.h"

const RA_IMAGE_SERVER& RA_IMAGE_SERVER::Instance()
{
    // A function-local static: made once, safely against concurrent first use.
    static const RA_IMAGE_SERVER instance(DebugSettingsPath(VDebugFile::KespDebug));
    return instance;
}

RA_IMAGE_SERVER::RA_IMAGE_SERVER(const std::string& path)
{
    const std::optional<std::string> line = FindDebugSettingLine(path, "RA_IMAGE_SERVER");
    if (!line)
        return;
    // Extraction skips leading blanks and stops at the next one: "RA_IMAGE_SERVER = host1 x" gives
    // "host1". With nothing after the sign, value stays empty.
    std::istringstream rest(line->substr(line->find('=') + 1));
    std::string word;
    if (rest >> word)
        value = Utf8ToWString(word);
}

std::wstring LogImageServerAddress()
{
    const std::wstring& address = RA_IMAGE_SERVER::Instance().GetValue();
    if (!address.empty())
        VLogStream(LogLevelInfo) << L"Адрес сервера изображений: " << address;
    return address;
}

void LogJointImageRequest(const std::wstring& address, std::uint32_t systemCoord, std::int32_t side)
{
    // Coordinate 0 counts as no position, so nothing is logged for it.
    if (address.empty() || systemCoord == 0)
        return;
    const wchar_t* sideText = side == -1 ? L"лев." : side == 1 ? L"прав." : L"неопр.";
    VLogStream(LogLevelDebug) << L"Запрос изображения накладки: системная координата " << systemCoord << L"; сторона "
                              << sideText;
}
