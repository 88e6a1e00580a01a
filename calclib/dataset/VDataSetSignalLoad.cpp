// Derived series of the data set computed from its measured channels: the gauge difference and spread, the gap
// under the sleepers, the ballast filling and the sleeper list, the body accelerations with the comfort
// indicator and the bogie tilt, and the rail creep list.

#include <initializer_list>
#include <vector>

#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VIdealCourse.h"
#include "calclib/dataset/VLevelWeight.h"
#include "calclib/dataset/VRailMovement.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/signal/VBallast.h"
#include "calclib/signal/VBodyAcceleration.h"
#include "calclib/signal/VGaugeDifference.h"

namespace
{
// The channel each moving mean is taken of.
std::int32_t MeanSource(std::int32_t code)
{
    // Several means share one channel: the plain mean and both AWMA series of the level are all
    // taken of PRM_LEVEL. PRM_NONE marks a code that is no moving mean, and LoadSignalRow then
    // goes on to its own switch.
    switch (code)
    {
    case PRM_MID_LEVEL:
    case PRM_AWMA_LEVEL:
    case PRM_AWMA_LEVEL_LOW:
        return PRM_LEVEL;
    case PRM_MID_CURV:
    case PRM_AWMA_CURV:
    case PRM_AWMA_CURV_LOW:
        return PRM_CURV;
    case PRM_MID_WIDTH:
        return PRM_WIDTH;
    case PRM_MID_RICH_LEFT:
        return PRM_RICH_LEFT;
    case PRM_MID_RICH_RIGHT:
        return PRM_RICH_RIGHT;
    case PRM_MID_CURV_FROM_KURS:
        return PRM_CURV_FROM_KURS;
    default:
        return PRM_NONE;
    }
}

const wchar_t* const CalcOptionsMissingText = L"Не загружены настройки расчета";

} // namespace

VSleeperList& VDataSet::GetSleeperList()
{
    return lists->sleepers;
}

VRailMovementList& VDataSet::GetRailMovementList()
{
    return lists->railMovement;
}

