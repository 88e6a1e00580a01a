#include "uilib/common/VThemeColours.h"

#include <wx/gdicmn.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "baselib/log/VProgramLog.h"
#include "baselib/settings/DeveloperSettings.h"

namespace
{
// The toolkit's colour database by name: the colours are the toolkit's own "navy", "dim grey" and so on.
wxColour Named(const char* name)
{
    return wxTheColourDatabase->Find(name);
}

wxColour Either(bool dark, const char* darkName, const char* lightName)
{
    return Named(dark ? darkName : lightName);
}

wxColour Either(bool dark, const wxColour& darkColour, const wxColour& lightColour)
{
    return dark ? darkColour : lightColour;
}

void LogThemeFailure(const wchar_t* what, const wxWindow* window)
{
    GetProgramLog().Write(
        VLogRecord(std::wstring(what) + L" [" + window->GetName().ToStdWstring() + L"]", LogLevelDebug));
}
} // namespace

bool IsDarkThemeEnabled()
{
    // A NaN does not compare equal to 0, so it turns the theme on as any other value would.
    return !(DEBUG_DARK_THEME::Instance().GetValue() == 0.0);
}

bool IsDarkColourMode()
{
    return IsDarkThemeEnabled() && wxSystemSettings::GetAppearance().IsDark();
}

VThemeColours::VThemeColours(const wxWindow* window)
    : error(192, 0, 0), warning(0, 0, 255), debug(128, 128, 128),
      text(Either(IsDarkColourMode(), Named("white"), window->GetForegroundColour())),
      navy(Either(IsDarkColourMode(), "light blue", "navy")),
      background(Either(IsDarkColourMode(), Named("dark grey"), window->GetBackgroundColour())),
      lightRed(Either(IsDarkColourMode(), wxColour(92, 0, 0), wxColour(255, 192, 192))),
      lightBlue(Either(IsDarkColourMode(), wxColour(0, 0, 92), wxColour(192, 192, 255))),
      rowLight(Either(IsDarkColourMode(), "dim grey", "light grey")), rowGrey(Named("grey"))
{
}

wxColour VThemeColours::GetColour(int role) const
{
    switch (role)
    {
    case 0:
        return error;
    case 1:
        return warning;
    case 2:
        return debug;
    case 3:
        return text;
    case 4:
        return navy;
    case 5:
        return background;
    case 6:
        return rowLight;
    case 7:
        return rowGrey;
    case 8:
        return lightRed;
    case 9:
        return lightBlue;
    default:
        return wxNullColour;
    }
}

void ApplyWindowTheme(wxWindow* window)
{
    // The dark title bar is a request of the desktop's window manager on other systems; under GTK the
    // decorations follow the desktop theme, so only the window colours below are ours to set.
    ApplyThemeColours(window);
}

void ApplyThemeColours(wxWindow* window)
{
    if (window == nullptr || !IsDarkThemeEnabled())
        return;
    const VThemeColours colours(window);
    for (wxWindow* child : window->GetChildren())
        ApplyThemeColours(child);
    window->SetBackgroundStyle(wxBG_STYLE_COLOUR);
    if (!window->SetBackgroundColour(colours.GetColour(5)))
        LogThemeFailure(L"Не удалось установить цвет фона", window);
    if (!window->SetForegroundColour(colours.GetColour(3)))
        LogThemeFailure(L"Не удалось установить цвет текста", window);
}
