// The rows of the chain's results as the ride hands them to the window, and those a standing car is shown before
// the chain gives them: each row once, whether the chain gave it first or the car was shown it ahead.

#include "kesp/control/VRideRun.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "baselib/log/WriteLog.h"
#include "calclib/reports/VPositionAnalyser.h"
#include "kesp/acquisition/VMeasureCollector.h"

namespace
{
// What tells an overstep or kilometre row from the others of its section; nothing for other messages.
std::optional<std::wstring> RowText(const VKespMessageData& message)
{
    if (message.kind == MESSAGE_OVERSTEP && message.overstep)
        return message.overstep->GetDescription();
    if (message.kind == MESSAGE_KM_RESULT && message.kmData)
        return L"км " + std::to_wstring(message.kmData->km) + L" " + std::to_wstring(message.kmData->GetKmRating()) +
               L" " + std::to_wstring(message.kmData->GetKmScore());
    return std::nullopt;
}

// What names an overstep or kilometre row whatever its values, of which the chain gives one: an overstep's type,
// side and start, a kilometre's number; nothing for other messages.
std::optional<std::wstring> RowKey(const VKespMessageData& message)
{
    if (message.kind == MESSAGE_OVERSTEP && message.overstep)
        return L"отступление " + message.overstep->GetTypeText() + L" " + std::to_wstring(message.overstep->GetSide()) +
               L" " + std::to_wstring(std::lround(message.overstep->GetStart() * 100));
    if (message.kind == MESSAGE_KM_RESULT && message.kmData)
        return L"км " + std::to_wstring(message.kmData->km);
    return std::nullopt;
}

// The ends of an overstep or kilometre row, m.
std::pair<double, double> RowSpan(const VKespMessageData& message)
{
    if (message.kind == MESSAGE_OVERSTEP)
        return {message.overstep->GetStart(), message.overstep->GetEnd()};
    return {message.kmData->GetAbsStart(), message.kmData->GetAbsEnd()};
}

// The rows of a speculation as messages.
std::vector<VKespMessageData> RowsOf(const VKespProcessingChain::VSpeculatedRows& rows)
{
    std::vector<VKespMessageData> messages;
    for (const VBasicOverstepPtr& overstep : rows.oversteps)
        messages.push_back(VKespMessageData::OfOverstep(overstep));
    for (const VKESPKmDataPtr& km : rows.kilometres)
        messages.push_back(VKespMessageData::OfKmResult(km));
    return messages;
}
} // namespace

bool VRideRun::StandingUndrained() const
{
    return !finishing && collector->LinkQuiet() && collector->GetWaitingCount() == 0 &&
           collector->GetAcceptedCount() != drainedAt;
}

void VRideRun::DrainChain()
{
    drainedAt = collector->GetAcceptedCount();
    chain->Drain();
    TakeChainResults();
    ShowSpeculatedRows();
    HandOverMessages();
    WriteLog(LogLevelDebug, L"RideControl: Стоящему вагону показаны строки пройденного");
}

void VRideRun::QueueRow(VKespMessageData row)
{
    // The kilometre's rows came before it: a provisional row in it that none stood in place of is not the ride's.
    if (row.kind == MESSAGE_KM_RESULT && row.kmData)
        WithdrawProvisional(RowSpan(row));
    if (const std::optional<std::wstring> text = RowText(row))
    {
        givenRows.insert(*text);
        const std::wstring key = *RowKey(row);
        rowKeys.insert(key);
        // Shown ahead by its key, with these values or those the frames then gave, or by its text at another start (a
        // curve's row, placed by the curve): the chain's row stands in its place, with the values the ride keeps.
        auto ahead = shownAhead.find(key);
        if (ahead == shownAhead.end())
            ahead = std::find_if(shownAhead.begin(), shownAhead.end(),
                                 [&](const auto& shown) { return shown.second.text == *text; });
        if (ahead != shownAhead.end())
        {
            row.replaces = ahead->second.row.overstep;
            row.replacesKm = ahead->second.row.kmData;
            shownAhead.erase(ahead);
            analyser->GetQueue().push_back(std::move(row));
            return;
        }
    }
    if (row.kind == MESSAGE_OVERSTEP && row.overstep)
        if (const auto provisional = ProvisionalOf(*row.overstep, provisionalRows);
            provisional != provisionalRows.end())
        {
            QueueInPlaceOf(provisionalRows, provisional, std::move(row));
            return;
        }
    analyser->GetQueue().push_back(std::move(row));
}

