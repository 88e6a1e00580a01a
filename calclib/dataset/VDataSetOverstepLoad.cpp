// The overstep lists of a ride data set and the other lists it computes from its channels (the PPR areas, the
// kilometre statistics of the running-surface irregularities): their inputs loaded in order, the ride handed to
// the searches as point lookups and a-priori lookups, and the places of the oversteps answered by the track
// situation.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

#include "baselib/strlib/VException.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetLists.h"
#include "calclib/dataset/VDataSetOversteps.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/signal/VBallast.h"
#include "calclib/signal/VBodyAcceleration.h"
#include "calclib/signal/VControlSectionSearch.h"
#include "calclib/signal/VGaugeDifference.h"
#include "calclib/situation/VSituation.h"
#include "calclib/situation/VSituationOverstepLookups.h"

namespace
{
const wchar_t* const CalcOptionsMissing = L"Не загружены настройки расчета";
const wchar_t* const DetectOptionsMissing = L"Не загружены настройки обработки";
const wchar_t* const AccelerationLoadFailed = L"Ошибка при загрузке";

// The side of a pair of codes: the first (left) code is -1, the second 1.
std::int32_t SideOf(std::int32_t code, std::int32_t leftCode)
{
    return code == leftCode ? -1 : 1;
}
} // namespace

VBallastPlace MakeBallastPlace(const VAprinfo& aprinfo)
{
    // The lookups hold the passport by reference and read it when they are called, so it must
    // outlive the place handed to the search.
    return VBallastPlace{
        [&aprinfo](double x) { return static_cast<double>(aprinfo.GetPassportRadius(x)); },
        [&aprinfo](double x) { return aprinfo.GetSpalaType(x); },
        [&aprinfo](double x) { return aprinfo.GetStraightRichThread(x); },
        [&aprinfo](double x) { return aprinfo.GetRailHeight(x); },
        [&aprinfo](double x) { return aprinfo.GetSleeperHeight(x); },
        [&aprinfo](double x) { return aprinfo.GetRailsType(x); },
    };
}

// Gives null for a code whose list is not a VOverstepList kept here; the callers decide what that
// means: Get throws, Reset answers false.
VOverstepList* VDataSetOversteps::Find(std::int32_t code)
{
    switch (code)
    {
    case PRM_DIFF_WIDTH_OVERSTEP:
        return &diffWidth;
    case PRM_CANTING_LEFT_OVERSTEPS:
        return &cantingLeft;
    case PRM_CANTING_RIGHT_OVERSTEPS:
        return &cantingRight;
    case PRM_EQUIVALENT_CONICITY_OVERSTEP:
        return &equivalentConicity;
    case PRM_EXT_WEAR_LEFT_OVERSTEPS:
        return &extWearLeft;
    case PRM_EXT_WEAR_RIGHT_OVERSTEPS:
        return &extWearRight;
    case PRM_BALLAST_ARM_LEFT_OVERSTEPS:
        return &ballastArmLeft;
    case PRM_BALLAST_ARM_RIGHT_OVERSTEPS:
        return &ballastArmRight;
    case PRM_BALLAST_DEPTH_OVERSTEP:
        return &ballastDepth;
    case PRM_CONTROL_SECTION_OVERSTEP:
        return &controlSection;
    case PRM_SUMMARY_ACCELERATION_OVERSTEPS:
        return &summaryAcceleration;
    case PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS:
        return &comfort;
    case PRM_JAGGY_PLAN_OVERSTEP:
        return &jaggyPlan;
    case PRM_ACCELERATION_HORIZONTAL_OVERSTEP:
        return &accelerationHorizontal;
    default:
        break;
    }
    // The impulse codes must follow one another without a gap, in the order of the array, because
    // the distance from the first code is the index: PRM_IMPULSE_LEFT_OVERSTEP02 itself gives 0.
    if (code >= PRM_IMPULSE_LEFT_OVERSTEP02 && code <= PRM_IMPULSE_RIGHT_OVERSTEP15)
        return &impulse[static_cast<std::size_t>(code - PRM_IMPULSE_LEFT_OVERSTEP02)];
    return nullptr;
}

