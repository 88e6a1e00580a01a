#pragma once

// Constant tables shared by the detectors, scores, reports and exports: speed-category sets, overstep
// type-code sets, plan-element and sideway kind sets, the close-to-limit table of degree-2 oversteps,
// short text tables, fixed keys and texts, and the breakpoints of the AWMA window.
//
// Every set is a compile-time constant (VConstSet), so it exists before any code runs and is read from
// any thread without a lock. Type-code sets are asked with the code that the overstep reports: members
// above 0xFFFFFF carry the modifier bits 24 to 26 and match only a full code.

#include <array>
#include <cstdint>
#include <locale>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "baselib/types/VRange.h"
#include "baselib/types/VSpeeds.h"
#include "calclib/params/OverstepTypes.h"
#include "calclib/params/VConstSet.h"

// Train speed categories (codes of VSpeeds). The sets that the speed sets of the base library walk are built
// from its lists, so each list is written once.
inline constexpr VConstSet<VSpeedCategory, 14> ALL_SPEED_CATEGORIES{AllSpeedCategories};
inline constexpr VConstSet<VSpeedCategory, 13> SPEED_CATEGORIES_WITHOUT_EMPTY{
    {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}};
inline constexpr VConstSet<VSpeedCategory, 8> HIGH_SPEED_CATEGORIES{HighSpeedCategories};
inline constexpr VConstSet<VSpeedCategory, 4> MAIN_SPEED_CATEGORIES{{0, 1, 11, 12}};
inline constexpr VConstSet<VSpeedCategory, 9> PASSENGER_SPEED_CATEGORIES{{0, 4, 5, 6, 7, 8, 9, 10, 13}};
inline constexpr VConstSet<VSpeedCategory, 3> FREIGHT_SPEED_CATEGORIES{{1, 11, 12}};
// Category-by-category comparison of two speed sets walks them in this (ascending) order.
inline constexpr VConstSet<VSpeedCategory, 14> SPEED_CATEGORY_ORDER{AllSpeedCategories};
inline constexpr VConstSet<VSpeedCategory, 10> SPECIAL_SPEED_CATEGORIES{SpecialSpeedCategories};

// Overstep type codes. Score groups of the km score under ЦДИ-436/р: main and curve give overstep group 1,
// extra gives group 2.
inline constexpr VConstSet<VOverstepTypeCode, 46> MAIN_SCORE_TYPES{
    {1,         2,         3,         5,         6,         7,         8,         9,         11,        12,
     13,        14,        17,        18,        37,        38,        53,        54,        55,        74,
     77,        81,        84,        85,        86,        87,        92,        93,        96,        101,
     102,       103,       104,       10011,     0x1000005, 0x1000006, 0x1000009, 0x100000B, 0x100000D, 0x100000E,
     0x2000005, 0x2000006, 0x3000005, 0x3000006, 0x400000B, 0x500000B}};
inline constexpr VConstSet<VOverstepTypeCode, 7> CURVE_SCORE_TYPES{{56, 57, 58, 59, 76, 94, 10083}};
inline constexpr VConstSet<VOverstepTypeCode, 8> EXTRA_SCORE_TYPES{{4, 21, 22, 83, 90, 97, 20100, 20101}};
// Oversteps that the reports take under ЦДИ-436/р, and under any other instruction.
inline constexpr VConstSet<VOverstepTypeCode, 52> REPORTED_TYPES_436{
    {1,         2,         3,         4,         5,         6,         9,         11,        12,
     13,        14,        17,        18,        21,        22,        37,        38,        56,
     57,        58,        59,        74,        76,        77,        84,        85,        86,
     87,        90,        92,        93,        96,        101,       102,       103,       104,
     10011,     10012,     20100,     20101,     0x1000005, 0x1000006, 0x1000009, 0x100000B, 0x100000D,
     0x100000E, 0x2000005, 0x2000006, 0x3000005, 0x3000006, 0x400000B, 0x500000B}};
inline constexpr VConstSet<VOverstepTypeCode, 31> REPORTED_TYPES{{1,  2,  3,  5,  6,  9,   11,  12,  13, 14, 17,
                                                                  18, 19, 20, 37, 38, 53,  54,  55,  59, 74, 77,
                                                                  81, 84, 85, 87, 96, 101, 102, 103, 104}};
inline constexpr VConstSet<VOverstepTypeCode, 39> CONTROL_SECTION_TYPES{
    {29,    30,    44,    45,    10016, 10017, 10018, 10019, 10020, 10021, 10036, 10037, 10038,
     10043, 10044, 10045, 10046, 10047, 10048, 10049, 10050, 10051, 10052, 10053, 10054, 10055,
     10056, 10057, 10058, 10066, 10067, 10068, 10069, 10070, 10071, 10072, 10073, 10074, 10075}};
// Control-section kinds of the mean value ("МО") and of the standard deviation ("СКО").
inline constexpr VConstSet<VOverstepTypeCode, 19> CONTROL_MEAN_TYPES{{29, 30, 10016, 10017, 10018, 10036, 10043, 10044,
                                                                      10047, 10048, 10051, 10052, 10055, 10056, 10057,
                                                                      10058, 10066, 10067, 10074}};
