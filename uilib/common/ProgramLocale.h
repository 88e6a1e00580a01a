#pragma once

// The locale a program of the suite starts in, before its first window.

// The toolkit's locale of the user's session (wxUILocale) with the toolkit's own translations of that language
// (the system's "wxstd" catalogue: stock buttons, file and message dialogs), then the suite's locale
// (platform::UseUserLocale: numbers with a decimal point, UTF-8 texts).
void UseProgramLocale();
