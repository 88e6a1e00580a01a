/*
 * Shows scored kilometres as coloured rows and computes the texts in them: penalties, length,
 * rating mark and speed limits. A store beside the list remembers the number and start of the
 * kilometre in each row, which is how replacing and removing find it. AddKm and ReplaceKm both
 * pass through ShowKm for every cell except the kilometre number.
 */
#include "kesp/ui/VKespKmList.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "baselib/log/VLogStream.h"
#include "baselib/log/VProgramLog.h"
#include "baselib/settings/HashWideStringFnv1a.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/OverstepText.h"
#include "calclib/overstep/VOverstepTypeNames.h"

// The instruction is asked once and kept in scoreOnly, so the heading of column 5 and the cells
// ShowKm writes under it agree for the life of the list.
VKespKmList::VKespKmList(wxWindow* parent, wxWindowID id) : VKespListCtrl(parent, id), scoreOnly(IsInstructionCP617())
{
    AddColumns({{"км", wxLIST_FORMAT_RIGHT, 100},
                {"2 ст", wxLIST_FORMAT_RIGHT, 50},
                {"3 ст", wxLIST_FORMAT_RIGHT, 50},
                {"4 ст", wxLIST_FORMAT_RIGHT, 50},
                {"# огр", wxLIST_FORMAT_RIGHT, 50},
                scoreOnly ? Column{"баллы", wxLIST_FORMAT_RIGHT, 100}
                          : Column{"баллы (грк/крв/доп)", wxLIST_FORMAT_RIGHT, 250},
                {"огр", wxLIST_FORMAT_RIGHT, 200},
                {"оценка", wxLIST_FORMAT_RIGHT, 50},
                {"примечания", wxLIST_FORMAT_LEFT, 100},
                {"дист/пчу (длина)", wxLIST_FORMAT_LEFT, 200}});
    SetMinSize(wxSize(1000, -1));
}

void VKespKmList::AddKm(const std::shared_ptr<VKESPKmData>& km)
{
    const long row = AppendRow(std::to_wstring(km->km), KmBandKey(*km));
    // A kilometre that got no row is logged and left out of the store, so later replacing or
    // removing it returns false.
    if (row < 0)
    {
        VLogStream(LogLevelError) << L"Не удалось добавить запись для км " << km->km;
        return;
    }
    store.Add(row, KeyOf(*km));
    ShowKm(row, *km);
    ScrollToNewRow(row);
}

bool VKespKmList::ReplaceKm(const VKESPKmData& shown, const VKESPKmData& km)
{
    // The lookup needs the number and start the kilometre had when it was shown; after a
    // replacement the row answers only to the new kilometre's key.
    const long row = store.RowOf(KeyOf(shown));
    if (row < 0)
        return false;
    *store.Find(row) = KeyOf(km);
    SetCell(row, 0, wxString(std::to_wstring(km.km)));
    ShowKm(row, km);
    return true;
}

bool VKespKmList::RemoveKm(const VKESPKmData& shown)
{
    const long row = store.RowOf(KeyOf(shown));
    if (row < 0)
        return false;
    // Store and list drop the same row together, so that the rows after it still match their keys.
    store.Remove(row);
    RemoveRow(row);
    return true;
}

void VKespKmList::Clear()
{
    ClearRows();
    store.Clear();
}

void VKespKmList::ShowKm(long row, const VKESPKmData& kmData)
{
    const VKESPKmData* const km = &kmData;
    // The ordinary row colour is set first, then ratings 2, 3 and 4 override it; any other rating,
    // 5 included, leaves it as it is.
    ColourRow(row);
    switch (km->GetKmRating())
    {
    case 2:
        SetRowColour(row, GetColours().GetColour(RoleError));
        break;
    case 3:
        SetRowColour(row, GetColours().GetColour(RoleWarning));
        break;
    case 4:
        SetRowColour(row, GetColours().GetColour(RoleNavy));
        break;
    default:
        break;
    }
    // Degrees 2, 3 and 4 go to columns 1, 2 and 3.
    for (std::size_t degree = 2; degree <= 4; ++degree)
        SetCell(row, static_cast<long>(degree - 1), wxString(std::to_wstring(km->GetAmountByGroupAndDegree(1, degree))));
    SetCell(row, 4, wxString(std::to_wstring(km->CountRestrictingOversteps())));
    // With penalties 30, 10 and 5 the longer form reads "45 (30/10/5)".
    if (scoreOnly)
        SetCell(row, 5, wxString(std::to_wstring(km->GetKmScore())));
    else
        SetCell(row, 5,
                wxString(std::to_wstring(GetTotalPenalty(*km)) + L" (" + std::to_wstring(GetMainPenalty(*km)) + L"/" +
                         std::to_wstring(GetCurvePenalty(*km)) + L"/" + std::to_wstring(GetExtraPenalty(*km)) + L")"));
    SetCell(row, 6, wxString(GetRestrictionSpeedsText(*km)));
    SetCell(row, 7, wxString(GetKmMarkText(*km)));
    std::wstring notes;
    // Each type that occurs is named once, however often it occurs, in the order 53, 55, 54 with a
    // space between names.
    for (int type : {53, 55, 54})
        if (km->GetAmountByType(type, 0) != 0)
            notes += (notes.empty() ? L"" : L" ") + GetOverstepTypeShortName(static_cast<VOverstepTypeCode>(type));
    if (!notes.empty())
        SetCell(row, 8, wxString(notes));
    SetCell(row, 9, wxString(km->pchName + L"/" + km->pchuNum + L" (" + FixedText(GetKmLength(*km), 0) + L")"));
}

