// Unloading members, so that the next Load reads or computes them afresh, and removing a code's block.

#include <algorithm>
#include <array>
#include <utility>

#include "baselib/log/VProgramLog.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VAnpModel.h"
#include "calclib/dataset/VAnpReal.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetCodes.h"

namespace
{
// The codes with members of their own, in the order they are unloaded.
constexpr std::array<std::int32_t, 44> OwnMemberCodes{13, 14, 15, 42,  43,  44,  45,  241, 242, 171, 172, 16, 17, 18,
                                                      22, 23, 24, 104, 105, 106, 107, 108, 20,  90,  91,  92, 93, 97,
                                                      21, 8,  9,  147, 148, 100, 101, 178, 179, 180, 182, 183,
                                                      223, 224, 225, 226};

// A computed code and the loaded codes it is made from: unloading a source unloads it too, so that a stale
// result is never taken for a fresh one.
struct VDerivation
{
    // A code with more than three sources takes several rows: PRM_PROFILE has two rows for its six
    // sources, PRM_CONTROL_SECTION_OVERSTEP has six. UnloadParameter tests each row by itself, so
    // a match in one of them is enough, and the rows of a code need not stand together.
    std::int32_t derived;
    // Unused places hold PRM_NONE.
    std::array<std::int32_t, 3> sources;
};
// Holds direct sources only; indirect ones are reached because UnloadParameter calls itself for
// each derived code it unloads. PRM_KURS, for example, leads to PRM_COURSE, and from there to
// PRM_PLAN, whose row does not name PRM_KURS. A derived code must also stand in one of the code
// lists that UnloadParameter steps through, since only a matching step reaches its member and
// erases its loaded entry.
constexpr VDerivation Derivations[]{
    {PRM_TIMESTAMP, {PRM_ABS_COORD, PRM_SPEED, PRM_NONE}},
    {PRM_COURSE, {PRM_KURS, PRM_ABS_COORD, PRM_NONE}},
    {PRM_COURSE_LEFT, {PRM_RICH_LEFT, PRM_ABS_COORD, PRM_KURS}},
    {PRM_COURSE_RIGHT, {PRM_RICH_RIGHT, PRM_ABS_COORD, PRM_KURS}},
    {PRM_PLAN, {PRM_COURSE, PRM_ABS_COORD, PRM_NONE}},
    {PRM_USK_BUKS_SUM_LEFT, {PRM_USK_BUKS_X_LEFT, PRM_USK_BUKS_Y_LEFT, PRM_USK_BUKS_Z_LEFT}},
    {PRM_USK_BUKS_SUM_RIGHT, {PRM_USK_BUKS_X_RIGHT, PRM_USK_BUKS_Y_RIGHT, PRM_USK_BUKS_Z_RIGHT}},
    {PRM_PLAN_ELEM_LIST, {PRM_ABS_COORD, PRM_SIDEWAYS, PRM_CURVE_MARKS}},
    {PRM_MODEL_PLAN_ELEM_LIST, {PRM_ABS_COORD, PRM_SIDEWAYS, PRM_MODEL_CURVES}},
    {PRM_PROFILE, {PRM_GRADIENT, PRM_TANGAGE, PRM_GPS_ALTITUDE}},
    {PRM_PROFILE, {PRM_ABS_COORD, PRM_LEVEL, PRM_APRINFO}},
    {PRM_PROFILE_SLOPE_ELEMENT, {PRM_PROFILE, PRM_PROF_MARKS, PRM_APRINFO}},
    {PRM_PROFILE_SLOPE_KM, {PRM_PROFILE, PRM_APRINFO, PRM_NONE}},
    {PRM_PROFILE_SLOPE_PK, {PRM_PROFILE, PRM_APRINFO, PRM_NONE}},
    {PRM_PROFILE_SLOPE_HPK, {PRM_PROFILE, PRM_APRINFO, PRM_NONE}},
    {PRM_PROFILE_SLOPE_FICTION, {PRM_PROFILE, PRM_APRINFO, PRM_NONE}},
    {PRM_APROX_PROFILE, {PRM_PROFILE, PRM_PROF_MARKS, PRM_PROFILE_SLOPE_ELEMENT}},
    {PRM_DIFF_PROFILE, {PRM_PROFILE, PRM_APROX_PROFILE, PRM_NONE}},
    {PRM_JAGGY_PROFILE, {PRM_GRADIENT, PRM_TANGAGE, PRM_PROFILE_SLOPE_ELEMENT}},
    {PRM_JAGGY_PROFILE, {PRM_ABS_COORD, PRM_MODEL_PLAN_ELEM_LIST, PRM_APRINFO}},
    {PRM_JAGGY_ACCELERATION_VERTICAL, {PRM_JAGGY_PROFILE, PRM_APRINFO, PRM_NONE}},
    {PRM_JAGGY_PROFILE_OVERSTEP, {PRM_JAGGY_PROFILE, PRM_NONE, PRM_NONE}},
    {PRM_ACCELERATION_VERTICAL_OVERSTEP,
     {PRM_JAGGY_ACCELERATION_VERTICAL, PRM_MODEL_PLAN_ELEM_LIST, PRM_PLAN_ELEM_LIST}},
    {PRM_JAGGY_PLAN, {PRM_PLAN_OFFSET, PRM_ABS_COORD, PRM_PLAN_ELEM_LIST}},
    {PRM_JAGGY_PLAN, {PRM_APRINFO, PRM_NONE, PRM_NONE}},
    {PRM_JAGGY_ACCELERATION_HORIZONTAL, {PRM_JAGGY_PLAN, PRM_APRINFO, PRM_NONE}},
    {PRM_JAGGY_PLAN_OVERSTEP, {PRM_JAGGY_PLAN, PRM_COURSE, PRM_APRINFO}},
    {PRM_ACCELERATION_HORIZONTAL_OVERSTEP,
     {PRM_JAGGY_ACCELERATION_HORIZONTAL, PRM_MODEL_PLAN_ELEM_LIST, PRM_PLAN_ELEM_LIST}},
    {PRM_DIFF_WIDTH, {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK}},
    {PRM_DIFF_WIDTH, {PRM_PPR_WIDTH, PRM_ABS_COORD, PRM_NONE}},
    {PRM_NSHAB_SDMI, {PRM_WIDTH, PRM_WIDTH_FRONT, PRM_WIDTH_BACK}},
    {PRM_NSHAB_SDMI, {PRM_PPR_WIDTH, PRM_ABS_COORD, PRM_NONE}},
    {PRM_ZSHP_SDMI, {PRM_RKV_LEFT, PRM_RKV_RIGHT, PRM_BK_LEFT}},
    {PRM_ZSHP_SDMI, {PRM_BK_RIGHT, PRM_RICH_LEFT, PRM_RICH_RIGHT}},
    {PRM_ZSHP_SDMI, {PRM_PIT_LEFT, PRM_PIT_RIGHT, PRM_ABS_COORD}},
    {PRM_BALLAST_DEPTH_PERCENT, {PRM_SLEEPER_BOX_DEPTH_LEFT, PRM_SLEEPER_BOX_DEPTH_RIGHT, PRM_APRINFO}},
    {PRM_SLEEPER_LIST, {PRM_SLEEPERS, PRM_BALLAST_DEPTH_PERCENT, PRM_ZSHP_SDMI}},
    {PRM_SLEEPER_LIST, {PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT, PRM_DPP}},
    {PRM_TILT, {PRM_LEVEL, PRM_WIDTH, PRM_NONE}},
    {PRM_USK_SUMMARY, {PRM_USK_VERT, PRM_USK_HOR, PRM_NONE}},
    {PRM_USK_INTEGRAL, {PRM_USK_VERT, PRM_USK_HOR, PRM_USK_LINEAR}},
    {PRM_COMFORT_INDICATOR_DISCRETE, {PRM_USK_INTEGRAL, PRM_SPEED, PRM_ABS_COORD}},
    {PRM_RAIL_MOVEMENT, {PRM_BEACONS_LEFT, PRM_BEACONS_RIGHT, PRM_APRINFO}},
    {PRM_RAILS_LEFT, {PRM_ZAZOR_LEFT, PRM_RAIL_LEN_LEFT, PRM_TEMP_LEFT}},
    {PRM_RAILS_LEFT, {PRM_DPP, PRM_UNI_WEAR, PRM_APRINFO}},
    {PRM_RAILS_RIGHT, {PRM_ZAZOR_RIGHT, PRM_RAIL_LEN_RIGHT, PRM_TEMP_RIGHT}},
    {PRM_RAILS_RIGHT, {PRM_DPP, PRM_UNI_WEAR, PRM_APRINFO}},
    {PRM_MID_LEVEL, {PRM_LEVEL, PRM_ABS_COORD, PRM_NONE}},
    {PRM_MID_CURV, {PRM_CURV, PRM_ABS_COORD, PRM_NONE}},
    {PRM_MID_WIDTH, {PRM_WIDTH, PRM_ABS_COORD, PRM_NONE}},
    {PRM_MID_RICH_LEFT, {PRM_RICH_LEFT, PRM_ABS_COORD, PRM_NONE}},
    {PRM_MID_RICH_RIGHT, {PRM_RICH_RIGHT, PRM_ABS_COORD, PRM_NONE}},
    {PRM_MID_CURV_FROM_KURS, {PRM_CURV_FROM_KURS, PRM_ABS_COORD, PRM_NONE}},
    {PRM_AWMA_CURV, {PRM_CURV, PRM_ABS_COORD, PRM_APRINFO}},
    {PRM_AWMA_LEVEL, {PRM_LEVEL, PRM_ABS_COORD, PRM_APRINFO}},
    {PRM_AWMA_CURV_LOW, {PRM_CURV, PRM_ABS_COORD, PRM_APRINFO}},
    {PRM_AWMA_LEVEL_LOW, {PRM_LEVEL, PRM_ABS_COORD, PRM_APRINFO}},
    {PRM_CURV_FROM_KURS, {PRM_COURSE, PRM_ABS_COORD, PRM_NONE}},
    {PRM_IDEAL_COURSE, {PRM_COURSE, PRM_MODEL_CURVES, PRM_SIDEWAYS}},
    {PRM_CURVE_SECTIONS, {PRM_AWMA_CURV, PRM_COURSE, PRM_APRINFO}},
    {PRM_CURVE_SECTIONS, {PRM_MID_CURV, PRM_CURV, PRM_NONE}},
    {PRM_LEVEL_WEIGHT, {PRM_CURVE_SECTIONS, PRM_MID_CURV, PRM_MID_LEVEL}},
    {PRM_WEIGHTED_LEVEL, {PRM_LEVEL, PRM_LEVEL_WEIGHT, PRM_NONE}},
    {PRM_IDEAL_PLAN, {PRM_COURSE, PRM_PLAN_ELEM_LIST, PRM_PLAN}},
    {PRM_IDEAL_PLAN, {PRM_CURVE_MARKS, PRM_NONE, PRM_NONE}},
    {PRM_MODEL_IDEAL_PLAN, {PRM_COURSE, PRM_MODEL_PLAN_ELEM_LIST, PRM_PLAN}},
    {PRM_MODEL_IDEAL_PLAN, {PRM_MODEL_CURVES, PRM_NONE, PRM_NONE}},
    {PRM_PLAN_OFFSET, {PRM_PLAN, PRM_IDEAL_PLAN, PRM_NONE}},
    {PRM_MODEL_PLAN_OFFSET, {PRM_PLAN, PRM_MODEL_IDEAL_PLAN, PRM_NONE}},
    {PRM_LEVEL_ZLINE, {PRM_CURVE_MARKS, PRM_APRINFO, PRM_ABS_COORD}},
    {PRM_DIFF_LEVEL, {PRM_LEVEL, PRM_CURVE_MARKS, PRM_ABS_COORD}},
    {PRM_DIFF_LEVEL_MODEL, {PRM_LEVEL, PRM_MODEL_CURVES, PRM_ABS_COORD}},
    {PRM_LINES, {PRM_MODEL_CURVES, PRM_SIDEWAYS, PRM_ABS_COORD}},
    {PRM_WAY_MARKERS, {PRM_ABS_COORD, PRM_CURV, PRM_KURS}},
    {PRM_WAY_MARKERS, {PRM_OP_MARKS, PRM_RFID, PRM_SPEED}},
    {PRM_WAY_MARKERS, {PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_NONE}},
    {PRM_WAY_MARKERS_DEVIATION, {PRM_WAY_MARKERS, PRM_APRINFO, PRM_NONE}},
    {PRM_KRIV_L_SDMI, {PRM_RICH_LEFT, PRM_NONE, PRM_NONE}},
    {PRM_KRIV_R_SDMI, {PRM_RICH_RIGHT, PRM_NONE, PRM_NONE}},
    {PRM_KRIV_L_F_SDMI, {PRM_KRIV_L_SDMI, PRM_ABS_COORD, PRM_NONE}},
    {PRM_KRIV_R_F_SDMI, {PRM_KRIV_R_SDMI, PRM_ABS_COORD, PRM_NONE}},
    {PRM_DIFF_WIDTH_OVERSTEP, {PRM_DIFF_WIDTH, PRM_CURVE_MARKS, PRM_APRINFO}},
    {PRM_CANTING_LEFT_OVERSTEPS, {PRM_PPR_POD_LEFT, PRM_SIDEWAYS, PRM_APRINFO}},
    {PRM_CANTING_RIGHT_OVERSTEPS, {PRM_PPR_POD_RIGHT, PRM_SIDEWAYS, PRM_APRINFO}},
    {PRM_EQUIVALENT_CONICITY_OVERSTEP, {PRM_EQUIVALENT_CONICITY, PRM_APRINFO, PRM_NONE}},
    {PRM_EXT_WEAR_LEFT_OVERSTEPS, {PRM_PPR_IZN_EXT_LEFT, PRM_APRINFO, PRM_NONE}},
    {PRM_EXT_WEAR_RIGHT_OVERSTEPS, {PRM_PPR_IZN_EXT_RIGHT, PRM_APRINFO, PRM_NONE}},
    {PRM_BALLAST_ARM_LEFT_OVERSTEPS, {PRM_BALLAST_ARM_LEFT, PRM_APRINFO, PRM_NONE}},
    {PRM_BALLAST_ARM_RIGHT_OVERSTEPS, {PRM_BALLAST_ARM_RIGHT, PRM_APRINFO, PRM_NONE}},
    {PRM_BALLAST_DEPTH_OVERSTEP, {PRM_BALLAST_DEPTH_PERCENT, PRM_APRINFO, PRM_NONE}},
    {PRM_CONTROL_SECTION_OVERSTEP, {PRM_WIDTH, PRM_PPR_WIDTH, PRM_WIDTH_FRONT}},
    {PRM_CONTROL_SECTION_OVERSTEP, {PRM_WIDTH_BACK, PRM_LEVEL, PRM_PPR_POD_LEFT}},
    {PRM_CONTROL_SECTION_OVERSTEP, {PRM_PPR_POD_RIGHT, PRM_PPR_IZN_LEFT, PRM_PPR_IZN_RIGHT}},
    {PRM_CONTROL_SECTION_OVERSTEP, {PRM_PPR_IZN_EXT_LEFT, PRM_PPR_IZN_EXT_RIGHT, PRM_WEAR_LEFT}},
    {PRM_CONTROL_SECTION_OVERSTEP, {PRM_WEAR_RIGHT, PRM_BALLAST_ARM_LEFT, PRM_BALLAST_ARM_RIGHT}},
    {PRM_CONTROL_SECTION_OVERSTEP, {PRM_BALLAST_DEPTH_PERCENT, PRM_APRINFO, PRM_NONE}},
    {PRM_SUMMARY_ACCELERATION_OVERSTEPS, {PRM_USK_SUMMARY, PRM_APRINFO, PRM_NONE}},
    {PRM_PR_NGR_AREAS, {PRM_PPR_POD_LEFT, PRM_PPR_POD_RIGHT, PRM_APRINFO}},
    {PRM_STATISTICS, {PRM_LEVEL, PRM_PIT_LEFT, PRM_PIT_RIGHT}},
    {PRM_STATISTICS, {PRM_LEVEL_ZLINE, PRM_PLAN_ELEM_LIST, PRM_APRINFO}},
    {PRM_STATISTICS, {PRM_RICH_LEFT, PRM_RICH_RIGHT, PRM_SIDEWAYS}},
    {PRM_PR_NGR_AREAS, {PRM_PPR_NAK_LEFT, PRM_PPR_NAK_RIGHT, PRM_SIDEWAYS}},
    {PRM_RAIL_JAGGY_KM_LIST, {PRM_NER_SHORT_LEFT, PRM_NER_MID_LEFT, PRM_NER_LONG_LEFT}},
    {PRM_RAIL_JAGGY_KM_LIST, {PRM_NER_SHORT_RIGHT, PRM_NER_MID_RIGHT, PRM_NER_LONG_RIGHT}},
    {PRM_RAIL_JAGGY_KM_LIST, {PRM_SHNL02, PRM_SHNL07, PRM_SHNL15}},
    {PRM_RAIL_JAGGY_KM_LIST, {PRM_SHNR02, PRM_SHNR07, PRM_SHNR15}},
    {PRM_RAIL_JAGGY_KM_LIST, {PRM_OP_MARKS, PRM_SIDEWAYS, PRM_APRINFO}},
    {PRM_IMPULSE_LEFT_OVERSTEP10, {PRM_NER_LONG_LEFT, PRM_SHNL15, PRM_SIDEWAYS}},
    {PRM_IMPULSE_LEFT_OVERSTEP10, {PRM_NER_SHORT_LEFT, PRM_SHNL02, PRM_APRINFO}},
    {PRM_IMPULSE_LEFT_OVERSTEP10, {PRM_NER_MID_LEFT, PRM_SHNL07, PRM_NONE}},
    {PRM_IMPULSE_RIGHT_OVERSTEP10, {PRM_NER_LONG_RIGHT, PRM_SHNR15, PRM_SIDEWAYS}},
    {PRM_IMPULSE_RIGHT_OVERSTEP10, {PRM_NER_SHORT_RIGHT, PRM_SHNR02, PRM_APRINFO}},
    {PRM_IMPULSE_RIGHT_OVERSTEP10, {PRM_NER_MID_RIGHT, PRM_SHNR07, PRM_NONE}},
    {PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS, {PRM_COMFORT_INDICATOR_DISCRETE, PRM_APRINFO, PRM_NONE}},
    {PRM_ANP_REAL, {PRM_AWMA_CURV, PRM_AWMA_LEVEL, PRM_PLAN_ELEM_LIST}},
    {PRM_ANP_REAL, {PRM_AWMA_CURV_LOW, PRM_AWMA_LEVEL_LOW, PRM_APRINFO}},
    {PRM_PSI_REAL, {PRM_ANP_REAL, PRM_NONE, PRM_NONE}},
    {PRM_CLIMBING_SPEED, {PRM_LEVEL, PRM_ABS_COORD, PRM_APRINFO}},
    {PRM_RAIL_SWITCHES, {PRM_ABS_COORD, PRM_OP_MARKS, PRM_APRINFO}},
    {PRM_RAIL_SWITCHES, {PRM_PPR_IZN_INT_LEFT, PRM_PPR_IZN_INT_RIGHT, PRM_NONE}},
};

// Members that ALL_CODES leaves: lists computed from series, unloaded with the series they come from, and the
// stored picture lists, outside joints, joint defects and control areas, unloaded by their own code alone.
constexpr std::int32_t DerivedListCodes[]{
    // Being listed here and not in OwnMemberCodes is what spares these members: UnloadParameter
    // returns for ALL_CODES before it walks this list. A code moved to OwnMemberCodes would go
    // with every full unload. A code unloaded by itself passes through both lists in the same way.
    PRM_JAGGY_PROFILE_OVERSTEP,       PRM_ACCELERATION_VERTICAL_OVERSTEP,
    PRM_SLEEPER_LIST,                 PRM_RAIL_MOVEMENT,
    PRM_MODEL_IDEAL_PLAN,             PRM_LINES,
    PRM_RAILS_LEFT,                   PRM_RAILS_RIGHT,
    PRM_DIFF_WIDTH_OVERSTEP,          PRM_CANTING_LEFT_OVERSTEPS,
    PRM_CANTING_RIGHT_OVERSTEPS,      PRM_EQUIVALENT_CONICITY_OVERSTEP,
    PRM_EXT_WEAR_LEFT_OVERSTEPS,      PRM_EXT_WEAR_RIGHT_OVERSTEPS,
    PRM_BALLAST_ARM_LEFT_OVERSTEPS,   PRM_BALLAST_ARM_RIGHT_OVERSTEPS,
    PRM_BALLAST_DEPTH_OVERSTEP,       PRM_CONTROL_SECTION_OVERSTEP,
    PRM_SUMMARY_ACCELERATION_OVERSTEPS, PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS,
    PRM_IMPULSE_LEFT_OVERSTEP02,      PRM_IMPULSE_RIGHT_OVERSTEP02,
    PRM_IMPULSE_LEFT_OVERSTEP07,      PRM_IMPULSE_RIGHT_OVERSTEP07,
    PRM_IMPULSE_LEFT_OVERSTEP10,      PRM_IMPULSE_RIGHT_OVERSTEP10,
    PRM_IMPULSE_LEFT_OVERSTEP15,      PRM_IMPULSE_RIGHT_OVERSTEP15,
    PRM_RAIL_JAGGY_KM_LIST,
    PRM_JAGGY_PLAN_OVERSTEP,          PRM_ACCELERATION_HORIZONTAL_OVERSTEP,
    PRM_PICTURES,                     PRM_RA_PICTURES,
    PRM_PPR_GRAPH,                    PRM_TRACKMEASURE,
    PRM_RA_RAILGAP,                   PRM_JOINT_DEFECTS,
    PRM_CONTROL_AREA,                 PRM_PR_NGR_AREAS,
    PRM_RAIL_SWITCHES};

// Lets one sequence of steps serve both uses: with a single code only the step of that code
// matches, with ALL_CODES each step that is reached does.
bool Applies(std::int32_t step, std::int32_t code)
{
    return code == step || code == VDataSet::ALL_CODES;
}
} // namespace