inline constexpr VConstSet<VOverstepTypeCode, 19> CONTROL_SKO_TYPES{{44, 45, 10019, 10020, 10021, 10037, 10045, 10046,
                                                                     10049, 10050, 10053, 10054, 10068, 10069, 10070,
                                                                     10071, 10072, 10073, 10075}};
inline constexpr VConstSet<VOverstepTypeCode, 4> SUMMARY_CANTING_TYPES{{10039, 10040, 10041, 10042}};
inline constexpr VConstSet<VOverstepTypeCode, 4> SUMMARY_NPK_TYPES{{10076, 10077, 10078, 10079}};
inline constexpr VConstSet<VOverstepTypeCode, 4> CANTING_TYPES{{79, 80, 1079, 1080}};
inline constexpr VConstSet<VOverstepTypeCode, 4> NPK_TYPES{{106, 107, 1106, 1107}};
inline constexpr VConstSet<VOverstepTypeCode, 8> PIT_TYPES{
    {5, 6, 0x1000005, 0x1000006, 0x2000005, 0x2000006, 0x3000005, 0x3000006}};
inline constexpr VConstSet<VOverstepTypeCode, 4> PIT_LEFT_TYPES{{5, 0x1000005, 0x2000005, 0x3000005}};
inline constexpr VConstSet<VOverstepTypeCode, 4> PIT_RIGHT_TYPES{{6, 0x1000006, 0x2000006, 0x3000006}};
inline constexpr VConstSet<VOverstepTypeCode, 4> PIT_IS_TYPES{{0x2000005, 0x2000006, 0x3000005, 0x3000006}};
inline constexpr VConstSet<VOverstepTypeCode, 5> RICH_TYPES{{13, 14, 92, 0x100000D, 0x100000E}};
inline constexpr VConstSet<VOverstepTypeCode, 4> DISTORTION_TYPES{{11, 0x100000B, 0x400000B, 0x500000B}};
inline constexpr VConstSet<VOverstepTypeCode, 2> LEVEL_TYPES{{9, 0x1000009}};
inline constexpr VConstSet<VOverstepTypeCode, 2> WIDTH_TYPES{{1, 2}};
inline constexpr VConstSet<VOverstepTypeCode, 1> WEAR_TYPES{{4}};
inline constexpr VConstSet<VOverstepTypeCode, 2> GAP_TYPES{{21, 22}};
// Per-km counters of the ЦП-515 and ЦП-617 ratings. Member 0 names no overstep type but belongs all the same.
inline constexpr VConstSet<VOverstepTypeCode, 10> KM_DEGREE2_TYPES{{0, 1, 2, 5, 6, 9, 11, 13, 14, 92}};
inline constexpr VConstSet<VOverstepTypeCode, 8> KM_DEGREE3_TYPES_A{{0, 5, 6, 9, 11, 13, 14, 92}};
inline constexpr VConstSet<VOverstepTypeCode, 2> KM_DEGREE3_TYPES_B{{1, 2}};
inline constexpr VConstSet<VOverstepTypeCode, 33> KM_RESTRICTION_TYPES{{1,  2,  3,  5,  6,  7,  8,  9,  10, 11, 13,
                                                                        14, 17, 18, 19, 37, 38, 53, 54, 55, 56, 57,
                                                                        58, 59, 74, 75, 76, 77, 81, 84, 85, 92, 94}};

// Plan-element kinds: 3 "кривая", 6 "круговая кривая", 7 "переходная кривая"; 4 "неполная кривая",
// 5 "боковой путь"; 0 "прямая", 1 "неполная прямая", 2 "сложная прямая".
inline constexpr VConstSet<std::int32_t, 3> CURVE_ELEMENT_KINDS{{3, 6, 7}};
inline constexpr VConstSet<std::int32_t, 2> PARTIAL_ELEMENT_KINDS{{4, 5}};
inline constexpr VConstSet<std::int32_t, 3> STRAIGHT_ELEMENT_KINDS{{0, 1, 2}};
// Sideway kinds 1 (exit to a side track) and 2 (half of a curve): a point inside them is not free of curves.
inline constexpr VConstSet<std::int32_t, 2> BLOCKING_SIDEWAY_KINDS{{1, 2}};
// Overstep groups whose oversteps get the comment "Км исключен из оценки" on an excluded km.
inline constexpr VConstSet<std::int32_t, 3> EXCLUDED_KM_GROUPS{{1, 2, 7}};

// One row of the close-to-limit table: the speeds it applies to and, per overstep family, the values of a
// degree-2 overstep that count as close to the degree-3 limit.
struct VNearLimitRow
{
    // Rich oversteps longer than 20 m, and of 20 m or less.
    zel::interval<double> rich_long;
    zel::interval<double> rich_short;
    zel::interval<double> pit;
    zel::interval<double> distortion;
    zel::interval<double> level;
    // km/h; matched against the speed of category 1 ("груз") and of category 0 ("пасс").
    zel::interval<std::int32_t> freight_speeds;
    zel::interval<std::int32_t> passenger_speeds;
};

