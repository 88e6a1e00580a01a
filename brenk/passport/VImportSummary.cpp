/*
 * Gathers bulleted lines into one string, each call adding its whole line under the lock.
 */
#include "brenk/passport/VImportSummary.h"

void VImportSummary::Append(const std::wstring& line)
{
    std::lock_guard lock(mutex);
    text += L" \u2022 " + line + L"\n";
}

void VImportSummary::AppendDetail(const std::wstring& line)
{
    std::lock_guard lock(mutex);
    text += L"     \u2022 " + line + L"\n";
}

std::wstring VImportSummary::Text() const
{
    std::lock_guard lock(mutex);
    // The copy is made before the lock is released.
    return text;
}
