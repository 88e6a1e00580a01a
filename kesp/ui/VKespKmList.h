#pragma once

// The kilometre list of the on-board program: one row per scored kilometre, banded by its distance and ПЧУ.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "calclib/overstep/VKESPKmData.h"
#include "kesp/ui/VKespListCtrl.h"

class VKespKmList : public VKespListCtrl
{
public:
    // Column 5 is "баллы" under ЦП-617 and "баллы (грк/крв/доп)" under the other instructions, chosen here once.
    VKespKmList(wxWindow* parent, wxWindowID id);

    void AddKm(const std::shared_ptr<VKESPKmData>& km);
    // The row of the kilometre shown (its number and start) shows the other in its place; false when no row shows
    // the one shown.
    bool ReplaceKm(const VKESPKmData& shown, const VKESPKmData& km);
    // The row of the kilometre shown goes, the rows after it moving up; false when no row shows it.
    bool RemoveKm(const VKESPKmData& shown);
    // Every row.
    void Clear();

private:
    // The cells and the colour of the row from the kilometre.
    void ShowKm(long row, const VKESPKmData& km);

    bool scoreOnly;
    // The kilometre of each row: its number and the coordinate of its start, m.
    using VKmKey = std::pair<std::int32_t, double>;
    static VKmKey KeyOf(const VKESPKmData& km) { return {km.km, km.GetAbsStart()}; }
    VRowStore<VKmKey> store;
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