std::wstring GetKmMarkText(const VKESPKmData& km)
{
    static const wchar_t* const marks[] = {L"Неуд.", L"Уд.", L"Хор.", L"Отл."};
    const int rating = km.GetKmRating();
    // The range test guards the array index: rating 4 reads marks[2], "Хор.", while 0 or 6 gives
    // "-".
    return rating >= 2 && rating <= 5 ? marks[rating - 2] : L"-";
}

double GetKmLength(const VKESPKmData& km)
{
    if (km.frames.empty())
        return 0;
    // The absolute value makes the length positive in either direction of travel: from 5000 to
    // 4000 gives 1000. A single frame gives 0.
    return std::fabs(km.frames.back()->absCoord - km.frames.front()->absCoord);
}

int GetMainPenalty(const VKESPKmData& km)
{
    return km.GetPenaltySum(MainTypeCodes());
}

int GetCurvePenalty(const VKESPKmData& km)
{
    return km.GetPenaltySum(CurveTypeCodes());
}

int GetExtraPenalty(const VKESPKmData& km)
{
    return km.GetPenaltySum(ExtraTypeCodes());
}

int GetTotalPenalty(const VKESPKmData& km)
{
    // Summed from the same three functions the row prints, so the parts in brackets add up to the
    // total before them.
    return GetMainPenalty(km) + GetCurvePenalty(km) + GetExtraPenalty(km);
}

namespace
{
// Category by category the lower of the two where both are set, else the one that is set.
VSpeeds MinSpeeds(const VSpeeds& a, const VSpeeds& b)
{
    // Starting from a copy of a keeps the categories only a has. If a has 60 for one category and
    // b has 40 for it and 50 for another, the result is 40 and 50; an unset speed in b changes
    // nothing.
    VSpeeds result = a;
    for (const auto& [category, speed] : b.GetEntries())
        if (speed.IsSet() && (!a.HasSpeed(category) || SpeedLess(speed, a.GetSpeed(category))))
            result.SetSpeed(category, speed);
    return result;
}
} // namespace

std::wstring GetRestrictionSpeedsText(const VKESPKmData& km)
{
    VSpeeds set;
    for (const VBasicOverstepPtr& overstep : km.oversteps)
        if (overstep->HasRestriction())
            set = MinSpeeds(set, overstep->GetSpeeds());
    // The kilometre's restriction can only lower a speed already set by an overstep: 60 with a
    // restriction of 40 becomes 40, with 80 it stays 60. Categories no restricting overstep sets
    // are not added, so without such oversteps the loop does nothing. The result goes into a copy
    // because set is being iterated.
    const VSpeeds restriction = km.GetRestrictionSpeeds();
    VSpeeds shown = set;
    for (const auto& [category, speed] : set.GetEntries())
        if (restriction.HasSpeed(category) && SpeedLess(restriction.GetSpeed(category), speed))
            shown.SetSpeed(category, restriction.GetSpeed(category));
    return IsInstruction436() ? shown.ToShortText() : shown.ToText();
}

long KmBandKey(const VKESPKmData& km)
{
    const std::wstring text = km.pchName + L"-" + km.pchuNum;
    // Going through 32 bits gives the same signed key whether long has 32 or 64 bits; different
    // names may share a key, so it serves for banding, not for identity.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(HashWideStringFnv1a(text.c_str())));
}
