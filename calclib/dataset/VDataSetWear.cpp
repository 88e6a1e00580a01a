// Combined wear of the loaded and the unloaded rail, the wear of the gauge correction, the reduced wear per
// rail, the gauge of the active channel, and the wear per picket.

#include <algorithm>
#include <cmath>

#include "baselib/log/VProgramLog.h"
#include "baselib/log/WriteLog.h"
#include "baselib/numeric/NumericFunctions.h"
#include "baselib/settings/DeveloperSettings.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dataset/VPicketWear.h"
#include "calclib/options/VCalcOptions.h"
#include "calclib/options/VDetectOptions.h"
#include "calclib/situation/VPlanElemList.h"

namespace
{
// The one text for every failure in this group of loaders; it does not say which input was
// missing.
const wchar_t* const MISSING_INPUT = L"Необходимый параметр не загружен";

// A pair of wear parameters, left and right.
struct VWearPair
{
    // Which of the two codes is read is decided frame by frame from the curve sign, so both must
    // come from the same source of measurement.
    std::int32_t left;
    std::int32_t right;
};

constexpr VWearPair SENSOR_WEAR{PRM_WEAR_LEFT, PRM_WEAR_RIGHT};
constexpr VWearPair PPR_TOTAL_WEAR{PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT};
// Made of the PRM_PPR_IZN_INT codes alone, although LoadWidthCorrectionWear asks for the EXT codes
// as well before it chooses this pair.
constexpr VWearPair PPR_WORKING_FACE_WEAR{PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT};

// The Russian words passed as value are compared with the stored setting, so they are data and not
// messages: translating them would change which source is chosen.
bool DetectValueIs(const wchar_t* key, const wchar_t* value)
{
    return VDetectOptions::Instance().GetVar(key).ValueIs(value);
}

// Starts a result series: n frames of 0, valid.
void StartSeries(VParameter& series, std::uint64_t n)
{
    // The old frames go first, so nothing of an earlier computation is left. The 0 that Create
    // fills in is a result in its own right: LoadUniWear and LoadWidthCorrectionWear skip
    // straights and leave it there as a valid value.
    series.Unload();
    series.Create(n, 1, 0.0f);
}

// Called after the last frame has been written. The caches are reset because the loaders fill the
// frames one at a time, and loaded is set only now because the loaders return at once for a series
// that has it. The message of an earlier failed attempt is cleared.
void FinishSeries(VParameter& series)
{
    series.ResetCaches();
    series.loaded = true;
    series.message.clear();
}

// Sets the message and returns false, so that a loader can fail in one statement. It does not
// unload anything: a loader that has already called StartSeries must call Unload first, or the
// frames of 0 would stay behind.
bool FailSeries(VParameter& series)
{
    series.message = MISSING_INPUT;
    return false;
}
} // namespace

// Three codes share LoadUniWear: the first flag takes the other rail of the curve, the second
// forces the PPR source whatever the option says. The side is -1 for left and 1 for right. A code
// without a case gives false and leaves no message.
bool VDataSet::LoadWear(std::int32_t code)
{
    switch (code)
    {
    case PRM_UNI_WEAR:
        return LoadUniWear(false, false);
    case PRM_UNI_WEAR_UNLOADED:
        return LoadUniWear(true, false);
    case PRM_SUM_WEAR:
        return LoadUniWear(false, true);
    case PRM_WIDTH_CORRECTION_WEAR:
        return LoadWidthCorrectionWear();
    case PRM_REDUCED_WEAR_LEFT:
        return LoadReducedWear(-1);
    case PRM_REDUCED_WEAR_RIGHT:
        return LoadReducedWear(1);
    case PRM_ACTIVE_WIDTH:
        return LoadActiveWidth();
    default:
        break;
    }
    return false;
}

// The curve sign of every frame: the a-priori passport curve's orientation, 0 on straights. The loaded rail of
// a curve is the right one for -1 and the left one otherwise.
std::vector<std::int32_t> VDataSet::WearCurveSigns()
{
    // The signs and the rail types of every wear read the passport.
    DependOnAprinfo(aprinfo);
    // Curves that do not load are only worth a warning, as the signs below are read from the
    // passport.
    if (!Load(PRM_CURVE_MARKS))
        WriteLog(LogLevelWarn, L"Объединенный износ: кривые на загружены");
    // The coordinates must be loaded by now, which both callers see to before they call. The
    // result has exactly one sign per coordinate, and the callers loop over its size, so a ride
    // without frames gives an empty series and no error.
    const std::uint64_t n = absCoord.GetCount();
    std::vector<std::int32_t> signs(n, 0);
    for (std::uint64_t i = 0; i < n; ++i)
        signs[i] = aprinfo.GetPassportCurveOrientation(absCoord.GetItem(i));
    return signs;
}

