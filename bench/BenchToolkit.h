#pragma once

// What the benchmarks of windows share: the toolkit's GUI application, modal dialogs answered at once, and the
// resident memory of the process while a run goes.

#include <benchmark/benchmark.h>

#include <wx/modalhook.h>
#include <wx/string.h>

// Starts the toolkit's GUI application under the program name once per process; false without an X display
// (DISPLAY) or when the toolkit does not start.
bool StartToolkit(const char* name);

// While it lives, every modal dialog is closed at once with answer, the message of the last message box kept.
class VModalAnswer : public wxModalDialogHook
{
public:
    explicit VModalAnswer(int answer);
    ~VModalAnswer() override;
    VModalAnswer(const VModalAnswer&) = delete;
    VModalAnswer& operator=(const VModalAnswer&) = delete;

    wxString message;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}

private:
    int answer;
};

// The peak resident memory of the process in the runs between Start and Stop and its growth over the memory
// resident at Start, the largest over the runs, in MB.
class VPeakMemory
{
public:
    // The peak starts over from the memory resident now.
    void Start();
    void Stop();
    // The counters peak_rss_MB and rss_growth_MB.
    void AddCounters(benchmark::State& state) const;

private:
    double before = 0.0;
    double peak = 0.0;
    double growth = 0.0;
};
