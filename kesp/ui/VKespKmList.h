#pragma once

// The kilometre list of the on-board program: one row per scored kilometre, banded by its distance and ПЧУ.

#include <memory>
#include <string>

#include "calclib/overstep/VKESPKmData.h"
#include "kesp/ui/VKespListCtrl.h"

class VKespKmList : public VKespListCtrl
{
public:
    // Column 5 is "баллы" under ЦП-617 and "баллы (грк/крв/доп)" under the other instructions, chosen here once.
    VKespKmList(wxWindow* parent, wxWindowID id);

    void AddKm(const std::shared_ptr<VKESPKmData>& km);

private:
    bool scoreOnly;
};

// The texts of a scored kilometre in the kilometre list.
// "Неуд.", "Уд.", "Хор.", "Отл." for the ratings 2 to 5; "-" for any other.
std::wstring GetKmMarkText(const VKESPKmData& km);
// |coordinate of the last frame record - of the first|; 0 without frame records.
double GetKmLength(const VKESPKmData& km);
// The penalty sums of the main-geometry, curve and extra type sets, and their total.
int GetMainPenalty(const VKESPKmData& km);
int GetCurvePenalty(const VKESPKmData& km);
int GetExtraPenalty(const VKESPKmData& km);
int GetTotalPenalty(const VKESPKmData& km);
// The set speeds of the restricting oversteps, lowered to the restriction speeds of the kilometre: short speed
// text under ЦДИ-436/р, the full one otherwise.
std::wstring GetRestrictionSpeedsText(const VKESPKmData& km);
// The low 32 bits of the 64-bit FNV-1a hash (over UTF-16 code units) of "distance-ПЧУ".
long KmBandKey(const VKESPKmData& km);
