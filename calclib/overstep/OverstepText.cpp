/*
 * Formats numbers and speeds for overstep texts, reads the instruction in force and splits stored
 * lists. The number functions share one format builder tied to the classic locale, and the speed
 * text depends on the instruction.
 */
#include "calclib/overstep/OverstepText.h"

#include <algorithm>
#include <locale>

#include "calclib/options/VDetectOptions.h"
#include "calclib/options/VOptionReading.h"

boost::wformat OverstepFormat(const wchar_t* pattern)
{
    return boost::wformat(pattern, std::locale::classic());
}

std::wstring OverstepNumberText(double x)
{
    return (OverstepFormat(L"%1%") % x).str();
}

std::wstring OverstepNumberText(long long x)
{
    return (OverstepFormat(L"%1%") % x).str();
}

std::wstring OverstepWholeText(double x)
{
    return (OverstepFormat(L"%0.0f") % x).str();
}

std::wstring OverstepTwoDecimalsText(double x)
{
    return (OverstepFormat(L"%0.2f") % x).str();
}

const VDetectOptions& OverstepDetectOptions()
{
    return VDetectOptions::CheckInitialized(VDetectOptions::Instance());
}

bool IsInstruction436()
{
    // Each thread has its own reading object, so threads share no state through it.
    thread_local VOptionReading<bool> inForce;
    return inForce.Get([] { return VDetectOptions::Instance().IsInstruction436(); });
}

bool IsInstructionCP617()
{
    thread_local VOptionReading<bool> inForce;
    return inForce.Get([] { return VDetectOptions::Instance().IsInstructionCP617(); });
}

std::wstring FormatSpeeds(const VSpeeds& speeds)
{
    return IsInstruction436() ? speeds.ToShortText() : speeds.ToText();
}

VSpeeds RestrictingSpeeds(const VSpeeds& permitted, const VSpeeds& restriction)
{
    VSpeeds result;
    for (VSpeedCategory category : AllSpeedCategories)
    {
        const VSpeed set = permitted.GetSpeed(category);
        const VSpeed restricted = restriction.GetSpeed(category);
        // With 100 permitted, a restriction of 80 is taken, while one of 100 or 120 restricts
        // nothing and is left out.
        if (set.IsSet() && (!restricted.IsSet() || restricted.GetValue() < set.GetValue()))
            result.SetSpeed(category, restricted);
    }
    return result;
}

std::vector<std::wstring> SplitAtTabs(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    std::size_t from = 0;
    while (from <= text.size())
    {
        // A missing tab gives npos, which min turns into the end of the text, so the last part
        // needs no special case. "a", two tabs and "b" give two parts; an empty text gives none.
        const std::size_t tab = std::min(text.find(L'\t', from), text.size());
        if (tab > from)
            parts.push_back(text.substr(from, tab - from));
        // After the last part this is one past the size, which ends the loop.
        from = tab + 1;
    }
    return parts;
}
