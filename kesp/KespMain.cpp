// The on-board program: no arguments; everything it does lives in its library.

#include "kesp/ui/VKespApp.h"

wxIMPLEMENT_APP(VKespApp);
