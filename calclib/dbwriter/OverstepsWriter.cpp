/*
 * Stores the oversteps of a ride in msr_oversteps, scores the kilometres from them and stores the
 * scores in msr_count_oversteps. WriteOverstepsToDatabase collects records and pictures from the
 * data set into a VOverstepWriterData, and WriteOverstepRecordsToDatabase writes them in the
 * caller's transaction. One pass over the records inserts the rows and feeds two scoring tables,
 * one with the manual corrections and one without. The kilometre rows come after that pass, since
 * a score is complete only when the last record has been added. The helpers before it turn values
 * into column values and find the frame, picture or section that belongs to a coordinate.
 */
#include "calclib/dbwriter/OverstepsWriter.h"

#include "baselib/log/VLogStream.h"
#include "baselib/log/WriteLog.h"
#include "baselib/progress/ProgressHelpers.h"
#include "baselib/strlib/CurrentError.h"
#include "baselib/strlib/Strings.h"
#include "baselib/strlib/VException.h"
#include "baselib/types/VSpeeds.h"
#include "baselib/version/ProgramVersion.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/dataset/VDataSet.h"
#include "calclib/dataset/VDataSetSources.h"
#include "calclib/dbwriter/InsertReturning.h"
#include "calclib/kmscore/VKmScoreSections.h"
#include "calclib/overstep/KmInstruction.h"
#include "calclib/overstep/VOverstepAnalysis.h"
#include "calclib/situation/VSidewayList.h"
#include "dblib/dblib/VIBBlobData.h"
#include "dblib/dblib/VIBDataHandler.h"
#include "dblib/dblib/VIBStatement.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>

namespace
{
// A value of a column that refuses NULL; NaN and infinity have no SQL number.
double Finite(double value)
{
    // For an overstep the exception ends in the insert loop, which makes it the error of the whole
    // step: one such number keeps the ride's oversteps from being stored.
    if (!std::isfinite(value))
        throw VSimpleException(L"Недопустимое значение", L"");
    return value;
}

// Cuts towards zero: 512.9 gives 512 and -0.5 gives 0. The range is tested before the cast because
// converting a double that does not fit is undefined in C++. Both end values are refused as well.
std::int32_t Truncated(double value)
{
    Finite(value);
    if (value >= 2147483647.0 || value <= -2147483648.0)
        throw VSimpleException(L"Слишком большое значение", L"");
    return static_cast<std::int32_t>(value);
}

// The narrow text cut to what the statement's slot of the column takes: the column's length less the two bytes
// the statement keeps back. CP1251 keeps one byte per character, so no cut splits one.
std::string ColumnText(const std::wstring& text, const std::map<std::string, std::size_t>& lengths,
                       const std::string& column)
{
    // A column length of 255 leaves at most 253 bytes. A column missing from the map is not cut,
    // and a length of 2 or less gives an empty text; the test keeps the unsigned subtraction from
    // wrapping round.
    std::string narrow = WStringToCp1251(text);
    const auto found = lengths.find(column);
    if (found != lengths.end())
    {
        const std::size_t limit = found->second > 2 ? found->second - 2 : 0;
        if (narrow.size() > limit)
            narrow.resize(limit);
    }
    return narrow;
}

// Speeds of these categories become rows of their own in msr_speedlim_ovrst and
// msr_speedlim_count_ovrst, while categories 0 to 2 have the columns speed1 to speed3.
constexpr std::array<VSpeedCategory, 8> SpecialCategories{4, 5, 6, 7, 8, 9, 10, 13};

// -1 stands for "no speed". The overstep rows store it as it is, whereas the kilometre rows test
// HasSpeed first and leave the column out.
std::int32_t SpeedOf(const VSpeeds& speeds, VSpeedCategory category)
{
    return speeds.HasSpeed(category) ? speeds.GetSpeed(category).GetValue() : -1;
}
} // namespace

// Names the columns of one overstep row; SetOverstep must set every one of them except id, which
// the database returns. A column added here therefore needs its SetParam call there, with the same
// name and type. The caller declares the columns before it calls Init.
void DeclareOverstepStatement(VIBStatement& statement)
{
    statement.AddInt32("id", IB_PARAM_RETURNED);
    statement.AddInt32("msr_trail_id", IB_PARAM_REQUIRED);
    statement.AddInt32("enu_oversteps_type_id", IB_PARAM_REQUIRED);
    statement.AddDouble("abscoord", IB_PARAM_REQUIRED);
    statement.AddInt32("km", IB_PARAM_REQUIRED);
    statement.AddInt32("m", IB_PARAM_REQUIRED);
    statement.AddInt64("code_dpp", IB_PARAM_REQUIRED);
    statement.AddDouble("start_abs", IB_PARAM_REQUIRED);
    statement.AddDouble("end_abs", IB_PARAM_REQUIRED);
    statement.AddDouble("val", IB_PARAM_REQUIRED);
    statement.AddDouble("len", IB_PARAM_NULLABLE);
    statement.AddInt32("degree", IB_PARAM_REQUIRED);
    for (const char* name : {"speed1", "speed2", "speed3"})
        statement.AddInt32(name, IB_PARAM_REQUIRED);
    for (const char* name : {"speedlim1", "speedlim2", "speedlim3"})
        statement.AddInt32(name, IB_PARAM_NULLABLE);
    statement.AddInt32("amount", IB_PARAM_REQUIRED);
    statement.AddInt32("penalty", IB_PARAM_REQUIRED);
    statement.AddVarchar("comment", IB_PARAM_NULLABLE, 255);
    statement.AddVarchar("prefix", IB_PARAM_NULLABLE, 255);
    statement.AddInt32("has_restriction", IB_PARAM_REQUIRED);
    statement.AddInt32("close_to", IB_PARAM_REQUIRED);
    statement.AddInt32("close_limit", IB_PARAM_REQUIRED);
    statement.AddInt16("exclude", IB_PARAM_REQUIRED);
    statement.AddVarchar("exclude_reason", IB_PARAM_NULLABLE, 255);
    statement.AddInt16("manual_exclude", IB_PARAM_REQUIRED);
    for (const char* name : {"latitude", "longitude", "altitude", "start_latitude", "start_longitude", "start_altitude",
                             "end_latitude", "end_longitude", "end_altitude"})
        statement.AddDouble(name, IB_PARAM_NULLABLE);
    statement.AddFloat("norma", IB_PARAM_REQUIRED);
    statement.AddInt32("bpd_level", IB_PARAM_REQUIRED);
    statement.AddInt32("bpd_radius", IB_PARAM_REQUIRED);
    statement.AddInt16("is_switch", IB_PARAM_NULLABLE);
    statement.AddInt32("enu_corr_kind_id", IB_PARAM_REQUIRED);
    statement.AddInt32("enu_corr_reason_id", IB_PARAM_REQUIRED);
    statement.AddInt32("enu_corr_reason_metodica_id", IB_PARAM_REQUIRED);
    statement.AddInt64("corr_link", IB_PARAM_REQUIRED);
    statement.AddInt16("num_in_corr", IB_PARAM_REQUIRED);
    statement.AddTimestamp("detect_time", IB_PARAM_REQUIRED);
}

