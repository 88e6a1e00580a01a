// The report program: no arguments; everything it does lives in its library.

#include <wx/log.h>

#include "report/ui/VReportApp.h"
#include "uilib/program/ProgramStart.h"

wxIMPLEMENT_APP_NO_MAIN(VReportApp);

int main(int argc, char** argv)
{
    PrepareProgramEnvironment();
    // The toolkit's assertions neither show nor stop anything, and its debug and trace messages are dropped.
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}
