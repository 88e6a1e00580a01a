#pragma once

// The parameter description table: every quantity a ride can hold is named by a parameter code
// from 0 to 265; the table gives each code its key (the name used by graph descriptions, parameter
// expressions and configuration), the data type of the ride-file block that stores it (0 when it has
// no block of its own), its display name and its unit.
//
// The block data types are part of the ride file format: a ride file types its blocks by them.
// The process-wide table is built during static initialisation and never changes afterwards, so
// the lookups may be called from any thread without a lock. Every lookup falls back to row 0, the
// unknown parameter.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

// Parameter codes. The name after PRM_ is the key of the code, except for PRM_NONE (row 0, empty key)
// and PRM_HAND_CORRUPT_EXT_BLOCK, whose stored key is "CORRUPT_EXT_BLOCK" like code 157's.
enum PARAMETER_TYPE : std::int32_t
{
    PRM_NONE = 0,
    PRM_APRINFO = 1,
    PRM_APRINFO_2 = 2,
    PRM_SITUATION = 3,
    PRM_ABS_COORD = 4,
    PRM_WAY_COORD = 5,
    PRM_CORRUPT = 6,
    PRM_SPEED = 7,
    PRM_COMMENT = 8,
    PRM_OPTIONS = 9,
    PRM_DPP = 10,
    PRM_KADR_COUNT = 11,
    PRM_OVRS2 = 12,
    PRM_OVRS3 = 13,
    PRM_OP_MARKS = 14,
    PRM_MAG_ZAZOR = 15,
    PRM_UGON_LEFT = 16,
    PRM_UGON_RIGHT = 17,
    PRM_RFID = 18,
    PRM_LINE_MARKS = 19,
    PRM_SIDEWAYS = 20,
    PRM_HISTORY = 21,
    PRM_CURVE_MARKS = 22,
    PRM_MODEL_CURVES = 23,
    PRM_PROF_MARKS = 24,
    PRM_CONTROL_AREA = 25,
    PRM_KURS = 26,
    PRM_KURS_BACKUP = 27,
    PRM_GRADIENT = 28,
    PRM_LEVEL = 29,
    PRM_CURV = 30,
    PRM_WIDTH = 31,
    PRM_WIDTH_FRONT = 32,
    PRM_WIDTH_BACK = 33,
    PRM_PIT_LEFT = 34,
    PRM_PIT_RIGHT = 35,
    PRM_DIST_SHORT = 36,
    PRM_DIST_LONG = 37,
    PRM_RICH_LEFT = 38,
    PRM_RICH_RIGHT = 39,
    PRM_TEMP_LEFT = 40,
    PRM_TEMP_RIGHT = 41,
    PRM_ZAZOR_LEFT = 42,
    PRM_ZAZOR_RIGHT = 43,
    PRM_MAG_ZAZOR_LEFT = 44,
    PRM_MAG_ZAZOR_RIGHT = 45,
    PRM_WEAR_LEFT = 46,
    PRM_WEAR_RIGHT = 47,
    PRM_UNI_WEAR_SENSOR = 48,
    PRM_USK_VERT = 49,
    PRM_USK_HOR = 50,
    PRM_USK_LINEAR = 51,
    PRM_LATITUDE = 52,
    PRM_LONGITUDE = 53,
    PRM_SHORT_GRADIENT = 54,
    PRM_KN_LEFT = 55,
    PRM_KN_RIGHT = 56,
    PRM_GPS_TIME = 57,
    PRM_GPS_LATITUDE = 58,
    PRM_GPS_LONGITUDE = 59,
    PRM_GPS_ALTITUDE = 60,
    PRM_TEST_4 = 61,
    PRM_TEST_7 = 62,
    PRM_TEST_8 = 63,
    PRM_PPR_WAY = 64,
    PRM_PPR_WIDTH = 65,
    PRM_PPR_NAK_LEFT = 66,
    PRM_PPR_NAK_RIGHT = 67,
    PRM_PPR_POD_LEFT = 68,
    PRM_PPR_POD_RIGHT = 69,
    PRM_PPR_IZN_LEFT = 70,
    PRM_PPR_IZN_RIGHT = 71,
    PRM_PPR_IZN_EXT_LEFT = 72,
    PRM_PPR_IZN_EXT_RIGHT = 73,
    PRM_PPR_IZN_INT_LEFT = 74,
    PRM_PPR_IZN_INT_RIGHT = 75,
    PRM_PPR_IZN_VERT_LEFT = 76,
    PRM_PPR_IZN_VERT_RIGHT = 77,
    PRM_MID_LEVEL = 78,
    PRM_MID_CURV = 79,
    PRM_MID_WIDTH = 80,
    PRM_MID_RICH_LEFT = 81,
    PRM_MID_RICH_RIGHT = 82,
    PRM_PROFILE = 83,
    PRM_UNI_WEAR = 84,
    PRM_UNI_WEAR_UNLOADED = 85,
    PRM_SUM_WEAR = 86,
    PRM_WIDTH_CORRECTION_WEAR = 87,
    PRM_REDUCED_WEAR_LEFT = 88,
    PRM_REDUCED_WEAR_RIGHT = 89,
    PRM_STATISTICS = 90,
    PRM_PLAN = 91,
    PRM_IDEAL_PLAN = 92,
    PRM_PLAN_ELEM_LIST = 93,
    PRM_DIFF_PROFILE = 94,
    PRM_MODEL_IDEAL_PLAN = 95,
    PRM_PLAN_OFFSET = 96,
    PRM_MODEL_PLAN_ELEM_LIST = 97,
    PRM_ANP_REAL = 98,
    PRM_ANP_MODEL_PSP = 99,
    PRM_JAGGY_ACCELERATION_HORIZONTAL = 100,
    PRM_JAGGY_ACCELERATION_VERTICAL = 101,
    PRM_JAGGY_PROFILE = 102,
    PRM_LEVEL_ZLINE = 103,
    PRM_PROFILE_SLOPE_ELEMENT = 104,
    PRM_PROFILE_SLOPE_KM = 105,
    PRM_PROFILE_SLOPE_PK = 106,
    PRM_PROFILE_SLOPE_HPK = 107,
    PRM_PROFILE_SLOPE_FICTION = 108,
    PRM_MODEL_PLAN_OFFSET = 109,
    PRM_LINES = 110,
    PRM_JAGGY_PLAN = 111,
    PRM_APROX_PROFILE = 112,
    PRM_COURSE = 113,
    PRM_COURSE_LEFT = 114,
    PRM_COURSE_RIGHT = 115,
    PRM_IDEAL_COURSE = 116,
    PRM_CURV_FROM_KURS = 117,
    PRM_MID_CURV_FROM_KURS = 118,
    PRM_AWMA_CURV = 119,
    PRM_AWMA_LEVEL = 120,
    PRM_AWMA_CURV_LOW = 121,
    PRM_AWMA_LEVEL_LOW = 122,
    PRM_DIFF_LEVEL = 123,
    PRM_DIFF_LEVEL_MODEL = 124,
    PRM_JAGGY_PROFILE_OVERSTEP = 125,
    PRM_JAGGY_PLAN_OVERSTEP = 126,
    PRM_ACCELERATION_HORIZONTAL_OVERSTEP = 127,
    PRM_ACCELERATION_VERTICAL_OVERSTEP = 128,
    PRM_DIFF_WIDTH_OVERSTEP = 129,
    PRM_DIFF_WIDTH = 130,
    PRM_NSHAB_SDMI = 131,
    PRM_ZSHP_SDMI = 132,
    PRM_KRIV_L_SDMI = 133,
    PRM_KRIV_R_SDMI = 134,
    PRM_KRIV_L_F_SDMI = 135,
    PRM_KRIV_R_F_SDMI = 136,
    PRM_BALLAST_DEPTH_PERCENT = 137,
    PRM_CURVE_SECTIONS = 138,
    PRM_LEVEL_WEIGHT = 139,
    PRM_WEIGHTED_LEVEL = 140,
    PRM_CANTING_LEFT_OVERSTEPS = 141,
    PRM_CANTING_RIGHT_OVERSTEPS = 142,
    PRM_EQUIVALENT_CONICITY_OVERSTEP = 143,
    PRM_PR_NGR_AREAS = 144,
    PRM_CLIMBING_SPEED = 145,
    PRM_PSI_REAL = 146,
    PRM_WAY_MARKERS = 147,
    PRM_WAY_MARKERS_DEVIATION = 148,
    PRM_EXT_WEAR_LEFT_OVERSTEPS = 149,
    PRM_EXT_WEAR_RIGHT_OVERSTEPS = 150,
    PRM_BALLAST_ARM_LEFT_OVERSTEPS = 151,
    PRM_BALLAST_ARM_RIGHT_OVERSTEPS = 152,
    PRM_BALLAST_DEPTH_OVERSTEP = 153,
    PRM_CONTROL_SECTION_OVERSTEP = 154,
    PRM_CORRUPT_BLOCK = 155,
    PRM_HAND_CORRUPT_BLOCK = 156,
    PRM_CORRUPT_EXT_BLOCK = 157,
    PRM_HAND_CORRUPT_EXT_BLOCK = 158,
    PRM_SHNL02 = 159,
    PRM_SHNR02 = 160,
    PRM_SHNL07 = 161,
    PRM_SHNR07 = 162,
    PRM_SHNL15 = 163,
    PRM_SHNR15 = 164,
    PRM_PICTURES = 165,
    PRM_PPR_GRAPH = 166,
    PRM_PPR_FILE_CODE = 167,
    PRM_PPR_KADR_CODE = 168,
    PRM_PPR_DPP = 169,
    PRM_RAIL_SWITCHES = 170,
    PRM_RAIL_LEN_LEFT = 171,
    PRM_RAIL_LEN_RIGHT = 172,
    PRM_RAILS_LEFT = 173,
    PRM_RAILS_RIGHT = 174,
    PRM_COMPLEX_JOINTS = 175,
    PRM_SLEEPER_LIST = 176,
    PRM_GPS_STATUS = 177,
    PRM_TIMESTAMP = 178,
    PRM_TILT = 179,
    PRM_USK_SUMMARY = 180,
    PRM_SUMMARY_ACCELERATION_OVERSTEPS = 181,
    PRM_USK_INTEGRAL = 182,
    PRM_COMFORT_INDICATOR_DISCRETE = 183,
    PRM_COMFORT_INDICATOR_DISCRETE_OVERSTEPS = 184,
    PRM_KREN = 185,
    PRM_TANGAGE = 186,
    PRM_MID_LEVEL_HS = 187,
    PRM_MID_CURV_HS = 188,
    PRM_JOINT_DEFECTS = 189,
    PRM_HEADER_ADDON = 190,
    PRM_USK_BUKS_X_LEFT = 191,
    PRM_USK_BUKS_Y_LEFT = 192,
    PRM_USK_BUKS_Z_LEFT = 193,
    PRM_USK_BUKS_X_RIGHT = 194,
    PRM_USK_BUKS_Y_RIGHT = 195,
    PRM_USK_BUKS_Z_RIGHT = 196,
    PRM_USK_BUKS_SUM_LEFT = 197,
    PRM_USK_BUKS_SUM_RIGHT = 198,
    PRM_IMPULSE_LEFT_OVERSTEP02 = 199,
    PRM_IMPULSE_RIGHT_OVERSTEP02 = 200,
    PRM_IMPULSE_LEFT_OVERSTEP07 = 201,
    PRM_IMPULSE_RIGHT_OVERSTEP07 = 202,
    PRM_IMPULSE_LEFT_OVERSTEP10 = 203,
    PRM_IMPULSE_RIGHT_OVERSTEP10 = 204,
    PRM_IMPULSE_LEFT_OVERSTEP15 = 205,
    PRM_IMPULSE_RIGHT_OVERSTEP15 = 206,
    PRM_RAIL_JAGGY_KM_LIST = 207,
    PRM_TRACKMEASURE = 208,
    PRM_STEP_VERTICAL_LEFT = 209,
    PRM_STEP_VERTICAL_RIGHT = 210,
    PRM_STEP_HORIZONTAL_LEFT = 211,
    PRM_STEP_HORIZONTAL_RIGHT = 212,
    PRM_NER_SHORT_LEFT = 213,
    PRM_NER_SHORT_RIGHT = 214,
    PRM_NER_MID_LEFT = 215,
    PRM_NER_MID_RIGHT = 216,
    PRM_NER_LONG_LEFT = 217,
    PRM_NER_LONG_RIGHT = 218,
    PRM_LSF_NAME_LEFT = 219,
    PRM_LSF_INDEX_LEFT = 220,
    PRM_LSF_NAME_RIGHT = 221,
    PRM_LSF_INDEX_RIGHT = 222,
    PRM_ZEROLINE_PLAN = 223,
    PRM_ZEROLINE_LEVEL = 224,
    PRM_ZEROLINE_RICH_LEFT = 225,
    PRM_ZEROLINE_RICH_RIGHT = 226,
    PRM_REPAIR_ESTIMATION = 227,
    PRM_BALLAST_ARM_LEFT = 228,
    PRM_BALLAST_ARM_RIGHT = 229,
    PRM_SLEEPER_BOX_DEPTH_LEFT = 230,
    PRM_SLEEPER_BOX_DEPTH_RIGHT = 231,
    PRM_RKV_LEFT = 232,
    PRM_RKV_RIGHT = 233,
    PRM_BK_LEFT = 234,
    PRM_BK_RIGHT = 235,
    PRM_BEACONS_LEFT = 236,
    PRM_BEACONS_RIGHT = 237,
    PRM_SLEEPERS = 238,
    PRM_ACTIVE_WIDTH = 239,
    PRM_RA_SYSCOORD = 240,
    PRM_PPR_ZAZOR_LEFT = 241,
    PRM_PPR_ZAZOR_RIGHT = 242,
    PRM_EQUIVALENT_CONICITY = 243,
    PRM_LOCAL_TIME = 244,
    PRM_RIDE_TIME = 245,
    PRM_AXIOM_AX = 246,
    PRM_AXIOM_AY = 247,
    PRM_AXIOM_AZ = 248,
    PRM_AXIOM_SDAX = 249,
    PRM_AXIOM_SDAY = 250,
    PRM_AXIOM_SDAZ = 251,
    PRM_AXIOM_SPEED = 252,
    PRM_PPR_TEMP_LEFT = 253,
    PRM_PPR_TEMP_RIGHT = 254,
    PRM_RAIL_MOVEMENT = 255,
    PRM_RA_ZAZOR_LEFT = 256,
    PRM_RA_ZAZOR_RIGHT = 257,
    PRM_RA_TEMP_LEFT = 258,
    PRM_RA_TEMP_RIGHT = 259,
    PRM_RA_PICTURES = 260,
    PRM_JOINTS_LEFT = 261,
    PRM_JOINTS_RIGHT = 262,
    PRM_RA_RAILGAP = 263,
    PRM_ZAZOR_LEFT_FROM_CONFIG = 264,
    PRM_ZAZOR_RIGHT_FROM_CONFIG = 265,
};

