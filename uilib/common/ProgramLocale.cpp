#include "uilib/common/ProgramLocale.h"

#include <wx/translation.h>
#include <wx/uilocale.h>

#include "baselib/platform/PlatformLocale.h"

void UseProgramLocale()
{
    wxUILocale::UseDefault();
    // The language of the catalogue is the session's (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); a language without a
    // catalogue keeps the toolkit's English texts.
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->AddStdCatalog();
    platform::UseUserLocale();
}