// One row per special speed category of an overstep. msr_oversteps_id takes the id returned by the
// insert of the overstep, so that insert has to come first. Both speeds are required, so a missing
// limit goes in as -1.
void DeclareOverstepSpeedStatement(VIBStatement& statement)
{
    statement.AddInt32("enu_type_train_id", IB_PARAM_REQUIRED);
    statement.AddInt32("msr_oversteps_id", IB_PARAM_REQUIRED);
    statement.AddInt32("speed", IB_PARAM_REQUIRED);
    statement.AddInt32("speedlim", IB_PARAM_REQUIRED);
    statement.AddVarchar("prog_version", IB_PARAM_REQUIRED, 255);
}

namespace
{
// The three GPS columns of one point of the overstep; NULL where the point has no value.
void SetGps(VIBStatement& statement, VDataSet& ride, const std::string& prefix, std::uint32_t dpp)
{
    VGpsRecord gps;
    // Looks up the frame whose pulse count equals dpp and takes the GPS record of that frame. A
    // dpp of 0, a counter that is not loaded or a value that is not found leaves the record as
    // constructed.
    if (dpp != 0 && ride.IsLoaded(PRM_DPP))
    {
        const VUlongParameter& counter = ride.GetUlongParameter(PRM_DPP);
        const std::uint64_t index = counter.FindValue(dpp);
        if (index < counter.GetCount())
            gps = ride.GetGpsFlags(index);
    }
    // These columns accept NULL, so a value that is not finite becomes NULL here, while Finite
    // would throw and fail the step.
    const auto set = [&](const char* name, double value, bool present)
    {
        present = present && std::isfinite(value);
        statement.SetParamDouble(prefix + name, present ? value : 0, present ? VIBNullFlag::Value : VIBNullFlag::Null);
    };
    set("latitude", gps.latitude, gps.hasLatitude);
    set("longitude", gps.longitude, gps.hasLongitude);
    set("altitude", gps.altitude, gps.hasAltitude);
}

// Fills the prepared statement from one record; the caller executes it. The overstep pointer must
// not be null. Values for required columns pass through Finite or Truncated where they are
// floating point, so a bad number throws before anything is sent to the database.
void SetOverstep(VIBStatement& statement, VDataSet& ride, const VOverstepRecord& record, std::int64_t trailId,
                 const std::map<std::string, std::size_t>& lengths)
{
    const VBasicOverstep& o = *record.overstep;
    statement.SetParamInt32("msr_trail_id", static_cast<std::int32_t>(trailId));
    statement.SetParamInt32("enu_oversteps_type_id", static_cast<std::int32_t>(o.GetKind()));
    statement.SetParamDouble("abscoord", Finite(o.GetCoord()));
    statement.SetParamInt32("km", o.GetWayCoord().km);
    statement.SetParamInt32("m", Truncated(o.GetWayCoord().m));
    statement.SetParamInt64("code_dpp", o.GetDpp());
    statement.SetParamDouble("start_abs", Finite(o.GetStart()));
    statement.SetParamDouble("end_abs", Finite(o.GetEnd()));
    statement.SetParamDouble("val", Finite(o.GetValue()));
    // The length may be NULL, so an overstep without a finite length is still stored.
    const double length = o.GetLength();
    statement.SetParamDouble("len", std::isfinite(length) ? length : 0,
                             std::isfinite(length) ? VIBNullFlag::Value : VIBNullFlag::Null);
    statement.SetParamInt32("degree", static_cast<std::int32_t>(o.GetDegree()));
    const char* speedNames[] = {"speed1", "speed2", "speed3"};
    const char* limitNames[] = {"speedlim1", "speedlim2", "speedlim3"};
    for (VSpeedCategory category = 0; category < 3; ++category)
    {
        statement.SetParamInt32(speedNames[category], SpeedOf(o.GetSpeeds(), category));
        statement.SetParamInt32(limitNames[category], SpeedOf(o.GetRestrictionSpeeds(), category));
    }
    statement.SetParamInt32("amount", o.GetAmount());
    statement.SetParamInt32("penalty", o.GetPenalty());
    statement.SetParamString("comment", ColumnText(o.GetCommentText(), lengths, "comment"));
    statement.SetParamString("prefix", ColumnText(o.GetPrefix(), lengths, "prefix"));
    statement.SetParamInt32("has_restriction", o.HasRestriction() ? 1 : 0);
    statement.SetParamInt32("close_to", o.IsCloseToUpper() ? 1 : 0);
    statement.SetParamInt32("close_limit", o.IsCloseToUnsafe() ? 1 : 0);
    statement.SetParamInt16("exclude", o.IsExcluded() ? 1 : 0);
    // The reason is stored only for an excluded overstep; otherwise the text is empty even if the
    // record carries one.
    statement.SetParamString("exclude_reason",
                             o.IsExcluded() ? ColumnText(o.GetExclusionReason(), lengths, "exclude_reason") : "");
    // Depends on the correction kind alone: a corrected overstep gets 1 here even when its exclude
    // column is 0.
    statement.SetParamInt16("manual_exclude", record.correctionKind != 0 ? 1 : 0);
    SetGps(statement, ride, "", o.GetDpp());
    SetGps(statement, ride, "start_", o.GetStartDpp());
    SetGps(statement, ride, "end_", o.GetEndDpp());
    statement.SetParamFloat("norma", static_cast<float>(Finite(o.GetNorma())));
    statement.SetParamInt32("bpd_level", Truncated(o.GetBpdLevel()));
    // Values from 1 up to but not including 50000 are kept without their fraction, and everything
    // else becomes 50000: 349.7 gives 349, while 0.5, 60000 and NaN give 50000. NaN fails both
    // comparisons, so it never reaches the cast.
    const double radius = o.GetBpdRadius();
    statement.SetParamInt32("bpd_radius", radius >= 1 && radius < 50000 ? static_cast<std::int32_t>(radius) : 50000);
    statement.SetParamInt16("is_switch", o.IsOnSwitch() ? 1 : 0);
    statement.SetParamInt32("enu_corr_kind_id", record.correctionKind);
    statement.SetParamInt32("enu_corr_reason_id", record.correctionReason);
    statement.SetParamInt32("enu_corr_reason_metodica_id", record.correctionPoint);
    statement.SetParamInt64("corr_link", static_cast<std::int64_t>(record.hash));
    statement.SetParamInt16("num_in_corr", static_cast<std::int16_t>(record.numberInRow & 0xFFFF));
    statement.SetParamTimestamp("detect_time", VDateTime::FromSecondsDouble(Finite(o.GetTime())));
}

// A BLOB of the bytes in the transaction, as a parameter of a row.
VIBField WriteBlobField(VIBDatabase& database, VIBTransaction& transaction, const std::vector<unsigned char>& bytes)
{
    // The BLOB is written first and gets its id; the field carries that id, not the bytes. The row
    // that uses the field has to be written in the same transaction.
    ISC_QUAD id{};
    database.WriteBlob(id, transaction, VIBBlobData(bytes.data(), bytes.size()));
    VIBField field;
    field.Assign(SQL_BLOB, &id, sizeof(id));
    return field;
}

// The first match wins. The pointer refers to an element of the given vector, so it holds only
// while that vector is unchanged; null means no picture.
const VFramePicture* FindFramePicture(const std::vector<VFramePicture>& pictures, std::uint64_t frame, int side)
{
    for (const VFramePicture& picture : pictures)
        if (picture.frame == frame && picture.side == side)
            return &picture;
    return nullptr;
}

// Works as FindFramePicture does, with the kilometre number in place of the frame.
const VKmPicture* FindKmPicture(const std::vector<VKmPicture>& pictures, std::int32_t km, int kind)
{
    for (const VKmPicture& picture : pictures)
        if (picture.km == km && picture.kind == kind)
            return &picture;
    return nullptr;
}

std::wstring KmMetreText(const VBasicOverstep& o)
{
    return std::to_wstring(o.GetWayCoord().km) + L" км " + std::to_wstring(static_cast<int>(o.GetWayCoord().m)) + L" м";
}

// What the kilometre rows read of a scored section beside its kilometre data.
double WorkLength(const VKmResultRow& row)
{
    // The length without its excluded intervals: a range of 1000 with intervals of 100 and 50
    // gives 850. Absolute values make the direction of a range irrelevant.
    double length = std::abs(row.range.Length());
    for (const VRange& interval : row.excludedIntervals)
        length -= std::abs(interval.Length());
    return length;
}

double RelativeLength(const VKmResultRow& row)
{
    // The share of the kilometre that was assessed, rounded to three places: 850 of 1000 gives
    // 0.85. The weight length is the whole when it is positive, otherwise the length of the range
    // is. The test below keeps a zero length out of the division.
    const double km = row.kmData.GetWeightLength();
    const double whole = km > 0 ? km : std::abs(row.range.Length());
    if (row.range.Length() == 0 || whole == 0)
        return 0;
    return std::round(WorkLength(row) / whole * 1000.0) / 1000.0;
}

// Adds up the three penalties that the kilometre row stores in separate columns. It gives one
// figure for the comparison before and after a correction.
int TotalScore(const VKmResultRow& row)
{
    return row.kmData.GetKmScore() + row.kmData.GetExtraScore() + row.kmData.GetCurveScore();
}

VTypeCodeSet Union(std::initializer_list<const VTypeCodeSet*> sets)
{
    VTypeCodeSet result;
    for (const VTypeCodeSet* set : sets)
        result.insert(set->begin(), set->end());
    return result;
}

std::wstring First2000(const std::wstring& text)
{
    // A shorter text comes back whole. The limit counts wide characters, not the bytes of the
    // column.
    return text.substr(0, 2000);
}

// The counts of the kilometre row: T/d and the restricting sums R(T).
void AddCounts(VDbRowWriter& row, const VKmResultRow& km)
{
    // The first helper counts oversteps of a type in one degree, the second takes the restricting
    // sum of a type. Some columns below add up several types, so their numbers cannot be traced to
    // a single one.
    const auto byType = [&](int type, std::size_t degree) { return km.GetAmountByType(type, degree); };
    const auto restricting = [&](int type) { return km.GetRestrictingAmountByType(type); };
    const auto four = [&](const char* prefix, const char* suffix, int type)
    {
        // Builds the column name from the degree: "pr" with "_left" and type 5 fills pr1_left to
        // pr4_left.
        for (std::size_t d = 1; d <= 4; ++d)
            row.AddInt(prefix + std::to_string(d) + suffix, byType(type, d));
    };
    four("suzh", "", 2);
    four("ush", "", 1);
    // Written out instead of using four(), because u4 also takes in the restricting sums of types
    // 85 and 84.
    row.AddInt("u1", byType(9, 1));
    row.AddInt("u2", byType(9, 2));
    row.AddInt("u3", byType(9, 3));
    row.AddInt("u4", byType(9, 4) + restricting(85) + restricting(84));
    four("p", "", 11);
    four("pr", "_left", 5);
    four("pr", "_right", 6);
    four("r", "", 13);
    four("rnr", "", 14);
    four("rst", "", 92);
    // Types that are counted in degree 0, one column each. A further column of this sort needs
    // just another pair here.
    const std::pair<const char*, int> zeroDegree[] = {
        {"plu", 76},
        {"ur_minus", 77},
        {"npsh", 75},
        {"ur", 10},
        {"usk_sk", 58},
        {"olevel", 59},
        {"three_pr_left", 7},
        {"three_pr_right", 8},
        {"three_pr", 74},
        {"three_p", 12},
        {"three_r_left", 37},
        {"three_r_right", 38},
        {"r_plus_pr", 17},
        {"r_plus_p", 18},
        {"k100", 54},
        {"k60", 55},
        {"sh10", 53},
        {"three_st", 81},
        {"three_rp", 86},
        {"oshp", 93},
        {"vert_long_jag", 20101},
        {"gor_long_jag", 20100},
    };
    for (const auto& [column, type] : zeroDegree)
        row.AddInt(column, byType(type, 0));
    // With two of type 57, one of type 56 and none of type 19, usk is 3.
    row.AddInt("usk", restricting(57) + restricting(56) + restricting(19));
    row.AddInt("oshk", restricting(3));
    row.AddInt("zaz", byType(22, 0) + byType(21, 0));
    row.AddInt("izn", restricting(4));
    row.AddInt("pr_is", restricting(89) + restricting(88));
    // Counts the oversteps of type 90 that are not excluded and pass the comment test for "П";
    // others of type 90 do not appear in this column.
    row.AddInt("ner_prof", km.GetAmountIf([](const VBasicOverstepPtr& o)
                                          { return !o->IsExcluded() && o->IsType(90) && o->HasComment(L"П", false); }));
}

// Fills one kilometre row. Columns whose value is missing, such as a speed limit or the first
// overstep coordinate, are not added to the row at all. The instruction decides the second mark
// and which comment columns are written.
void AddKmColumns(VDbRowWriter& row, const VKmResultRow& km, std::int64_t trailId, std::int32_t instruction)
{
    const VKESPKmData& data = km.kmData;
    row.AddInt("msr_trail_id", trailId);
    row.AddInt("km", km.km);
    row.AddDouble("start_abs", km.range.begin, 6);
    row.AddDouble("end_abs", km.range.end, 6);
    // The outermost coordinates of the oversteps of the kilometre. Both ends of an overstep are
    // compared, since its start may exceed its end: 120 to 115 and 300 to 310 give 115 and 310.
    // Without oversteps the two columns are left out, which keeps the infinities out of the SQL.
    if (data.GetOverstepCount() != 0)
    {
        double first = std::numeric_limits<double>::infinity();
        double last = -first;
        for (const VBasicOverstepPtr& o : data.oversteps)
        {
            first = std::min(first, std::min(o->GetStart(), o->GetEnd()));
            last = std::max(last, std::max(o->GetStart(), o->GetEnd()));
        }
        row.AddDouble("first_overstep_coord", first, 6);
        row.AddDouble("last_overstep_coord", last, 6);
    }
    AddCounts(row, km);
    row.AddInt("penalty", data.GetKmScore());
    row.AddInt("crv_penalty", data.GetCurveScore());
    row.AddInt("extra_penalty", data.GetExtraScore());
    row.AddInt("enu_summ_mark_id", data.GetKmRating());
    // Under INSTRUCTION_436 this mark ignores the additional penalties; under any other
    // instruction it equals enu_summ_mark_id.
    row.AddInt("enu_grk_mark_id", instruction == INSTRUCTION_436 ? data.GetKmRatingWithoutExtra() : data.GetKmRating());
    row.AddBool("has_restriction", data.HasMainRestriction() ? 1 : 0);
    row.AddBool("crv_has_restriction", data.HasCurveRestriction() ? 1 : 0);
    row.AddBool("extra_has_restriction", data.HasExtraRestriction() ? 1 : 0);
    // An excluded or corrupt kilometre keeps its row and its counts, but both lengths become 0.
    const bool excluded = data.IsExcludedOrCorrupt();
    row.AddDouble("work_len", excluded ? 0 : WorkLength(km), 6);
    row.AddDouble("relative_len", excluded ? 0 : RelativeLength(km), 6);
    row.AddInt("speed", data.speeds.GetMaxSpeed().GetValue());
    // The first covers all restrictions of the kilometre, the second those of the main and curve
    // oversteps without the additional ones. Either column is added only when there is such a
    // limit.
    const VSpeeds restriction = km.GetRestrictionSpeeds();
    const VSpeeds grkRestriction = km.GetMainAndCurveRestrictionSpeeds();
    if (restriction.GetMaxSpeed().IsSet())
        row.AddInt("speedlim", restriction.GetMaxSpeed().GetValue());
    if (grkRestriction.GetMaxSpeed().IsSet())
        row.AddInt("speedlim_grk", grkRestriction.GetMaxSpeed().GetValue());
    // Category 0 goes to speed1 and category 2 to speed3. Speed and limit are tested separately,
    // so a row can hold speed2 without speedlim2.
    for (VSpeedCategory category = 0; category < 3; ++category)
    {
        if (data.speeds.HasSpeed(category))
            row.AddInt("speed" + std::to_string(category + 1), SpeedOf(data.speeds, category));
        if (restriction.HasSpeed(category))
            row.AddInt("speedlim" + std::to_string(category + 1), SpeedOf(restriction, category));
    }
    row.AddBool("has_tmp_restriction", data.tempSpeeds.IsEmpty() ? 0 : 1);
    row.AddBool("is_low_intens_line", data.IsLineKind7() ? 1 : 0);
    // INSTRUCTION_436 splits the restriction text three ways: everything, main with curves, and
    // additional. Other instructions fill a single comment with the speed text.
    if (instruction == INSTRUCTION_436)
    {
        row.AddWideString("comment", First2000(data.GetRestrictionText(
                                         Union({&MainTypeCodes(), &CurveTypeCodes(), &ExtraTypeCodes()}))));
        row.AddWideString("grk_comment",
                          First2000(data.GetRestrictionText(Union({&MainTypeCodes(), &CurveTypeCodes()}))));
        row.AddWideString("extra_comment", First2000(data.GetRestrictionText(ExtraTypeCodes())));
    }
    else
        row.AddWideString("comment", First2000(km.GetSpeedText()));
}

// Index of the coordinate closest to x, or the largest 64-bit value when there are no coordinates.
// GapPictures and the overstep loop both use it, so the frames chosen when the pictures are
// collected are the ones looked up later.
std::uint64_t NearestFrame(const VAbsCoordData& coord, double x)
{
    const std::uint64_t count = coord.GetCount();
    if (count == 0)
        return static_cast<std::uint64_t>(-1);
    // The search gives a place near x, not necessarily the closest, so both neighbours are
    // compared too. With 10.0, 10.5 and 11.0 and x = 10.8 a start at 10.5 moves on to 11.0, as 0.2
    // is less than 0.3. At either end the missing neighbour is replaced by the start itself, and a
    // tie keeps the current choice.
    std::uint64_t best = std::min(coord.FindIndex(x, VClamp::On), count - 1);
    for (const std::uint64_t near : {best == 0 ? best : best - 1, best + 1 < count ? best + 1 : best})
        if (std::abs(coord.GetItem(near) - x) < std::abs(coord.GetItem(best) - x))
            best = near;
    return best;
}

// What the scoring tables get of a record: a copy, because scoring marks the oversteps of an excluded kilometre
// excluded and the stored row keeps what the ride file holds. A stored record keeps its amount and penalty.
VBasicOverstepPtr ScoringCopy(const VBasicOverstepPtr& overstep)
{
    // A VOverstepAnalysis is copied as such; any other overstep is used to build a new one. The
    // callers have skipped null records before.
    if (const auto* record = dynamic_cast<const VOverstepAnalysis*>(overstep.get()))
        return VOverstepAnalysis::CopyFrom(*record);
    return boost::make_shared<VOverstepAnalysis>(overstep);
}

// The under-car pictures (type 1 the left rail, 2 the right one) of the frames nearest the rail-gap oversteps:
// the only ones the writer stores, so the ride's other pictures are not copied.
std::vector<VFramePicture> GapPictures(const VPictureList& pictures, const VAbsCoordData& coord,
                                       const std::vector<VOverstepRecord>& oversteps)
{
    // The frames are gathered first so that one walk over the pictures is enough. A set also
    // merges several oversteps that share a frame.
    std::set<std::uint64_t> frames;
    for (const VOverstepRecord& record : oversteps)
        if (record.overstep && (record.overstep->GetTypeCode() == 21 || record.overstep->GetTypeCode() == 22))
            frames.insert(NearestFrame(coord, record.overstep->GetCoord()));
    std::vector<VFramePicture> result;
    for (std::uint64_t i = 0; i < pictures.GetCount(); ++i)
    {
        const VPicture& picture = pictures.GetItem(i);
        // The sign is tested before the cast, since a negative index would turn into a huge frame
        // number. The type is kept as the side exactly as the file has it; swapping for the
        // direction of travel is left to the lookup.
        if ((picture.type == 1 || picture.type == 2) && picture.index >= 0 &&
            frames.contains(static_cast<std::uint64_t>(picture.index)) && !picture.data.empty())
            result.push_back({static_cast<std::uint64_t>(picture.index), picture.type, picture.data});
    }
    return result;
}

// The tape pictures of the kilometre rows: kind 3 (ГРК) and 4 (additional); a tape picture keeps its kilometre in
// the pulse-count field.
std::vector<VKmPicture> TapePictures(const VPictureList& pictures)
{
    std::vector<VKmPicture> result;
    for (std::uint64_t i = 0; i < pictures.GetCount(); ++i)
    {
        const VPicture& picture = pictures.GetItem(i);
        // The type becomes the kind, by which the kilometre rows pick the column: 3 for
        // picture_grk and 4 for picture_dop.
        if ((picture.type == 3 || picture.type == 4) && !picture.data.empty())
            result.push_back({static_cast<std::int32_t>(picture.dpp), picture.type, picture.data});
    }
    return result;
}

// The row of the scoring table whose range holds the coordinate; npos when none does.
std::size_t FindRow(const VKmScoreSections& table, double coord)
{
    // Where two ranges share a boundary the first one wins. The value for "none" is larger than
    // any row count, so callers can test the result against the count alone.
    for (std::size_t i = 0; i < table.GetCount(); ++i)
        if (table.GetRow(i).range.Contains(coord))
            return i;
    return static_cast<std::size_t>(-1);
}
} // namespace

