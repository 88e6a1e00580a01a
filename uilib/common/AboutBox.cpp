#include "uilib/common/AboutBox.h"

#include <boost/format.hpp>
#include <boost/version.hpp>
#include <cairo.h>

#include <wx/msgdlg.h>
#include <wx/version.h>

#include "baselib/strlib/Strings.h"
#include "baselib/version/ProgramVersion.h"
#include "dblib/dblib/VIBService.h"

std::wstring AboutBoxText(const std::wstring& title)
{
    // The server is asked with the service account of the database layer, never with a built-in login.
    return boost::str(boost::wformat(L"%s\nРевизия %s\nВетка: %s\nСборка от %s - %s\nwxWidgets %d.%d.%d\nCairo %s\n"
                                     L"boost %s\nЛокальный сервер: %s\nКлиент: %s") %
                      title % GetProgramVersion() % GetProgramBranch() % CharsToWString(__DATE__) %
                      CharsToWString(__TIME__) % wxMAJOR_VERSION % wxMINOR_VERSION % wxRELEASE_NUMBER %
                      CharsToWString(cairo_version_string()) % CharsToWString(BOOST_LIB_VERSION) %
                      GetServerVersion("127.0.0.1") % GetClientVersion());
}

void ShowAboutBox(const std::wstring& title)
{
    wxMessageBox(wxString(AboutBoxText(title)), wxString::FromUTF8("О программе"), wxOK, nullptr);
}