// Rows in the order the test takes them; all bounds closed except the empty freight interval of row 1.
inline constexpr std::array<VNearLimitRow, 4> NEAR_LIMIT_TABLE{{
    {{24, 25, true, true},
     {15, 15, true, true},
     {15, 15, true, true},
     {12, 12, true, true},
     {15, 16, true, true},
     {-1, -1, false, false},
     {121, 140, true, true}},
    {{33, 35, true, true},
     {24, 25, true, true},
     {19, 20, true, true},
     {15, 16, true, true},
     {19, 20, true, true},
     {61, 90, true, true},
     {61, 120, true, true}},
    {{37, 40, true, true},
     {33, 35, true, true},
     {24, 25, true, true},
     {19, 20, true, true},
     {24, 25, true, true},
     {41, 60, true, true},
     {41, 60, true, true}},
    {{46, 50, true, true},
     {37, 40, true, true},
     {28, 30, true, true},
     {24, 25, true, true},
     {28, 30, true, true},
     {16, 40, true, true},
     {15, 40, true, true}},
}};

// The overstep families that the close-to-limit test knows.
enum class VNearLimitFamily
{
    Rich,
    Pit,
    Distortion,
    Level,
};

// Whether a degree-2 overstep of the family is close to its degree-3 limit; false for any other degree.
// length in metres decides between the rich columns; a speed missing from the set lies in no interval.
bool IsNearLimit(VNearLimitFamily family, int degree, double value, double length, const VSpeeds& speeds);

// Whether the reports take an overstep: not excluded, degree not 1, type in the set of the instruction.
enum class VInstruction
{
    Cdi436,
    Other,
};
bool IsReportedOverstep(VOverstepTypeCode type, int degree, bool excluded, VInstruction instruction);

// Overstep group from the score sets: 2 extra, 1 main or curve, else 0.
int ScoreGroupOfType(VOverstepTypeCode type);

// Short names of the way-marker kinds 0 to 8.
extern const std::map<int, std::wstring> WAY_MARKER_KIND_NAMES;
// Curve status texts by status 0 to 4; CurveStatusText answers index 0 for any other status.
extern const std::vector<std::wstring> CURVE_STATUS_TEXTS;
const std::wstring& CurveStatusText(int status);
// Reasons offered for a curve's comment, in this order.
extern const std::vector<std::wstring> CURVE_REASON_TEXTS;

// Field keys of a track feature mark record.
inline constexpr wchar_t ALTITUDE_KEY[] = L"altitude";
inline constexpr wchar_t LATITUDE_KEY[] = L"latitude";
inline constexpr wchar_t LONGITUDE_KEY[] = L"longitude";
inline constexpr wchar_t DIFFELASTICITY_KEY[] = L"diffelasticity";
inline constexpr wchar_t NAKLTYPE_KEY[] = L"nakltype";
inline constexpr wchar_t SPEEDLIMIT_KEY[] = L"speedlimit";
// Default scales of graph axes, separated by ";".
inline constexpr wchar_t SCALE_STEPS[] =
    L"1;2;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;30;35;40;45;50;55;60;65;70;75;80;85;90;95;100;"
    L"110;120;130;140;150;160;170;180;190;200;300;400;500;600;700;800;900;1000;1500;2000;2500;3000;3500;4000;4500;"
    L"5000;6000;7000;8000;9000;10000";
// Minimum, maximum and step of the scale list of a new graph axis.
inline constexpr wchar_t DEFAULT_SCALE_RANGE[] = L"0.1/100/0.1";
inline constexpr wchar_t MIME_JPEG[] = L"image/jpeg";
inline constexpr wchar_t MIME_PNG[] = L"image/png";
// Reserved keys of the tag tree's text imports; the INI writers skip the first two.
inline constexpr wchar_t ERROR_MESSAGE_KEY[] = L"<errorMessage>";
inline constexpr wchar_t FORMAT_IMPORTED_KEY[] = L"<formatImported>";
inline constexpr wchar_t REC_COUNT_KEY[] = L"<recCount>";
inline constexpr wchar_t MULTI_DATA_SIGNATURE[] = L"MultiData000";

// Default records and names of the a-priori data.
inline constexpr wchar_t RAIL_TYPE_R65_TEXT[] = L"р65";
inline constexpr wchar_t K2_TEXT[] = L"К2";
inline constexpr wchar_t DIVISION_NAME_TEXT[] = L"ПЧ";
inline constexpr wchar_t DIVISION_ZERO_TEXT[] = L"ПЧ-0";

// (amplitude, window length in metres) breakpoints of the AWMA window, flattened.
inline constexpr std::array<double, 8> AWMA_WINDOW_TABLE{0, 50, 30, 40, 60, 20, 500, 10};

// Wide numeric punctuation of the "C" locale (decimal point, no grouping); the separator "X" is never
// written because there is no grouping.
struct no_th_sep : std::numpunct<wchar_t>
{
protected:
    wchar_t do_thousands_sep() const override { return L'X'; }
};

// The user's default locale (the classic one when the environment names none that exists) with no_th_sep
// as its wide numeric punctuation. Its name is "*".
extern const std::locale NO_GROUPING_LOCALE;