// Value and flag of the wear of one rail at frame i, with the rail-type correction and the clamp at zero; a
// parameter that is not loaded (or too short) gives 0, corrupt.
void VDataSet::TakeRailWear(VParameter& result, std::uint64_t i, std::int32_t code)
{
    const VParameter& source = GetParameter(code);
    // The frame number comes from the coordinates, and a wear series may have fewer frames than
    // those. Such a frame is marked corrupt because a plain 0 would look like the valid 0 of a
    // straight.
    if (!IsLoaded(code) || i >= source.GetCount())
    {
        result.GetItem(i) = 0;
        result.SetCorrupt(i, true);
        return;
    }
    double value = source.GetItem(i);
    // The correction comes before the clamp, which must act on the corrected value. With a wear of
    // 2 and a rail-type value of 3 the difference is -1, stored as 0 if the clamp is on and as -1
    // if it is off. In the other order the clamp would see 2 and let -1 through.
    if (VDetectOptions::Instance().GetVar(L"USE_P50_CORRECTION").IsYes())
        value -= aprinfo.GetRailsTypeValue(absCoord.GetItem(i));
    if (WEAR_FORCE_OVER_ZERO::Instance().GetValue() && value < 0)
        value = 0;
    result.GetItem(i) = static_cast<float>(value);
    // The flag is copied, but the value is stored even for a corrupt frame, so readers have to ask
    // for the flag.
    result.SetCorrupt(i, source.IsCorrupt(i));
}

// Fills one of three series with the wear of a single rail per frame, chosen by the curve sign.
// Where the chosen source is missing, the outcome depends on the option: a source named there
// yields a finished series with corrupt curve frames, whereas an unknown option value falls back
// to the sensors and fails if they do not load.
bool VDataSet::LoadUniWear(bool unloaded, bool forcePpr)
{
    // forcePpr outranks unloaded: with both set, the result would go to PRM_SUM_WEAR.
    const std::int32_t code = forcePpr ? PRM_SUM_WEAR : (unloaded ? PRM_UNI_WEAR_UNLOADED : PRM_UNI_WEAR);
    VParameter& series = GetParameter(code);
    if (series.loaded)
        return true;
    if (!Load(PRM_ABS_COORD) || !Load(PRM_CORRUPT))
        return FailSeries(series);
    StartSeries(series, absCoord.GetCount());
    const std::vector<std::int32_t> signs = WearCurveSigns();

    const std::wstring rail = unloaded ? L"Износ по ненагруженной нити: " : L"Износ по нагруженной нити: ";
    // The sensor pair is the starting value, so the branch for the standard sensors and the
    // fallback have only a log line to write.
    VWearPair pair = SENSOR_WEAR;
    if (forcePpr || DetectValueIs(L"WEAR_SOURCE", L"ППР"))
    {
        pair = PPR_TOTAL_WEAR;
        WriteLog(LogLevelDebug, rail + L"используются данные ППР суммарного износа");
    }
    else if (DetectValueIs(L"WEAR_SOURCE", L"ППР по рабочей грани"))
    {
        pair = PPR_WORKING_FACE_WEAR;
        WriteLog(LogLevelDebug, rail + L"используются данные ППР износа внутренней грани");
    }
    else if (DetectValueIs(L"WEAR_SOURCE", L"стандарт"))
        WriteLog(LogLevelDebug, rail + L"используются данные стандартных датчиков");
    else
    {
        // Reached only when the option holds none of the three known values. The frames of 0 have
        // been created by then and are dropped again, so that a failed load does not leave them
        // behind.
        if (!Load(PRM_WEAR_LEFT) || !Load(PRM_WEAR_RIGHT))
        {
            series.Unload();
            return FailSeries(series);
        }
        WriteLog(LogLevelWarn, rail + L"используются данные стандартных датчиков (FALLBACK)");
    }
    // A rail that does not load is not a failure here: TakeRailWear marks its frames corrupt,
    // while the curves that use the other rail still get real values.
    for (std::int32_t side : {pair.left, pair.right})
    {
        if (!Load(side))
            WriteLog(LogLevelWarn, L"Не загружен износ: " + GetParameterDisplayName(side));
    }

    for (std::uint64_t i = 0; i < signs.size(); ++i)
    {
        if (signs[i] == 0)
            continue;
        // The comparison swaps the rail when unloaded is set. Sign -1 gives the right rail for
        // loaded (true != false) and the left one for unloaded (true != true); sign 1 gives left
        // for loaded and right for unloaded.
        const bool right = (signs[i] == -1) != unloaded;
        TakeRailWear(series, i, right ? pair.right : pair.left);
    }
    FinishSeries(series);
    return true;
}