// Computes one derived code and returns whether it succeeded. A failure is explained in one of two
// ways: detail takes the reason, or keepText is set because lastError already holds the text to
// show. Inputs come through Load, so one derived series can rest on another, as PRM_CURVE_SECTIONS
// does on PRM_CURV_FROM_KURS and that on PRM_COURSE.
bool VDataSet::LoadSignalRow(std::int32_t code, std::wstring& detail, bool& keepText)
{
    // Inputs whose failure does not stop the computation.
    const auto loadEach = [this](std::initializer_list<std::int32_t> codes)
    {
        // The results of Load are dropped, so a calculation may be handed channels that are not
        // loaded; its own return value then decides the outcome.
        for (std::int32_t input : codes)
            Load(input);
    };
    // The text is taken by reference because callers pass the calculation and its message in one
    // call: the message is read here, after the calculation has run, whichever argument was
    // evaluated first. A copy could hold the text from before.
    const auto finish = [&detail](bool ok, const std::wstring& status)
    {
        detail = status;
        return ok;
    };
    if (const std::int32_t source = MeanSource(code); source != PRM_NONE)
        return LoadMovingMean(code, source, keepText);
    VParameter* result = nullptr;
    // These four codes fill lists in place of a VParameter, so result stays null for them and
    // their cases must not use it.
    if (code != PRM_SLEEPER_LIST && code != PRM_RAIL_MOVEMENT && code != PRM_RAILS_LEFT && code != PRM_RAILS_RIGHT)
        result = &GetParameter(code);
    switch (code)
    {
    case PRM_DIFF_WIDTH:
    case PRM_NSHAB_SDMI:
    {
        // Whether the PPR gauge takes part is a calculation option: without the options there is no answer.
        if (!VCalcOptions::IsInitialized())
            return finish(false, CalcOptionsMissingText);
        loadEach({PRM_WIDTH, PRM_WIDTH_BACK, PRM_WIDTH_FRONT, PRM_PPR_WIDTH});
        // The initialisers are positional: front stands before back here, unlike in the load order
        // above, and a swap would compile unnoticed.
        const VGaugeChannels channels{&GetParameter(PRM_WIDTH), &GetParameter(PRM_WIDTH_FRONT),
                                      &GetParameter(PRM_WIDTH_BACK), &GetParameter(PRM_PPR_WIDTH)};
        const bool ok = code == PRM_DIFF_WIDTH ? CalcDiffWidth(channels, DiffWidthUsesPpr(), absCoord, *result)
                                               : CalcNshabSdmi(channels, DiffWidthUsesPpr(), absCoord, *result);
        return finish(ok, result->message);
    }
    case PRM_ZSHP_SDMI:
    {
        loadEach({PRM_BK_LEFT, PRM_BK_RIGHT, PRM_RKV_LEFT, PRM_RKV_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_PIT_LEFT,
                  PRM_PIT_RIGHT});
        const VZshpInputs inputs{&GetParameter(PRM_RKV_LEFT),  &GetParameter(PRM_RKV_RIGHT),
                                 &GetParameter(PRM_BK_LEFT),   &GetParameter(PRM_BK_RIGHT),
                                 &GetParameter(PRM_RICH_LEFT), &GetParameter(PRM_RICH_RIGHT),
                                 &GetParameter(PRM_PIT_LEFT),  &GetParameter(PRM_PIT_RIGHT)};
        return finish(CalcZshpSdmi(inputs, absCoord, *result), result->message);
    }
    case PRM_BALLAST_DEPTH_PERCENT:
    {
        // One box depth is enough; when neither loads the failed load has written its text.
        if (!Load(PRM_SLEEPER_BOX_DEPTH_LEFT) && !Load(PRM_SLEEPER_BOX_DEPTH_RIGHT))
        {
            keepText = true;
            return false;
        }
        Load(PRM_APRINFO);
        const VBallastPlace place = MakeBallastPlace(aprinfo);
        const bool ok = CalcBallastDepthPercent(&GetParameter(PRM_SLEEPER_BOX_DEPTH_LEFT),
                                                &GetParameter(PRM_SLEEPER_BOX_DEPTH_RIGHT), absCoord, place, *result);
        return finish(ok, result->message);
    }
    case PRM_SLEEPER_LIST:
    {
        VSleeperList& list = lists->sleepers;
        // A list once built is kept; a failed attempt leaves loaded false, so the next request
        // tries again.
        if (list.loaded)
            return true;
        loadEach({PRM_DPP, PRM_APRINFO, PRM_SLEEPERS, PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT,
                  PRM_SLEEPER_BOX_DEPTH_LEFT, PRM_SLEEPER_BOX_DEPTH_RIGHT, PRM_ZSHP_SDMI});
        const VUlongParameter& dpp = GetUlongParameter(PRM_DPP);
        const VUgonList& sleepers = GetUgonList(PRM_SLEEPERS);
        // PRM_DPP, the a-priori data and the sleepers are required. The ballast arms, the box
        // depths and PRM_ZSHP_SDMI loaded with them are not, and the list is built without them
        // too.
        if (!dpp.loaded || !aprinfo.isLoaded || !sleepers.loaded)
        {
            list.message = L"Не загружены исходные данные для расчёта";
            return finish(false, list.message);
        }
        // The filling is asked for only when both depths are loaded, though its own case above
        // accepts one. The flag goes into the inputs because GetParameter gives an address whether
        // or not the series is loaded.
        const bool boxDepths = IsLoaded(PRM_SLEEPER_BOX_DEPTH_LEFT) && IsLoaded(PRM_SLEEPER_BOX_DEPTH_RIGHT);
        if (boxDepths)
            Load(PRM_BALLAST_DEPTH_PERCENT);
        std::vector<std::uint64_t> frames;
        frames.reserve(sleepers.GetCount());
        for (const VUgon& sleeper : sleepers.GetRecords())
            frames.push_back(sleeper.index);
        const VSleeperInputs inputs{&GetParameter(PRM_BALLAST_DEPTH_PERCENT), boxDepths,
                                    &GetParameter(PRM_BALLAST_ARM_LEFT), &GetParameter(PRM_BALLAST_ARM_RIGHT),
                                    &GetParameter(PRM_ZSHP_SDMI)};
        const VAprinfo& passport = aprinfo;
        // A frame past the end of the dpp series counts as 0: with 1000 values, frame 999 is the
        // last one read and frame 1000 gives 0.
        list.records = BuildSleeperList(
            frames, absCoord, [&dpp](std::uint64_t i) { return i < dpp.GetCount() ? dpp.GetItem(i) : 0u; },
            [&passport](double x) { return passport.GetWayCoord(x); }, MakeBallastPlace(aprinfo), inputs);
        // Set after the records are in place: if building them throws, the list does not pass for
        // loaded.
        list.loaded = true;
        list.message.clear();
        return true;
    }
    case PRM_TILT:
        loadEach({PRM_LEVEL, PRM_WIDTH});
        return finish(CalcTilt(GetParameter(PRM_LEVEL), GetParameter(PRM_WIDTH), *result), result->message);
    case PRM_USK_SUMMARY:
        loadEach({PRM_USK_VERT, PRM_USK_HOR});
        return finish(CalcUskSummary(GetParameter(PRM_USK_VERT), GetParameter(PRM_USK_HOR), *result), result->message);
    case PRM_USK_INTEGRAL:
        loadEach({PRM_USK_VERT, PRM_USK_HOR, PRM_USK_LINEAR});
        return finish(CalcUskIntegral(GetParameter(PRM_USK_VERT), GetParameter(PRM_USK_HOR),
                                      GetParameter(PRM_USK_LINEAR), *result),
                      result->message);
    case PRM_COMFORT_INDICATOR_DISCRETE:
        loadEach({PRM_SPEED, PRM_USK_INTEGRAL, PRM_TIMESTAMP});
        // The speed is a member of its own, filled by loading PRM_SPEED, so it is passed directly
        // and not through GetParameter.
        return finish(CalcComfortIndicator(GetParameter(PRM_USK_INTEGRAL), speed, absCoord, *result), result->message);
    case PRM_CURV_FROM_KURS:
        if (!Load(PRM_COURSE))
        {
            keepText = true;
            return false;
        }
        return finish(CalcCurvFromKurs(GetParameter(PRM_COURSE), absCoord, *result), result->message);
    case PRM_IDEAL_COURSE:
        // The cast is unchecked: GetParameter must hold a VIdealCourse under this code, and the
        // matching class for each of the three casts below. The short circuit keeps the corrected
        // course from being computed without the measured one.
        if (!Load(PRM_COURSE) || !static_cast<VIdealCourse&>(*result).Load(*this))
        {
            // One text covers both failures and replaces whatever Load wrote, so keepText is set
            // to make it stand.
            lastError = L"Не удалось загрузить скорректированный курс";
            keepText = true;
            return false;
        }
        return true;
    case PRM_CURVE_SECTIONS:
        loadEach({PRM_CURV_FROM_KURS});
        return finish(static_cast<VCurveSections&>(*result).Load(*this), result->message);
    case PRM_LEVEL_WEIGHT:
        return finish(static_cast<VLevelWeight&>(*result).Load(*this), result->message);
    case PRM_WEIGHTED_LEVEL:
        return finish(static_cast<VWeightedLevel&>(*result).Load(*this), result->message);
    case PRM_RAIL_MOVEMENT:
    {
        loadEach({PRM_APRINFO, PRM_BEACONS_LEFT, PRM_BEACONS_RIGHT});
        VRailMovementList& list = lists->railMovement;
        const bool ok = list.Load(GetUgonList(PRM_BEACONS_LEFT), GetUgonList(PRM_BEACONS_RIGHT), absCoord, aprinfo);
        return finish(ok, list.message);
    }
    case PRM_RAILS_LEFT:
    case PRM_RAILS_RIGHT:
        if (GetRailList(code).loaded)
            return true;
        // A damaged gap or rail length record ends the computation with the rails' error text.
        try
        {
            // CalcRails returns true or throws, so a failure arrives in the handler below; the
            // empty text clears detail.
            return finish(CalcRails(code), L"");
        }
        catch (...)
        {
            // Comes first in the handler, so that an exception it rethrows leaves before the rails
            // get an error text.
            RethrowUnlessError();
            return finish(false, SetRailsError());
        }
    default:
        break;
    }
    // Only the default branch gets here, since each case above returns.
    detail = L"Неизвестный параметр";
    return false;
}
