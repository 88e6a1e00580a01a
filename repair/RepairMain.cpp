// The repair program: no arguments; everything it does lives in its library.

#include <wx/log.h>

#include "calclib/detectors/VChainCurveWearBuilder.h"
#include "grlib/elements/CurveCardRenderer.h"
#include "repair/ui/VRepairApp.h"
#include "uilib/program/ProgramStart.h"

wxIMPLEMENT_APP_NO_MAIN(VRepairApp);

int main(int argc, char** argv)
{
    PrepareProgramEnvironment();
    // The toolkit's assertions neither show nor stop anything, and its debug and trace messages are dropped.
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    // The evaluation finds the wear oversteps of a marked curve as the detector chain does, and the rides it
    // enters into the database carry their curve cards, as in the workstation.
    InstallChainCurveWearBuilder();
    InstallCurveCardRenderer();
    return wxEntry(argc, argv);
}