// Follows LoadUniWear for the loaded rail, but with an option of its own and a stricter rule: a
// source counts only if all its codes load, and if they do not, the sensors take its place. Curve
// frames can therefore still be corrupt, but not because a whole channel is absent.
bool VDataSet::LoadWidthCorrectionWear()
{
    VParameter& series = GetParameter(PRM_WIDTH_CORRECTION_WEAR);
    if (series.loaded)
        return true;
    if (!Load(PRM_ABS_COORD) || !Load(PRM_CORRUPT))
        return FailSeries(series);
    StartSeries(series, absCoord.GetCount());
    const std::vector<std::int32_t> signs = WearCurveSigns();

    const VOptionVar& source = VCalcOptions::Instance().GetVar(L"WIDTH_CORRECTION_WEAR_SOURCE");
    // A difference between the two options is allowed and only logged; the correction goes on with
    // its own source.
    if (source.GetValue() != VDetectOptions::Instance().GetVar(L"WEAR_SOURCE").GetValue())
        WriteLog(LogLevelWarn,
                 L"Настройка источника износа для вычисления поправки к ШК отличается от основной настройки.");
    // all_of stops at the first code that does not load, so the codes after it are not tried.
    const auto loads = [this](std::initializer_list<std::int32_t> codes)
    { return std::all_of(codes.begin(), codes.end(), [this](std::int32_t c) { return Load(c); }); };
    VWearPair pair{};
    // The option is tested before the loading, so only the source it names is read. The last
    // branch catches both an unknown option value and a named source that did not load.
    if (source.ValueIs(L"стандарт") && loads({PRM_WEAR_LEFT, PRM_WEAR_RIGHT}))
        pair = SENSOR_WEAR;
    else if (source.ValueIs(L"ППР") && loads({PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT}))
        pair = PPR_TOTAL_WEAR;
    else if (source.ValueIs(L"ППР по рабочей грани") &&
             loads({PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT, PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT}))
        pair = PPR_WORKING_FACE_WEAR;
    else if (loads({PRM_WEAR_LEFT, PRM_WEAR_RIGHT}))
        pair = SENSOR_WEAR;
    else
    {
        series.Unload();
        return FailSeries(series);
    }

    for (std::uint64_t i = 0; i < signs.size(); ++i)
    {
        if (signs[i] != 0)
            TakeRailWear(series, i, signs[i] == -1 ? pair.right : pair.left);
    }
    FinishSeries(series);
    return true;
}

// The reduced wear is the vertical wear plus half of the total wear: 3 vertical and 4 total give 3
// + 0.5 * 4 = 5. It is computed for each frame, straights included, and needs neither the
// coordinates nor the passport.
bool VDataSet::LoadReducedWear(std::int32_t side)
{
    VParameter& series = GetParameter(side < 0 ? PRM_REDUCED_WEAR_LEFT : PRM_REDUCED_WEAR_RIGHT);
    if (series.loaded)
        return true;
    const std::int32_t verticalCode = side < 0 ? PRM_PPR_IZN_VERT_LEFT : PRM_PPR_IZN_VERT_RIGHT;
    const std::int32_t totalCode = side < 0 ? PRM_PPR_IZN_LEFT : PRM_PPR_IZN_RIGHT;
    if (!Load(PRM_CORRUPT) || !Load(verticalCode) || !Load(totalCode))
        return FailSeries(series);
    const VParameter& vertical = GetParameter(verticalCode);
    const VParameter& total = GetParameter(totalCode);
    // The total wear sets the length; frames that the vertical wear has beyond it are not used.
    const std::uint64_t n = total.GetCount();
    StartSeries(series, n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // A vertical wear series shorter than the total wear (a damaged file) leaves the rest corrupt.
        if (i >= vertical.GetCount())
        {
            series.SetCorrupt(i, true);
            continue;
        }
        series.GetItem(i) = static_cast<float>(static_cast<double>(vertical.GetItem(i)) + 0.5 * total.GetItem(i));
        // The sum needs both values, so one corrupt input is enough to spoil the frame.
        series.SetCorrupt(i, vertical.IsCorrupt(i) || total.IsCorrupt(i));
    }
    FinishSeries(series);
    return true;
}