// Judges by the leading bytes, so a file name or stored type plays no part. Data starting FF D8 FF
// is "image/jpeg"; empty or unknown data falls through to the general type.
std::string PictureMimeType(const std::vector<unsigned char>& bytes)
{
    // The size is compared first, which keeps std::equal from reading past the end of data shorter
    // than the signature.
    const auto starts = [&](std::initializer_list<unsigned char> signature)
    { return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin()); };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return "image/png";
    if (starts({0xFF, 0xD8, 0xFF}))
        return "image/jpeg";
    if (starts({'G', 'I', 'F', '8'}))
        return "image/gif";
    if (starts({'B', 'M'}))
        return "image/bmp";
    return "application/octet-stream";
}

// Expects the ride to be registered under trailId already. The result is empty on success, a
// notice when everything ran but some oversteps lay outside the scoring sections, and otherwise an
// error text or the cancel marker. The records in data are shared pointers, so the oversteps
// handled here are the caller's own objects.
std::wstring WriteOverstepRecordsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                            VDataSet& ride, std::int64_t trailId, VProgressInterface* progress,
                                            VOverstepWriterData& data)
{
    return RunTableWriter(
        [&]() -> std::wstring
        {
            VTableWriterFrame frame(database, transaction, trailId, progress);
            frame.Clear(L"Очистка таблицы отступлений", {"msr_oversteps", "msr_count_oversteps"}, "otst_count",
                        "otst_date");
            frame.SetMessage(L"Подготовка запроса");
            // Both statements are prepared once and executed again for each row, with new
            // parameter values.
            VIBStatement overstepStatement(database, transaction, "msr_oversteps");
            DeclareOverstepStatement(overstepStatement);
            overstepStatement.Init();
            VIBStatement speedStatement(database, transaction, "msr_speedlim_ovrst");
            DeclareOverstepSpeedStatement(speedStatement);
            speedStatement.Init();
            // The same text on every speed row of the ride: converted once.
            const std::string programVersion = WStringToCp1251(GetProgramVersion());

            frame.SetMessage(L"Загрузка отступлений");
            // Without oversteps the count is 0 and the record loop does nothing, but the
            // kilometres are still scored and written.
            const std::size_t count = data.hasOversteps ? data.oversteps.size() : 0;
            if (!data.hasOversteps)
                WriteLog(LogLevelWarn, L"В файле отсутствуют отступления");
            else if (count > 0 && data.instruction == 0)
                WriteLog(LogLevelWarn, L"В расшифровке версии 3 не указана ревизия инструкции");
            // The revision named by the records has priority, and the program setting is the
            // fallback. From here on the local value counts: it controls the scoring and the
            // kilometre columns and is stored in msr_trail.
            std::int32_t instruction = data.instruction;
            if (instruction == 0)
            {
                WriteLog(LogLevelWarn,
                         L"Отсутствует информация об инструкции по расшифровке - используется информация из настроек "
                         L"программы");
                instruction = GetInstructionOption();
            }

            const VSidewayList& sideways = ride.GetSidewayList();
            // PRM_DPP serves the GPS lookup and PRM_SPEED the choice of the rail side. If one
            // cannot be loaded the run goes on: the GPS lookup is skipped, or the sides are not
            // swapped.
            for (const std::int32_t code : {PRM_DPP, PRM_SPEED})
                if (!ride.IsLoaded(code) && !ride.Load(code))
                    WriteLog(LogLevelWarn, ride.GetLastError());

            // The overstep types known to the database. Records of a kind that is not in this set
            // get no row.
            std::set<std::int64_t> typeIds;
            {
                const std::string sql = "select id from enu_oversteps_type;";
                VIBDataHandlerParameter result;
                try
                {
                    database->ExecuteQuery(transaction, sql.c_str(), result);
                }
                catch (...)
                {
                    throw VTableWriterFailure{MakeStatementErrorText(*database, sql)};
                }
                for (std::size_t i = 0; i < result.GetRowCount(); ++i)
                    typeIds.insert(result.GetField(i, 0).GetInt());
            }

            // The sides are swapped when the sign of the speed and the direction of movement
            // disagree: -1 with 1 gives -1 and swaps, -1 with -1 gives 1 and does not.
            const bool swapSides =
                ride.IsLoaded(PRM_SPEED) &&
                ride.GetParameter(PRM_SPEED).GetSign() * static_cast<std::int8_t>(ride.GetMoveDirection()) < 0;
            const VAprinfo& aprinfo = ride.GetAprinfo();
            // Merely a warning: the oversteps were decoded with older track data than the database
            // now holds, and they are stored all the same.
            if (!data.decodingTime.IsNull() && aprinfo.dateComp.CompareGreater(data.decodingTime))
                WriteLog(LogLevelWarn,
                         L"Время коррекции базы данных (" + aprinfo.dateComp.FormatDot(VTimeKind::Seconds) +
                             L") позже чем время расшифровки (" + data.decodingTime.FormatDot(VTimeKind::Seconds) +
                             L"). Рекомендуется перешифровать файл");

            // Works on the same objects that the loop below stores and copies for scoring, so it
            // has to come before both.
            std::vector<VBasicOverstepPtr> oversteps;
            for (std::size_t i = 0; i < count; ++i)
                oversteps.push_back(data.oversteps[i].overstep);
            sideways.ExcludeOversteps(oversteps, ride.GetAbsCoord());

            // Both tables are built from the same sections, so row i means the same stretch in
            // each. The kilometre loop relies on this when it sets the old score beside the new
            // one.
            VKmScoreSections after(aprinfo, instruction);
            VKmScoreSections before(aprinfo, instruction);
            after.Build(ride.GetAbsCoord(), aprinfo, sideways);
            before.Build(ride.GetAbsCoord(), aprinfo, sideways);
            // Without a scoring section no kilometre of the ride can be scored: nothing stored would tell so.
            if (after.GetCount() == 0)
            {
                const std::wstring text = L"Паспорт пути в базе данных не покрывает поездку: нет ни одного "
                                          L"участка балльной оценки";
                WriteLog(LogLevelError, text);
                return text;
            }
            // One flag per scoring row, set when a correction falls into it. Only flagged rows
            // receive the score from before the correction.
            std::vector<bool> corrected(after.GetCount(), false);
            const std::map<std::string, std::size_t>& lengths =
                GetTextColumnLengths(*database, transaction, "msr_oversteps");

            frame.SetRange(count);
            std::time_t shown = 0;
            std::set<std::uint32_t> reported;
            std::size_t overstepPictures = 0;
            std::wstring unplaced;
            for (std::size_t i = 0; i < count; ++i)
            {
                // Shows progress at most once a second. As shown starts at 0, the first record is
                // reported at once. The cancel test below still runs for every record.
                if (progress != nullptr && std::time(nullptr) > shown)
                {
                    frame.SetMessage(L"Загрузка отступлений :: запись " + std::to_wstring(i) + L" из " +
                                     std::to_wstring(count));
                    frame.SetPosition(i);
                    shown = std::time(nullptr);
                }
                if (frame.IsCancelled())
                    return OperationCanceledMarker;
                const VOverstepRecord& record = data.oversteps[i];
                if (!record.overstep)
                    continue;
                const VBasicOverstep& o = *record.overstep;
                // Such an overstep is still inserted. Its description is collected for the notice
                // returned at the end, because no kilometre row will account for it.
                if (FindRow(after, o.GetCoord()) >= after.GetCount())
                    unplaced += L"\n" + o.GetDescription();
                // The "before" table takes what was measured, the "after" table the record
                // numbered 0 in its row. An overstep without a correction (kind 0, number 0)
                // enters both. For a corrected one, the measured record (kind 0, number 1) enters
                // "before" and the correction (kind not 0, number 0) enters "after".
                if (record.correctionKind == 0)
                    before.AddOverstep(ScoringCopy(record.overstep));
                if (record.numberInRow == 0)
                {
                    if (record.correctionKind != 0)
                    {
                        const std::size_t at = FindRow(after, o.GetCoord());
                        if (at < corrected.size())
                            corrected[at] = true;
                    }
                    after.AddOverstep(ScoringCopy(record.overstep));
                }

                const std::uint32_t kind = o.GetKind();
                // Comes after the scoring on purpose: an overstep of an unknown kind gets no row
                // but still counts in the kilometre scores. The set limits the warning to one per
                // kind.
                if (reported.contains(kind))
                    continue;
                if (kind == 0 || !typeIds.contains(kind))
                {
                    WriteLog(LogLevelWarn, L"В справочнике типов отступлений отсутствует запись для отступления " +
                                               std::to_wstring(kind) + L" (" + o.GetKindText() + L")");
                    reported.insert(kind);
                    continue;
                }

                // A ride is stored whole: an overstep that cannot be stored fails the step, which the ride
                // writer rolls back.
                std::wstring failure;
                // Id of the new row. The picture update and the speed rows below refer to the
                // overstep by it.
                std::int32_t id = 0;
                // Covers the filling of the parameters as well as the insert, so a refused number
                // and a database error end the same way: logged and returned as the failure of the
                // step.
                try
                {
                    SetOverstep(overstepStatement, ride, record, trailId, lengths);
                    overstepStatement.Exec();
                    if (!overstepStatement.IsOutNull("id"))
                        id = overstepStatement.GetOutInt("id");
                    else
                        failure = L"Не удалось добавить отступление " + o.GetDescription();
                }
                catch (...)
                {
                    failure = L"Не удалось добавить отступление " + o.GetDescription() + L"\n" +
                              CurrentExceptionText(VErrorText::FullText, L"Ошибка при занесении отступления");
                }
                if (!failure.empty())
                {
                    WriteLog(LogLevelError, failure);
                    return failure;
                }

                if ((o.GetTypeCode() == 21 || o.GetTypeCode() == 22) && !data.railPictures.empty())
                {
                    // Type 21 starts with side 1 and type 22 with side 2; 3 - side exchanges the
                    // two.
                    int side = o.GetTypeCode() == 21 ? 1 : 2;
                    if (swapSides)
                        side = 3 - side;
                    const std::uint64_t at = NearestFrame(ride.GetAbsCoord(), o.GetCoord());
                    if (const VFramePicture* picture = FindFramePicture(data.railPictures, at, side))
                    {
                        // The overstep row already exists, so a picture that cannot be stored is
                        // logged and the loop goes on.
                        try
                        {
                            VIBField blob = WriteBlobField(*database, transaction, picture->bytes);
                            VDbRowWriter row;
                            row.Assign("msr_oversteps");
                            row.AddParameter("picture", blob);
                            row.AddString("picture_mime_type", PictureMimeType(picture->bytes));
                            ++overstepPictures;
                            WriteLog(LogLevelInfo, L"Загружено изображение к отступлению " + KmMetreText(o) + L" " +
                                                       o.GetTypeText() + L" " +
                                                       std::to_wstring(static_cast<long long>(o.GetValue())));
                            // The picture is added by an update of the row just inserted, found by
                            // its returned id.
                            database->ExecuteImmediateWithParams(
                                transaction, row.BuildUpdate("id = " + std::to_string(id)).c_str(), row.GetValues());
                        }
                        catch (const VException& error)
                        {
                            WriteLog(LogLevelError, L"Отступление " + KmMetreText(o) + L" [" +
                                                        std::to_wstring(o.GetTypeCode()) + L"] - пропущено\n" +
                                                        error.what() + L"\n" + error.GetDetails());
                        }
                        catch (...)
                        {
                            WriteLog(LogLevelError, L"Отступление " + KmMetreText(o) + L" [" +
                                                        std::to_wstring(o.GetTypeCode()) +
                                                        L"]\nнеизвестная ошибка [msr_oversteps]");
                        }
                    }
                }

                if (o.GetSpeeds().HasSpecialCategory())
                    for (const VSpeedCategory category : SpecialCategories)
                    {
                        if (!o.GetSpeeds().HasSpeed(category))
                            continue;
                        // An error here is logged for the one category; the overstep and its other
                        // speeds remain.
                        try
                        {
                            speedStatement.SetParamInt32("enu_type_train_id", CategoryFromCode(category));
                            speedStatement.SetParamInt32("msr_oversteps_id", id);
                            speedStatement.SetParamInt32("speed", SpeedOf(o.GetSpeeds(), category));
                            speedStatement.SetParamInt32("speedlim", SpeedOf(o.GetRestrictionSpeeds(), category));
                            speedStatement.SetParamString("prog_version", programVersion);
                            speedStatement.Exec();
                        }
                        catch (...)
                        {
                            WriteLog(LogLevelError,
                                     CurrentExceptionText(VErrorText::FullText,
                                                          L"Ошибка при занесении скорости для отступления " +
                                                              o.GetDescription()));
                        }
                    }
            }
            WriteLog(LogLevelDebug,
                     L"В таблицу отступлений загружено " + std::to_wstring(overstepPictures) + L" изображений");

            frame.SetRange(count);
            frame.SetMessage(L"Загрузка покилометровой оценки");
            std::size_t kmPictures = 0;
            for (std::size_t i = 0; i < after.GetCount(); ++i)
            {
                const VKmResultRow& km = after.GetRow(i);
                // A section whose whole length is excluded gets no kilometre row.
                if (WorkLength(km) == 0)
                    continue;
                VDbRowWriter row;
                row.Assign("msr_count_oversteps");
                AddKmColumns(row, km, trailId, instruction);
                // Each BLOB has to be written before the row is inserted, as the row carries its
                // id. A kilometre without a picture of a kind simply lacks that column.
                if (data.hasKmPictures)
                    for (const auto& [kind, column] : {std::pair{3, "picture_grk"}, std::pair{4, "picture_dop"}})
                        if (const VKmPicture* picture = FindKmPicture(data.kmPictures, km.km, kind))
                        {
                            VIBField blob = WriteBlobField(*database, transaction, picture->bytes);
                            row.AddParameter(column, blob);
                            ++kmPictures;
                        }
                // The totals make the effect of a correction visible: if dropping an overstep
                // lowers the penalties from 40 to 10, the row keeps 40 as penalty_before_corr
                // beside its new penalties.
                if (corrected[i] && i < before.GetCount())
                {
                    const VKmResultRow& old = before.GetRow(i);
                    row.AddInt("penalty_before_corr", TotalScore(old));
                    row.AddInt("enu_summ_mark_before_corr", old.kmData.GetKmRating());
                    WriteLog(LogLevelInfo, L"Занесены данные о балловой оценке до корректировки для км " +
                                               std::to_wstring(old.km) + L": было " + std::to_wstring(TotalScore(old)) +
                                               L", стало " + std::to_wstring(TotalScore(km)));
                }
                // The id is needed only for the speed rows. A kilometre without special categories
                // is therefore finished here, whether or not an id came back.
                const std::optional<std::int64_t> kmId = InsertRowReturningId(frame, row);
                if (!km.kmData.speeds.HasSpecialCategory())
                    continue;
                // Without the id the speed rows would have no kilometre to belong to, so the step
                // fails.
                if (!kmId)
                {
                    const std::wstring text = L"Километр " + std::to_wstring(km.km) + L" -- километр не найден";
                    WriteLog(LogLevelError, text);
                    return text;
                }
                const VSpeeds restriction = km.GetRestrictionSpeeds();
                for (const VSpeedCategory category : SpecialCategories)
                {
                    if (!km.kmData.speeds.HasSpeed(category))
                        continue;
                    VDbRowWriter speed;
                    speed.Assign("msr_speedlim_count_ovrst");
                    speed.AddInt("enu_type_train_id", CategoryFromCode(category));
                    speed.AddInt("msr_count_oversteps_id", *kmId);
                    speed.AddInt("speed", SpeedOf(km.kmData.speeds, category));
                    // A missing limit leaves the column out, unlike the speed rows of an overstep,
                    // which store -1.
                    if (restriction.HasSpeed(category))
                        speed.AddInt("speedlim", SpeedOf(restriction, category));
                    speed.AddProgramVersionAndDate("prog_version");
                    frame.Insert(speed);
                }
            }
            WriteLog(LogLevelDebug,
                     L"В таблицу километровой оценки загружено " + std::to_wstring(kmPictures) + L" изображений");
            ProgressUpdate(progress);

            const std::string id = std::to_string(trailId);
            // The count is taken from the table, so records skipped for an unknown kind are not in
            // it. The instruction stored is the one actually used, including one taken from the
            // program settings.
            frame.Execute("update msr_trail set otst_count = (select count(id) from msr_oversteps where msr_trail_id=" +
                          id + "), enu_tsp_515_id = " + std::to_string(InstructionToInt(instruction)) +
                          ", otst_date = '" + FormatSqlDateTime(VDateTime::Now()) + "' where id=" + id + ";");
            // Reached after all rows are written, so this is reported as a notice and not as a
            // failure.
            if (!unplaced.empty())
                return MakeWrittenWithNotice(L"Отступления вне границ участков балльной оценки, не учтены в "
                                             L"покилометровой оценке:" +
                                             unplaced);
            return L"";
        });
}

