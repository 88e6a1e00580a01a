// The log manager program: no arguments, no log of its own; it reads the log folder of the suite.

#include "ostif/VOstifApp.h"
#include "uilib/program/ProgramStart.h"

wxIMPLEMENT_APP_NO_MAIN(VOstifApp);

int main(int argc, char** argv)
{
    PrepareProgramEnvironment();
    return wxEntry(argc, argv);
}