// Copies the gauge channel that GetWidthSourceCode names, values and flags alike, so that readers
// can use one code whichever channel is active. The length is that of the channel, not that of the
// coordinates.
bool VDataSet::LoadActiveWidth()
{
    VParameter& series = GetParameter(PRM_ACTIVE_WIDTH);
    if (series.loaded)
        return true;
    if (!Load(PRM_ABS_COORD) || !Load(PRM_CORRUPT))
        return FailSeries(series);
    const std::int32_t code = GetWidthSourceCode(*this);
    WriteLog(LogLevelDebug, L"Активный канал ШК: " + GetParameterDisplayName(code));
    if (!Load(code))
        return FailSeries(series);
    const VParameter& width = GetParameter(code);
    const std::uint64_t n = width.GetCount();
    StartSeries(series, n);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        series.GetItem(i) = width.GetItem(i);
        series.SetCorrupt(i, width.IsCorrupt(i));
    }
    FinishSeries(series);
    return true;
}

namespace
{
// Rounds to a whole number, so a mean of 4.6 is stored as 5.
float Rounded(double value)
{
    return static_cast<float>(RoundToDigits(value, 0));
}

// Mean and maximum fields of the per-code statistics.
struct VWearFields
{
    // The member pointers let one loop in ComputePicketWear fill every mean and maximum. The
    // reduced wear has no row, because it is split into straights and curves by AddReducedWear.
    std::int32_t code;
    float VPicketWear::*mean;
    float VPicketWear::*max;
};

constexpr VWearFields WEAR_FIELDS[] = {
    {PRM_UNI_WEAR, &VPicketWear::wear_avg, &VPicketWear::wear_max},
    {PRM_UNI_WEAR_UNLOADED, &VPicketWear::wear_unload_avg, &VPicketWear::wear_unload_max},
    {PRM_PPR_IZN_VERT_LEFT, &VPicketWear::wear_vert_avg_l, &VPicketWear::wear_vert_max_l},
    {PRM_PPR_IZN_VERT_RIGHT, &VPicketWear::wear_vert_avg_r, &VPicketWear::wear_vert_max_r},
    {PRM_PPR_IZN_EXT_LEFT, &VPicketWear::wear_ext_avg_l, &VPicketWear::wear_ext_max_l},
    {PRM_PPR_IZN_EXT_RIGHT, &VPicketWear::wear_ext_avg_r, &VPicketWear::wear_ext_max_r},
    {PRM_PPR_IZN_INT_LEFT, &VPicketWear::wear_int_avg_l, &VPicketWear::wear_int_max_l},
    {PRM_PPR_IZN_INT_RIGHT, &VPicketWear::wear_int_avg_r, &VPicketWear::wear_int_max_r},
    {PRM_PPR_IZN_LEFT, &VPicketWear::wear_sum_avg_l, &VPicketWear::wear_sum_max_l},
    {PRM_PPR_IZN_RIGHT, &VPicketWear::wear_sum_avg_r, &VPicketWear::wear_sum_max_r},
    {PRM_PPR_WIDTH, &VPicketWear::ppr_width_avg, &VPicketWear::ppr_width_max},
};

// The codes that ComputePicketWear tries to load. A code added to WEAR_FIELDS has to be added here
// too, or it would not count as loaded and its fields would stay unfilled.
constexpr std::int32_t PICKET_WEAR_CODES[] = {
    PRM_UNI_WEAR,          PRM_UNI_WEAR_UNLOADED, PRM_PPR_IZN_VERT_LEFT,  PRM_PPR_IZN_VERT_RIGHT, PRM_PPR_IZN_EXT_LEFT,
    PRM_PPR_IZN_EXT_RIGHT, PRM_PPR_IZN_INT_LEFT,  PRM_PPR_IZN_INT_RIGHT,  PRM_PPR_IZN_LEFT,       PRM_PPR_IZN_RIGHT,
    PRM_PPR_WIDTH,         PRM_REDUCED_WEAR_LEFT, PRM_REDUCED_WEAR_RIGHT, PRM_PLAN_ELEM_LIST};

// Track length per whole millimetre of the valid frames first..last: each frame counts its step from the frame
// before it, the first and the last frame of the ride the mean step of the ride.
void AddDistribution(std::map<std::int32_t, double>& distribution, const VParameter& wear, const VAbsCoordData& coords,
                     std::uint64_t first, std::uint64_t last)
{
    const std::uint64_t n = coords.GetCount();
    // Five frames from 100 to 102 have a mean step of 2 / 4 = 0.5. A ride of one frame has no
    // step; the test avoids a division by zero and gives that frame a length of 0.
    const double meanStep = n > 1 ? (coords.GetItem(n - 1) - coords.GetItem(0)) / static_cast<double>(n - 1) : 0;
    // Here last is included, unlike in AddReducedWear. The second condition stops at the end of a
    // wear series that is shorter than the coordinates.
    for (std::uint64_t i = first; i <= last && i < wear.GetCount(); ++i)
    {
        if (wear.IsCorrupt(i))
            continue;
        // Frame 0 must not reach the second form: i - 1 is unsigned and would wrap to a huge
        // index.
        const double step = (i == 0 || i == n - 1) ? meanStep : coords.GetItem(i) - coords.GetItem(i - 1);
        // A class that is not there yet starts at 0. Wears of 2.4 and 1.8 both round to 2, so two
        // such frames with steps of 0.5 add up to a length of 1.0 under key 2.
        distribution[static_cast<std::int32_t>(RoundToDigits(wear.GetItem(i), 0))] += step;
    }
}

// Sum, count and maximum of the valid reduced wear of one rail on straights or on curves.
struct VReducedWearClass
{
    // The maximum starts at 0, so a class with only negative values reports 0.
    double sum = 0;
    std::uint64_t count = 0;
    double max = 0;

