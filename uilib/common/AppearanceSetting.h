#pragma once

// The application-wide appearance chosen in the ".ui" file of the config folder: 0 follow the system,
// 1 light, 2 dark. The start-up reads it before any window is built.

// The integer key "appearance"; 0 when the file or the key is missing or unreadable.
int ReadAppearanceSetting();

// Tells GTK the appearance: the toolkit of this version has no call for it, so GTK's setting
// "gtk-application-prefer-dark-theme" is set directly, looked up in the GTK library that the toolkit has loaded;
// before any window is created, so that every window is drawn in it. Any other value than 1 or 2 leaves GTK's own
// choice.
void ApplyAppearance(int appearance);
// Whether GTK draws the dark variant of its theme for this program.
bool PrefersDarkAppearance();