// Empties the member behind one code and nothing else: loadedCodes and the derived codes are left
// to UnloadParameter. The search goes from the members named in the switch, through the two
// helpers for lists and oversteps, to the containers keyed by code, and ends with the series that
// GetParameter finds. Every path returns true, also for a code that has no member, so the result
// does not tell whether there was something to unload.
bool VDataSet::UnloadMember(std::int32_t code)
{
    switch (code)
    {
    case PRM_ABS_COORD:
        absCoord.Unload();
        return true;
    case PRM_APRINFO:
        aprinfo.Clear();
        return true;
    case PRM_CORRUPT:
        corruptBlocks.Reset();
        return true;
    case PRM_HISTORY:
        history = VHistory();
        return true;
    case PRM_OVRS3:
        overstepCorrections.Unload();
        return true;
    case PRM_OP_MARKS:
        opMarks.Reset();
        return true;
    case PRM_MAG_ZAZOR:
        magZazor.Reset();
        return true;
    case PRM_RFID:
        spalaMarkers.Reset();
        return true;
    case PRM_UGON_LEFT:
    case PRM_UGON_RIGHT:
        // Both codes share this branch because GetUgonList picks the list by the code; unloading
        // the left one leaves the right one as it is.
        GetUgonList(code).Reset();
        return true;
    case PRM_COMMENT:
        comment.Unload();
        return true;
    case PRM_PLAN:
        plan.Unload();
        return true;
    case PRM_WAY_MARKERS:
        wayMarkers.Clear();
        return true;
    case PRM_WAY_MARKERS_DEVIATION:
        markerCorrection.Clear();
        return true;
    case PRM_RA_RAILGAP:
        raRailgap.Unload();
        return true;
    case PRM_JOINT_DEFECTS:
        jointDefects.Reset();
        return true;
    case PRM_CONTROL_AREA:
        // Assigning an empty list keeps the member object itself in place; only its content is
        // exchanged.
        controlAreas = VControlAreaList();
        return true;
    case PRM_RAIL_SWITCHES:
        switchWear = VSwitchWearList();
        return true;
    case PRM_OPTIONS:
        // The text and the options object belong to the same code and are emptied together.
        // rideOptions may be null, and then the text is all there is to drop.
        optionsText.Unload();
        // A reference taken from GetRideOptions stays valid.
        if (rideOptions)
            *rideOptions = VDetectOptions();
        return true;
    default:
        break;
    }
    // Each helper answers whether the code was one of its own. The second is asked only when the
    // first says no, and the containers below only when both do.
    if (UnloadListMember(code) || UnloadOverstepMember(code))
        return true;
    // The lookup uses find and not the index operator, so unloading a code that has no entry does
    // not create one. An entry that is found stays in the map with its series unloaded.
    if (auto found = floatMap.find(code); found != floatMap.end())
    {
        found->second->Unload();
        return true;
    }
    if (auto found = zazorLists.find(code); found != zazorLists.end())
    {
        found->second.Reset();
        return true;
    }
    if (auto found = pictureLists.find(code); found != pictureLists.end())
    {
        found->second.Reset();
        return true;
    }
    // The series of every train category go, so that none of them is taken for a fresh one; the entries stay.
    if (code == PRM_ANP_REAL)
        for (auto& [category, series] : anpReal)
            series->Unload();
    // There is no return after the two loops: both codes go on to the branch below, which also
    // unloads the series that GetParameter gives for category 0. With two categories in psiReal,
    // that makes two Unload calls here and one more there.
    if (code == PRM_PSI_REAL)
        for (auto& [category, series] : psiReal)
            series->Unload();
    // These codes are reached through GetParameter and not through a container of their own in
    // this function. The test has to name them, as a code that matches nothing runs on to the end,
    // where nothing is emptied.
    if (code == PRM_ANP_REAL || code == PRM_PSI_REAL || code == PRM_SPEED || fixedSeries.contains(code))
    {
        // A VSimpleException ends here as an error line in the log. Let through, it would leave
        // UnloadParameter in the middle of its steps, with the codes before this one unloaded and
        // those after it still loaded. Since true is returned all the same, the caller goes on to
        // erase the loaded entry of this code as well.
        try
        {
            GetParameter(code, 0).Unload();
        }
        catch (const VSimpleException&)
        {
            VProgramLog::Instance().Write(
                VLogRecord(L"Не удалось выгрузить параметр: " + GetParameterDisplayName(code), LogLevelError));
        }
        return true;
    }
    // The series here are held by value, unlike those of floatMap, which are reached through a
    // pointer. The entry stays in the map here too.
    if (auto found = doubleSeries.find(code); found != doubleSeries.end())
    {
        found->second.Unload();
        return true;
    }
    // A code without a member of its own: its only state is the loaded-code entry.
    return true;
}