// Number of parameter codes: 0 to PARAMETER_CODE_COUNT - 1.
inline constexpr std::int32_t PARAMETER_CODE_COUNT = 266;

// One row of the table.
struct VParameterDescription
{
    std::int32_t code = 0;
    // Data type of the ride-file block; 0 when the parameter has no block of its own.
    std::int32_t dataType = 0;
    std::wstring codeName;
    std::wstring displayName;
    // Empty when the quantity has none.
    std::wstring unit;
};

// An ordered table of rows by code. The first row added for a code stays; later rows for it are ignored.
class VParameterDescriptionTable
{
public:
    VParameterDescriptionTable();

    void Add(VParameterDescription row);

    bool Contains(std::int32_t code) const;
    // The row of the code, or the unknown-parameter row when the table has none.
    const VParameterDescription& GetRow(std::int32_t code) const;
    // The lowest code with that block data type, key or display name; 0 when none matches.
    // Texts match only when equal in every character.
    std::int32_t FindByDataType(std::int32_t dataType) const;
    std::int32_t FindByCodeName(const std::wstring& codeName) const;
    std::int32_t FindByDisplayName(const std::wstring& displayName) const;

    const std::map<std::int32_t, VParameterDescription>& GetRows() const { return rows; }

private:
    std::map<std::int32_t, VParameterDescription> rows;
    // Reverse indexes, each to the lowest code that has the value.
    std::unordered_map<std::int32_t, std::int32_t> byDataType;
    std::unordered_map<std::wstring, std::int32_t> byCodeName;
    std::unordered_map<std::wstring, std::int32_t> byDisplayName;
};

void AddParameterDescription(VParameterDescriptionTable& table, std::int32_t code, std::int32_t dataType,
                             const std::wstring& codeName, const std::wstring& displayName, const std::wstring& unit);

// Fills the table with the rows of all parameter codes.
void BuildParameterDescriptions(VParameterDescriptionTable& table);

// The process-wide table, built before main runs.
const VParameterDescriptionTable& GetParameterDescriptions();

// Throws std::runtime_error "Параметр N не имеет описания" (with the source place) at the first code
// from 1 to 265 that has no row. Code 0 and codes above 265 are not checked.
void CheckParameterDescriptions(const VParameterDescriptionTable& table);

// Lookups in the process-wide table; they never fail (unknown input yields row 0's values).
// The returned texts live as long as the process.
std::int32_t GetParameterDataType(std::int32_t code);
std::int32_t GetParameterIdByDataType(std::int32_t dataType);
std::int32_t GetParameterIdByName(const std::wstring& displayName);
std::int32_t GetParameterIdByCodeName(const std::wstring& codeName);
const std::wstring& GetParameterUnit(std::int32_t code);
const std::wstring& GetParameterCodeName(std::int32_t code);
const std::wstring& GetParameterDisplayName(std::int32_t code);
