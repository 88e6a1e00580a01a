// The log manager program: no arguments, no log of its own; it reads the log folder of the suite.

#include "ostif/VOstifApp.h"

wxIMPLEMENT_APP(VOstifApp);
