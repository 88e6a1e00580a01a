/*
 * Starts the wxWidgets application for window benchmarks, answers modal dialogs through the
 * toolkit's modal hook and measures resident memory from /proc. Start and Stop bracket each run;
 * AddCounters then reports the largest figures gathered over the runs.
 */
#include "BenchToolkit.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// A line of /proc/self/status in kB ("VmRSS", "VmHWM"), in MB.
double StatusMegabytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0.0;
}
} // namespace

bool StartToolkit(const char* name)
{
    // The toolkit keeps the arguments for the life of the process.
    static std::string program;
    static char* argv[] = {nullptr, nullptr};
    static int argc = 1;
    // The outcome of the first call is kept, a failure too; later calls return it and ignore their
    // name.
    static const bool started = [name]
    {
        if (std::getenv("DISPLAY") == nullptr)
            return false;
        program = name;
        argv[0] = program.data();
        wxApp::SetInstance(new wxApp());
        return wxEntryStart(argc, argv) && wxTheApp->CallOnInit();
    }();
    return started;
}

VModalAnswer::VModalAnswer(int answer) : answer(answer)
{
    Register();
}

VModalAnswer::~VModalAnswer()
{
    Unregister();
}

int VModalAnswer::Enter(wxDialog* dialog)
{
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
        message = box->GetMessage();
    return answer;
}

void VPeakMemory::Start()
{
    before = StatusMegabytes("VmRSS");
    // On Linux, writing 5 here resets VmHWM to the current resident size; without it Stop would
    // read the peak of the whole process life.
    std::ofstream("/proc/self/clear_refs") << "5";
}

void VPeakMemory::Stop()
{
    const double now = StatusMegabytes("VmHWM");
    peak = std::max(peak, now);
    growth = std::max(growth, now - before);
}

void VPeakMemory::AddCounters(benchmark::State& state) const
{
    state.counters["peak_rss_MB"] = peak;
    state.counters["rss_growth_MB"] = growth;
}