namespace
{
// The channel that the impulse code loads before its list: the PPR irregularity when IMPULSE_SOURCE is "ППР",
// else the sensor's.
std::int32_t ImpulseInputCode(std::int32_t code, bool ppr)
{
    // Bases 02 and 10 share the short channel of their side. The default answers for the right 15
    // code, so only impulse codes may be passed.
    switch (code)
    {
    case PRM_IMPULSE_LEFT_OVERSTEP02:
    case PRM_IMPULSE_LEFT_OVERSTEP10:
        return ppr ? PRM_NER_SHORT_LEFT : PRM_SHNL02;
    case PRM_IMPULSE_RIGHT_OVERSTEP02:
    case PRM_IMPULSE_RIGHT_OVERSTEP10:
        return ppr ? PRM_NER_SHORT_RIGHT : PRM_SHNR02;
    case PRM_IMPULSE_LEFT_OVERSTEP07:
        return ppr ? PRM_NER_MID_LEFT : PRM_SHNL07;
    case PRM_IMPULSE_RIGHT_OVERSTEP07:
        return ppr ? PRM_NER_MID_RIGHT : PRM_SHNR07;
    case PRM_IMPULSE_LEFT_OVERSTEP15:
        return ppr ? PRM_NER_LONG_LEFT : PRM_SHNL15;
    default:
        return ppr ? PRM_NER_LONG_RIGHT : PRM_SHNR15;
    }
}
} // namespace

// Returns the list of a code to its unloaded state and answers false for a code that has no list
// here. Types that need more than a clear are handled in the switch; the rest go through Find.
bool VDataSetOversteps::Reset(std::int32_t code)
{
    switch (code)
    {
    case PRM_RAIL_JAGGY_KM_LIST:
        railJaggy = VRailJaggyKmList();
        return true;
    case PRM_PR_NGR_AREAS:
        prNgrAreas = VPrNgrAreas();
        return true;
    case PRM_STATISTICS:
        UnloadStatistics(*statistics);
        return true;
    case PRM_DIFF_WIDTH_OVERSTEP:
        diffWidth = VDiffWidthOverstepList();
        return true;
    case PRM_CANTING_LEFT_OVERSTEPS:
    case PRM_CANTING_RIGHT_OVERSTEPS:
    {
        VCantingOverstepList& list = code == PRM_CANTING_LEFT_OVERSTEPS ? cantingLeft : cantingRight;
        // A new list has to be told its side, so the side is carried over; it is read before the
        // assignment replaces the list.
        list = VCantingOverstepList(list.side);
        return true;
    }
    default:
        break;
    }
    VOverstepList* list = Find(code);
    if (list == nullptr)
        return false;
    // The loaded flag is lowered apart from the clear, because loads such as those of the impulse
    // and control section lists return at once when it is set.
    list->Clear();
    list->loaded = false;
    return true;
}

VOverstepList& VDataSetOversteps::Get(std::int32_t code)
{
    if (VOverstepList* list = Find(code))
        return *list;
    throw VSimpleException(L"Параметр " + GetParameterCodeName(code) + L" не может быть возвращен как VOverstepList",
                           L"");
}

void ForEachPlanElement(VDataSet& dataSet, const std::function<void(std::int32_t, double, double)>& take)
{
    for (const VPlanElement& element : dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST).GetRecords())
        take(element.kind, element.absStart, element.absEnd);
}

VPrNgrAreas& VDataSet::GetPrNgrAreas()
{
    return oversteps->prNgrAreas;
}

VRailJaggyKmList& VDataSet::GetRailJaggyKmList()
{
    return oversteps->railJaggy;
}

bool VDataSet::UnloadOverstepMember(std::int32_t code)
{
    return oversteps->Reset(code);
}

