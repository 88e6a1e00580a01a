// The database editor: "brenk install" prepares the local database server, any other command line opens the
// editor; everything it does lives in its library.

#include <wx/log.h>

#include "brenk/ui/VBrenkApp.h"
#include "uilib/program/ProgramStart.h"

wxIMPLEMENT_APP_NO_MAIN(VBrenkApp);

int main(int argc, char** argv)
{
    PrepareProgramEnvironment();
    // The toolkit's assertions neither show nor stop anything, and its debug and trace messages are dropped.
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