namespace
{
// How far apart two rows lie, m; 0 when they overlap.
double Gap(const VBasicOverstep& row, const VBasicOverstep& other)
{
    const double a = std::min(row.GetStart(), row.GetEnd());
    const double b = std::max(row.GetStart(), row.GetEnd());
    const double c = std::min(other.GetStart(), other.GetEnd());
    const double d = std::max(other.GetStart(), other.GetEnd());
    return std::max({0.0, c - b, a - d});
}

// Whether a row shown may stand for the row: of its type and side, within the reach of the waves.
bool MayStandFor(const VBasicOverstep& row, const VBasicOverstep& shown)
{
    return shown.GetTypeCode() == row.GetTypeCode() && shown.GetSide() == row.GetSide() &&
           Gap(row, shown) <= VKespProcessingChain::SpeculationWaveReach;
}

// For each row, the index of the row shown it stands for, or nothing: the pairs of the same text first, then the
// nearest pairs, each row and each row shown in one pair at most.
std::vector<std::optional<std::size_t>> MatchShown(const std::vector<VBasicOverstepPtr>& rows,
                                                   const std::vector<VBasicOverstepPtr>& shown)
{
    struct VPair
    {
        bool otherText;
        double gap;
        std::size_t row;
        std::size_t shown;
    };
    std::vector<VPair> pairs;
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t s = 0; s < shown.size(); ++s)
            if (MayStandFor(*rows[r], *shown[s]))
                pairs.push_back(
                    {rows[r]->GetDescription() != shown[s]->GetDescription(), Gap(*rows[r], *shown[s]), r, s});
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const VPair& a, const VPair& b)
                     { return std::tie(a.otherText, a.gap) < std::tie(b.otherText, b.gap); });
    std::vector<std::optional<std::size_t>> matched(rows.size());
    std::vector<bool> taken(shown.size(), false);
    for (const VPair& pair : pairs)
        if (!matched[pair.row] && !taken[pair.shown])
        {
            matched[pair.row] = pair.shown;
            taken[pair.shown] = true;
        }
    return matched;
}
} // namespace

std::vector<VBasicOverstepPtr>::iterator VRideRun::ProvisionalOf(const VBasicOverstep& row,
                                                                 std::vector<VBasicOverstepPtr>& shown)
{
    const std::wstring text = row.GetDescription();
    auto nearest = shown.end();
    for (auto it = shown.begin(); it != shown.end(); ++it)
    {
        if (!MayStandFor(row, **it))
            continue;
        if ((*it)->GetDescription() == text)
            return it;
        if (nearest == shown.end() || Gap(row, **it) < Gap(row, **nearest))
            nearest = it;
    }
    return nearest;
}

void VRideRun::QueueInPlaceOf(std::vector<VBasicOverstepPtr>& shown,
                              std::vector<VBasicOverstepPtr>::iterator provisional, VKespMessageData row)
{
    row.replaces = *provisional;
    shown.erase(provisional);
    analyser->GetQueue().push_back(std::move(row));
}

void VRideRun::Withdraw(const VKespMessageData& shown)
{
    VKespMessageData withdrawn;
    withdrawn.kind = shown.kind;
    withdrawn.time = VDateTime::Now();
    withdrawn.replaces = shown.overstep;
    withdrawn.replacesKm = shown.kmData;
    WriteLog(LogLevelDebug, L"RideControl: Строка стоящего вагона снята: " + RowText(shown).value_or(L""));
    analyser->GetQueue().push_back(std::move(withdrawn));
}

void VRideRun::WithdrawProvisional(const std::optional<std::pair<double, double>>& within)
{
    // At the section's end, a row shown ahead that the chain did not give is not the ride's either.
    if (!within)
    {
        for (const auto& [key, shown] : shownAhead)
            Withdraw(shown.row);
        shownAhead.clear();
    }
    const auto inside = [&](const VBasicOverstepPtr& row)
    {
        if (!within)
            return true;
        const auto [a, b] = std::minmax(within->first, within->second);
        return std::max(row->GetStart(), row->GetEnd()) <= b && std::min(row->GetStart(), row->GetEnd()) >= a;
    };
    for (std::vector<VBasicOverstepPtr>* shown : {&provisionalRows, &provisionalExpress})
        for (auto it = shown->begin(); it != shown->end();)
        {
            if (!inside(*it))
            {
                ++it;
                continue;
            }
            Withdraw(VKespMessageData::OfOverstep(*it));
            it = shown->erase(it);
        }
}

void VRideRun::WithdrawPassedExpress()
{
    for (auto it = provisionalExpress.begin(); it != provisionalExpress.end();)
    {
        if (!chain->ExpressPassed(**it))
        {
            ++it;
            continue;
        }
        Withdraw(VKespMessageData::OfOverstep(*it));
        it = provisionalExpress.erase(it);
    }
}

void VRideRun::ShowProvisional(const std::vector<VBasicOverstepPtr>& fresh, std::vector<VBasicOverstepPtr>& shown)
{
    // Two rows of one type and side close together each stand for a row shown of their own.
    const std::vector<std::optional<std::size_t>> matched = MatchShown(fresh, shown);
    // Read before the rows shown change.
    const std::vector<VBasicOverstepPtr> before = shown;
    for (std::size_t i = 0; i < fresh.size(); ++i)
    {
        VKespMessageData row = VKespMessageData::OfOverstep(fresh[i]);
        row.provisional = true;
        if (!matched[i])
            shown.push_back(fresh[i]);
        else if (before[*matched[i]]->GetDescription() == fresh[i]->GetDescription())
            continue;
        else
        {
            row.replaces = before[*matched[i]];
            *std::find(shown.begin(), shown.end(), before[*matched[i]]) = fresh[i];
        }
        analyser->GetQueue().push_back(std::move(row));
    }
}

