#pragma once

// The application-wide appearance chosen in the ".ui" file of the config folder: 0 follow the system,
// 1 light, 2 dark. The start-up reads it before any window is built.

// The integer key "appearance"; 0 when the file or the key is missing or unreadable.
int ReadAppearanceSetting();
