/*
 * Builds a ride file from a small passport of kilometres, curves, speeds and other objects,
 * computing the recorded channels by formula. Setters fill the member lists, and Write works from
 * whatever they hold when it is called: header, channels, corruption flags and operator marks,
 * then the passport block if asked for. GetFrame turns coordinates into frames for flags, gaps and
 * marks alike, which keeps them in step. Value joins the passport's part of a channel with the
 * defects laid over it. A block that is not written or an unknown channel ends in an exception.
 */
#include "calclib/dataset/testkit/VSyntheticRide.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <stdexcept>

#include "baselib/platform/WidePaths.h"
#include "baselib/strlib/Strings.h"
#include "baselib/tagtree/VTagTree.h"
#include "c4flib/LittleEndian.h"
#include "c4flib/VDataBlock.h"
#include "c4flib/VMainFile.h"
#include "c4flib/VTagTreeBlock.h"
#include "c4flib/paramdesc/parameters.h"
#include "calclib/aprinfo/VAprinfo.h"
#include "calclib/params/VAbsCoordData.h"
#include "calclib/params/VOpMark.h"
#include "calclib/params/VParameter.h"

namespace testkit
{
namespace
{

// The passport's curvature unit: 50000 / R mm, so that the course grows by curvature / 50000 rad a metre.
constexpr double CURVATURE_SCALE = 50000;
// A rich of r mm on a curve stands for a curvature of r × this factor.
constexpr double RICH_TO_CURVATURE = 1.4017381553125878;
constexpr double GAUGE = 1520;             // mm
// The gap of a joint that no defect names; GetGap replaces it by the defect's amplitude.
constexpr float JOINT_GAP = 8;             // mm
constexpr double RAIL_LENGTH = 25;         // m
constexpr double EARTH_RADIUS = 6371000;   // m
constexpr double GRAVITY = 9.81;           // m/s²
constexpr double RAIL_AXES = 1600;         // mm, the distance of the rails' axes that the level is taken over
constexpr double GPS_EPOCH = 315964800;    // s since 1970 of the start of the GPS week count
constexpr double GPS_WEEK = 604800;        // s
constexpr std::int32_t DEFAULT_SPEED = 60; // km/h where the passport gives none
constexpr std::uint32_t DPP_START = 1000;
constexpr std::uint32_t DPP_PER_FRAME = 2;

// Data types of the measuring system's flag blocks and of the operator marks.
constexpr std::int32_t MAIN_FLAGS_TYPE = 13;
constexpr std::int32_t ADDITIONAL_FLAGS_TYPE = 216;
constexpr std::int32_t OP_MARKS_TYPE = 21;
// Four bytes of frame number followed by four bytes of packed flags, as WriteOpMarks lays them
// out.
constexpr std::uint64_t MARK_RECORD_SIZE = 8;
// Operator-mark flags the passport objects produce.
constexpr std::size_t BRIDGE_FLAG = 1;
constexpr std::size_t SWITCH_FLAG = 4;
constexpr std::size_t KM_POST_FLAG = 6;

// Bits of the main flag word of the channels this ride measures.
struct VFlagBit
{
    std::int32_t code;
    unsigned bit;
};
constexpr VFlagBit MAIN_FLAG_BITS[] = {
    {PRM_WIDTH, 1},       {PRM_LEVEL, 2},         {PRM_PIT_LEFT, 6},    {PRM_PIT_RIGHT, 7},
    {PRM_WIDTH_BACK, 8},  {PRM_RICH_LEFT, 10},    {PRM_RICH_RIGHT, 11}, {PRM_CURV, 12},
    {PRM_KURS, 13},       {PRM_WIDTH_FRONT, 14},  {PRM_WEAR_LEFT, 17},  {PRM_WEAR_RIGHT, 18},
    {PRM_ZAZOR_LEFT, 20}, {PRM_ZAZOR_RIGHT, 21},
};

// Bits of the additional flag word of the channels a test may add.
constexpr VFlagBit ADDITIONAL_FLAG_BITS[] = {
    {PRM_PPR_WIDTH, 0}, {PRM_PPR_IZN_INT_LEFT, 7}, {PRM_PPR_IZN_INT_RIGHT, 8}};

// The channels a test may add.
constexpr std::int32_t ADDABLE_CHANNELS[] = {PRM_WIDTH_FRONT,       PRM_WIDTH_BACK, PRM_PPR_WIDTH, PRM_PPR_IZN_INT_LEFT,
                                             PRM_PPR_IZN_INT_RIGHT, PRM_USK_VERT,   PRM_USK_HOR,   PRM_USK_LINEAR,
                                             PRM_RIDE_TIME,         PRM_LOCAL_TIME, PRM_GPS_TIME};

// Null tells WriteFlags that the channel belongs to the main word, so this lookup has to come
// before MainFlagBit, which throws for a code it does not know.
const VFlagBit* FindAdditionalFlagBit(std::int32_t code)
{
    for (const VFlagBit& flag : ADDITIONAL_FLAG_BITS)
    {
        if (flag.code == code)
            return &flag;
    }
    return nullptr;
}

// A corrupt section on a channel with a bit in neither table, such as PRM_SPEED, therefore stops
// the whole Write instead of being dropped unnoticed.
unsigned MainFlagBit(std::int32_t code)
{
    for (const VFlagBit& flag : MAIN_FLAG_BITS)
    {
        if (flag.code == code)
            return flag.bit;
    }
    throw std::invalid_argument("VSyntheticRide: the channel has no bit in the main flag word");
}

// A fixed moment instead of the clock, so that the blocks stamped with it carry the same times at
// every run.
const VDateTime BLOCK_TIME(2025, 5, 14, 12, 0, 0, 0);

void Stamp(VDataBlock& block)
{
    block.SetCreationTime(BLOCK_TIME);
    block.SetChangeTime(BLOCK_TIME);
}

void WriteBlockOrThrow(VDataBlock& block, VBaseDataFile& file)
{
    Stamp(block);
    if (!block.Write(file))
        throw std::runtime_error("VSyntheticRide: a block was not written");
}

// The part of a curve's turn reached at the coordinate, in units of curvature × m.
double CurveIntegral(const VSyntheticCurve& c, double x)
{
    // The integral of CurveShape from the curve's start. With transitions of 60 m and a circle of
    // 300 m it is 30² / 120 = 7.5 at 30 m, 30 at the end of the first transition, 330 at the end
    // of the circle and 360 from the curve's end on. A transition of length 0 skips its branch, so
    // nothing is divided by zero.
    const double t = x - c.start;
    if (t <= 0)
        return 0;
    if (t < c.transitionIn)
        return t * t / (2 * c.transitionIn);
    const double afterIn = c.transitionIn / 2;
    if (t < c.transitionIn + c.circle)
        return afterIn + (t - c.transitionIn);
    const double u = t - c.transitionIn - c.circle;
    if (u < c.transitionOut)
        return afterIn + c.circle + u - u * u / (2 * c.transitionOut);
    // Past the curve the full turn stays, which is what keeps the course changed after the curve
    // is left.
    return afterIn + c.circle + c.transitionOut / 2;
}

// 0 outside the curve, rising to 1 over the first transition, 1 on the circle, falling over the second.
double CurveShape(const VSyntheticCurve& c, double x)
{
    const double t = x - c.start;
    if (t < 0 || x >= c.End())
        return 0;
    if (t < c.transitionIn)
        return t / c.transitionIn;
    if (t < c.transitionIn + c.circle)
        return 1;
    // Falls linearly: 45 m into a second transition of 60 m leaves 0.25.
    return 1 - (t - c.transitionIn - c.circle) / c.transitionOut;
}

// The same for the level: 0 outside its ramps' span, 1 between them, linear over each ramp.
double LevelShape(const VSyntheticCurve& c, double x)
{
    const double t = x - c.LevelStart();
    if (t < 0 || x >= c.LevelEnd())
        return 0;
    if (t < c.LevelIn())
        return t / c.LevelIn();
    // The second ramp is measured back from the level's end. The first ramp is tested before it,
    // so where the two overlap the rising one decides.
    const double u = c.LevelEnd() - x;
    if (u < c.LevelOut())
        return u / c.LevelOut();
    return 1;
}

// Gaps are stored as a list of joints and not as a value a frame, so WriteChannels leaves these
// codes out of its loop and hands them to WriteGaps.
bool IsGapCode(std::int32_t code)
{
    return code == PRM_ZAZOR_LEFT || code == PRM_ZAZOR_RIGHT;
}

// Stores the UTF-8 form of the text, cut to leave its terminating zero inside the field and never inside a
// character.
void StoreText(std::uint8_t* header, std::size_t offset, std::size_t size, const std::string& text)
{
    // Only the text is copied, so the field must already be zero for the terminator to be there.
    // Three Cyrillic letters, 6 bytes, in a field of 4: the length starts at 3, byte 3 is the
    // second half of a letter, so it drops to 2 and one whole letter is stored. A text that fits
    // is not shortened.
    std::size_t length = std::min(text.size(), size - 1);
    while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(header + offset, text.data(), length);
}

} // namespace

VSyntheticRide::VSyntheticRide()
{
    // Kilometres come first because GetLength below reads them. One of them is 1100 m long, so the
    // ride is 10100 m, and code that takes every kilometre for 1000 m goes wrong from the sixth
    // one on.
    SetKilometres(100, {1000, 1000, 1000, 1000, 1100, 1000, 1000, 1000, 1000, 1000});
    curves.push_back({2000, 60, 300, 60, 800, 90, 1});
    curves.push_back({6300, 80, 250, 80, 600, 120, -1});
    speeds.push_back({0, 5000, 120, 80});
    speeds.push_back({5000, GetLength(), 100, 70});
    bridges.push_back({4200, 4260});
    stations.push_back({7800, 8800, 8300, L"Сосновка", 12345});
    switches.push_back({8200, -1, L"3"});
}

// The order here is the order in which the channel blocks are written. The two gap codes are
// listed as measured but are stored apart, after the others.
const std::vector<std::int32_t>& VSyntheticRide::MeasuredCodes()
{
    static const std::vector<std::int32_t> codes = {
        PRM_ABS_COORD,    PRM_DPP,           PRM_SPEED,      PRM_KURS,        PRM_LEVEL,
        PRM_CURV,         PRM_WIDTH,         PRM_PIT_LEFT,   PRM_PIT_RIGHT,   PRM_RICH_LEFT,
        PRM_RICH_RIGHT,   PRM_WEAR_LEFT,     PRM_WEAR_RIGHT, PRM_LATITUDE,    PRM_LONGITUDE,
        PRM_GPS_LATITUDE, PRM_GPS_LONGITUDE, PRM_ZAZOR_LEFT, PRM_ZAZOR_RIGHT,
    };
    return codes;
}

// The kilometres go too, and with them the length of the ride, so SetKilometres has to follow
// before a ride is written. Defects, corrupt sections and extra marks are dropped as well; added
// channels, grades, origin and the names for the header stay.
void VSyntheticRide::ClearPassport()
{
    kms.clear();
    curves.clear();
    speeds.clear();
    categorySpeeds.clear();
    gauges.clear();
    switches.clear();
    bridges.clear();
    stations.clear();
    checkSections.clear();
    defects.clear();
    corrupts.clear();
    opMarks.clear();
}

// A code is kept once, because WriteChannels writes a block for every entry: adding it again only
// changes the offset. The offset counts for the width and PRM_PPR channels alone; Value ignores it
// for the accelerations and times. PRM_GRADIENT is refused here since it needs the grades of
// SetGradientProfile.
void VSyntheticRide::AddChannel(std::int32_t code, float offset)
{
    if (std::find(std::begin(ADDABLE_CHANNELS), std::end(ADDABLE_CHANNELS), code) == std::end(ADDABLE_CHANNELS))
        throw std::invalid_argument("VSyntheticRide: the channel cannot be added");
    const auto added = std::find_if(addedChannels.begin(), addedChannels.end(),
                                    [code](const VAddedChannel& channel) { return channel.code == code; });
    if (added != addedChannels.end())
        added->offset = offset;
    else
        addedChannels.push_back({code, offset});
}

void VSyntheticRide::SetGradientProfile(std::uint32_t seed)
{
    // Far enough for any ride of the kit; a grade goes on past the last one drawn.
    constexpr double REACH = 1e6;
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> length(100, 1500);
    std::uniform_real_distribution<double> grade(-12, 12);
    grades.clear();
    // The grade is drawn before the length that leads to the next section, so changing the order
    // of the draws changes the profile a seed gives. The first section starts at 0, the ride's
    // origin.
    for (double from = 0; from < REACH; from += length(random))
        grades.push_back({from, grade(random)});
    // A second call replaces the grades but must not add the channel again, or its block would be
    // written twice.
    if (std::none_of(addedChannels.begin(), addedChannels.end(),
                     [](const VAddedChannel& channel) { return channel.code == PRM_GRADIENT; }))
        addedChannels.push_back({PRM_GRADIENT, 0});
}

double VSyntheticRide::GradientAt(double coord) const
{
    // Grades are placed by the distance from the origin, not by the coordinate, so SetOrigin moves
    // the profile along with the ride.
    const double along = coord - origin;
    // Finds the first section that starts beyond the place; the one before it holds the place.
    // With sections from 0, 700 and 1500, a place at 700 finds 1500 and takes the grade of 700.
    // Places before the origin take the first grade. The list must not be empty, which
    // SetGradientProfile sees to.
    const auto after = std::upper_bound(grades.begin(), grades.end(), along,
                                        [](double x, const VGrade& g) { return x < g.from; });
    const double grade = after == grades.begin() ? grades.front().grade : std::prev(after)->grade;
    // A wave of 60 m and height 2 lies over the grade, so the series is not flat inside a section:
    // 15 m from the origin it adds 2, at 45 m it takes 2 away.
    return grade + 2 * std::sin(2 * std::numbers::pi * along / 60);
}

// Only the frames move: curves, speeds and other objects keep the coordinates they were given, so
// a test that shifts the origin must place them to match.
void VSyntheticRide::SetOrigin(double start, float metre)
{
    origin = start;
    firstMetre = metre;
}

// Numbers run on from the first: 100 with lengths 1000 and 1100 gives km 100 and 101. Objects
// placed earlier are not fitted to the new length.
void VSyntheticRide::SetKilometres(std::int32_t firstKm, std::vector<double> lengths)
{
    kms.clear();
    for (std::size_t i = 0; i < lengths.size(); ++i)
        kms.push_back({firstKm + static_cast<std::int32_t>(i), lengths[i]});
}

double VSyntheticRide::GetLength() const
{
    double length = 0;
    for (const VSyntheticKm& km : kms)
        length += km.length;
    return length;
}

double VSyntheticRide::GetEnd() const
{
    // The ride enters its first kilometre at firstMetre, so that part is not travelled: 10100 m of
    // kilometres entered at metre 300 end 9800 m after the origin.
    return origin + GetLength() - firstMetre;
}

std::uint64_t VSyntheticRide::GetFrameCount() const
{
    // Both ends have a frame: 100 m at a step of 0.25 m are 401 frames. Rounding down keeps the
    // last frame from passing the end.
    return static_cast<std::uint64_t>(std::floor((GetEnd() - origin) / step)) + 1;
}

std::uint64_t VSyntheticRide::GetFrame(double coord) const
{
    // Rounds to the nearest frame, 10.1 m after the origin at 0.25 m a step being frame 40, and
    // holds the result inside the ride. Callers index by it without a check of their own, so an
    // object beyond an end lands on the first or last frame.
    const double frame = std::round((coord - origin) / step);
    if (frame <= 0)
        return 0;
    return std::min(static_cast<std::uint64_t>(frame), GetFrameCount() - 1);
}

std::vector<VSyntheticOpMark> VSyntheticRide::GetOpMarks() const
{
    std::vector<VSyntheticOpMark> marks;
    double base = origin;
    for (const VSyntheticKm& km : kms)
    {
        // A post stands at the start of a kilometre; the end of the last one gets none.
        marks.push_back({base, {KM_POST_FLAG}});
        base += km.length;
    }
    for (const VSyntheticBridge& bridge : bridges)
        marks.push_back({bridge.from, {BRIDGE_FLAG}});
    for (const VSyntheticSwitch& value : switches)
        marks.push_back({value.at, {SWITCH_FLAG}});
    marks.insert(marks.end(), opMarks.begin(), opMarks.end());
    // Sorted by frame and not by coordinate, since the frame is what gets stored. Marks on one
    // frame stay separate records, in the order post, bridge, switch, then the test's own, which
    // the stable sort preserves.
    std::stable_sort(marks.begin(), marks.end(),
                     [this](const VSyntheticOpMark& a, const VSyntheticOpMark& b)
                     { return GetFrame(a.at) < GetFrame(b.at); });
    return marks;
}

std::vector<std::uint64_t> VSyntheticRide::GetJointFrames(std::int32_t side) const
{
    std::vector<std::uint64_t> frames;
    // The rails' joints are staggered by 5 m: left ones at 10, 35, 60 m from the origin, right
    // ones at 15, 40, 65 m. A ride that ends before the first joint has none.
    const double first = origin + (side < 0 ? 10 : 15);
    for (double x = first; x <= GetEnd(); x += RAIL_LENGTH)
        frames.push_back(GetFrame(x));
    return frames;
}

// A gap defect does not spread over its length as other defects do: it sets the gap of the one
// joint nearest to it. A left defect at 20 m goes to the joint at 10 m, not to that at 35 m. Of
// two defects on the same joint the later in the list wins; they are not added.
float VSyntheticRide::GetGap(std::int32_t side, std::uint64_t frame) const
{
    const std::int32_t code = side < 0 ? PRM_ZAZOR_LEFT : PRM_ZAZOR_RIGHT;
    float gap = JOINT_GAP;
    std::vector<std::uint64_t> joints;
    for (const VSyntheticDefect& defect : defects)
    {
        if (defect.code != code)
            continue;
        // The joints are worked out once, and only when a defect names this rail.
        if (joints.empty())
            joints = GetJointFrames(side);
        if (joints.empty())
            continue;
        const std::uint64_t target = GetFrame(defect.at);
        const auto nearest = std::min_element(joints.begin(), joints.end(),
                                              [target](std::uint64_t a, std::uint64_t b)
                                              {
                                                  // Frames are unsigned, so the smaller is taken from
                                                  // the larger; a plain difference would wrap. At
                                                  // equal distance the earlier joint is chosen, as
                                                  // min_element keeps the first.
                                                  const auto da = a > target ? a - target : target - a;
                                                  const auto db = b > target ? b - target : target - b;
                                                  return da < db;
                                              });
        if (*nearest == frame)
            gap = defect.amplitude;
    }
    return gap;
}

double VSyntheticRide::PassportCurvature(double coord) const
{
    double curvature = 0;
    for (const VSyntheticCurve& c : curves)
        curvature += c.orientation * CURVATURE_SCALE / c.radius * CurveShape(c, coord);
    return curvature;
}

double VSyntheticRide::PassportLevel(double coord) const
{
    double level = 0;
    for (const VSyntheticCurve& c : curves)
        level += c.orientation * c.level * LevelShape(c, coord);
    return level;
}

// The first curve that holds the coordinate decides, over any straight section there; curves are
// not summed as in PassportCurvature.
double VSyntheticRide::PassportGauge(double coord) const
{
    const auto straight = [this](double x)
    {
        for (const VSyntheticGauge& g : gauges)
            if (x >= g.from && x < g.to)
                return static_cast<double>(g.gauge);
        return GAUGE;
    };
    for (const VSyntheticCurve& c : curves)
    {
        const double t = coord - c.start;
        if (t < 0 || coord >= c.End())
            continue;
        // The gauge runs from that of the straight at the curve's start to the curve's own: from
        // 1520 to 1530 over 60 m it is 1522.5 after 15 m.
        if (t < c.transitionIn)
            return straight(c.start) + (c.gauge - straight(c.start)) * t / c.transitionIn;
        if (t < c.transitionIn + c.circle)
            return c.gauge;
        // Counted back from the curve's end, so that the gauge meets that of the straight there
        // without a step.
        return straight(c.End()) + (c.gauge - straight(c.End())) * (c.End() - coord) / c.transitionOut;
    }
    return straight(coord);
}

double VSyntheticRide::CourseAt(double coord) const
{
    // The turn of a curve is its integral over its radius: 360 / 800 = 0.45 rad for transitions of
    // 60 m and a circle of 300 m.
    double course = startCourse;
    for (const VSyntheticCurve& c : curves)
        course += c.orientation / c.radius * CurveIntegral(c, coord);
    return course;
}

double VSyntheticRide::SpeedAt(double coord) const
{
    // The ride runs at nine tenths of the passenger speed, 108 km/h where 120 is allowed. Where
    // sections overlap the last in the list wins. A section's end is outside it, so a frame
    // exactly at the end of the last section has the default speed.
    double speed = DEFAULT_SPEED;
    for (const VSyntheticSpeed& s : speeds)
        if (coord >= s.from && coord < s.to)
            speed = std::round(0.9 * s.passenger);
    return speed;
}

double VSyntheticRide::ElapsedAt(double coord) const
{
    // The speed is constant between the ends of the passport's speed sections.
    std::vector<double> ends{origin, coord};
    for (const VSyntheticSpeed& s : speeds)
        for (double x : {s.from, s.to})
            if (x > origin && x < coord)
                ends.push_back(x);
    std::sort(ends.begin(), ends.end());
    double seconds = 0;
    // Adds up the pieces of constant speed, each at the speed of its lower end, because the upper
    // one may belong to the next section. From 0 to 6000 m with passenger speeds of 120 up to 5000
    // m and 100 after it: 5000 / 30 + 1000 / 25, about 206.7 s. An end listed twice makes a piece
    // of no length and adds nothing.
    for (std::size_t i = 1; i < ends.size(); ++i)
        seconds += (ends[i] - ends[i - 1]) / (SpeedAt(ends[i - 1]) / 3.6);
    return seconds;
}

double VSyntheticRide::AddedOffset(std::int32_t code) const
{
    for (const VAddedChannel& channel : addedChannels)
        if (channel.code == code)
            return channel.offset;
    return 0;
}

double VSyntheticRide::DefectAt(std::int32_t code, std::uint64_t frame) const
{
    const double x = GetCoord(frame);
    double sum = 0;
    for (const VSyntheticDefect& d : defects)
    {
        const double begin = d.at - d.length / 2;
        if (d.code != code || x < begin || x > begin + d.length)
            continue;
        // A smooth bump that is 0 at both ends and full at the middle. Amplitude 10 over 20 m
        // around 100 m gives 0 at 90, 5 at 95, 10 at 100 and 0 at 110. Defects that overlap on one
        // channel add up.
        sum += d.amplitude * (1 - std::cos(2 * std::numbers::pi * (x - begin) / d.length)) / 2;
    }
    return sum;
}

double VSyntheticRide::Value(std::int32_t code, std::uint64_t frame) const
{
    // How a case ends matters: break passes through the sum with DefectAt at the bottom, while
    // return hands out the value as it is. Coordinate, counter and times return, so a defect
    // cannot bend them; gaps return because GetGap has already applied theirs.
    const double x = GetCoord(frame);
    double value = 0;
    switch (code)
    {
    case PRM_ABS_COORD:
        return x;
    case PRM_DPP:
        // The counter follows the direction of travel. With 401 frames it rises from 1000 to 1800
        // going forward; going backwards frame 0 has 1800 and the last frame 1000.
        return DPP_START + DPP_PER_FRAME * static_cast<double>(backwards ? GetFrameCount() - 1 - frame : frame);
    case PRM_SPEED:
        value = SpeedAt(x);
        break;
    case PRM_KURS:
        value = CourseAt(x);
        break;
    case PRM_LEVEL:
        value = PassportLevel(x);
        break;
    case PRM_CURV:
        value = PassportCurvature(x);
        break;
    case PRM_WIDTH:
        value = PassportGauge(x);
        break;
    case PRM_WIDTH_FRONT:
    case PRM_WIDTH_BACK:
    case PRM_PPR_WIDTH:
        value = PassportGauge(x) + AddedOffset(code);
        break;
    case PRM_RICH_LEFT:
    case PRM_RICH_RIGHT:
        // The inverse of the conversion above: a curvature of 62.5 is a rich of about 44.6 mm.
        value = PassportCurvature(x) / RICH_TO_CURVATURE;
        break;
    case PRM_PIT_LEFT:
    case PRM_PIT_RIGHT:
    case PRM_WEAR_LEFT:
    case PRM_WEAR_RIGHT:
        // Zero apart from defects, so whatever a test finds on these channels it has put there
        // itself.
        break;
    case PRM_PPR_IZN_INT_LEFT:
    case PRM_PPR_IZN_INT_RIGHT:
        value = AddedOffset(code);
        break;
    case PRM_USK_VERT:
    case PRM_USK_LINEAR:
        break;
    case PRM_USK_HOR:
    {
        // Acceleration across the track: v² / R less the part of gravity the raised rail takes up,
        // both signed by the curve's side. At 108 km/h on R 800 m with a level of 90 mm: 900 / 800
        // - 9.81 × 90 / 1600, about 0.57 m/s².
        const double speed = SpeedAt(x) / 3.6;
        value = speed * speed * PassportCurvature(x) / CURVATURE_SCALE - GRAVITY * PassportLevel(x) / RAIL_AXES;
        break;
    }
    case PRM_RIDE_TIME:
    case PRM_LOCAL_TIME:
        // Whole seconds, so neighbouring frames share a value; the local time is the same as the
        // ride time, with no shift of zone.
        return std::floor(static_cast<double>(rideDate.ToTimeT()) + ElapsedAt(x));
    case PRM_GPS_TIME:
        // Seconds since the start of the GPS week with their fraction kept. A ride that crosses
        // the end of the week falls back to 0 there, so the series need not rise throughout.
        return std::fmod(static_cast<double>(rideDate.ToTimeT()) - GPS_EPOCH + ElapsedAt(x), GPS_WEEK);
    case PRM_LATITUDE:
    case PRM_GPS_LATITUDE:
        // In radians, along a straight line on the start course: the curves turn PRM_KURS but do
        // not bend the track on the map.
        value = startLatitude + (x - origin) * std::cos(startCourse) / EARTH_RADIUS;
        break;
    case PRM_LONGITUDE:
    case PRM_GPS_LONGITUDE:
        // Circles of latitude shrink with the cosine, so the same way east is twice the angle at
        // 60° that it is at the equator.
        value = startLongitude + (x - origin) * std::sin(startCourse) / (EARTH_RADIUS * std::cos(startLatitude));
        break;
    case PRM_ZAZOR_LEFT:
    case PRM_ZAZOR_RIGHT:
        return GetGap(code == PRM_ZAZOR_LEFT ? -1 : 1, frame);
    case PRM_GRADIENT:
        value = GradientAt(x);
        break;
    default:
        throw std::invalid_argument("VSyntheticRide: not a measured channel");
    }
    return value + DefectAt(code, frame);
}

void VSyntheticRide::FillAprinfo(VAprinfo& a) const
{
    // Starts from an empty passport, so nothing the caller's object held before is mixed in.
    a.Clear();
    const std::int32_t firstKm = kms.empty() ? 0 : kms.front().km;
    const std::int32_t lastKm = kms.empty() ? 0 : kms.back().km;
    if (stationCode != 0)
    {
        a.stCode = std::to_wstring(stationCode);
        a.stName = stationName;
        a.parkName = parkName;
    }
    else
    {
        a.dirCode = std::to_wstring(directionCode);
        a.dirName = directionName;
    }
    a.wayName = Utf8ToWString(wayText);
    a.dateRide = rideDate;
    a.dateComp = rideDate;
    a.absCoordBase = origin;
    a.absCoordEnd = GetEnd();
    a.section = VWaySection(VWayCoord(firstKm, firstMetre),
                            VWayCoord(lastKm, kms.empty() ? 0.f : static_cast<float>(kms.back().length)));

    // Kilometres are chained by their true lengths: after four of 1000 m and one of 1100 m the
    // sixth starts 5100 m from the origin.
    double base = origin;
    for (const VSyntheticKm& km : kms)
    {
        VAprinfoKmRecord record;
        record.km = km.km;
        record.base = base;
        record.end = base + km.length;
        record.len = static_cast<float>(km.length);
        record.start_m = firstMetre;
        record.BuildPickets();
        a.kmList.Add(record);
        base += km.length;
    }
    for (const VSyntheticSpeed& s : speeds)
    {
        VAprinfoSpeedRecord record;
        record.base = s.from;
        record.end = s.to;
        record.spd = VSpeeds(VSpeed(s.passenger), VSpeed(s.freight));
        // A category speed counts only for a speed section lying wholly within its range: one from
        // 1000 to 4000 m changes nothing in a section from 0 to 5000 m. Of several that fit, the
        // last one wins.
        for (const VSyntheticCategorySpeed& other : categorySpeeds)
            if (other.from <= s.from && s.to <= other.to)
                record.spd.SetSpeed(other.category, VSpeed(other.speed));
        a.speedList.Add(record);
    }
    for (const VSyntheticCurve& c : curves)
    {
        // The four corners of the trapezoid. A start at 2000 m with 60, 300 and 60 m gives 2000,
        // 2060, 2360 and 2420. The level has corners of its own, as its ramps may lie elsewhere
        // than the transitions.
        const double marks[] = {c.start, c.start + c.transitionIn, c.start + c.transitionIn + c.circle, c.End()};
        const double levelMarks[] = {c.LevelStart(), c.LevelStart() + c.LevelIn(), c.LevelEnd() - c.LevelOut(),
                                     c.LevelEnd()};
        VAprinfoPlanCurve plan;
        plan.isThere = 1;
        plan.orientation = c.orientation;
        plan.base = c.start;
        plan.end = c.End();
        VAprinfoLevelCurve level;
        level.isThere = 1;
        level.base = c.LevelStart();
        level.end = c.LevelEnd();
        for (std::size_t i = 0; i < 4; ++i)
        {
            // The two inner corners carry the full value and the outer ones 0, so lines drawn
            // through the marks give the same shape as CurveShape and LevelShape.
            const bool onCircle = i == 1 || i == 2;
            VAprinfoCrvLabel planMark;
            planMark.coord = marks[i];
            // The marks carry the sign of the curve's side, as the passport loader of the database gives them.
            planMark.value = onCircle ? static_cast<float>(c.orientation * CURVATURE_SCALE / c.radius) : 0.f;
            plan.label.push_back(planMark);
            VAprinfoCrvLabel levelMark;
            levelMark.coord = levelMarks[i];
            levelMark.value = onCircle ? static_cast<float>(c.orientation) * c.level : 0.f;
            level.label.push_back(levelMark);
        }
        // Radius and level are stored here without the factor of the side; the sign is in the
        // marks and in the plan's orientation.
        VAprinfoPlanRadius radius;
        radius.radius = c.radius;
        radius.width = c.gauge;
        plan.radius.push_back(radius);
        VAprinfoLevelRadius levelRadius;
        levelRadius.level = c.level;
        level.radius.push_back(levelRadius);
        a.crvPassport.curvePlanList.Add(plan);
        a.crvPassport.curveLevelList.Add(level);
    }
    for (const VSyntheticGauge& g : gauges)
    {
        VAprinfoIndexRecord record;
        record.base = g.from;
        record.end = g.to;
        // The record holds whole millimetres, so a fraction is cut off, while PassportGauge still
        // uses it in the measured channel.
        record.value = static_cast<std::int32_t>(g.gauge);
        a.nwidthStraightList.Add(record);
    }
    for (const VSyntheticBridge& b : bridges)
    {
        VAprinfoIndexRecord record;
        record.base = b.from;
        record.end = b.to;
        record.value = 1;
        a.bridgeList.Add(record);
    }
    for (const VSyntheticCheckSection& c : checkSections)
    {
        VAprinfoControlAreaRecord record;
        record.isThere = 1;
        record.base = c.from;
        record.end = c.to;
        record.mo = c.mean;
        record.sko = c.deviation;
        a.checkSections[c.type].Add(record);
    }
    for (const VSyntheticStation& s : stations)
    {
        VAprinfoPntRecord record;
        record.isThere = 1;
        record.base = s.from;
        record.end = s.to;
        record.axis = s.axis;
        record.name = s.name;
        record.code = s.code;
        a.pntList.Add(record);
    }
    // The last argument numbers the switches by their place in the list: 1000, 1001 and so on.
    for (const VSyntheticSwitch& s : switches)
        a.switchList.Add(VAprinfoSwitchRecord(s.dir, s.side, s.at, s.number, s.crossMark,
                                              1000 + static_cast<std::uint32_t>(a.switchList.GetCount())));
    // Comes after the lists are filled, so that it works on the complete passport.
    a.CompleteDefaults();
    a.isLoaded = true;
    a.message.clear();
}

void VSyntheticRide::WriteHeader(VBaseDataFile& file) const
{
    using namespace VRideHeaderLayout;
    // The header is written straight into the file's mapped bytes, so without them there is
    // nowhere to store anything.
    std::uint8_t* header = file.GetUserHeader();
    if (!header)
        throw std::runtime_error("VSyntheticRide: the ride header is not mapped");
    le::Store(header + FrameCount, static_cast<std::uint32_t>(GetFrameCount()));
    le::StoreDateTime(header + StartTime, rideDate);
    const bool station = stationCode != 0;
    // A station ride must have a direction code of 0: a header that names both is of no ride kind
    // and no reader opens it. With a station the name fields below hold the station and its park.
    le::Store(header + DirectionCode, station ? 0u : directionCode);
    le::Store(header + StationCode, stationCode);
    // This field takes 3 bytes of text at most; the same text goes into a wider field further
    // down.
    StoreText(header, WayText, 4, wayText);
    header[TravelDirection] = backwards ? static_cast<std::uint8_t>(-1) : 1;
    StoreText(header, CarNumber, 16, WStringToUtf8(carNumber));
    StoreText(header, DirectionName, 256, WStringToUtf8(station ? stationName : directionName));
    if (station)
        StoreText(header, StretchName, 256, WStringToUtf8(parkName));
    le::StoreDateTime(header + CreationTime, rideDate);
    le::StoreDateTime(header + UpdateTime, rideDate);
    le::Store(header + Extent, std::uint32_t{20});
    // Without kilometres there is no extent to give, and these four fields keep what the header
    // held.
    if (!kms.empty())
    {
        le::Store(header + Extent + 4, kms.front().km);
        le::Store(header + Extent + 8, firstMetre);
        le::Store(header + Extent + 12, kms.back().km);
        le::Store(header + Extent + 16, static_cast<float>(kms.back().length));
    }
    StoreText(header, WayName, 32, wayText);
    le::Store(header + Latitude, startLatitude);
    le::Store(header + Longitude, startLongitude);
    header[TrackKindValid] = 1;
    header[TrackKind] = station ? 1 : 0;
}

void VSyntheticRide::WriteChannels(VBaseDataFile& file) const
{
    const std::uint64_t n = GetFrameCount();
    // A copy, because the added channels are appended for this ride only and the shared list must
    // stay as it is.
    std::vector<std::int32_t> codes = MeasuredCodes();
    for (const VAddedChannel& channel : addedChannels)
        codes.push_back(channel.code);
    for (std::int32_t code : codes)
    {
        if (IsGapCode(code))
            continue;
        const std::int32_t dataType = GetParameterDataType(code);
        bool written = false;
        // These need double. As a float, a latitude near 0.9 rad moves in steps of 6e-8 rad, some
        // 0.4 m on the ground, so frames 0.25 m apart would often share a place.
        if (code == PRM_ABS_COORD || code == PRM_GPS_LATITUDE || code == PRM_GPS_LONGITUDE || code == PRM_GPS_TIME)
        {
            VTemplateParameter<double> values;
            values.Create(n, 1, 0.0);
            for (std::uint64_t i = 0; i < n; ++i)
                values.GetItem(i) = Value(code, i);
            written = values.Save(file, dataType);
        }
        else if (code == PRM_DPP || code == PRM_RIDE_TIME || code == PRM_LOCAL_TIME)
        {
            // Seconds since 1970 are far above 2^24, up to which a float holds every whole number,
            // so the times are stored as integers along with the counter.
            VTemplateParameter<std::uint32_t> values;
            values.Create(n, 1, 0u);
            for (std::uint64_t i = 0; i < n; ++i)
                values.GetItem(i) = static_cast<std::uint32_t>(Value(code, i));
            written = values.Save(file, dataType);
        }
        else
        {
            VTemplateParameter<float> values;
            values.Create(n, 1, 0.f);
            for (std::uint64_t i = 0; i < n; ++i)
                values.GetItem(i) = static_cast<float>(Value(code, i));
            written = values.Save(file, dataType);
        }
        if (!written)
            throw std::runtime_error("VSyntheticRide: a channel block was not written");
    }
    // The side must agree with the code, since GetGap picks its defects by side while the corrupt
    // sections are matched by code.
    WriteGaps(file, PRM_ZAZOR_LEFT, -1);
    WriteGaps(file, PRM_ZAZOR_RIGHT, 1);
}

void VSyntheticRide::WriteFlags(VBaseDataFile& file) const
{
    const std::uint64_t n = GetFrameCount();
    std::vector<std::uint32_t> words(n, 0);
    std::vector<std::uint32_t> additionalWords(n, 0);
    for (const VSyntheticCorrupt& c : corrupts)
    {
        // The additional word is tried first; a channel found there leaves the main word alone. A
        // corrupt PRM_LEVEL, bit 2, sets 4 in the main word of its frames.
        const VFlagBit* additionalBit = FindAdditionalFlagBit(c.code);
        std::vector<std::uint32_t>& target = additionalBit != nullptr ? additionalWords : words;
        const std::uint32_t bit = 1u << (additionalBit != nullptr ? additionalBit->bit : MainFlagBit(c.code));
        // Both ends are included, and GetFrame keeps them inside the ride, so the index stays
        // within the words. Sections that overlap are joined by the OR.
        for (std::uint64_t i = GetFrame(c.from); i <= GetFrame(c.to); ++i)
            target[i] |= bit;
    }
    // Both flag blocks are written even when nothing is corrupt; their words are then all 0.
    VDataBlock main;
    main.Create(MAIN_FLAGS_TYPE, VElementType::UnsignedLong, 4 * n, n, 4, 1, VBlockLayout::Records,
                VBlockCompression::Zstd);
    std::uint64_t position = 0;
    main.WriteBytes(words.data(), 4 * n, position);
    WriteBlockOrThrow(main, file);

    VDataBlock additional;
    additional.Create(ADDITIONAL_FLAGS_TYPE, VElementType::UnsignedLong, 4 * n, n, 4, 1, VBlockLayout::Records,
                      VBlockCompression::Zstd);
    // The second block is filled from its own start as well.
    position = 0;
    additional.WriteBytes(additionalWords.data(), 4 * n, position);
    WriteBlockOrThrow(additional, file);
}

void VSyntheticRide::WriteOpMarks(VBaseDataFile& file) const
{
    const std::vector<VSyntheticOpMark> marks = GetOpMarks();
    // A ride without marks has no such block at all, not an empty one.
    if (marks.empty())
        return;
    VDataBlock block;
    block.Create(OP_MARKS_TYPE, VElementType::UserDefined, MARK_RECORD_SIZE * marks.size(), marks.size(),
                 MARK_RECORD_SIZE, 1, VBlockLayout::Records, VBlockCompression::Plain);
    std::uint8_t* bytes = block.GetWritableData();
    for (std::size_t i = 0; i < marks.size(); ++i)
    {
        VOpMarkFlags flags{};
        for (std::size_t flag : marks[i].flags)
            flags.at(flag) = true;
        // Record 1 thus has its frame at byte 8 and its flags at byte 12. The frame is the one
        // GetOpMarks sorted by, so the stored records rise.
        le::Store(bytes + MARK_RECORD_SIZE * i, static_cast<std::uint32_t>(GetFrame(marks[i].at)));
        le::Store(bytes + MARK_RECORD_SIZE * i + 4, static_cast<std::uint32_t>(VOpMark::PackFlags(flags)));
    }
    WriteBlockOrThrow(block, file);
}

void VSyntheticRide::WriteGaps(VBaseDataFile& file, std::int32_t code, std::int32_t side) const
{
    const std::vector<std::uint64_t> joints = GetJointFrames(side);
    VTagTree tree;
    // The tree lists joints only, so the number of frames is stored beside them.
    tree.SetInt(L"kadrCount", static_cast<std::int64_t>(GetFrameCount()));
    for (std::size_t i = 0; i < joints.size(); ++i)
    {
        bool corrupt = false;
        // Compares frames with both ends included, just as WriteFlags does, so a joint is corrupt
        // here exactly when its frame has the rail's bit in the main word.
        for (const VSyntheticCorrupt& c : corrupts)
            corrupt = corrupt || (c.code == code && joints[i] >= GetFrame(c.from) && joints[i] <= GetFrame(c.to));
        tree.SetInt(MakeIndexedKey(L"", i, L"index"), static_cast<std::int64_t>(joints[i]));
        tree.SetDouble(MakeIndexedKey(L"", i, L"value"), GetGap(side, joints[i]));
        tree.SetBool(MakeIndexedKey(L"", i, L"corrupt"), corrupt);
    }
    // Set even when it is 0: a ride too short for a joint still gets its gap block.
    tree.SetRecordCount(static_cast<std::int64_t>(joints.size()));
    if (!VTagTreeBlock::SaveToDataFile(tree, file, GetParameterDataType(code)))
        throw std::runtime_error("VSyntheticRide: a gap block was not written");
}

void VSyntheticRide::Write(const std::filesystem::path& path) const
{
    VMainFile file;
    file.Open(platform::ToWide(path), VFileOpenMode::Create);
    WriteHeader(file);
    WriteChannels(file);
    WriteFlags(file);
    WriteOpMarks(file);
    // Without the passport block the channels and marks still follow the passport, so a test can
    // see how a reader manages when the file does not carry it.
    if (writeAprinfo)
    {
        VAprinfo aprinfo;
        FillAprinfo(aprinfo);
        if (!aprinfo.WriteBlock(file, VAprinfo::BLOCK_TYPE_APRINFO))
            throw std::runtime_error("VSyntheticRide: the a-priori block was not written");
    }
    file.Close();
}

} // namespace testkit