// Loads the list of one code. The first switch takes the lists placed by the process-wide
// situation, the second mostly those that build their own; a code that neither knows ends with an
// error text. The reason of a refusal goes to detail, while keepText is handed on to the loading
// of the inputs.
bool VDataSet::LoadOverstepRow(std::int32_t code, std::wstring& detail, bool& keepText)
{
    // Each call makes a lookup bound to one series by value, so it stays valid after pointsOf
    // returns; the values are read from the data set point by point when the search asks.
    const auto pointsOf = [this](std::int32_t series) -> VPointAt
    { return [this, series](std::uint64_t i) { return GetParameterAt(series, i); }; };
    const std::uint64_t count = absCoord.GetCount();
    VDataSetOversteps& lists = *oversteps;
    detail.clear();

    // The lists that ask for the situation of the ride place their oversteps by the process-wide situation,
    // which loading SITUATION has built from this ride; the others by a situation of this ride's a-priori data.
    switch (code)
    {
    case PRM_DIFF_WIDTH_OVERSTEP:
    {
        // The situation has to be among the inputs here, or the instance read below could still
        // describe another ride.
        if (!LoadInputs({PRM_DIFF_WIDTH, PRM_CURVE_MARKS, PRM_SITUATION}, keepText))
            return false;
        const VCurveList& curves = GetCurveList(PRM_CURVE_MARKS);
        const VAbsCoordData& coords = absCoord;
        const VAprinfo& passport = aprinfo;
        // The curves answer by frame, while the search asks by coordinate, so each question about
        // the radius is first turned into a frame.
        const VDiffWidthPlace place{[&passport](double x) { return passport.HasPchAt(x); }, [&curves, &coords](double x)
                                    { return curves.GetRadiusAt(coords.FindIndex(x, VClamp::On), coords); }};
        const VSituationOverstepLookups lookups(VSituation::Instance());
        return LoadDiffWidthOversteps(lists.diffWidth, count, pointsOf(PRM_DIFF_WIDTH), place, DiffWidthLimits(),
                                      lookups);
    }
    case PRM_CANTING_LEFT_OVERSTEPS:
    case PRM_CANTING_RIGHT_OVERSTEPS:
    {
        const std::int32_t side = SideOf(code, PRM_CANTING_LEFT_OVERSTEPS);
        const std::int32_t cant = side == -1 ? PRM_PPR_POD_LEFT : PRM_PPR_POD_RIGHT;
        if (!LoadInputs({cant, PRM_SITUATION}, keepText))
            return false;
        // The result is not tested: without operator marks the list is computed all the same.
        Load(PRM_OP_MARKS);
        const VAprinfo& passport = aprinfo;
        const VSidewayList& sideways = GetSidewayList();
        // While the sideways are not loaded, the last lookup answers false for every frame.
        const VCantingPlace place{[&passport](double x)
                                  { return static_cast<double>(passport.GetPassportLevelLine(x)); },
                                  [&passport](double x) { return passport.GetPassportCurveOrientation(x); },
                                  [&sideways](std::uint64_t i) { return sideways.loaded && sideways.IsOnSideway(i); }};
        const VSituationOverstepLookups lookups(VSituation::Instance());
        VCantingOverstepList& list = side == -1 ? lists.cantingLeft : lists.cantingRight;
        return LoadCantingOversteps(list, count, pointsOf(cant), place, lookups);
    }
    case PRM_STATISTICS:
        return LoadStatistics(detail, keepText);
    case PRM_PR_NGR_AREAS:
    {
        if (!LoadInputs(
                {PRM_APRINFO, PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT, PRM_SITUATION},
                keepText))
            return false;
        Load(PRM_SIDEWAYS);
        const VSidewayList& sideways = GetSidewayList();
        VPrNgrAreas& areas = lists.prNgrAreas;
        const bool ok = areas.Load(aprinfo, absCoord, GetParameter(PRM_PPR_POD_LEFT), GetParameter(PRM_PPR_POD_RIGHT),
                                   GetParameter(PRM_PPR_NAK_LEFT), GetParameter(PRM_PPR_NAK_RIGHT),
                                   [&sideways](std::uint64_t i) { return sideways.loaded && sideways.IsOnSideway(i); });
        detail = areas.message;
        return ok;
    }
    case PRM_EQUIVALENT_CONICITY_OVERSTEP:
    {
        if (!LoadInputs({PRM_EQUIVALENT_CONICITY, PRM_SITUATION}, keepText))
            return false;
        if (!VCalcOptions::IsInitialized())
        {
            detail = CalcOptionsMissing;
            return false;
        }
        const VAprinfo& passport = aprinfo;
        const VSituationOverstepLookups lookups(VSituation::Instance());
        return LoadEquivalentConicity(
            lists.equivalentConicity, count, pointsOf(PRM_EQUIVALENT_CONICITY),
            [&passport](double x) { return passport.HasPchAt(x); }, lookups);
    }
    default:
        break;
    }

    // The situation reads the processing options: without them no overstep can be placed.
    if (!VDetectOptions::IsInitialized())
    {
        detail = DetectOptionsMissing;
        return false;
    }
    // Builds a situation from the a-priori data of this ride alone. The load goes first because
    // Build reads aprinfo; its result is not tested, so Build works with whatever aprinfo then
    // holds.
    const auto local = [this]
    {
        Load(PRM_APRINFO);
        return VSituation::Build(aprinfo);
    };
    switch (code)
    {
    case PRM_EXT_WEAR_LEFT_OVERSTEPS:
    case PRM_EXT_WEAR_RIGHT_OVERSTEPS:
    {
        const std::int32_t side = SideOf(code, PRM_EXT_WEAR_LEFT_OVERSTEPS);
        // One body serves both sides: side -1 picks the left channel here and the left list below,
        // so the two choices must stay in step.
        const std::int32_t wear = side == -1 ? PRM_PPR_IZN_EXT_LEFT : PRM_PPR_IZN_EXT_RIGHT;
        if (!LoadInputs({wear}, keepText))
            return false;
        if (!VCalcOptions::IsInitialized())
        {
            detail = CalcOptionsMissing;
            return false;
        }
        // The situation is kept in a local because the lookups are made from it and have to answer
        // during the whole search.
        const VSituation situation = local();
        VSideOverstepList& list = side == -1 ? lists.extWearLeft : lists.extWearRight;
        return LoadExtWear(list, count, pointsOf(wear), ExtWearThreshold(), VSituationOverstepLookups(situation));
    }
    case PRM_BALLAST_ARM_LEFT_OVERSTEPS:
    case PRM_BALLAST_ARM_RIGHT_OVERSTEPS:
    {
        const std::int32_t side = SideOf(code, PRM_BALLAST_ARM_LEFT_OVERSTEPS);
        const std::int32_t arm = side == -1 ? PRM_BALLAST_ARM_LEFT : PRM_BALLAST_ARM_RIGHT;
        if (!LoadInputs({arm}, keepText))
            return false;
        if (!VCalcOptions::IsInitialized())
        {
            detail = CalcOptionsMissing;
            return false;
        }
        const VSituation situation = local();
        VSideOverstepList& list = side == -1 ? lists.ballastArmLeft : lists.ballastArmRight;
        return LoadBallastArmOversteps(list, count, pointsOf(arm), BallastArmThreshold(), MakeBallastPlace(aprinfo),
                                       VSituationOverstepLookups(situation));
    }
    case PRM_BALLAST_DEPTH_OVERSTEP:
    {
        if (!LoadInputs({PRM_BALLAST_DEPTH_PERCENT}, keepText))
            return false;
        const VSituation situation = local();
        return LoadBallastDepthOversteps(lists.ballastDepth, count, pointsOf(PRM_BALLAST_DEPTH_PERCENT),
                                         MakeBallastPlace(aprinfo), VSituationOverstepLookups(situation));
    }
    case PRM_CONTROL_SECTION_OVERSTEP:
    {
        // A finished list is returned before any of the many channels is loaded.
        if (lists.controlSection.loaded)
            return true;
        for (std::int32_t input :
             {PRM_WIDTH, PRM_PPR_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK, PRM_LEVEL, PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT,
              PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT, PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT, PRM_WEAR_LEFT,
              PRM_WEAR_RIGHT, PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT, PRM_BALLAST_DEPTH_PERCENT})
            LoadOrDoWithout(input);
        // The gauge source depends on the ride and may be PRM_NONE. It is loaded in addition to
        // the fixed channels and passed on, so that the feeds are made for the same series.
        const std::int32_t gauge = GetWidthSourceCode(*this);
        if (gauge != PRM_NONE)
            LoadOrDoWithout(gauge);
        const VSituation situation = local();
        std::vector<VControlSectionFeed> feeds = MakeControlSectionFeeds(gauge);
        // Channels that could not be loaded are no error here: the search can ask through the
        // first lookup whether a series is held, and PRM_NONE counts as not held. The last lookup
        // captures the situation by reference, so it must live until the search returns.
        const VControlSectionRide ride{
            count, [this](std::int32_t series) { return series != PRM_NONE && IsLoaded(series); },
            [this](std::int32_t series, std::uint64_t i) { return GetParameterAt(series, i); },
            [&situation](std::int32_t kind, double x) { return situation.IsInAprinfoSection(kind, x); }};
        return LoadControlSectionOversteps(lists.controlSection, feeds, ride, VSituationOverstepLookups(situation));
    }
    case PRM_IMPULSE_LEFT_OVERSTEP02:
    case PRM_IMPULSE_RIGHT_OVERSTEP02:
    case PRM_IMPULSE_LEFT_OVERSTEP07:
    case PRM_IMPULSE_RIGHT_OVERSTEP07:
    case PRM_IMPULSE_LEFT_OVERSTEP10:
    case PRM_IMPULSE_RIGHT_OVERSTEP10:
    case PRM_IMPULSE_LEFT_OVERSTEP15:
    case PRM_IMPULSE_RIGHT_OVERSTEP15:
    {
        // Checked before anything else because IMPULSE_SOURCE decides which channel to load.
        if (!VCalcOptions::IsInitialized())
        {
            detail = CalcOptionsMissing;
            return false;
        }
        const bool ppr = VCalcOptions::Instance().GetVar(L"IMPULSE_SOURCE").ValueIs(L"ППР");
        if (!LoadInputs({ImpulseInputCode(code, ppr)}, keepText))
            return false;
        // The cast holds because the codes of this group fall in the range that Find answers from
        // the impulse array; for them Find does not return null.
        auto& list = static_cast<VImpulseOverstepList&>(*lists.Find(code));
        if (list.loaded)
            return true;
        // None of these three results is tested; a ride without them is still searched.
        Load(PRM_APRINFO);
        Load(PRM_COMPLEX_JOINTS);
        Load(PRM_SIDEWAYS);
        // Only base 10 is detected, on the signal its options choose; without that signal the list stays empty.
        const std::int32_t signal = list.base == IMPULSE_BASE_10 ? ImpulseSignalCode(list.side) : PRM_NONE;
        // The comma runs the load for its effect and lets IsLoaded decide. When the signal is
        // PRM_NONE the first test settles the condition, so nothing is loaded.
        if (signal == PRM_NONE || (Load(signal), !IsLoaded(signal)))
        {
            // An empty list flagged as loaded is a full answer: the next call returns at the early
            // test instead of trying the signal again.
            list.Clear();
            list.loaded = true;
            return true;
        }
        // The joints of the complex evaluation; a ride whose evaluation does not load has none.
        const VComplexJointList& evaluated = complexJoints;
        const VImpulseJoints joints{[&evaluated](double x) { return evaluated.HasJointNear(x); },
                                    [&evaluated](double x, std::int32_t side)
                                    { return evaluated.HasJointOfKindNear(x, side); }};
        const VSituation situation = local();
        DetectImpulseOversteps(list, count, pointsOf(signal), aprinfo, joints, VSituationOverstepLookups(situation));
        return true;
    }
    case PRM_RAIL_JAGGY_KM_LIST:
    {
        VRailJaggyKmList& list = lists.railJaggy;
        // The kilometre list carries its own flag; it is raised at the end, after the last
        // kilometre, so a run that stops early is computed anew next time.
        if (list.computed)
            return true;
        if (!VCalcOptions::IsInitialized())
        {
            detail = CalcOptionsMissing;
            return false;
        }
        const bool ppr = VCalcOptions::Instance().GetVar(L"IMPULSE_SOURCE").ValueIs(L"ППР");
        // The order is short, mid, long with left before right in each, in both variants. The
        // position in this array becomes the position in series below, so the two variants must
        // keep it.
        const std::array<std::int32_t, 6> signals =
            ppr ? std::array<std::int32_t, 6>{PRM_NER_SHORT_LEFT, PRM_NER_SHORT_RIGHT, PRM_NER_MID_LEFT,
                                              PRM_NER_MID_RIGHT,  PRM_NER_LONG_LEFT,   PRM_NER_LONG_RIGHT}
                : std::array<std::int32_t, 6>{PRM_SHNL02, PRM_SHNR02, PRM_SHNL07, PRM_SHNR07, PRM_SHNL15, PRM_SHNR15};
        // The complex joints load the a-priori data; while they are not held, it is loaded here.
        for (std::int32_t input : {PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT, PRM_COMPLEX_JOINTS, PRM_APRINFO})
            Load(input);
        for (std::int32_t input : signals)
            Load(input);
        Load(PRM_SIDEWAYS);
        // The loads above are not tested one by one; here all six signals must be held, and one
        // missing signal refuses the list.
        if (!std::all_of(signals.begin(), signals.end(), [this](std::int32_t c) { return IsLoaded(c); }))
            return false;
        // Holds pointers to the parameters, not copies, so the signals must stay loaded while the
        // kilometres are built.
        VRailJaggySignals series{};
        for (std::size_t k = 0; k < signals.size(); ++k)
            series[k] = &GetParameter(signals[k]);
        // The joints where frames are left out: the complex joints when JOINT_COORDINATE_SOURCE is "КОС", else the
        // operator marks within the detection range.
        const bool byMarks = !VCalcOptions::Instance().GetVar(L"JOINT_COORDINATE_SOURCE").ValueIs(L"КОС");
        std::vector<double> marks;
        // Marks past the last frame have no coordinate and are passed over.
        if (byMarks)
            for (const VOpMark& mark : GetOpMarkList().GetRecords())
                if (mark.index < count)
                    marks.push_back(absCoord.GetItem(mark.index));
        // Sorted for the binary search in excluded, which relies on ascending order.
        std::sort(marks.begin(), marks.end());
        const double range = JointDetectionRange();
        const VSidewayList& sideways = GetSidewayList();
        const VAprinfo& passport = aprinfo;
        // The two arguments must describe the same frame: the sideways are asked by frame number,
        // the switches and joints by coordinate.
        const auto excluded = [&](std::uint64_t i, double u)
        {
            // Finds the first mark not below u - range; if that one lies beyond u + range, no mark
            // is near. With range 2 and u 100, marks at 97 and 101 give 101, which is within 102,
            // so the frame is left out.
            const auto near = std::lower_bound(marks.begin(), marks.end(), u - range);
            const bool atJoint =
                byMarks ? near != marks.end() && *near <= u + range : complexJoints.HasJointNear(u);
            return passport.IsSwitchAt(u) || atJoint || (sideways.loaded && sideways.IsOnSideway(i));
        };
        list.kilometres.clear();
        // The kilometres are cut to the first and last coordinate of the ride, so at least one
        // frame is needed; a piece whose end does not lie past its start is skipped.
        for (const VAprinfoKmRecord& km : aprinfo.GetKms(absCoord.GetItem(0), absCoord.GetLast(), VSelectClip::Clip))
            if (km.end > km.base)
                list.kilometres.push_back(
                    BuildRailJaggyKm(std::to_wstring(km.km), km.base, km.end, absCoord, series, aprinfo, excluded));
        list.computed = true;
        return true;
    }
    case PRM_SUMMARY_ACCELERATION_OVERSTEPS:
    case PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS:
    {
        // Two codes share this block, and the flag has to choose the series, the list and the
        // search alike.
        const bool summary = code == PRM_SUMMARY_ACCELERATION_OVERSTEPS;
        const std::int32_t series = summary ? PRM_USK_SUMMARY : PRM_COMFORT_INDICATOR_DISCRETE;
        VOverstepList& list = summary ? lists.summaryAcceleration : lists.comfort;
        if (list.loaded)
            return true;
        Load(PRM_APRINFO);
        // A failed channel is reported by a fixed text, and keepText stays as it was.
        if (!Load(series))
        {
            detail = AccelerationLoadFailed;
            return false;
        }
        const VSituation situation = local();
        const VSituationOverstepLookups lookups(situation);
        return summary ? LoadSummaryAccelerationOversteps(list, count, pointsOf(series), lookups)
                       : LoadComfortOversteps(list, count, pointsOf(series), lookups);
    }
    default:
        break;
    }
    detail = L"Неизвестный параметр";
    return false;
}
