#include "baselib/platform/PlatformLocale.h"

#include <clocale>
#include <cstring>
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
    freelocale(user);
    return comma ? L";" : L",";
}
}