void VRideRun::ShowSpeculatedRows()
{
    const VKespProcessingChain::VSpeculation speculation = chain->Speculate();
    // How far from the first frame the speculation kept a row reaches, m.
    const auto reach = [&](const VKespMessageData& row)
    {
        const auto [a, b] = RowSpan(row);
        return std::max(std::fabs(a - speculation.firstFrame), std::fabs(b - speculation.firstFrame));
    };
    // A text the section gave, or showed ahead, as often as the speculation gives it is no new row. A new row where
    // the chain has given every row it will give (settled), or of a key the section gave or showed with another
    // text, differs: what the speculation lacks of the ride before its frames changed it, and that lack may have
    // changed every row that reaches no farther from those frames. Another new row is one the chain has not reached
    // or holds to the end of a curve or a kilometre.
    std::vector<std::pair<VKespMessageData, bool>> rows;
    for (VKespMessageData& row : RowsOf(speculation.settled))
        rows.emplace_back(std::move(row), true);
    for (VKespMessageData& row : RowsOf(speculation.ahead))
        rows.emplace_back(std::move(row), false);
    std::multiset<std::wstring> shownTexts;
    for (const auto& [key, shown] : shownAhead)
        shownTexts.insert(shown.text);
    std::multiset<std::wstring> seen;
    std::set<std::wstring> keys = rowKeys;
    std::vector<VKespMessageData> fresh;
    double doubtfulUpTo = -1;
    for (auto& [row, settled] : rows)
    {
        const std::wstring text = *RowText(row);
        seen.insert(text);
        if (seen.count(text) <= givenRows.count(text) + shownTexts.count(text))
            continue;
        if (!keys.insert(*RowKey(row)).second || settled)
        {
            WriteLog(LogLevelDebug, L"RideControl: Строка стоящего вагона не совпала с выданной: " + text);
            doubtfulUpTo = std::max(doubtfulUpTo, reach(row));
            continue;
        }
        fresh.push_back(std::move(row));
    }
    for (const VKespMessageData& row : RowsOf(speculation.doubtful))
        if (!givenRows.contains(*RowText(row)))
            WriteLog(LogLevelDebug, L"RideControl: Строка стоящего вагона под сомнением: " + *RowText(row));
    for (VKespMessageData& row : fresh)
    {
        const std::wstring text = *RowText(row);
        if (reach(row) <= doubtfulUpTo)
        {
            WriteLog(LogLevelDebug, L"RideControl: Строка стоящего вагона под сомнением: " + text);
            continue;
        }
        const std::wstring key = *RowKey(row);
        rowKeys.insert(key);
        row.provisional = true;
        shownAhead.emplace(key, VShownAhead{text, row});
        const auto provisional =
            row.kind == MESSAGE_OVERSTEP ? ProvisionalOf(*row.overstep, provisionalRows) : provisionalRows.end();
        if (provisional != provisionalRows.end())
            QueueInPlaceOf(provisionalRows, provisional, std::move(row));
        else
            analyser->GetQueue().push_back(std::move(row));
    }
    // A provisional row is as doubtful there as any other; one the chain gave, or a standing car was shown as the chain
    // will give it, is no new row.
    std::vector<VBasicOverstepPtr> waves;
    for (const VBasicOverstepPtr& overstep : speculation.provisional)
    {
        const std::wstring text = overstep->GetDescription();
        if (reach(VKespMessageData::OfOverstep(overstep)) > doubtfulUpTo && !givenRows.contains(text) &&
            std::none_of(shownAhead.begin(), shownAhead.end(),
                         [&](const auto& shown) { return shown.second.text == text; }))
            waves.push_back(overstep);
    }
    ShowProvisional(waves, provisionalRows);
    ShowSpeculatedExpress(speculation.express);
}

void VRideRun::ShowSpeculatedExpress(const std::vector<VBasicOverstepPtr>& express)
{
    // One the chain gave is no new row, though the frames kept may give it another text (its place corrected by way
    // markers the chain had not met when it gave it): the row given of its type and side nearest to it stands for it.
    const std::vector<std::optional<std::size_t>> given = MatchShown(express, givenExpress);
    std::vector<VBasicOverstepPtr> fresh;
    // One the express detection has gone past would be withdrawn at once: the chain gives none in its place.
    for (std::size_t i = 0; i < express.size(); ++i)
        if (!given[i] && !chain->ExpressPassed(*express[i]))
            fresh.push_back(express[i]);
    ShowProvisional(fresh, provisionalExpress);
}
