#pragma once

// The colour theme of the windows. The dark theme is the developer setting DEBUG_DARK_THEME of the ".debug"
// file (any value that is not 0 turns it on); a colour takes its dark value only while the theme is on and
// the system reports a dark appearance, so with a light system the windows keep their own colours.

#include <wx/colour.h>

class wxWindow;

// True when DEBUG_DARK_THEME is not 0 (a NaN counts as on).
bool IsDarkThemeEnabled();
// The dark theme is on and the system appearance is dark, asked anew on every call.
bool IsDarkColourMode();

// The ten colours of the themed controls, built for one window. Roles: 0 error lines, 1 warning lines,
// 2 debug lines, 3 text (information lines), 4 navy, 5 background, 6 and 7 row backgrounds of lists, 8 light
// red, 9 light blue.
class VThemeColours
{
public:
    explicit VThemeColours(const wxWindow* window);

    // The colour of role 0..9; any other role gives an invalid colour.
    wxColour GetColour(int role) const;

private:
    // Declared in the order of the roles 0, 1, 2, 3, 4, 5, 8, 9, 6, 7.
    wxColour error;
    wxColour warning;
    wxColour debug;
    wxColour text;
    wxColour navy;
    wxColour background;
    wxColour lightRed;
    wxColour lightBlue;
    wxColour rowLight;
    wxColour rowGrey;
};

// For top-level windows once they are built: requests a dark title bar when the theme is on, then colours
// the window tree.
void ApplyWindowTheme(wxWindow* window);
// Colours the window and all its children (children first) with roles 5 and 3; nothing when the theme is
// off. A colour the toolkit refuses is logged at debug level and the walk goes on.
void ApplyThemeColours(wxWindow* window);
