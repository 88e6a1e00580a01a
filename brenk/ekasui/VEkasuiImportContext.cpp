#include "brenk/ekasui/VEkasuiImportContext.h"

void VEkasuiImportContext::SetRunning(bool value)
{
    {
        std::lock_guard lock(runningMutex);
        running = value;
    }
    runningChanged.notify_all();
}

bool VEkasuiImportContext::WaitForGo(std::stop_token stop)
{
    std::unique_lock lock(goMutex);
    return goSignal.wait(lock, stop, [this] { return go; });
}

bool VEkasuiImportContext::Running() const
{
    std::lock_guard lock(runningMutex);
    return running;
}

bool VEkasuiImportContext::WaitForStart(std::chrono::milliseconds limit)
{
    std::unique_lock lock(runningMutex);
    return runningChanged.wait_for(lock, limit, [this] { return running; });
}

bool VEkasuiImportContext::WaitForEnd(std::chrono::milliseconds limit)
{
    std::unique_lock lock(runningMutex);
    return runningChanged.wait_for(lock, limit, [this] { return !running; });
}

void VEkasuiImportContext::Go()
{
    {
        std::lock_guard lock(goMutex);
        go = true;
    }
    goSignal.notify_all();
}

void VEkasuiImportContext::ResetForImporter()
{
    ResetProgress();
    SetRunning(false);
    std::lock_guard lock(goMutex);
    go = false;
}

std::wstring FilterText(const VEkasuiImportContext& context)
{
    switch (context.filter)
    {
    case VEkasuiFilter::All: return L"Полный импорт";
    case VEkasuiFilter::MainOnly: return L"Частичный импорт (только главные)";
    case VEkasuiFilter::StationOnly: return L"Частичный импорт (только станционные)";
    case VEkasuiFilter::OneWay:
        return L"Частичный импорт (" + context.filterDirection + L" - " + context.filterWay + L")";
    }
    return {};
}
