#pragma once

// The appearance of the program's windows as the suite's setting asks (ReadAppearanceSetting: 0 follow the system,
// 1 light, 2 dark). The toolkit of this version has no call for it, so GTK is told directly through its setting
// "gtk-application-prefer-dark-theme", looked up in the GTK library that the toolkit has loaded; before any window
// is created, so that every window is drawn in it.

// Any other value than 1 or 2 leaves GTK's own choice.
void ApplyAppearance(int appearance);
// Whether GTK draws the dark variant of its theme for this program.
bool PrefersDarkAppearance();