// Works in two stages: first the steps empty the member of the code itself, then the Derivations
// rows that name it as a source lead to further calls of this function. Unloading PRM_LEVEL thus
// takes a loaded PRM_PROFILE with it, that one PRM_APROX_PROFILE, and that one PRM_DIFF_PROFILE.
// The result gathers the codes of all these calls. A code that stands in no list adds nothing for
// itself, but its derived codes are still followed.
std::set<std::int32_t> VDataSet::UnloadParameter(std::int32_t code)
{
    std::set<std::int32_t> unloaded;
    // Keeps the member, the loaded entry and the result in line: a member emptied without erasing
    // its code from loadedCodes would still pass for loaded. The code is added to the result
    // whether or not it was loaded before, so the set says what was unloaded on request, not what
    // had held data.
    const auto step = [&](std::int32_t stepCode)
    {
        if (!Applies(stepCode, code))
            return;
        UnloadMember(stepCode);
        loadedCodes.erase(stepCode);
        unloaded.insert(stepCode);
    };
    // For ALL_CODES the sequence of these calls is the order of unloading: coordinates, passport
    // and corrupt blocks first, then the float, fixed and double series, and the members of
    // OwnMemberCodes last.
    step(PRM_ABS_COORD);
    step(PRM_APRINFO);
    step(PRM_CORRUPT);
    for (std::int32_t c : dataset_codes::FloatMapCodes)
        step(c);
    for (std::int32_t c : dataset_codes::FixedSeriesCodes)
        step(c);
    for (std::int32_t c : dataset_codes::DoubleCodes)
        step(c);
    for (std::int32_t c : OwnMemberCodes)
        step(c);
    // Has to stand before the next loop, because ALL_CODES matches every step and would otherwise
    // empty the derived lists too. The Derivations rows are skipped as well; they serve the
    // unloading of single codes.
    if (code == ALL_CODES)
        return unloaded;
    for (std::int32_t c : DerivedListCodes)
        step(c);
    for (const VDerivation& derivation : Derivations)
    {
        // PRM_NONE is ruled out because it fills the unused places of the table. Without this
        // test, unloading PRM_NONE would match each row that has a free place, such as that of
        // PRM_TIMESTAMP, and unload results whose sources have not changed.
        const bool fromCode = code != PRM_NONE && std::find(derivation.sources.begin(), derivation.sources.end(),
                                                            code) != derivation.sources.end();
        // Asking IsLoaded keeps the result free of derived codes that held nothing and cuts
        // repeated visits short. PRM_ABS_COORD leads to PRM_PLAN twice, through PRM_COURSE and by
        // PRM_PLAN's own row; once the first visit has erased the loaded entry, the second is
        // skipped. The walk goes on only through codes that are loaded themselves.
        if (fromCode && IsLoaded(derivation.derived))
            unloaded.merge(UnloadParameter(derivation.derived));
    }
    return unloaded;
}

