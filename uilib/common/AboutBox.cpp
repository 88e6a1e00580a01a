#include "uilib/common/AboutBox.h"

#include <array>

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
                                     L"boost %s\n%s\nКлиент: %s") %
                      title % GetProgramVersion() % GetProgramBranch() % RussianBuildDate(__DATE__) %
                      CharsToWString(__TIME__) % wxMAJOR_VERSION % wxMINOR_VERSION % wxRELEASE_NUMBER %
                      CharsToWString(cairo_version_string()) % CharsToWString(BOOST_LIB_VERSION) % LocalServerLine() %
                      GetClientVersion());
}

void ShowAboutBox(const std::wstring& title)
{
    wxMessageBox(wxString(AboutBoxText(title)), wxString::FromUTF8("О программе"), wxOK, nullptr);
}

std::wstring RussianBuildDate(const std::string& compilerDate)
{
    static const std::array<const char*, 12> english = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const std::array<const wchar_t*, 12> russian = {L"января", L"февраля", L"марта",    L"апреля",
                                                           L"мая",    L"июня",    L"июля",     L"августа",
                                                           L"сентября", L"октября", L"ноября", L"декабря"};
    // "Mmm dd yyyy": the month, the day (a blank before a single digit) and the year.
    if (compilerDate.size() != 11 || compilerDate[3] != ' ' || compilerDate[6] != ' ')
        return StringToWString(compilerDate);
    for (std::size_t month = 0; month < english.size(); ++month)
        if (compilerDate.compare(0, 3, english[month]) == 0)
        {
            const std::size_t dayStart = compilerDate[4] == ' ' ? 5 : 4;
            return StringToWString(compilerDate.substr(dayStart, 6 - dayStart)) + L" " + russian[month] + L" " +
                   StringToWString(compilerDate.substr(7));
        }
    return StringToWString(compilerDate);
}

std::wstring LocalServerLine()
{
    // One question tells both: the version, or by the client's network error that no server runs (a refused login
    // means one does). The server answers repeated refused logins late, so it is asked once.
    const VServerVersionAnswer answer = AskServerVersion("127.0.0.1");
    if (answer.version)
        return L"Локальный сервер: " + *answer.version;
    // A server that answers but lets the service account in no further runs all the same: the line says so
    // rather than a failed connection, which a database opened through the embedded engine never made.
    return answer.noServer ? L"Локальный сервер не запущен; используется встроенная база"
                           : L"Локальный сервер: запущен, версия не получена (вход отклонен)";
}
