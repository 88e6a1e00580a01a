// The on-board program: no arguments; everything it does lives in its library.

#include "kesp/ui/VKespApp.h"
#include "uilib/program/ProgramStart.h"

wxIMPLEMENT_APP_NO_MAIN(VKespApp);

int main(int argc, char** argv)
{
    PrepareProgramEnvironment();
    return wxEntry(argc, argv);
}