    void Add(double value)
    {
        sum += value;
        ++count;
        max = std::max(max, value);
    }
    // An empty class gives a mean of 0 and avoids dividing by zero. The frame count is stored
    // along with it, because it alone tells "no valid frames" from a wear that is really 0.
    void Store(float& mean, float& maximum, std::uint64_t& frames) const
    {
        mean = count != 0 ? Rounded(sum / static_cast<double>(count)) : 0.0f;
        maximum = Rounded(max);
        frames = count;
    }
};

// Transitions, circular parts and curves not cut into parts, whole or incomplete, count as curve frames.
bool IsCurveFrameKind(std::int32_t kind)
{
    return kind == PLAN_ELEM_CURVE || kind == PLAN_ELEM_INCOMPLETE_CURVE || kind == PLAN_ELEM_CIRCULAR ||
           kind == PLAN_ELEM_TRANSITION;
}

// The reduced wear of each rail over the frames first .. last - 1, split by the plan element of the frame.
void AddReducedWear(VPicketWear& record, VDataSet& dataSet, std::uint64_t first, std::uint64_t last)
{
    // Needs the plan elements to be loaded, which the caller checks. Either rail may be missing:
    // its series is then not read, and its classes are stored empty, with counts of 0.
    const VPlanElemList& elements = dataSet.GetPlanElemList(PRM_PLAN_ELEM_LIST);
    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    const bool hasLeft = record.codes.Contains(PRM_REDUCED_WEAR_LEFT);
    const bool hasRight = record.codes.Contains(PRM_REDUCED_WEAR_RIGHT);
    const VParameter& left = dataSet.GetParameter(PRM_REDUCED_WEAR_LEFT);
    const VParameter& right = dataSet.GetParameter(PRM_REDUCED_WEAR_RIGHT);
    VReducedWearClass straightLeft, curveLeft, straightRight, curveRight;
    for (std::uint64_t i = first; i < last; ++i)
    {
        // A negative index means that no plan element covers the coordinate; such a frame counts
        // as straight. The test stands before the cast so that a negative value is not used as an
        // index.
        const std::int64_t element = elements.FindIndex(coords.GetItem(i));
        const bool curve = element >= 0 && IsCurveFrameKind(elements.GetItem(static_cast<std::uint64_t>(element)).kind);
        if (hasLeft && i < left.GetCount() && !left.IsCorrupt(i))
            (curve ? curveLeft : straightLeft).Add(left.GetItem(i));
        if (hasRight && i < right.GetCount() && !right.IsCorrupt(i))
            (curve ? curveRight : straightRight).Add(right.GetItem(i));
    }
    straightLeft.Store(record.wear_priv_pr_avg_l, record.wear_priv_pr_max_l, record.priv_pr_count_l);
    curveLeft.Store(record.wear_priv_curve_avg_l, record.wear_priv_curve_max_l, record.priv_curve_count_l);
    straightRight.Store(record.wear_priv_pr_avg_r, record.wear_priv_pr_max_r, record.priv_pr_count_r);
    curveRight.Store(record.wear_priv_curve_avg_r, record.wear_priv_curve_max_r, record.priv_curve_count_r);
    // Rests on valid wear frames and not on the plan: a picket inside a curve whose wear is
    // corrupt throughout gets false.
    record.has_curve = record.priv_curve_count_l != 0 || record.priv_curve_count_r != 0;
}
} // namespace

