// The workstation: no arguments; everything it does lives in its library.

#include <wx/log.h>

#include "admin/commands/AdminCommands.h"
#include "admin/mainframe/VAdminApp.h"
#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "uilib/program/ProgramStart.h"

wxIMPLEMENT_APP_NO_MAIN(VAdminApp);

int main(int argc, char** argv)
{
    PrepareProgramEnvironment();
    // The toolkit's assertions neither show nor stop anything, and its debug and trace messages are dropped.
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    RegisterAdminCommands();
    // The wear oversteps of a marked curve are those the detector chain finds, in the statements as in the chain.
    InstallChainCurveWearBuilder();
    // The curve rows written into the database carry the curve's card.
    InstallCurveCardRenderer();
    return wxEntry(argc, argv);
}
