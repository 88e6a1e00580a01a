#include "brenk/ekasui/VEkasuiEntityContext.h"

void VEkasuiEntityContext::SetRowsTotal(std::uint32_t total)
{
    std::lock_guard lock(progressMutex);
    progress.total = total;
    progress.done = 0;
}

void VEkasuiEntityContext::AdvanceRows(std::uint32_t rows)
{
    std::lock_guard lock(progressMutex);
    progress.done += rows;
}

void VEkasuiEntityContext::EnterParkPhase(std::uint8_t phase, std::uint32_t total)
{
    std::lock_guard lock(progressMutex);
    progress = {0, total, phase, true};
}

void VEkasuiEntityContext::AppendSummary(const std::wstring& line)
{
    std::lock_guard lock(summaryMutex);
    summary += L" \u2022 " + line + L"\n";
}

void VEkasuiEntityContext::AppendSummaryDetail(const std::wstring& line)
{
    std::lock_guard lock(summaryMutex);
    summary += L"     \u2022 " + line + L"\n";
}

VEkasuiProgress VEkasuiEntityContext::ReadProgress() const
{
    std::lock_guard lock(progressMutex);
    return progress;
}

void VEkasuiEntityContext::ClearPhaseChanged()
{
    std::lock_guard lock(progressMutex);
    progress.phaseChanged = false;
}

std::wstring VEkasuiEntityContext::Summary() const
{
    std::lock_guard lock(summaryMutex);
    return summary;
}

void VEkasuiEntityContext::ResetProgress()
{
    std::lock_guard lock(progressMutex);
    progress = {};
}