// Appends one record per picket to out and returns an empty text on success, or the message naming
// the parameter that stopped it. Only the passport and the coordinates are required; a missing
// wear channel merely leaves its fields unfilled. Records already in out are kept.
std::wstring ComputePicketWear(VDataSet& dataSet, std::vector<VPicketWear>& out)
{
    VAprinfo& aprinfo = dataSet.GetAprinfo();
    // A direction of 0 is taken as a passport that is not loaded. It is tested again after Load,
    // since a load that succeeds but still gives no direction is of no use here.
    if (aprinfo.GetKmDirection() == 0 && (!dataSet.Load(PRM_APRINFO) || aprinfo.GetKmDirection() == 0))
        return L"Не загружен параметр: " + GetParameterDisplayName(PRM_APRINFO);
    if (!dataSet.Load(PRM_ABS_COORD))
        return L"Не загружен параметр: " + GetParameterDisplayName(PRM_ABS_COORD);

    // One set for the whole ride: every record gets a copy, so a reader can tell a field of 0 from
    // a channel that did not load.
    PicketStatSet loaded;
    for (std::int32_t code : PICKET_WEAR_CODES)
    {
        if (dataSet.Load(code))
            loaded.codes.insert(code);
        else
            // A channel the ride did not record is an information line, one that does not read an error.
            WriteLog(dataSet.HasBlock(code) ? LogLevelError : LogLevelInfo,
                     L"Не загружен параметр: " + GetParameterDisplayName(code));
    }

    const VAbsCoordData& coords = dataSet.GetAbsCoord();
    // Without frames there is no first or last coordinate to ask pickets for. This counts as
    // success with nothing added.
    if (coords.GetCount() == 0)
        return L"";
    for (const VPicket& picket : aprinfo.GetPickets(coords.GetItem(0), coords.GetLast(), VSelectClip::Clip))
    {
        VPicketWear record;
        record.picket = picket;
        record.codes = loaded;
        // The picket bounds are turned into frame numbers with clamping, so a bound outside the
        // recorded coordinates still gives a usable index.
        const std::uint64_t first = coords.FindIndex(picket.base, VClamp::On);
        const std::uint64_t last = coords.FindIndex(picket.end, VClamp::On);
        for (const VWearFields& fields : WEAR_FIELDS)
        {
            if (!loaded.Contains(fields.code))
                continue;
            VParameter& wear = dataSet.GetParameter(fields.code);
            // The mean needs at least two different frame numbers. If both bounds fall on the same
            // frame it is 0, while the maximum is still taken.
            record.*fields.mean = first < last ? Rounded(wear.GetMean(first, last)) : 0.0f;
            record.*fields.max = Rounded(wear.GetMax(first, last));
        }
        if (loaded.Contains(PRM_PPR_IZN_VERT_LEFT))
            AddDistribution(record.wear_vert_distribution_l, dataSet.GetParameter(PRM_PPR_IZN_VERT_LEFT), coords, first,
                            last);
        if (loaded.Contains(PRM_PPR_IZN_VERT_RIGHT))
            AddDistribution(record.wear_vert_distribution_r, dataSet.GetParameter(PRM_PPR_IZN_VERT_RIGHT), coords,
                            first, last);
        // One rail with reduced wear is enough, but without plan elements straights and curves
        // cannot be told apart, so the split is left out altogether.
        if ((loaded.Contains(PRM_REDUCED_WEAR_LEFT) || loaded.Contains(PRM_REDUCED_WEAR_RIGHT)) &&
            loaded.Contains(PRM_PLAN_ELEM_LIST) && first < last)
            AddReducedWear(record, dataSet, first, last);
        // The record is moved because its maps can be large; it is not used after this.
        out.push_back(std::move(record));
    }
    return L"";
}
