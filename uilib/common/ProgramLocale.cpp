#include "uilib/common/ProgramLocale.h"

#include <clocale>
#include <cstdlib>

#include <wx/translation.h>
#include <wx/uilocale.h>

#include "baselib/platform/PlatformLocale.h"

void UseProgramLocale()
{
    wxUILocale::UseDefault();
    platform::UseUserLocale();
    // Only the messages change: a whole Russian locale would change the session's dates as well, and the numbers'
    // decimal point that the suite's reading and writing of numbers relies on.
    if (std::setlocale(LC_MESSAGES, "ru_RU.UTF-8") != nullptr)
        // GTK's texts come from gettext, which takes the languages of LANGUAGE before the messages' locale.
        ::setenv("LANGUAGE", "ru", 1);
    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);
    translations->SetLanguage(wxLANGUAGE_RUSSIAN);
    translations->AddStdCatalog();
}