// Drops the series or model of one train category and leaves the other categories alone. Unlike
// UnloadMember it removes the map entry as well, and it neither touches loadedCodes nor follows
// Derivations: dropping a category of PRM_ANP_REAL leaves the PRM_PSI_REAL series of that category
// in place. For other codes nothing happens, and the returned set is empty in every case.
std::set<std::int32_t> VDataSet::UnloadCategoryParameter(std::int32_t code, std::uint16_t category)
{
    // The way to empty an entry is passed in because the maps differ: two hold series with Unload,
    // the third holds models with Clear. A category without an entry is passed over.
    const auto drop = [category](auto& map, auto unload)
    {
        if (auto found = map.find(category); found != map.end())
        {
            // Must come before the erase, after which found no longer points to an entry.
            unload(*found->second);
            map.erase(found);
        }
    };
    if (code == PRM_ANP_REAL)
        drop(anpReal, [](VParameter& series) { series.Unload(); });
    else if (code == PRM_PSI_REAL)
        drop(psiReal, [](VParameter& series) { series.Unload(); });
    else if (code == PRM_ANP_MODEL_PSP)
        drop(anpModel, [](VAnpModel& model) { model.Clear(); });
    return {};
}

// Renews the model of each speed category. The old entry is taken out of anpModel before Load
// runs, so the new model is not built on top of it. The result of Load is not looked at: a
// category that does not load does not keep the following ones from being tried.
void VDataSet::ResetAnpModels()
{
    for (VSpeedCategory category : AllSpeedCategories)
    {
        UnloadCategoryParameter(PRM_ANP_MODEL_PSP, category);
        Load(PRM_ANP_MODEL_PSP, category);
    }
}

// A false result has two meanings: if the block cannot be read, nothing has been touched, but if
// the code has no block type or the block is not found, the member and its derived codes have
// already been unloaded.
bool VDataSet::RemoveParameterBlock(std::int32_t code)
{
    if (!CanReadBlock(code))
        return false;
    // Takes the results made from this code along, so that none of them stays loaded after the
    // block it came from has been deleted.
    UnloadParameter(code);
    const std::uint32_t type = GetBlockType(code);
    if (type == 0)
        return false;
    // A negative index means that there is no such block. It has to be tested before the cast
    // below, which would turn -1 into a huge unsigned index.
    const std::int64_t index = FindBlock(type, 0);
    if (index < 0)
        return false;
    DeleteBlock(static_cast<std::size_t>(index));
    return true;
}