// Prepares the data from the ride file and hands over to WriteOverstepRecordsToDatabase, whose
// result it returns. A ride without an overstep block is passed on as well, to have its kilometres
// scored. An overstep block that is present but cannot be read ends the step before any table is
// touched.
std::wstring WriteOverstepsToDatabase(boost::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                      std::shared_ptr<VDataSet> ride, std::int64_t trailId,
                                      VProgressInterface* progress)
{
    VOverstepWriterData data;
    data.hasOversteps = ride->HasBlock(PRM_OVRS3);
    if (data.hasOversteps)
    {
        // The data set gives the oversteps of the file only once it reads their block.
        if (!ride->Load(PRM_OVRS3))
        {
            WriteLog(LogLevelError, ride->GetLastError());
            return ride->GetLastError();
        }
        data.decodingTime = ride->GetBlockTime(PRM_OVRS3);
        // Every stored record, measured ones behind a correction included; the instruction of the first that
        // carries one.
        for (const VOverstepAnalysisPtr& record : ride->GetOverstepCorrectionList().GetEntries())
        {
            // Hash, number and correction fields are taken along with the record, since the writer
            // uses them to link the corrections and to choose the scoring table.
            data.oversteps.push_back({record, record->GetHash(), record->GetNumberInRow(), record->GetCorrectionKind(),
                                      record->GetCorrectionReason(), record->GetCorrectionPoint()});
            if (data.instruction == 0)
                data.instruction = InstructionFromInt(record->GetInstruction());
        }
    }
    // Loaded here because the writer asks only for the finished list, which it uses to exclude
    // oversteps and to build the scoring sections.
    if (ride->HasBlock(PRM_SIDEWAYS) && !ride->IsLoaded(PRM_SIDEWAYS))
        ride->Load(PRM_SIDEWAYS);
    // The pictures of the rail gaps and of the measurement tape: the data set reports what it cannot read.
    const std::int32_t source = GetPictureSourceCode();
    // A source code of 0 means no rail pictures are wanted. A block that fails to load costs only
    // its pictures: the tests below find it not loaded and leave them out.
    for (const std::int32_t code : {source, std::int32_t{PRM_TRACKMEASURE}})
        if (code != 0 && ride->HasBlock(code) && !ride->Load(code))
            WriteLog(LogLevelWarn, ride->GetLastError());
    // Has to follow the collection of the oversteps, whose coordinates decide which frames are
    // kept.
    if (source != 0 && ride->IsLoaded(source))
        data.railPictures = GapPictures(ride->GetPictureList(source), ride->GetAbsCoord(), data.oversteps);
    data.hasKmPictures = ride->IsLoaded(PRM_TRACKMEASURE);
    if (data.hasKmPictures)
        data.kmPictures = TapePictures(ride->GetTrackMeasureList());
    return WriteOverstepRecordsToDatabase(database, transaction, *ride, trailId, progress, data);
}
