/*
 * Reads the user's regional settings from the environment and sets the process locale from them,
 * with numbers and code set overridden. ListSeparator and SessionUsesUtf8 each build a temporary
 * locale and free it, so their answers don't depend on whether UseUserLocale has run.
 */
#include "baselib/platform/PlatformLocale.h"

#include <clocale>
#include <cstring>
#include <stdexcept>
#include <langinfo.h>
#include <locale.h>

namespace platform
{
std::wstring ListSeparator()
{
    // The process keeps the C locale for numbers, so ask the user's own numeric locale directly.
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0))
        return L",";
    const char* point = nl_langinfo_l(RADIXCHAR, user);
    const bool comma = point != nullptr && std::strcmp(point, ",") == 0;
    // The text at point belongs to this locale, so it is compared before the locale is freed.
    freelocale(user);
    return comma ? L";" : L",";
}

const std::locale& UserLocale()
{
    static const std::locale user = []
    {
        try
        {
            return std::locale("");
        }
        catch (const std::runtime_error&)
        {
            return std::locale::classic();
        }
    }();
    return user;
}

void UseUserLocale()
{
    std::setlocale(LC_ALL, "");
    // Must follow the LC_ALL call, which sets the numeric category too and would bring a decimal
    // comma back.
    std::setlocale(LC_NUMERIC, "C");
    UseUtf8CodeSet();
}

namespace
{
bool IsUtf8(const char* codeSet)
{
    return codeSet != nullptr && (std::strcmp(codeSet, "UTF-8") == 0 || std::strcmp(codeSet, "utf8") == 0);
}
} // namespace

void UseUtf8CodeSet()
{
    // Looks at the locale the process has now, not at the environment, so UseUserLocale calls this
    // last.
    if (IsUtf8(nl_langinfo(CODESET)))
        return;
    std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool SessionUsesUtf8()
{
    locale_t session = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (session == static_cast<locale_t>(0))
        return false;
    const bool utf8 = IsUtf8(nl_langinfo_l(CODESET, session));
    freelocale(session);
    return utf8;
}
}
